// The player's GUI-thread side: commands, the state, the events.
#include "platform/media/player.h"

#include <QTimer>
#include <algorithm>

#include "platform/media/avlib.h"
#include "platform/media/player_engine.h"
#include "platform/media/player_view.h"

extern "C" {
#include <libavutil/error.h>
}

namespace nv {

// Creates a shared state before any opening, so CurrentFrame and FrameSize, which lock sh_ without
// checking for a worker, work from the start; the timer only drives Tick and runs only while
// playing.
TFFPlayer::TFFPlayer(QObject* parent)
    : QObject(parent), sh_(std::make_shared<TPlayerShared>()), timer_(new QTimer(this)) {
  // 100 ms between Position signals until SetPositionInterval changes it.
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, &TFFPlayer::Tick);
}

TFFPlayer::~TFFPlayer() {
  // The owner is being torn down: no more events to it.
  blockSignals(true);
  // Stop joins both workers before any member is destroyed, so no worker thread outlives the
  // object it points to.
  Stop(true);
}

// Queued to the GUI thread; the call runs only if its session still matches and a worker exists.
// Stop and TryOpen both advance session_, so anything posted by a closed opening is dropped.
void TFFPlayer::Post(uint64_t session, std::function<void()> fn) {
  QMetaObject::invokeMethod(
      this,
      [this, session, fn = std::move(fn)] {
        if (session == session_ && worker_) fn();
      },
      Qt::QueuedConnection);
}

bool TFFPlayer::TryOpen(const QString& fileName, TPlayerView* screen) {
  // Joins the previous opening's workers first, so at most one pair of workers exists at a time.
  Stop(true);
  err_.clear();
  errCode_ = 0;
  if (fileName.isEmpty()) {
    err_ = QStringLiteral("No file to play");
    errCode_ = AVERROR(ENOENT);
    return false;
  }
  if (!LoadAVLib()) {
    err_ = AVLibErrMsg();
    errCode_ = AVERROR(ENOSYS);
    return false;
  }
  fileName_ = fileName;
  duration_ = 0;
  ended_ = false;
  screen_ = screen;
  if (screen) screen->SetPlayer(this);
  // A fresh shared state for each opening, so quit, pause and seek requests of the old one do not
  // carry over.
  sh_ = std::make_shared<TPlayerShared>();
  auto w = std::make_unique<TWorker>();
  w->P = this;
  w->Sh = sh_;
  w->Session = ++session_;
  w->FileName = fileName;
  w->Filters = VideoFilters;
  w->Deint = Deinterlace;
  w->NoVideo = DisableVideo;
  w->FrameHook = frameHookFn_;
  w->VideoHook = videoHookFn_;
  w->AudioHook = audioHookFn_;
  w->Sound.Go = &sh_->SoundGo;
  w->Sound.Mute = &mute_;
  w->Sound.StreamRequest = audioStream_;
  // The threads get a raw pointer: worker_ owns the TWorker, and Stop joins both threads before
  // resetting it.
  TWorker* p = w.get();
  worker_ = std::move(w);
  p->Video = std::thread([p] { p->RunVideo(); });
  p->Audio = std::thread([p] { p->RunAudio(); });
  return true;
}

// Order matters: quit is raised under each lock and its waiters woken, both threads are joined,
// and only then is the sound detached and the worker freed. With no worker, only the timer stops
// and the state is left as it was.
void TFFPlayer::Stop(bool wait) {
  Q_UNUSED(wait);
  timer_->stop();
  if (!worker_) return;
  sh_->Stopping = true;
  {
    std::lock_guard<std::mutex> g(sh_->M);
    sh_->Quit = true;
  }
  sh_->Cv.notify_all();
  {
    std::lock_guard<std::mutex> g(worker_->Sound.M);
    worker_->Sound.Quit = true;
  }
  worker_->Sound.Cv.notify_all();
  if (worker_->Video.joinable()) worker_->Video.join();
  if (worker_->Audio.joinable()) worker_->Audio.join();
  SoundDetach(&worker_->Sound);
  worker_.reset();
  // After the joins nothing more is posted, so advancing the session here discards whatever is
  // still queued.
  ++session_;  // what the workers posted is stale now
  {
    std::lock_guard<std::mutex> g(sh_->FrameM);
    sh_->Frame = QImage();
    sh_->FramePts = -1;
  }
  ended_ = false;
  audioStream_ = -1;  // the next file starts with its own first track
  if (screen_) screen_->update();
  SetState(psStop);
}

