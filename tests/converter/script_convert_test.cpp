// Items that go through the converter's scripts, converted for real: the
// writer makes the script, the engine opens it, and the output has the
// duration, size and streams the item asks for.
#include <QProcess>

#include "converter/core/Probe.h"
#include "converter/core/ScriptWriter.h"
#include "converter/core/Subtitles.h"
#include "tests/media/encoder_support_test.h"
#include "tests/script/vobsub_fixture.h"

namespace {

using namespace zentor;

// Output options shared by every conversion in the first file, both the engine's and, split on
// spaces, the ffmpeg tool's; every expected width, height and duration below is measured after
// these options.
const QString kOut = "-c:v libx264 -preset ultrafast -c:a aac";

// The fixture makes its sources once per suite in one temporary folder; the tests only read them,
// or copy them under new names, so their order does not matter.
class ScriptConvert : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder is created before anything else because Make, Out and the per-test `copies`
    // member all build paths from `dir`.
    dir = new QTemporaryDir();
    clip = Make("clip.mp4", enctest::PictureAndTone("testsrc=size=320x240:rate=25:duration=4",
                                                    "sine=frequency=440:sample_rate=44100:duration=4"));
    big = Make("big.mp4", enctest::PictureAndTone("testsrc=size=640x480:rate=30:duration=1",
                                                  "sine=frequency=660:sample_rate=48000:duration=1"));
    // A plain blue picture with no sound, so that red subtitle text or a white bitmap shows up
    // clearly against it.
    blue = Make("blue.mp4", {"-f", "lavfi", "-i", "color=c=blue:size=320x240:rate=25:duration=2", "-c:v",
                             "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    // One picture and two sounds: stream 1 is the 440 Hz tone at 44100 Hz and stream 2 the 880 Hz
    // tone at 48000 Hz, so the sample rate in the output tells which track was used.
    twoTracks = Make("two.mkv",
                     {"-f",      "lavfi",     "-i",       "testsrc=size=320x240:rate=25:duration=2",
                      "-f",      "lavfi",     "-i",       "sine=frequency=440:sample_rate=44100:duration=2",
                      "-f",      "lavfi",     "-i",       "sine=frequency=880:sample_rate=48000:duration=2",
                      "-map",    "0",         "-map",     "1",
                      "-map",    "2",         "-c:v",     "libx264",
                      "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                      "-c:a",    "aac"});
    // The pan filter copies the one mono tone into all six channels, so a down-mix that keeps any
    // of them is audible.
    surround =
        Make("surround.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi",
                              "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-af",
                              "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:v", "libx264", "-preset",
                              "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
  }
  static void TearDownTestSuite() { delete dir; }
  static QString Make(const QString& name, const QStringList& args) {
    return enctest::FfmpegMake(dir->path() + "/" + name, args);
  }
  // Describes a source the way the writer reads it; the display ratio of 1.333 and a 320x240 mp4
  // profile are fixed for every item, and `channels` is narrowed to uint8_t.
  static TOutFileSet Item(const QString& file, int w, int h, double fps, int channels, int rate = 44100) {
    TOutFileSet o;
    o.FileName = file;
    o.IFP_VideoWidth = w, o.IFP_VideoHeight = h, o.IFP_VideoFrameRate = fps;
    o.IFP_InputChannels = uint8_t(channels), o.IFP_AudioSampleRate = rate;
    o.IFP_DisplayAspectRatio = "1.333";
    o.ProfileStr = "C||K||T||mp4||0&MP4@320*240&libx264&25&1000&44100&aac&2&128+";
    return o;
  }
  TScriptContext Ctx() {
    TScriptContext c;
    c.ProgramFolder = dir->path() + "/prog/";
    c.TempFolder = dir->path() + "/tmp/";
    // Captures `this` so that every script writer call copies subtitle styles through this test's
    // own `copies`.
    c.SetStyleFile = [this](const TOutFileSet& o, int mode) { return copies.SetStyleFile(o, mode); };
    return c;
  }
  static QString Out(const QString& name) { return dir->path() + "/" + name; }
  // Converts a script and answers ffprobe's view of the output.
  static QJsonObject Convert(const QString& script, const QString& out) {
    EXPECT_FALSE(script.isEmpty());
    // Runs the engine on the script as its one input with kOut as the output options; the probe
    // that follows reads the written file.
    enctest::Convert({script}, {""}, out, kOut);
    return enctest::Probe(out);
  }
  // Reads the duration of the first video stream that the probe answer holds, as a number of
  // seconds.
  static double VideoSeconds(const QJsonObject& p) {
    return enctest::ProbeStream(p, "video")["duration"].toString().toDouble();
  }

  static inline QTemporaryDir* dir = nullptr;
  static inline QString clip, big, blue, twoTracks, surround;
  // The in-class initializer reads the static `dir`, which works only because SetUpTestSuite has
  // set it before any fixture object is built.
  TSubtitleCopies copies{dir->path() + "/tmp/"};
  TScriptNames names;
};

TEST_F(ScriptConvert, MergeOfThreeParts) {
  // The merged item's 320x240 at 25 fps and 44100 Hz is the format every part must be brought to.
  TOutFileSet merged = Item("", 320, 240, 25, 2);
  std::vector<std::unique_ptr<TMyRec>> parts;
  // The middle part differs in size, frame rate and sample rate from the outer two, so the checks
  // below prove it was converted to the merged item's format.
  for (const auto& [file, w, h, fps, rate] : {std::tuple{clip, 320, 240, 25.0, 44100},
                                              {big, 640, 480, 30.0, 48000},
                                              {clip, 320, 240, 25.0, 44100}}) {
    auto r = std::make_unique<TMyRec>();
    r->OutFileSet = std::make_unique<TOutFileSet>(Item(file, w, h, fps, 2, rate));
    parts.push_back(std::move(r));
  }
  TMyRec m;
  m.OutFileSet = std::make_unique<TOutFileSet>(merged);
  QString err;
  const QString script =
      WriteMergeScript(m, {parts[0].get(), parts[1].get(), parts[2].get()}, Ctx(), names, &err);
  ASSERT_FALSE(script.isEmpty()) << err.toStdString();
  const QJsonObject p = Convert(script, Out("merged.mp4"));
  const QJsonObject v = enctest::ProbeStream(p, "video");
  EXPECT_EQ(v["width"].toInt(), 320);
  EXPECT_EQ(v["height"].toInt(), 240);
  // 4 s + 1 s + 4 s gives 9 s; 0.041 allows about one frame at 25 fps.
  EXPECT_NEAR(VideoSeconds(p), 9.0, 0.041);
  EXPECT_EQ(enctest::ProbeStream(p, "audio")["sample_rate"].toString(), "44100");
}

TEST_F(ScriptConvert, TrimmedItemWithTwoKeptClips) {
  TMyRec item;
  item.InputFileName = clip;
  item.OutFileSet = std::make_unique<TOutFileSet>(Item(clip, 320, 240, 25, 2));
  std::vector<std::unique_ptr<TMyRec>> kept;
  // Selection bounds are in microseconds, so these pairs keep 0.5–1.5 s and 2–3 s of the 4 s clip.
  for (auto [a, b] : {std::pair{500000, 1500000}, {2000000, 3000000}}) {
    auto k = std::make_unique<TMyRec>();
    k->OutFileSet = std::make_unique<TOutFileSet>(Item(clip, 320, 240, 25, 2));
    k->OutFileSet->trcPreviewSelStart = a, k->OutFileSet->trcPreviewSelEnd = b;
    kept.push_back(std::move(k));
  }
  QString err;
  const QString script = WriteTrimScript(item, {kept[0].get(), kept[1].get()}, Ctx(), names, &err);
  ASSERT_FALSE(script.isEmpty()) << err.toStdString();
  // Frames 12-38 and 50-75: 27 + 26 frames.
  const QJsonObject p = Convert(script, Out("trimmed.mp4"));
  // 53 frames at 25 fps is 2.12 s.
  EXPECT_NEAR(VideoSeconds(p), 53 / 25.0, 0.041);
  EXPECT_FALSE(enctest::ProbeStream(p, "audio").isEmpty());
}

TEST_F(ScriptConvert, CropWithBarsAndAutomaticPad) {
  TOutFileSet crop = Item(clip, 320, 240, 25, 2);
  crop.chkCropChecked = true;
  // Left 3, top 5, right 4, bottom 6: the writer crops 4 from each side and 6 from top and bottom,
  // then adds bars of 3 and 5.
  crop.edtCropLeftText = "3", crop.edtCropTopText = "5", crop.edtCropRightText = "4",
  crop.edtCropBottomText = "6";
  QString err;
  QJsonObject v =
      enctest::ProbeStream(Convert(WriteItemScript(crop, Ctx(), names, &err), Out("crop.mp4")), "video");
  // crop(4,6,312,228) with bars of 3 and 5 is 318x238; the script's last
  // line then takes the width down to a multiple of 4.
  EXPECT_EQ(v["width"].toInt(), 316);
  EXPECT_EQ(v["height"].toInt(), 238);
  // A 4:3 input padded to a square profile's shape.
  TOutFileSet pad = Item(big, 640, 480, 30, 2);
  pad.ProfileStr = "C||K||T||mp4||0&MP4@320*320&libx264&25&1000&44100&aac&2&128+";
  // Mode 1 asks for black bars; the 640x480 frame is brought to the square shape by 80-pixel bars
  // above and below, giving 640x640.
  pad.AutoPadBlackBarOrCropLeftRight = 1;
  const QJsonObject p = Convert(WriteItemScript(pad, Ctx(), names, &err), Out("pad.mp4"));
  v = enctest::ProbeStream(p, "video");
  EXPECT_EQ(v["width"].toInt(), 640);
  EXPECT_EQ(v["height"].toInt(), 640);
  // The writer sets this mark on the item itself, so it is read from `pad` after the script was
  // written.
  EXPECT_TRUE(pad.hasAutoPadBlackBar);
  EXPECT_NEAR(VideoSeconds(p), 1.0, 0.041);
}

TEST_F(ScriptConvert, BurntInSubtitleShowsItsText) {
  const QString srt = Out("talk.srt");
  QFile f(srt);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1\n00:00:00,000 --> 00:00:02,000\nHELLO\n");
  f.close();
  TOutFileSet o = Item(blue, 320, 240, 25, 0);
  // Track index -2 means no audio, as the source has none.
  o.IFP_AudioTrackIndex = -2;
  o.SubtitleEnabled = true;
  o.SubtitleFile = srt;
  o.SubtitleEncoding = 1;
  o.SubtitleFontSize = 40;
  o.btnPrimaryColourValue = 0x0000FF;  // red
  QString err;
  const QString out = Out("subbed.mp4");
  Convert(WriteItemScript(o, Ctx(), names, &err), out);
  const QImage frame = enctest::DecodeFrame(out, 10);
  ASSERT_FALSE(frame.isNull());
  // Counts strongly red, weakly blue pixels in the lower half of frame 10 (0.4 s, inside the cue's
  // 0–2 s); the blue background alone gives none.
  int red = 0;
  for (int y = frame.height() / 2; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const QRgb p = frame.pixel(x, y);
      if (qRed(p) > 180 && qBlue(p) < 90) ++red;
    }
  EXPECT_GT(red, 100);
}

// A subtitle whose name holds characters of the script, option and filter
// syntax is drawn from that file; nothing of its name becomes filter text.
TEST_F(ScriptConvert, SubtitleNamedWithSyntaxCharactersIsDrawn) {
  // The name holds a quote, apostrophes, a colon, a comma, brackets, a semicolon, an equals sign
  // and a backslash.
  const QString ass = Out("it's \"q\" a:b,c [1];x=y\\z.ass");
  QFile f(ass);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A complete ASS file whose Default style draws red 48-point text at the bottom, so the same
  // pixel count as the SRT test works.
  f.write(
      "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
      "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
      "Alignment, "
      "MarginL, MarginR, MarginV, Encoding\n"
      "Style: Default,Arial,48,&H000000FF,&H000000FF,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,2,10,10,"
      "10,1\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
      "Dialogue: 0,0:00:00.00,0:00:02.00,Default,,0,0,0,,HELLO\n");
  f.close();
  TOutFileSet o = Item(blue, 320, 240, 25, 0);
  o.IFP_AudioTrackIndex = -2;
  o.SubtitleEnabled = true;
  o.SubtitleFile = ass;
  QString err;
  const QString out = Out("named.mp4");
  Convert(WriteItemScript(o, Ctx(), names, &err), out);
  const QImage frame = enctest::DecodeFrame(out, 10);
  ASSERT_FALSE(frame.isNull()) << err.toStdString();
  int red = 0;
  for (int y = frame.height() / 2; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      red += qRed(frame.pixel(x, y)) > 180 && qBlue(frame.pixel(x, y)) < 90;
  EXPECT_GT(red, 100);
}

TEST_F(ScriptConvert, BurntInPictureSubtitleShowsItsBitmap) {
  // A VobSub pair beside the source, found as the item's subtitle: a white
  // box over the left half of a 720x576 canvas from 0.2 s to 1.0 s.
  const QString source = Out("vob.mp4");
  ASSERT_TRUE(QFile::copy(blue, source));
  vobtest::Pair pair;
  pair.height = 576;
  // Start 200 ms, end 1000 ms; at 25 fps frame 2 (0.08 s) comes before it, frame 12 (0.48 s)
  // inside it and frame 40 (1.6 s) after it, which are the three frames checked below.
  pair.boxes = {{200, 1000, QRect(0, 0, 360, 576), 0}};
  ASSERT_TRUE(vobtest::WritePair(Out("vob"), pair));
  TOutFileSet o = Item(source, 320, 240, 25, 0);
  o.IFP_AudioTrackIndex = -2;
  o.SubtitleEnabled = true;
  // Only the source path is given; the subtitle must be found as the .sub beside it.
  o.SubtitleFile = FindSubtitleBesideFile(source);
  ASSERT_EQ(o.SubtitleFile, Out("vob.sub"));
  QString err;
  const QString out = Out("vobsubbed.mp4");
  Convert(WriteItemScript(o, Ctx(), names, &err), out);
  for (const auto& [index, shown] : std::vector<std::pair<int, bool>>{{2, false}, {12, true}, {40, false}}) {
    const QImage frame = enctest::DecodeFrame(out, index);
    ASSERT_FALSE(frame.isNull());
    int white = 0, blueRight = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) {
        const QRgb p = frame.pixel(x, y);
        // The 720-wide box's left half is scaled to about the left 160 of 320 columns, so columns
        // below 150 should be white while it shows and columns above 170 stay blue in every frame.
        if (x < 150) white += qGray(p) > 220;
        if (x > 170) blueRight += qBlue(p) > 180 && qRed(p) < 60;
      }
    // 150 * 240 * 9 / 10 = 32400, that is 90% of the checked 150-column strip of a 240-row frame.
    EXPECT_EQ(white > 150 * 240 * 9 / 10, shown) << "frame " << index << ": " << white;
    EXPECT_GT(blueRight, 150 * 240 * 9 / 10) << "frame " << index;
  }
}

TEST_F(ScriptConvert, ChosenTrackAndSurroundDownMix) {
  TOutFileSet second = Item(twoTracks, 320, 240, 25, 2, 48000);
  // Index 2 is the 48000 Hz tone; the 48000 in the output proves that track, not the first, was
  // taken.
  second.IFP_AudioTrackIndex = 2;
  QString err;
  QJsonObject p = Convert(WriteItemScript(second, Ctx(), names, &err), Out("second.mp4"));
  EXPECT_EQ(enctest::ProbeStream(p, "audio")["sample_rate"].toString(), "48000");
  EXPECT_NEAR(VideoSeconds(p), 2.0, 0.041);

  TOutFileSet six = Item(surround, 320, 240, 25, 6, 48000);
  // Six input channels make the script down-mix; the output must be stereo.
  p = Convert(WriteItemScript(six, Ctx(), names, &err), Out("stereo.mp4"));
  EXPECT_EQ(enctest::ProbeStream(p, "audio")["channels"].toInt(), 2);
  int channels = 0, rate = 0;
  const auto samples = enctest::DecodeAudio(Out("stereo.mp4"), channels, rate);
  // A loud channel 0 shows the down-mix kept the tone rather than producing silence.
  EXPECT_GT(enctest::Rms(samples, channels, 0), 1000);
}

TEST_F(ScriptConvert, BrokenSourceFailsItsTask) {
  const QString broken = Out("broken.mp4");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // 560 bytes of text that no demuxer reads as media.
  f.write(QByteArray("no movie here ").repeated(40));
  f.close();
  TOutFileSet o = Item(broken, 320, 240, 25, 2);
  QString err;
  const QString script = WriteItemScript(o, Ctx(), names, &err);
  nv::TFFEncoder e;
  nv::TInputOptions io;
  // The failure shows when the engine adds the task: a negative result and a message naming the
  // source file.
  EXPECT_LT(e.AddTask(script, io), 0);
  EXPECT_NE(e.LastErrMsg().indexOf("broken.mp4"), -1) << e.LastErrMsg().toStdString();
}

TEST_F(ScriptConvert, SoundStoredBeforePicturesIsKept) {
  // Sound first (as flv and remuxed mkv files have it): the item's script
  // keeps the whole picture and the whole sound.
  for (const char* name : {"audio_first.mkv", "audio_first.flv"}) {
    SCOPED_TRACE(name);
    const QString in = Make(name, enctest::PictureAndTone("testsrc=size=320x240:rate=25:duration=3",
                                                          "sine=frequency=440:sample_rate=44100:duration=3") +
                                      QStringList{"-map", "1:a", "-map", "0:v"});
    TOutFileSet o = Item(in, 320, 240, 25, 2);
    QString err;
    const QJsonObject p = Convert(WriteItemScript(o, Ctx(), names, &err), Out("sound_first.mp4"));
    EXPECT_NEAR(VideoSeconds(p), 3.0, 0.041);
    // Audio is allowed 0.05 s, a little more than video, since AAC frames do not end exactly on 3
    // s.
    EXPECT_NEAR(enctest::ProbeStream(p, "audio")["duration"].toString().toDouble(), 3.0, 0.05);
  }
}

// What a user sees of a file: its streams, the picture as shown and how long it runs.
struct Seen {
  QString streams, size;
  double seconds = 0;
};

// Builds a text such as "v:h264,a:aac/44100" from the stream list, and the first video stream's
// size as it is displayed.
Seen Look(const QString& file) {
  const QJsonObject p = enctest::Probe(file);
  Seen s;
  for (const auto& v : p["streams"].toArray()) {
    const QJsonObject st = v.toObject();
    s.streams += (s.streams.isEmpty() ? "" : ",") + st["codec_type"].toString().left(1) + ":" +
                 st["codec_name"].toString() +
                 (st["codec_type"] == "audio" ? "/" + st["sample_rate"].toString() : "");
    if (st["codec_type"] != "video" || !s.size.isEmpty()) continue;
    int w = st["width"].toInt(), h = st["height"].toInt();
    for (const auto& sd : st["side_data_list"].toArray())
      if (std::abs(sd.toObject()["rotation"].toInt()) % 180 == 90) std::swap(w, h);
    s.size = QString("%1x%2").arg(w).arg(h);
  }
  s.seconds = enctest::ProbeDuration(p);
  return s;
}

// Files as users bring them, converted by the engine and by the ffmpeg tool
// with the same output options: the same streams, the same picture as shown
// and the same length.
TEST_F(ScriptConvert, UsersFilesConvertAsTheFfmpegToolConvertsThem) {
  const QString srt = Out("lines.srt");
  QFile f(srt);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1\n00:00:00,500 --> 00:00:01,500\nHELLO\n");
  f.close();
  const QStringList pic = {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2"};
  const QStringList tone = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2"};
  const QStringList tone2 = {"-f", "lavfi", "-i", "sine=frequency=880:sample_rate=48000:duration=2"};
  // Ends with "-pix_fmt" so each case appends its own pixel format after it.
  const QStringList h264 = {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-pix_fmt"};
  struct Case {
    QString name;
    QStringList args;
    QString rotate = {};  // a phone's turn, written as its stream is copied
  };
  const std::vector<Case> cases = {
      {"audio_first.mkv",
       pic + tone + QStringList{"-map", "1:a", "-map", "0:v"} + h264 + QStringList{"yuv420p"}},
      {"two_audio.mkv", pic + tone + tone2 + QStringList{"-map", "0", "-map", "1", "-map", "2"} + h264 +
                            QStringList{"yuv420p"}},
      {"with_srt.mkv", pic + tone +
                           QStringList{"-i", srt, "-map", "0", "-map", "1", "-map", "2", "-c:s", "srt"} +
                           h264 + QStringList{"yuv420p"}},
      {"phone90.mp4", pic + tone + h264 + QStringList{"yuv420p"}, "90"},
      {"phone270.mp4", pic + tone + h264 + QStringList{"yuv420p"}, "270"},
      {"ten_bit.mkv", pic + tone + h264 + QStringList{"yuv420p10le"}},
      {"four22.mkv", pic + tone + h264 + QStringList{"yuv422p"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    QString in = Make(c.name, c.args);
    if (!c.rotate.isEmpty())
      in = Make("turned_" + c.name, {"-i", in, "-c", "copy", "-metadata:s:v:0", "rotate=" + c.rotate});
    const QString ours = Out("nv_" + c.name + ".mp4"), tool = Out("ff_" + c.name + ".mp4");
    enctest::Convert({in}, {""}, ours, kOut);
    // The ffmpeg tool's result is the reference both engine outputs are compared with.
    enctest::FfmpegMake(tool, QStringList{"-i", in} + kOut.split(' '));
    const Seen a = Look(ours), b = Look(tool);
    EXPECT_EQ(a.streams.toStdString(), b.streams.toStdString());
    EXPECT_EQ(a.size.toStdString(), b.size.toStdString());
    EXPECT_NEAR(a.seconds, b.seconds, 0.1);
    // The same picture, turned the same way.
    const QImage shown = enctest::DecodeFrame(tool, 10);
    // Apart measures how far two frames differ; under 8 counts as the same picture.
    EXPECT_LT(enctest::Apart(enctest::DecodeFrame(ours, 10), shown), 8);
    // The script Zentor writes for the file with a subtitle burnt in: the
    // picture as shown, as long as the file.
    TOutFileSet o;
    o.FileName = in;
    // Unlike Item, this fills the item from the real file, so the script sees the case's actual
    // streams, rotation and pixel format.
    GetMediaInfo(in, &o);
    o.ProfileStr = "C||K||T||mp4||0&MP4@320*240&libx264&25&1000&44100&aac&2&128+";
    o.SubtitleEnabled = true;
    o.SubtitleFile = srt;
    o.SubtitleEncoding = 1;
    QString err;
    const QString script = WriteItemScript(o, Ctx(), names, &err);
    ASSERT_FALSE(script.isEmpty()) << err.toStdString();
    // The scripted output must match the tool's streams, shown size and length too, even with the
    // subtitle burnt in.
    const QString scripted = Out("avs_" + c.name + ".mp4");
    enctest::Convert({script}, {""}, scripted, kOut);
    const Seen s = Look(scripted);
    EXPECT_EQ(s.streams.toStdString(), b.streams.toStdString());
    EXPECT_EQ(s.size.toStdString(), b.size.toStdString());
    EXPECT_NEAR(s.seconds, b.seconds, 0.1);
    EXPECT_LT(enctest::Apart(enctest::DecodeFrame(scripted, 10), shown), 8);
  }
}

}  // namespace
