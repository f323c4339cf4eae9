#include "platform/base/color.h"

#include "platform/base/format.h"

namespace nv {

namespace {

// Classic Windows defaults of the system colour indices 0..30.
// clang-format off
constexpr TColor kSystemColors[] = {
    RGBColor(200, 200, 200), // 0 scroll bar
    RGBColor(0, 128, 128),   // 1 background
    RGBColor(0, 0, 128),     // 2 active caption
    RGBColor(128, 128, 128), // 3 inactive caption
    RGBColor(212, 208, 200), // 4 menu
    RGBColor(255, 255, 255), // 5 window
    RGBColor(0, 0, 0),       // 6 window frame
    RGBColor(0, 0, 0),       // 7 menu text
    RGBColor(0, 0, 0),       // 8 window text
    RGBColor(255, 255, 255), // 9 caption text
    RGBColor(212, 208, 200), // 10 active border
    RGBColor(212, 208, 200), // 11 inactive border
    RGBColor(128, 128, 128), // 12 app workspace
    RGBColor(10, 36, 106),   // 13 highlight
    RGBColor(255, 255, 255), // 14 highlight text
    RGBColor(212, 208, 200), // 15 button face
    RGBColor(128, 128, 128), // 16 button shadow
    RGBColor(128, 128, 128), // 17 grey text
    RGBColor(0, 0, 0),       // 18 button text
    RGBColor(212, 208, 200), // 19 inactive caption text
    RGBColor(255, 255, 255), // 20 button highlight
    RGBColor(64, 64, 64),    // 21 3D dark shadow
    RGBColor(212, 208, 200), // 22 3D light
    RGBColor(0, 0, 0),       // 23 info text
    RGBColor(255, 255, 225), // 24 info background
    RGBColor(181, 181, 181), // 25 (unused)
    RGBColor(0, 0, 128),     // 26 hot light
    RGBColor(166, 202, 240), // 27 gradient active caption
    RGBColor(192, 192, 192), // 28 gradient inactive caption
    RGBColor(49, 106, 197),  // 29 menu highlight
    RGBColor(236, 233, 216), // 30 menu bar
};
// clang-format on

struct NamedColor {
  const char* name;
  TColor value;
};
// clang-format off
constexpr NamedColor kNames[] = {
    {"clBlack", clBlack},       {"clMaroon", clMaroon},
    {"clGreen", clGreen},       {"clOlive", clOlive},
    {"clNavy", clNavy},         {"clPurple", clPurple},
    {"clTeal", clTeal},         {"clGray", clGray},
    {"clSilver", clSilver},     {"clRed", clRed},
    {"clLime", clLime},         {"clYellow", clYellow},
    {"clBlue", clBlue},         {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},         {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},       {"clMedGray", clMedGray},
    {"clNone", clNone},         {"clDefault", clDefault},
    {"clLtGray", clSilver},     {"clDkGray", clGray},
    {"clBtnFace", clBtnFace},   {"clWindow", clWindow},
    {"clWindowText", clWindowText}, {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText}, {"clBtnText", clBtnText},
};
// clang-format on

}  // namespace

TColor ColorToRGB(TColor c) {
  if (c < 0) {
    int index = c & 0xFF;
    if (index < int(std::size(kSystemColors))) return kSystemColors[index];
    return clBlack;
  }
  if (c == clNone || c == clDefault) return clBlack;
  return c & 0xFFFFFF;
}

QColor TColorToQColor(TColor c) {
  TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToTColor(const QColor& c) {
  QColor rgb = c.toRgb();
  return RGBColor(rgb.red(), rgb.green(), rgb.blue());
}

QString ColorToString(TColor c) { return QString::number(c); }

bool TryStringToColor(const QString& s, TColor* out) {
  QString t = s.trimmed();
  for (const auto& n : kNames) {
    if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
      if (out) *out = n.value;
      return true;
    }
  }
  int v = 0;
  if (!TryStrToInt(t, &v)) return false;
  if (out) *out = v;
  return true;
}

TColor StringToColor(const QString& s, TColor def) {
  TColor c = def;
  return TryStringToColor(s, &c) ? c : def;
}

}  // namespace nv
