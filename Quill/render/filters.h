#pragma once
// Whole-picture edits of a slide: five colour filters, quarter turns,
// mirroring and the border picture. A slide applies them in the fixed order
// of ApplySlideEdits (slidecompose.h).
//
// Every operation but DrawEdgeImage builds a new picture and assigns it to
// Dest at the end, so Dest may be the very picture passed as Source. Results
// that the edits define as 24-bit have no alpha: they are RGB32 pictures
// (the fourth byte reads 255); 32-bit results are ARGB32.
#include <QImage>
#include <QString>
#include <array>

#include "Quill/render/overlaycommon.h"

namespace quill {

// A 5 x 5 colour matrix: rows for the input red, green, blue, alpha and the
// constant 1, columns for the output red, green, blue, alpha and w, values on
// the 0-1 scale. An output colour is (r, g, b, a, 1) times the matrix.
using TColorMatrix = std::array<std::array<float, 5>, 5>;
TColorMatrix IdentityColorMatrix();

// The filters of the editor's list ("无", "黑白效果", "加亮", "变暗", "反色", "高对比度").
enum TImageEffect { ieNone = 0, ieGrey = 1, ieBrighten = 2, ieDarken = 3, ieInvert = 4, ieHighContrast = 5 };
// The matrix of effect 1-5; the identity for any other value.
TColorMatrix ImageEffectMatrix(int effect);

// Source through the matrix into a new ARGB32 picture. With sourceAlpha the
// fourth byte of ARGB pictures is the input alpha (so constants added
// through the alpha row act in part on translucent pixels); without it every
// pixel counts as opaque. Channels are clipped to 0-1 and rounded.
QImage ApplyColorMatrix(const QImage& source, const TColorMatrix& matrix, bool sourceAlpha);

// The filter `effect` (1-5) on a slide picture, which counts as opaque. Any
// other effect copies the source.
void ApplyImageEffect(QImage& Dest, const QImage& Source, int Effect);

// Clockwise quarter turn, 32-bit result: result (c, r) = source (r, H - 1 - c).
void RotateBitmap90(QImage& Dest, const QImage& Source);
// Half turn, 24-bit result: result (c, r) = source (W - 1 - c, H - 1 - r).
void RotateBitmap180(QImage& Dest, const QImage& Source);
// Counter-clockwise quarter turn: the half turn, then the clockwise quarter
// turn (so a 32-bit result without the source's alpha).
void RotateBitmap270(QImage& Dest, const QImage& Source);
// Mirrors, 24-bit results: left to right, and upside down.
void FlipBitmapHorizontal(QImage& Dest, const QImage& Source);
void FlipBitmapVertical(QImage& Dest, const QImage& Source);

// A slide's Rotate value applied: 90, 180 or 270 turn the picture, any
// other value copies it. True when it turned.
bool RotateByAngle(QImage& Dest, const QImage& Source, int angle);

// The editor's three rotation boxes ("右转90°", "180°", "左转90°").
struct TEditorTurn {
  bool Right90 = false;
  bool Half = false;
  bool Left90 = false;
};
// The first ticked box in that order gives 90, 180 or 270 (none: 0); turns
// Source by it into Dest and answers the angle, which the editor stores in
// the slide's Rotate (a slide whose angle is not 0 is edited).
int ApplyEditorRotation(QImage& Dest, const QImage& Source, const TEditorTurn& Turn);

// Stretches the border picture (a PNG with transparency, in practice) over
// the whole target. A missing or unreadable file is reported through warn
// and leaves the target as it was; answers whether the border was drawn.
bool DrawEdgeImage(QImage& Target, const QString& FileName, const TRenderWarn& warn = {});

}  // namespace quill
