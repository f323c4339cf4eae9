/*
 * Plays one transition in a widget, from what it shows now (or from its background) to a new
 * picture. Execute builds OldPic as the starting frame and Pic as the new picture drawn over
 * Color. Each step raises Progress, and UpdateDisplay then composes Display from OldPic plus the
 * effect for that percentage. Steps come from a timer thread through TimerCallback, from Animate's
 * loop that runs the event loop between steps, or from the host calling SetProgress in manual
 * mode. Display, OldPic, Pic, PicRect and DisplayRect are shared with the timer thread under the
 * recursive mutex CS, and only the GUI thread paints. Finish frees the two pictures and raises the
 * closing events.
 */
#include "Quill/render/picshow.h"

#include "Quill/render/effects.h"
#include "platform/base/numbers.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace nv {

namespace {

// What the periodic timer of this platform can do, in milliseconds.
constexpr unsigned kTimerPeriodMin = 1;
constexpr unsigned kTimerPeriodMax = 1000000;

// Packs a colour as 0xAARRGGBB with the top byte set, the form used to fill Pic in Prepare.
uint32_t ToColorValue(const QColor& c) {
  return 0xFF000000u | (uint32_t(c.red()) << 16) | (uint32_t(c.green()) << 8) | uint32_t(c.blue());
}

// Draws the PicRect area of a picture into a rectangle, nearest pixel.
void DrawStretched(QPainter& p, const QRect& target, const TBitmap& bmp, const QRect& source) {
  if (bmp.Empty() || target.isEmpty() || source.isEmpty()) return;
  // The fourth byte of our pictures is not opacity: show them opaque.
  QImage img(bmp.Width(), bmp.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bmp.Height(); ++y) {
    const uint32_t* src = bmp.ScanLine(y);
    auto* dst = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = 0; x < bmp.Width(); ++x) dst[x] = src[x] | 0xFF000000u;
  }
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Maps the PicRect part of the picture onto target, scaling whenever the two sizes differ.
  p.drawImage(target, img, source);
  p.restore();
}

}  // namespace

TCustomPicShow::TCustomPicShow(QWidget* parent) : QWidget(parent), Display(std::make_unique<TBitmap>()) {
  // Paint events cover every pixel themselves, since PaintDisplay fills the background around the
  // picture, so Qt skips erasing first and a transition does not flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FColor = palette().color(QPalette::Base);
  FFrameColor = QColor(180, 180, 180);
  resize(100, 100);
}

TCustomPicShow::~TCustomPicShow() { Shutdown(); }

// FDestroying is set first, so the Finish that Stop calls raises no handlers and PictureChanged
// ignores late changes. StopTimer then joins any timer thread.
void TCustomPicShow::Shutdown() {
  FDestroying = true;
  Stop();
  // A timer that ended by itself may still be leaving its thread.
  StopTimer();
}

// ---------------------------------------------------------------- properties

void TCustomPicShow::SetStyle(TShowStyle value) {
  // The current style and out-of-range numbers are ignored; 0 hands drawing to OnCustomDraw.
  if (value == FStyle || value < 0 || value > EffectCount) return;
  FStyle = value;
  // Only a manual transition is redrawn at once; an animated one picks up the new style at its
  // next step.
  if (FBusy && FManual && !FStopping) {
    UpdateDisplay();
    RequestPaint(DisplayRect);
  }
}

// 0 reads as "Custom"; a number the effect table does not know gives an empty string.
QString TCustomPicShow::StyleName() const {
  const int s = FStyle;
  if (s == 0) return QStringLiteral("Custom");
  const TEffect* e = EffectByNumber(s);
  return e ? QString::fromUtf8(e->Name) : QString();
}

void TCustomPicShow::SetStyleName(const QString& value) {
  if (QString::compare(value, QStringLiteral("Custom"), Qt::CaseInsensitive) == 0) {
    SetStyle(0);
    return;
  }
  const int s = EffectStyleByName(value);
  // A name the table does not know (0 or less) leaves the style as it is.
  if (s > 0) SetStyle(s);
}

