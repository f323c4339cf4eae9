// The profile string and what the making run takes from it, the aspect
// texts, both stored forms and the loading at start.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Quill/profiles/OutputOptions.h"
#include "Quill/profiles/ProfileString.h"
#include "Quill/profiles/ProfileTable.h"
#include "platform/base/codepage.h"
#include "platform/base/ini.h"

using namespace quill;

namespace {

const QString kMp4 = QStringLiteral("MP4||mp4&mp4@1280*720&H264&25&AAC&5+&MPEG4|H264&&AAC|MP3");

struct Applied {
  TOutputProfileValues L;
  QString options;
  bool ok = false;
};
Applied Apply(const QString& profile) {
  Applied a;
  nv::TOutputOptions P;
  P.Options = QStringLiteral("-y");
  a.ok = SetOutputOptions(&P, profile, &a.L);
  a.options = P.Options;
  return a;
}

}  // namespace

TEST(QuillProfiles, OutputOptionsOfAnMp4Profile) {
  const Applied a = Apply(kMp4);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.L.LFileExt, ".mp4");
  EXPECT_EQ(a.L.LVideoCodec, "libx264");
  EXPECT_EQ(a.L.LAudioCodec, "aac");
  EXPECT_EQ(a.L.LFrameRate, "25/1");
  EXPECT_EQ(a.L.LFrameSize, "1280*720");
  EXPECT_EQ(a.L.LVClass, "5");
  EXPECT_EQ(a.L.LForceFormat, "mp4");
  EXPECT_EQ(a.L.LAudioBitrate, "128");
  EXPECT_EQ(a.L.LAudioSampleRate, "44100");
  EXPECT_EQ(a.L.LAudioChannels, "2");
  EXPECT_EQ(a.options, "-y");  // nothing appended
  EXPECT_TRUE(a.L.LVideoBitrate.isEmpty() && a.L.LFrameAspectRatio.isEmpty() && a.L.LVideoFilters.isEmpty());

  // Without the Level field the level is "0" and the audio codec still read.
  const Applied noLevel = Apply(QStringLiteral("MP4||mp4&mp4@1280*720&H264&25&AAC+"));
  ASSERT_TRUE(noLevel.ok);
  EXPECT_EQ(noLevel.L.LVClass, "0");
  EXPECT_EQ(noLevel.L.LAudioCodec, "aac");
}

TEST(QuillProfiles, TargetsFormatsRatesAndCodecs) {
  struct Case {
    const char* profile;
    const char* appended;  // to "-y"
    const char* forced;
    const char* rate;
    const char* vcodec;
    const char* acodec;
  };
  // clang-format off
  const Case cases[] = {
      {"V||PVCD&mpg@352*288&mpeg1video&25&mp2", " -target pal-vcd -r 25", "", "25/1", "mpeg1video", "mp2"},
      {"V||nvcd&mpg@352*240&mpeg1video&29.97&mp2", " -target ntsc-vcd -r 30000/1001", "", "30000/1001", "mpeg1video", "mp2"},
      {"V||pdvd&vob@720*576&mpeg2video&25&ac3&0", " -target pal-dvd -r 25", "", "25/1", "mpeg2video", "ac3"},
      {"V||ndvd&vob@720*480&mpeg2video&23.976&AC3", " -target ntsc-dvd -r 30000/1001", "", "24000/1001", "mpeg2video", "ac3"},
      {"V||svcd&mpg@480*576&mpeg2video&25&mp2", "", "", "25/1", "mpeg2video", "mp2"},
      {"V||ipod&mp4@640*480&xvid&30&amr_nb", "", "ipod", "30/1", "libxvid", "libopencore_amrnb"},
      {"V||avi&avi@640*480&H265&29.97&Mp3", "", "avi", "30000/1001", "libx265", "libmp3lame"},
      {"V||&mp4@640*480&MPEG4&10&aac", "", "", "10/1", "mpeg4", "aac"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    const Applied a = Apply(QString::fromUtf8(c.profile));
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.options, QStringLiteral("-y") + c.appended);
    EXPECT_EQ(a.L.LForceFormat, c.forced);
    EXPECT_EQ(a.L.LFrameRate, c.rate);
    EXPECT_EQ(a.L.LVideoCodec, c.vcodec);
    EXPECT_EQ(a.L.LAudioCodec, c.acodec);
  }
}

TEST(QuillProfiles, ThreeGpIsMonoNarrowBand) {
  const Applied a = Apply(QStringLiteral("3gp||3gp&3gp@176*144&h263&15&amr_nb&3+"));
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.L.LAudioChannels, "1");
  EXPECT_EQ(a.L.LAudioSampleRate, "8000");
  EXPECT_EQ(a.L.LAudioBitrate, "12.2");
}

