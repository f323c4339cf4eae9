// Scripts opened by the engine like any input: the graph runs, the output
// has the frames, size and sound the script describes, and a script whose
// source is broken fails its task with the reason.
#include <QFile>
#include <QTextStream>

#include "platform/media/decoder.h"
#include "platform/media/input_open.h"
#include "platform/script/script.h"
#include "tests/media/encoder_support_test.h"
#include "tests/script/script_suite.h"

namespace {

// Each test below writes a script into the shared folder, runs it through the engine and then
// probes or decodes the result. Seconds gives the probed duration of a file, which the tests
// compare with the length the script should keep.
class ScriptOpen : public scripttest::ScriptSuite {
 protected:
  static double Seconds(const QString& file) { return enctest::ProbeDuration(enctest::Probe(file)); }
};

// Each iteration copies the clip to an awkward name and reads it through DirectShowSource. The
// conversion must keep the whole clip, checked as about 2 seconds, for every name.
TEST_F(ScriptOpen, FileNamesWithSyntaxCharactersOpen) {
  // Each name holds characters of the script, option or graph syntax.
  const QStringList names = {"quote\"d.mp4",     "it's.mp4",      "co:lon.mp4",
                             "com,ma [1];x.mp4", "new\nline.mp4", "back\\slash .mp4"};
  for (const QString& n : names) {
    const QString copy = Out(n);
    // ASSERT ends the test at the first name that cannot be copied, so no later name is tried
    // against a missing file.
    ASSERT_TRUE(QFile::copy(src, copy)) << n.toStdString();
    // Lit quotes the path as a script string literal, so quotes, backslashes and the newline in
    // the name reach the source unchanged.
    const QString avs =
        WriteScript("names.avs", "clip=DirectShowSource(" + Lit(copy) +
                                     ",fps=25.000,convertfps=true,timeout = 30000)\nreturn clip");
    const QString out = Out("names.mp4");
    // Removing the previous name's output means a conversion that writes nothing cannot pass on a
    // stale file.
    QFile::remove(out);
    enctest::Convert({avs}, {""}, out, "-c:v libx264 -preset ultrafast -c:a aac");
    EXPECT_NEAR(Seconds(out), 2.0, 0.1) << n.toStdString();
  }
}

// Trim keeps both end frames: Trim(clip1,5,14) is 10 frames and Trim(clip1,30,44) is 15, so 25
// frames at fps 25 give 1.0 s, within one frame (0.041 s). The crop leaves 152x108, and the
// borders add 3+3 and 5+5, giving 158x118.
TEST_F(ScriptOpen, TrimsJoinCropAndBorders) {
  const QString avs =
      WriteScript("trim.avs", "clip1=DirectShowSource(" + Lit(src) +
                                  ",fps=25.000,convertfps=true,timeout = 30000)\n"
                                  "clip2=Trim(clip1,5,14)\nclip3=clip2 + Trim(clip1,30,44)\n"
                                  "clip3=clip3.crop(4,6,152,108).AddBorders(3,5,3,5)\nreturn clip3");
  const QString out = Out("trim.mp4");
  enctest::Convert({avs}, {""}, out, "-c:v libx264 -preset ultrafast -c:a aac");
  const QJsonObject p = enctest::Probe(out);
  const QJsonObject v = enctest::ProbeStream(p, "video");
  EXPECT_EQ(v["width"].toInt(), 158);
  EXPECT_EQ(v["height"].toInt(), 118);
  EXPECT_NEAR(v["duration"].toString().toDouble(), 1.0, 0.041);
  // The sound must survive both the trims and the join.
  EXPECT_FALSE(enctest::ProbeStream(p, "audio").isEmpty());
}

// The test expects TextSub to take its style from the file named after the subtitle plus ".style".
// That style sets PrimaryColour &H000000FF, which is red in the ASS &HAABBGGRR order, and
// alignment 2, which places the text at the bottom centre.
TEST_F(ScriptOpen, TextSubtitleIsDrawnWithItsStyle) {
  const QString srt = Out("1.srt");
  QFile f(srt);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1\n00:00:00,000 --> 00:00:05,000\nHELLO WORLD\n");
  f.close();
  QFile style(srt + ".style");
  ASSERT_TRUE(style.open(QIODevice::WriteOnly));
  style.write(
      "[Script Info]\nScriptType: v4.00+\nPlayResX: 160\nPlayResY: 120\n[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
      "Italic, "
      "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
      "MarginL, "
      "MarginR, MarginV, Encoding\n"
      "Style: "
      "Default,Tahoma,30,&H000000FF,&H0000ffff,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,2,20,20,10,"
      "1\n");
  style.close();
  const QString plain = Out("plain.mkv"), subbed = Out("subbed.mkv");
  // Both clips are encoded losslessly with ffv1, so every pixel outside the text must match
  // exactly.
  enctest::Convert({WriteScript("p.avs", "FFVideoSource(" + Lit(src) + ")")}, {""}, plain, "-c:v ffv1");
  enctest::Convert(
      {WriteScript("s.avs", "c=FFVideoSource(" + Lit(src) + ")\nc=TextSub(c," + Lit(srt) + ")\nreturn c")},
      {""}, subbed, "-c:v ffv1");
  // Frame 10 falls inside the cue that runs from 0 to 5 seconds.
  const QImage a = enctest::DecodeFrame(plain, 10), b = enctest::DecodeFrame(subbed, 10);
  ASSERT_FALSE(a.isNull());
  ASSERT_EQ(a.size(), b.size());
  // Red text pixels in the lower part, nothing changed at the top.
  int red = 0, topChanged = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = b.pixel(x, y), q = a.pixel(x, y);
      // A pixel counts as text only if it lies below the middle, is strongly red and differs from
      // the plain frame.
      if (y > a.height() / 2 && qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60 && p != q) ++red;
      if (y < a.height() / 3 && p != q) ++topChanged;
    }
  // Each check prints the other count, so a failure shows both numbers.
  EXPECT_GT(red, 50) << topChanged;
  EXPECT_EQ(topChanged, 0) << red;
}

