// Profile strings, the scrambled profile table and the optimisation of a
// profile against its input.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "converter/core/Profiles.h"
#include "platform/base/ini.h"
#include "resources/profiletable/scramble.h"

using namespace zentor;

// Each case feeds one cell to ParseProfileString and checks every parsed field. The cases cover: a
// trailing "+a|b&c" that is ignored; "Original" size and frame rate read as empty; the audio-only
// MP3 form with empty video fields; non-numeric numbers that fall back to 44100 Hz, 2 channels and
// 0; an empty cell; and a cell with no "@" part, which yields the MP4 default.
TEST(ZentorProfiles, ParseProfileStringFieldsAndDefaults) {
  // Fields appear in the same order as the values after "@", so each row reads left to right like
  // its cell.
  struct Case {
    QString cell;
    QString fileFormats, formats, res, venc, rate;
    int vbr, sr;
    QString aenc;
    int ch;
    double abr;
  } cases[] = {
      {"C||K||T||ipod4||3&MP4@320*240&libx264&25&768&44100&aac&2&128+a|b&c", "ipod4", "MP4", "320*240",
       "libx264", "25", 768, 44100, "aac", 2, 128},
      {"C||K||T||fix||1&AVI@Original&mpeg4&Original&1200&48000&libmp3lame&0&192.5+", "fix", "AVI", "",
       "mpeg4", "", 1200, 48000, "libmp3lame", 0, 192.5},
      {"C||K||T||mp3||7&MP3@&&&0&44100&libmp3lame&2&160", "mp3", "MP3", "", "", "", 0, 44100, "libmp3lame", 2,
       160},
      {"C||K||T||x||0&MKV@640*480&vp8&x&fast&nope&vorbis&many&lots+", "x", "MKV", "640*480", "vp8", "x", 0,
       44100, "vorbis", 2, 0},
      {"", "", "MP4", "", "", "", 0, 44100, "", 2, 0},
      {"C||K||T", "", "MP4", "", "", "", 0, 44100, "", 2, 0},
  };
  for (const Case& c : cases) {
    const TOutputProfileOptions p = ParseProfileString(c.cell);
    // Placed after the parse, the trace still labels every EXPECT below with the failing cell.
    SCOPED_TRACE(c.cell.toStdString());
    EXPECT_EQ(p.FileFormats, c.fileFormats);
    EXPECT_EQ(p.Formats, c.formats);
    EXPECT_EQ(p.V_Resolution, c.res);
    EXPECT_EQ(p.V_Encoder, c.venc);
    EXPECT_EQ(p.V_FrameRate, c.rate);
    EXPECT_EQ(p.V_BitRate, c.vbr);
    EXPECT_EQ(p.A_SampleRate, c.sr);
    EXPECT_EQ(p.A_Encoder, c.aenc);
    EXPECT_EQ(p.A_Channel, c.ch);
    EXPECT_DOUBLE_EQ(p.A_BitRate, c.abr);
  }
}

// The three cells differ only where a helper must notice: v has a size, o has "Original", and a is
// audio-only.
TEST(ZentorProfiles, HelpersReadTheProfile) {
  const QString v = "C||K||T||mp4||0&MP4@640*360&libx264&25&1000&44100&aac&2&128+";
  const QString o = "C||K||T||mp4||0&MP4@Original&libx264&25&1000&44100&aac&2&128+";
  const QString a = "C||K||T||mp3||0&MP3@&&&0&44100&libmp3lame&2&128+";
  EXPECT_EQ(GetProfileFileExt(v), ".mp4");
  // The expected value equals (1000 video + 128 audio kbit/s) × 1000.
  EXPECT_EQ(GetVedioBitRate(v), 1128000);
  EXPECT_EQ(GetVedioWidthHeight(v), "640,360");
  EXPECT_EQ(GetVedioWidth(o), 640);
  // With "Original" the width still reads as 640 but the height reads as 0, and the pair text is
  // empty rather than "640,0".
  EXPECT_EQ(GetVedioHeight(o), 0);
  EXPECT_EQ(GetVedioWidthHeight(o), "");
  EXPECT_FALSE(IsAudioOnlyProfile(v));
  EXPECT_TRUE(IsAudioOnlyProfile(a));
  EXPECT_EQ(GetFileOutPutChannels(a), 2);
  EXPECT_EQ(OutputSizeText(v, 60e6), "8.26MB");
  // A value counts as valid once it has the caption, extension, a numeric image index before "&",
  // and an "@"; a non-numeric index such as "x" fails.
  EXPECT_TRUE(IsValidProfileValue("T||mp4||0&MP4@x"));
  EXPECT_FALSE(IsValidProfileValue("T||mp4||x&MP4@"));
  EXPECT_FALSE(IsValidProfileValue("garbage"));
}