void TCustomPicShow::SetStep(int value) {
  // Step is the percentage added per step; zero or negative becomes 1.
  if (value <= 0) value = 1;
  else if (value > 100) value = 99;
  FStep = value;
}

// Delay is the milliseconds between steps.
void TCustomPicShow::SetDelay(int value) { FDelay = std::clamp(value, 0, 65535); }

void TCustomPicShow::SetManual(bool value) {
  if (value == FManual) return;
  // Turning manual on halts the timer. When idle, progress goes back to its start value (100 when
  // reversed). Turning manual off mid-run resumes animation from the current progress.
  FManual = value;
  StopTimer();
  if (!FBusy) FProgress = FReverse ? 100 : 0;
  else if (!value) Animate();
}

void TCustomPicShow::SetPicture(const QImage& value) {
  FPicture = value;
  PictureChanged();
}

void TCustomPicShow::SetBgPicture(const QImage& value) {
  FBgPicture = value;
  BgPictureChanged();
}

void TCustomPicShow::SetBgMode(TBackgroundMode value) {
  FBgMode = value;
  if (!FBgPicture.isNull()) RefreshBackground();
}

void TCustomPicShow::SetCenter(bool value) {
  FCenter = value;
  // The picture's place changes, so it is recomputed; a repaint is needed only when something is
  // shown.
  CalcDisplayRect();
  if (!Display->Empty()) update();
}

void TCustomPicShow::SetStretch(bool value) {
  FStretch = value;
  CalcDisplayRect();
  if (!Display->Empty()) update();
}

void TCustomPicShow::SetProportional(bool value) {
  FProportional = value;
  CalcDisplayRect();
  if (!Display->Empty()) update();
}

void TCustomPicShow::SetFrameColor(const QColor& value) {
  FFrameColor = value;
  if (FFrameWidth != 0 && !Display->Empty()) update();
}

void TCustomPicShow::SetFrameWidth(int value) {
  FFrameWidth = std::max(0, value);
  // The frame width enters both the auto size and the display rectangle.
  AdjustSize();
  if (!Display->Empty()) {
    CalcDisplayRect();
    update();
  }
}

void TCustomPicShow::SetColor(const QColor& value) {
  FColor = value;
  update();
}

void TCustomPicShow::SetAutoSize(bool value) {
  FAutoSize = value;
  AdjustSize();
}

// The picture's size plus the frame on each side; without a picture the size
// stays as it is.
void TCustomPicShow::AdjustSize() {
  if (!FAutoSize || Empty()) return;
  resize(FPicture.width() + 2 * FFrameWidth, FPicture.height() + 2 * FFrameWidth);
}

void TCustomPicShow::PictureChanged() {
  // A new picture starts no transition by itself; Execute must be called.
  if (FDestroying) return;
  AdjustSize();
  DoChange();
}

void TCustomPicShow::BgPictureChanged() {
  if (FBgMode != bmNone) RefreshBackground();
}

// A transition that starts from the background starts from the new one.
void TCustomPicShow::RefreshBackground() {
  {
    QMutexLocker lock(&CS);
    // Only a transition that starts from the background rebuilds its old picture from the new
    // background; one that starts from a copy of the shown frame keeps it.
    if (DynamicOldPic && OldPic) UpdateDynamicOldPic();
  }
  update();
}

// ------------------------------------------------------------------ events

void TCustomPicShow::DoChange() {
  // Each Do* method forwards to its handler when one is set; derived classes can override them.
  if (OnChange) OnChange(this);
}
void TCustomPicShow::DoProgress() {
  if (OnProgress) OnProgress(this);
}
void TCustomPicShow::DoCustomDraw(TBitmap& picture, TBitmap& screen) {
  if (OnCustomDraw) OnCustomDraw(this, picture, screen);
}
void TCustomPicShow::DoBeforeNewFrame(TBitmap& picture, TBitmap& screen) {
  if (OnBeforeNewFrame) OnBeforeNewFrame(this, picture, screen);
}
void TCustomPicShow::DoAfterNewFrame(TBitmap& picture, TBitmap& screen) {
  if (OnAfterNewFrame) OnAfterNewFrame(this, picture, screen);
}
void TCustomPicShow::DoComplete() {
  if (OnComplete) OnComplete(this);
}
void TCustomPicShow::DoStart(TBitmap& picture, TBitmap& screen) {
  if (OnStart) OnStart(this, picture, screen);
}
void TCustomPicShow::DoStop() {
  if (OnStop) OnStop(this);
}

