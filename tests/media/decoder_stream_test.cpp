// The decoder against tiny files made with the ffmpeg tools, checked against
// what ffprobe says of the same files.
#include "platform/media/decoder.h"
#include "tests/common/tool_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>

extern "C" {
#include <libavutil/samplefmt.h>
}

using namespace nv;

namespace {

QString RunToolText(const QString& prog, const QStringList& args, bool* ok = nullptr) {
  ToolProcess p;
  p.start(prog, args);
  // Success needs all three: the run ends within 120000 ms (two minutes), exits normally, and
  // returns code 0. On any other outcome the current test is marked failed, but the run goes on.
  bool good = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (ok) *ok = good;
  if (!good) ADD_FAILURE() << prog.toStdString() << " failed: " << p.readAllStandardError().toStdString();
  // Standard output is returned even after a failure. Callers therefore get whatever the tool
  // printed, which may be nothing.
  return QString::fromUtf8(p.readAllStandardOutput());
}

QJsonObject Probe(const QString& file) {
  QString out = RunToolText(QStringLiteral("ffprobe"),
                            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                             QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                             QStringLiteral("-of"), QStringLiteral("json"), file});
  // Text that is not JSON gives a null document, so the caller sees an empty object, not an error.
  return QJsonDocument::fromJson(out.toUtf8()).object();
}

class DecoderFiles : public ::testing::Test {
 protected:
  // Shared by every test in the suite. It is created in SetUpTestSuite and deleted in
  // TearDownTestSuite, so all made files live only for the suite's run.
  static QTemporaryDir* Dir;
  // Maps a short file name to its full path in Dir. Tests look inputs up here by name.
  static std::map<std::string, QString> Files;

  static void Make(const std::string& name, const QStringList& args) {
    QString path = Dir->filePath(QString::fromStdString(name));
    QStringList all = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                       QStringLiteral("-y")};
    // The output path must come last on the command line, after the input and codec options; -y
    // lets ffmpeg overwrite an existing file.
    all << args << path;
    RunToolText(QStringLiteral("ffmpeg"), all);
    // The path is recorded even if ffmpeg failed. The failure has already been reported, and later
    // tests then fail on that file.
    Files[name] = path;
  }

  static void SetUpTestSuite() {
    Dir = new QTemporaryDir;
    // Builds an input read from a lavfi filter graph, so the sources are generated, not read from
    // disk.
    auto lavfi = [](const char* src) {
      return QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QString::fromLatin1(src)};
    };
    Make("a.mp4", lavfi("testsrc=size=160x120:rate=25:duration=1") +
                      lavfi("sine=frequency=440:sample_rate=44100:duration=1") +
                      QStringList{"-ac", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                  "yuv420p", "-c:a", "aac", "-shortest"});
    Make("b.avi", lavfi("testsrc=size=64x48:rate=15:duration=2") +
                      lavfi("sine=frequency=1000:sample_rate=22050:duration=2") +
                      QStringList{"-c:v", "mpeg4", "-c:a", "libmp3lame", "-ac", "1"});
    Make("c.mpg", lavfi("testsrc=size=320x240:rate=25:duration=1") +
                      lavfi("sine=sample_rate=48000:duration=1") +
                      QStringList{"-c:v", "mpeg2video", "-c:a", "mp2", "-ac", "2"});
    Make("d.webm", lavfi("testsrc=size=96x64:rate=30:duration=1") +
                       lavfi("sine=sample_rate=48000:duration=1") +
                       QStringList{"-c:v", "libvpx", "-c:a", "libvorbis", "-ac", "2"});
    // two audio tracks: mono 300 Hz at 22050, then stereo 1000 Hz at 48000; and subtitles
    QFile srt(Dir->filePath(QStringLiteral("subs.srt")));
    srt.open(QIODevice::WriteOnly);
    srt.write("1\n00:00:00,100 --> 00:00:00,900\nHello\n\n");
    srt.close();
    // The -map order fixes the stream indices: 0 video, 1 mono audio, 2 stereo audio tagged fra, 3
    // subtitles. ChosenAudioTrack relies on these indices. -ac:a:1 makes the second output audio
    // stream stereo.
    Make("two.mkv",
         lavfi("testsrc=size=64x48:rate=25:duration=1") +
             lavfi("sine=frequency=300:sample_rate=22050:duration=1") +
             lavfi("sine=frequency=1000:sample_rate=48000:duration=1") + QStringList{"-i", srt.fileName()} +
             QStringList{"-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s", "-c:v", "mpeg4", "-c:a",
                         "pcm_s16le", "-c:s", "srt", "-ac:a:1", "2", "-metadata:s:a:1", "language=fra"});
    Make("e.3gp", lavfi("testsrc=size=176x144:rate=15:duration=1") +
                      lavfi("sine=sample_rate=8000:duration=1") +
                      QStringList{"-c:v", "h263", "-c:a", "libopencore_amrnb", "-ar", "8000", "-ac", "1",
                                  "-b:a", "12.2k"});
    Make("tone.wav",
         lavfi("sine=frequency=440:sample_rate=22050:duration=1") + QStringList{"-c:a", "pcm_s16le"});
    Make("blue.mp4", lavfi("color=c=0x3366CC:size=64x48:rate=25:duration=1") +
                         QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    Make("still.png", lavfi("testsrc=size=64x48:rate=1:duration=1") + QStringList{"-frames:v", "1"});
    // The +ilme+ildct flags encode the pictures as interlaced, so the deinterlace test has
    // interlaced frames to work on.
    Make("inter.mpg", lavfi("testsrc=size=64x48:rate=25:duration=1") +
                          QStringList{"-vf", "interlace", "-c:v", "mpeg2video", "-flags", "+ilme+ildct"});

    // broken inputs
    QFile src(Files["a.mp4"]);
    src.open(QIODevice::ReadOnly);
    QByteArray bytes = src.readAll();
    QFile cut(Dir->filePath(QStringLiteral("cut.mp4")));
    cut.open(QIODevice::WriteOnly);
    // Keeps only the first third of a.mp4's bytes.
    cut.write(bytes.left(bytes.size() / 3));
    Files["cut.mp4"] = cut.fileName();
    QFile txt(Dir->filePath(QStringLiteral("text.mp4")));
    txt.open(QIODevice::WriteOnly);
    txt.write("This is a text file, not a video.\n");
    Files["text.mp4"] = txt.fileName();
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
};
QTemporaryDir* DecoderFiles::Dir = nullptr;
std::map<std::string, QString> DecoderFiles::Files;