TEST(QuillProfiles, ExtensionComesFromTheExtField) {
  EXPECT_EQ(GetOutputFileExt(QStringLiteral("A||mp4&avi@640*480&mpeg4&25&mp3")), ".avi");
  EXPECT_EQ(GetOutputFileExt(QString()), ".");
  EXPECT_EQ(ProfileTitle(kMp4), "MP4");
  EXPECT_EQ(ProfileSize(kMp4), "1280*720");
}

TEST(QuillProfiles, BadFieldsAreRefusedBeforeTheyReachAnOptionText) {
  const char* bad[] = {
      "",
      "no separators at all",
      "A||mp4&mp4@1280x720&h264&25&aac",  // size not W*H
      "A||mp4&mp4@1280*0&h264&25&aac",  // zero height
      "A||mp4&mp4@1280*720&h264 -f null&25&aac",  // codec with options in it
      "A||mp4;rm&mp4@1280*720&h264&25&aac",  // format
      "A||mp4&../x@1280*720&h264&25&aac",  // extension
      "A||mp4&mp4@1280*720&h264&25fps&aac",  // rate
      "A||mp4&mp4@1280*720&h264&25&aac&high",  // level
      "A||mp4&mp4@1280*720&h264&25&aac+640*480|big&h264&25&aac",  // offered size
      "A||mp4&mp4@1280*720&h264&25&aac+&h264|x y&&aac",  // offered codec
      "A||mp4&mp4@1280*720&h264&25&aac+&&25|fast&aac",  // offered rate
  };
  for (const char* p : bad) {
    SCOPED_TRACE(p);
    QString why;
    EXPECT_FALSE(CheckProfile(QString::fromUtf8(p), &why));
    EXPECT_FALSE(why.isEmpty());
    nv::TOutputOptions P;
    TOutputProfileValues L;
    EXPECT_FALSE(SetOutputOptions(&P, QString::fromUtf8(p), &L));
    EXPECT_TRUE(P.Options.isEmpty());
    EXPECT_EQ(L.LFileExt, ".");
    EXPECT_TRUE(L.LVideoCodec.isEmpty());
  }
  // An empty size (the size follows the pictures) is a valid profile.
  EXPECT_TRUE(CheckProfile(QStringLiteral("A||mp4&mp4@&h264&25&aac&3+")));
}

