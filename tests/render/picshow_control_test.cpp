// The transition player control, offscreen: properties, the step sequences,
// timing, starting pictures, events and the timer thread.
#include "Quill/render/picshow.h"
#include "Quill/render/effects.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace nv;

namespace {

class TestShow : public TPicShow {
 public:
  using TPicShow::TPicShow;
  ~TestShow() override { Shutdown(); }  // overrides below run on the timer thread
  using TCustomPicShow::NextStep;
  bool FakeTicks = false;
  uint32_t Ticks = 0;
  bool CapsFail = false;

 protected:
  uint32_t TickCount() override { return FakeTicks ? Ticks : TPicShow::TickCount(); }
  bool GetTimerCaps(TTimeCaps& caps) override { return CapsFail ? false : TPicShow::GetTimerCaps(caps); }
};

QImage Solid(int w, int h, QRgb rgb) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(rgb);
  return img;
}

constexpr QRgb kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

uint32_t Rgb(const TBitmap& b, int x, int y) { return b.Pixel(x, y) & 0x00FFFFFFu; }

// Waits on a condition while events flow; generous, never a fixed sleep.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  return true;
}

// Records the events of a control as text.
struct Recorder {
  std::vector<std::string> events;
  std::vector<int> progress;
  void Attach(TCustomPicShow& s) {
    s.OnStart = [this](QObject*, TBitmap&, TBitmap&) { events.push_back("start"); };
    s.OnProgress = [this, &s](QObject*) {
      events.push_back("progress");
      progress.push_back(s.Progress());
    };
    s.OnComplete = [this](QObject*) { events.push_back("complete"); };
    s.OnStop = [this](QObject*) { events.push_back("stop"); };
  }
  std::vector<std::string> Without(const std::string& e) const {
    std::vector<std::string> out;
    for (const auto& x : events)
      if (x != e) out.push_back(x);
    return out;
  }
};

using Events = std::vector<std::string>;

}  // namespace

TEST(PicShow, DefaultsAndClamps) {
  TestShow s;
  EXPECT_EQ(s.Style(), 51);
  EXPECT_EQ(s.StyleName(), QString::fromUtf8(Effects[50].Name));
  EXPECT_EQ(s.Step(), 4);
  EXPECT_EQ(s.Delay(), 40);
  EXPECT_TRUE(s.Threaded() && s.OverDraw());
  EXPECT_FALSE(s.Manual() || s.Reverse() || s.ExactTiming() || s.Busy());
  EXPECT_FALSE(s.Center() || s.Stretch() || s.Proportional());
  EXPECT_EQ(s.BgMode(), bmTiled);
  EXPECT_EQ(s.FrameWidth(), 0);
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(s.size(), QSize(100, 100));

  for (auto [in, out] : {std::pair{0, 1}, {1, 1}, {100, 100}, {101, 99}, {150, 99}}) {
    s.SetStep(in);
    EXPECT_EQ(s.Step(), out) << in;
  }
  s.SetStyle(178);
  EXPECT_EQ(s.Style(), 51);
  s.SetStyle(177);
  EXPECT_EQ(s.Style(), 177);
}

TEST(PicShow, StyleNames) {
  TestShow s;
  for (const char* custom : {"Custom", "custom", "CUSTOM"}) {
    s.SetStyle(7);
    s.SetStyleName(custom);
    EXPECT_EQ(s.Style(), 0) << custom;
  }
  EXPECT_EQ(s.StyleName(), "Custom");
  s.SetStyleName(QString::fromUtf8(Effects[23].Name));  // shared with style 33
  EXPECT_EQ(s.Style(), 24);
  s.SetStyleName(QString::fromUtf8(Effects[95].Name));  // shared with style 98
  EXPECT_EQ(s.Style(), 96);
  s.SetStyleName("no such style");
  EXPECT_EQ(s.Style(), 96);
  s.SetStyleName(QString::fromUtf8(Effects[91].Name).trimmed());  // the blanks belong to the name
  EXPECT_EQ(s.Style(), 96);
}

// Delay and resolution of the periodic timer.
TEST(PicShow, TimerSettings) {
  const TTimeCaps device{1, 1000000}, narrow{10, 100};
  struct {
    const TTimeCaps* caps;
    unsigned delay, wantDelay, wantRes;
  } cases[] = {
      {&device, 40, 40, 4},
      {&device, 5, 5, 1},
      {&device, 65535, 65535, 6553},
      {&narrow, 500, 100, 10},
      {&narrow, 3, 10, 10},
      {&narrow, 40, 40, 10},
      // Unreadable limits would give a delay of 0 and no timer: run at the minimum.
      {nullptr, 40, 1, 1},
      {&device, 0, 1, 1},
  };
  for (const auto& c : cases) {
    unsigned delay = c.delay, res = 0;
    TCustomPicShow::TimerSettings(c.caps, delay, res);
    EXPECT_EQ(delay, c.wantDelay) << c.delay;
    EXPECT_EQ(res, c.wantRes) << c.delay;
  }
}

