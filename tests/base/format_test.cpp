/*
 * Tests Format, which fills %-placeholders (optional index, width, precision and type letter) from
 * a FormatArgs list. It also tests the helpers that turn numbers into text and back. Each Case
 * pairs a format, its arguments and the exact expected text. Placeholders that cannot be filled
 * must come out as written and never read past the arguments.
 */
#include "platform/base/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nv::Format;
using nv::FormatArgs;

namespace {

// The braced args build a FormatArgs from mixed integers, doubles and strings.
struct Case {
  const char* fmt;
  FormatArgs args;
  const char* want;
};

TEST(Format, Table) {
  // Derived values: %x of -1 gives FFFFFFFF and %u of the same bits 4294967295. 128*100/256.0 is
  // 50.0, shown "50%". Integer precision pads after the sign, so -5 gives "-005". %f defaults to
  // two decimals and rounds ties away from zero (0.125 gives 0.13), but 2.675 is stored below the
  // tie and gives 2.67. -0.001 shows no minus. %f of 1e20 switches to exponent form with 18
  // significant digits. %e gives 15 digits with a three-digit exponent, and %g gives the shortest
  // form.
  const Case cases[] = {
      // plain placeholders
      {"%s and %s", {"a", "b"}, "a and b"},
      {"%d*%d", {640, 480}, "640*480"},
      {"-threads %d", {4}, "-threads 4"},
      {"%x", {255}, "FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%u", {-1}, "4294967295"},
      {"%.4x", {26}, "001A"},
      {"100%%", {}, "100%"},
      {"%.0f%%", {128 * 100 / 256.0}, "50%"},
      // precision on integers pads with zeros, sign first
      {"%.2d:%.2d:%.2d.%.3d", {1, 2, 3, 4}, "01:02:03.004"},
      {"%.3d - %s", {7, "Fade"}, "007 - Fade"},
      {"%.3d", {-5}, "-005"},
      {"%.2d", {123}, "123"},
      // fixed: default 2 decimals, halves away from zero, "." always
      {"%f", {3.14159}, "3.14"},
      {"%.3f", {1.7777777}, "1.778"},
      {"%.2f", {0.125}, "0.13"},
      {"%.2f", {-0.125}, "-0.13"},
      {"%.2f", {2.675}, "2.67"},  // 2.675 is stored just below the tie
      {"%.2f", {-0.001}, "0.00"},
      {"%.0f", {0.5}, "1"},
      {"%.2f", {999.999}, "1000.00"},
      {"%.2fMB", {5}, "5.00MB"},  // an integer is accepted where a float is asked
      {"%f", {1e20}, "1.00000000000000000E+020"},
      // thousands, currency, scientific, general
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {-1234}, "-1,234"},
      {"%m", {1234.5}, "\u00A51,234.50"},
      {"%e", {1000.0}, "1.00000000000000E+003"},
      {"%.3e", {-0.00012345}, "-1.23E-004"},
      {"%g", {0.5}, "0.5"},
      {"%g", {100.0}, "100"},
      {"%g", {1e20}, "1E20"},
      {"%g", {1.5e-7}, "1.5E-7"},
      // index forms; the next plain placeholder continues after the index
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:.2d/%0:s", {"x", 5}, "05/x"},
      {"%0:s %s", {"a", "b"}, "a b"},
      {"%0:s%0:s", {"ab"}, "abab"},
      // width and justification
      {"[%5s]", {"ab"}, "[   ab]"},
      {"[%-5s]", {"ab"}, "[ab   ]"},
      {"[%*d]", {4, 7}, "[   7]"},
      {"[%-*d]", {4, 7}, "[7   ]"},
      {"[%.*f]", {1, 2.25}, "[2.3]"},
      {"[%.2s]", {"abcdef"}, "[ab]"},
      {"[%3d]", {12345}, "[12345]"},
      // upper-case types behave like lower-case ones
      {"%D %S", {5, "x"}, "5 x"},
      // numbers shown through %s
      {"%s", {42}, "42"},
      {"%s", {2.5}, "2.5"},
      // Chinese language text
      {"输入图像时长：%s ( %d 张图片 )", {"00:01:00", 3}, "输入图像时长：00:01:00 ( 3 张图片 )"},
  };
  // Format and expected text are decoded from UTF-8 so the Chinese case compares correctly, and
  // the format is printed on failure.
  for (const Case& c : cases) {
    EXPECT_EQ(Format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.want)) << c.fmt;
  }
}

// A bad placeholder is copied as written and never reads past the arguments.
TEST(Format, BadPlaceholdersAreLeftAsWritten) {
  // A placeholder with no argument left, an index past the end, a wrong kind, or a width,
  // precision or star that cannot be met is copied verbatim. A wrong kind still uses up its
  // argument ("%d|%s" with "text","b" gives "%d|b"). An unknown type letter uses none ("%q and %s"
  // gives "%q and a").
  const Case cases[] = {
      {"%s %s", {"a"}, "a %s"},  // missing argument
      {"%d", {}, "%d"},
      {"%3:s", {"a"}, "%3:s"},  // index past the end
      {"%d|%s", {"text", "b"}, "%d|b"},  // wrong kind still uses its argument
      {"%f", {"text"}, "%f"},
      {"%x", {2.5}, "%x"},
      {"%q and %s", {"a"}, "%q and a"},  // unknown type uses no argument
      {"50%", {}, "50%"},  // lone % at the end
      {"%5", {1}, "%5"},
      {"%1:", {1}, "%1:"},
      {"%*d", {"w", 3}, "%*d"},  // star needs an integer
      {"%*d", {5}, "%*d"},  // star and no value
      {"%99999999999d", {1}, "%99999999999d"},  // absurd width
      {"%.99999999s", {"abc"}, "%.99999999s"},
      {"%*d", {1000000000, 1}, "%*d"},
      {"%-", {}, "%-"},
      {"", {1, 2}, ""},  // extra arguments are ignored
      {"ok", {1}, "ok"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.want)) << c.fmt;
  }
}

