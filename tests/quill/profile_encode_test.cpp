// The table beside Quillet is the shipped source scrambled for that
// executable, and each of its profiles, given to the media engine as the
// making run gives it, encodes a short generated clip into a file that
// reopens with the profile's streams and size.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "Quill/profiles/OutputOptions.h"
#include "Quill/profiles/ProfileString.h"
#include "Quill/profiles/ProfileTable.h"
#include "platform/base/ini.h"

using namespace quill;

namespace {

// The path is fixed at build time from NORVANE_SOURCE_DIR, so the tests read the checked-in
// profile source rather than anything installed beside the executable.
const QString kSource = QStringLiteral(NORVANE_SOURCE_DIR "/resources/quill/profiles/NVMTV.ini");
const QString kBin = QStringLiteral(NORVANE_BINARY_DIR "/bin/");

// Returns the value of each key in the profile section, in the order Keys gives them; the title
// check below and the InstalledProfile index both rely on that order.
QStringList SourceProfiles() {
  nv::IniFile ini(kSource);
  QStringList out;
  for (const QString& k : ini.Keys(kProfileSection)) out << ini.ReadString(kProfileSection, k);
  return out;
}

// A 2-second 320x240 clip with sound, made once per test process.
QString Clip() {
  // Function-local statics keep one folder and one clip for the whole process, so all fifteen
  // parameterized runs encode the same input.
  static QTemporaryDir dir;
  static QString clip;
  if (clip.isEmpty()) {
    // The path is set before ffmpeg runs, so a failed generation is not retried; the caller's
    // exists assertion is what reports it.
    clip = dir.path() + "/clip.mkv";
    QProcess p;
    // Two lavfi sources feed the clip: a 2 s, 25 fps, 320x240 test pattern and a 440 Hz sine. Both
    // are stored with lossless codecs, and -shortest ends the file with the shorter stream.
    p.start("ffmpeg",
            {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f",
             "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "ffv1", "-c:a",
             "pcm_s16le", "-shortest", clip});
    p.waitForFinished(60000);
  }
  return clip;
}

QString RunToEnd(nv::TFFEncoder& e) {
  bool ended = false;
  QString error;
  // A TaskIndex below zero marks the end of the whole run. A task that did not finish or raised an
  // exception keeps only the first error text.
  e.OnTerminate = [&](nv::TFFEncoder*, const nv::TTerminateInfo& t) {
    if (t.TaskIndex < 0) ended = true;
    else if ((!t.Finished || t.Exception) && error.isEmpty())
      error = t.ExceptionMsg.isEmpty() ? QStringLiteral("the task did not finish") : t.ExceptionMsg;
  };
  if (!e.Start(1)) return "the encoder does not start: " + e.LastErrMsg();
  // The loop processes this thread's events while it waits, for at most 240 s. The result is empty
  // on success, otherwise the first task error or a timeout message.
  QDeadlineTimer deadline(240000);
  while (!ended && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return ended ? error : QStringLiteral("the encoder did not end in time");
}

// The output options as the making run writes them from the L-values.
QString RunOptions(const QString& targets, const TOutputProfileValues& L) {
  QString o = targets;
  // The size is copied before replacing, so L keeps its "1280*720" form. For kMp4 with empty
  // targets the result is "-s 1280x720 -r 25/1 -vcodec libx264 -acodec aac -ar 44100 -ac 2 -b:a
  // 128k -f mp4"; trimmed() drops the leading space.
  o += " -s " + QString(L.LFrameSize).replace('*', 'x') + " -r " + L.LFrameRate + " -vcodec " + L.LVideoCodec;
  o += " -acodec " + L.LAudioCodec + " -ar " + L.LAudioSampleRate + " -ac " + L.LAudioChannels;
  o += " -b:a " + L.LAudioBitrate + "k";
  if (!L.LForceFormat.isEmpty()) o += " -f " + L.LForceFormat;
  return o.trimmed();
}

// "type WxH" of the file's audio and video streams, read back by ffprobe.
QStringList Streams(const QString& file) {
  QProcess p;
  p.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,width,height", "-of", "flat", file});
  p.waitForFinished(60000);
  QMap<QString, QMap<QString, QString>> byStream;  // "streams.stream.0" -> key -> value
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    // A line such as streams.stream.0.codec_type="video" gives the group "streams.stream.0", the
    // key "codec_type" and the value video.
    const QString name = line.section('=', 0, 0), value = line.section('=', 1).remove('"').trimmed();
    byStream[name.section('.', 0, 2)][name.section('.', 3)] = value;
  }
  QStringList out;
  for (const auto& s : byStream) {
    // Only video and audio streams are reported; other stream types are dropped.
    if (s.value("codec_type") == "video") out << "video " + s.value("width") + "x" + s.value("height");
    if (s.value("codec_type") == "audio") out << QStringLiteral("audio");
  }
  return out;
}

class InstalledProfile : public ::testing::TestWithParam<int> {};

}  // namespace