TEST(QuillProfiles, AspectRatioTexts) {
  struct Case {
    int mode;
    double ratio;
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
      {1, 1.0, "1:1"},         {0, 1.0, "1:1"},          {1, 2.0, "2"},
      {0, 320.0 / 214, "133:89"}, {1, 320.0 / 214, "3:2"},
      {1, 1000.0 / 3, "-"},    {0, 1000.0 / 3, "1000:3"},
      {0, 1280.0 / 720, "16:9"}, {1, 1024.0 / 768, "4:3"}, {0, 1280.0 / 852, "3:2"}, {1, 1280.0 / 852, "3:2"},
      {0, 720.0 / 406, "16:9"}, {1, 720.0 / 406, "16:9"}, {0, 0.75, "3:4"},
      {1, 1.0 / 0.0, "-"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(AspectRatioText(c.mode, c.ratio), c.text) << c.mode << " " << c.ratio;
  EXPECT_EQ(SizeAspectText(1, "1280*0"), "");  // never divides by zero
}

TEST(QuillProfiles, FrameWidthOfAProfile) {
  QString width = "old", res;
  GetOutputFrameWidth(kMp4, width, res, {});
  EXPECT_EQ(width, "1280");
  EXPECT_EQ(res, "1280*720");

  // Size without "*": the first landscape slide, the reference size and the screen decide.
  const QString derived = QStringLiteral("A||mp4&mp4@&h264&25&aac&3+");
  struct Case {
    TFrameSizeInputs in;
    const char* width;
    const char* resolution;
  };
  // clang-format off
  const Case cases[] = {
      {{false, 0, 0, 0, 0, 1920, 1080}, "old", ""},                    // no landscape slide
      {{true, 1001, 601, 1001, 601, 1920, 1080}, "1000", "1000*600"},   // fits the screen
      {{true, 1600, 900, 1600, 900, 1024, 768}, "1024", "1024*576"},    // wider than the screen
      {{true, 4000, 1000, 4000, 1000, 1920, 300}, "1200", "1200*300"},  // wider, and too high for it
      {{true, 1200, 1000, 1200, 1000, 1920, 800}, "960", "960*800"},    // only higher than the screen
      {{true, 1000, 600, 0, 0, 1920, 1080}, "1000", "1000*600"},        // no reference: the slide's size
      {{true, 1000, 600, 800, 600, 0, 0}, "old", ""},                   // no screen: nothing derived
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    QString w = "old", r = "x";
    GetOutputFrameWidth(derived, w, r, c.in);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(r, c.resolution);
  }
}

TEST(QuillProfiles, ScramblingRoundTrips) {
  for (const QString& t : {QString(), kMp4, QStringLiteral("高清H264||mp4&mp4@1280*720&H264&25&AAC&3+"),
                           QStringLiteral(" PAL(*.vob)||pdvd&vob@720*576&mpeg2video&25&ac3")}) {
    const QString s = ScrambleProfile(t);
    QString back;
    ASSERT_TRUE(UnscrambleProfile(s, &back));
    EXPECT_EQ(back, t);
    const QByteArray ansi = nv::EncodeAnsi(t);
    EXPECT_EQ(s.size(), ansi.size() * 2);
    if (!t.isEmpty()) {
      EXPECT_NE(s, QString::fromLatin1(ansi.toHex().toUpper()));  // not plain hexadecimal
    }
    // An odd last character is ignored.
    ASSERT_TRUE(UnscrambleProfile(s + "F", &back));
    EXPECT_EQ(back, t);

    for (uint32_t key : {0u, 0xFFFFFFFFu, 0x12345678u}) {
      QString decoded;
      ASSERT_TRUE(DecodeProfileTable(EncodeProfileTable(t, key), key, &decoded));
      EXPECT_EQ(decoded, t);
    }
  }
  QString out;
  EXPECT_FALSE(UnscrambleProfile("ZZ", &out));
  EXPECT_FALSE(DecodeProfileTable("00G1", 1, &out));
}

// The loading at start: table rows, refused rows, overrides and their version rule.
TEST(QuillProfiles, LoadingTheTableAndTheOverrides) {
  QTemporaryDir dir;
  const uint32_t key = 0xC0FFEE11u;
  const QString table = dir.filePath("NVMTV.nvm"), settings = dir.filePath("Settings.nvs");
  const QString flv = QStringLiteral("flv||flv&flv@640*480&flv&25&MP3&3+");
  const QString mine = QStringLiteral("MP4||mp4&mp4@640*480&MPEG4&30&AAC&8+&MPEG4|H264&&AAC|MP3");
  {
    nv::IniFile t;
    t.SetFileName(table);
    t.WriteString("Profile", "first", EncodeProfileTable(kMp4, key));
    t.WriteString("Profile", "second", EncodeProfileTable(flv, key));
    ASSERT_TRUE(t.Save());
  }
  ASSERT_TRUE(SaveProfileOverride(settings, 0, mine));
  ASSERT_TRUE(nv::IniFileDirect::WriteStringNow(settings, "Profile", "1", "not hex"));

  TPicPram pram;
  TProfileLoad r = LoadProfiles(table, key, settings, 100, pram);
  EXPECT_EQ(r.ProfileCount, 2);
  EXPECT_EQ(pram.Cell(TPicPram::colProfile, 0), mine);
  EXPECT_EQ(pram.Cell(TPicPram::colProfile2, 0), kMp4);
  EXPECT_EQ(pram.Cell(TPicPram::colProfile, 1), flv);  // the bad override is not used
  EXPECT_TRUE(r.Warning.contains(settings));

  // Version 99 and below: the overrides are not read.
  pram.Clear();
  r = LoadProfiles(table, key, settings, 99, pram);
  EXPECT_EQ(pram.Cell(TPicPram::colProfile, 0), kMp4);
  EXPECT_TRUE(r.Warning.isEmpty());

  // A table written for another executable: refused with one message naming it.
  pram.Clear();
  r = LoadProfiles(table, key ^ 0x00ABCD00u, QString(), 100, pram);
  EXPECT_EQ(r.ProfileCount, 2);
  EXPECT_TRUE(pram.Cell(TPicPram::colProfile, 0).isEmpty());
  EXPECT_TRUE(pram.Cell(TPicPram::colProfile2, 1).isEmpty());
  EXPECT_TRUE(r.Warning.contains(table)) << r.Warning.toStdString();
  EXPECT_EQ(r.Warning.count('\n'), 0);

  // A missing table: no profiles, logged only.
  pram.Clear();
  r = LoadProfiles(dir.filePath("none.nvm"), key, settings, 100, pram);
  EXPECT_EQ(r.ProfileCount, 0);
  EXPECT_TRUE(r.Warning.isEmpty());
  EXPECT_EQ(r.Log.size(), 1);
}
