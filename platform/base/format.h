#pragma once
// Delphi-style Format for language texts and option strings, plus the
// locale-free number conversions the settings files use.
//
// Placeholder: "%" [index ":"] ["-"] [width] ["." precision] type, where index,
// width and precision may be "*" (taken from the next argument). Types:
//   d u x    integers; precision = minimum digits (zero padded)
//   f n m    fixed (n and m with thousands separators, m with the currency
//            sign); precision = decimals, default 2
//   e g      scientific / general; precision = significant digits, default 15
//   s        text; precision = maximum characters. Numbers are shown as text.
//   %%       one "%"
// Numbers always use "." and ",", never the user's locale. A placeholder whose
// argument is missing or of the wrong kind, or that is malformed, is copied to
// the result as written; it still uses up its argument so the later ones keep
// their places. Nothing here throws.
#include <QList>
#include <QString>
#include <concepts>
#include <cstdint>

namespace nv {

class FormatArg {
 public:
  enum Kind { Int, Float, Text };
  template <std::integral T>
  FormatArg(T v) : kind_(Int), i_(static_cast<int64_t>(v)) {}
  template <std::floating_point T>
  FormatArg(T v) : kind_(Float), d_(static_cast<double>(v)) {}
  // Characters are text, as a Char is in the original language.
  FormatArg(char c) : kind_(Text), s_(QChar::fromLatin1(c)) {}
  FormatArg(char16_t c) : kind_(Text), s_(QChar(c)) {}
  FormatArg(const QString& s) : kind_(Text), s_(s) {}
  FormatArg(const char* s) : kind_(Text), s_(QString::fromUtf8(s)) {}
  FormatArg(QChar c) : kind_(Text), s_(c) {}

  Kind kind() const { return kind_; }
  int64_t toInt() const { return i_; }
  double toFloat() const { return d_; }
  const QString& toText() const { return s_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  double d_ = 0;
  QString s_;
};

using FormatArgs = QList<FormatArg>;

QString Format(const QString& fmt, const FormatArgs& args = {});

template <typename A, typename... Rest>
requires(!std::same_as<std::remove_cvref_t<A>, FormatArgs>) QString
    Format(const QString& fmt, const A& a, const Rest&... rest) {
  return Format(fmt, FormatArgs{FormatArg(a), FormatArg(rest)...});
}

// Shortest text that reads back to the same value (up to 15 significant
// digits), with "." as decimal separator: 3 -> "3", 0.1 -> "0.1".
QString FloatToStr(double v);
// Accepts "." or "," as decimal separator; surrounding blanks are ignored.
bool TryStrToFloat(const QString& s, double* out);
double StrToFloatDef(const QString& s, double def);
// Decimal with optional sign, or hex as "$1F" / "0x1F" (hex wraps to 32 bits
// like the Windows reader: "$FFFFFFFF" is -1). Out of range is a failure.
bool TryStrToInt(const QString& s, int* out);
int StrToIntDef(const QString& s, int def);
bool TryStrToInt64(const QString& s, int64_t* out);
int64_t StrToInt64Def(const QString& s, int64_t def);

}  // namespace nv