double Rate(const QString& r) {
  QStringList p = r.split(QLatin1Char('/'));
  // Turns an ffprobe fraction into a number: "25/1" gives 25. A zero denominator such as "0/0", or
  // text without a slash, gives 0.
  return p.size() == 2 && p[1].toDouble() != 0 ? p[0].toDouble() / p[1].toDouble() : 0;
}

TEST_F(DecoderFiles, StreamInformationMatchesFfprobe) {
  // All of these have their video stream first; tone.wav has audio only.
  for (const char* name : {"a.mp4", "b.avi", "c.mpg", "d.webm", "e.3gp", "two.mkv", "tone.wav"}) {
    SCOPED_TRACE(name);
    const QString file = Files[name];
    TFFDecoder d;
    ASSERT_TRUE(d.LoadFile(file)) << d.LastErrMsg().toStdString();
    QJsonObject pr = Probe(file);
    QJsonObject fmt = pr["format"].toObject();
    const TFileStreamInfo& info = d.FileStreamInfo();
    EXPECT_EQ(info.FormatName, fmt["format_name"].toString());
    EXPECT_EQ(info.FormatLongName, fmt["format_long_name"].toString());
    EXPECT_EQ(d.ForcedFormatName(), QString());
    EXPECT_EQ(info.FileSize, QFileInfo(file).size());
    // Duration is held in microseconds and ffprobe gives seconds, so 1000000 becomes 1.0. The two
    // must agree within a millisecond.
    EXPECT_NEAR(double(info.Duration) / 1e6, fmt["duration"].toString().toDouble(), 0.001);
    QJsonArray streams = pr["streams"].toArray();
    // Streams must come out in the same order as ffprobe lists them, because each is compared by
    // position.
    ASSERT_EQ(info.Streams.size(), streams.size());
    int videos = 0, audios = 0;
    for (int i = 0; i < streams.size(); ++i) {
      QJsonObject s = streams[i].toObject();
      const TStreamInfo& si = info.Streams[i];
      EXPECT_EQ(si.Index, i);
      EXPECT_EQ(si.CodecName, s["codec_name"].toString());
      if (s["codec_type"].toString() == QLatin1String("video")) {
        ++videos;
        EXPECT_EQ(si.Kind, TStreamKind::Video);
        EXPECT_EQ(si.Width, s["width"].toInt());
        EXPECT_EQ(si.Height, s["height"].toInt());
        EXPECT_NEAR(si.FrameRate, Rate(s["avg_frame_rate"].toString()), 0.01);
        // The test sources have square pixels, so the display aspect equals width over height:
        // 160x120 gives 1.333.
        EXPECT_NEAR(si.DisplayAspectRatio, double(si.Width) / si.Height, 0.01);
      } else if (s["codec_type"].toString() == QLatin1String("subtitle")) {
        EXPECT_EQ(si.Kind, TStreamKind::Subtitle);
      } else {
        ++audios;
        EXPECT_EQ(si.Kind, TStreamKind::Audio);
        // ffprobe writes sample_rate as a JSON string but channels as a number, hence the
        // different conversions.
        EXPECT_EQ(si.SampleRate, s["sample_rate"].toString().toInt());
        EXPECT_EQ(si.Channels, s["channels"].toInt());
      }
    }
    EXPECT_EQ(info.VideoStreamCount, videos);
    EXPECT_EQ(info.AudioStreamCount, audios);
    EXPECT_EQ(info.FirstVideoStreamIndex, videos ? 0 : -1);
    // Audio follows video in every file, so the first audio stream is at index 1 when there is
    // video. For tone.wav, which has no video, it is at index 0.
    EXPECT_EQ(info.FirstAudioStreamIndex, audios ? (videos ? 1 : 0) : -1);
  }
}

