/*
 * Converts text between Unicode and the GBK, Big5 and UTF-8 code pages, picks the default "ANSI"
 * code page, names charset numbers and maps Chinese between Simplified and Traditional script.
 * UTF-8 goes through Qt; the other two go through iconv in RunIconv, which replaces bad input,
 * keeps going and reports the first bad offset. DecodeCodePage and EncodeCodePage turn that offset
 * into a message. The optional ok and error outputs are set through SetResult on every return
 * path. Chinese mapping uses two process-wide OpenCC handles, each opened on first use under its
 * own lock.
 */
#include "platform/base/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iconv.h>
#include <mutex>
#include <opencc/opencc.h>
#include <utility>

namespace nv {

namespace {

// Only GBK and Big5 have iconv names here; callers handle UTF-8 first, so nullptr means the code
// page is unsupported.
const char* IconvName(int codePage) {
  switch (codePage) {
    case kCodePageGbk: return "CP936";
    case kCodePageBig5: return "CP950";
    default: return nullptr;
  }
}

QString Unsupported(int codePage) {
  return QStringLiteral("Code page %1 is not supported (936, 950 and 65001 are).").arg(codePage);
}

// One iconv pass; a bad sequence becomes `replacement` and the input skips
// one unit (one byte, or one UTF-16 character). False when anything was replaced.
bool RunIconv(iconv_t cd, const char* in, size_t inLen, size_t unit, QByteArray& out,
              const QByteArray& replacement, size_t* firstBad) {
  bool clean = true;
  char* inp = const_cast<char*>(in);
  size_t inLeft = inLen;
  // Room for four output bytes per input byte plus slack; if that still fills, E2BIG loops again
  // after the converted part has been appended.
  QByteArray buf(int(inLen * 4 + 16), Qt::Uninitialized);
  while (true) {
    char* outp = buf.data();
    size_t outLeft = size_t(buf.size());
    size_t r = iconv(cd, inLeft ? &inp : nullptr, &inLeft, &outp, &outLeft);
    out.append(buf.constData(), buf.size() - int(outLeft));
    if (r != size_t(-1)) {
      if (inLeft == 0) {
        // Flush any shift state.
        outp = buf.data();
        outLeft = size_t(buf.size());
        iconv(cd, nullptr, nullptr, &outp, &outLeft);
        out.append(buf.constData(), buf.size() - int(outLeft));
        break;
      }
      continue;
    }
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (truncated sequence at the end): replace and go on.
    if (clean && firstBad) *firstBad = size_t(inp - in);
    clean = false;
    out.append(replacement);
    // At least one unit is skipped, but never more than what remains.
    size_t skip = std::min(unit, inLeft);
    // A character outside the BMP is one "?", not two.
    if (unit == 2 && inLeft >= 4) {
      // Bytes 1 and 3 are the high bytes of two little-endian UTF-16 units: 0xD83D followed by
      // 0xDE00 gives 0xD8 and 0xDE, so all 4 bytes are skipped.
      auto hi = uchar(inp[1]), lo = uchar(inp[3]);
      if (hi >= 0xD8 && hi <= 0xDB && lo >= 0xDC && lo <= 0xDF) skip = 4;
    }
    inp += skip;
    inLeft -= skip;
    // Resets iconv's shift state so the next pass starts fresh after the skipped input.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // When the bad sequence ends the input, the loop stops here, before the flush step.
    if (inLeft == 0) break;
  }
  return clean;
}

void SetResult(bool* ok, QString* error, bool good, const QString& msg) {
  if (ok) *ok = good;
  if (error) *error = good ? QString() : msg;
}

std::atomic<int> g_ansiOverride{0};

}  // namespace

QString DecodeCodePage(const QByteArray& bytes, int codePage, bool* ok, QString* error) {
  if (codePage == kCodePageUtf8) {
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec.decode(bytes);
    SetResult(ok, error, !dec.hasError(), QStringLiteral("The text is not valid UTF-8."));
    return s;
  }
  const char* name = IconvName(codePage);
  if (!name) {
    SetResult(ok, error, false, Unsupported(codePage));
    return QString();
  }
  iconv_t cd = iconv_open("UTF-16LE", name);
  if (cd == iconv_t(-1)) {
    SetResult(ok, error, false, QStringLiteral("The system cannot convert code page %1.").arg(codePage));
    return QString();
  }
  QByteArray out;
  size_t bad = 0;
  const QByteArray replacement("\xFD\xFF", 2);  // U+FFFD little-endian
  bool clean = RunIconv(cd, bytes.constData(), size_t(bytes.size()), 1, out, replacement, &bad);
  iconv_close(cd);
  // When the text is clean, this message is built but SetResult drops it.
  SetResult(ok, error, clean,
            QStringLiteral("Byte 0x%1 at offset %2 is not valid in code page %3.")
                .arg(clean ? 0 : uchar(bytes.at(qsizetype(bad))), 2, 16, QLatin1Char('0'))
                .arg(bad)
                .arg(codePage));
  // The iconv output is UTF-16LE bytes, so half the byte count gives the number of QChar units.
  return QString(reinterpret_cast<const QChar*>(out.constData()), out.size() / 2);
}

QByteArray EncodeCodePage(const QString& text, int codePage, bool* ok, QString* error) {
  if (codePage == kCodePageUtf8) {
    SetResult(ok, error, true, QString());
    return text.toUtf8();
  }
  const char* name = IconvName(codePage);
  if (!name) {
    SetResult(ok, error, false, Unsupported(codePage));
    return QByteArray();
  }
  iconv_t cd = iconv_open(name, "UTF-16LE");
  if (cd == iconv_t(-1)) {
    SetResult(ok, error, false, QStringLiteral("The system cannot convert code page %1.").arg(codePage));
    return QByteArray();
  }
  QByteArray out;
  size_t bad = 0;
  // The length in bytes is twice the UTF-16 unit count; each bad character becomes one "?".
  bool clean = RunIconv(cd, reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2, 2, out,
                        QByteArray("?"), &bad);
  iconv_close(cd);
  QString msg;
  if (!clean) {
    // Turns the byte offset into a UTF-16 position: bad = 6 gives position 3.
    qsizetype at = qsizetype(bad / 2);
    msg = QStringLiteral("Character U+%1 at position %2 has no form in code page %3.")
              .arg(at < text.size() ? text.at(at).unicode() : 0, 4, 16, QLatin1Char('0'))
              .arg(at)
              .arg(codePage);
  }
  SetResult(ok, error, clean, msg);
  return out;
}

// A nonzero override wins. Otherwise the first non-empty variable of LC_ALL, LC_CTYPE and LANG
// decides: zh_TW or zh_HK gives Big5, any other value gives GBK. With none set, the result is GBK.
int AnsiCodePage() {
  int o = g_ansiOverride.load();
  if (o != 0) return o;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    QByteArray loc(v);
    if (loc.startsWith("zh_TW") || loc.startsWith("zh_HK")) return kCodePageBig5;
    return kCodePageGbk;
  }
  return kCodePageGbk;
}

