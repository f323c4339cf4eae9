/*
 * Turns values into text through printf-like placeholders and parses numbers strictly. Float
 * output is built digit by digit rather than through the C library's rounding: ToDecimal takes 41
 * significant digits from snprintf, RoundDigits rounds them half away from zero, and Fixed,
 * Scientific and General lay them out. Format walks the pattern once with a cursor into the
 * arguments. Any placeholder it cannot fill is copied through as written. The TryStr* parsers
 * refuse stray characters, grouping and overflow rather than clamping.
 */
#include "platform/base/format.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace nv {

namespace {

// Widths and precisions beyond this make the placeholder bad: a translated
// text must not be able to ask for gigabytes of padding.
constexpr int kMaxWidth = 4096;
// Caps the decimals of %f/%n/%m and the significant digits of %e/%g; Fixed also hands values from
// 1e18 up to Scientific with this many digits.
constexpr int kMaxFloatDigits = 18;

// A finite double as significant digits and a decimal exponent:
// value = 0.d1 d2 d3 ... * 10^exp10. Forty-one digits are enough to decide
// every rounding tie at up to 18 decimals exactly.
struct Decimal {
  std::string digits;
  // Counts the digits before the decimal point: 123.4 gives digits "1234..." and exp10 3, and 0.05
  // gives "5..." and exp10 -1.
  int exp10 = 0;
};

Decimal ToDecimal(double v) {
  Decimal d;
  // Zero has no leading significant digit, so it is stored as a single "0" digit with exp10 1.
  if (v == 0) {
    d.digits.assign(1, '0');  // not = "0": dodges a false -Wrestrict in GCC 12 at -O3
    d.exp10 = 1;
    return d;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.40e", std::fabs(v));
  const char* e = std::strchr(buf, 'e');
  for (const char* p = buf; p < e; ++p)
    if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
  d.exp10 = std::atoi(e + 1) + 1;
  return d;
}

// Keeps `keep` digits, rounding half away from zero; may carry into a new
// leading digit (exp10 grows). keep <= 0 rounds to the digit before them.
void RoundDigits(Decimal& d, int keep) {
  if (keep >= int(d.digits.size())) return;
  bool up = false;
  if (keep >= 0) up = d.digits[size_t(keep)] >= '5';
  // With keep below zero the first dropped digit is an implied leading 0, so the value becomes
  // zero: 0.0004 at 2 decimals has exp10 -3 and keep -1, and prints 0.00.
  if (keep < 0) {
    d.digits.assign(1, '0');
    d.exp10 += 1;
    return;
  }
  d.digits.resize(size_t(keep));
  // The carry runs left through nines: "1995" kept to 3 gives "200", and "999" kept to 2 gives
  // "100" with exp10 one higher.
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[size_t(i)] == '9') d.digits[size_t(i--)] = '0';
    if (i >= 0) {
      d.digits[size_t(i)]++;
    } else {
      d.digits.insert(d.digits.begin(), '1');
      d.exp10 += 1;
    }
  }
  // Keep 0 rounds on the first digit itself: 0.006 at 2 decimals carries into "1" and prints 0.01,
  // while 0.004 is left with no digits and is refilled here.
  if (d.digits.empty()) {
    d.digits.assign(1, '0');
  }
}

bool AllZero(const std::string& s) {
  for (char c : s)
    if (c != '0') return false;
  return true;
}

// "1234567" becomes "1,234,567": a comma follows each digit that has a positive multiple of three
// digits after it; the sign is added later.
QString GroupThousands(const QString& intPart) {
  QString out;
  int n = int(intPart.size());
  for (int i = 0; i < n; ++i) {
    out.append(intPart[i]);
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out.append(QLatin1Char(','));
  }
  return out;
}

QString NonFinite(double v) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString Scientific(double v, int digits, int minExpDigits, bool plusSign);

// Fixed notation with `decimals` decimals; thousands separators on request.
QString Fixed(double v, int decimals, bool thousands) {
  if (!std::isfinite(v)) return NonFinite(v);
  if (std::fabs(v) >= 1e18) return Scientific(v, kMaxFloatDigits, 3, true);
  Decimal d = ToDecimal(v);
  // Rounds at the last requested decimal, half away from zero: 2.5 with no decimals keeps 1 digit
  // of "25..." and gives 3.
  RoundDigits(d, d.exp10 + decimals);
  std::string intPart, frac;
  for (int pos = 0; pos < d.exp10; ++pos)
    intPart.push_back(pos < int(d.digits.size()) ? d.digits[size_t(pos)] : '0');
  if (intPart.empty()) intPart.assign(1, '0');
  for (int k = 0; k < decimals; ++k) {
    // Negative positions lie before the first digit and print as zeros, so 0.05 with exp10 -1
    // gives frac "05".
    int pos = d.exp10 + k;
    frac.push_back(pos >= 0 && pos < int(d.digits.size()) ? d.digits[size_t(pos)] : '0');
  }
  // Strip leading zeros of the integer part.
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  QString ip = QString::fromLatin1(intPart.c_str());
  if (thousands) ip = GroupThousands(ip);
  QString out = ip;
  if (decimals > 0) out += QLatin1Char('.') + QString::fromLatin1(frac.c_str());
  // A value that rounds to zero is shown without a sign.
  if (v < 0 && !(AllZero(intPart) && AllZero(frac))) out.prepend(QLatin1Char('-'));
  return out;
}

