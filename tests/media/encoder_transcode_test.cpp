// Transcodes tiny generated clips and checks the results with ffprobe and libav.
#include "encoder_support_test.h"
#include "platform/media/decoder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace enctest;

namespace {

// Deriving from ClipSuite means every test here shares one temporary folder and the 160x120, 2 s,
// stereo clip `src`, made once for the suite. Files written by one test stay in that folder until
// the suite ends.
class Transcode : public ClipSuite {};

// One expected outcome per container. The codec names are as ffprobe reports them, fps is compared
// within 0.5, and every output should last within 0.3 s of the 2 s source.
struct Case {
  const char* file;
  const char* options;
  const char* vcodec;
  const char* acodec;
  int width, height;
  double fps;
  int channels;
  int rate;
};

// Each case converts `src`, then reads the result twice: first with ffprobe, then with the suite's
// own TFFDecoder. Both readers must agree with the case.
TEST_F(Transcode, ContainersAndCodecs) {
  // The DVD and DV targets pick their own codecs, 720x576 size and 48000 Hz, so their expected
  // values come from the target, not the source. In the AVI case, "-r 15" makes the expected rate
  // 15 instead of the source's 25.
  const Case cases[] = {
      {"a.mp4", "-c:v libx264 -preset veryfast -crf 28 -c:a aac -b:a 96k -async 1", "h264", "aac", 160, 120,
       25, 2, 44100},
      {"b.avi", "-c:v libxvid -b:v 300k -c:a libmp3lame -b:a 64k -r 15", "mpeg4", "mp3", 160, 120, 15, 2,
       44100},
      {"c.3gp", "-c:v h263 -s 176*144 -c:a libopencore_amrnb -ac 1 -ar 8000 -b:a 12.2k", "h263", "amr_nb",
       176, 144, 25, 1, 8000},
      {"d.mpg", "-target pal-dvd", "mpeg2video", "ac3", 720, 576, 25, 2, 48000},
      {"e.webm", "-c:v libvpx -b:v 200k -c:a libvorbis -s 128x96", "vp8", "vorbis", 128, 96, 25, 2, 44100},
      {"f.dv", "-target pal-dv", "dvvideo", "pcm_s16le", 720, 576, 25, 2, 48000},
  };
  for (const Case& c : cases) {
    // The trace names the file in every failure message. An ASSERT failure below still ends the
    // whole test, so the cases after it are not run.
    SCOPED_TRACE(c.file);
    QString out = Out(c.file);
    // Convert's result is ignored here because Convert already records a failure when task 0 does
    // not finish cleanly.
    Convert({src}, {""}, out, c.options);
    QJsonObject p = Probe(out);
    // ProbeStream answers an empty object when no stream of that type exists. A missing stream
    // therefore shows up as an empty codec name and a width of 0.
    QJsonObject v = ProbeStream(p, "video"), a = ProbeStream(p, "audio");
    EXPECT_EQ(v["codec_name"].toString(), c.vcodec);
    EXPECT_EQ(a["codec_name"].toString(), c.acodec);
    EXPECT_EQ(v["width"].toInt(), c.width);
    EXPECT_EQ(v["height"].toInt(), c.height);
    // avg_frame_rate is a fraction text; Rate divides it, so "15/1" gives 15.0.
    EXPECT_NEAR(Rate(v["avg_frame_rate"].toString()), c.fps, 0.5);
    EXPECT_EQ(a["channels"].toInt(), c.channels);
    // ffprobe gives sample_rate as a JSON string, unlike channels, which is why it goes through
    // toString before toInt.
    EXPECT_EQ(a["sample_rate"].toString().toInt(), c.rate);
    EXPECT_NEAR(ProbeDuration(p), 2.0, 0.3);
    // The suite's own decoder reads the same.
    nv::TFFDecoder d;
    ASSERT_TRUE(d.LoadFile(out)) << d.LastErrMsg().toStdString();
    ASSERT_EQ(d.VideoStreamCount(), 1);
    ASSERT_EQ(d.AudioStreamCount(), 1);
    // Streams is indexed by the decoder's own first-video index, so this reads the one video
    // stream counted above.
    const nv::TStreamInfo& vs = d.FileStreamInfo().Streams[d.FirstVideoStreamIndex()];
    EXPECT_EQ(vs.Width, c.width);
    EXPECT_EQ(vs.Height, c.height);
    EXPECT_NEAR(vs.FrameRate, c.fps, 0.5);
    EXPECT_EQ(d.FileStreamInfo().Streams[d.FirstAudioStreamIndex()].Channels, c.channels);
    // The decoder's Duration is in microseconds; for example, 2000000 divided by 1e6 gives the 2.0
    // s expected.
    EXPECT_NEAR(d.Duration() / 1e6, 2.0, 0.3);
    QImage frame;
    int64_t ts = -1;
    // Decoding one frame proves the output can be decoded, not just probed. The size check below
    // compares the decoded picture against the case's width and height.
    ASSERT_TRUE(d.DecodeVideo(frame, ts));
    EXPECT_EQ(frame.size(), QSize(c.width, c.height));
  }
}

// The option texts keep their stray leading, trailing and doubled blanks on purpose, since the
// option parser must cope with them.
TEST_F(Transcode, ConverterOptionTextsAsWritten) {
  // Whole option texts as the converter writes them, blanks and all: the
  // always-present deinterlacer is replaced by a later filter chain, an
  // audio-only output ignores the picture options, a target is overridden
  // by the size that follows it.
  struct Text {
    const char* file;
    const char* options;
    const char* vcodec;
    int width;
    const char* acodec;
    int rate;
  };
  // For conv.mp3 the expected video codec is "" and the width 0. With no video stream,
  // ProbeStream's empty object yields exactly those values. For conv.mpg, the 176 width comes from
  // the "-s" that follows the VCD target.
  const Text texts[] = {
      {"conv.avi",
       " -b:v 800k -b:a 128k -c:v mpeg4 -tag:v DIVX -vstrict unofficial -s 160x120 -filter:v yadif"
       " -ac 2 -ar 44100 -r 25.000 -c:a libmp3lame -vf \"hflip,hue=b=0.5:s=1.2\"  -aspect 1.333 -sn  "
       "-pix_fmt rgb32",
       "mpeg4", 160, "mp3", 44100},
      {"conv.mp3",
       " -vol 256 -b:a 128k -s 160x120 -filter:v yadif -vn -f mp3 -ac 2 -ar 22050 -r 25 -c:a libmp3lame  -sn"
       " -sample_fmt s16p",
       "", 0, "mp3", 22050},
      {"conv.mp4",
       " -b:v 800k -b:a 128k -vprofile main  -level 31 -s 320x240 -filter:v yadif -f ipod -ac 2 -ar 44100"
       " -r 25 -c:a aac -astrict experimental -c:v libx264 -threads 2  -map 0 -sn -async 1 ",
       "h264", 320, "aac", 44100},
      {"conv.mpg", " -b:v 1150k -b:a 224k -target pal-vcd -r 25 -s 176x144 -filter:v yadif -sn", "mpeg1video",
       176, "mp2", 44100},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.file);
    QString out = Out(t.file);
    Convert({src}, {""}, out, t.options);
    QJsonObject p = Probe(out);
    QJsonObject v = ProbeStream(p, "video"), a = ProbeStream(p, "audio");
    EXPECT_EQ(v["codec_name"].toString(), t.vcodec);
    EXPECT_EQ(v["width"].toInt(), t.width);
    EXPECT_EQ(a["codec_name"].toString(), t.acodec);
    EXPECT_EQ(a["sample_rate"].toString().toInt(), t.rate);
    EXPECT_NEAR(ProbeDuration(p), 2.0, 0.3);
  }
  // The mirrored picture: the left edge of the test pattern is now on the right.
  QImage first = DecodeFrame(Out("conv.avi"), 0), orig = DecodeFrame(src, 0);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(orig.isNull());
  double mirrored = 0, same = 0;
  // Row 60 is the middle of the 120-line picture, and only green is compared. For x = 0, output
  // column 159 is measured against source column 0 ("mirrored"), and output column 0 against
  // source column 0 ("same").
  for (int x = 0; x < 160; ++x) {
    mirrored += std::abs(qGreen(first.pixel(159 - x, 60)) - qGreen(orig.pixel(x, 60)));
    same += std::abs(qGreen(first.pixel(x, 60)) - qGreen(orig.pixel(x, 60)));
  }
  // The mirrored difference must be under a third of the unmirrored one. The hue and brightness
  // change alters the values, but the flip must still clearly dominate.
  EXPECT_LT(mirrored * 3, same);
  // The "-vprofile main" in the conv.mp4 text must survive into the stream's profile.
  EXPECT_EQ(ProbeStream(Probe(Out("conv.mp4")), "video")["profile"].toString(), "Main");
}