// The timer runs only in play and resume; any state other than pause or step ends the
// still-position mode.
void TFFPlayer::SetState(TPlayState s) {
  state_ = s;
  if (s != psPause && s != psStep) stillPosition_ = false;
  if (s == psPlay || s == psResume) timer_->start();
  else timer_->stop();
  emit StateChanged(int(s));
}

void TFFPlayer::OnOpened(int64_t duration, QSize size, double aspect) {
  duration_ = duration;
  {
    std::lock_guard<std::mutex> g(sh_->FrameM);
    sh_->FrameSize = size;
  }
  fileAspect_ = aspect;
  emit FileOpen(duration, size.width(), size.height());
  // FileOpen is emitted first; if a receiver called Stop, worker_ is gone and the state stays stop
  // instead of play.
  if (!worker_) return;  // stopped by a receiver
  SetState(psPlay);
}

void TFFPlayer::OnFailed(const QString& msg, int code) {
  err_ = msg;
  errCode_ = code;
  // The workers end by themselves; joining them closes the opening quietly.
  {
    // Blocks the StateChanged(psStop) that Stop emits, so receivers see only OpenFailed.
    const QSignalBlocker b(this);
    Stop(true);
  }
  emit OpenFailed(msg);
}

void TFFPlayer::OnEnded() {
  ended_ = true;
  SetState(psEnd);
}

void TFFPlayer::OnStepped() {
  stillPosition_ = true;
  SetState(psStep);
  ShowStillPosition();
}

void TFFPlayer::OnFrame() {
  sh_->FramePosted = false;
  if (screen_) screen_->update();
  ShowStillPosition();
}

// pts below 0 means no picture yet; a known duration caps it, e.g. pts 10050000 with duration
// 10000000 emits 10000000.
void TFFPlayer::ShowStillPosition() {
  // Paused or stepped, the position line names the picture on screen: the
  // last tick may be older, and a picture due may still come after the
  // pause. A seek names its target itself.
  if (!stillPosition_ || (state_ != psPause && state_ != psStep)) return;
  int64_t pts;
  {
    std::lock_guard<std::mutex> g(sh_->FrameM);
    pts = sh_->FramePts;
  }
  if (pts >= 0) emit PositionChanged(duration_ > 0 ? std::min(pts, duration_) : pts);
}

void TFFPlayer::Tick() {
  if (worker_) emit PositionChanged(Position());
}

// Values below 1, including 0 and negatives, become 1 ms.
void TFFPlayer::SetPositionInterval(int ms) { timer_->setInterval(std::max(1, ms)); }

// The clock is frozen by storing its current reading in ClockBase; Resume restarts it from there
// with SetClock.
void TFFPlayer::Pause() {
  if (!worker_ || (state_ != psPlay && state_ != psResume)) return;
  {
    std::lock_guard<std::mutex> g(sh_->M);
    sh_->ClockBase = sh_->Clock();
    sh_->Paused = true;
    sh_->SoundGo = false;
  }
  sh_->Cv.notify_all();
  stillPosition_ = true;
  SetState(psPause);
  ShowStillPosition();
}

void TFFPlayer::Resume() {
  if (!worker_ || (state_ != psPause && state_ != psStep && state_ != psEnd)) return;
  {
    std::lock_guard<std::mutex> g(sh_->M);
    sh_->Paused = false;
    sh_->SetClock(sh_->ClockBase);
    // Sound restarts only if the shared Running flag is set.
    sh_->SoundGo = sh_->Running;
  }
  sh_->Cv.notify_all();
  ended_ = false;
  SetState(psResume);
}

void TFFPlayer::TogglePause() {
  if (!worker_) return;
  // At the end, toggling only moves to pause, without waking the workers.
  if (state_ == psEnd) {
    // Stands where the end (or a seek after it) left it.
    ended_ = false;
    SetState(psPause);
  } else if (state_ == psPause || state_ == psStep) {
    Resume();
  } else if (state_ == psPlay || state_ == psResume) {
    Pause();
  }
}

