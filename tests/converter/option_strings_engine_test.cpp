// Built option texts accepted and converted by the real engine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "converter/core/OptionStrings.h"
#include "converter/core/Probe.h"
#include "platform/media/encoder.h"
#include "zentor_fixtures.h"

using namespace zentor;

namespace {

// A 3-second 320x240 clip with stereo sound, made once per test process.
QString Clip() {
  // The folder and path are static, so the clip is made on the first call only and lasts for the
  // whole test process.
  static QTemporaryDir dir;
  static QString clip;
  if (clip.isEmpty()) {
    // The path is set before ffmpeg runs, so later calls return it whether or not the file was
    // made; callers check that it exists.
    clip = dir.path() + "/clip.mkv";
    QProcess p;
    p.start("ffmpeg", {"-loglevel",
                       "error",
                       "-y",
                       "-f",
                       "lavfi",
                       "-i",
                       "testsrc=size=320x240:rate=25:duration=3",
                       "-f",
                       "lavfi",
                       "-i",
                       "sine=frequency=440:sample_rate=44100:duration=3",
                       "-ac",
                       "2",
                       "-c:v",
                       "libx264",
                       "-pix_fmt",
                       "yuv420p",
                       "-c:a",
                       "aac",
                       "-shortest",
                       clip});
    // Waits up to 60 seconds for the tool.
    p.waitForFinished(60000);
  }
  return clip;
}

// Runs one task to its end; answers the engine's message ("" on success).
QString Convert(const nv::TInputOptions& io, const nv::TOutputOptions& oo) {
  // Adds the input as task 0's source, then gives that task its output; a negative result from
  // either step returns the engine's last message with the step's name.
  nv::TFFEncoder e;
  if (e.AddTask(io.FileName, io) < 0) return "AddTask: " + e.LastErrMsg();
  if (e.SetOutput(0, oo.FileName, oo) < 0) return "SetOutput: " + e.LastErrMsg();
  return zentortest::RunToEnd(e);
}

// One conversion row: a profile, an optional edit of the item's settings, the output extension,
// and what the probed output must show, namely a video stream or not, its size and its length in
// seconds.
struct EngineCase {
  const char* name;
  QString profile;
  std::function<void(TOutFileSet&)> edit;
  const char* ext;
  bool video;
  int width, height;
  double seconds;
};

}  // namespace

TEST(ZentorOptionStringsEngine, BuiltOptionsConvertAGeneratedClip) {
  const QString clip = Clip();
  ASSERT_TRUE(QFileInfo::exists(clip));
  const TProbeResult probe = ProbeFile(clip);
  ASSERT_TRUE(probe.Ok) << probe.Error.toStdString();
  // The trimmed row keeps 0.5 s to 2.0 s, so 1.5 s of output. Cropping with bars keeps 320x240,
  // the avi profile resizes to 176x144, and the mp3 row has no video.
  const std::vector<EngineCase> cases = {
      {"mp4 keeping size and rate", "C||K||T||mp4||0&MP4@Original&h264&Original&500&44100&aac&2&96+", nullptr,
       ".mp4", true, 320, 240, 3},
      {"trimmed, cropped with bars, flipped, louder, 16:9",
       "C||K||T||mp4||0&MP4@Original&h264&Original&500&44100&aac&2&96+",
       [](TOutFileSet& o) {
         o.chkCutClipChecked = true;
         o.trcPreviewSelStart = 500000;
         o.trcPreviewSelEnd = 2000000;
         o.chkCropChecked = true;
         o.edtCropTopText = o.edtCropBottomText = "10";
         o.edtCropLeftText = o.edtCropRightText = "20";
         o.chkVertFlipChecked = o.chkNegateChecked = true;
         o.trbHuePosition = 30;
         o.chkAudioVolumeChecked = true;
         o.edtAudioVolumeText = "384";
         o.grpAspectRatioItemIndex = 2;
       },
       ".mp4", true, 320, 240, 1.5},
      {"resized avi, rotated", "C||K||T||avi||0&AVI@176*144&mpeg4&15&300&22050&mp3&2&64+",
       [](TOutFileSet& o) { o.RotateDegree = 1; }, ".avi", true, 176, 144, 3},
      {"sound only, one channel muted", "C||K||T||mp3||0&MP3@&&&0&44100&mp3&2&128+",
       [](TOutFileSet& o) { o.AudioFilterChennls = 2; }, ".mp3", false, 0, 0, 3},
  };
  QTemporaryDir out;
  int n = 0;
  for (const EngineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TOutFileSet o;
    // Each item starts from the clip's probed values, as a list item would.
    o.SetOutFileSet(probe.Set);
    o.FileName = clip;
    o.ProfileStr = c.profile;
    ++n;
    // Numbered names (out1.mp4, out2.mp4 and so on) keep the rows from writing over each other's
    // output.
    o.OutputFileName = QStringLiteral("out%1%2").arg(n).arg(c.ext);
    if (c.edit) c.edit(o);
    nv::TInputOptions io;
    nv::TOutputOptions oo;
    TOptionContext ctx;
    // RunCall marks the options as those of a run's task.
    ctx.OutputFolder = out.path() + "/";
    ctx.RunCall = true;
    // The AAC encoder is chosen from what the engine offers.
    ctx.AacEncoder = PickAacEncoder();
    QString error;
    ASSERT_TRUE(SetInputOptions(io, o, &error)) << error.toStdString();
    ASSERT_TRUE(SetOutputOptions(oo, o, ctx, &error)) << error.toStdString();
    const QString message = Convert(io, oo);
    EXPECT_TRUE(message.isEmpty()) << oo.Options.toStdString() << ": " << message.toStdString();
    const TProbeResult r = ProbeFile(oo.FileName);
    ASSERT_TRUE(r.Ok) << oo.Options.toStdString() << ": " << r.Error.toStdString();
    EXPECT_EQ(r.Set.IFP_FirstVideoStreamIndex >= 0, c.video) << oo.Options.toStdString();
    // Every row, the sound-only one included, must keep an audio stream.
    EXPECT_GE(r.Set.IFP_FirstAudioStreamIndex, 0);
    // Lengths may miss by up to 0.3 s.
    EXPECT_NEAR(r.LengthUs, c.seconds * 1e6, 0.3e6) << oo.Options.toStdString();
    if (c.video) {
      EXPECT_EQ(r.Set.IFP_VideoWidth, c.width);
      EXPECT_EQ(r.Set.IFP_VideoHeight, c.height);
    }
  }
}