// ------------------------------------------------------------ the transition

void TCustomPicShow::Execute() {
  // Ignored without a picture or while a transition runs.
  if (Empty() || FBusy) return;
  FBusy = true;
  // Numbers this transition, so that a completion queued by the timer thread for an earlier run is
  // ignored in TimerCallback.
  ++FRun;
  try {
    // If Prepare throws, the half-built pictures are freed and Busy is cleared so a later Execute
    // can run; the exception goes on to the caller.
    Prepare();
  } catch (...) {
    {
      QMutexLocker lock(&CS);
      Pic.reset();
      OldPic.reset();
    }
    FBusy = false;
    throw;
  }
  // In manual mode the host drives SetProgress; otherwise the animation starts now.
  if (!FManual && !FStopping) Animate();
}

void TCustomPicShow::Prepare() {
  const int W = FPicture.width(), H = FPicture.height();
  {
    QMutexLocker lock(&CS);
    // Start from the frame shown now only when it is there and of this size.
    if (!FOverDraw || Display->Empty() || Display->Width() != W || Display->Height() != H) {
      // Left blank here: CalcDisplayRect below fills it through UpdateDynamicOldPic with what lies
      // behind the display area.
      DynamicOldPic = true;
      OldPic = std::make_unique<TBitmap>(W, H);
    } else {
      DynamicOldPic = false;
      // A copy of the current frame, kept unchanged for the whole transition.
      OldPic = std::make_unique<TBitmap>(*Display);
    }

    Pic = std::make_unique<TBitmap>(W, H);
    // Filled with Color first, so transparent parts of the picture show Color.
    Pic->Fill(ToColorValue(FColor));
    {
      QPainter p;
      if (Pic->BeginPaint(p)) {
        p.drawImage(0, 0, FPicture);
        p.end();
      }
    }

    Display->SetSize(W, H);
    PicRect = QRect(0, 0, W, H);
  }
  // Locks CS itself. It must run before Display takes OldPic, because it sets DisplayRect for the
  // new PicRect and fills a dynamic old picture.
  CalcDisplayRect();
  {
    QMutexLocker lock(&CS);
    Display->Assign(*OldPic);
    // Progress starts at 0, or at 100 when reversed, so the first frame is the old picture
    // unchanged.
    FProgress = FReverse ? 100 : 0;
  }
  update();
  DoStart(*Pic, *OldPic);
}

void TCustomPicShow::Animate() {
  // Resets the reference time, so the first exact-timing step measures from here.
  LastUpdateTime = TickCount();
  if (FThreaded) {
    StartTimer();
    return;
  }
  // The host may stop, switch to manual or even destroy the control while
  // the loop lets events through.
  QPointer<TCustomPicShow> self(this);
  // Each pass steps once, then waits Delay ms while events are processed. It ends at the last
  // frame, on a switch to manual, on Stop, or when no longer busy.
  for (;;) {
    const bool more = NextStep();
    if (!self) return;
    if (!more || FManual || FStopping || !FBusy) break;
    WaitProcessingMessages(FDelay);
    if (!self) return;
  }
  // A switch to manual mid-run leaves the transition busy for the host to drive. A Stop made
  // during the wait has already finished it, which the FBusy check catches.
  if ((FStopping || !FManual) && FBusy) Finish();
}

void TCustomPicShow::WaitProcessingMessages(int ms) {
  QEventLoop loop;
  // Negative delays count as 0; exec returns once the single-shot timer quits the loop.
  QTimer::singleShot(std::max(ms, 0), &loop, &QEventLoop::quit);
  loop.exec();
}