TEST_F(DecoderFiles, FileInfoTextDescribesTheFile) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(Files["a.mp4"]));
  QString t = d.FileInfoText();
  // The text matches the header of the ffmpeg tools' input dump, starting with the demuxer's
  // names.
  EXPECT_TRUE(t.startsWith(QStringLiteral("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '"))) << t.toStdString();
  EXPECT_TRUE(t.contains(QStringLiteral("Duration: 00:00:01.0"))) << t.toStdString();
  EXPECT_TRUE(t.contains(QStringLiteral("Video: h264 ("))) << t.toStdString();
  EXPECT_TRUE(t.contains(QStringLiteral("160x120"))) << t.toStdString();
  EXPECT_TRUE(t.contains(QStringLiteral("25 fps"))) << t.toStdString();
  EXPECT_TRUE(t.contains(QStringLiteral("Audio: aac (LC)"))) << t.toStdString();
  EXPECT_TRUE(t.contains(QStringLiteral("44100 Hz, stereo"))) << t.toStdString();
  EXPECT_TRUE(d.FileStreamInfo().Streams[0].CodecDesc.startsWith(
      QStringLiteral("h264(Constrained Baseline) (avc1 / 0x31637661)")))
      << d.FileStreamInfo().Streams[0].CodecDesc.toStdString();
}

// Frame times as ffprobe gives them, from the start of the file; -1 = none.
std::vector<int64_t> ProbeFrameTimes(const QString& file, double& start) {
  QString out = RunToolText(QStringLiteral("ffprobe"),
                            {"-v", "error", "-select_streams", "v:0", "-show_entries",
                             "frame=best_effort_timestamp_time:format=start_time", "-of", "json", file});
  QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
  // ffprobe gives start_time as a string; missing or unreadable text gives 0.
  start = o["format"].toObject()["start_time"].toString().toDouble();
  std::vector<int64_t> times;
  for (const QJsonValue& f : o["frames"].toArray()) {
    QString t = f.toObject()["best_effort_timestamp_time"].toString();
    // A frame with no time is stored as -1. Others become microseconds from the file start: 0.04 s
    // with start 0 gives 40000.
    times.push_back(t.isEmpty() ? -1 : std::llround((t.toDouble() - start) * 1e6));
  }
  return times;
}