QString Exponent(int e, int minDigits, bool plusSign) {
  QString s = QString::number(std::abs(e));
  while (s.size() < minDigits) s.prepend(QLatin1Char('0'));
  if (e < 0) return QStringLiteral("E-") + s;
  return (plusSign ? QStringLiteral("E+") : QStringLiteral("E")) + s;
}

// d.ddd...E+xxx with `digits` significant digits.
QString Scientific(double v, int digits, int minExpDigits, bool plusSign) {
  if (!std::isfinite(v)) return NonFinite(v);
  Decimal d = ToDecimal(v);
  // Only the first `digits` digits are printed, so a carry's extra digit drops off: 9.99 at 2
  // digits rounds to "100" with exp10 2 and prints 1.0E+001.
  RoundDigits(d, digits);
  while (int(d.digits.size()) < digits) d.digits.push_back('0');
  QString out;
  if (v < 0) out += QLatin1Char('-');
  out += QLatin1Char(d.digits[0]);
  if (digits > 1) out += QLatin1Char('.') + QString::fromLatin1(d.digits.c_str() + 1, digits - 1);
  int e = (v == 0) ? 0 : d.exp10 - 1;
  return out + Exponent(e, minExpDigits, plusSign);
}

// Shortest of fixed and scientific with at most `digits` significant digits.
QString General(double v, int digits) {
  if (!std::isfinite(v)) return NonFinite(v);
  if (v == 0) return QStringLiteral("0");
  Decimal d = ToDecimal(v);
  RoundDigits(d, digits);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  QString out;
  if (v < 0) out += QLatin1Char('-');
  int n = int(d.digits.size());
  int e = d.exp10;  // digits before the decimal point
  // Scientific notation is used when the integer digits exceed `digits` or more than four zeros
  // follow the point: 1e-5 (exp10 -4) prints 0.00001, 1e-6 gives 1E-6, and at 15 digits 1e15 gives
  // 1E15.
  if (e > digits || e < -4) {
    out += QLatin1Char(d.digits[0]);
    if (n > 1) out += QLatin1Char('.') + QString::fromLatin1(d.digits.c_str() + 1, n - 1);
    return out + Exponent(e - 1, 0, false);
  }
  if (e <= 0) {
    out += QStringLiteral("0.") + QString(-e, QLatin1Char('0')) + QString::fromLatin1(d.digits.c_str());
    return out;
  }
  for (int i = 0; i < e; ++i) out += QLatin1Char(i < n ? d.digits[size_t(i)] : '0');
  if (n > e) out += QLatin1Char('.') + QString::fromLatin1(d.digits.c_str() + e, n - e);
  return out;
}

// For integers the precision is a minimum digit count: 42 at .5 gives "00042", and callers add the
// minus after padding.
QString PadDigits(QString s, int prec) {
  if (prec > s.size()) s.prepend(QString(prec - s.size(), QLatin1Char('0')));
  return s;
}

struct Spec {
  int index = -1;
  bool left = false;
  int width = -1;
  int prec = -1;
  QChar type;
};

}  // namespace

