/*
 * Sorts a byte buffer into one of the TTextKind values and turns bytes of a kind into text.
 * DetectTextKind tries byte-order marks, then a strict UTF-8 decode, then DetectEncoding.
 * DetectEncoding makes one pass that weighs GBK, Big5 and UTF-8 scores and counts control and zero
 * bytes, then compares them. A GBK and Big5 tie goes to ResolveGbkOrBig5, which sends the sample
 * through the other encoding and back in the locale's mode. IsNearlySame then checks whether the
 * sample came back unchanged.
 */
#include "platform/base/textdetect.h"

#include <algorithm>

#include "platform/base/codepage.h"

namespace nv {

namespace {

enum class TScriptMode { None, GBToBig5, Big5ToGB };

// Only the first variable that is set counts, even when it names no Chinese locale: LC_ALL=en_US
// with LANG=zh_TW.UTF-8 gives None.
TScriptMode ScriptMode() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const QByteArray loc = qgetenv(var);
    if (loc.isEmpty()) continue;
    if (loc.startsWith("zh_TW") || loc.startsWith("zh_HK")) return TScriptMode::GBToBig5;
    if (loc.startsWith("zh_CN") || loc.startsWith("zh_SG")) return TScriptMode::Big5ToGB;
    return TScriptMode::None;
  }
  return TScriptMode::None;
}

bool In(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

}  // namespace

bool IsGBToBig5Mode() { return ScriptMode() == TScriptMode::GBToBig5; }
bool IsBig5ToGBMode() { return ScriptMode() == TScriptMode::Big5ToGB; }

QByteArray GBToBig5(const QByteArray& gbk) {
  return EncodeCodePage(SimplifiedToTraditional(DecodeCodePage(gbk, kCodePageGbk)), kCodePageBig5);
}

QByteArray Big5ToGB(const QByteArray& big5) {
  return EncodeCodePage(TraditionalToSimplified(DecodeCodePage(big5, kCodePageBig5)), kCodePageGbk);
}

bool IsNearlySame(const QByteArray& a, const QByteArray& b) {
  const qsizetype la = a.size(), lb = b.size();
  qsizetype i = 0, j = 0, differences = 0;
  // At a mismatch with two more bytes left in each, a one-byte shift that realigns the next two
  // bytes counts as an inserted byte and costs nothing. For a = "abcd" and b = "axbcd", j steps
  // past x and the difference count stays 0. Bytes the longer buffer has left over are not
  // counted.
  while (i < la && j < lb) {
    if (a[i] != b[j]) {
      if (i + 2 < la && j + 2 < lb) {
        if (a[i + 1] == b[j] && a[i + 2] == b[j + 1]) ++i;  // a has one byte more here
        else if (a[i] == b[j + 1] && a[i + 1] == b[j + 2]) ++j;  // b has one byte more here
        else ++differences;
      } else {
        ++differences;
      }
    }
    ++i;
    ++j;
  }
  // The percentage is truncated: 1 difference in 15 bytes gives 6 and passes, 1 in 14 gives 7 and
  // fails. An empty a divides by 1.
  return differences * 100 / std::max<qsizetype>(la, 1) < 7;
}

int ResolveGbkOrBig5(const QByteArray& sample) {
  switch (ScriptMode()) {
    // The sample is taken as Big5: if GBK and back leaves it nearly as it was, it was Big5. The
    // next case mirrors this.
    case TScriptMode::GBToBig5: return IsNearlySame(sample, GBToBig5(Big5ToGB(sample))) ? tkBig5 : tkGbk;
    case TScriptMode::Big5ToGB: return IsNearlySame(sample, Big5ToGB(GBToBig5(sample))) ? tkGbk : tkBig5;
    case TScriptMode::None: break;
  }
  return tkAnsi;
}

