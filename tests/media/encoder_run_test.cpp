// How a run ends (the kind of the end in the termination events, what a
// stop, a failure or a killed process leaves of the output), the settings a
// run reads (copied when it starts), and the frame-input hand-off running
// ahead of the encoder.
#include "encoder_support_test.h"
#include "platform/media/adapters.h"
#include "tests/common/tool_process.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <cstdlib>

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
  EXPECT_FALSE(r.Task(0)->NothingWritten);
}

// Hidden files a run writes beside its output, in `dir`.
QStringList PartFiles(const QString& dir) {
  return QDir(dir).entryList({".nvpart-*"}, QDir::Files | QDir::Hidden);
}

TEST_F(EncoderRun, AStopBeforeTheFirstPictureKeepsNothing) {
  // Stopped before a picture was made (while the frame input drew the
  // first one), or, without pictures, before a sound came: no file under
  // the name, no hidden one beside it, and a file that was there before
  // stays as it was. The end says so, and is a stop, not a failure.
  const struct {
    const char* out;
    bool pictures, sound;
    const char* options;
    bool existed;
  } cases[] = {
      {"early.mp4", true, false, "-c:v libx264 -preset ultrafast", false},
      {"early_sound.mp4", true, true, "-c:v libx264 -preset ultrafast -c:a aac", true},
      {"early.wav", false, true, "-c:a pcm_s16le", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    QTemporaryDir folder;
    const QString out = folder.filePath(c.out);
    if (c.existed) {
      QFile old(out);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("an earlier file");
    }
    nv::TFFEncoder e;
    // Both run on the worker: the stop comes while it waits for them.
    nv::TFrameInputAdapter fia;
    fia.TriggerEventInMainThread = false;
    fia.OnReadFrameCanvas = [&e](nv::TFrameInputAdapter*, QImage&, const nv::TInputFrameInfo&) {
      e.Stop(false);
      return -1;
    };
    nv::TWaveInputAdapter wia;
    wia.OnReadWaveData = [&](nv::TWaveInputAdapter*, uint8_t*, const nv::TWaveInputInfo&) {
      if (!c.pictures) e.Stop(false);
      return 0;
    };
    nv::TInputOptions video, sound;
    video.Options = "-f frameinput -pix_fmt bgra -r 25/1 -s 64*48";
    sound.Options = "-f waveinput -ar 44100 -ac 2 -sample_fmt s16";
    int task = c.pictures ? e.AddTask(fia.InputName(), video) : e.AddTask(wia.InputName(), sound);
    ASSERT_GE(task, 0) << e.LastErrMsg().toStdString();
    if (c.pictures && c.sound) {
      ASSERT_GE(e.AddInput(task, wia.InputName(), sound), 0);
    }
    nv::TOutputOptions oo;
    oo.Options = c.options;
    ASSERT_EQ(e.SetOutput(task, out, oo), 0) << e.LastErrMsg().toStdString();
    RunResult r;
    CollectEnds(e, r);
    ASSERT_TRUE(e.Start(1));
    ASSERT_TRUE(WaitFor([&] { return r.ended; }, 10000));
    const nv::TTerminateInfo* t = r.Task(0);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->NothingWritten);
    EXPECT_EQ(t->ErrorKind, nv::TErrorKind::Stopped);
    EXPECT_FALSE(t->Exception);
    EXPECT_FALSE(t->Finished);
    EXPECT_TRUE(r.terms.back().NothingWritten) << "the end of all tasks says nothing was made";
    EXPECT_TRUE(PartFiles(folder.path()).isEmpty());
    if (c.existed) {
      QFile old(out);
      ASSERT_TRUE(old.open(QIODevice::ReadOnly));
      EXPECT_EQ(old.readAll(), QByteArray("an earlier file"));
    } else {
      EXPECT_FALSE(QFile::exists(out));
    }
  }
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
  // At idle priority the worker gets a core only when nothing else wants one:
  // on a machine kept busy (the sanitizer runs) that can take minutes.
  ASSERT_TRUE(WaitFor([&] { return r.ended; }, 180000));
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

int CountFrames(const QString& file) {
  int n = 0;
  ForEachFrame(file, AVMEDIA_TYPE_VIDEO, [&](AVFrame*) { return ++n > 0; });
  return n;
}

TEST_F(EncoderRun, TheLastSizeIsTheSizeOfTheFinishedFile) {
  // Some muxers end at their header, which they go back to fill in.
  const struct {
    const char* name;
    const char* options;
  } cases[] = {{"size.avi", "-c:v mpeg4 -c:a libmp3lame"},
               {"size.mp4", "-c:v libx264 -preset ultrafast -c:a aac"},
               {"size.mkv", "-c:v mpeg4 -c:a pcm_s16le"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = Convert({src}, {""}, Out(c.name), c.options);
    ASSERT_FALSE(r.progress.empty());
    EXPECT_GT(r.progress.back().CurrentSize, 10000);
    EXPECT_EQ(r.progress.back().CurrentSize, QFileInfo(Out(c.name)).size());
  }
  EXPECT_TRUE(PartFiles(dir->path()).isEmpty());
}

TEST_F(EncoderRun, AStopEndsTheFileSoonWithWhatWasWritten) {
  // An encoder looking far ahead holds dozens of pictures, which take it
  // seconds here; a stop does not wait for them all: it ends the file soon
  // with what was written.
  nv::TFFEncoder e;
  nv::TInputOptions io;
  io.Options = "-f lavfi";
  ASSERT_GE(e.AddTask("testsrc=size=1280x720:rate=25:duration=60", io), 0);
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -preset veryslow";
  oo.VideoOutputHook = true;
  const QString out = Out("stop_ahead.mp4");
  ASSERT_EQ(e.SetOutput(0, out, oo), 0) << e.LastErrMsg().toStdString();
  std::atomic<int> hooked{0};
  e.OnVideoOutputHook = [&](nv::TFFEncoder* enc, nv::THookInfo*) {
    if (++hooked == 60) enc->Stop(false);  // on the worker: no waiting for itself
  };
  RunResult r;
  CollectEnds(e, r);
  ASSERT_TRUE(e.Start(1));
  ASSERT_TRUE(WaitFor([&] { return r.ended; }, 300000));
  ASSERT_TRUE(r.Task(0));
  EXPECT_EQ(r.Task(0)->ErrorKind, nv::TErrorKind::Stopped);
  EXPECT_LE(hooked, 62);
  EXPECT_FALSE(Probe(out)["format"].toObject()["format_name"].toString().isEmpty()) << "a finished file";
  const int frames = CountFrames(out);
  EXPECT_LT(frames, hooked - 20) << "the encoder did not go on through all it held";
  EXPECT_TRUE(PartFiles(dir->path()).isEmpty());
}

// The next test starts this program again with NV_TEST_KILLED_OUTPUT set:
// before any test runs, it then converts a long source to that file until
// it is killed.
const bool kKilledChild = [] {
  const QString out = qEnvironmentVariable("NV_TEST_KILLED_OUTPUT");
  if (out.isEmpty()) return false;
  auto* e = new nv::TFFEncoder;
  nv::TInputOptions io;
  io.Options = "-f lavfi -re";
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -preset ultrafast";
  if (e->AddTask("testsrc=size=160x120:rate=25:duration=600", io) < 0 || e->SetOutput(0, out, oo) < 0 ||
      !e->Start(1))
    std::_Exit(2);
  QThread::sleep(600);
  std::_Exit(0);
}();

TEST_F(EncoderRun, AKilledRunLeavesNoFileUnderTheFinalNameAndTheNextStartRemovesItsFile) {
  QTemporaryDir data, outDir;
  const QByteArray oldData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
  const QString out = outDir.filePath("killed.mp4");
  // What is not ours stays: a look-alike without a record, and a file a
  // record names that we never make.
  const QString lookAlike = outDir.filePath(".nvpart-1-0123abcd-mine.mp4"),
                named = outDir.filePath("keep.mp4");
  for (const QString& f : {lookAlike, named}) {
    QFile k(f);
    ASSERT_TRUE(k.open(QIODevice::WriteOnly));
    k.write("mine");
  }
  QDir().mkpath(data.filePath("norvane/outputs"));
  QFile forged(data.filePath("norvane/outputs/1-0123abcd.rec"));
  ASSERT_TRUE(forged.open(QIODevice::WriteOnly));
  forged.write(QFile::encodeName(named) + "\n");
  forged.close();

  ToolProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("NV_TEST_KILLED_OUTPUT", out);
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_list_tests"});
  ASSERT_TRUE(child.waitForStarted());
  auto writing = [&] {
    for (const QString& f : PartFiles(outDir.path()))
      if (outDir.filePath(f) != lookAlike && QFileInfo(outDir.filePath(f)).size() > 0) return true;
    return false;
  };
  ASSERT_TRUE(WaitFor(writing, 120000)) << child.readAllStandardError().toStdString();
  EXPECT_FALSE(QFile::exists(out)) << "the final name appears only when the run ends";
  EXPECT_EQ(nv::TFFEncoder::RemoveLeftoverOutputs(), 0) << "a running process keeps its file";
  EXPECT_TRUE(writing());
  child.kill();
  ASSERT_TRUE(child.waitForFinished(30000));

  EXPECT_FALSE(QFile::exists(out));
  EXPECT_EQ(PartFiles(outDir.path()).size(), 2);
  EXPECT_EQ(nv::TFFEncoder::RemoveLeftoverOutputs(), 1);
  EXPECT_EQ(PartFiles(outDir.path()), QStringList{QFileInfo(lookAlike).fileName()});
  EXPECT_TRUE(QFile::exists(named));
  EXPECT_TRUE(QDir(data.filePath("norvane/outputs")).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_FALSE(QFile::exists(out));
  if (oldData.isNull()) qunsetenv("XDG_DATA_HOME");
  else qputenv("XDG_DATA_HOME", oldData);
}

}  // namespace
