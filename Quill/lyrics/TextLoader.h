#pragma once
// Reads text files of unknown encoding as UTF-16 LE text with a byte-order
// mark. Files with a mark are taken by their mark; unmarked files are judged
// from a byte sample (UTF-8, UTF-16 without a mark, GBK, Big5 or the ANSI
// code page). GBK and Big5 text is turned into the Chinese script of the
// user's locale: traditional on a Taiwan or Hong Kong system, simplified on a
// PRC or Singapore system.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace quill {

// What the detector finds and the loader answers.
enum TTextKind : int {
  tkAnsi = 0,  // decoded with the ANSI code page
  tkBinary = 1,  // not text: copied unchanged, no mark written
  tkUtf8 = 2,
  tkUtf16LE = 3,
  tkUtf16BE = 4,
  tkUtf32 = 5,  // refused
  tkGbk = 6,
  tkBig5 = 7,
};

inline constexpr int kDetectSampleSize = 4096;
// Text files larger than this are refused with a message.
inline constexpr qint64 kMaxTextFileSize = 16 * 1024 * 1024;

// The script conversion mode of the user's locale (LC_ALL, LC_CTYPE, LANG).
bool IsGBToBig5Mode();  // zh_TW, zh_HK
bool IsBig5ToGBMode();  // zh_CN, zh_SG

// Strict-free conversions through the code pages (bad bytes become U+FFFD,
// missing characters "?").
QString CodePageToWide(const QByteArray& bytes, int codePage);
QByteArray WideToCodePage(const QString& text, int codePage);
// GBK bytes to Big5 bytes with the characters mapped to traditional forms,
// and back with the characters mapped to simplified forms.
QByteArray GBToBig5(const QByteArray& gbk);
QByteArray Big5ToGB(const QByteArray& big5);

// True when b differs from a in fewer than 7 % of a's bytes, a single
// inserted or dropped byte counting as no difference.
bool IsNearlySame(const QByteArray& a, const QByteArray& b);
// Settles a tie between GBK and Big5 by a round trip through the other
// encoding in the locale's mode: tkGbk, tkBig5, or tkAnsi without a mode.
int ResolveGbkOrBig5(const QByteArray& sample);
// The kind of an unmarked byte sample (never tkUtf32). backConversion allows
// ResolveGbkOrBig5 for samples the byte statistics cannot decide.
int DetectEncoding(const QByteArray& sample, bool backConversion);

// Converts the bytes of a whole unmarked text as DetectEncoding judges its
// first kDetectSampleSize bytes: target gets FF FE and UTF-16 LE text, or the
// bytes unchanged for tkBinary. Answers the kind, or -1 with *error.
int ConvertDetectedToUnicode(const QByteArray& bytes, QByteArray& target, bool backConversion,
                             QString* error = nullptr);
// The same for a whole file content, honouring its byte-order mark first.
// With detect false an unmarked text is copied unchanged (tkAnsi).
int ConvertTextToUnicode(const QByteArray& bytes, QByteArray& target, bool detect, bool backConversion,
                         QString* error = nullptr);
// Reads the file (at most kMaxTextFileSize bytes) and converts it as above.
// Answers the kind, or -1 with *error when the file cannot be read.
int LoadTextAsUnicode(const QString& fileName, QByteArray& target, bool detect, bool backConversion,
                      QString* error = nullptr);

// The text of a loader result: marked UTF-16 LE, anything else as ANSI.
QString LoadedText(const QByteArray& loaded);
// Splits text into lines at CR LF, CR or LF; a final line break adds no line.
QStringList SplitTextLines(const QString& text);

}  // namespace quill
