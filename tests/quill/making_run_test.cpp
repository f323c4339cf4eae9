// The making run without a window: real pictures, a picture header and a video
// trailer made into real files with the encoder, read back with ffprobe and
// the decoder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "Quill/core/Languages.h"
#include "Quill/making/MakingRun.h"
#include "making_fixture.h"
#include "platform/base/ini.h"
#include "platform/base/savefile.h"
#include "platform/media/decoder.h"
#include "platform/media/preview.h"
#include "tests/common/oriented_jpeg.h"

using namespace quill;
using namespace makingtest;

namespace {

// Mean difference of two pictures of the same size, 0..255.
double Difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); y += 2)
    for (int x = 0; x < a.width(); x += 2) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * (a.width() / 2) * (a.height() / 2));
}

class MakingRunTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  TRunSetup setup;

  void SetUp() override {
    MakeSlideshow(dir, setup.Plan.Slides, setup.Plan.Album);
    setup.Plan.OutputMode = omEndWithPictures;
    setup.Plan.CPUCount = 2;
  }

  // Runs to the end; false when the run did not end in time.
  bool RunToEnd(TMakingRun& run, bool* finished, bool* stopped, QString* message,
                std::function<void()> during = nullptr) {
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&run, &TMakingRun::Ended, [&](bool f, bool s, const QString& m) {
      ended = true;
      *finished = f;
      *stopped = s;
      *message = m;
      loop.quit();
    });
    if (during) QTimer::singleShot(0, during);
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);
    if (!run.Start()) return false;
    loop.exec();
    return ended;
  }
};

void WriteContactSheet(const std::vector<QImage>& frames, const std::vector<int>& picks) {
  const int tw = 320, th = 180, cols = 4;
  const int rows = int(picks.size() + cols - 1) / cols;
  QImage sheet(cols * tw, rows * th, QImage::Format_RGB32);
  sheet.fill(Qt::black);
  QPainter p(&sheet);
  for (size_t i = 0; i < picks.size(); ++i)
    if (picks[i] < int(frames.size()))
      p.drawImage(QRect(int(i % cols) * tw, int(i / cols) * th, tw, th), frames[size_t(picks[i])]);
  p.end();
  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR "/screenshots"));
  sheet.save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/making_frames.png"));
}

}  // namespace

TEST_F(MakingRunTest, MakesRealVideosForThreeProfiles) {
  struct Case {
    const char* name;
    TMakingOutput out;
    QSize size;
  } cases[] = {{"mp4", Mp4(), {640, 360}}, {"avi", Avi(), {640, 480}}, {"vcd", Vcd(), {352, 288}}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    setup.Plan.Output = c.out;
    setup.Plan.OutputFile = dir.filePath(QString("out_%1%2").arg(c.name, c.out.Ext));
    TMakingRun run;
    const TPlanResult r = run.Prepare(setup);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    const int64_t length = run.Plan().Time.TimeLength;
    EXPECT_EQ(length, 12000000);  // header + ten slides of 1 s + trailer
    bool finished = false, stopped = false;
    QString message;
    ASSERT_TRUE(RunToEnd(run, &finished, &stopped, &message));
    ASSERT_TRUE(finished) << message.toStdString();
    EXPECT_TRUE(run.Reports().isEmpty()) << run.Reports().join("\n").toStdString();
    const Probe p = ProbeVideo(setup.Plan.OutputFile);
    EXPECT_EQ(QSize(p.width, p.height), c.size);
    EXPECT_EQ(p.rate, "25/1");
    EXPECT_NEAR(p.duration, length / 1e6, 0.04 + 1e-9);

    // Header, slides and trailer where the time line puts them: 26 header
    // frames (t <= 1 s), the first slide (10 + 15 frames), then 10
    // transition and 15 display frames per slide.
    const std::vector<QImage> frames = DecodeAll(setup.Plan.OutputFile);
    ASSERT_GE(frames.size(), 299u);
    auto midDisplay = [](int k) { return 26 + 25 + (k - 2) * 25 + 10 + 7; };
    auto midTransition = [](int k) { return 26 + 25 + (k - 2) * 25 + 5; };
    EXPECT_LT(Difference(frames[5], frames[20]), 4);  // the header holds still
    for (int k = 3; k <= 9; k += 2) {
      const QImage& shown = frames[size_t(midDisplay(k))];
      const QImage& before = frames[size_t(midDisplay(k - 1))];
      const QImage& mid = frames[size_t(midTransition(k))];
      EXPECT_GT(Difference(shown, before), 20) << "slide " << k;
      EXPECT_GT(Difference(mid, shown), 5) << "slide " << k;
      EXPECT_GT(Difference(mid, before), 5) << "slide " << k;
    }
    // The trailer clip moves (a test pattern with a running counter).
    EXPECT_GT(Difference(frames[frames.size() - 20], frames[frames.size() - 2]), 0.5);
    if (QString(c.name) == "mp4") {
      std::vector<int> picks = {5, 30};
      for (int k = 2; k <= 10; ++k) picks.push_back(midTransition(k)), picks.push_back(midDisplay(k));
      picks.push_back(int(frames.size()) - 10);
      WriteContactSheet(frames, picks);
    }
  }
}