TEST(Format, ExtremeValues) {
  EXPECT_EQ(Format("%d", {std::numeric_limits<int64_t>::min()}), "-9223372036854775808");
  // An int64 argument in hex shows all 16 digits.
  EXPECT_EQ(Format("%x", {std::numeric_limits<int64_t>::min()}), "8000000000000000");
  EXPECT_EQ(Format("%f", {std::nan("")}), "NAN");
  EXPECT_EQ(Format("%.2f", {-std::numeric_limits<double>::infinity()}), "-INF");
  EXPECT_EQ(Format("%.18f", {1.0 / 3}), "0.333333333333333315");
  // Precision above 18 is clamped to 18 decimals.
  EXPECT_EQ(Format("%.40f", {0.5}), "0.500000000000000000");  // clamped to 18 decimals
  EXPECT_EQ(Format("%e", {0.0}), "0.00000000000000E+000");
  // %g of the smallest denormal still prints 15 significant digits.
  EXPECT_EQ(Format("%g", {std::numeric_limits<double>::denorm_min()}), "4.94065645841247E-324");
  // Only the first five characters of this very long text are checked.
  EXPECT_EQ(Format("%.2f", {std::numeric_limits<double>::max()}).left(5), "1.797");
}

TEST(Format, VariadicWrapperTakesPlainValues) {
  const QString name = QStringLiteral("clip.mp4");
  // The variadic overload wraps plain values itself: QString, int, int64 and float, so 30.0f with
  // %.1f gives "30.0".
  EXPECT_EQ(Format("%s: %d of %d (%.1f%%)", name, 3, int64_t(10), 30.0f), "clip.mp4: 3 of 10 (30.0%)");
  EXPECT_EQ(Format("%s%s", 'x', u'\u4E2D'), QStringLiteral("x\u4E2D"));
  // A char counts as text, so it fills %s but leaves %d as written.
  EXPECT_EQ(Format("%d", 'x'), "%d");
  EXPECT_EQ(Format("%d|%d", int8_t(-3), uint16_t(65535)), "-3|65535");
  // long double is accepted; 2.25 rounds half away from zero to 2.3.
  EXPECT_EQ(Format("%.1f", 2.25L), "2.3");
  EXPECT_EQ(Format("%s%s", QChar(u'x'), "y"), "xy");
  EXPECT_EQ(Format("no args"), "no args");
}

// FloatToStr keeps 15 significant digits. 123456789012345 has 15 digits and stays plain, 1e15
// needs 16 and becomes "1E15", and 1/3 is cut to 15 threes.
TEST(NumberText, FloatToStrAndBack) {
  struct {
    double v;
    const char* text;
  } cases[] = {
      {3, "3"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1e20, "1E20"},
      {0.0001, "0.0001"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(nv::FloatToStr(c.v), QString::fromLatin1(c.text));
    // The round trip tolerance is relative: for 1/3 the 15-digit text differs by about 3e-16,
    // within 3e-15.
    EXPECT_NEAR(nv::StrToFloatDef(nv::FloatToStr(c.v), 99), c.v, std::fabs(c.v) * 1e-14);
  }
  // A comma is read as the decimal point, and surrounding blanks are trimmed.
  EXPECT_EQ(nv::StrToFloatDef(" 2,5 ", 0), 2.5);
  EXPECT_EQ(nv::StrToFloatDef("2.5", 0), 2.5);
  EXPECT_EQ(nv::StrToFloatDef("-1e3", 0), -1000);
  // Thousands separators, nan or inf words, an overflowing exponent and hex text all fall back to
  // the default 7.
  for (const char* bad : {"", "1,000.5", "abc", "1.2.3", "nan", "inf", "1e999", "0x10"})
    EXPECT_EQ(nv::StrToFloatDef(bad, 7), 7) << bad;
}

TEST(NumberText, Integers) {
  struct {
    const char* text;
    bool ok;
    int v;
  } cases[] = {
      {"42", true, 42},
      {" -7 ", true, -7},
      {"+3", true, 3},
      {"$FF", true, 255},
      {"0x10", true, 16},
      {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"$1FFFFFFFF", false, 0},
      {"", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"99999999999999999999999", false, 0},
  };
  // Hex may fill all 32 bits, so $FFFFFFFF is -1, but more bits fail, and so does decimal outside
  // the int range.
  for (auto& c : cases) {
    int v = 0;
    EXPECT_EQ(nv::TryStrToInt(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.text;
    }
  }
  EXPECT_EQ(nv::StrToInt64Def("-9223372036854775808", 0), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(nv::StrToInt64Def("9223372036854775808", 5), 5);
  // A sign may precede $ hex: -$10 is -16, and -$8000000000000000 reaches the int64 minimum.
  // Decimal 9223372036854775808 overflows and returns the default 5.
  EXPECT_EQ(nv::StrToInt64Def("-$8000000000000000", 0), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(nv::StrToInt64Def("-$10", 0), -16);
  EXPECT_EQ(nv::StrToInt64Def("$FFFFFFFFFFFFFFFF", 0), -1);
}

}  // namespace