TEST_F(DecoderFiles, DecodesEveryFrameWithItsTime) {
  for (const char* name : {"a.mp4", "b.avi", "c.mpg", "d.webm", "e.3gp", "two.mkv"}) {
    SCOPED_TRACE(name);
    const QString file = Files[name];
    double start = 0;
    const std::vector<int64_t> times = ProbeFrameTimes(file, start);
    // Stream 0 is taken as the video stream, which holds for every file in the list below.
    QJsonObject vs = Probe(file)["streams"].toArray()[0].toObject();
    // One frame's length in microseconds: 25 fps gives 40000.
    const double frame = 1e6 / Rate(vs["avg_frame_rate"].toString());
    TFFDecoder d;
    ASSERT_TRUE(d.LoadFile(file));
    size_t n = 0;
    int64_t last = -1;
    QImage bmp;
    int64_t ts = 0;
    while (d.DecodeVideo(bmp, ts)) {
      // Stops the loop if the decoder yields more frames than ffprobe counted.
      ASSERT_LT(n, times.size());
      // a frame without a time follows the one before it
      const double want = times[n] >= 0 ? double(times[n]) : double(last) + frame;
      // The 2 µs tolerance covers rounding of ffprobe's seconds text to microseconds.
      EXPECT_NEAR(double(ts), want, 2.0) << "frame " << n;
      EXPECT_EQ(bmp.width(), vs["width"].toInt());
      EXPECT_EQ(bmp.height(), vs["height"].toInt());
      EXPECT_EQ(bmp.format(), QImage::Format_RGB32);
      last = ts;
      ++n;
    }
    EXPECT_TRUE(d.Eof());
    EXPECT_EQ(n, times.size());
    // nb_read_frames is present only because Probe passes -count_frames.
    EXPECT_EQ(int(n), vs["nb_read_frames"].toString().toInt());
    // A Decode call after the end must keep returning false rather than restart.
    EXPECT_FALSE(d.Decode()) << "stays at the end";
  }
}

TEST_F(DecoderFiles, ColoursAndScaledCopy) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(Files["blue.mp4"]));
  ASSERT_TRUE(d.Decode());
  QImage bmp;
  ASSERT_TRUE(d.CopyToBitmap(bmp));
  // The centre of the 64x48 picture.
  QRgb px = bmp.pixel(32, 24);
  // The tolerance of 4 absorbs the loss of the RGB to YUV 4:2:0 and back round trip.
  EXPECT_NEAR(qRed(px), 0x33, 4);
  EXPECT_NEAR(qGreen(px), 0x66, 4);
  EXPECT_NEAR(qBlue(px), 0xCC, 4);
  // Reads the stored 32-bit word directly instead of going through pixel(), so the alpha byte
  // actually written into the buffer is checked.
  EXPECT_EQ(qAlpha(reinterpret_cast<const QRgb*>(bmp.constScanLine(0))[0]), 255) << "opaque alpha byte";
  ASSERT_TRUE(d.CopyToBitmap(bmp, 20, 10));
  EXPECT_EQ(bmp.size(), QSize(20, 10));
  // Centre of the 20x10 copy.
  EXPECT_NEAR(qBlue(bmp.pixel(10, 5)), 0xCC, 4);
}

// Sums the s16 samples of one channel as a power figure.
double Power(const std::vector<int16_t>& s, int channels, int ch) {
  double p = 0;
  size_t n = 0;
  // Samples are interleaved, so channel ch sits at ch, ch+channels, and so on. The result is the
  // mean of the squares over n samples.
  for (size_t i = ch; i < s.size(); i += channels, ++n) p += double(s[i]) * s[i];
  // Returns 0 for an empty buffer instead of dividing by zero.
  return n ? p / n : 0;
}

