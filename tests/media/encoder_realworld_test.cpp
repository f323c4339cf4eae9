// The encoder on inputs as they come from outside: lists naming other
// places, damaged files, rotated phone clips, sources that give nothing, and
// small pictures of odd sizes and formats.
#include "tests/media/encoder_support_test.h"
#include "tests/media/realworld_support.h"

using namespace enctest;
using namespace nv::testmedia;

namespace {

// Each test gets its own temporary folder, removed with the fixture; Path gives a name inside it,
// so the tests can reuse output names such as out.mp4 without clashing with each other.
class EncoderRealWorld : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Path(const QString& name) const { return Dir.filePath(name); }
};

TEST_F(EncoderRealWorld, ListsNamingOtherPlacesAreRefused) {
  // A local server stands in for the places a list may name; its connection count shows whether
  // reading a list reached out to it.
  TLoopbackServer server;
  // A port of 0 means the server is not listening, and the network check below would then prove
  // nothing.
  ASSERT_NE(server.Port(), 0);
  // A list is named by its full path, or relative to the working folder
  // with a name that reads like a protocol's.
  const QString keep = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Dir.path()));
  // A valid clip, so that the second encoder below has a proper first input and only the list as a
  // further input is under test.
  const QString clip = MakeClip(Dir.path(), "clip.mp4", 64, 48, 0.2, "-c:v mpeg4 -c:a aac");
  for (const TListFile& l : ListsNaming(server.Port())) {
    // Each list is tried twice: by its full path and by a relative name with a protocol prefix.
    for (const QString& name : {Path(l.Name), "async:" + l.Name}) {
      SCOPED_TRACE(name.toStdString());
      // The file is written under the last part of the name, so the prefixed relative name finds
      // it in the working folder.
      WriteText(Path(QFileInfo(name).fileName()), l.Text);
      nv::TFFEncoder e;
      const int t = e.AddTask(name, nv::TInputOptions());
      // A refusal may come either when the task is added, which must leave a message, or later as
      // a failure of the run; both pass.
      if (t >= 0) {
        nv::TOutputOptions oo;
        oo.Options = "-c:v mpeg4 -c:a aac";
        // If SetOutput refuses, nothing runs and only the AddInput and network checks apply to
        // this name.
        if (e.SetOutput(t, Path("out.mp4"), oo) >= 0) {
          RunResult r = RunToEnd(e);
          const nv::TTerminateInfo* ti = r.Task(0);
          ASSERT_NE(ti, nullptr);
          EXPECT_TRUE(ti->Exception) << "the task fails";
        }
      } else {
        EXPECT_FALSE(e.LastErrMsg().isEmpty());
      }
      // nor as a further input of a task
      nv::TFFEncoder j;
      // The clip must be accepted, so a negative result from AddInput can only come from the list.
      const int tj = j.AddTask(clip, nv::TInputOptions());
      ASSERT_GE(tj, 0);
      EXPECT_LT(j.AddInput(tj, name, nv::TInputOptions()), 0);
      // The count grows over all names tried, so one connection fails this check on every later
      // name too.
      EXPECT_EQ(server.Connections(), 0) << "the list reached the network";
    }
  }
  QDir::setCurrent(keep);
}