// Storing 0 clears the override and brings back the locale lookup.
void SetAnsiCodePage(int codePage) { g_ansiOverride.store(codePage); }

// Linear search; a number not in the table gives an empty string.
QString CharsetEncodingName(int charset) {
  // clang-format off
  static const std::pair<int, const char*> kSets[] = {
      {0, "CP1252"},   {77, "MACINTOSH"}, {128, "CP932"},  {129, "CP949"},  {130, "JOHAB"},
      {134, "CP936"},  {136, "CP950"},    {161, "CP1253"}, {162, "CP1254"}, {163, "CP1258"},
      {177, "CP1255"}, {178, "CP1256"},   {186, "CP1257"}, {204, "CP1251"}, {222, "CP874"},
      {238, "CP1250"}};
  // clang-format on
  for (const auto& [number, name] : kSets)
    if (number == charset) return QString::fromLatin1(name);
  return {};
}

// Problems are not reported to the caller: bad bytes simply become U+FFFD.
QString DecodeAnsi(const QByteArray& bytes) { return DecodeCodePage(bytes, AnsiCodePage()); }

// Characters with no form in the code page become "?" without notice.
QByteArray EncodeAnsi(const QString& text) { return EncodeCodePage(text, AnsiCodePage()); }

namespace {

// OpenCC converters are made once and shared; a conversion holds the lock.
struct ChineseMapper {
  std::mutex lock;
  // -1 is both the value before opening and OpenCC's failure handle; the tried flag tells these
  // two cases apart.
  opencc_t handle = opencc_t(-1);
  bool tried = false;
  QString error;
};

QString MapChinese(ChineseMapper& m, const char* config, const QString& text, bool* ok, QString* error) {
  std::lock_guard<std::mutex> g(m.lock);
  // The table is opened at most once per mapper. A failure is kept in error and returned on every
  // later call.
  if (!m.tried) {
    m.tried = true;
    m.handle = opencc_open(config);
    if (m.handle == opencc_t(-1)) {
      const char* e = opencc_error();
      m.error = QStringLiteral("The Chinese script table %1 cannot be loaded: %2")
                    .arg(QLatin1String(config), QString::fromUtf8(e ? e : "unknown error"));
    }
  }
  if (m.handle == opencc_t(-1)) {
    SetResult(ok, error, false, m.error);
    // On any failure the caller gets its input back unchanged.
    return text;
  }
  QByteArray in = text.toUtf8();
  char* out = opencc_convert_utf8(m.handle, in.constData(), size_t(in.size()));
  if (!out) {
    const char* e = opencc_error();
    SetResult(ok, error, false,
              QStringLiteral("Chinese script mapping failed: %1").arg(QString::fromUtf8(e ? e : "")));
    return text;
  }
  QString r = QString::fromUtf8(out);
  // The result is copied into a QString before OpenCC's buffer is freed with OpenCC's own
  // function.
  opencc_convert_utf8_free(out);
  SetResult(ok, error, true, QString());
  return r;
}

// Each direction has its own mapper and lock, so a conversion one way never waits on the other.
ChineseMapper g_s2t;
ChineseMapper g_t2s;

}  // namespace

QString SimplifiedToTraditional(const QString& text, bool* ok, QString* error) {
  return MapChinese(g_s2t, "s2t.json", text, ok, error);
}

QString TraditionalToSimplified(const QString& text, bool* ok, QString* error) {
  return MapChinese(g_t2s, "t2s.json", text, ok, error);
}

}  // namespace nv