// A subtitle's text is read in the code page of its style's character set
// (a file that starts with a byte-order mark stays Unicode): drawn, it is
// the same picture as the text written in UTF-8.
TEST_F(ScriptOpen, TextSubtitleIsReadInItsStyleCharset) {
  auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // The helper writes one cue with the given text and a style whose last field, Encoding, is the
  // charset. It then encodes through TextSub and returns frame 10.
  auto subtitled = [&](const QString& name, const QByteArray& text, int charset) {
    const QString srt = Out(name + ".srt");
    // A leading byte-order mark stays at the start of the file.
    const QByteArray bom = text.startsWith("\xEF\xBB\xBF") ? text.left(3) : QByteArray();
    write(srt, bom + "1\n00:00:00,000 --> 00:00:05,000\n" + text.mid(bom.size()) + "\n");
    write(
        srt + ".style",
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 160\nPlayResY: 120\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
        "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
        "Alignment, MarginL, MarginR, MarginV, Encoding\n"
        "Style: Default,Tahoma,36,&H00FFFFFF,&H0000ffff,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,2,"
        "10,10,10," +
            QByteArray::number(charset) + "\n");
    const QString out = Out(name + ".mkv");
    enctest::Convert({WriteScript(name + ".avs", "c=FFVideoSource(" + Lit(src) + ")\nc=TextSub(c," +
                                                     Lit(srt) + ")\nreturn c")},
                     {""}, out, "-c:v ffv1");
    return enctest::DecodeFrame(out, 10);
  };
  struct Case {
    const char* name;
    QByteArray bytes;
    int charset;
    const char* utf8;
  };
  // Each case holds its text in a legacy code page together with that page's charset number, and
  // the same text in UTF-8. In the "bom" case the bytes are UTF-8 behind a byte-order mark, even
  // though the style says charset 136, so the mark must win.
  const Case cases[] = {
      {"russian", "\xCF\xD0\xC8\xC2\xC5\xD2", 204, "ПРИВЕТ"},
      {"greek", "\xC3\xC5\xC9\xC1", 161, "ΓΕΙΑ"},
      {"big5", "\xA4\xA4\xA4\xE5", 136, "中文"},
      {"bom", "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87", 136, "中文"},
  };
  const QString plainOut = Out("nosub.mkv");
  enctest::Convert({WriteScript("nosub.avs", "FFVideoSource(" + Lit(src) + ")")}, {""}, plainOut,
                   "-c:v ffv1");
  const QImage plain = enctest::DecodeFrame(plainOut, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference image is the UTF-8 text drawn with charset 1.
    const QImage want = subtitled(QStringLiteral("%1_utf8").arg(c.name), c.utf8, 1);
    const QImage got = subtitled(QString::fromLatin1(c.name), c.bytes, c.charset);
    ASSERT_FALSE(want.isNull());
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(plain.size(), want.size());
    // differ must be zero for every pixel. drawn must exceed 100 so that two blank frames, with no
    // text rendered at all, cannot pass as equal.
    int differ = 0, drawn = 0;
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x) {
        differ += got.pixel(x, y) != want.pixel(x, y);
        drawn += plain.pixel(x, y) != want.pixel(x, y);
      }
    EXPECT_GT(drawn, 100) << "the text is drawn";
    EXPECT_EQ(differ, 0);
  }
}

