// Media information read from tiny files made with the ffmpeg tools.
#include "platform/media/mediainfo.h"
#include "tests/common/fake_mediainfo_reader.h"
#include "tests/common/tool_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <csignal>
#include <thread>
#include <utility>

using namespace nv;

namespace {

void MakeMedia(const QString& path, const QStringList& args) {
  ToolProcess p;
  p.start(QStringLiteral("ffmpeg"),
          QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args + QStringList{path});
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

class MediaInfoFiles : public ::testing::Test {
 protected:
  static QTemporaryDir* Dir;
  static QString Mp4, Mkv, Wav;
  static void SetUpTestSuite() {
    Dir = new QTemporaryDir;
    Mp4 = Dir->filePath(QStringLiteral("clip.mp4"));
    Mkv = Dir->filePath(QStringLiteral("two.mkv"));
    Wav = Dir->filePath(QStringLiteral("tone.wav"));
    MakeMedia(Mp4, {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i",
                    "sine=sample_rate=44100:duration=2", "-ac", "2", "-c:v", "libx264", "-preset",
                    "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    MakeMedia(Mkv, {"-f",
                    "lavfi",
                    "-i",
                    "testsrc=size=64x48:rate=30000/1001:duration=1",
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=sample_rate=22050:duration=1",
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=sample_rate=48000:duration=1",
                    "-map",
                    "0:v",
                    "-map",
                    "1:a",
                    "-map",
                    "2:a",
                    "-c:v",
                    "mpeg4",
                    "-aspect",
                    "16:9",
                    "-c:a",
                    "libvorbis",
                    "-ac:a:1",
                    "2",
                    "-metadata:s:a:1",
                    "language=fra"});
    MakeMedia(Wav, {"-f", "lavfi", "-i", "sine=sample_rate=22050:duration=1", "-c:a", "pcm_s16le"});
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
};
QTemporaryDir* MediaInfoFiles::Dir = nullptr;
QString MediaInfoFiles::Mp4, MediaInfoFiles::Mkv, MediaInfoFiles::Wav;

TEST_F(MediaInfoFiles, ValuesTheProgramsRead) {
  TMediaInfo mi;
  mi.Option(QStringLiteral("Complete"), QString());
  ASSERT_TRUE(mi.Open(Mp4));
  EXPECT_NEAR(MediaInfoInt(mi.Get(mskVideo, 0, QStringLiteral("Duration")), 0), 2000, 40);
  EXPECT_NEAR(MediaInfoInt(mi.Get(mskGeneral, 0, QStringLiteral("Duration")), 0), 2000, 40);
  EXPECT_DOUBLE_EQ(MediaInfoFloat(mi.Get(mskVideo, 0, QStringLiteral("FrameRate")), 15.0), 25.0);
  EXPECT_NEAR(MediaInfoFloat(mi.Get(mskVideo, 0, QStringLiteral("DisplayAspectRatio")), 0), 4.0 / 3, 0.001);
  EXPECT_EQ(MediaInfoInt(mi.Get(mskVideo, 0, QStringLiteral("Width")), -1), 160);
  EXPECT_EQ(MediaInfoInt(mi.Get(mskVideo, 0, QStringLiteral("Height")), -1), 120);
  EXPECT_EQ(MediaInfoInt(mi.Get(mskAudio, 0, QStringLiteral("Channels")), 0), 2);
  EXPECT_EQ(MediaInfoInt(mi.Get(mskAudio, 0, QStringLiteral("SamplingRate")), 0), 44100);
  EXPECT_EQ(MediaInfoInt(mi.Get(mskGeneral, 0, QStringLiteral("AudioCount")), 0), 1);
  EXPECT_EQ(MediaInfoInt(mi.Get(mskGeneral, 0, QStringLiteral("VideoCount")), 0), 1);
  EXPECT_EQ(mi.Get(mskGeneral, 0, QStringLiteral("Format")), QStringLiteral("MPEG-4"));
  EXPECT_EQ(mi.Get(mskVideo, 0, QStringLiteral("Format")), QStringLiteral("AVC"));
  EXPECT_TRUE(
      mi.Get(mskGeneral, 0, QStringLiteral("PlayTime/String3")).startsWith(QStringLiteral("00:00:0")));
  EXPECT_GT(MediaInfoInt64(mi.Get(mskGeneral, 0, QStringLiteral("FileSize")), 0), 1000);
  EXPECT_EQ(mi.Get(mskVideo, 1, QStringLiteral("Width")), QString()) << "no second video stream";
  EXPECT_EQ(mi.Get(mskVideo, 0, QStringLiteral("NoSuchParameter")), QString());
  EXPECT_EQ(mi.Count(mskAudio), 1);
  mi.Close();
  EXPECT_EQ(mi.Get(mskVideo, 0, QStringLiteral("Width")), QString()) << "closed";
}

TEST_F(MediaInfoFiles, SeveralTracksAndRates) {
  TMediaInfo mi;
  ASSERT_TRUE(mi.Open(Mkv));
  EXPECT_EQ(MediaInfoInt(mi.Get(mskGeneral, 0, QStringLiteral("AudioCount")), 0), 2);
  EXPECT_EQ(mi.Count(mskAudio), 2);
  EXPECT_NEAR(MediaInfoFloat(mi.Get(mskVideo, 0, QStringLiteral("FrameRate")), 0), 29.97, 0.001);
  EXPECT_NEAR(MediaInfoFloat(mi.Get(mskVideo, 0, QStringLiteral("DisplayAspectRatio")), 0), 16.0 / 9, 0.001);
  EXPECT_EQ(MediaInfoInt(mi.Get(mskAudio, 0, QStringLiteral("Channels")), 0), 1);
  EXPECT_EQ(MediaInfoInt(mi.Get(mskAudio, 1, QStringLiteral("Channels")), 0), 2);
  EXPECT_EQ(MediaInfoInt(mi.Get(mskAudio, 1, QStringLiteral("SamplingRate")), 0), 48000);
  EXPECT_EQ(mi.Get(mskAudio, 1, QStringLiteral("Language/String")), QStringLiteral("French"));
  // reopening on the same handle replaces the file
  ASSERT_TRUE(mi.Open(Wav));
  EXPECT_EQ(MediaInfoInt(mi.Get(mskGeneral, 0, QStringLiteral("VideoCount")), 0), 0);
  EXPECT_EQ(MediaInfoInt(mi.Get(mskAudio, 0, QStringLiteral("SamplingRate")), 0), 22050);
  EXPECT_NEAR(MediaInfoInt(mi.Get(mskAudio, 0, QStringLiteral("Duration")), 0), 1000, 5);
}

TEST_F(MediaInfoFiles, NamesOutsideAscii) {
  // whatever the process locale, a UTF-8 name is found
  QString odd = Dir->filePath(QStringLiteral("音乐 ñ.mp4"));
  ASSERT_TRUE(QFile::copy(Mp4, odd));
  TMediaInfo mi;
  ASSERT_TRUE(mi.Open(odd));
  EXPECT_EQ(MediaInfoInt(mi.Get(mskVideo, 0, QStringLiteral("Width")), -1), 160);
  EXPECT_NEAR(MediaInfoInt(mi.Get(mskGeneral, 0, QStringLiteral("Duration")), 0), 2000, 40);
}

TEST_F(MediaInfoFiles, MissingAndUnreadableFiles) {
  TMediaInfo mi;
  EXPECT_FALSE(mi.Open(Dir->filePath(QStringLiteral("none.mp4"))));
  EXPECT_FALSE(mi.IsOpen());
  EXPECT_EQ(mi.Get(mskGeneral, 0, QStringLiteral("Duration")), QString());
  EXPECT_FALSE(mi.Open(Dir->path())) << "a folder is no file";
  EXPECT_EQ(mi.Get(-1, 0, QStringLiteral("Duration")), QString());
  EXPECT_EQ(mi.Get(99, 0, QStringLiteral("Duration")), QString());
  // files that hold no media are not media files, whatever their names say
  QByteArray noise(40000, 0);
  uint32_t seed = 99;
  for (char& c : noise) c = char((seed = seed * 1103515245u + 12345u) >> 16);
  const struct {
    const char* name;
    QByteArray bytes;
  } notMedia[] = {{"empty.mp4", QByteArray()},
                  {"notes.mp4", "just text\nand a second line\n"},
                  {"notes.txt", QByteArray("plain words, ").repeated(500)},
                  {"noise.avi", noise}};
  for (const auto& c : notMedia) {
    SCOPED_TRACE(c.name);
    QFile f(Dir->filePath(QString::fromLatin1(c.name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    EXPECT_FALSE(mi.Open(f.fileName()));
    EXPECT_FALSE(mi.IsOpen());
    EXPECT_EQ(mi.Count(mskGeneral), 0);
  }
  // and the handle still opens real media after them
  EXPECT_TRUE(mi.Open(Wav));
}

// The library runs in a reader program: a file that crashes it (a public clip
// with damaged tags that overflows the library's stack) or a reader that
// stalls fails that Open only, and the next file gets a new reader.
TEST_F(MediaInfoFiles, AReaderThatCrashesOrStallsFailsOnlyItsFile) {
  const QString damaged = QStringLiteral(NORVANE_SOURCE_DIR "/tests/data/damaged-tags.mkv");
  TMediaInfo mi;
  EXPECT_FALSE(mi.Open(damaged));
  EXPECT_TRUE(mi.ReaderFailed());
  EXPECT_EQ(mi.Get(mskGeneral, 0, QStringLiteral("Format")), QString());
  ASSERT_TRUE(mi.Open(Mp4));
  EXPECT_FALSE(mi.ReaderFailed());
  EXPECT_EQ(MediaInfoInt(mi.Get(mskVideo, 0, QStringLiteral("Width")), -1), 160);
  EXPECT_FALSE(mi.Open(Dir->filePath(QStringLiteral("none.mp4"))));
  EXPECT_FALSE(mi.ReaderFailed()) << "a missing file is no failure of the reader";

  // A reader that never answers is given up after its time limit.
  const QString stall = Dir->filePath(QStringLiteral("stall.sh"));
  QFile f(stall);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\nexec sleep 600\n");
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  SetMediaInfoReader(stall, 300);
  TMediaInfo stalled;
  EXPECT_FALSE(stalled.Open(Mp4));
  EXPECT_TRUE(stalled.ReaderFailed());
  EXPECT_FALSE(stalled.ReaderMissing());
  // A reader that cannot be started fails the same way, and says so.
  SetMediaInfoReader(Dir->filePath(QStringLiteral("no-such-reader")), 300);
  EXPECT_FALSE(stalled.Open(Mp4));
  EXPECT_TRUE(stalled.ReaderFailed());
  EXPECT_TRUE(stalled.ReaderMissing());
  EXPECT_EQ(MediaInfoReaderProgram(), Dir->filePath(QStringLiteral("no-such-reader")));
  SetMediaInfoReader(QString(), 0);
  EXPECT_TRUE(stalled.Open(Mp4));
}

// A reader killed or stopped after it opened the file, before the questions:
// the first question fails the handle, and no later one goes to a reader (a
// new one would know no file and say it has no streams) or waits again.
TEST_F(MediaInfoFiles, AReaderThatFailsAfterOpenFailsTheHandle) {
  for (const int sig : {SIGKILL, SIGSTOP}) {
    SCOPED_TRACE(sig);
    // A stopped reader is given up after this time (a short one for the test).
    const nv::test::TFakeReader fake(*Dir, "", 300);
    TMediaInfo mi;
    ASSERT_TRUE(mi.Open(Mp4));
    const pid_t pid = fake.Pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, sig), 0);
    EXPECT_EQ(mi.Get(mskVideo, 0, QStringLiteral("Width")), QString());
    EXPECT_TRUE(mi.ReaderFailed());
    EXPECT_FALSE(mi.ReaderMissing());
    EXPECT_EQ(mi.Count(mskAudio), 0);
    EXPECT_EQ(mi.Get(mskGeneral, 0, QStringLiteral("AudioCount")), QString());
    EXPECT_EQ(mi.Option(QStringLiteral("Complete"), QStringLiteral("1")), QString());
    EXPECT_TRUE(mi.ReaderFailed());
    mi.Close();
    EXPECT_EQ(fake.Log().join(' ').toStdString(), QStringLiteral("start %1 O").arg(pid).toStdString());
    // The failed reader is gone, a stopped one too.
    EXPECT_EQ(::kill(pid, 0), -1);
    // The next file gets a reader of its own.
    EXPECT_TRUE(mi.Open(Mp4));
    EXPECT_FALSE(mi.ReaderFailed());
    EXPECT_EQ(mi.Get(mskVideo, 0, QStringLiteral("Width")), QStringLiteral("1"));
  }
}

// Counts are bounded whatever the reader says, and a file that did not open
// gets no option.
TEST_F(MediaInfoFiles, CountsAreBoundedAndAFileThatDidNotOpenGetsNoOption) {
  const nv::test::TFakeReader fake(*Dir, "");
  TMediaInfo mi;
  const QString notMedia = Dir->filePath(QStringLiteral("nomedia.txt"));
  QFile f(notMedia);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_FALSE(mi.Open(notMedia));
  EXPECT_FALSE(mi.ReaderFailed());
  EXPECT_EQ(mi.Option(QStringLiteral("Complete"), QStringLiteral("1")), QString());
  ASSERT_TRUE(mi.Open(Mp4));
  EXPECT_EQ(mi.Count(mskVideo), kMostMediaInfoStreams);
  EXPECT_EQ(MediaInfoCount(mi.Get(mskGeneral, 0, QStringLiteral("VideoCount"))), kMostMediaInfoStreams);
  EXPECT_EQ(fake.Log().mid(1).join(' ').toStdString(), "O O C G");
}

// Readers wait for the next file after the thread that used them has ended
// (the programs probe on worker threads).
TEST_F(MediaInfoFiles, AReaderOutlivesTheThreadThatStartedIt) {
  for (int i = 0; i < 2; ++i) {
    std::thread t([] {
      TMediaInfo mi;
      EXPECT_TRUE(mi.Open(Wav));
    });
    t.join();
    TMediaInfo mi;
    ASSERT_TRUE(mi.Open(Mp4));
    EXPECT_FALSE(mi.ReaderFailed());
    EXPECT_EQ(MediaInfoInt(mi.Get(mskVideo, 0, QStringLiteral("Width")), -1), 160);
  }
}

TEST(MediaInfoNumbers, ReadWithTheCLocale) {
  // the user's locale must not change how "25.000" reads
  QLocale::setDefault(QLocale(QLocale::German));
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct {
    const char* text;
    double f;
    int i;
  } cases[] = {
      {"25.000", 25.0, -1},    {"29.970", 29.97, -1}, {"1.778", 1.778, -1}, {" 1920 ", 1920, 1920},
      {"44100", 44100, 44100}, {"", -1, -1},          {"N/A", -1, -1},      {"12,5", 12.5, -1},
      {"-3", -3, -3},          {"1e3", 1000, -1},     {"2 000", -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(MediaInfoFloat(QString::fromLatin1(c.text), -1), c.f);
    EXPECT_EQ(MediaInfoInt(QString::fromLatin1(c.text), -1), c.i);
  }
  for (const auto& [text, count] :
       {std::pair{"12", 12}, {"2147483647", kMostMediaInfoStreams}, {"-3", 0}, {"x", 0}})
    EXPECT_EQ(MediaInfoCount(QString::fromLatin1(text)), count) << text;
  EXPECT_EQ(MediaInfoInt64(QStringLiteral("5000000000"), 0), 5000000000LL);
  EXPECT_EQ(MediaInfoInt(QStringLiteral("5000000000"), 7), 7) << "too big for an integer";
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