TEST_F(MakingRunTest, APhonePortraitStandsUprightInTheVideo) {
  // A portrait photo as phones store it: landscape pixels and an EXIF turn.
  const QString phone = dir.filePath("phone.jpg");
  ASSERT_TRUE(fixture::WriteOrientedJpeg(phone, fixture::Quarters(1200, 1600), 6));
  TMyRec r;
  r.ImageFileName = r.OriginalImageFileName = phone;
  r.ImageSizeW = 1200;
  r.ImageSizeH = 1600;
  r.PictureDelay = 1000000;
  r.TransitionDelay = 200000;
  r.TransitionID = 119;
  setup.Plan.Slides = {r};
  setup.Plan.Album = TAlbumSettings();
  setup.Plan.Output = Mp4();
  setup.Plan.OutputFile = dir.filePath("phone.mp4");
  TMakingRun run;
  ASSERT_TRUE(run.Prepare(setup).Ok);
  QString message;
  ASSERT_TRUE(makingtest::RunToEnd(run, &message)) << message.toStdString();
  const std::vector<QImage> frames = DecodeAll(setup.Plan.OutputFile);
  ASSERT_GE(frames.size(), 20u);
  // 640 x 360: the photo stands 270 wide in the middle, black beside it.
  const QImage& shown = frames[15];
  EXPECT_EQ(fixture::QuartersUpright(shown, QRect(185, 0, 270, 360)), "");
  EXPECT_LT(qGray(shown.pixel(60, 180)), 30);
  EXPECT_LT(qGray(shown.pixel(580, 180)), 30);
}

TEST_F(MakingRunTest, StopInTheMiddleEndsTheRunAndLeavesNoThread) {
  for (TMyRec& r : setup.Plan.Slides) r.PictureDelay = 20000000;  // long enough not to finish
  setup.Plan.Output = Mp4();
  setup.Plan.OutputFile = dir.filePath("stopped.mp4");
  const QStringList threadsBefore = RunThreads();
  {
    TMakingRun run;
    ASSERT_TRUE(run.Prepare(setup).Ok);
    bool finished = true, stopped = false;
    QString message;
    // Stopped in the middle: once some of the video is in the file, however
    // slow the machine.
    bool stopAsked = false;
    QObject::connect(&run, &TMakingRun::ProgressChanged, [&](double percent, const QString& line) {
      EXPECT_TRUE(line.startsWith("Progress: ")) << line.toStdString();
      EXPECT_LT(percent, 100);
      if (percent <= 0 || stopAsked) return;
      stopAsked = true;
      QTimer::singleShot(0, &run, [&] {
        run.Pause();
        EXPECT_TRUE(run.Paused());
        run.Resume();
        run.Stop();
      });
    });
    ASSERT_TRUE(RunToEnd(run, &finished, &stopped, &message));
    EXPECT_TRUE(stopAsked);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_FALSE(run.Running());
    EXPECT_TRUE(run.UserStop());
    EXPECT_TRUE(run.Encoder().Terminated());
  }
  // The stopped output is closed properly and can be read.
  EXPECT_GT(ProbeVideo(setup.Plan.OutputFile).duration, 0);
  EXPECT_EQ(RunThreads(), threadsBefore);
}

namespace {

// Whether cond comes to hold within ms while the run's events are handled.
bool WaitFor(const std::function<bool()>& cond, int ms) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  return cond();
}

// A run whose output hook is held up until the test lets it go.
class THeldHookRun : public TMakingRun {
 public:
  std::atomic<bool> held{false}, release{false};

 protected:
  void OutputHook(nv::THookInfo* h) override {
    if (!held.exchange(true)) {
      for (int i = 0; i < 3000 && !release; ++i) QThread::msleep(10);  // at most 30 s
      held = false;
    }
    TMakingRun::OutputHook(h);
  }
};

}  // namespace