// "-t 00:00:00.800" on the output: 0.8 s at 25 fps is 20 frames. The last progress report must
// give that length as the run's total.
TEST_F(Transcode, LengthOptionEndsTheRunAndIsTheTotal) {
  QString out = Out("cut.mp4");
  RunResult r = Convert({src}, {""}, out, "-t 00:00:00.800 -c:v libx264 -preset ultrafast -c:a aac");
  QJsonObject p = Probe(out);
  EXPECT_NEAR(ProbeDuration(p), 0.8, 0.1);
  EXPECT_EQ(ProbeStream(p, "video")["nb_frames"].toString().toInt(), 20);
  ASSERT_FALSE(r.progress.empty());
  // Progress durations are in microseconds, so 0.8 s is 800000. CurrentDuration may differ by up
  // to 50 ms, and CurrentSize must show bytes were written.
  EXPECT_EQ(r.progress.back().TotalDuration, 800000);
  EXPECT_NEAR(double(r.progress.back().CurrentDuration), 800000, 50000);
  EXPECT_GT(r.progress.back().CurrentSize, 0);
}

// "-ss 0.5 -t 1" here are input options, so the output holds 1 s of the 2 s clip; "-an" drops the
// sound.
TEST_F(Transcode, InputStartAndLength) {
  QString out = Out("mid.mp4");
  Convert({src}, {"-ss 0.5 -t 1"}, out, "-c:v libx264 -preset ultrafast -an");
  QJsonObject p = Probe(out);
  EXPECT_NEAR(ProbeDuration(p), 1.0, 0.1);
  EXPECT_TRUE(ProbeStream(p, "audio").isEmpty());
  // The same cut given on the output side.
  QString late = Out("late.mp4");
  // "-ss 1.5" on the output side of the 2 s clip leaves 0.5 s. At 25 fps that is 12.5 frames,
  // hence 12 ± 1.
  Convert({src}, {""}, late, "-ss 1.5 -c:v libx264 -preset ultrafast -c:a aac");
  QJsonObject q = Probe(late);
  EXPECT_NEAR(ProbeDuration(q), 0.5, 0.1);
  EXPECT_NEAR(ProbeStream(q, "video")["nb_frames"].toString().toInt(), 12, 1);
}

