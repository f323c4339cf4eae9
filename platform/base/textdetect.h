#pragma once
// The one charset detector for text files from outside (lyrics, subtitles):
// byte-order marks first, then UTF-8 checked against GBK and Big5 by byte
// statistics, UTF-16 without a mark by its zero bytes, and a tie between
// GBK and Big5 settled by a round trip through the locale's Chinese script.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace nv {

// What the detector finds.
enum TTextKind : int {
  tkAnsi = 0,  // undecided: the ANSI code page
  tkBinary = 1,  // not text
  tkUtf8 = 2,
  tkUtf16LE = 3,
  tkUtf16BE = 4,
  tkUtf32 = 5,  // never found by the statistics; refused by readers
  tkGbk = 6,
  tkBig5 = 7,
};

// The bytes a reader judges when it judges only the start of a file.
inline constexpr int kDetectSampleSize = 4096;

// The script conversion mode of the user's locale (LC_ALL, LC_CTYPE, LANG).
bool IsGBToBig5Mode();  // zh_TW, zh_HK
bool IsBig5ToGBMode();  // zh_CN, zh_SG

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

// The kind of a file's bytes: by its byte-order mark, else UTF-8 when they
// go beyond ASCII and decode as UTF-8, else DetectEncoding.
int DetectTextKind(const QByteArray& bytes, bool backConversion);
// The text of bytes of that kind (a byte-order mark dropped; tkAnsi through
// the ANSI code page). *ok is false for bytes that do not decode cleanly and
// for tkBinary and tkUtf32 (then the text is empty).
QString DecodeTextKind(const QByteArray& bytes, int kind, bool* ok = nullptr);

}  // namespace nv
