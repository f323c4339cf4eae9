// Items that need a frame-server script, through the encoder pool with the
// real engine: the set-up writes the script on a picker thread, the engine
// converts it, and the outputs are reopened.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "converter/core/EncoderPool.h"
#include "converter/core/Languages.h"
#include "converter/core/MergeTrim.h"
#include "converter/core/Subtitles.h"
#include "converter/core/TaskList.h"
#include "tests/media/encoder_support_test.h"

namespace {

using namespace zentor;

// Every item that Add creates carries this profile string, and ApplyProfile then reads it.
const QString kProfile = "C||K||T||mp4||0&MP4@320*240&libx264&25&1000&44100&aac&2&128+";

// Source media are made once for the whole suite and shared through static members; each test gets
// a fresh output folder, task list, engine factory and pool.
class PoolScripts : public ::testing::Test {
 protected:
  // Makes a 4 s test clip, a 2 s blue clip with a subtitle named after it, and a file of plain
  // text bytes under a media name that has its own subtitle, so the broken item also goes through
  // the subtitle lookup.
  static void SetUpTestSuite() {
    dir = new QTemporaryDir();
    clip = Make("clip.mp4", enctest::PictureAndTone("testsrc=size=320x240:rate=25:duration=4",
                                                    "sine=frequency=440:sample_rate=44100:duration=4"));
    blue = Make("blue.mp4", enctest::PictureAndTone("color=c=blue:size=320x240:rate=25:duration=2",
                                                    "sine=frequency=440:sample_rate=44100:duration=2"));
    Write(dir->path() + "/blue.srt", "1\n00:00:00,000 --> 00:00:02,000\nHELLO\n");
    broken = dir->path() + "/broken.mp4";
    // Fourteen bytes repeated 40 times give 560 bytes with no media in them, so the engine cannot
    // open the file.
    Write(broken, QByteArray("no movie here ").repeated(40));
    Write(dir->path() + "/broken.srt", "1\n00:00:00,000 --> 00:00:02,000\nHELLO\n");
  }
  static void TearDownTestSuite() { delete dir; }
  static QString Make(const QString& name, const QStringList& args) {
    return enctest::FfmpegMake(dir->path() + "/" + name, args);
  }
  // ASSERT_TRUE in a void helper returns only from Write, so a failed open leaves the file missing
  // while the suite goes on.
  static void Write(const QString& file, const QByteArray& text) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }

  PoolScripts() {
    list.OutputFolder = out.path() + "/";
    // RunEnded fills ends, which Run polls to learn that the run is over; MediaWords gathers the
    // engine's raw lines for the log checks.
    QObject::connect(&pool, &TEncoderPool::RunEnded, [this](const TRunSummary& s) { ends.push_back(s); });
    QObject::connect(&pool, &TEncoderPool::MediaWords, [this](const QString& line) { logged << line; });
  }
  // An item as probing leaves it: 320 x 240 at 25 frames a second, stereo.
  TTaskNode* Add(const QString& file, const QString& outName, double seconds) {
    TMyRec r;
    r.ImageIndex = nkFile;
    r.InputFileName = file;
    r.Caption = QFileInfo(file).fileName();
    r.FileExt = ".mp4";
    // Seconds become microseconds: 4 gives 4000000, stored as both the input length and the
    // length.
    r.InputLength = r.Length = seconds * 1e6;
    r.OutFileSet = std::make_unique<TOutFileSet>();
    TOutFileSet& o = *r.OutFileSet;
    o.FileName = file;
    o.ProfileStr = kProfile;
    o.IFP_FileIndex = nkFile;
    o.IFP_VideoWidth = 320, o.IFP_VideoHeight = 240, o.IFP_VideoFrameRate = 25;
    o.IFP_DisplayAspectRatio = "1.333";
    o.IFP_InputChannels = 2, o.IFP_AudioSampleRate = 44100;
    o.IFP_FirstVideoStreamIndex = 0, o.IFP_FirstAudioStreamIndex = 1;
    o.OutputFileName = list.OutputFolder + outName;
    r.OutputFileName = o.OutputFileName;
    TTaskNode* n = list.AddNode(std::move(r));
    list.ApplyProfile(n);
    return n;
  }
  TTaskNode* AddWithSubtitle(const QString& file, const QString& outName) {
    TTaskNode* n = Add(file, outName, 2);
    TOutFileSet& o = *n->Rec.OutFileSet;
    o.SubtitleEnabled = true;
    o.SubtitleFile = FindSubtitleBesideFile(file);
    o.SubtitleEncoding = 1;
    o.SubtitleFontSize = 40;
    o.btnPrimaryColourValue = 0x0000FF;  // red
    return n;
  }
  void Run(int encoders) {
    TPoolSettings s;
    s.Slots = encoders;
    s.Cores = 2;
    s.Options.OutputFolder = list.OutputFolder;
    s.TempFolder = temp;
    s.ProgramFolder = out.path() + "/prog/";
    ASSERT_TRUE(pool.Start(s));
    // Waits up to 120000 ms, two minutes, for the first RunEnded, since the real engine converts
    // each item.
    ASSERT_TRUE(enctest::WaitFor([this] { return !ends.empty(); }, 120000));
  }

