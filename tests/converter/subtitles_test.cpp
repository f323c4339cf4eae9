// Subtitle copies and their style companions, the character-set guess, the
// subtitle beside an input, and the audio-track choices.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "converter/core/Subtitles.h"
#include "platform/base/codepage.h"

namespace {

using namespace zentor;

// The first profile holds the 1280*720 frame size that StyleFileLines turns into PlayRes values;
// the second has an empty size, so the input's frame size is used instead.
const QString kProfile720 = "C||K||T||mp4||0&MP4@1280*720&libx264&30&2000&44100&aac&2&192+";
const QString kAudioOnly = "C||K||T||mp3||0&MP3@&&&&44100&libmp3lame&2&192+";

// Writes the bytes over any old file at that path; an ASSERT in a void helper only returns from
// the helper, so the calling test goes on after a failed open.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Format 0 gives ASS lines and format 1 SSA lines; the third argument is the charset written as
// the last field of the style line in both formats.
TEST(Subtitles, StyleCompanionLines) {
  TOutFileSet o;
  o.ProfileStr = kProfile720;
  o.edtCropBottomText = "20";
  o.SubtitleFontSize = 26;
  o.SubMarginV = 20;
  o.btnPrimaryColourValue = 255;  // red
  o.btnOutlineColourValue = 0;
  const QStringList ass = StyleFileLines(o, 0, "1");
  EXPECT_EQ(ass.mid(0, 5), QStringList({"[Script Info]", "ScriptType: v4.00+", "PlayResX: 1280",
                                        "PlayResY: 720", "[V4+ Styles]"}));
  EXPECT_EQ(
      ass[6],
      "Style: Default,Tahoma,26,&H000000FF,&H0000ffff,&H00000000,&H00000000,1,0,0,0,100,100,0,0,1,2,0,2,"
      "20,20,20,1");
  // The SSA header takes the bottom crop off the height, 720 − 20 = 700, while the ASS header
  // above keeps 720; its colours have six hex digits instead of eight.
  const QStringList ssa = StyleFileLines(o, 1, "136");
  EXPECT_EQ(ssa.mid(0, 5), QStringList({"[Script Info]", "ScriptType: v4.00", "PlayResX: 1280",
                                        "PlayResY: 700", "[V4 Styles]"}));
  EXPECT_EQ(ssa[6],
            "Style: Default,Tahoma,26,&H0000FF,&H00ff00,&H00ff00,&H000000,0,0,1,2,0,2,20,20,20,0,136");
  // No frame size in the profile: the input's.
  o.ProfileStr = kAudioOnly;
  // Both fields are set in one statement with the comma operator; the SSA height is again reduced
  // by the crop, 480 − 20 = 460.
  o.IFP_VideoWidth = 640, o.IFP_VideoHeight = 480;
  EXPECT_EQ(StyleFileLines(o, 1, "1").mid(2, 2), QStringList({"PlayResX: 640", "PlayResY: 460"}));
}

TEST(Subtitles, EncodingGuessAndCopies) {
  QTemporaryDir dir;
  const QString dialogue = QString::fromUtf8("我們今天晚上一起去看電影好不好");
  QByteArray big5, gbk;
  // Six cues of Big5 dialogue make that file long enough for the guess, while the GBK file is six
  // bare text lines with no cue structure.
  for (int i = 0; i < 6; ++i) {
    big5 += "1\n00:00:0" + QByteArray::number(i) + ",000 --> 00:00:0" + QByteArray::number(i) + ",900\n" +
            nv::EncodeCodePage(dialogue, 950) + "\n\n";
    gbk += nv::EncodeCodePage(QString::fromUtf8("我们今天晚上一起去看电影好不好"), 936) + "\n";
  }
  Write(dir.path() + "/big5.srt", big5);
  Write(dir.path() + "/gbk.srt", gbk);
  Write(dir.path() + "/ascii.srt", "1\n00:00:00,000 --> 00:00:01,000\nHello there, how are you today?\n");
  EXPECT_EQ(GetEncoding(dir.path() + "/big5.srt"), "136");
  EXPECT_EQ(GetEncoding(dir.path() + "/gbk.srt"), "134");
  // Plain ASCII and a missing file both fall back to "1" rather than failing.
  EXPECT_EQ(GetEncoding(dir.path() + "/ascii.srt"), "1");
  EXPECT_EQ(GetEncoding(dir.path() + "/missing.srt"), "1");

  // Copies are numbered per TSubtitleCopies object inside the folder given here; with
  // SubtitleEncoding 100 the Big5 file's charset is guessed, so its .style companion ends with
  // "136".
  TSubtitleCopies copies(dir.path() + "/tmp/");
  TOutFileSet o;
  o.SubtitleFile = dir.path() + "/big5.srt";
  o.SubtitleEncoding = 100;
  const QString first = copies.SetStyleFile(o, 0);
  EXPECT_EQ(first, dir.path() + "/tmp/1.srt");
  QFile style(first + ".style");
  ASSERT_TRUE(style.open(QIODevice::ReadOnly));
  EXPECT_TRUE(style.readAll().trimmed().endsWith(",136"));
  EXPECT_EQ(copies.SetStyleFile(o, 1), dir.path() + "/tmp/2.ssa");
  // Format 2 yields no copy and takes no number, since the missing file below still gets number 3.
  EXPECT_EQ(copies.SetStyleFile(o, 2), "");
  o.SubtitleFile = dir.path() + "/gone.srt";
  EXPECT_EQ(copies.SetStyleFile(o, 0), "");  // the companion is still written
  EXPECT_TRUE(QFile::exists(dir.path() + "/tmp/3.srt.style"));
}

// With the charset AUTO the copy holds the subtitle's text in UTF-8 with a
// byte-order mark, whatever the file was written in; a file that is no
// text gets no copy. A named charset copies the bytes as they are.
TEST(Subtitles, AutoCopyIsTheDetectedTextInUtf8) {
  QTemporaryDir dir;
  const QString text = QString::fromUtf8("1\n00:00:00,000 --> 00:00:02,000\n中文字幕\n");
  const QString traditional = QString::fromUtf8("1\n00:00:00,000 --> 00:00:02,000\n這是第一句字幕\n");
  // le holds the text's UTF-16 code units as they lie in memory; be swaps each byte pair, giving
  // the two unmarked UTF-16 cases.
  QByteArray le(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), be;
  for (int i = 0; i + 1 < le.size(); i += 2) be += QByteArray() + le[i + 1] + le[i];
  struct {
    const char* name;
    QByteArray bytes;
    QString text;  // "" no copy
    const char* charset;
  } cases[] = {
      {"utf-8", text.toUtf8(), text, "1"},
      {"utf-8 cyrillic", QString::fromUtf8("1\n00:00:00,000 --> 00:00:02,000\nПРИВЕТ\n").toUtf8(),
       QString::fromUtf8("1\n00:00:00,000 --> 00:00:02,000\nПРИВЕТ\n"), "1"},
      {"utf-8 with mark", "\xEF\xBB\xBF" + text.toUtf8(), text, "1"},
      {"utf-16 with mark", "\xFF\xFE" + le, text, "1"},
      {"utf-16 le", le, text, "1"},
      {"utf-16 be", be, text, "1"},
      {"gbk", nv::EncodeCodePage(text, 936), text, "1"},  // too short to tell: the ANSI code page
      {"short big5", nv::EncodeCodePage(traditional, 950), traditional, "136"},
      {"no text", QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07", 8).repeated(20), "", "1"},
  };
  // Setting the ANSI page to 936 is what lets the short GBK case decode to the right text; it is
  // set back to 0 after the loop so later tests don't read through it.
  nv::SetAnsiCodePage(936);
  TSubtitleCopies copies(dir.path() + "/tmp/");
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TOutFileSet o;
    o.SubtitleFile = dir.path() + "/" + c.name + ".srt";
    // 100 is what the AUTO choice stores in the window tests, so each case goes through detection.
    o.SubtitleEncoding = 100;
    Write(o.SubtitleFile, c.bytes);
    const QString copy = copies.SetStyleFile(o, 0);
    // n is raised before the no-text check, so the expected number counts every case; the no-text
    // case comes last, so no later expectation depends on whether its call took a number.
    const QString expected = dir.path() + "/tmp/" + QString::number(++n) + ".srt";
    if (QString(c.text).isEmpty()) {
      EXPECT_EQ(copy, "");
      continue;
    }
    ASSERT_EQ(copy, expected);
    QFile f(copy), style(copy + ".style");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly) && style.open(QIODevice::ReadOnly));
    // Every copy starts with one UTF-8 byte-order mark, and input that already had a mark does not
    // get a second one.
    EXPECT_EQ(f.readAll(), "\xEF\xBB\xBF" + c.text.toUtf8());
    // Decoded text is labelled "1" in the companion, except the short Big5 case, which keeps
    // "136".
    EXPECT_TRUE(style.readAll().trimmed().endsWith(QByteArray(",") + c.charset));
  }
  nv::SetAnsiCodePage(0);
  TOutFileSet named;
  named.SubtitleFile = dir.path() + "/short big5.srt";
  // With a named charset, 136 here, the copy must equal the source byte for byte; the source is
  // the file the loop wrote.
  named.SubtitleEncoding = 136;
  QFile same(copies.SetStyleFile(named, 0)), source(named.SubtitleFile);
  ASSERT_TRUE(same.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
  EXPECT_EQ(same.readAll(), source.readAll());
}