bool TCustomPicShow::NextStep() {
  int S = FStep;
  const uint32_t now = TickCount();
  // The step is scaled by elapsed time over Delay, so a late frame advances further. For example,
  // Step 4, Delay 40 and 100 ms elapsed give MulDiv(4, 100, 40) = 10.
  if (FExactTiming) {
    // A delay of 0 would divide by zero: time it as the shortest period.
    const int delay = std::max<int>(FDelay, int(kTimerPeriodMin));
    // The unsigned subtraction keeps the interval right across a wrap of the tick count.
    const int64_t elapsed = int64_t(uint32_t(now - LastUpdateTime));
    S = MulDiv(S, int(std::min<int64_t>(elapsed, INT32_MAX)), delay);
    if (S < 0) S = 100;  // only when the product overflows
  }
  LastUpdateTime = now;
  const int progress = FProgress;
  int next;
  // Clamps at the ends. For example, with progress 98 and S 4 going forward, 98 < 96 fails, so
  // next becomes 100.
  if (FReverse) next = S < progress ? progress - S : 0;
  else next = progress < 100 - S ? progress + S : 100;
  // SetProgress runs handlers that may destroy the widget.
  QPointer<TCustomPicShow> self(this);
  SetProgress(next);
  if (!self) return false;
  // True while frames remain in the running direction.
  return FReverse ? FProgress > 0 : FProgress < 100;
}

void TCustomPicShow::SetProgress(TPercent value) {
  if (value > 100) value = 100;
  if (value < 0) value = 0;
  // Clamped first, then ignored when idle or unchanged, so the host can call it freely in manual
  // mode.
  if (!FBusy || value == FProgress) return;
  FProgress = value;
  UpdateDisplay();
  QRect area;
  {
    QMutexLocker lock(&CS);  // the GUI thread may be laying out meanwhile
    area = DisplayRect;
  }
  RequestPaint(area);
  // An automatic threaded run may be on the timer thread, so OnProgress is always queued to the
  // GUI thread there; otherwise it is called directly.
  if (FThreaded && !FManual) {
    QMetaObject::invokeMethod(
        this, [this] { DoProgress(); }, Qt::QueuedConnection);
  } else {
    DoProgress();
  }
}

void TCustomPicShow::UpdateDisplay() {
  QMutexLocker lock(&CS);
  // Between transitions the pictures are gone and the shown frame is left alone.
  if (!Pic || !OldPic) return;
  const int W = PicRect.width(), H = PicRect.height();
  // The frame always starts from a freshly restored old picture.
  Display->Assign(*OldPic);
  DoBeforeNewFrame(*Pic, *Display);
  // A handler may have stopped the transition, which frees the pictures.
  if (!Pic) return;
  const int P = FProgress;
  // At 100 the new picture is shown exactly; at 0 only the restored old picture remains.
  if (P >= 100) {
    Display->Assign(*Pic);
  } else if (P > 0) {
    const int style = FStyle;
    if (style > 0) {
      Display->SetStretchMode(TStretchMode::ColorOnColor);
      int X = 0, Y = 0;
      // EffectExtents fills X and Y for this size and percentage; the effect receives them with
      // both pictures.
      EffectExtents(W, H, P, X, Y);
      // A style number with no table entry leaves the old picture as the frame.
      if (const TEffect* e = EffectByNumber(style)) e->Proc(*Display, *Pic, W, H, X, Y, P);
    } else {
      DoCustomDraw(*Pic, *Display);
      if (!Pic) return;
    }
  }
  DoAfterNewFrame(*Pic, *Display);
}

void TCustomPicShow::Finish() {
  // Busy is cleared first, so handlers that re-enter see the transition as over. Display keeps the
  // last frame.
  FBusy = false;
  {
    QMutexLocker lock(&CS);
    Pic.reset();
    OldPic.reset();
  }
  if (FDestroying) return;
  // OnComplete marks only a natural end; OnStop follows every end, stopped or not.
  if (!FStopping) DoComplete();
  DoStop();
}