TEST(PicShow, LoopModeStepSequences) {
  for (bool reverse : {false, true}) {
    TestShow s;
    Recorder r;
    r.Attach(s);
    s.SetThreaded(false);
    s.SetDelay(0);
    s.SetStep(30);
    s.SetStyle(5);
    s.SetReverse(reverse);
    s.SetColor(QColor(kGreen));
    s.SetPicture(Solid(64, 48, kRed));
    s.Execute();
    EXPECT_FALSE(s.Busy());
    const std::vector<int> want =
        reverse ? std::vector<int>{70, 40, 10, 0} : std::vector<int>{30, 60, 90, 100};
    EXPECT_EQ(r.progress, want);
    EXPECT_EQ(r.Without("progress"), (Events{"start", "complete", "stop"}));
    // The last frame stays: the new picture forward, the old one in reverse.
    EXPECT_EQ(Rgb(s.DisplayBitmap(), 10, 10), (reverse ? kGreen : kRed) & 0xFFFFFFu);
  }
}

// Step 4 per 40 ms: 100 ms advance by 10. A delay of 0 counts as the shortest
// period instead of dividing by zero.
TEST(PicShow, ExactTiming) {
  TestShow s;
  s.FakeTicks = true;
  s.SetManual(true);
  s.SetExactTiming(true);
  s.SetStep(4);
  s.SetDelay(40);
  s.SetPicture(Solid(64, 48, kRed));
  s.Execute();
  ASSERT_TRUE(s.Busy());
  s.Ticks = 0;
  EXPECT_TRUE(s.NextStep());  // no time passed: no progress
  EXPECT_EQ(s.Progress(), 0);
  s.Ticks = 100;
  EXPECT_TRUE(s.NextStep());
  EXPECT_EQ(s.Progress(), 10);
  s.Ticks = 110;
  s.NextStep();
  EXPECT_EQ(s.Progress(), 11);
  s.SetDelay(0);
  s.Ticks = 210;  // 100 ms at 1 ms per step of 4
  EXPECT_FALSE(s.NextStep());
  EXPECT_EQ(s.Progress(), 100);
  s.Stop();
}

// Where a transition starts: the background on a fresh control, the last
// frame with OverDraw, the background again without it or at another size.
TEST(PicShow, StartingPictures) {
  TestShow s;
  s.SetManual(true);
  s.SetStyle(5);
  s.SetColor(QColor(kGreen));
  auto startOf = [&](const QImage& pic) {
    s.SetPicture(pic);
    s.Execute();
    EXPECT_TRUE(s.Busy());
    const uint32_t first = Rgb(s.DisplayBitmap(), 1, 1);
    s.SetProgress(100);
    s.Stop();
    return first;
  };
  EXPECT_EQ(startOf(Solid(64, 48, kRed)), kGreen & 0xFFFFFFu);
  EXPECT_EQ(startOf(Solid(64, 48, kBlue)), kRed & 0xFFFFFFu);
  s.SetOverDraw(false);
  EXPECT_EQ(startOf(Solid(64, 48, kRed)), kGreen & 0xFFFFFFu);
  s.SetOverDraw(true);
  EXPECT_EQ(startOf(Solid(32, 32, kBlue)), kGreen & 0xFFFFFFu);  // other size
  EXPECT_EQ(startOf(Solid(32, 32, kRed)), kBlue & 0xFFFFFFu);

  // A tiled background picture, tiles aligned to the client area.
  TestShow t;
  t.SetManual(true);
  QImage tile(2, 2, QImage::Format_RGB32);
  tile.setPixel(0, 0, kRed);
  tile.setPixel(1, 0, kBlue);
  tile.setPixel(0, 1, kBlue);
  tile.setPixel(1, 1, kRed);
  t.SetBgPicture(tile);
  t.SetCenter(true);  // 64 x 48 in 100 x 100: shown at (18, 26)
  t.SetPicture(Solid(64, 48, kGreen));
  t.Execute();
  EXPECT_EQ(t.DisplayArea(), QRect(18, 26, 64, 48));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Rgb(t.DisplayBitmap(), x, y), ((x + y) % 2 ? kBlue : kRed) & 0xFFFFFFu) << x << "," << y;
  t.Stop();
}