// Each file added takes over from the one before, so the preference runs srt, then ssa, then ass,
// then sub with its idx.
TEST(Subtitles, SubtitleBesideTheInput) {
  QTemporaryDir dir;
  const QString in = dir.path() + "/input.mkv";
  EXPECT_EQ(FindSubtitleBesideFile(in), "");
  Write(dir.path() + "/input.sub", "x");
  EXPECT_EQ(FindSubtitleBesideFile(in), "");  // .sub needs its .idx
  Write(dir.path() + "/input.idx", "x");
  EXPECT_EQ(FindSubtitleBesideFile(in), dir.path() + "/input.sub");
  Write(dir.path() + "/input.ass", "x");
  EXPECT_EQ(FindSubtitleBesideFile(in), dir.path() + "/input.ass");
  Write(dir.path() + "/input.ssa", "x");
  EXPECT_EQ(FindSubtitleBesideFile(in), dir.path() + "/input.ssa");
  Write(dir.path() + "/input.srt", "x");
  EXPECT_EQ(FindSubtitleBesideFile(in), dir.path() + "/input.srt");
}

// Three tracks get Keep and Disable after them; no tracks leave only NoAudio; a single track gets
// Disable but no Keep.
TEST(Subtitles, AudioTrackChoices) {
  const QStringList three = {"eng, aac, 2ch [x1]", "fre, ac3, 6ch [x2]", "ger, mp3, 2ch [xA]"};
  const QStringList e3 = AudioTrackEntries(three, "NoAudio", "Keep", "Disable");
  EXPECT_EQ(e3, QStringList({three[0], three[1], three[2], "Keep", "Disable"}));
  EXPECT_EQ(AudioTrackEntries({}, "NoAudio", "Keep", "Disable"), QStringList({"NoAudio"}));
  const QStringList e1 = AudioTrackEntries({three[0]}, "NoAudio", "Keep", "Disable");
  EXPECT_EQ(e1, QStringList({three[0], "Disable"}));

  // Entry 3 of e3 is Keep, which maps everything and is refused for the audio-only profile; entry
  // 1 of e1 is Disable, giving -an and trackIndex -2, refused likewise; a subtitle empties the
  // options while track and channels still follow the entry.
  struct Case {
    QString profile;
    bool subtitle;
    int entry;
    QStringList entries;
    QString options, refusal;
    int track, channels;
  };
  // clang-format off
  const Case cases[] = {
    {kProfile720, false, 2, e3, " -map 0:v -map 0:a:2", "", 10, 2},
    {kProfile720, false, 1, e3, " -map 0:v -map 0:a:1", "", 2, 6},
    {kProfile720, true, 1, e3, "", "", 2, 6},
    {kAudioOnly, false, 2, e3, " -map 0:a:2", "", 10, 2},
    {kProfile720, false, 0, e3, "", "", -1, 2},
    {kProfile720, false, 3, e3, " -map 0", "", -1, -1},
    {kAudioOnly, false, 3, e3, "", "NotSupMulAudio", -1, -1},
    {kProfile720, false, 1, e1, "-an", "", -2, -1},
    {kProfile720, true, 1, e1, "", "", -2, -1},
    {kAudioOnly, false, 1, e1, "", "CanNotDisAudio", -1, -1},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The expected trackIndex follows the chosen entry's bracket tag, 2 for [x2] and 10 for [xA];
    // the first entry needs no map and gives -1, and channels come from the entry's channel count.
    const TAudioMap m = GetAudioMapOptions(c.profile, c.subtitle, c.entry, c.entries);
    EXPECT_EQ(m.options, c.options) << c.entry;
    EXPECT_EQ(m.refusal, c.refusal) << c.entry;
    EXPECT_EQ(m.trackIndex, c.track) << c.entry;
    EXPECT_EQ(m.channels, c.channels) << c.entry;
  }
}

}  // namespace