// The reference is made by the ffmpeg tool from the same damaged file, so the test asks for as
// much as the tool recovers, not for a perfect result.
TEST_F(EncoderRealWorld, DamagedInputsConvertToTheirRealEnd) {
  // as much as the ffmpeg tool converts of the same damaged files
  const QStringList clip = Lavfi("testsrc=size=96x64:rate=25:duration=2") +
                           Lavfi("sine=sample_rate=44100:duration=2") +
                           QStringList{"-c:v", "mpeg4", "-g", "10", "-c:a", "libmp3lame", "-ac", "1"};
  // A case with headerOf greater than 0 damages a packet; otherwise noise is written at noiseAt.
  struct Case {
    const char* name;
    int headerOf;  // a broken picture header this many packets before the end, or
    double noiseAt;  // noise in the middle
  } cases[] = {{"header.mp4", 3, 0}, {"noise.mp4", 0, 0.45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString in = Path(c.name);
    MakeMedia(in, clip);
    if (c.headerOf > 0) DamageVideoPacket(in, c.headerOf);
    else DamageFile(in, c.noiseAt, 1500);
    const QString ours = Path("ours.mkv"), ref = Path("ref.mkv");
    // PCM sound is written so the sample count is exact and unaffected by encoder padding.
    const nv::TTerminateInfo ti = ConvertOnce(in, ours, "-c:v mpeg4 -c:a pcm_s16le");
    EXPECT_TRUE(ti.Finished && !ti.Exception) << ti.ExceptionMsg.toStdString();
    MakeMedia(ref, {"-i", in, "-c:v", "mpeg4", "-c:a", "pcm_s16le"});
    const TProbeCounts got = ProbeCounts(ours), want = ProbeCounts(ref);
    EXPECT_EQ(got.Frames, want.Frames);
    // The tolerance is one MP3 frame (1152 samples), since a damaged sound frame may be dropped by
    // one side and kept by the other.
    EXPECT_NEAR(double(got.Samples), double(want.Samples), 1152);
  }
}

TEST_F(EncoderRealWorld, RotatedClipConvertsUpright) {
  const QString plain = Path("lr.mp4");
  MakeSplitClip(plain);
  for (int tag : {90, 270, 180}) {
    SCOPED_TRACE(tag);
    const QString in = Path(QString("rot%1.mp4").arg(tag));
    // Stream copy with a rotate tag: the stored pixels stay the same as lr.mp4, and only the tag
    // differs between the clips.
    MakeMedia(in, {"-i", plain, "-c", "copy", "-metadata:s:v:0", QString("rotate=%1").arg(tag)});
    const QString ours = Path("ours.mp4"), ref = Path("ref.mp4");
    const nv::TTerminateInfo ti = ConvertOnce(in, ours, "-c:v mpeg4 -q:v 2");
    ASSERT_TRUE(ti.Finished && !ti.Exception) << ti.ExceptionMsg.toStdString();
    MakeMedia(ref, {"-i", in, "-c:v", "mpeg4", "-q:v", "2"});
    const QJsonObject got = ProbeStream(Probe(ours), "video"), want = ProbeStream(Probe(ref), "video");
    EXPECT_EQ(got["width"].toInt(), want["width"].toInt());
    EXPECT_EQ(got["height"].toInt(), want["height"].toInt());
    // A quarter turn (90 or 270) swaps width and height, so upright output is taller than wide;
    // 180 keeps the shape.
    if (tag != 180) {
      EXPECT_GT(got["height"].toInt(), got["width"].toInt()) << "portrait";
    }
    // No side data means no display matrix is left, so a player will not turn the already upright
    // pictures again.
    EXPECT_TRUE(got["side_data_list"].toArray().isEmpty()) << "written upright, not tagged";
    // Comparing corners of the first frame against the tool's output catches a turn in the wrong
    // direction, which the sizes alone would not show.
    ExpectSameCorners(DecodeFrame(ours, 0), DecodeFrame(ref, 0));
  }
  // Joined clips stored alike but turned opposite ways: each part upright.
  const QString joined = Path("joined.mp4");
  // Both inputs are the rotated clips from the loop above, which must therefore have run first.
  Convert({Path("rot90.mp4"), Path("rot270.mp4")}, {}, joined, "-c:v mpeg4 -q:v 2", nullptr, true);
  const QString ref90 = Path("ref90.png"), ref270 = Path("ref270.png");
  // The tool writes the first frame of each clip upright as a PNG, which serves as the reference
  // for that part.
  MakeMedia(ref90, {"-i", Path("rot90.mp4"), "-frames:v", "1"});
  MakeMedia(ref270, {"-i", Path("rot270.mp4"), "-frames:v", "1"});
  // Frame 1 is taken from the first part and frame 8 from the second, so each part is checked
  // against its own turn.
  ExpectSameCorners(DecodeFrame(joined, 1), QImage(ref90).convertToFormat(QImage::Format_RGB32));
  ExpectSameCorners(DecodeFrame(joined, 8), QImage(ref270).convertToFormat(QImage::Format_RGB32));
}

TEST_F(EncoderRealWorld, NothingWrittenIsAFailureAndLeavesNoFile) {
  // a sound file without a sample
  QByteArray wav("RIFF");
  auto le32 = [&wav](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += char((v >> (8 * i)) & 0xff);
  };
  auto le16 = [&wav](uint16_t v) {
    wav += char(v & 0xff);
    wav += char(v >> 8);
  };
  // RIFF size is 36: 4 for "WAVE", 8 + 16 for the fmt chunk and 8 for the data header, plus 0 data
  // bytes.
  le32(36);
  wav += "WAVEfmt ";
  // The fmt chunk is 16 bytes long, the size for plain PCM.
  le32(16);
  // Format 1 (PCM), then 1 channel.
  le16(1);
  le16(1);
  le32(8000);
  // The byte rate is 8000 Hz × 1 channel × 2 bytes = 16000, followed by a block align of 2 bytes
  // and 16 bits per sample.
  le32(16000);
  le16(2);
  le16(16);
  wav += "data";
  // A data chunk of length 0, so the header is valid but holds no sample.
  le32(0);
  WriteText(Path("empty.wav"), wav);
  // pictures only readable with a key nobody gave
  MakeMedia(Path("locked.mp4"), Lavfi("testsrc=size=64x48:rate=10:duration=0.5") +
                                    QStringList{"-c:v", "mpeg4", "-encryption_scheme", "cenc-aes-ctr",
                                                "-encryption_key", "00112233445566778899aabbccddeeff",
                                                "-encryption_kid", "00112233445566778899aabbccddeeff"});
  // This file itself reads fine; only the select=0 filter in its case drops every frame.
  MakeMedia(Path("pictures.mp4"),
            Lavfi("testsrc=size=64x48:rate=10:duration=0.5") + QStringList{"-c:v", "mpeg4"});
  const struct {
    const char* input;
    const char* out;
    const char* options;
  } cases[] = {
      {"empty.wav", "out.wav", "-c:a pcm_s16le"},
      {"locked.mp4", "out.mp4", "-c:v mpeg4"},
      {"pictures.mp4", "out.avi", "-c:v mpeg4 -vf select=0"},  // a filter that lets nothing through
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const QString out = Path(c.out);
    const nv::TTerminateInfo ti = ConvertOnce(Path(c.input), out, c.options);
    EXPECT_TRUE(ti.Exception);
    EXPECT_FALSE(ti.Finished);
    EXPECT_FALSE(ti.ExceptionMsg.isEmpty());
    // The check is made per case, so a failed run must remove whatever it began under the output
    // name.
    EXPECT_FALSE(QFile::exists(out)) << "an empty result is not left behind";
  }
}

TEST_F(EncoderRealWorld, OddSizesAndPictureFormatsAreMadeAcceptable) {
  const struct {
    int w, h;
    const char* pixfmt;  // of the source picture
    const char* options;
  } cases[] = {
      {1, 1, "rgb24", "-c:v libx264 -preset ultrafast"},
      {8, 8, "pal8", "-c:v libx264 -preset ultrafast"},
      {100, 75, "rgb24", "-c:v libx264 -preset ultrafast"},
      {99, 75, "yuv420p", "-c:v libx264 -preset ultrafast"},
      {100, 75, "pal8", "-c:v mpeg4"},
      {1, 1, "rgba", "-c:v mpeg4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.pixfmt << " " << c.options);
    const QString pic = Path(QString("pic_%1x%2_%3.png").arg(c.w).arg(c.h).arg(c.pixfmt));
    // A yuv420p picture of odd size is kept in an ffv1 MKV instead of a PNG; the other cases use a
    // single-frame PNG.
    const QString src = c.pixfmt == QString("yuv420p") ? Path("odd.mkv") : pic;
    const QString size = QString("testsrc=size=%1x%2:rate=10:duration=0.3").arg(c.w).arg(c.h);
    if (src == pic)
      MakeMedia(pic,
                Lavfi(size.toLatin1().constData()) + QStringList{"-frames:v", "1", "-pix_fmt", c.pixfmt});
    else
      MakeMedia(src, Lavfi(size.toLatin1().constData()) + QStringList{"-c:v", "ffv1", "-pix_fmt", c.pixfmt});
    const QString out = Path("out.mp4");
    const nv::TTerminateInfo ti = ConvertOnce(src, out, c.options);
    ASSERT_TRUE(ti.Finished && !ti.Exception) << ti.ExceptionMsg.toStdString();
    const QJsonObject v = ProbeStream(Probe(out), "video");
    const int w = v["width"].toInt(), h = v["height"].toInt();
    // The size must be even and at most one larger than the source: 99x75 becomes 100x76, and 1x1
    // becomes 2x2.
    EXPECT_EQ(w % 2, 0);
    EXPECT_EQ(h % 2, 0);
    EXPECT_GE(w, c.w);
    EXPECT_GE(h, c.h);
    EXPECT_LE(w, c.w + 1);
    EXPECT_LE(h, c.h + 1);
    // A decodable first frame shows that the padded size and the converted pixel format produced a
    // usable stream.
    EXPECT_FALSE(DecodeFrame(out, 0).isNull());
  }
}

TEST_F(EncoderRealWorld, SoundIsKeptWhicheverStreamComesFirst) {
  // The same clip with its sound stored before and after its pictures (as
  // flv, wmv and remuxes often have it): as much sound as the ffmpeg tool converts.
  const QStringList clip = Lavfi("testsrc=size=96x64:rate=25:duration=3") +
                           Lavfi("sine=frequency=440:sample_rate=44100:duration=3") +
                           QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"};
  const struct {
    const char* name;
    QStringList map;
  } cases[] = {{"audio_first.mp4", {"-map", "1:a", "-map", "0:v"}},
               {"video_first.mp4", {"-map", "0:v", "-map", "1:a"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString in = Path(c.name), ours = Path("ours.mkv"), ref = Path("ref.mkv");
    // The order of the -map options sets the order of the streams in the file.
    MakeMedia(in, clip + c.map);
    const nv::TTerminateInfo ti = ConvertOnce(in, ours, "-c:v libx264 -preset ultrafast -c:a pcm_s16le");
    EXPECT_TRUE(ti.Finished && !ti.Exception) << ti.ExceptionMsg.toStdString();
    MakeMedia(ref, {"-i", in, "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "pcm_s16le"});
    const TProbeCounts got = ProbeCounts(ours), want = ProbeCounts(ref);
    // The reference must keep over 2 of the 3 seconds of sound, so a matching count cannot come
    // from both sides losing it.
    EXPECT_GT(want.Samples, 44100 * 2);
    // The tolerance is one AAC frame of 1024 samples.
    EXPECT_NEAR(double(got.Samples), double(want.Samples), 1024);
    EXPECT_EQ(got.Frames, want.Frames);
  }
}

TEST_F(EncoderRealWorld, DeliveryCodecsWriteEightBitFourTwoZeroUnlessAsked) {
  // 10-bit and 4:2:2 sources; options that name no pixel format write what
  // common players read, a named one is kept, and a lossless codec keeps the source's.
  MakeMedia(Path("ten.mkv"), Lavfi("testsrc=size=96x64:rate=10:duration=0.5") +
                                 QStringList{"-c:v", "ffv1", "-pix_fmt", "yuv420p10le"});
  MakeMedia(Path("422.mkv"), Lavfi("testsrc=size=96x64:rate=10:duration=0.5") +
                                 QStringList{"-c:v", "mpeg2video", "-pix_fmt", "yuv422p"});
  const struct {
    const char* input;
    const char* options;
    const char* pixfmt;
  } cases[] = {
      {"ten.mkv", "-c:v libx264", "yuv420p"},
      {"422.mkv", "-c:v libx264", "yuv420p"},
      {"422.mkv", "-c:v mpeg2video", "yuv420p"},
      {"422.mkv", "-c:v mpeg4", "yuv420p"},
      {"ten.mkv", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p10le", "yuv420p10le"},
      {"422.mkv", "-c:v ffv1", "yuv422p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input << " " << c.options);
    const QString out = Path("out.mkv");
    const nv::TTerminateInfo ti = ConvertOnce(Path(c.input), out, c.options);
    ASSERT_TRUE(ti.Finished && !ti.Exception) << ti.ExceptionMsg.toStdString();
    const QJsonObject v = ProbeStream(Probe(out), "video");
    EXPECT_EQ(v["pix_fmt"].toString().toStdString(), c.pixfmt);
    // 8-bit 4:2:0 from libx264 is expected in the High profile; the 10-bit case is left out of
    // this check.
    if (QString(c.options).contains("libx264") && QString(c.pixfmt) == "yuv420p") {
      EXPECT_EQ(v["profile"].toString().toStdString(), "High");
    }
  }
}

TEST_F(EncoderRealWorld, FilesAsUsersBringThemConvertLikeTheFfmpegTool) {
  // Streams in an odd order, several sound tracks, a subtitle track, a turned
  // clip, 10-bit pictures: the same streams, sizes, lengths and sound as the
  // ffmpeg tool makes of the same file with the same codecs.
  WriteText(Path("subs.srt"),
            "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n2\n00:00:01,600 --> 00:00:02,500\nWorld\n");
  const QStringList pictures = Lavfi("testsrc=size=96x64:rate=25:duration=3");
  const QStringList sound = Lavfi("sine=frequency=440:sample_rate=44100:duration=3");
  const QStringList x264 = {"-c:v", "libx264", "-preset", "ultrafast"};
  MakeMedia(Path("upright.mp4"), pictures + sound + x264 + QStringList{"-c:a", "aac"});
  const struct {
    const char* name;
    QStringList make;
  } cases[] = {
      {"audio_first.mkv", pictures + sound + x264 + QStringList{"-c:a", "aac", "-map", "1:a", "-map", "0:v"}},
      {"audio_first.flv", pictures + sound + x264 + QStringList{"-c:a", "aac", "-map", "1:a", "-map", "0:v"}},
      {"two_sounds.mkv", pictures + sound + Lavfi("sine=frequency=880:sample_rate=48000:duration=3") + x264 +
                             QStringList{"-c:a", "aac", "-map", "0:v", "-map", "1:a", "-map", "2:a"}},
      {"subtitled.mkv",
       pictures + sound + QStringList{"-i", Path("subs.srt")} + x264 +
           QStringList{"-c:a", "aac", "-c:s", "srt", "-map", "0:v", "-map", "1:a", "-map", "2:s"}},
      {"turned.mp4", {"-i", Path("upright.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90"}},
      {"ten_bit_h264.mkv", pictures + sound + x264 + QStringList{"-pix_fmt", "yuv420p10le", "-c:a", "aac"}},
      {"ten_bit_hevc.mkv", pictures + sound +
                               QStringList{"-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt",
                                           "yuv420p10le", "-x265-params", "log-level=none", "-c:a", "aac"}},
  };
  // Stream kinds are joined in file order, so both the order and the count of the streams are
  // compared.
  auto kinds = [](const QJsonObject& probe) {
    QStringList k;
    for (const auto& s : probe["streams"].toArray()) k << s.toObject()["codec_type"].toString();
    return k.join(',').toStdString();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString in = Path(c.name), ours = Path("ours.mp4"), ref = Path("ref.mp4");
    MakeMedia(in, c.make);
    const nv::TTerminateInfo ti = ConvertOnce(in, ours, "-c:v libx264 -preset ultrafast -c:a aac");
    ASSERT_TRUE(ti.Finished && !ti.Exception) << ti.ExceptionMsg.toStdString();
    MakeMedia(ref, {"-i", in, "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"});
    const QJsonObject got = Probe(ours), want = Probe(ref);
    EXPECT_EQ(kinds(got), kinds(want));
    const QJsonObject gv = ProbeStream(got, "video"), wv = ProbeStream(want, "video");
    EXPECT_EQ(gv["width"].toInt(), wv["width"].toInt());
    EXPECT_EQ(gv["height"].toInt(), wv["height"].toInt());
    EXPECT_EQ(gv["pix_fmt"].toString().toStdString(), "yuv420p") << "what common players read";
    for (const char* kind : {"video", "audio"}) {
      // ffprobe gives a duration as a string, hence the conversion through toString.
      const double g = ProbeStream(got, kind)["duration"].toString().toDouble();
      const double w = ProbeStream(want, kind)["duration"].toString().toDouble();
      EXPECT_GT(w, 2.9) << kind;
      // 0.041 s is just over one frame at 25 per second (0.04 s).
      EXPECT_NEAR(g, w, 0.041) << kind << " length, within a frame";
    }
    EXPECT_EQ(ProbeStream(got, "audio")["sample_rate"], ProbeStream(want, "audio")["sample_rate"]);
    // 3 s at 25 a second; where the pictures begin a little after the sound,
    // the first one is shown twice from the start, as the tool shows it.
    const TProbeCounts gc = ProbeCounts(ours), wc = ProbeCounts(ref);
    // 3 s at 25 frames per second gives 75, give or take the repeated first picture.
    EXPECT_NEAR(double(wc.Frames), 75, 1);
    EXPECT_EQ(gc.Frames, wc.Frames);
    EXPECT_NEAR(double(gc.Samples), double(wc.Samples), 1024);
  }
}

TEST_F(EncoderRealWorld, PixelShapeOfTheContainerIsKept) {
  // A pixel shape named by the container only (ProRes in MOV), one that
  // corrects what the codec says, and a turned phone clip whose shape the
  // container gives: the same pixel and display shape as the tool writes.
  const QStringList x264 = {"-c:v", "libx264", "-preset", "ultrafast"};
  MakeMedia(Path("prores.mov"), Lavfi("testsrc=size=320x240:rate=25:duration=0.2") +
                                    QStringList{"-vf", "setsar=16/15", "-c:v", "prores_ks"});
  MakeMedia(Path("narrow.mp4"),
            Lavfi("testsrc=size=64x96:rate=25:duration=0.2") + QStringList{"-vf", "setsar=1/2"} + x264);
  // With a stream copy and -aspect 4:3, 64x96 pictures get a pixel shape of (4/3)/(64/96) = 2:1,
  // which overrides the codec's 1:2.
  MakeMedia(Path("recast.mov"), {"-i", Path("narrow.mp4"), "-c", "copy", "-aspect", "4:3"});
  MakeMedia(Path("square.mp4"), Lavfi("testsrc=size=64x96:rate=25:duration=0.2") + x264);
  // A display shape of 1:3 on 64x96 gives a pixel shape of (1/3)/(64/96) = 1:2, stored together
  // with a quarter turn.
  MakeMedia(Path("turned.mov"),
            {"-i", Path("square.mp4"), "-c", "copy", "-aspect", "1:3", "-metadata:s:v:0", "rotate=90"});
  for (const char* input : {"prores.mov", "recast.mov", "turned.mov"}) {
    SCOPED_TRACE(input);
    const QString in = Path(input), ours = Path("ours.mp4"), ref = Path("ref.mp4");
    const nv::TTerminateInfo ti = ConvertOnce(in, ours, x264.join(' '));
    ASSERT_TRUE(ti.Finished && !ti.Exception) << ti.ExceptionMsg.toStdString();
    MakeMedia(ref, QStringList{"-i", in} + x264);
    const TVideoShape got = ProbeVideo(ours), want = ProbeVideo(ref);
    // A reference with non-square pixels makes sure that dropping the shape would fail the
    // equality checks below.
    EXPECT_NE(want.Sar, "1:1");
    EXPECT_EQ(got.Sar.toStdString(), want.Sar.toStdString());
    EXPECT_EQ(got.Dar.toStdString(), want.Dar.toStdString());
  }
}

}  // namespace