TEST(PicShow, StopDuringLoopFiresOnlyStopAndKeepsTheFrame) {
  TestShow s;
  Recorder r;
  r.Attach(s);
  s.SetThreaded(false);
  s.SetDelay(0);
  s.SetStep(30);
  s.SetStyle(5);  // reveal from the left
  s.SetColor(QColor(kGreen));
  s.SetPicture(Solid(64, 48, kRed));
  s.OnProgress = [&](QObject*) {
    r.events.push_back("progress");
    if (s.Progress() >= 30) s.Stop();
  };
  s.Execute();
  EXPECT_FALSE(s.Busy());
  EXPECT_EQ(r.events, (Events{"start", "progress", "stop"}));
  // X = 19 at 30 % of 64 columns.
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 18, 5), kRed & 0xFFFFFFu);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 19, 5), kGreen & 0xFFFFFFu);
}

// A frame handler may stop the transition; the frame in progress is dropped.
TEST(PicShow, StopFromAFrameHandler) {
  TestShow s;
  Recorder r;
  r.Attach(s);
  s.SetThreaded(false);
  s.SetDelay(0);
  s.SetStep(10);
  s.SetPicture(Solid(64, 48, kRed));
  int frames = 0;
  s.OnBeforeNewFrame = [&](QObject*, TBitmap&, TBitmap&) {
    if (++frames == 3) s.Stop();
  };
  s.Execute();
  EXPECT_FALSE(s.Busy());
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(r.Without("progress"), (Events{"start", "stop"}));
}

TEST(PicShow, ClearOnlyWhenIdle) {
  TestShow s;
  s.SetManual(true);
  s.SetPicture(Solid(64, 48, kRed));
  s.Execute();
  s.Clear();
  EXPECT_TRUE(s.Busy());
  EXPECT_FALSE(s.DisplayBitmap().Empty());
  s.Stop();
  s.Clear();
  EXPECT_TRUE(s.DisplayBitmap().Empty());
  EXPECT_TRUE(s.DisplayArea().isEmpty());
}

// Style 0 is drawn by the host; without a handler the old picture stays
// until the end.
TEST(PicShow, CustomStyle) {
  TestShow s;
  s.SetManual(true);
  s.SetStyle(0);
  s.SetColor(QColor(kGreen));
  s.SetPicture(Solid(64, 48, kRed));
  s.Execute();
  s.SetProgress(50);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 5, 5), kGreen & 0xFFFFFFu);
  int calls = 0;
  s.OnCustomDraw = [&](QObject* sender, TBitmap& picture, TBitmap& screen) {
    EXPECT_EQ(sender, &s);
    ++calls;
    screen.Assign(picture);
  };
  s.SetProgress(60);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 5, 5), kRed & 0xFFFFFFu);
  s.OnCustomDraw = nullptr;
  s.SetProgress(150);  // counts as 100
  EXPECT_EQ(s.Progress(), 100);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 5, 5), kRed & 0xFFFFFFu);
  s.Stop();
}

TEST(PicShow, ManualOffResumesTheAnimation) {
  TestShow s;
  Recorder r;
  r.Attach(s);
  s.SetThreaded(false);
  s.SetDelay(0);
  s.SetStep(50);
  s.SetManual(true);
  s.SetPicture(Solid(64, 48, kRed));
  s.Execute();
  EXPECT_TRUE(s.Busy());
  s.SetManual(false);
  EXPECT_FALSE(s.Busy());
  EXPECT_EQ(r.Without("progress"), (Events{"start", "complete", "stop"}));
}

