#pragma once
// TColor: 0x00BBGGRR, stored as a signed decimal in files. Negative values
// (0x80000000 | index) are system colours, resolved to the classic Windows
// defaults when drawn.
#include <QColor>
#include <QString>
#include <cstdint>

namespace nv {

using TColor = int32_t;

constexpr TColor RGBColor(int r, int g, int b) {
  return TColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) { return c & 0xFF; }
constexpr int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (c >> 16) & 0xFF; }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor kSystemColorFlag = TColor(0x80000000u);
constexpr TColor clBtnFace = kSystemColorFlag | 15;
constexpr TColor clWindow = kSystemColorFlag | 5;
constexpr TColor clWindowText = kSystemColorFlag | 8;
constexpr TColor clHighlight = kSystemColorFlag | 13;
constexpr TColor clHighlightText = kSystemColorFlag | 14;
constexpr TColor clBtnText = kSystemColorFlag | 18;

// The plain 0x00BBGGRR value of c (system colours resolved).
TColor ColorToRGB(TColor c);
// Opaque QColor of c (system colours resolved; clNone/clDefault as black).
QColor TColorToQColor(TColor c);
// Alpha is ignored.
TColor QColorToTColor(const QColor& c);

// As written to settings files: signed decimal.
QString ColorToString(TColor c);
// Reads decimal, "$BBGGRR"/"0xBBGGRR" hex and the cl* names.
bool TryStringToColor(const QString& s, TColor* out);
TColor StringToColor(const QString& s, TColor def);

}  // namespace nv