void TCustomPicShow::Stop() {
  if (!FBusy || FStopping) return;
  // The flag blocks re-entry from handlers and makes Finish skip OnComplete. The timer is stopped
  // before the pictures are freed, so no step runs on freed pictures.
  FStopping = true;
  StopTimer();
  try {
    Finish();
  } catch (...) {
    // Reset so that a throwing handler does not leave the control unable to stop again.
    FStopping = false;
    throw;
  }
  FStopping = false;
}

void TCustomPicShow::Clear() {
  // Only while idle; afterwards paints draw the background alone.
  if (FBusy || Display->Empty()) return;
  {
    QMutexLocker lock(&CS);
    Display->SetSize(0, 0);
    PicRect = QRect();
    DisplayRect = QRect();
  }
  update();
}

// ------------------------------------------------------------------ timer

void TCustomPicShow::TimerSettings(const TTimeCaps* caps, unsigned& delay, unsigned& resolution) {
  // Without caps both limits are 0, so any delay is clamped to 0 and then raised to 1 ms, with a
  // resolution of 1. With limits 1..1000000, a delay of 40 gives a resolution of 4, and a delay of
  // 5 gives 0, raised to 1.
  const TTimeCaps c = caps ? *caps : TTimeCaps{};
  if (delay > c.PeriodMax) delay = c.PeriodMax;
  resolution = delay / 10;
  if (resolution < c.PeriodMin) {
    resolution = c.PeriodMin;
    if (delay < c.PeriodMin) delay = c.PeriodMin;
  }
  // Without readable limits (or with a delay of 0) no timer would ever start
  // and the control would stay busy: run at the shortest period instead.
  if (delay == 0) delay = std::max(c.PeriodMin, kTimerPeriodMin);
  if (resolution == 0) resolution = std::max(c.PeriodMin, kTimerPeriodMin);
}

bool TCustomPicShow::GetTimerCaps(TTimeCaps& caps) {
  // Always reports the fixed limits and success.
  caps.PeriodMin = kTimerPeriodMin;
  caps.PeriodMax = kTimerPeriodMax;
  return true;
}

uint32_t TCustomPicShow::TickCount() {
  // One clock shared by all instances, started on the first call; the 32-bit cut wraps after 2^32
  // ms, about 49.7 days.
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return uint32_t(clock.elapsed());
}

void TCustomPicShow::StartTimer() {
  std::thread finished;
  {
    std::lock_guard<std::mutex> guard(FTimerLock);
    // A running timer is left as it is.
    if (TimerID != 0) return;
    // A timer that stopped itself left its thread behind.
    if (FTimerThread.joinable()) finished = std::move(FTimerThread);
  }
  // Joined outside FTimerLock: the finishing thread ran StopTimer itself, which takes that lock.
  if (finished.joinable()) finished.join();

  TTimeCaps caps;
  const bool haveCaps = GetTimerCaps(caps);
  unsigned delay = unsigned(FDelay.load()), resolution = 0;
  TimerSettings(haveCaps ? &caps : nullptr, delay, resolution);
  // The clamped delay is written back, so Delay shows what the timer uses.
  FDelay = int(delay);
  FTimerResolution = resolution;

  std::lock_guard<std::mutex> guard(FTimerLock);
  auto state = std::make_shared<TimerState>();
  FTimerState = state;
  // Skips 0, which means no timer.
  if (++FNextTimerID == 0) ++FNextTimerID;
  TimerID = FNextTimerID;
  // The thread holds its own share of the state, so it still sees Stop after a later StartTimer
  // replaces FTimerState.
  FTimerThread = std::thread([this, state, delay] {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(delay);
    auto next = Clock::now() + period;
    std::unique_lock<std::mutex> lock(state->Lock);
    while (!state->Stop) {
      // Returns true when Stop is set; notify_all from StopTimer wakes it before the deadline.
      if (state->Wake.wait_until(lock, next, [&] { return state->Stop; })) break;
      // Released during the frame, so StopTimer on another thread can set Stop without waiting on
      // this lock.
      lock.unlock();
      TimerCallback();
      lock.lock();
      next += period;
      const auto now = Clock::now();
      if (next < now) next = now;  // late: go on from now, no burst of catch-up frames
    }
  });
}