namespace {

// The multi-frame verdicts of the ffmpeg tool's idet filter on a file:
// {interlaced (top or bottom first), progressive}.
std::pair<int, int> InterlaceCounts(const QString& file) {
  QProcess p;
  p.start("ffmpeg", {"-hide_banner", "-nostats", "-i", file, "-vf", "idet", "-an", "-f", "null", "-"});
  p.waitForFinished(60000);
  const QString log = QString::fromUtf8(p.readAllStandardError());
  const QRegularExpression re(
      "Multi frame detection: TFF:\\s*(\\d+)\\s+BFF:\\s*(\\d+)\\s+Progressive:\\s*(\\d+)");
  const auto m = re.match(log);
  // Both counts are -1 when ffmpeg's log has no multi-frame line, e.g. when the file cannot be
  // read; the test's assertions then fail.
  if (!m.hasMatch()) return {-1, -1};
  // Top-field-first and bottom-field-first counts are added into one interlaced count.
  return {m.captured(1).toInt() + m.captured(2).toInt(), m.captured(3).toInt()};
}

}  // namespace

// Every item is deinterlaced, also when its option text carries other
// picture filters (the default saturation always adds one).
TEST(ZentorOptionStringsEngine, InterlacedSourceComesOutProgressive) {
  QTemporaryDir dir;
  const QString src = dir.path() + "/interlaced.mpg";
  QProcess p;
  // The source is built interlaced: frames are woven into fields, then encoded as interlaced
  // MPEG-2 with the top field first.
  p.start("ffmpeg",
          {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=50:duration=3", "-vf",
           "interlace", "-c:v", "mpeg2video", "-q:v", "2", "-flags", "+ilme+ildct", "-top", "1", src});
  ASSERT_TRUE(p.waitForFinished(60000));
  const auto [srcInterlaced, srcProgressive] = InterlaceCounts(src);
  // Without a clearly interlaced source, the check on the output would prove nothing.
  ASSERT_GT(srcInterlaced, 50) << "the source is not interlaced";

  const TProbeResult probe = ProbeFile(src);
  ASSERT_TRUE(probe.Ok) << probe.Error.toStdString();
  TOutFileSet o;
  o.SetOutFileSet(probe.Set);
  o.FileName = src;
  // The profile keeps the source's size and rate, so deinterlacing is the only picture change the
  // test looks at.
  o.ProfileStr = "C||K||T||mp4||0&MP4@Original&h264&Original&2000&44100&aac&2&96+";
  o.OutputFileName = "progressive.mp4";
  nv::TInputOptions io;
  nv::TOutputOptions oo;
  TOptionContext ctx;
  ctx.OutputFolder = dir.path() + "/";
  ctx.RunCall = true;
  QString error;
  ASSERT_TRUE(SetInputOptions(io, o, &error)) << error.toStdString();
  ASSERT_TRUE(SetOutputOptions(oo, o, ctx, &error)) << error.toStdString();
  const QString message = Convert(io, oo);
  ASSERT_TRUE(message.isEmpty()) << oo.Options.toStdString() << ": " << message.toStdString();
  const auto [interlaced, progressive] = InterlaceCounts(oo.FileName);
  // Most output frames must be judged progressive, and only a handful interlaced.
  EXPECT_GT(progressive, 60) << oo.Options.toStdString();
  EXPECT_LT(interlaced, 8) << oo.Options.toStdString();
}
