#include "Quill/lyrics/TextLoader.h"

#include <QFile>
#include <algorithm>
#include <limits>

#include "platform/base/codepage.h"
#include "platform/base/regularfile.h"

namespace quill {

namespace {

enum class TScriptMode { None, GBToBig5, Big5ToGB };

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

const QByteArray kUnicodeMark("\xFF\xFE", 2);

bool In(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

void AppendUtf16(QByteArray& target, const QString& text) {
  target.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Each byte pair swapped; an odd last byte has no partner and is dropped.
void AppendSwapped(QByteArray& target, const char* p, qsizetype n) {
  const qsizetype at = target.size();
  target.resize(at + n / 2 * 2);
  char* out = target.data() + at;
  for (qsizetype i = 0; i + 1 < n; i += 2) {
    out[i] = p[i + 1];
    out[i + 1] = p[i];
  }
}

}  // namespace

bool IsGBToBig5Mode() { return ScriptMode() == TScriptMode::GBToBig5; }
bool IsBig5ToGBMode() { return ScriptMode() == TScriptMode::Big5ToGB; }

QString CodePageToWide(const QByteArray& bytes, int codePage) { return nv::DecodeCodePage(bytes, codePage); }

QByteArray WideToCodePage(const QString& text, int codePage) { return nv::EncodeCodePage(text, codePage); }

QByteArray GBToBig5(const QByteArray& gbk) {
  return WideToCodePage(nv::SimplifiedToTraditional(CodePageToWide(gbk, nv::kCodePageGbk)),
                        nv::kCodePageBig5);
}

QByteArray Big5ToGB(const QByteArray& big5) {
  return WideToCodePage(nv::TraditionalToSimplified(CodePageToWide(big5, nv::kCodePageBig5)),
                        nv::kCodePageGbk);
}

bool IsNearlySame(const QByteArray& a, const QByteArray& b) {
  const qsizetype la = a.size(), lb = b.size();
  qsizetype i = 0, j = 0, differences = 0;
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
  return differences * 100 / std::max<qsizetype>(la, 1) < 7;
}

int ResolveGbkOrBig5(const QByteArray& sample) {
  switch (ScriptMode()) {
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
    if (k < n - 1 && trail(k)) ++k;
    if (utf8Three(k)) {
      utf8 += 32;
      ++utf8Seq;
    }
  };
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

  if (ctrl > 1 || zeroEven > 1 || zeroOdd > 1 || 8 * ctrl >= n || 8 * zeroEven >= n || 8 * zeroOdd >= n) {
    if ((ctrl > 2 * zeroEven && ctrl > 2 * zeroOdd) || zeroPairs > 10 ||
        std::max(zeroEven, zeroOdd) < 8 * zeroPairs)
      return tkBinary;
    return zeroEven >= zeroOdd ? tkUtf16LE : tkUtf16BE;
  }
  if (gb < utf8 && big5 < utf8 && 2 * utf8Seq > multi) return tkUtf8;
  const int64_t f = (gb - big5) * 100 / std::max({gb, big5, int64_t(1)});
  if (f > 5) return tkGbk;
  if (f < -5) return tkBig5;
  if (big5Hint > gbHint) return tkBig5;
  if (big5Hint < gbHint) return tkGbk;
  if (backConversion && (gb > 0 || big5 > 0)) return ResolveGbkOrBig5(sample);
  return tkAnsi;
}

int ConvertDetectedToUnicode(const QByteArray& bytes, QByteArray& target, bool backConversion,
                             QString* error) {
  const int kind = DetectEncoding(bytes.left(kDetectSampleSize), backConversion);
  target.clear();
  if (kind == tkBinary) {
    target = bytes;
    return kind;
  }
  if (kind == tkUtf32) {
    if (error) *error = QStringLiteral("Sorry, UTF-32 not support yet.");
    return -1;
  }
  target = kUnicodeMark;
  switch (kind) {
    case tkUtf8: AppendUtf16(target, QString::fromUtf8(bytes)); break;
    case tkUtf16LE: target.append(bytes.left(bytes.size() / 2 * 2)); break;
    case tkUtf16BE: AppendSwapped(target, bytes.constData(), bytes.size()); break;
    case tkGbk: {
      // Decoded by the code page the bytes are in, then mapped in Unicode so
      // that characters Big5 lacks are not lost on the way.
      QString text = CodePageToWide(bytes, nv::kCodePageGbk);
      if (IsGBToBig5Mode()) text = nv::SimplifiedToTraditional(text);
      AppendUtf16(target, text);
      break;
    }
    case tkBig5: {
      QString text = CodePageToWide(bytes, nv::kCodePageBig5);
      if (IsBig5ToGBMode()) text = nv::TraditionalToSimplified(text);
      AppendUtf16(target, text);
      break;
    }
    default: AppendUtf16(target, nv::DecodeAnsi(bytes)); break;
  }
  return kind;
}

int ConvertTextToUnicode(const QByteArray& bytes, QByteArray& target, bool detect, bool backConversion,
                         QString* error) {
  target.clear();
  if (bytes.isEmpty()) return tkAnsi;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    target = kUnicodeMark;
    AppendUtf16(target, QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3));
    return tkUtf8;
  }
  if (bytes.startsWith(kUnicodeMark)) {
    target = bytes;
    return tkUtf16LE;
  }
  if (bytes.startsWith("\xFE\xFF")) {
    target = kUnicodeMark;
    AppendSwapped(target, bytes.constData() + 2, bytes.size() - 2);
    return tkUtf16BE;
  }
  if (!detect) {
    target = bytes;
    return tkAnsi;
  }
  return ConvertDetectedToUnicode(bytes, target, backConversion, error);
}

int LoadTextAsUnicode(const QString& fileName, QByteArray& target, bool detect, bool backConversion,
                      QString* error) {
  target.clear();
  QFile f;
  // A device or FIFO is never read: it could not end, or would block.
  const nv::TRegularFile opened = nv::OpenRegularFile(f, fileName, std::numeric_limits<qint64>::max());
  if (opened != nv::TRegularFile::Opened) {
    if (error)
      *error = QStringLiteral("Cannot open \"%1\": %2").arg(fileName, nv::RegularFileProblem(opened));
    return -1;
  }
  auto tooLarge = [&](qint64 size) {
    if (error)
      *error = QStringLiteral("\"%1\" is too large for a text file (%2 bytes or more; at most %3 are read).")
                   .arg(fileName, QString::number(size), QString::number(kMaxTextFileSize));
    return -1;
  };
  if (f.size() > kMaxTextFileSize) return tooLarge(f.size());
  // Read one byte past the cap: the file may have grown since it was
  // measured, or be a device that has no size.
  const QByteArray bytes = f.read(kMaxTextFileSize + 1);
  if (bytes.size() > kMaxTextFileSize) return tooLarge(bytes.size());
  if (f.error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("Cannot read \"%1\": %2").arg(fileName, f.errorString());
    return -1;
  }
  return ConvertTextToUnicode(bytes, target, detect, backConversion, error);
}

QString LoadedText(const QByteArray& loaded) {
  if (loaded.startsWith(kUnicodeMark))
    return QString(reinterpret_cast<const QChar*>(loaded.constData() + 2), (loaded.size() - 2) / 2);
  return nv::DecodeAnsi(loaded);
}

QStringList SplitTextLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n') continue;
    lines << text.mid(start, i - start);
    if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

}  // namespace quill