// The timer thread composes; the end is handed to the GUI thread.
TEST(PicShow, ThreadedRunsToTheEndTwice) {
  TestShow s;
  Recorder r;
  r.Attach(s);
  s.SetDelay(1);
  s.SetStep(25);
  s.SetStyle(119);
  s.SetPicture(Solid(64, 48, kRed));
  for (int run = 0; run < 2; ++run) {
    r.events.clear();
    s.Execute();
    EXPECT_TRUE(s.Busy());
    ASSERT_TRUE(WaitFor([&] { return !s.Busy(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(r.Without("progress"), (Events{"start", "complete", "stop"}));
    EXPECT_EQ(s.Progress(), 100);
    EXPECT_EQ(Rgb(s.DisplayBitmap(), 3, 3), (run == 0 ? kRed : kBlue) & 0xFFFFFFu);
    s.SetPicture(Solid(64, 48, kBlue));
  }
}

TEST(PicShow, ThreadedStopFiresOnlyStop) {
  TestShow s;
  Recorder r;
  r.Attach(s);
  s.SetDelay(2);
  s.SetStep(1);
  s.SetStyle(169);
  s.SetPicture(Solid(160, 120, kRed));
  s.Execute();
  ASSERT_TRUE(WaitFor([&] { return !r.progress.empty(); }));
  s.Stop();
  EXPECT_FALSE(s.Busy());
  // Everything the timer thread posted is already queued: let it through.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(r.Without("progress"), (Events{"start", "stop"}));
  EXPECT_LT(s.Progress(), 100);
}

// Timer limits that cannot be read must not leave the control busy forever.
TEST(PicShow, UnreadableTimerLimitsStillEnd) {
  TestShow s;
  s.CapsFail = true;
  s.SetStep(50);
  s.SetPicture(Solid(64, 48, kRed));
  s.Execute();
  ASSERT_TRUE(WaitFor([&] { return !s.Busy(); }));
  EXPECT_EQ(s.Delay(), 1);
  EXPECT_EQ(s.TimerResolution(), 1u);
}

// The host may destroy the control from an event handled while the loop waits.
TEST(PicShow, DestroyedDuringTheLoop) {
  auto* s = new TestShow;
  QPointer<TestShow> alive(s);
  int stops = 0;
  s->SetThreaded(false);
  s->SetDelay(5);
  s->SetStep(1);
  s->SetPicture(Solid(64, 48, kRed));
  s->OnStop = [&](QObject*) { ++stops; };
  s->OnProgress = [&](QObject*) {
    if (s->Progress() == 3) QTimer::singleShot(0, [s] { delete s; });
  };
  s->Execute();
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(stops, 0);  // no events from a control being destroyed
}

// Destroying a control while its timer runs.
TEST(PicShow, DestroyedWhileThreaded) {
  auto* s = new TestShow;
  bool progressed = false;
  s->SetDelay(1);
  s->SetStep(1);
  s->SetPicture(Solid(64, 48, kRed));
  s->OnProgress = [&](QObject*) { progressed = true; };
  s->Execute();
  ASSERT_TRUE(WaitFor([&] { return progressed; }));
  delete s;
  QCoreApplication::processEvents();
}

// What the window shows: the frame inside the display area, a frame line
// around it and the background elsewhere.
TEST(PicShow, PaintsFrameLineAndBackground) {
  TestShow s;
  s.resize(120, 100);
  s.SetManual(true);
  s.SetCenter(true);
  s.SetFrameWidth(3);
  s.SetFrameColor(QColor(128, 128, 128));
  s.SetColor(QColor(kGreen));
  s.SetStyle(84);
  s.SetPicture(Solid(64, 48, kRed));
  s.Execute();
  s.SetProgress(50);
  const QImage shot = s.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect area = s.DisplayArea();
  EXPECT_EQ(area, QRect(28, 26, 64, 48));
  EXPECT_EQ(shot.pixel(area.center()), kRed);  // the ellipse's middle
  EXPECT_EQ(shot.pixel(area.topLeft()), kGreen);  // outside the ellipse: the old picture
  EXPECT_EQ(shot.pixel(area.left() - 2, area.top() + 10), 0xFF808080u);  // the frame line
  EXPECT_EQ(shot.pixel(2, 2), kGreen);  // the background
  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR) + "/screenshots");
  shot.save(QStringLiteral(NORVANE_BINARY_DIR) + "/screenshots/picshow_manual_50.png");
  s.Stop();
}

// Where the picture goes in the client area.
TEST(PicShow, LayoutModes) {
  struct {
    bool center, stretch, proportional;
    int frame;
    QSize picture;
    QRect want;
  } cases[] = {
      {false, false, false, 0, {64, 48}, {0, 0, 64, 48}},
      {true, false, false, 0, {64, 48}, {68, 26, 64, 48}},
      {false, true, false, 0, {64, 48}, {0, 0, 200, 100}},
      {false, true, true, 0, {64, 48}, {0, 0, 133, 100}},
      {true, true, true, 0, {64, 48}, {33, 0, 133, 100}},
      {false, false, true, 0, {64, 48}, {0, 0, 64, 48}},  // fits: not enlarged
      {false, false, true, 0, {400, 100}, {0, 0, 200, 50}},  // too wide: shrunk
      {true, false, false, 5, {64, 48}, {68, 26, 64, 48}},
      {false, true, false, 5, {64, 48}, {5, 5, 190, 90}},
  };
  for (const auto& c : cases) {
    TestShow s;
    s.resize(200, 100);
    s.SetManual(true);
    s.SetCenter(c.center);
    s.SetStretch(c.stretch);
    s.SetProportional(c.proportional);
    s.SetFrameWidth(c.frame);
    s.SetPicture(Solid(c.picture.width(), c.picture.height(), kRed));
    s.Execute();
    EXPECT_EQ(s.DisplayArea(), c.want) << c.center << c.stretch << c.proportional << " " << c.frame;
    s.Stop();
  }
}

// The background a first transition starts from, per background mode.
TEST(PicShow, BackgroundModes) {
  QImage blue = Solid(10, 10, kBlue);
  QImage checker(2, 2, QImage::Format_RGB32);
  checker.setPixel(0, 0, kRed);
  checker.setPixel(1, 0, kBlue);
  checker.setPixel(0, 1, kBlue);
  checker.setPixel(1, 1, kRed);
  struct {
    TBackgroundMode mode;
    QImage bg;
    QPoint at;
    QRgb want;
  } cases[] = {
      {bmCentered, blue, {50, 46}, kBlue},  // the 10 x 10 picture sits at 45..54
      {bmCentered, blue, {10, 10}, kGreen},  // the rest is the colour
      {bmStretched, checker, {10, 10}, kRed},  // each tile pixel covers 50 x 50
      {bmStretched, checker, {60, 10}, kBlue}, {bmNone, checker, {1, 0}, kGreen},
      {bmTiled, checker, {1, 0}, kBlue},
  };
  for (const auto& c : cases) {
    TestShow s;
    s.SetManual(true);
    s.SetColor(QColor(kGreen));
    s.SetBgMode(c.mode);
    s.SetBgPicture(c.bg);
    s.SetPicture(Solid(64, 48, kRed));
    s.Execute();
    EXPECT_EQ(Rgb(s.DisplayBitmap(), c.at.x(), c.at.y()), c.want & 0xFFFFFFu) << int(c.mode);
    s.Stop();
  }
}

// The new picture keeps its orientation from Picture to the frame and the
// window: top rows at the top, left columns at the left.
TEST(PicShow, NewPictureStaysUpright) {
  QImage pic(64, 48, QImage::Format_RGB32);
  pic.fill(kBlue);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) pic.setPixel(x, y, kRed);  // top-left block
  TestShow s;
  s.resize(64, 48);
  s.SetManual(true);
  s.SetPicture(pic);
  s.Execute();
  s.SetProgress(100);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 2, 2), kRed & 0xFFFFFFu);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 2, 45), kBlue & 0xFFFFFFu);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 60, 2), kBlue & 0xFFFFFFu);
  const QImage shot = s.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shot.pixel(2, 2), kRed);
  EXPECT_EQ(shot.pixel(2, 45), kBlue);
  s.Stop();
}

