/*
 * Checks how lyric text bytes are identified and loaded. DetectEncoding is tested on unmarked
 * bytes, along with locale-dependent tie breaking between GBK and Big5. IsNearlySame's tolerance,
 * LoadTextAsUnicode on marked, unmarked and refused files, and ReadLyricLines' mapping to
 * simplified script are covered too. Converted output is UTF-16 little-endian with a leading
 * kMark. Every test fixes LC_ALL, because detection, the ANSI code page and script mapping follow
 * it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>

#include "Quill/lyrics/Lyrics.h"
#include "Quill/lyrics/TextLoader.h"
#include "tests/lyrics/lyrics_fixtures.h"

using namespace quill;
using namespace lyrics_test;

namespace {

// The UTF-16 little-endian byte-order mark, which leads every converted output.
const QByteArray kMark("\xFF\xFE", 2);

TEST(TextDetect, KindsOfUnmarkedText) {
  ScopedLocale c("C");
  const QString lrc = QStringLiteral("[00:12.34]Hello world\r\n[00:15.00]Second line\r\n");
  // Sixty-four zero bytes before the text, so the bytes are judged binary rather than wide text.
  QByteArray zeros(64, '\0');
  struct {
    const char* name;
    QByteArray bytes;
    int kind;
  } cases[] = {
      {"ascii", lrc.toLatin1(), tkAnsi},
      {"utf-8 chinese",
       QByteArray("[00:01.00]\xE6\x9C\x88\xE4\xBA\xAE\xE4\xBB\xA3\xE8\xA1\xA8\xE6\x88\x91\xE7\x9A\x84"
                  "\xE5\xBF\x83\n"),
       tkUtf8},
      {"utf-16 le, no mark", Utf16(lrc, false), tkUtf16LE},
      {"utf-16 be, no mark", Utf16(lrc, true), tkUtf16BE},
      {"gbk decided by its bytes", Gbk("學習與發展，愛情買賣"), tkGbk},
      {"big5 decided by its bytes", Big5("月亮代表我的心"), tkBig5},
      {"zero pairs", zeros + "abc", tkBinary},
      {"control bytes", QByteArray("\x01\x02\x03\x04 abc \x05\x06"), tkBinary},
  };
  // The second argument true enables the round-trip check, which is needed for GBK and Big5 to be
  // told apart.
  for (const auto& c : cases) EXPECT_EQ(DetectEncoding(c.bytes, true), c.kind) << c.name;
}

TEST(TextDetect, TiesAreSettledByTheLocaleRoundTrip) {
  // Byte statistics cannot tell these apart; the round trip through the
  // other encoding in the locale's mode decides, and the text is then
  // mapped to the locale's script.
  const QByteArray gbk = Gbk("我爱北京天安门"), big5 = Big5("歌詞");
  struct {
    const char* locale;
    QByteArray bytes;
    bool backConversion;
    int kind;
    const char* text;  // nullptr: not checked
  } cases[] = {
      {"C", gbk, true, tkAnsi, "我爱北京天安门"},  // no mode: the ANSI code page (936)
      {"C", big5, true, tkAnsi, nullptr},
      {"zh_CN.UTF-8", gbk, false, tkAnsi, "我爱北京天安门"},
      {"zh_CN.UTF-8", gbk, true, tkGbk, "我爱北京天安门"},
      {"zh_CN.UTF-8", big5, true, tkBig5, "歌词"},
      {"zh_TW.UTF-8", gbk, true, tkGbk, "我愛北京天安門"},
      {"zh_TW.UTF-8", big5, true, tkBig5, "歌詞"},
  };
  for (const auto& c : cases) {
    ScopedLocale loc(c.locale);
    // With backConversion false no round trip happens, so even under zh_CN the GBK bytes stay
    // tkAnsi.
    EXPECT_EQ(DetectEncoding(c.bytes, c.backConversion), c.kind) << c.locale << " " << c.bytes.toHex().data();
    QByteArray out;
    // Converting must report the same kind that detection gave.
    EXPECT_EQ(ConvertDetectedToUnicode(c.bytes, out, c.backConversion), c.kind);
    if (c.text) {
      EXPECT_EQ(LoadedText(out), QString::fromUtf8(c.text)) << c.locale;
    }
  }
}

// Of 100 bytes, 6 changed (6%) still count as nearly the same and 7 (7%) do not. One inserted or
// dropped byte is tolerated, and two empty arrays match.
TEST(TextDetect, IsNearlySameAllowsUnderSevenPercentAndSingleShifts) {
  QByteArray a;
  for (int i = 0; i < 100; ++i) a.append(char('a' + i % 26));
  auto changed = [&](int n) {
    QByteArray b = a;
    // Changes go at 10, 22, 34 and on; for seven changes the last is 82, inside the 100 bytes.
    for (int k = 0; k < n; ++k) b[10 + k * 12] = '#';
    return b;
  };
  EXPECT_TRUE(IsNearlySame(a, changed(6)));
  EXPECT_FALSE(IsNearlySame(a, changed(7)));
  QByteArray inserted = a, dropped = a;
  inserted.insert(40, '#');
  dropped.remove(40, 1);
  EXPECT_TRUE(IsNearlySame(a, inserted));
  EXPECT_TRUE(IsNearlySame(a, dropped));
  EXPECT_TRUE(IsNearlySame(QByteArray(), QByteArray()));
}

// Each test gets its own temporary folder and LC_ALL=C for its lifetime. Write returns the path
// even when writing fails, with a non-fatal failure.
class TextLoad : public ::testing::Test {
 protected:
  QString Write(const char* name, const QByteArray& bytes) {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
  }
  QTemporaryDir dir_;
  ScopedLocale locale_{"C"};
};

TEST_F(TextLoad, MarkedFilesAreTakenByTheirMark) {
  const QString text = QStringLiteral("[00:01.00]歌词 abc\r\n");
  struct {
    const char* name;
    QByteArray bytes;
    int kind;
    QByteArray loaded;
  } cases[] = {
      {"utf8.lrc", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), tkUtf8, kMark + Utf16(text, false)},
      {"le.lrc", kMark + Utf16(text, false), tkUtf16LE, kMark + Utf16(text, false)},
      {"mark-only.lrc", kMark, tkUtf16LE, kMark},
      {"be.lrc", QByteArray("\xFE\xFF") + Utf16(text, true), tkUtf16BE, kMark + Utf16(text, false)},
      {"be-odd.lrc", QByteArray("\xFE\xFF") + Utf16(text, true) + "x", tkUtf16BE, kMark + Utf16(text, false)},
      {"empty.lrc", QByteArray(), tkAnsi, QByteArray()},
  };
  // UTF-8 with its mark and both UTF-16 orders all load as little-endian UTF-16 with kMark. A
  // trailing odd byte after big-endian text is dropped, a lone mark gives just the mark, and an
  // empty file gives tkAnsi with nothing.
  for (const auto& c : cases) {
    // Starting non-empty shows that the output is replaced, not appended to.
    QByteArray out("stale");
    QString error;
    EXPECT_EQ(LoadTextAsUnicode(Write(c.name, c.bytes), out, true, true, &error), c.kind) << c.name;
    EXPECT_EQ(out, c.loaded) << c.name;
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  }
}

TEST_F(TextLoad, UnmarkedFilesAreConvertedOnlyWhenAskedTo) {
  const QByteArray big5 = Big5("[00:01.00]月亮代表我的心\r\n");
  const QString path = Write("big5.lrc", big5);
  QByteArray out;
  // Without conversion, unmarked bytes come back unchanged as tkAnsi; with it, the Big5 is
  // detected and converted.
  EXPECT_EQ(LoadTextAsUnicode(path, out, false, true), tkAnsi);
  EXPECT_EQ(out, big5);
  EXPECT_EQ(LoadTextAsUnicode(path, out, true, true), tkBig5);
  EXPECT_EQ(LoadedText(out), QStringLiteral("[00:01.00]月亮代表我的心\r\n"));

  // Not text: the bytes unchanged and no mark; read back as ANSI.
  const QByteArray binary = QByteArray(40, '\0') + "abc";
  EXPECT_EQ(LoadTextAsUnicode(Write("bin.lrc", binary), out, true, true), tkBinary);
  EXPECT_EQ(out, binary);
}

TEST_F(TextLoad, UnreadableAndOversizedFilesAreRefusedWithAMessage) {
  QByteArray out;
  QString error;
  // A missing file gives -1 and an error naming the file.
  EXPECT_EQ(LoadTextAsUnicode(dir_.filePath("missing.lrc"), out, true, true, &error), -1);
  EXPECT_TRUE(error.contains("missing.lrc")) << error.toStdString();

  const QString big = dir_.filePath("big.lrc");
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(kMaxTextFileSize + 1));  // sparse: no real 16 MiB written
  }
  error.clear();
  // One byte over kMaxTextFileSize is refused with -1, and nothing is left in the output.
  EXPECT_EQ(LoadTextAsUnicode(big, out, true, true, &error), -1);
  EXPECT_TRUE(error.contains("too large")) << error.toStdString();
  EXPECT_TRUE(out.isEmpty());

  // A device or FIFO named as lyrics or subtitles: refused at once, never
  // read (a FIFO without a writer blocked here before).
  const QString fifo = dir_.filePath("song.lrc");
  // A FIFO with no writer, and /dev/zero, which never ends, must both be refused as not regular
  // files.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& name : {QStringLiteral("/dev/zero"), fifo}) {
    error.clear();
    EXPECT_EQ(LoadTextAsUnicode(name, out, true, true, &error), -1) << name.toStdString();
    EXPECT_TRUE(error.contains(name) && error.contains("not a regular file")) << error.toStdString();
  }
}

TEST_F(TextLoad, LyricFilesCanBeTurnedIntoSimplifiedScript) {
  // Whatever the encoding, the setting maps traditional characters.
  const QString traditional = QStringLiteral("[00:01.00]親愛的歌詞\n[00:02.00]second\n");
  const QStringList simplified = {QStringLiteral("[00:01.00]亲爱的歌词"), QStringLiteral("[00:02.00]second")};
  // The same traditional text is tried as Big5 bytes and as UTF-8. Lines come back without their
  // line ends.
  for (const QByteArray& bytes : {nv::EncodeCodePage(traditional, nv::kCodePageBig5), traditional.toUtf8()}) {
    const QString path = Write("t.lrc", bytes);
    QStringList lines;
    ASSERT_TRUE(ReadLyricLines(path, true, lines));
    EXPECT_EQ(lines, simplified);
    // Read again without the setting, the traditional characters stay as they are.
    ASSERT_TRUE(ReadLyricLines(path, false, lines));
    EXPECT_EQ(lines.first(), QStringLiteral("[00:01.00]親愛的歌詞"));
  }
}

}  // namespace
