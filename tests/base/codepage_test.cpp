/*
 * Tests the code page conversions. Fixed text and byte pairs are encoded and decoded both ways.
 * Failures must clear an ok flag, fill an error text and still produce output with substitutes.
 * The ANSI code page is taken from the locale unless it is set by hand. Text is also mapped
 * between Simplified and Traditional Chinese script.
 */
#include "platform/base/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, RoundTripsChineseText) {
  struct {
    int cp;
    const char* text;
    QByteArray bytes;
  } cases[] = {
      {936, "中文", QByteArray("\xD6\xD0\xCE\xC4")},
      {950, "中文", QByteArray("\xA4\xA4\xA4\xE5")},
      {936, "歌词 abc 123", QByteArray("\xB8\xE8\xB4\xCA abc 123")},
      {950, "歌詞", QByteArray("\xBA\x71\xB5\xFC")},
      {65001, "中", QByteArray("\xE4\xB8\xAD")},
      {936, "", QByteArray()},
  };
  // Each case runs both directions with a fresh ok and err. The empty case checks that empty text
  // maps to an empty byte array and still counts as success.
  for (auto& c : cases) {
    bool ok = false;
    QString err;
    EXPECT_EQ(nv::EncodeCodePage(QString::fromUtf8(c.text), c.cp, &ok, &err), c.bytes) << c.cp << c.text;
    EXPECT_TRUE(ok) << err.toStdString();
    EXPECT_EQ(nv::DecodeCodePage(c.bytes, c.cp, &ok, &err), QString::fromUtf8(c.text)) << c.cp;
    EXPECT_TRUE(ok) << err.toStdString();
  }
}

TEST(CodePage, BadInputIsReportedAndKept) {
  // ok starts true so the test proves that the call clears it.
  bool ok = true;
  QString err;
  // 0xFF is no lead byte in GBK; a lone lead byte at the end is cut short.
  QString s = nv::DecodeCodePage(QByteArray("ab\xFF"
                                            "c\xD6",
                                            5),
                                 936, &ok, &err);
  EXPECT_FALSE(ok);
  // The error names the offset of the first bad byte: the 0xFF after "ab" is at offset 2.
  EXPECT_TRUE(err.contains("offset 2")) << err.toStdString();
  // Each bad spot becomes one U+FFFD and decoding resumes after it, so the 'c' between the two bad
  // spots survives.
  EXPECT_EQ(s, QStringLiteral("ab\uFFFDc\uFFFD"));

  ok = true;
  // ok is reset so this encode has to clear it again.
  QByteArray b = nv::EncodeCodePage(QStringLiteral("a\u00E9\U0001F600b"), 950, &ok, &err);
  EXPECT_FALSE(ok);
  // The error names the first character that cannot be encoded, as U+ with lower-case hex.
  EXPECT_TRUE(err.contains("U+00e9")) << err.toStdString();
  EXPECT_EQ(b, QByteArray("a??b"));

  ok = true;
  // A code page outside the supported set gives an empty result, clears ok and names the number in
  // the error.
  EXPECT_TRUE(nv::DecodeCodePage("abc", 1252, &ok, &err).isEmpty());
  EXPECT_FALSE(ok);
  EXPECT_TRUE(err.contains("1252"));
}

TEST(CodePage, AnsiCodePageFollowsLocale) {
  // qgetenv returns a null array when LC_ALL is unset, which tells the restore below to unset it
  // again.
  const QByteArray saved = qgetenv("LC_ALL");
  struct {
    const char* locale;
    int cp;
  } cases[] = {
      {"zh_TW.UTF-8", 950}, {"zh_HK", 950}, {"zh_CN.UTF-8", 936}, {"C", 936}, {"en_US.UTF-8", 936},
  };
  // zh_TW and zh_HK give 950. Every other locale here, including C and en_US, falls back to 936.
  for (auto& c : cases) {
    qputenv("LC_ALL", c.locale);
    EXPECT_EQ(nv::AnsiCodePage(), c.cp) << c.locale;
  }
  // A code page set by hand wins over the locale, and DecodeAnsi uses it.
  nv::SetAnsiCodePage(950);
  EXPECT_EQ(nv::AnsiCodePage(), 950);
  EXPECT_EQ(nv::DecodeAnsi("\xA4\xA4"), QStringLiteral("中"));
  // Passing 0 here and putting back LC_ALL below restore these process-wide settings, which later
  // tests share.
  nv::SetAnsiCodePage(0);
  if (saved.isNull()) qunsetenv("LC_ALL");
  else qputenv("LC_ALL", saved);
}

TEST(ChineseScript, MapsBothWays) {
  bool ok = false;
  QString err;
  EXPECT_EQ(nv::SimplifiedToTraditional(QStringLiteral("汉字歌词 ABC"), &ok, &err),
            QStringLiteral("漢字歌詞 ABC"));
  ASSERT_TRUE(ok) << err.toStdString();
  EXPECT_EQ(nv::TraditionalToSimplified(QStringLiteral("漢字歌詞"), &ok, &err), QStringLiteral("汉字歌词"));
  ASSERT_TRUE(ok) << err.toStdString();
  // Empty input returns empty text; the call compiles without err, so that argument is optional.
  EXPECT_EQ(nv::TraditionalToSimplified(QString(), &ok), QString());
}

}  // namespace