TEST_F(MakingRunTest, AStopBeforeTheFirstPictureMakesNoFileAndSaysSo) {
  // Stopped as soon as it has started, before the composer drew a picture:
  // no file under the name (an earlier one stays as it was), none hidden
  // beside it, and the end says that nothing was made; a stop, not a failure.
  setup.Plan.Output = Mp4();
  setup.Plan.OutputFile = dir.filePath("early.mp4");
  {
    QFile earlier(setup.Plan.OutputFile);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier video");
  }
  TMakingRun run;
  ASSERT_TRUE(run.Prepare(setup).Ok);
  bool ended = false, finished = true, stopped = false;
  QString message;
  QEventLoop loop;
  QObject::connect(&run, &TMakingRun::Ended, [&](bool f, bool s, const QString& m) {
    ended = true;
    finished = f;
    stopped = s;
    message = m;
    loop.quit();
  });
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  ASSERT_TRUE(run.Start());
  run.Stop();  // the composer's first picture is still a queued event
  loop.exec();
  ASSERT_TRUE(ended);
  EXPECT_FALSE(finished);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(run.NothingMade());
  EXPECT_EQ(message, lang::Messages_NothingMade);
  QFile earlier(setup.Plan.OutputFile);
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  EXPECT_EQ(earlier.readAll(), QByteArray("an earlier video"));
  EXPECT_TRUE(QDir(dir.path()).entryList({".nvpart-*"}, QDir::Files | QDir::Hidden).isEmpty());
  ASSERT_TRUE(WaitFor([&] { return !run.Running(); }, 20000));
}

TEST_F(MakingRunTest, StopDuringAHeldHookReturnsAtOnceAndTheEndFollows) {
  for (TMyRec& r : setup.Plan.Slides) r.PictureDelay = 20000000;
  setup.Plan.Output = Mp4();
  setup.Plan.OutputFile = dir.filePath("held.mp4");
  const QStringList threadsBefore = RunThreads();
  {
    THeldHookRun run;
    ASSERT_TRUE(run.Prepare(setup).Ok);
    std::vector<std::string> events;
    QObject::connect(&run, &TMakingRun::Ended, [&](bool finished, bool stopped, const QString&) {
      events.push_back(QStringLiteral("ended finished=%1 stopped=%2 held=%3")
                           .arg(finished)
                           .arg(stopped)
                           .arg(run.held.load())
                           .toStdString());
    });
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(WaitFor([&] { return run.held.load(); }, 60000));
    run.Stop();
    events.push_back("stop returned held=" + std::to_string(run.held.load()));
    ASSERT_TRUE(WaitFor([&] { return !events.empty() && events.back().rfind("ended", 0) == 0; }, 20000));
    // The hook is let go only now: the end came while it still held the worker.
    run.release = true;
    ASSERT_TRUE(WaitFor([&] { return !run.Running(); }, 60000));
    EXPECT_EQ(events,
              (std::vector<std::string>{"stop returned held=1", "ended finished=0 stopped=1 held=1"}));
    EXPECT_TRUE(run.UserStop());
  }
  EXPECT_EQ(RunThreads(), threadsBefore);
}

// A previewer whose creation on the worker holds it until the test lets it
// go: a worker that is slow in the encoder's own work, as on a starved
// machine, not in a hook of the run.
struct THeldPreviewer {
  std::atomic<bool> held{false}, release{false};
  THeldPreviewer() {
    nv::TFFEncoder::SetPreviewerFactory(
        [this](QObject* page, const QString& name, nv::TTabSheetShowHide show) {
          held = true;
          for (int i = 0; i < 6000 && !release; ++i) QThread::msleep(10);  // at most 60 s
          held = false;
          return new nv::TPreviewer(page, name, show);
        });
  }
  ~THeldPreviewer() { nv::TFFEncoder::SetPreviewerFactory(nullptr); }
};