// The first conversion builds a Matroska file with three mapped lavfi inputs. Because "-ac:a 2"
// applies to both audio tracks, only their sample rates, 22050 and 48000, tell them apart in the
// check below.
TEST_F(Transcode, MapPicksTheSecondAudioTrack) {
  // Track 0 is mono 22050 Hz, track 1 stereo 48000 Hz: the output tells them apart.
  QString two = Out("two.mkv");
  Convert({"testsrc=size=64x48:rate=10:duration=1", "sine=frequency=300:sample_rate=22050:duration=1",
           "sine=frequency=900:sample_rate=48000:duration=1"},
          {"-f lavfi", "-f lavfi", "-f lavfi"}, two,
          "-map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast -c:a aac -ac:a 2");
  // The second audio track must exist before the next conversion is asked to pick it.
  ASSERT_FALSE(ProbeStream(Probe(two), "audio", 1).isEmpty());
  QString out = Out("second.mp4");
  // "0:a:1" is the second audio stream of input 0, the 48000 Hz one. Exactly one audio stream may
  // come out.
  Convert({two}, {""}, out, "-map 0:v -map 0:a:1 -c:v libx264 -preset ultrafast -c:a aac");
  QJsonObject p = Probe(out);
  QJsonObject a = ProbeStream(p, "audio");
  EXPECT_EQ(a["sample_rate"].toString().toInt(), 48000);
  EXPECT_TRUE(ProbeStream(p, "audio", 1).isEmpty());
}