  static inline QTemporaryDir* dir = nullptr;
  static inline QString clip, blue, broken;
  QTemporaryDir out;
  // Initialised from out, which is declared just before it; members are built in declaration
  // order, so moving temp above out would read a directory not yet built.
  const QString temp = out.path() + "/tmp/";
  TTaskList list;
  TEngineEncoderFactory factory;
  // Declared after list and factory so the pointers it takes name members already built; it is
  // destroyed before them.
  TEncoderPool pool{&list, &factory};
  std::vector<TRunSummary> ends;
  QStringList logged;  // the engine's words for the log
};

TEST_F(PoolScripts, TrimmedAndSubtitledItemsConvertAndABrokenSourceIsListed) {
  TTaskNode* trimmed = Add(clip, "trim.mp4", 4);
  // Two spans of the 4 s clip are kept: 0.5 to 1.5 s and 2.0 to 3.0 s.
  trimmed->Rec.InputFileNameList = {"00:00:00.500-00:00:01.500", "00:00:02.000-00:00:03.000"};
  SetTrimItemInList(list, trimmed, true, {});
  ASSERT_EQ(trimmed->Rec.ImageIndex, nkTrimmed);
  // Read after trimming, so the probe below opens the name the item holds when the run starts.
  const QString trimOut = trimmed->Rec.OutputFileName;
  AddWithSubtitle(broken, "broken-out.mp4");
  AddWithSubtitle(blue, "subbed.mp4");
  Run(2);

  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Finished, 2);
  EXPECT_EQ(ends[0].Failures, 1);
  const QStringList& lines = ends[0].ErrorLines;
  // Each failed item gives two lines: its numbered source path and an indented reason.
  ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0], "1. " + broken);
  // Why, in the language of the texts; the engine's words, naming the
  // source its script could not open, go to the log.
  EXPECT_EQ(lines[1], "    File open error! " + lang::Messages_MediaInvalidData);
  EXPECT_TRUE(logged.join('\n').contains("broken.mp4")) << logged.join('\n').toStdString();

  // Frames 12-38 and 50-75 of the clip: 27 + 26 frames.
  const QJsonObject p = enctest::Probe(trimOut);
  // 53 frames at 25 frames a second is 2.12 s; the 0.041 s margin allows about one frame either
  // way.
  EXPECT_NEAR(enctest::ProbeStream(p, "video")["duration"].toString().toDouble(), 53 / 25.0, 0.041);

  const QString subbed = list.OutputFolder + "subbed.mp4";
  EXPECT_NEAR(enctest::ProbeDuration(enctest::Probe(subbed)), 2.0, 0.041);
  // Frame 10 falls at 0.4 s, inside the cue that runs from 0 to 2 s.
  const QImage frame = enctest::DecodeFrame(subbed, 10);
  ASSERT_FALSE(frame.isNull());
  int red = 0;
  // Only the lower half is scanned; the blue background has little red, so strongly red pixels
  // come from the red subtitle text, and more than 100 are required.
  for (int y = frame.height() / 2; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const QRgb c = frame.pixel(x, y);
      if (qRed(c) > 180 && qBlue(c) < 90) ++red;
    }
  EXPECT_GT(red, 100);

  // The run leaves none of its scripts or subtitle copies behind.
  EXPECT_TRUE(QDir(temp).entryList(QDir::Files).isEmpty()) << QDir(temp).entryList().join(' ').toStdString();
}

TEST_F(PoolScripts, AnInputGoneBeforeStartIsListedInTheLanguage) {
  // Removed after it was added: at Start its line says so in the language of
  // the texts; the engine's words go to the log.
  const QString gone = out.path() + "/gone.mp4";
  ASSERT_TRUE(QFile::copy(clip, gone));
  Add(gone, "gone-out.mp4", 4);
  ASSERT_TRUE(QFile::remove(gone));
  Run(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].ErrorLines,
            QStringList({"1. " + gone, "    File open error! " + lang::Messages_MediaNoSuchFile}));
  // The log keeps the engine's own words, which name the path and the system error.
  EXPECT_TRUE(logged.join('\n').contains(gone + ": No such file or directory"))
      << logged.join('\n').toStdString();
}

}  // namespace