TEST_F(DecoderFiles, AudioInTheDesiredFormat) {
  // A channel count or rate of 0, and a format of -1, ask for the file's own value. wantCh and
  // wantRate below resolve them.
  struct Case {
    const char* file;
    int channels, rate, fmt;
    double seconds;
  } cases[] = {
      {"a.mp4", 2, 44100, AV_SAMPLE_FMT_S16, 1.0},
      {"b.avi", 2, 44100, AV_SAMPLE_FMT_S16, 2.0},  // mono 22050 mp3 up to stereo 44100
      {"tone.wav", 1, 48000, AV_SAMPLE_FMT_FLT, 1.0},
      {"e.3gp", 2, 44100, AV_SAMPLE_FMT_S16, 1.0},  // amr_nb 8000 mono
      {"c.mpg", 0, 0, -1, 1.0},  // as the file has it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TFFDecoder d;
    // The desired format must be set before LoadFile, because the tests only ever set it before
    // loading.
    d.DesireAudioChannels = c.channels;
    d.DesireAudioSampleRate = c.rate;
    d.DesireAudioSampleFormat = c.fmt;
    ASSERT_TRUE(d.LoadFile(Files[c.file]));
    const TStreamInfo& as = d.FileStreamInfo().Streams[d.FirstAudioStreamIndex()];
    const int wantCh = c.channels ? c.channels : as.Channels;
    const int wantRate = c.rate ? c.rate : as.SampleRate;
    TWaveInfo w;
    int64_t samples = 0, nextTs = -1;
    std::vector<int16_t> s16;
    while (d.DecodeAudio(w)) {
      ASSERT_EQ(w.Channels, wantCh);
      ASSERT_EQ(w.SampleRate, wantRate);
      // The buffer must be packed: samples × channels × bytes per sample. For example, 1024 stereo
      // s16 samples make 4096 bytes.
      ASSERT_EQ(w.BufferSize, w.Samples * wantCh * av_get_bytes_per_sample(AVSampleFormat(w.SampleFormat)));
      if (c.fmt >= 0) {
        ASSERT_EQ(w.SampleFormat, c.fmt);
      }
      EXPECT_FALSE(av_sample_fmt_is_planar(AVSampleFormat(w.SampleFormat)));
      if (nextTs >= 0) {
        EXPECT_NEAR(double(w.TimeStamp), double(nextTs), 2.0) << "blocks follow each other";
      }
      // Where the next block should start: 1024 samples at 44100 Hz put it 23219 µs later.
      nextTs = w.TimeStamp + int64_t(w.Samples) * 1000000 / wantRate;
      // Only s16 blocks are gathered for the power check. The float output of tone.wav is counted
      // but not kept.
      if (w.SampleFormat == AV_SAMPLE_FMT_S16) {
        const int16_t* p = reinterpret_cast<const int16_t*>(w.Buffer);
        s16.insert(s16.end(), p, p + w.Samples * wantCh);
      }
      samples += w.Samples;
    }
    EXPECT_TRUE(d.Eof());
    // The 0.08 s tolerance allows for encoder priming and padding at the ends of the compressed
    // tracks.
    EXPECT_NEAR(double(samples) / wantRate, c.seconds, 0.08);
    if (wantCh == 2 && !s16.empty()) {
      // A mean square above 1e5 means an RMS amplitude of about 316, which is well above silence.
      EXPECT_GT(Power(s16, 2, 0), 1e5) << "sound, not silence";
      // Within 1% of each other, so mono sources such as b.avi must come out with the sound on
      // both channels.
      EXPECT_NEAR(Power(s16, 2, 0), Power(s16, 2, 1), Power(s16, 2, 0) * 0.01) << "both channels carry it";
    }
  }
}

TEST_F(DecoderFiles, ChosenAudioTrack) {
  TFFDecoder d;
  d.DesireAudioSampleFormat = AV_SAMPLE_FMT_S16;
  ASSERT_TRUE(d.LoadFile(Files["two.mkv"]));
  ASSERT_EQ(d.AudioStreamCount(), 2);
  EXPECT_EQ(d.SubtitleStreamCount(), 1);
  EXPECT_EQ(d.FileStreamInfo().Streams[3].Kind, TStreamKind::Subtitle);
  EXPECT_EQ(d.FileStreamInfo().Streams[2].Language, QStringLiteral("fra"));
  // An index that is not an audio stream is refused.
  EXPECT_FALSE(d.SetAudioStream(0)) << "stream 0 is the video";
  // Stream 2 is the stereo 48000 Hz track.
  ASSERT_TRUE(d.SetAudioStream(2));
  TWaveInfo w;
  ASSERT_TRUE(d.DecodeAudio(w));
  EXPECT_EQ(w.Channels, 2);
  EXPECT_EQ(w.SampleRate, 48000);
}

TEST_F(DecoderFiles, VideoAndAudioFromOneDecoder) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(Files["a.mp4"]));
  int frames = 0;
  int64_t samples = 0;
  TWaveInfo w;
  bool v = true, a = true;
  // Alternates video and audio calls on one decoder. Each side stops at its first false, and the
  // && keeps a finished side from being called again.
  while (v || a) {
    if (v && (v = d.Decode())) ++frames;
    if (a && (a = d.DecodeAudio(w))) samples += w.Samples;
  }
  // 25 fps for one second.
  EXPECT_EQ(frames, 25);
  EXPECT_NEAR(double(samples) / 44100, 1.0, 0.05);
}