// "-vol" takes 256 as unchanged level, so 512 doubles each sample. The RMS ratio of the left
// channel must then be 2 ± 0.05.
TEST_F(Transcode, VolumeOptionDoublesTheLevel) {
  QString plain = Out("plain.wav"), loud = Out("loud.wav");
  QString tone = "sine=frequency=440:sample_rate=44100:duration=1";
  Convert({tone}, {"-f lavfi"}, plain, "-c:a pcm_s16le");
  Convert({tone}, {"-f lavfi"}, loud, "-c:a pcm_s16le -vol 512");
  int ch = 0, rate = 0;
  std::vector<int16_t> pa = DecodeAudio(plain, ch, rate);
  double a = Rms(pa, ch, 0);
  std::vector<int16_t> pb = DecodeAudio(loud, ch, rate);
  double b = Rms(pb, ch, 0);
  // A level above 100 proves the tone is really there, so the ratio below is not one of two
  // near-silent values.
  ASSERT_GT(a, 100);
  EXPECT_NEAR(b / a, 2.0, 0.05);
}

// The output hook gets each frame as an ARGB32 image and paints a red 40x40 square at 20..59.
// "-crf 0" keeps the colour close enough to check.
TEST_F(Transcode, OutputHookPaintsIntoTheVideo) {
  nv::TFFEncoder e;
  nv::TInputOptions io;
  ASSERT_GE(e.AddTask(src, io), 0);
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -preset ultrafast -crf 0 -an";
  oo.VideoOutputHook = true;
  ASSERT_EQ(e.SetOutput(0, Out("hook.mp4"), oo), 0);
  std::vector<int64_t> pts;
  e.OnVideoOutputHook = [&](nv::TFFEncoder*, nv::THookInfo* h) {
    // An ASSERT inside the hook leaves only the hook call, not the test. The pts count below still
    // catches missing calls.
    ASSERT_EQ(h->Bitmap->format(), QImage::Format_ARGB32);
    for (int y = 20; y < 60; ++y)
      for (int x = 20; x < 60; ++x) h->Bitmap->setPixel(x, y, qRgb(255, 0, 0));
    pts.push_back(h->PTS);
  };
  RunResult r = RunToEnd(e);
  ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished);
  // A 2 s source at 25 fps gives 50 hook calls. PTS is in microseconds, so the second frame is at
  // 1/25 s = 40000.
  ASSERT_EQ(pts.size(), 50u);
  EXPECT_EQ(pts[1], 40000);
  QImage f = DecodeFrame(Out("hook.mp4"), 10);
  ASSERT_FALSE(f.isNull());
  // (40, 40) is the centre of the painted square in decoded frame 10.
  QRgb c = f.pixel(40, 40);
  EXPECT_GT(qRed(c), 220);
  EXPECT_LT(qGreen(c), 40);
  EXPECT_LT(qBlue(c), 40);
}

// The input hook runs on decoded frames before "-s 80x60" scales them. It sees 160x120, and its
// blue fill must still show after scaling.
TEST_F(Transcode, InputHookSeesDecodedFrames) {
  nv::TFFEncoder e;
  nv::TInputOptions io;
  ASSERT_GE(e.AddTask(src, io), 0);
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -preset ultrafast -crf 0 -an -s 80x60";
  oo.VideoInputHook = true;
  ASSERT_EQ(e.SetOutput(0, Out("inhook.mp4"), oo), 0);
  int calls = 0;
  QSize seen;
  e.OnVideoInputHook = [&](nv::TFFEncoder*, nv::THookInfo* h) {
    seen = h->Bitmap->size();
    h->Bitmap->fill(qRgb(0, 0, 255));
    ++calls;
  };
  RunResult r = RunToEnd(e);
  ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished);
  EXPECT_EQ(calls, 50);
  EXPECT_EQ(seen, QSize(160, 120));  // before scaling
  QImage f = DecodeFrame(Out("inhook.mp4"), 3);
  ASSERT_EQ(f.size(), QSize(80, 60));
  // (40, 30) is the centre of the 80x60 output frame.
  EXPECT_GT(qBlue(f.pixel(40, 30)), 220);
}

