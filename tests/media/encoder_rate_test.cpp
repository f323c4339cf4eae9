// The engine's picture times on a fixed output rate, against the ffmpeg
// tool's: which pictures it keeps, repeats or moves for each kind of output.
#include "tests/media/encoder_support_test.h"
#include "tests/media/realworld_support.h"

using namespace enctest;
using namespace nv::testmedia;

namespace {

class EncoderRate : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Path(const QString& name) const { return Dir.filePath(name); }
  // Converts `in` to `out` with the engine, and to "ref_" + `out` with the
  // tool; true when the engine finished.
  bool ConvertBoth(const QString& in, const QString& out, const QString& options) {
    const nv::TTerminateInfo ti = ConvertOnce(Path(in), Path(out), options);
    EXPECT_TRUE(ti.Finished && !ti.Exception) << ti.ExceptionMsg.toStdString();
    MakeMedia(Path("ref_" + out), QStringList{"-i", Path(in)} + options.split(' ', Qt::SkipEmptyParts));
    return ti.Finished && !ti.Exception;
  }
};

// Copies the packets of `in` into `out` (same container), every one stored as
// lasting 2 ms (the track's default length in a WebM) while the pictures keep
// their gaps, as some muxers store them.
void RemuxWithShortDurations(const QString& in, const QString& out) {
  AVFormatContext* ic = nullptr;
  ASSERT_GE(avformat_open_input(&ic, in.toUtf8().constData(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(ic, nullptr), 0);
  AVFormatContext* oc = nullptr;
  ASSERT_GE(avformat_alloc_output_context2(&oc, nullptr, nullptr, out.toUtf8().constData()), 0);
  const AVRational shortRate{500, 1};
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    AVStream* st = avformat_new_stream(oc, nullptr);
    ASSERT_NE(st, nullptr);
    ASSERT_GE(avcodec_parameters_copy(st->codecpar, ic->streams[i]->codecpar), 0);
    st->codecpar->codec_tag = 0;
    st->time_base = ic->streams[i]->time_base;
    st->avg_frame_rate = shortRate;
  }
  ASSERT_GE(avio_open(&oc->pb, out.toUtf8().constData(), AVIO_FLAG_WRITE), 0);
  ASSERT_GE(avformat_write_header(oc, nullptr), 0);
  AVPacket* pkt = av_packet_alloc();
  while (av_read_frame(ic, pkt) >= 0) {
    AVStream* st = oc->streams[pkt->stream_index];
    av_packet_rescale_ts(pkt, ic->streams[pkt->stream_index]->time_base, st->time_base);
    pkt->duration = av_rescale_q(1, av_inv_q(shortRate), st->time_base);
    pkt->pos = -1;
    EXPECT_GE(av_interleaved_write_frame(oc, pkt), 0);
  }
  av_packet_free(&pkt);
  EXPECT_GE(av_write_trailer(oc), 0);
  avio_closep(&oc->pb);
  avformat_free_context(oc);
  avformat_close_input(&ic);
}

TEST_F(EncoderRate, LastPictureIsKeptWhenItsPacketIsShort) {
  // Sources whose packets last less than the gap between their pictures (the
  // last one a tick, or every one 2 ms): made constant-rate, every picture is
  // written, as the tool writes it.
  const QStringList pictures = Lavfi("testsrc=size=64x48:rate=25:duration=0.68");
  MakeMedia(Path("intra.mp4"), pictures + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-g", "1"});
  MakeMedia(Path("intra.mov"), {"-i", Path("intra.mp4"), "-c", "copy", "-bsf:v", "setts=duration=1"});
  MakeMedia(Path("plain.webm"), pictures + QStringList{"-c:v", "libvpx"});
  RemuxWithShortDurations(Path("plain.webm"), Path("short.webm"));
  const struct {
    const char* input;
    const char* out;
    QStringList options;
  } cases[] = {
      {"intra.mov", "ours.mp4", {"-c:v", "libx264", "-preset", "ultrafast"}},
      {"intra.mov", "ours.mp4", {"-r", "25", "-c:v", "libx264", "-preset", "ultrafast"}},
      {"short.webm", "ours.mp4", {"-r", "25", "-c:v", "libx264", "-preset", "ultrafast"}},
      {"short.webm", "ours.avi", {"-r", "25", "-c:v", "mpeg4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input << " " << c.options.join(' ').toStdString());
    const QString in = Path(c.input), ours = Path(c.out), ref = Path(QString("ref_") + c.out);
    const nv::TTerminateInfo ti = ConvertOnce(in, ours, c.options.join(' '));
    ASSERT_TRUE(ti.Finished && !ti.Exception) << ti.ExceptionMsg.toStdString();
    MakeMedia(ref, QStringList{"-i", in} + c.options);
    const int64_t want = ProbeVideo(ref).Frames;
    EXPECT_EQ(want, 17);
    EXPECT_EQ(ProbeVideo(ours).Frames, want);
  }
}

TEST_F(EncoderRate, OnePictureSourceConvertsWithARate) {
  // A WebM of one picture that names no picture length (as browsers record
  // them), with a rate option and with the shipped profiles' option texts:
  // one picture, as the tool writes.
  const QString in = Path("one.webm");
  MakeMedia(in, Lavfi("testsrc=size=64x48:rate=25") +
                    QStringList{"-frames:v", "1", "-c:v", "libvpx", "-r", "1000"});
  const struct {
    const char* out;
    const char* options;
  } cases[] = {
      {"r.mp4", "-r 25 -c:v libx264 -preset ultrafast"},
      {"r.webm", "-r 25 -c:v libvpx"},
      {"webm.webm",
       " -b:v 800k -b:a 128k -s 640x360 -f webm -ac 2 -ar 48000 -r 25 -c:a libvorbis -c:v libvpx  -sn"},
      {"avi.avi",
       " -b:v 1200k -b:a 128k -g 300 -mbd rd -s 640x480 -f avi -ac 2 -ar 44100 -r 25 -c:a libmp3lame -c:v "
       "mpeg4  -sn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const QString ours = Path(c.out), ref = Path(QString("ref_") + c.out);
    const nv::TTerminateInfo ti = ConvertOnce(in, ours, c.options);
    EXPECT_TRUE(ti.Finished && !ti.Exception) << ti.ExceptionMsg.toStdString();
    MakeMedia(ref, QStringList{"-i", in} + QString(c.options).split(' ', Qt::SkipEmptyParts));
    EXPECT_EQ(ProbeVideo(ref).Frames, 1);
    if (ti.Finished) {
      EXPECT_EQ(ProbeVideo(ours).Frames, 1);
    }
  }
}

TEST_F(EncoderRate, LateFirstPictureIsShownFromTheStart) {
  // Sound from 0, the first picture half a second later: a constant-rate
  // output shows that picture from 0, as the tool fills it; a variable-rate
  // one keeps the picture's time, and an AVI its gap (the tool leaves it empty).
  // A file of pictures only has nothing to line them up with: the tool fills
  // nothing unless -vsync cfr asks (a TS cut where its first picture cannot
  // be decoded, 0.84 s before the next key picture; the same with sound; an
  // interlaced MPEG-2 cut alike).
  MakeMedia(Path("late.mkv"), Lavfi("testsrc=size=64x48:rate=25:duration=1") +
                                  Lavfi("sine=frequency=440:sample_rate=44100:duration=1.5") +
                                  QStringList{"-vf", "setpts=PTS+0.5/TB", "-c:v", "libx264", "-preset",
                                              "ultrafast", "-c:a", "pcm_s16le"});
  const QStringList pictures = Lavfi("testsrc=size=64x48:rate=25:duration=4");
  const QStringList sound = Lavfi("sine=frequency=440:sample_rate=44100:duration=4");
  const QStringList gop = {"-c:v", "libx264", "-preset", "ultrafast", "-g", "50", "-bf", "0"};
  MakeMedia(Path("whole.ts"), pictures + gop);
  MakeMedia(Path("whole_sound.ts"), pictures + sound + gop + QStringList{"-c:a", "mp2"});
  MakeMedia(Path("whole.mpg"), Lavfi("testsrc=size=64x48:rate=25:duration=2") +
                                   QStringList{"-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1",
                                               "-g", "15", "-bf", "2"});
  const QStringList cut = {"-copyinkf", "-c", "copy"};
  MakeMedia(Path("cut.ts"), QStringList{"-i", Path("whole.ts"), "-ss", "1.16"} + cut);
  MakeMedia(Path("cut_sound.ts"), QStringList{"-i", Path("whole_sound.ts"), "-ss", "1.16"} + cut);
  MakeMedia(Path("cut.mpg"), QStringList{"-i", Path("whole.mpg"), "-ss", "0.4"} + cut);
  const struct {
    const char* in;
    const char* out;
    const char* options;
    double start;
  } cases[] = {
      {"late.mkv", "cfr.mp4", "-c:v libx264 -preset ultrafast -c:a aac", 0},
      {"late.mkv", "cfr.avi", "-c:v mpeg4 -c:a libmp3lame", 0},
      {"late.mkv", "vfr.mkv", "-c:v libx264 -preset ultrafast -c:a pcm_s16le", 0.5},
      {"cut.ts", "alone.mp4", "-c:v libx264 -preset ultrafast", 0.84},
      {"cut.ts", "asked.mp4", "-vsync cfr -c:v libx264 -preset ultrafast", 0},
      {"cut_sound.ts", "sound.mp4", "-c:v libx264 -preset ultrafast -c:a aac", 0},
      {"cut.mpg", "mpeg2.mp4", "-c:v libx264 -preset ultrafast", 0.2},
      {"cut.ts", "asked.avi", "-vsync 0x1 -c:v mpeg4", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " " << c.options);
    ASSERT_TRUE(ConvertBoth(c.in, c.out, c.options));
    const TVideoShape got = ProbeVideo(Path(c.out)), want = ProbeVideo(Path(QString("ref_") + c.out));
    EXPECT_NEAR(want.Start, c.start, 0.03);
    EXPECT_NEAR(got.Start, want.Start, 0.03);
    EXPECT_NEAR(double(got.Frames), double(want.Frames), 1);
  }
}

TEST_F(EncoderRate, RateKeepsThePicturesOfAVariableRateContainer) {
  // Ten pictures over five seconds with a rate of 25: a WebM or MKV keeps the
  // ten (the rate is their time grid), as the tool does, unless a constant
  // rate is asked for; an MP4 is constant-rate.
  const QString in = Path("slides.mkv");
  MakeMedia(in, Lavfi("testsrc=size=64x48:rate=2:duration=5") +
                    QStringList{"-c:v", "libx264", "-preset", "ultrafast"});
  const struct {
    const char* out;
    const char* options;
    int frames;
  } cases[] = {
      {"vfr.webm", "-r 25 -c:v libvpx", 10},
      {"vfr.mkv", "-r 25 -c:v libx264 -preset ultrafast", 10},
      {"cfr.webm", "-r 25 -vsync cfr -c:v libvpx", 125},
      {"cfr.mp4", "-r 25 -c:v libx264 -preset ultrafast", 125},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_TRUE(ConvertBoth("slides.mkv", c.out, c.options));
    const TVideoShape got = ProbeVideo(Path(c.out)), want = ProbeVideo(Path(QString("ref_") + c.out));
    EXPECT_NEAR(double(want.Frames), c.frames, 1);
    EXPECT_NEAR(double(got.Frames), double(want.Frames), 1);
    EXPECT_NEAR(got.Length, want.Length, 0.5);
  }
}

// The pictures of a file's first video stream in presentation order: their
// time in ms and their brightness, which tells which source picture each is.
struct TPictures {
  std::vector<int64_t> Times;
  std::vector<int> Levels;
};
TPictures Pictures(const QString& file) {
  TPictures p;
  const QByteArray out = RunTool(
      QStringLiteral("ffprobe"),
      {"-v", "quiet", "-select_streams", "v:0", "-show_entries", "packet=pts_time", "-of", "csv=p=0", file});
  for (const QByteArray& line : out.split('\n'))
    if (!line.trimmed().isEmpty()) p.Times.push_back(std::llround(line.trimmed().toDouble() * 1000));
  std::sort(p.Times.begin(), p.Times.end());
  ForEachFrame(file, AVMEDIA_TYPE_VIDEO, [&](AVFrame* f) {
    p.Levels.push_back(f->data[0][(f->height / 2) * f->linesize[0] + f->width / 2]);
    return true;
  });
  return p;
}

TEST_F(EncoderRate, PicturesCloserThanTheRateMoveToTheNextFreeSlot) {
  // Pictures in pairs 1 ms apart (as some RealVideo files hold them), and in
  // threes that crowd the grid, into a rate of 25: a WebM or MKV moves each
  // picture to the next free slot and drops one only when the slots have run
  // more than half a picture ahead of it; an MP4 does the same and repeats a
  // picture where the slots fall behind; a picture alone in its file sets
  // where an MP4 begins. The same pictures at the same times as the tool's
  // (each source picture has a brightness of its own).
  const auto make = [&](const char* name, int frames, const char* times, bool sound) {
    QStringList args = Lavfi("color=black:size=96x64:rate=25");
    if (sound) args += Lavfi("sine=sample_rate=44100:duration=6");
    const QString filters =
        QString("geq=lum='16+N*%1':cb=128:cr=128,settb=1/1000,setpts='%2'").arg(200.0 / frames).arg(times);
    args += {"-frames:v",
             QString::number(frames),
             "-vf",
             filters,
             "-fps_mode",
             "passthrough",
             "-enc_time_base",
             "1/1000",
             "-c:v",
             "mpeg4",
             "-q:v",
             "2"};
    if (sound) args += {"-c:a", "libvorbis", "-shortest"};
    MakeMedia(Path(name), args);
  };
  make("pairs.mkv", 144, "floor(N/2)*82+mod(N\\,2)", false);
  make("pairs_sound.mkv", 144, "floor(N/2)*82+mod(N\\,2)", true);
  make("threes.mkv", 36, "floor(N/3)*100+mod(N\\,3)", false);
  const struct {
    const char* in;
    const char* out;
    const char* options;
    int frames;  // what the tool writes
  } cases[] = {
      {"pairs.mkv", "vfr.webm", "-r 25 -c:v libvpx", 144},
      {"pairs.mkv", "vfr.mkv", "-r 25 -c:v mpeg4", 144},
      {"pairs.mkv", "cfr.mp4", "-r 25 -c:v libx264 -preset ultrafast", 148},
      {"pairs.mkv", "scaled.mp4", "-r 25 -vf scale=80:48 -c:v libx264 -preset ultrafast", 148},
      {"pairs.mkv", "cfr.webm", "-r 25 -vsync cfr -c:v libvpx", 148},
      {"pairs_sound.mkv", "sound.webm", "-r 25 -c:v libvpx -c:a libvorbis", 144},
      {"pairs_sound.mkv", "sound.mp4", "-r 25 -c:v libx264 -preset ultrafast -c:a aac", 148},
      {"threes.mkv", "vfr.webm", "-r 25 -c:v libvpx", 24},
      {"threes.mkv", "cfr.mp4", "-r 25 -c:v libx264 -preset ultrafast", 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " " << c.options);
    ASSERT_TRUE(ConvertBoth(c.in, c.out, c.options));
    const TPictures got = Pictures(Path(c.out)), want = Pictures(Path(QString("ref_") + c.out));
    EXPECT_EQ(int(want.Times.size()), c.frames);
    EXPECT_EQ(got.Times, want.Times);
    EXPECT_EQ(got.Levels, want.Levels);
  }
}
}  // namespace