void TCustomPicShow::StopTimer() {
  std::thread toJoin;
  bool wasRunning = false;
  {
    std::lock_guard<std::mutex> guard(FTimerLock);
    // A non-zero TimerID marks a running timer.
    if (TimerID != 0) {
      wasRunning = true;
      {
        std::lock_guard<std::mutex> lock(FTimerState->Lock);
        FTimerState->Stop = true;
      }
      FTimerState->Wake.notify_all();
      TimerID = 0;
    }
    // The timer thread cannot join itself; it is joined later from elsewhere.
    if (FTimerThread.joinable() && FTimerThread.get_id() != std::this_thread::get_id())
      toJoin = std::move(FTimerThread);
  }
  if (toJoin.joinable()) toJoin.join();
  if (wasRunning) {
    std::this_thread::yield();
    // A frame being composed is finished before the caller goes on.
    QMutexLocker lock(&CS);
  }
}

void TCustomPicShow::TimerCallback() {
  // Taken before stepping, so the completion refers to the run that just ended.
  const unsigned run = FRun;
  if (!NextStep()) {
    // On its own thread this cannot join; the thread is left to the next start or stop made
    // elsewhere.
    StopTimer();
    // Only the transition that ended: after a Stop the host may already have
    // started the next one before this arrives.
    QMetaObject::invokeMethod(
        this,
        [this, run] {
          if (FBusy && FRun == run) Finish();
        },
        Qt::QueuedConnection);
  }
}

// ---------------------------------------------------------------- layout

void TCustomPicShow::CalcDisplayRect() {
  QMutexLocker lock(&CS);
  const int CW = width() - 2 * FFrameWidth, CH = height() - 2 * FFrameWidth;
  int W = PicRect.width(), H = PicRect.height();
  // Proportional scaling applies only when stretching or when the picture does not fit. For
  // example, with a 200x100 client and a 400x100 picture, 1.0 > 0.5 picks the first branch and
  // gives 200x50; centring then puts it at y 25.
  if (FProportional && W > 0 && H > 0 && (FStretch || CW < W || CH < H)) {
    if (double(CH) / H > double(CW) / W) {
      H = MulDiv(H, CW, W);
      W = CW;
    } else {
      W = MulDiv(W, CH, H);
      H = CH;
    }
  } else if (FStretch) {
    W = CW;
    H = CH;
  }
  if (FCenter) DisplayRect = QRect(FFrameWidth + (CW - W) / 2, FFrameWidth + (CH - H) / 2, W, H);
  else DisplayRect = QRect(FFrameWidth, FFrameWidth, W, H);
  // A dynamic old picture follows the new position of the display area.
  if (DynamicOldPic && OldPic) UpdateDynamicOldPic();
}

// What lies behind the display area becomes the old picture.
void TCustomPicShow::UpdateDynamicOldPic() {
  QMutexLocker lock(&CS);
  if (!OldPic || OldPic->Empty()) return;
  if (DisplayRect.width() > 0 && DisplayRect.height() > 0) {
    // The background is painted shifted by DisplayRect's corner, so the image holds what lies
    // behind that area. ScaledCopy then fits it to the picture's own size.
    QImage behind(DisplayRect.size(), QImage::Format_RGB32);
    behind.fill(FColor);
    {
      QPainter p(&behind);
      p.translate(-DisplayRect.topLeft());
      DrawBackground(p, rect());
    }
    const TBitmap bg = TBitmap::FromQImage(behind);
    OldPic->SetStretchMode(TStretchMode::ColorOnColor);
    ScaledCopy(*OldPic, 0, 0, PicRect.width(), PicRect.height(), bg, 0, 0, bg.Width(), bg.Height());
  }
  // A manual frame is recomposed at once; an automatic one picks up the change at its next step.
  if (FBusy && FManual && !FStopping) UpdateDisplay();
}

// ---------------------------------------------------------------- painting