// Pauses the clock if it runs, then asks for one step; the state changes only when OnStepped is
// called.
void TFFPlayer::StepFrame() {
  if (!worker_ || state_ == psStop) return;
  {
    std::lock_guard<std::mutex> g(sh_->M);
    if (!sh_->Paused) {
      sh_->ClockBase = sh_->Clock();
      sh_->Paused = true;
      sh_->SoundGo = false;
    }
    sh_->StepPending = true;
  }
  sh_->Cv.notify_all();
}

void TFFPlayer::Seek(int64_t us, int flags) {
  Q_UNUSED(flags);  // every seek shows the picture at the target itself
  if (!worker_) return;
  // Clamped to [0, duration] when the duration is known: -5 becomes 0, 12 s in a 10 s file becomes
  // 10 s.
  us = std::max<int64_t>(us, 0);
  if (duration_ > 0) us = std::min(us, duration_);
  {
    std::lock_guard<std::mutex> g(sh_->M);
    sh_->SeekPending = true;
    sh_->SeekTarget = us;
    // Setting the clock base to the target makes Position read the target at once.
    sh_->ClockBase = us;
    sh_->ClockStart = TPlayerClock::now();
  }
  sh_->Cv.notify_all();
  // The sound restart comes after M is released.
  worker_->Sound.Restart(us);
  stillPosition_ = false;
  // Paused, the position line follows a seek at once; at the end it stays as the end left it.
  if (state_ != psStop && state_ != psEnd) emit PositionChanged(us);
}

bool TFFPlayer::SetAudioStream(int streamIndex) {
  // Negative indexes are refused; Stop resets the choice to -1, so a choice made before TryOpen
  // does not carry over.
  if (streamIndex < 0) return false;
  audioStream_ = streamIndex;
  if (worker_) worker_->Sound.Restart(Position(), streamIndex);
  return true;
}

int64_t TFFPlayer::Position() const {
  if (!worker_) return 0;
  int64_t p;
  {
    std::lock_guard<std::mutex> g(sh_->M);
    p = sh_->Clock();
  }
  // Clamped to [0, duration]; with an unknown duration (0 or below) only the floor of 0 applies.
  if (duration_ > 0) p = std::min(p, duration_);
  return std::max<int64_t>(p, 0);
}

bool TFFPlayer::SendVideoFilterCommand(const QString& target, const QString& cmd, const QString& arg,
                                       int flags) {
  if (!worker_) return false;
  std::lock_guard<std::mutex> g(sh_->M);
  // The name check and the queueing happen under the same lock.
  if (!sh_->FilterNames.contains(target)) return false;
  sh_->Commands.push_back({target.toUtf8(), cmd.toUtf8(), arg.toUtf8(), flags});
  return true;
}

QImage TFFPlayer::CurrentFrame() const {
  std::lock_guard<std::mutex> g(sh_->FrameM);
  return sh_->Frame;
}

QSize TFFPlayer::FrameSize() const {
  std::lock_guard<std::mutex> g(sh_->FrameM);
  return sh_->FrameSize;
}

void TFFPlayer::SetVerticalFlip(bool on) { vflip_ = on; }

void TFFPlayer::SetAspectRatio(double r) {
  aspect_ = r > 0 ? r : 0;
  if (screen_) screen_->update();
}

// The view's own ratio comes first, then the file's, then the frame's shape: 1920x1080 gives about
// 1.778; 0 when the height is unknown.
double TFFPlayer::DisplayAspect() const {
  if (aspect_ > 0) return aspect_;
  if (fileAspect_ > 0) return fileAspect_;
  const QSize s = FrameSize();
  return s.height() > 0 ? double(s.width()) / s.height() : 0;
}

QRect TFFPlayer::DisplayRect() const {
  if (!screen_) return QRect();
  return FitPicture(screen_->size(), DisplayAspect());
}

QPointF TFFPlayer::DisplayToFrame(const QPointF& p) const {
  const QRect r = DisplayRect();
  const QSize s = FrameSize();
  if (r.width() <= 0 || r.height() <= 0) return QPointF();
  // Scales the offset from the picture's corner by frame size over rectangle size: with left 100,
  // width 800 and a 1920-wide frame, x 500 gives 400 * 1920 / 800 = 960.
  return QPointF((p.x() - r.left()) * s.width() / r.width(), (p.y() - r.top()) * s.height() / r.height());
}

void TFFPlayer::UpdateScreenPosition() {
  if (screen_) screen_->update();
}

}  // namespace nv