TEST_F(DecoderFiles, SeekMovesVideoAndAudio) {
  for (const char* name : {"a.mp4", "c.mpg", "b.avi"}) {
    SCOPED_TRACE(name);
    TFFDecoder d;
    d.DesireAudioChannels = 2;
    d.DesireAudioSampleRate = 44100;
    d.DesireAudioSampleFormat = AV_SAMPLE_FMT_S16;
    ASSERT_TRUE(d.LoadFile(Files[name]));
    // One frame's length, from stream 0, which is video in all three files.
    const double frame = 1e6 / d.FileStreamInfo().Streams[0].FrameRate;
    // Seek takes microseconds: 600000 is 0.6 s.
    ASSERT_TRUE(d.Seek(600000));
    ASSERT_TRUE(d.Decode());
    EXPECT_NEAR(double(d.FrameTime()), 600000.0, frame);
    TWaveInfo w;
    ASSERT_TRUE(d.DecodeAudio(w));
    // Audio only has to land within 30 ms, because its blocks are coarser than video frames.
    EXPECT_NEAR(double(w.TimeStamp), 600000.0, 30000.0);
    // to the end and back to the start, as a looping music file does
    while (d.DecodeAudio(w)) {
    }
    while (d.Decode()) {
    }
    // A seek after both streams reached the end must make decoding possible again.
    ASSERT_TRUE(d.Seek(0));
    ASSERT_TRUE(d.Decode());
    EXPECT_LT(d.FrameTime(), frame);
    ASSERT_TRUE(d.DecodeAudio(w));
    EXPECT_LT(w.TimeStamp, 30000);
  }
}

TEST_F(DecoderFiles, DeinterlacedFramesKeepCountAndSize) {
  TFFDecoder d;
  d.Deinterlace = true;
  ASSERT_TRUE(d.LoadFile(Files["inter.mpg"]));
  int n = 0;
  int64_t last = -1;
  QImage bmp;
  while (d.Decode()) {
    ASSERT_TRUE(d.CopyToBitmap(bmp));
    EXPECT_EQ(bmp.size(), QSize(64, 48));
    // Times must rise strictly from frame to frame.
    EXPECT_GT(d.FrameTime(), last);
    last = d.FrameTime();
    ++n;
  }
  TFFDecoder plain;
  ASSERT_TRUE(plain.LoadFile(Files["inter.mpg"]));
  int m = 0;
  while (plain.Decode()) ++m;
  // Deinterlacing must neither add nor drop frames compared with a plain decode.
  EXPECT_EQ(n, m);
  EXPECT_GT(n, 5);
}

TEST_F(DecoderFiles, StillPictureIsImage2) {
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(Files["still.png"]));
  EXPECT_EQ(d.FormatName(), QStringLiteral("image2"));
  EXPECT_EQ(d.VideoStreamCount(), 1);
  int n = 0;
  while (d.Decode()) ++n;
  EXPECT_EQ(n, 1);
  // a picture whose name holds a pattern character is still that one file
  QString odd = Dir->filePath(QStringLiteral("still%d.png"));
  // The name holds %d, which the image2 demuxer could read as a number pattern; the load must
  // still open this single file.
  ASSERT_TRUE(QFile::copy(Files["still.png"], odd));
  ASSERT_TRUE(d.LoadFile(odd)) << d.LastErrMsg().toStdString();
  EXPECT_EQ(d.FormatName(), QStringLiteral("image2"));
  EXPECT_TRUE(d.Decode());
  QImage bmp;
  // GetVideoFirstFrame is a free function that needs no loaded decoder.
  ASSERT_TRUE(GetVideoFirstFrame(bmp, Files["still.png"]));
  EXPECT_EQ(bmp.size(), QSize(64, 48));
}