void TCustomPicShow::DrawBackground(QPainter& canvas, const QRect& rect) {
  if (rect.isEmpty()) return;
  const QRect clip = canvas.hasClipping() ? canvas.clipBoundingRect().toAlignedRect() : rect;
  // Nothing is drawn when the clip misses the rectangle.
  if (!clip.intersects(rect) && canvas.hasClipping()) return;
  // Without a background picture every mode draws plain Color.
  TBackgroundMode mode = FBgPicture.isNull() ? bmNone : FBgMode;
  switch (mode) {
    case bmNone: canvas.fillRect(rect, FColor); break;
    case bmTiled: {
      const int tw = FBgPicture.width(), th = FBgPicture.height();
      const QRect area = clip.intersected(rect);
      canvas.save();
      canvas.setClipRect(rect, Qt::IntersectClip);
      // Only the tiles that meet the area to be painted.
      const int x0 = rect.left() + ((area.left() - rect.left()) / tw) * tw;
      const int y0 = rect.top() + ((area.top() - rect.top()) / th) * th;
      for (int y = y0; y <= area.bottom(); y += th)
        for (int x = x0; x <= area.right(); x += tw) canvas.drawImage(x, y, FBgPicture);
      canvas.restore();
      break;
    }
    case bmStretched: canvas.drawImage(rect, FBgPicture); break;
    case bmCentered: {
      // The picture may be larger than rect; the clip trims it, and the uncovered rest is filled
      // with Color.
      const QRect pic(rect.left() + (rect.width() - FBgPicture.width()) / 2,
                      rect.top() + (rect.height() - FBgPicture.height()) / 2, FBgPicture.width(),
                      FBgPicture.height());
      canvas.save();
      canvas.setClipRect(rect, Qt::IntersectClip);
      canvas.drawImage(pic.topLeft(), FBgPicture);
      canvas.restore();
      QRegion rest(rect);
      rest -= QRegion(pic);
      for (const QRect& r : rest) canvas.fillRect(r, FColor);
      break;
    }
  }
}

void TCustomPicShow::PaintDisplay(QPainter& canvas) {
  QMutexLocker lock(&CS);
  if (Display->Empty()) {
    DrawBackground(canvas, rect());
    return;
  }
  // Order: the picture, then the frame band around it, then the background everywhere outside the
  // picture and frame.
  DrawStretched(canvas, DisplayRect, *Display, PicRect);
  QRect shown = DisplayRect;
  if (FFrameWidth > 0) {
    shown = DisplayRect.adjusted(-FFrameWidth, -FFrameWidth, FFrameWidth, FFrameWidth);
    // An inside-frame pen: the whole width lies inside the inflated rectangle.
    QRegion frame(shown);
    frame -= QRegion(DisplayRect);
    for (const QRect& r : frame) canvas.fillRect(r, FFrameColor);
  }
  canvas.save();
  canvas.setClipRegion(QRegion(rect()) - QRegion(shown), Qt::IntersectClip);
  DrawBackground(canvas, rect());
  canvas.restore();
}

void TCustomPicShow::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  QMutexLocker lock(&CS);
  // When the dirty area lies inside the picture, as with the DisplayRect repaints of each frame,
  // only the picture is drawn.
  if (!Display->Empty() && DisplayRect.contains(event->rect())) {
    DrawStretched(p, DisplayRect, *Display, PicRect);
    return;
  }
  PaintDisplay(p);
}

void TCustomPicShow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  CalcDisplayRect();
  if (!Display->Empty()) update();
}

void TCustomPicShow::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter(this);
}

void TCustomPicShow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (OnMouseLeave) OnMouseLeave(this);
}

void TCustomPicShow::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  // Fires only when the left button is released inside the widget.
  if (OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    OnClick(this);
}

// Painting belongs to the GUI thread: from elsewhere, ask it to repaint.
void TCustomPicShow::RequestPaint(const QRect& area) {
  // Called directly on the GUI thread; from the timer thread the update is queued.
  if (QThread::currentThread() == thread()) {
    update(area);
  } else {
    QMetaObject::invokeMethod(
        this, [this, area] { update(area); }, Qt::QueuedConnection);
  }
}

}  // namespace nv
