// How a run ends (the kind of the end in the termination events), the
// settings a run reads (copied when it starts), and the frame-input hand-off
// running ahead of the encoder.
#include "encoder_support_test.h"
#include "platform/media/adapters.h"

using namespace enctest;

namespace {

class EncoderRun : public ClipSuite {
 protected:
  // One task: a lavfi test pattern of `secs` read at its own pace, to libx264.
  static void PatternTask(nv::TFFEncoder& e, const char* secs, const QString& out, bool hook = false) {
    nv::TInputOptions io;
    io.Options = "-f lavfi -re";
    ASSERT_GE(e.AddTask(QString("testsrc=size=64x48:rate=25:duration=") + secs, io), 0);
    nv::TOutputOptions oo;
    oo.Options = "-c:v libx264 -preset ultrafast";
    oo.VideoOutputHook = hook;
    ASSERT_EQ(e.SetOutput(0, out, oo), 0) << e.LastErrMsg().toStdString();
  }
};

TEST_F(EncoderRun, FailuresCarryTheirKind) {
  struct Case {
    const char* what;
    QString input, inOpts, output, outOpts;
    bool setOutput;
    nv::TErrorKind kind;
  };
  const Case cases[] = {
      {"finished", src, "", Out("fine.mp4"), "-c:v libx264 -preset ultrafast -an", true,
       nv::TErrorKind::None},
      {"input cannot seek", "testsrc=size=64x48:rate=10:duration=1", "-f lavfi -ss 0.5", Out("seek.mp4"),
       "-c:v libx264 -preset ultrafast", true, nv::TErrorKind::BadInput},
      {"no output", src, "", QString(), QString(), false, nv::TErrorKind::BadOptions},
      {"filter cannot be set up", src, "", Out("filter.mp4"), "-vf crop=500:400", true,
       nv::TErrorKind::BadOptions},
      {"encoder refuses the size", src, "", Out("odd.mp4"), "-c:v libx264 -s 81x61 -pix_fmt yuv420p", true,
       nv::TErrorKind::EncoderFailure},
      {"folder does not exist", src, "", Out("no/such/folder/out.mp4"), "-c:v libx264 -preset ultrafast",
       true, nv::TErrorKind::OutputFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nv::TFFEncoder e;
    nv::TInputOptions io;
    io.Options = c.inOpts;
    ASSERT_GE(e.AddTask(c.input, io), 0) << e.LastErrMsg().toStdString();
    if (c.setOutput) {
      nv::TOutputOptions oo;
      oo.Options = c.outOpts;
      ASSERT_EQ(e.SetOutput(0, c.output, oo), 0) << e.LastErrMsg().toStdString();
    }
    RunResult r = RunToEnd(e);
    const nv::TTerminateInfo* t = r.Task(0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ErrorKind, c.kind) << t->ExceptionMsg.toStdString();
    EXPECT_EQ(t->Exception, c.kind != nv::TErrorKind::None);
    EXPECT_EQ(t->Finished, c.kind == nv::TErrorKind::None);
    EXPECT_EQ(r.terms.back().ErrorKind, c.kind) << "the end of all tasks names the failure";
    if (c.setOutput) {
      EXPECT_EQ(QFile::exists(c.output), c.kind == nv::TErrorKind::None);
    }
  }
}

TEST_F(EncoderRun, AStopIsNoFailure) {
  nv::TFFEncoder e;
  PatternTask(e, "30", Out("stopped.mp4"));
  RunResult r;
  int frames = 0;
  CollectEnds(e, r);
  e.OnProgress = [&](nv::TFFEncoder*, const nv::TProgressInfo& p) { frames = p.FrameNumber; };
  e.ProgressInterval = 20;
  ASSERT_TRUE(e.Start(1));
  ASSERT_TRUE(WaitFor([&] { return frames > 2; }, 10000));
  e.Stop(true);
  ASSERT_TRUE(WaitFor([&] { return r.ended; }, 10000));
  ASSERT_TRUE(r.Task(0));
  EXPECT_EQ(r.Task(0)->ErrorKind, nv::TErrorKind::Stopped);
  EXPECT_FALSE(r.Task(0)->Exception);
  EXPECT_FALSE(r.Task(0)->Finished);
  EXPECT_EQ(r.terms.back().ErrorKind, nv::TErrorKind::Stopped);
  EXPECT_FALSE(r.terms.back().Finished);
  EXPECT_TRUE(QFile::exists(Out("stopped.mp4"))) << "what was written before the stop is kept";
}

TEST_F(EncoderRun, SettingsChangedDuringARunCountFromTheNextRun) {
  nv::TFFEncoder e;
  PatternTask(e, "0.8", Out("settings.mp4"), true);
  std::atomic<int> first{0}, second{0};
  e.OnVideoOutputHook = [&](nv::TFFEncoder*, nv::THookInfo*) { ++first; };
  RunResult r;
  CollectEnds(e, r);
  int progress = 0;
  e.OnProgress = [&](nv::TFFEncoder*, const nv::TProgressInfo&) { ++progress; };
  e.ProgressInterval = 20;
  ASSERT_TRUE(e.Start(1));
  ASSERT_TRUE(WaitFor([&] { return first > 2; }, 10000));
  // Changed while the worker runs: the run keeps what it started with.
  e.OnVideoOutputHook = [&](nv::TFFEncoder*, nv::THookInfo*) { ++second; };
  e.ProgressInterval = 1000000;
  e.Preview = true;
  e.PreviewInterval = 0;
  e.ThreadPriority = nv::TThreadPriority::Idle;
  int before = progress;
  ASSERT_TRUE(WaitFor([&] { return r.ended; }, 20000));
  ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished);
  EXPECT_EQ(first, 20);
  EXPECT_EQ(second, 0);
  EXPECT_GT(progress, before + 2) << "the progress interval of the run stays";
  // The next run takes the new settings (a new task: the inputs of the first are read).
  e.ClearTasks();
  PatternTask(e, "0.8", Out("settings2.mp4"), true);
  r = RunResult();
  e.ProgressInterval = 20;
  ASSERT_TRUE(e.Start(1));
  ASSERT_TRUE(WaitFor([&] { return r.ended; }, 20000));
  EXPECT_EQ(first, 20);
  EXPECT_EQ(second, 20);
}

TEST_F(EncoderRun, TheNextFrameIsDrawnWhileThisOneIsEncoded) {
  // The output hook of frame n (on the worker) waits until the GUI thread has
  // run the read event of frame n + 1: the hand-off runs one frame ahead.
  nv::TFrameInputAdapter fia;
  std::atomic<int> calls{0};
  std::vector<int> numbers;
  bool allOnGui = true;
  fia.OnReadFrameCanvas = [&](nv::TFrameInputAdapter*, QImage& canvas, const nv::TInputFrameInfo& info) {
    allOnGui = allOnGui && QThread::currentThread() == QCoreApplication::instance()->thread();
    numbers.push_back(info.FrameNumber);
    canvas.fill(qRgb(info.FrameNumber * 20, 0, 0));
    ++calls;
    return info.FrameNumber < 10 ? 0 : -1;
  };
  nv::TFFEncoder e;
  nv::TInputOptions io;
  io.Options = "-f frameinput -pix_fmt bgra -r 25/1 -s 64*48";
  ASSERT_GE(e.AddTask(fia.InputName(), io), 0) << e.LastErrMsg().toStdString();
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -preset ultrafast";
  oo.VideoOutputHook = true;
  ASSERT_EQ(e.SetOutput(0, Out("ahead.mp4"), oo), 0) << e.LastErrMsg().toStdString();
  std::atomic<int> ahead{0}, hooked{0};
  std::vector<int> reds;
  e.OnVideoOutputHook = [&](nv::TFFEncoder*, nv::THookInfo* h) {
    ++hooked;
    reds.push_back(qRed(h->Bitmap->pixel(0, 0)));
    for (int i = 0; i < 2000 && calls < h->FrameNumber + 2; ++i) QThread::msleep(1);
    if (calls >= h->FrameNumber + 2) ++ahead;
  };
  RunResult r = RunToEnd(e);
  ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished);
  EXPECT_EQ(hooked, 10);
  EXPECT_EQ(ahead, 10) << "the event of the next frame ran while a frame was in the hook";
  EXPECT_TRUE(allOnGui);
  EXPECT_EQ(numbers, std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "events in frame order";
  // Each frame keeps its own picture although the next one is drawn meanwhile.
  ASSERT_EQ(reds.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(reds[i], i * 20) << "frame " << i;
}

}  // namespace