// Placeholders read %[index:][-][width][.prec]type, where index, width and prec may be "*" to take
// an Int argument; the type letters are d u x f e g n m s in either case, and "%%" gives a percent
// sign.
QString Format(const QString& fmt, const FormatArgs& args) {
  QString out;
  out.reserve(fmt.size() + 16);
  const int n = int(fmt.size());
  const int argc = int(args.size());
  int next = 0;  // the argument the next placeholder takes
  int i = 0;
  while (i < n) {
    QChar c = fmt[i];
    if (c != QLatin1Char('%')) {
      out += c;
      ++i;
      continue;
    }
    const int start = i++;
    if (i < n && fmt[i] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    bool bad = false;
    // Reads digits or "*" (-2 for star, -1 for none, kMaxWidth + 1 when too big).
    auto readNum = [&]() -> int {
      if (i < n && fmt[i] == QLatin1Char('*')) {
        ++i;
        return -2;
      }
      if (i >= n || fmt[i].unicode() < '0' || fmt[i].unicode() > '9') return -1;
      int v = 0;
      while (i < n && fmt[i].unicode() >= '0' && fmt[i].unicode() <= '9') {
        // Growth stops once the value passes kMaxWidth, so a long run of digits cannot overflow;
        // the result, at most 40969, is later rejected as too big.
        if (v <= kMaxWidth) v = v * 10 + (fmt[i].unicode() - '0');
        ++i;
      }
      return v;
    };
    // A "*" uses up an argument even when it is missing or not an Int, so later placeholders keep
    // their positions.
    auto takeStar = [&](int v) -> int {
      if (v != -2) return v;
      if (next >= argc || args[next].kind() != FormatArg::Int) {
        bad = true;
        ++next;
        return -1;
      }
      int64_t a = args[next++].toInt();
      if (a > kMaxWidth || a < -kMaxWidth) {
        bad = true;
        return -1;
      }
      return int(a);
    };

    Spec spec;
    int tok = readNum();
    // A number followed by ':' moves the cursor, so "%1:s %s" fills from args[1] and then args[2].
    if (tok != -1 && i < n && fmt[i] == QLatin1Char(':')) {
      ++i;
      tok = takeStar(tok);
      if (tok < 0 || tok > kMaxWidth) bad = true;
      else next = tok;
      tok = -1;
    }
    if (tok == -1) {
      if (i < n && fmt[i] == QLatin1Char('-')) {
        spec.left = true;
        ++i;
      }
      tok = readNum();
    }
    spec.width = takeStar(tok);
    if (spec.width < -1) {  // a negative width from "*" means left-justified
      spec.left = true;
      spec.width = -spec.width;
    }
    if (i < n && fmt[i] == QLatin1Char('.')) {
      ++i;
      int p = readNum();
      p = takeStar(p);
      spec.prec = p < 0 ? 0 : p;
    }
    if (spec.width > kMaxWidth || spec.prec > kMaxWidth) bad = true;
    if (i >= n) {
      out += fmt.mid(start);  // unfinished placeholder at the end
      break;
    }
    spec.type = fmt[i++].toLower();
    const char16_t t = spec.type.unicode();
    const bool known = t == u'd' || t == u'u' || t == u'x' || t == u'f' || t == u'e' || t == u'g' ||
                       t == u'n' || t == u'm' || t == u's';
    // An unknown type letter is copied through and uses no argument.
    if (!known) {
      out += fmt.mid(start, i - start);
      continue;
    }
    // A missing argument or a bad spec still advances the cursor by one.
    if (bad || next >= argc) {
      ++next;
      out += fmt.mid(start, i - start);
      continue;
    }
    const FormatArg& a = args[next++];
    QString text;
    bool ok = true;
    switch (t) {
      case u'd':
      case u'u':
      case u'x': {
        if (a.kind() != FormatArg::Int) {
          ok = false;
          break;
        }
        int64_t v = a.toInt();
        if (t == u'd') {
          // The magnitude is taken in unsigned arithmetic, so INT64_MIN negates without overflow;
          // the precision pads before the sign is added.
          uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
          text = PadDigits(QString::number(mag), spec.prec);
          if (v < 0) text.prepend(QLatin1Char('-'));
        } else {
          // Negative values show their two's complement, 32 bits when they fit.
          uint64_t u =
              (v < 0 && v >= std::numeric_limits<int32_t>::min()) ? uint64_t(uint32_t(v)) : uint64_t(v);
          // So -1 shows as FFFFFFFF under %x and 4294967295 under %u; below the int32 range all 64
          // bits show.
          text = PadDigits(t == u'u' ? QString::number(u) : QString::number(u, 16).toUpper(), spec.prec);
        }
        break;
      }
      case u'f':
      case u'n':
      case u'm':
      case u'e':
      case u'g': {
        if (a.kind() == FormatArg::Text) {
          ok = false;
          break;
        }
        double v = a.kind() == FormatArg::Int ? double(a.toInt()) : a.toFloat();
        if (t == u'f' || t == u'n' || t == u'm') {
          // The default is two decimals. %n and %m group thousands, and %m puts the yen sign
          // before any minus: -1234.5 gives "¥-1,234.50".
          int dec = spec.prec < 0 ? 2 : std::min(spec.prec, kMaxFloatDigits);
          text = Fixed(v, dec, t != u'f');
          if (t == u'm') {
            if (text.startsWith(QLatin1Char('-'))) text = QStringLiteral("\u00A5-") + text.mid(1);
            else text.prepend(QChar(0x00A5));
          }
        } else {
          // %e and %g default to 15 significant digits, clamped to 1..18.
          int digits = spec.prec < 0 ? 15 : std::clamp(spec.prec, 1, kMaxFloatDigits);
          text = t == u'e' ? Scientific(v, digits, 3, true) : General(v, digits);
        }
        break;
      }
      case u's': {
        if (a.kind() == FormatArg::Text) text = a.toText();
        else if (a.kind() == FormatArg::Int) text = QString::number(a.toInt());
        else text = General(a.toFloat(), 15);
        if (spec.prec >= 0 && text.size() > spec.prec) text.truncate(spec.prec);
        break;
      }
    }
    if (!ok) {
      out += fmt.mid(start, i - start);
      continue;
    }
    if (spec.width > text.size()) {
      QString pad(spec.width - text.size(), QLatin1Char(' '));
      text = spec.left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

// Uses General with 15 digits: 0.1 prints 0.1 and 1e20 prints 1E20.
QString FloatToStr(double v) { return General(v, 15); }

// Reads "." or "," as the decimal point in the C locale: "1,5" gives 1.5, while "1.000,5", "1 000"
// and non-finite results are refused.
bool TryStrToFloat(const QString& s, double* out) {
  QString t = s.trimmed();
  if (t.isEmpty()) return false;
  // One decimal separator, "." or ","; no grouping.
  if (t.count(QLatin1Char(',')) + t.count(QLatin1Char('.')) > 1) return false;
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  for (QChar c : t) {
    char16_t u = c.unicode();
    if (!((u >= '0' && u <= '9') || u == '.' || u == '-' || u == '+' || u == 'e' || u == 'E')) return false;
  }
  bool ok = false;
  double v = QLocale::c().toDouble(t, &ok);
  if (!ok || !std::isfinite(v)) return false;
  if (out) *out = v;
  return true;
}

double StrToFloatDef(const QString& s, double def) {
  double v = def;
  return TryStrToFloat(s, &v) ? v : def;
}

// Takes an optional sign, then "$" or "0x" for hex, then at least one digit; "-$10" gives -16.
bool TryStrToInt64(const QString& s, int64_t* out) {
  QString t = s.trimmed();
  if (t.isEmpty()) return false;
  bool neg = false;
  int i = 0;
  if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
    neg = t[0] == QLatin1Char('-');
    ++i;
  }
  int base = 10;
  if (i < t.size() && t[i] == QLatin1Char('$')) {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == QLatin1Char('0') &&
             (t[i + 1] == QLatin1Char('x') || t[i + 1] == QLatin1Char('X'))) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return false;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    int dgt = -1;
    char16_t u = t[i].unicode();
    if (u >= '0' && u <= '9') dgt = u - '0';
    else if (base == 16 && u >= 'a' && u <= 'f') dgt = u - 'a' + 10;
    else if (base == 16 && u >= 'A' && u <= 'F') dgt = u - 'A' + 10;
    if (dgt < 0) return false;
    // The check runs before multiplying, so a value past 64 bits is refused rather than wrapped.
    if (v > (std::numeric_limits<uint64_t>::max() - uint64_t(dgt)) / uint64_t(base)) return false;
    v = v * uint64_t(base) + uint64_t(dgt);
  }
  // Decimal text must fit int64, with one more allowed for negatives so the minimum is reachable;
  // hex keeps all 64 bits, so "$FFFFFFFFFFFFFFFF" gives -1.
  if (base == 10) {
    if (!neg && v > uint64_t(std::numeric_limits<int64_t>::max())) return false;
    if (neg && v > uint64_t(std::numeric_limits<int64_t>::max()) + 1) return false;
  }
  // Negated in unsigned arithmetic, so "-$8000000000000000" cannot overflow;
  // hex wraps.
  const int64_t r = int64_t(neg ? 0 - v : v);
  if (out) *out = r;
  return true;
}

bool TryStrToInt(const QString& s, int* out) {
  QString t = s.trimmed();
  int64_t v = 0;
  if (!TryStrToInt64(t, &v)) return false;
  bool hex =
      t.contains(QLatin1Char('$')) || t.contains(QLatin1String("0x")) || t.contains(QLatin1String("0X"));
  if (hex) {
    // Hex is read as 32 bits: "$FFFFFFFF" is -1.
    uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    // "-$1" gives -1, and "$100000000" is refused.
    if (mag > 0xFFFFFFFFull) return false;
    if (out) *out = int32_t(uint32_t(uint64_t(v)));
    return true;
  }
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  if (out) *out = int(v);
  return true;
}

// def comes back on any failure, an out-of-range value included.
int StrToIntDef(const QString& s, int def) {
  int v = def;
  return TryStrToInt(s, &v) ? v : def;
}

int64_t StrToInt64Def(const QString& s, int64_t def) {
  int64_t v = def;
  return TryStrToInt64(s, &v) ? v : def;
}

}  // namespace nv