// In manual mode a new style redraws the current frame at once; Manual
// switched while idle resets the progress to where the next run begins.
TEST(PicShow, ManualStyleChangeAndIdleReset) {
  TestShow s;
  s.SetManual(true);
  s.SetColor(QColor(kGreen));
  s.SetStyle(5);  // reveal from the left
  s.SetPicture(Solid(64, 48, kRed));
  s.Execute();
  s.SetProgress(50);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 2, 24), kRed & 0xFFFFFFu);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 60, 24), kGreen & 0xFFFFFFu);
  s.SetStyle(6);  // reveal from the right
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 2, 24), kGreen & 0xFFFFFFu);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 60, 24), kRed & 0xFFFFFFu);
  s.Stop();
  EXPECT_EQ(s.Progress(), 50);
  s.SetReverse(true);
  s.SetManual(false);
  EXPECT_EQ(s.Progress(), 100);
  s.SetReverse(false);
  s.SetManual(true);
  EXPECT_EQ(s.Progress(), 0);
}

// A transition that starts from the background follows a new background
// picture or mode at once while the host drives it.
TEST(PicShow, BackgroundChangeRedrawsAManualStart) {
  TestShow s;
  s.SetManual(true);
  s.SetColor(QColor(kGreen));
  s.SetBgMode(bmStretched);
  s.SetStyle(5);
  s.SetPicture(Solid(64, 48, kRed));
  s.Execute();
  s.SetProgress(50);  // X = 32: the left half new, the right half the old picture
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 50, 10), kGreen & 0xFFFFFFu);
  s.SetBgPicture(Solid(4, 4, kBlue));
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 50, 10), kBlue & 0xFFFFFFu);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 10, 10), kRed & 0xFFFFFFu);
  s.SetBgMode(bmNone);
  EXPECT_EQ(Rgb(s.DisplayBitmap(), 50, 10), kGreen & 0xFFFFFFu);
  s.Stop();
}