int DetectEncoding(const QByteArray& sample, bool backConversion) {
  const auto* s = reinterpret_cast<const uint8_t*>(sample.constData());
  const qsizetype n = sample.size();
  if (n == 0) return tkAnsi;
  // 64-bit counters: a whole file may be judged, not only a sample.
  int64_t ctrl = 0, zeroOdd = 0, zeroEven = 0, zeroPairs = 0, gb = 0, big5 = 0, utf8 = 0, utf8Seq = 0,
          multi = 0, big5Hint = 0, gbHint = 0;
  auto trail = [&](qsizetype k) { return k < n && In(s[k], 0x80, 0xBF); };
  // A three-byte UTF-8 sequence at k.
  auto utf8Three = [&](qsizetype k) {
    return k + 2 < n && In(s[k], 0xE0, 0xEF) && trail(k + 1) && trail(k + 2);
  };
  // After a byte 80-BF, a UTF-8 sequence may start one or two bytes on.
  auto seqAfter = [&](qsizetype i) {
    qsizetype k = i + 1;
    // A continuation byte at k is skipped only when another byte follows it.
    if (k < n - 1 && trail(k)) ++k;
    // A sequence found there weighs 32, four times the 8 that the byte before it gave gb.
    if (utf8Three(k)) {
      utf8 += 32;
      ++utf8Seq;
    }
  };
  // The branches for bytes 81 to FE also step over the next byte (++i). The pair hints above still
  // look at every position the loop visits.
  for (qsizetype i = 0; i < n; ++i) {
    const uint8_t c = s[i];
    if (i + 1 < n) {
      const uint8_t d = s[i + 1];
      if ((In(c, 0xA1, 0xA7) && In(d, 0x40, 0xA0)) ||
          ((In(c, 0xAA, 0xAF) || In(c, 0xF8, 0xFE)) && In(d, 0xA1, 0xFE)))
        ++big5Hint;
      if (In(d, 0x7F, 0xA0) || (In(c, 0xC7, 0xC8) && In(d, 0x40, 0xFE)) || (c == 0xC6 && In(d, 0xA1, 0xFE)))
        ++gbHint;
    }
    if (c == 0x00) {
      ++ctrl;
      if (i + 1 < n && s[i + 1] == 0) ++zeroPairs;
      // Positions count from 1: index 1 is the even position 2.
      if (i % 2 == 1) ++zeroEven;
      else ++zeroOdd;
    } else if (In(c, 0x01, 0x08) || c == 0x0B || c == 0x0C || In(c, 0x0E, 0x1F)) {
      ++ctrl;
    } else if (c == 0x80) {
      seqAfter(i);
    } else if (In(c, 0x81, 0xBF)) {
      gb += 8;
      if (c >= 0xA1) big5 += 8;
      ++multi;
      seqAfter(i);
      ++i;
    } else if (In(c, 0xC0, 0xDF)) {
      ++multi;
      if (trail(i + 1)) {
        ++utf8;
        ++utf8Seq;
        if (In(s[i + 1], 0xA1, 0xBF)) {
          ++gb;
          ++big5;
        } else {
          gb += 4;
        }
      } else {
        ++gb;
        ++big5;
      }
      ++i;
    } else if (In(c, 0xE0, 0xEF)) {
      if (trail(i + 1) && trail(i + 2)) {
        utf8 += 32;
        ++utf8Seq;
      }
      ++gb;
      ++big5;
      ++multi;
      ++i;
    } else if (In(c, 0xF0, 0xFE)) {
      if (c >= 0xFA) gb += 8;
      gb += 8;
      big5 += 8;
      ++multi;
      ++i;
    }
  }

  // Zero and control bytes decide first. "a\0b\0" has ctrl 2, zeroEven 2, zeroOdd 0 and no pairs.
  // ctrl is not above 4, so the result is UTF-16, LE because zeroEven wins. More than 10 adjacent
  // zero pairs, or pairs above an eighth of the larger zero count, make it binary.
  if (ctrl > 1 || zeroEven > 1 || zeroOdd > 1 || 8 * ctrl >= n || 8 * zeroEven >= n || 8 * zeroOdd >= n) {
    if ((ctrl > 2 * zeroEven && ctrl > 2 * zeroOdd) || zeroPairs > 10 ||
        std::max(zeroEven, zeroOdd) < 8 * zeroPairs)
      return tkBinary;
    return zeroEven >= zeroOdd ? tkUtf16LE : tkUtf16BE;
  }
  // The lone sequence E4 BD A0 scores utf8 32, gb 9 and big5 1. utf8Seq 1 against multi 2 still
  // fails the last test, because A0 is scanned as a lead byte of its own.
  if (gb < utf8 && big5 < utf8 && 2 * utf8Seq > multi) return tkUtf8;
  // f is the GB lead in percent of the larger score: gb 100 and big5 90 give 10, so GBK. Within
  // plus or minus 5 the pair hints decide.
  const int64_t f = (gb - big5) * 100 / std::max({gb, big5, int64_t(1)});
  if (f > 5) return tkGbk;
  if (f < -5) return tkBig5;
  if (big5Hint > gbHint) return tkBig5;
  if (big5Hint < gbHint) return tkGbk;
  // Only with some GB or Big5 score, so text with no such byte stays tkAnsi.
  if (backConversion && (gb > 0 || big5 > 0)) return ResolveGbkOrBig5(sample);
  return tkAnsi;
}

int DetectTextKind(const QByteArray& bytes, bool backConversion) {
  // Marks come before the zero test, so the FF FE of a UTF-16LE file wins over its zero bytes.
  if (bytes.startsWith("\xEF\xBB\xBF")) return tkUtf8;
  if (bytes.startsWith("\xFF\xFE")) return tkUtf16LE;
  if (bytes.startsWith("\xFE\xFF")) return tkUtf16BE;
  // Text beyond ASCII that decodes as UTF-8 is UTF-8, whatever its script:
  // the byte statistics below are made for Chinese. (Bytes of GBK or Big5
  // text almost never form UTF-8; zero bytes are UTF-16's.)
  if (!bytes.contains('\0') && std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; })) {
    bool utf8 = false;
    (void)DecodeCodePage(bytes, kCodePageUtf8, &utf8);
    if (utf8) return tkUtf8;
  }
  return DetectEncoding(bytes, backConversion);
}

QString DecodeTextKind(const QByteArray& bytes, int kind, bool* ok) {
  bool good = true;
  QString text;
  switch (kind) {
    case tkUtf8: {
      const qsizetype skip = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
      text = DecodeCodePage(bytes.mid(skip), kCodePageUtf8, &good);
      break;
    }
    case tkUtf16LE:
    case tkUtf16BE: {
      const bool le = kind == tkUtf16LE;
      const qsizetype skip = bytes.startsWith(le ? "\xFF\xFE" : "\xFE\xFF") ? 2 : 0;
      // An odd last byte is lost in the halving: 5 bytes after the mark give 2 characters.
      text.resize((bytes.size() - skip) / 2);
      const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + skip;
      for (qsizetype i = 0; i < text.size(); ++i, p += 2)
        text[i] = QChar(le ? char16_t(p[0] | p[1] << 8) : char16_t(p[0] << 8 | p[1]));
      break;
    }
    case tkGbk: text = DecodeCodePage(bytes, kCodePageGbk, &good); break;
    case tkBig5: text = DecodeCodePage(bytes, kCodePageBig5, &good); break;
    case tkAnsi: text = DecodeCodePage(bytes, AnsiCodePage(), &good); break;
    default: good = false; break;
  }
  if (ok) *ok = good;
  return text;
}

}  // namespace nv