TEST(QuillProfileTable, SourceHoldsTheFifteenProfilesInListOrder) {
  const QStringList profiles = SourceProfiles();
  QStringList titles;
  for (const QString& p : profiles) {
    QString why;
    EXPECT_TRUE(CheckProfile(p, &why)) << p.toStdString() << ": " << why.toStdString();
    titles << ProfileTitle(p);
  }
  EXPECT_EQ(titles,
            QStringList({"MP4", "高清H264", "ipad3-4", "ipad1-2-mini", "iphone5", "iphone4,4s", "iphone1-3gs",
                         "3gp", " PAL(*.vob)", " NTSC(*.vob)", "VCD(*.mpg)", "flv", "swf", "avi", "wmv"}));
}

// The key is the CRC-32 of the built Quillet. The settings path is empty, so no overrides are
// applied.
TEST(QuillProfileTable, BuiltTableDecodesOnlyForQuillet) {
  if (!QFileInfo::exists(kBin + "Quillet")) GTEST_SKIP() << "Quillet is not built";
  TPicPram pram;
  TProfileLoad r =
      LoadProfiles(kBin + kProfileTableFileName, FileCrc32(kBin + "Quillet"), QString(), 100, pram);
  EXPECT_TRUE(r.Warning.isEmpty()) << r.Warning.toStdString();
  const QStringList source = SourceProfiles();
  ASSERT_EQ(r.ProfileCount, source.size());
  for (int row = 0; row < r.ProfileCount; ++row) EXPECT_EQ(pram.Cell(TPicPram::colProfile, row), source[row]);
  // The same file read with another executable's key is refused, naming the file.
  pram.Clear();
  r = LoadProfiles(kBin + kProfileTableFileName, FileCrc32(kBin + "Halvik"), QString(), 100, pram);
  EXPECT_TRUE(r.Warning.contains(kProfileTableFileName)) << r.Warning.toStdString();
  EXPECT_TRUE(pram.Cell(TPicPram::colProfile, 0).isEmpty());
}

TEST_P(InstalledProfile, EncodesAGeneratedClip) {
  // value() yields an empty profile for an index past the list, which makes SetOutputOptions fail
  // the assertion below.
  const QString profile = SourceProfiles().value(GetParam());
  SCOPED_TRACE(profile.toStdString());
  const QString clip = Clip();
  ASSERT_TRUE(QFileInfo::exists(clip));
  nv::TOutputOptions oo;
  TOutputProfileValues L;
  ASSERT_TRUE(SetOutputOptions(&oo, profile, &L));
  // SetOutputOptions may already have put target options (for example "-target pal-dvd -r 25")
  // into oo.Options; RunOptions appends the rest after them.
  oo.Options = RunOptions(oo.Options, L);
  QTemporaryDir out;
  const QString file = out.path() + "/out" + L.LFileExt;
  nv::TFFEncoder e;
  ASSERT_GE(e.AddTask(clip, nv::TInputOptions{}), 0) << e.LastErrMsg().toStdString();
  // Output index 0 is the task AddTask just returned.
  ASSERT_GE(e.SetOutput(0, file, oo), 0) << oo.Options.toStdString() << ": " << e.LastErrMsg().toStdString();
  const QString message = RunToEnd(e);
  EXPECT_TRUE(message.isEmpty()) << oo.Options.toStdString() << ": " << message.toStdString();
  int w = 0, h = 0;
  ASSERT_TRUE(ParseFrameSize(L.LFrameSize, &w, &h));
  const QStringList streams = Streams(file);
  EXPECT_TRUE(streams.contains(QStringLiteral("video %1x%2").arg(w).arg(h)))
      << streams.join(" ").toStdString();
  EXPECT_TRUE(streams.contains(QStringLiteral("audio"))) << streams.join(" ").toStdString();
}

// Range is half-open, so it covers indices 0 to 14, the fifteen profiles the title test expects.
INSTANTIATE_TEST_SUITE_P(Installed, InstalledProfile, ::testing::Range(0, 15));