TEST_F(MakingRunTest, StopOfAStarvedWorkerEndsOnlyWhenTheFileIsComplete) {
  for (TMyRec& r : setup.Plan.Slides) r.PictureDelay = 20000000;
  setup.Plan.Output = Mp4();
  setup.Plan.OutputFile = dir.filePath("starved.mp4");
  THeldPreviewer previewer;
  QObject page;
  {
    TMakingRun run;
    ASSERT_TRUE(run.Prepare(setup).Ok);
    run.SetPreviewTarget(&page);
    bool ended = false, stopped = false, runningAtEnd = true, fileAtEnd = false;
    QObject::connect(&run, &TMakingRun::Ended, [&](bool, bool s, const QString&) {
      ended = true;
      stopped = s;
      runningAtEnd = run.Running();
      fileAtEnd = QFileInfo::exists(setup.Plan.OutputFile);
    });
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(WaitFor([&] { return previewer.held.load(); }, 60000));
    run.Stop();
    // Past the second after which a worker held in a hook of the run gets the
    // end signal anyway: a worker slow elsewhere is waited for.
    WaitFor([&] { return ended; }, 2500);
    EXPECT_FALSE(ended) << "the end was signalled while the worker was still writing the file";
    previewer.release = true;
    ASSERT_TRUE(WaitFor([&] { return ended; }, 60000));
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(runningAtEnd);
    EXPECT_TRUE(fileAtEnd);
  }
  EXPECT_GT(ProbeVideo(setup.Plan.OutputFile).duration, 0);
}

TEST_F(MakingRunTest, FailuresSayWhyAndLeaveNoFile) {
  // The messages are those of the language file in use.
  const QString language = QStringLiteral(NORVANE_SOURCE_DIR "/resources/quill/Languages/Quill_CHS.lang");
  LoadLanguage(language);
  const nv::IniFile texts(language);
  const QString error = texts.ReadString("Dialog", "Error") + " : ";
  ASSERT_NE(error, "Error : ");
  // Refused options: no run at all.
  setup.Plan.Output = Mp4();
  setup.Plan.Output.LVideoCodec = "nosuchcodec";
  setup.Plan.OutputFile = dir.filePath("refused.mp4");
  {
    TMakingRun run;
    const TPlanResult r = run.Prepare(setup);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, error + lang::Messages_MediaCodecNotFound);
    EXPECT_TRUE(run.Log().join('\n').contains("nosuchcodec")) << "the engine's words in the log";
    EXPECT_FALSE(run.Start());
  }
  // A first song that cannot be opened.
  setup.Plan.Output = Mp4();
  ASSERT_TRUE(nv::SaveFileWhole(dir.filePath("noise.mp3"), QByteArray(4096, 'x'), nullptr));
  setup.MusicFiles = {dir.filePath("noise.mp3")};
  setup.Plan.MusicCount = 1;
  setup.Plan.AudioDuration = 5000000;
  {
    TMakingRun run;
    const TPlanResult r = run.Prepare(setup);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, error + texts.ReadString("Dialog", "NoAudioFile"));
  }
  setup.MusicFiles.clear();
  setup.Plan.MusicCount = 0;
  setup.Plan.AudioDuration = 0;
  LoadLanguage(QString());
  EXPECT_FALSE(QFileInfo::exists(setup.Plan.OutputFile));
  // An output that cannot be written: the run ends saying why in the
  // language of the texts (English now); the engine's words go to the log.
  setup.Plan.Output = Mp4();
  setup.Plan.OutputFile = dir.filePath("no/such/folder/out.mp4");
  TMakingRun run;
  ASSERT_TRUE(run.Prepare(setup).Ok);
  QStringList logged;
  QObject::connect(&run, &TMakingRun::Logged, [&](const QString& line) { logged << line; });
  bool finished = true, stopped = true;
  QString message;
  ASSERT_TRUE(RunToEnd(run, &finished, &stopped, &message));
  EXPECT_FALSE(finished);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(message, lang::Messages_MediaNoSuchFile);
  EXPECT_TRUE(logged.join('\n').contains("No such file or directory")) << logged.join('\n').toStdString();
  EXPECT_FALSE(QFileInfo::exists(setup.Plan.OutputFile));
}

// A run that fails after its start was writing under a hidden name: a video
// the user already had under the output's name is left as it was.
TEST_F(MakingRunTest, AFailedRunLeavesAnEarlierFileOfThatNameAlone) {
  setup.Plan.Output = Mp4();
  setup.Plan.Output.LVideoCodec = "mpeg1video";
  setup.Plan.Output.LFrameSize = "5000*5000";  // beyond what MPEG-1 can code
  setup.Plan.OutputFile = dir.filePath("kept.mp4");
  ASSERT_TRUE(nv::SaveFileWhole(setup.Plan.OutputFile, QByteArray("the user's own video"), nullptr));
  TMakingRun run;
  ASSERT_TRUE(run.Prepare(setup).Ok);
  bool finished = true, stopped = true;
  QString message;
  ASSERT_TRUE(RunToEnd(run, &finished, &stopped, &message));
  EXPECT_FALSE(finished);
  EXPECT_FALSE(stopped);
  EXPECT_FALSE(message.isEmpty());
  QFile kept(setup.Plan.OutputFile);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("the user's own video"));
}