TEST_F(DecoderFiles, FirstFramesOnSeveralThreads) {
  // the thumbnail loaders probe files side by side
  const char* names[] = {"a.mp4", "b.avi", "c.mpg", "d.webm", "two.mkv", "still.png", "cut.mp4", "tone.wav"};
  std::vector<std::thread> threads;
  std::atomic<int> good{0}, bad{0};
  // Two rounds of eight names start 16 threads at once.
  for (int round = 0; round < 2; ++round)
    for (const char* n : names) {
      QString file = Files[n];
      // The path is captured by value, since the loop variable changes. The counters are shared
      // atomics, captured by reference.
      threads.emplace_back([file, &good, &bad] {
        QImage bmp;
        (GetVideoFirstFrame(bmp, file) && !bmp.isNull() ? good : bad)++;
      });
    }
  for (auto& t : threads) t.join();
  // Six files yield a picture in each round, giving 12. cut.mp4 and tone.wav fail in both rounds,
  // giving 4.
  EXPECT_EQ(good.load(), 12);
  EXPECT_EQ(bad.load(), 4);
}

TEST_F(DecoderFiles, BadInputsFailCleanly) {
  struct Case {
    const char* file;
    bool opens;  // the container may open; decoding must still fail or end
  } cases[] = {{"cut.mp4", false}, {"text.mp4", false}, {"missing.mp4", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // missing.mp4 is not in Files. Checking with count avoids operator[] inserting an empty entry,
    // and builds a path that does not exist.
    QString file = Files.count(c.file) ? Files[c.file] : Dir->filePath(QString::fromLatin1(c.file));
    TFFDecoder d;
    EXPECT_FALSE(d.LoadFile(file));
    EXPECT_FALSE(d.LastErrMsg().isEmpty());
    EXPECT_FALSE(d.FileLoaded());
    EXPECT_FALSE(d.Decode());
    TWaveInfo w;
    EXPECT_FALSE(d.DecodeAudio(w));
    EXPECT_FALSE(d.Seek(0));
    // The image starts non-null, so the later isNull check shows that a failed call clears it.
    QImage bmp(8, 8, QImage::Format_RGB32);
    QString err;
    EXPECT_FALSE(GetVideoFirstFrame(bmp, file, &err));
    EXPECT_TRUE(bmp.isNull());
    EXPECT_FALSE(err.isEmpty());
  }
  // audio only: no first frame, and the reason says so
  QImage bmp;
  QString err;
  EXPECT_FALSE(GetVideoFirstFrame(bmp, Files["tone.wav"], &err));
  EXPECT_TRUE(err.contains(QStringLiteral("no video"))) << err.toStdString();
  // a failed load leaves the decoder usable for the next file
  TFFDecoder d;
  // A failed load followed by a good one on the same object: the second must succeed and decode.
  EXPECT_FALSE(d.LoadFile(Files["text.mp4"]));
  EXPECT_TRUE(d.LoadFile(Files["a.mp4"]));
  EXPECT_TRUE(d.Decode());
}

TEST_F(DecoderFiles, TruncatedStreamEndsWithoutCrash) {
  // a stream format that opens with its tail missing: decode what is there
  QFile src(Files["c.mpg"]);
  ASSERT_TRUE(src.open(QIODevice::ReadOnly));
  QByteArray b = src.readAll();
  QString half = Dir->filePath(QStringLiteral("half.mpg"));
  QFile out(half);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // Keeps the first half of c.mpg. An MPEG program stream needs no index at its end, so the cut
  // file still opens.
  out.write(b.left(b.size() / 2));
  out.close();
  TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(half));
  int n = 0;
  while (d.Decode()) ++n;
  EXPECT_GT(n, 0);
  TWaveInfo w;
  while (d.DecodeAudio(w)) {
  }
  EXPECT_TRUE(d.Eof());
}

TEST(DecoderLavfi, OpensAForcedFormat) {
  TFFDecoder d;
  // The second argument forces the input format. With lavfi, the "file name" is the filter graph
  // itself.
  ASSERT_TRUE(d.LoadFile(QStringLiteral("testsrc=size=64x48:rate=10:duration=1"), QStringLiteral("lavfi")))
      << d.LastErrMsg().toStdString();
  int n = 0;
  while (d.Decode()) ++n;
  // 10 fps for one second.
  EXPECT_EQ(n, 10);
  EXPECT_EQ(d.ForcedFormatName(), QStringLiteral("lavfi"));
  // An unknown forced format fails, and the error message names it.
  EXPECT_FALSE(d.LoadFile(QStringLiteral("x"), QStringLiteral("no_such_format")));
  EXPECT_TRUE(d.LastErrMsg().contains(QStringLiteral("no_such_format")));
}

}  // namespace