// The audio hook gets interleaved signed 16-bit stereo. `size` is in bytes, so each stereo pair
// takes 4 bytes; a 4096-byte block holds 1024 pairs, and even indexes are the left samples.
TEST_F(Transcode, AudioHookMutesTheLeftChannel) {
  for (const char* codec : {"aac", "libmp3lame"}) {
    SCOPED_TRACE(codec);
    nv::TFFEncoder e;
    nv::TInputOptions io;
    ASSERT_GE(e.AddTask(src, io), 0);
    nv::TOutputOptions oo;
    oo.Options = QString("-vn -c:a %1 -b:a 128k").arg(codec);
    oo.AudioOutputHook = true;
    // A name starting with 'a' (aac) gets an .m4a file; libmp3lame gets .mp3.
    QString out = Out(QString("mute_%1.%2").arg(codec, codec[0] == 'a' ? "m4a" : "mp3"));
    ASSERT_EQ(e.SetOutput(0, out, oo), 0);
    int badFormat = 0;
    e.OnAudioOutputHook = [&](nv::TFFEncoder*, int, int64_t, void* data, int size, int, int channels,
                              int fmt) {
      // Calls in any other layout are counted, not changed, so a mismatch shows as badFormat
      // instead of corrupted sound.
      if (channels != 2 || fmt != nv::kHookSampleS16) {
        ++badFormat;
        return;
      }
      int16_t* s = static_cast<int16_t*>(data);
      for (int i = 0; i < size / 4; ++i) s[2 * i] = 0;
    };
    RunResult r = RunToEnd(e);
    ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished);
    EXPECT_EQ(badFormat, 0);
    int ch, rate;
    std::vector<int16_t> pcm = DecodeAudio(out, ch, rate);
    ASSERT_EQ(ch, 2);
    // The left channel must be near silence and the right must keep the tone, after a lossy encode
    // in both codecs.
    EXPECT_LT(Rms(pcm, 2, 0), 30);
    EXPECT_GT(Rms(pcm, 2, 1), 1000);
  }
}

// With join set, the second input (96x64, 1 s, 48000 Hz mono) is appended to the first. The output
// takes the first input's picture size, sample rate and channels.
TEST_F(Transcode, JoinScalesLaterInputsToTheFirst) {
  // Smaller picture, other sample rate, one channel: all made like the first.
  QString other = MakeClip(dir->path(), "other.mp4", 96, 64, 1.0,
                           "-c:v libx264 -preset ultrafast -c:a aac -ar 48000 -ac 1");
  QString out = Out("joined.mp4");
  Convert({src, other}, {"", ""}, out, "-c:v libx264 -preset ultrafast -c:a aac", nullptr, true);
  QJsonObject p = Probe(out);
  EXPECT_EQ(ProbeStream(p, "video")["width"].toInt(), 160);
  EXPECT_EQ(ProbeStream(p, "video")["height"].toInt(), 120);
  // 2 s plus 1 s gives 3 s, and at 25 fps that is about 75 frames.
  EXPECT_NEAR(ProbeDuration(p), 3.0, 0.2);
  EXPECT_NEAR(ProbeStream(p, "video")["nb_frames"].toString().toInt(), 75, 2);
  QJsonObject a = ProbeStream(p, "audio");
  EXPECT_EQ(a["sample_rate"].toString().toInt(), 44100);
  EXPECT_EQ(a["channels"].toInt(), 2);
  EXPECT_NEAR(a["duration"].toString().toDouble(), 3.0, 0.2);
  // The second part is there, scaled: frame 60 is the small clip's picture at full size.
  QImage late = DecodeFrame(out, 60);
  EXPECT_EQ(late.size(), QSize(160, 120));
}