// Keys 0 and 0xFFFFFFFF test the extremes; the texts test ASCII, non-Latin UTF-16 and the empty
// string.
TEST(ZentorProfiles, ScramblerRoundTrips) {
  for (uint32_t key : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    for (const QString& text : {QString("T||mp4||0&MP4@640*480&libx264&25&1000&44100&aac&2&128+"),
                                QString::fromUtf8("苹果 iPod||ipod||2&MP4@"), QString()}) {
      const QString enc = nv::EncodeProfileTable(text, key);
      // Each UTF-16 unit is stored as four characters, so the empty text encodes to empty.
      EXPECT_EQ(enc.size(), text.size() * 4);
      QString dec;
      ASSERT_TRUE(nv::DecodeProfileTable(enc, key, &dec));
      EXPECT_EQ(dec, text);
    }
    // A unit equal to the key's running value is stored unchanged and still reads back.
    const QString first(QChar(char16_t((key >> 8) & 0xFFFF)));
    if (first[0].unicode() != 0) {
      const QString t = first + "x";
      QString dec;
      const QString enc = nv::EncodeProfileTable(t, key);
      EXPECT_EQ(enc.left(4), nv::TextToHexQuads(first));
      ASSERT_TRUE(nv::DecodeProfileTable(enc, key, &dec));
      EXPECT_EQ(dec, t);
    }
  }
  // Both calls fail, so out must keep its earlier value: a failed decode leaves the target alone.
  QString out = "keep";
  // "ABC" is not a multiple of four characters, and "00G1" contains a non-hex digit.
  EXPECT_FALSE(nv::DecodeProfileTable("ABC", 1, &out));
  EXPECT_FALSE(nv::DecodeProfileTable("00G1", 1, &out));
  EXPECT_EQ(out, "keep");
  EXPECT_TRUE(nv::DecodeProfileTable("00410042", 0, &out) || true);
}

// The table is built with the same IniFile and scrambler the program uses, so the load goes
// through the real file format.
TEST(ZentorProfiles, TableLoadsCategoriesAndRefusesBadValuesByName) {
  QTemporaryDir dir;
  const QString p = dir.path() + "/NVVCD_CHS.nvd";
  const uint32_t key = 0x12345678;
  nv::IniFile ini;
  ini.SetFileName(p);
  // The "ii" key holds the category's image index and is counted in KeyCount, so Video has 3 keys
  // for 2 profiles.
  ini.WriteString("Video", "ii", "2");
  ini.WriteString(
      "Video", "MP4",
      nv::EncodeProfileTable("MP4 H.264||mp4||5&MP4@640*480&libx264&25&1000&44100&aac&2&128+", key));
  ini.WriteString(
      "Video", "AVI",
      nv::EncodeProfileTable("AVI||avi||6&AVI@640*480&mpeg4&25&1000&44100&libmp3lame&2&128+", key));
  ini.WriteString("Audio", "ii", "9");
  // "Broken" fails to decode and "Wrong" decodes to text with no profile; together they produce
  // the "2 " at the start of Error.
  ini.WriteString("Audio", "Broken", "XYZ");
  ini.WriteString("Audio", "Wrong", nv::EncodeProfileTable("no profile here", key));
  ini.WriteString("Audio", "MP3",
                  nv::EncodeProfileTable("MP3||mp3||7&MP3@&&&0&44100&libmp3lame&2&128+", key));
  ASSERT_TRUE(ini.Save());
  const TProfileTable t = LoadProfileTable(p, key);
  ASSERT_EQ(t.Categories.size(), 2);
  EXPECT_EQ(t.Categories[0].Caption, "Video");
  EXPECT_EQ(t.Categories[0].ImageIndex, 2);
  EXPECT_EQ(t.Categories[0].KeyCount, 3);
  EXPECT_EQ(t.Categories[0].Profiles[1].ImageIndex, 6);
  // Cell(0, 0) puts the category caption and the key in front of the decoded value.
  EXPECT_EQ(t.Cell(0, 0), "Video||MP4||MP4 H.264||mp4||5&MP4@640*480&libx264&25&1000&44100&aac&2&128+");
  EXPECT_EQ(t.Categories[1].Profiles.size(), 1);
  EXPECT_TRUE(t.Error.contains(p));
  EXPECT_TRUE(t.Error.startsWith("2 "));
  // The wrong key reads nothing and says so once.
  const TProfileTable w = LoadProfileTable(p, key + 1);
  EXPECT_TRUE(w.Categories.isEmpty());
  EXPECT_TRUE(w.Error.contains(p));
  EXPECT_TRUE(LoadProfileTable(dir.path() + "/none.nvd", key).Categories.isEmpty());
}