// The border is computed from the clip's own size. Upright at 120x160 it is 160-120-40 = 0, so the
// size stays 120x160. If the clip were still 160x120, the border would be 120-160-40 = -80, which
// is refused.
TEST_F(ScriptOpen, APhonesTurnedPictureComesUpright) {
  // Stored 160x120 with the phone's 90-degree turn: the script's clip, its
  // size and its pictures are the upright 120x160 ones, as the file shows.
  const QString turned = Out("turned.mp4");
  // The streams are copied as they are, and only a rotate tag is added to the video.
  enctest::FfmpegMake(turned, {"-i", src, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
  const QString avs = WriteScript("turned.avs", "c=DirectShowSource(" + Lit(turned) +
                                                    ",fps=25.000,convertfps=true)\n"
                                                    "return c.AddBorders(0,0,0,Height(c)-Width(c)-40)");
  const QString out = Out("turned_out.mp4");
  enctest::Convert({avs}, {""}, out, "-c:v libx264 -preset ultrafast -c:a aac");
  const QJsonObject v = enctest::ProbeStream(enctest::Probe(out), "video");
  EXPECT_EQ(v["width"].toInt(), 120);
  EXPECT_EQ(v["height"].toInt(), 160);
  const QImage made = enctest::DecodeFrame(out, 10);
  // The file as the engine shows it (turned upright).
  nv::TFFDecoder file;
  QImage shown;
  ASSERT_TRUE(file.LoadFile(turned));
  // Eleven decodes (i = 0..10) leave frame 10 in the decoder, the same index DecodeFrame takes
  // from the output.
  for (int i = 0; i <= 10; ++i) ASSERT_TRUE(file.Decode());
  ASSERT_TRUE(file.CopyToBitmap(shown));
  ASSERT_EQ(shown.size(), QSize(120, 160));
  ASSERT_EQ(made.size(), shown.size());
  double differ = 0;
  // Every second pixel is sampled, giving 60x80 samples. The average grey difference must stay
  // under 6, which allows for x264's loss.
  for (int y = 0; y < 160; y += 2)
    for (int x = 0; x < 120; x += 2) differ += std::abs(qGray(made.pixel(x, y)) - qGray(shown.pixel(x, y)));
  EXPECT_LT(differ / (60 * 80), 6.0);
}

TEST_F(ScriptOpen, BrokenSourceFailsTheTaskWithTheReason) {
  const QString broken = Out("broken.mp4");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray("not a movie at all").repeated(50));
  f.close();
  // The script tries to hide the error behind Catch, yet the test still expects a failure that
  // names the file.
  const QString avs = WriteScript("broken.avs", "try{\nclip=DirectShowSource(" + Lit(broken) +
                                                    ")\nreturn clip\n}Catch(err_msg){Blackness}");
  nv::TFFEncoder e;
  nv::TInputOptions io;
  const int t = e.AddTask(avs, io);
  // The task may be refused at once, leaving the reason in LastErrMsg, or accepted and fail while
  // running. Either way, the message must name broken.mp4.
  QString message = e.LastErrMsg();
  if (t >= 0) {
    nv::TOutputOptions oo;
    oo.Options = "-c:v libx264 -preset ultrafast";
    ASSERT_GE(e.SetOutput(t, Out("broken_out.mp4"), oo), 0) << e.LastErrMsg().toStdString();
    enctest::RunResult r = enctest::RunToEnd(e);
    const nv::TTerminateInfo* ti = r.Task(0);
    ASSERT_TRUE(ti);
    // A run counts as failed if it did not finish or if it ended with an exception.
    EXPECT_TRUE(!ti->Finished || ti->Exception);
    message = ti->ExceptionMsg;
  }
  EXPECT_NE(message.indexOf("broken.mp4"), -1) << message.toStdString();
}

TEST_F(ScriptOpen, DecoderAndPlayerOpenerReadsScripts) {
  // The opener the decoder and the player share turns a script into its graph.
  const QString avs =
      WriteScript("open.avs", "c=FFVideoSource(" + Lit(src) + ")\nreturn c.AddBorders(0,4,0,4)");
  AVFormatContext* fmt = nullptr;
  AVDictionary* opts = nullptr;
  QString err;
  ASSERT_EQ(nv::OpenMediaInput(&fmt, avs, nullptr, &opts, err), 0) << err.toStdString();
  av_dict_free(&opts);
  ASSERT_GE(avformat_find_stream_info(fmt, nullptr), 0);
  ASSERT_EQ(fmt->nb_streams, 1u);
  EXPECT_EQ(fmt->streams[0]->codecpar->height, 128);
  AVPacket* pkt = av_packet_alloc();
  // Reading one packet shows that the graph actually runs, not just that it opens.
  EXPECT_GE(av_read_frame(fmt, pkt), 0);
  av_packet_free(&pkt);
  avformat_close_input(&fmt);

  const QString bad = WriteScript("bad.avs", "c=FFVideoSource(\"nowhere.mp4\")");
  EXPECT_LT(nv::OpenMediaInput(&fmt, bad, nullptr, &opts, err), 0);
  // av_dict_free resets opts to null, so the same pointer can be passed to the next call.
  av_dict_free(&opts);
  // The source's own error text must reach the caller's err.
  EXPECT_NE(err.indexOf("nowhere.mp4: no such file"), -1) << err.toStdString();
}

}  // namespace