// "-re" reads the lavfi source at its own pace, so the 1.2 s run takes about that long in real
// time. That leaves room to pause it part-way.
TEST_F(Transcode, PauseAndResume) {
  nv::TFFEncoder e;
  nv::TInputOptions io;
  io.Options = "-f lavfi -re";
  ASSERT_GE(e.AddTask("testsrc=size=64x48:rate=25:duration=1.2", io), 0);
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -preset ultrafast";
  ASSERT_EQ(e.SetOutput(0, Out("paused.mp4"), oo), 0);
  RunResult r;
  e.OnTerminate = [&](nv::TFFEncoder*, const nv::TTerminateInfo& t) {
    r.terms.push_back(t);
    r.ended = r.ended || t.TaskIndex < 0;
  };
  int frames = 0;
  e.OnVideoOutputHook = nullptr;
  e.OnProgress = [&](nv::TFFEncoder*, const nv::TProgressInfo& p) { frames = p.FrameNumber; };
  e.ProgressInterval = 20;
  ASSERT_TRUE(e.Start(1));
  // Pausing waits until a few frames have been reported, so the run has really started.
  ASSERT_TRUE(WaitFor([&] { return frames > 2; }, 10000));
  e.Pause();
  EXPECT_TRUE(e.Paused());
  // After a 100 ms settling wait, at most one more frame may be reported during the next 300 ms of
  // pause. No end event may arrive in that time.
  Wait(100);  // let a frame in flight settle
  int held = frames;
  Wait(300);
  EXPECT_LE(frames - held, 1);
  EXPECT_FALSE(r.ended);
  e.Resume();
  EXPECT_FALSE(e.Paused());
  ASSERT_TRUE(WaitFor([&] { return r.ended; }, 20000));
  ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished);
  // 1.2 s at 25 fps is 30 frames: pausing must neither drop nor repeat any.
  EXPECT_EQ(ProbeStream(Probe(Out("paused.mp4")), "video")["nb_frames"].toString().toInt(), 30);
}