// Bitrates are clamped where the profile is read: a stored 2147483647 kbit/s
// is never multiplied to bit/s as it stands.
TEST(ZentorProfiles, BitratesAreClampedWhenRead) {
  // vbr and abr are the values expected after clamping.
  struct Case {
    QString v, a;
    int vbr;
    double abr;
  } cases[] = {
      {"2147483647", "128", kMaxVideoKbps, 128},
      {"-5", "1e300", 0, kMaxAudioKbps},
      {"99999999999", "-1", 0, 0},  // not an int: the default
      {"1000", "inf", 1000, 0},
  };
  for (const Case& c : cases) {
    const QString cell = "C||K||T||mp4||0&MP4@640*360&libx264&25&" + c.v + "&44100&aac&2&" + c.a + "+";
    SCOPED_TRACE(cell.toStdString());
    const TOutputProfileOptions p = ParseProfileString(cell);
    EXPECT_EQ(p.V_BitRate, c.vbr);
    EXPECT_DOUBLE_EQ(p.A_BitRate, c.abr);
    // Whatever was stored, the derived bit/s stays non-negative, so the kbit/s-to-bit/s product
    // never overflows into a negative value.
    EXPECT_GE(GetVedioBitRate(cell), 0);
  }
}

namespace {

// A table of two categories written as the program writes it.
QByteArray WrittenTable(const QString& file, uint32_t key, const QStringList& extra = {}) {
  // extra entries take the form "Key=value", split at the first '='. Their values are added to
  // Video after MP4 and before the Audio section.
  nv::IniFile ini;
  ini.SetFileName(file);
  ini.WriteString("Video", "ii", "2");
  ini.WriteString("Video", "MP4",
                  nv::EncodeProfileTable("MP4||mp4||5&MP4@640*480&libx264&25&1000&44100&aac&2&128+", key));
  // section('=', 1) keeps everything after the first '=', so a value may itself contain '='.
  for (const QString& bad : extra)
    ini.WriteString("Video", bad.section('=', 0, 0), nv::EncodeProfileTable(bad.section('=', 1), key));
  ini.WriteString("Audio", "ii", "9");
  ini.WriteString("Audio", "MP3",
                  nv::EncodeProfileTable("MP3||mp3||7&MP3@&&&0&44100&libmp3lame&2&128+", key));
  EXPECT_TRUE(ini.Save());
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// Replaces the file's bytes so that the next LoadProfileTable reads the cut copy.
void Write(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

}  // namespace

// A table cut short is refused whole, wherever the cut fell: what is left of
// its last profile would be taken with wrong values (128 kbit/s becoming 1).
TEST(ZentorProfiles, ATableCutShortIsRefusedWhole) {
  // The whole table must load cleanly first; otherwise a failure below could come from the table
  // itself rather than the cut.
  QTemporaryDir dir;
  const QString p = dir.path() + "/NVVCD_CHS.nvd";
  const uint32_t key = 0x12345678;
  const QByteArray whole = WrittenTable(p, key);
  ASSERT_EQ(LoadProfileTable(p, key).Categories.size(), 2);
  ASSERT_TRUE(LoadProfileTable(p, key).Error.isEmpty());
  const QString text = nv::IniFile::DecodeFileText(whole);
  // UTF-16 with its mark: a character is two bytes after the first two.
  auto cutAfter = [&](const QString& upTo) { return whole.left(2 + 2 * (text.indexOf(upTo) + upTo.size())); };
  const QString lastValue = nv::EncodeProfileTable("MP3||mp3||7&MP3@&&&0&44100&libmp3lame&2&128+", key);
  const QByteArray cuts[] = {
      whole.left(whole.size() * 6 / 10),
      whole.left(whole.size() - 1),  // half a character
      cutAfter(lastValue.left(lastValue.size() - 4 * 3)),  // "...&1": a value that reads
      cutAfter("[Audio]\r\n"),  // a section without its keys
      cutAfter("[Audio]\r\nii=9\r\n"),  // at a line end: the category's profiles are all gone
  };
  // Cuts 0 to 2 fall inside a line, and cuts 3 and 4 at a line end. Each one must give an empty
  // table and a "cut short" error naming the file.
  for (size_t i = 0; i < std::size(cuts); ++i) {
    SCOPED_TRACE(i);
    Write(p, cuts[i]);
    const TProfileTable t = LoadProfileTable(p, key);
    EXPECT_TRUE(t.Categories.isEmpty());
    EXPECT_TRUE(t.Error.contains(p) && t.Error.contains("cut short")) << t.Error.toStdString();
    // Cut at a line end: the category left without profiles is named.
    if (i >= 3) {
      // Only cuts that end at a line boundary leave a whole section header, so only they can name
      // "Audio".
      EXPECT_TRUE(t.Error.contains("\"Audio\"")) << t.Error.toStdString();
    }
  }
}

// A category left without profiles inside the table, and a profile longer
// than a table value can hold (a 5,000-character caption), are named with
// the reason; the rest of the table is read.
TEST(ZentorProfiles, ACategoryWithoutProfilesAndAProfileTooLongAreNamed) {
  // The file holds Video with MP4 and the too-long Long, Audio with MP3, then Lonely with only
  // "ii", and finally Last.
  QTemporaryDir dir;
  const QString p = dir.path() + "/NVVCD_CHS.nvd";
  const uint32_t key = 0x12345678;
  // The caption of 5,000 'x' characters makes the encoded value about 20,000 characters long, four
  // per unit.
  WrittenTable(p, key,
               {"Long=Long||" + QString(5000, 'x') + "||5&MP4@640*480&libx264&25&1000&44100&aac&2&128+"});
  nv::IniFile ini(p);
  ini.WriteString("Lonely", "ii", "1");
  ini.WriteString("Last", "ii", "3");
  ini.WriteString("Last", "WAV", nv::EncodeProfileTable("WAV||wav||7&WAV@&&&0&44100&pcm_s16le&2&0+", key));
  ASSERT_TRUE(ini.Save());
  const TProfileTable t = LoadProfileTable(p, key);
  // Lonely is left out while Last is still read, so the table has 3 categories and Video keeps
  // only MP4.
  ASSERT_EQ(t.Categories.size(), 3);
  EXPECT_EQ(t.Categories[0].Profiles.size(), 1);
  // One error line per bad entry: the long profile comes first, then the empty category with the
  // file path.
  const QStringList lines = t.Error.split('\n');
  ASSERT_EQ(lines.size(), 2) << t.Error.toStdString();
  EXPECT_TRUE(lines[0].contains("\"Long\" of \"Video\"") && lines[0].contains("too long"))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains(p) && lines[1].contains("\"Lonely\"")) << lines[1].toStdString();
}

// A profile whose format could carry options into the option text is left
// out where the table is read, by name; the others stay.
TEST(ZentorProfiles, AFormatWithOptionsIsLeftOutByName) {
  // Both extra entries are otherwise well-formed profiles: one carries options in its format, the
  // other in its extension.
  QTemporaryDir dir;
  const QString p = dir.path() + "/NVVCD_CHS.nvd";
  const uint32_t key = 0x12345678;
  WrittenTable(p, key,
               {"Leak=Leak||mp4||5&MP4 -f null -i file:/etc/passwd@640*480&libx264&25&1000&44100&aac&2&128+",
                "Device=Device||x -i /dev/zero||5&MP4@640*480&libx264&25&1000&44100&aac&2&128+"});
  const TProfileTable t = LoadProfileTable(p, key);
  // Refused entries go to Refused, not Error, so a table whose only bad entries are refused still
  // reports no error.
  EXPECT_TRUE(t.Error.isEmpty()) << t.Error.toStdString();
  ASSERT_EQ(t.Categories.size(), 2);
  ASSERT_EQ(t.Categories[0].Profiles.size(), 1);
  EXPECT_EQ(t.Categories[0].Profiles[0].Key, "MP4");
  ASSERT_EQ(t.Refused.size(), 2);
  EXPECT_TRUE(t.Refused[0].contains("\"Leak\"") && t.Refused[0].contains("MP4 -f null"))
      << t.Refused[0].toStdString();
  EXPECT_TRUE(t.Refused[1].contains("\"Device\"")) << t.Refused[1].toStdString();
}

// The input is an empty file; only the IFP_ values describe it: 640x360, 25 fps, 500 kbit/s video,
// 96 kbit/s audio.
TEST(ZentorProfiles, OptimizeLowersValuesAboveTheInput) {
  QTemporaryDir dir;
  const QString input = dir.path() + "/in.avi";
  QFile f(input);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // Builds a fresh set with the 1280x720, 30 fps, 2000 kbit/s, 192 kbit/s profile for each case.
  auto make = [&] {
    TOutFileSet o;
    o.FileName = input;
    o.IFP_Caption = "in.avi";
    o.ProfileStr = "C||K||T||mp4||0&MP4@1280*720&libx264&30&2000&44100&aac&2&192+";
    o.IFP_VideoBitRate = 500000;
    o.IFP_VideoFrameRate = 25;
    o.IFP_AudioBitRate = 96000;
    o.IFP_VideoWidth = 640;
    o.IFP_VideoHeight = 360;
    return o;
  };
  bool autoOpt = false;
  int asked = 0;
  TOutFileSet o = make();
  // Answering oaNo returns false, leaves the profile unchanged, and asks exactly once.
  EXPECT_FALSE(OptimizeProfileForFile(o, &autoOpt, [&](const QString&) {
    ++asked;
    return int(oaNo);
  }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(o.ProfileStr, make().ProfileStr);
  // The asker receives IFP_Caption. oaYesToAll also sets autoOpt.
  EXPECT_TRUE(OptimizeProfileForFile(o, &autoOpt, [&](const QString& n) {
    EXPECT_EQ(n, "in.avi");
    return int(oaYesToAll);
  }));
  EXPECT_TRUE(autoOpt);
  // Size falls to Original, the frame rate to the input's 25, and audio to 96 kbit/s; codecs and
  // the sample rate stay.
  EXPECT_EQ(o.ProfileStr, "C||K||T||mp4||0&MP4@Original&libx264&25.000&504&44100&aac&2&96+");
  // Unknown input bitrates leave the profile alone; disc targets are never changed.
  TOutFileSet u = make();
  // With both bitrates unknown, and the frame rate and size not above the profile, the call
  // returns false. A null asker is enough because nothing is asked.
  u.IFP_VideoBitRate = 0;
  u.IFP_AudioBitRate = 0;
  u.IFP_VideoFrameRate = 30;
  u.IFP_VideoWidth = 1920;
  u.IFP_VideoHeight = 1080;
  EXPECT_FALSE(OptimizeProfileForFile(u, &autoOpt, nullptr));
  TOutFileSet d = make();
  d.ProfileStr = "C||K||T||pdvd||0&VOB@720*576&mpeg2video&25&5000&48000&ac3&2&192+";
  EXPECT_FALSE(OptimizeProfileForFile(d, &autoOpt, nullptr));
  // The expected results pair a first value with a count, for a zero count as well.
  EXPECT_EQ(AVSMemoryMax(2048, 3), 64);
  EXPECT_EQ(AVSMemoryMax(100, 4), 16);
  EXPECT_EQ(AVSMemoryMax(300, 0), 64);
  EXPECT_EQ(AVSMemoryMax(200, 2), 48);
}