// Three unreadable inputs: the first half of `src`, a text file named .mp4, and a path that does
// not exist. Each must be refused by AddTask with a message.
TEST_F(Transcode, BadInputsFailWithAMessage) {
  // A file cut in half (its index at the end is lost), and text named .mp4.
  QFile in(src);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  QFile half(Out("half.mp4"));
  ASSERT_TRUE(half.open(QIODevice::WriteOnly));
  half.write(bytes.left(bytes.size() / 2));
  half.close();
  QFile text(Out("notes.mp4"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("just some words, not a video\n");
  text.close();
  for (const QString& f : {Out("half.mp4"), Out("notes.mp4"), Out("missing.mp4")}) {
    nv::TFFEncoder e;
    nv::TInputOptions io;
    EXPECT_LT(e.AddTask(f, io), 0) << f.toStdString();
    EXPECT_FALSE(e.LastErrMsg().isEmpty());
  }
}

// Each name holds a "%" that must not be read as a sequence pattern. Each picture must open as
// format "image2" and give a single-frame AVI; the same output name is reused every round.
TEST_F(Transcode, PicturesOpenByTheirOwnNameAsImageFiles) {
  // Still pictures are image files (as the decoder reports them), and a "%d"
  // in a name is part of the name, not a numbered sequence.
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(Qt::red);
  for (const char* name : {"pic.png", "pic%d.png", "100%.jpg", "shot%03d.bmp"}) {
    SCOPED_TRACE(name);
    QString f = Out(name);
    ASSERT_TRUE(img.save(f));
    nv::TFFEncoder e;
    nv::TInputOptions io;
    ASSERT_GE(e.AddTask(f, io), 0) << e.LastErrMsg().toStdString();
    EXPECT_EQ(e.InputFormatName(0), "image2");
    nv::TOutputOptions oo;
    oo.Options = "-c:v mpeg4";
    QString out = Out("still.avi");
    ASSERT_EQ(e.SetOutput(0, out, oo), 0) << e.LastErrMsg().toStdString();
    RunResult r = RunToEnd(e);
    ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished);
    EXPECT_EQ(ProbeStream(Probe(out), "video")["nb_frames"].toString().toInt(), 1);
  }
}

// Each bad option text must fail in SetOutput, with the quoted words in the message, and must
// leave no output file behind.
TEST_F(Transcode, BadOutputOptionsFailAndCreateNothing) {
  struct Bad {
    const char* options;
    const char* words;
  };
  const Bad bad[] = {
      {"-frobnicate 3", "Unrecognized option 'frobnicate'"},
      {"-c:v nosuchcodec", "not available"},
      {"-c:v libx264 -b:v fast", "Invalid value"},
      {"-c:a aac -c:v aac", "not a video encoder"},
      {"-vf \"scale=10:10,nosuchfilter\"", "Invalid video filter"},
      {"-map 3", "Invalid input index"},
      {"-map 0:a:5", "matches no streams"},
      {"-c:v libx264 -g", "Missing argument"},
      {"-vn -an", "no stream"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.options);
    nv::TFFEncoder e;
    nv::TInputOptions io;
    ASSERT_GE(e.AddTask(src, io), 0);
    nv::TOutputOptions oo;
    oo.Options = b.options;
    QString out = Out("never.mp4");
    EXPECT_LT(e.SetOutput(0, out, oo), 0);
    EXPECT_TRUE(e.LastErrMsg().contains(b.words)) << e.LastErrMsg().toStdString();
    EXPECT_FALSE(QFile::exists(out));
  }
  // The input itself is never the output.
  nv::TFFEncoder e;
  nv::TInputOptions io;
  ASSERT_GE(e.AddTask(src, io), 0);
  nv::TOutputOptions oo;
  QFileInfo before(src);
  // "./src.mp4" is a different text that names the same file as `src`. It must still be recognised
  // as the input, and the input's size must stay unchanged.
  EXPECT_LT(e.SetOutput(0, QDir(dir->path()).filePath("./src.mp4"), oo), 0);
  EXPECT_TRUE(e.LastErrMsg().contains("also an input"));
  EXPECT_EQ(QFileInfo(src).size(), before.size());
  // The program removes a task whose set-up failed: the encoder then has none.
  e.RemoveTask(0);
  EXPECT_EQ(e.TaskCount(), 0);
  EXPECT_EQ(e.AddTask(src, io), 0);
  EXPECT_EQ(e.AddTask(src, io), 1);
  e.RemoveTask(0);  // not the last one: the other keeps its index
  EXPECT_EQ(e.TaskCount(), 2);
  EXPECT_EQ(e.Task(0), nullptr);
  EXPECT_NE(e.Task(1), nullptr);
}

// AddTask already reads the input, as the info text with its size shows, but SetOutput must not
// create the output file before the run.
TEST_F(Transcode, SetOutputWritesNothingUntilTheRun) {
  nv::TFFEncoder e;
  nv::TInputOptions io;
  ASSERT_GE(e.AddTask(src, io), 0);
  EXPECT_TRUE(e.InputFileInfo(0).contains("160x120")) << e.InputFileInfo(0).toStdString();
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -preset ultrafast -t 0.2";
  QString out = Out("later.mp4");
  ASSERT_EQ(e.SetOutput(0, out, oo), 0);
  EXPECT_FALSE(QFile::exists(out));
  RunResult r = RunToEnd(e);
  EXPECT_TRUE(QFile::exists(out));
  // One run with one task gives exactly two terminate events: task 0, then the final one with
  // index -1.
  ASSERT_EQ(r.terms.size(), 2u);
  EXPECT_EQ(r.terms.back().TaskIndex, -1);
  EXPECT_TRUE(r.terms.back().Finished);
}

// The odd 81x61 size only fails when the encoder opens during the run. So SetOutput succeeds, and
// the failure must arrive in task 0's terminate event with a message.
TEST_F(Transcode, RunFailureIsReportedAndLeavesNoFile) {
  // libx264 refuses odd frame sizes when it opens; the task must fail, not pretend.
  nv::TFFEncoder e;
  nv::TInputOptions io;
  ASSERT_GE(e.AddTask(src, io), 0);
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -s 81x61 -pix_fmt yuv420p";
  QString out = Out("odd.mp4");
  ASSERT_EQ(e.SetOutput(0, out, oo), 0);
  RunResult r = RunToEnd(e);
  ASSERT_TRUE(r.Task(0));
  EXPECT_TRUE(r.Task(0)->Exception);
  EXPECT_FALSE(r.Task(0)->Finished);
  EXPECT_FALSE(r.Task(0)->ExceptionMsg.isEmpty());
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_EQ(r.terms.back().TaskIndex, -1);
  // The final event must not report success when a task failed.
  EXPECT_FALSE(r.terms.back().Finished) << "the end of all tasks does not claim a failed one finished";
}

// If making the device node is refused here, the test is skipped rather than failed.
TEST_F(Transcode, WriteFailureKeepsWhatIsNoPlainFile) {
  // An output that is a device (here a private copy of the "full" device) fails
  // on the first write; the failure is reported and the device stays.
  QString full = Out("full.mp4");
  if (mknod(QFile::encodeName(full).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  nv::TFFEncoder e;
  nv::TInputOptions io;
  ASSERT_GE(e.AddTask(src, io), 0);
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -preset ultrafast -c:a aac";
  ASSERT_EQ(e.SetOutput(0, full, oo), 0);
  RunResult r = RunToEnd(e);
  ASSERT_TRUE(r.Task(0));
  EXPECT_TRUE(r.Task(0)->Exception);
  EXPECT_FALSE(r.Task(0)->Finished);
  struct stat st {};
  // The output path must still exist after the failed run; the test removes the node itself
  // afterwards.
  EXPECT_EQ(stat(QFile::encodeName(full).constData(), &st), 0);
  QFile::remove(full);
}

// The previewer factory is set for the whole program, not per encoder. It is reset after the run
// so later tests get the default.
TEST_F(Transcode, PreviewFramesReachThePreviewer) {
  QObject page;
  int shown = 0;
  nv::TFFEncoder::SetPreviewerFactory([&](QObject* pg, const QString& fn, nv::TTabSheetShowHide ev) {
    auto* p = new nv::TPreviewer(pg, fn, ev);
    QObject::connect(p, &nv::TPreviewer::frameShown, [&](const QImage& img, int, qint64) {
      // Only 160x120 frames count, the size of `src`, since "-an" leaves video only.
      if (img.size() == QSize(160, 120)) ++shown;
    });
    return p;
  });
  nv::TFFEncoder e;
  e.Preview = true;
  e.PreviewInterval = 0;
  nv::TInputOptions io;
  ASSERT_GE(e.AddTask(src, io), 0);
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -preset ultrafast -an";
  ASSERT_EQ(e.SetOutput(0, Out("preview.mp4"), oo), 0);
  // The page is set on the task after SetOutput and before the run. The previewer factory is
  // handed a page object, here this one.
  e.Task(0)->FPagectrl = &page;
  RunResult r = RunToEnd(e);
  // A short wait lets preview frames still queued as events reach the counter.
  Wait(50);
  nv::TFFEncoder::SetPreviewerFactory(nullptr);
  EXPECT_TRUE(r.Task(0) && r.Task(0)->Finished);
  EXPECT_GT(shown, 0);
}

}  // namespace

namespace {

// The script reader is set for the whole program. It either answers a lavfi graph text or sets
// `err` and answers an empty text.
TEST(Scripts, ScriptInputsOpenThroughTheReader) {
  QTemporaryDir dir;
  nv::TFFEncoder::SetScriptReader([](const QString& file, QString* err) -> QString {
    if (file.contains("broken")) {
      *err = "line 3: unknown function";
      return QString();
    }
    return "testsrc=size=64x48:rate=10:duration=0.5 [out0]; sine=frequency=300:duration=0.5 [out1]";
  });
  nv::TFFEncoder e;
  nv::TInputOptions io;
  // Any name containing "broken" makes the reader fail, and its message must reach LastErrMsg.
  EXPECT_LT(e.AddTask(dir.path() + "/broken.avs", io), 0);
  EXPECT_TRUE(e.LastErrMsg().contains("line 3: unknown function"));
  // After the refused script, the next task still gets index 0, so a failed AddTask keeps no task.
  // The upper-case ".AVS" name must also go through the reader.
  ASSERT_EQ(e.AddTask(dir.path() + "/~temp1.AVS", io), 0);
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -preset ultrafast -c:a aac";
  QString out = dir.path() + "/script.mp4";
  ASSERT_EQ(e.SetOutput(0, out, oo), 0) << e.LastErrMsg().toStdString();
  RunResult r = RunToEnd(e);
  // The reader is reset before the asserts below, so a failing check cannot leave it installed for
  // later tests.
  nv::TFFEncoder::SetScriptReader(nullptr);
  ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished);
  QJsonObject p = Probe(out);
  // The graph's 0.5 s at 10 fps gives 5 frames, and its sine source must give an audio stream.
  EXPECT_EQ(ProbeStream(p, "video")["nb_frames"].toString().toInt(), 5);
  EXPECT_FALSE(ProbeStream(p, "audio").isEmpty());
}

}  // namespace
