#pragma once
// The text overlay renderer: the drawn items of a text overlay list string
// as anti-aliased glyph outlines filled with a two-colour gradient, with a
// soft dark outline, an optional background box, vertical text and rotation,
// all at the item's opacity. Positions and sizes in the string are pixels of
// the full-size picture; Scale (full-size pixels per target pixel) shrinks
// them for a preview.
//
// The renderer keeps no state between calls and draws only through the
// painter it is given, on its caller's thread.
#include <QImage>
#include <QPainterPath>
#include <QString>

#include "Quill/render/overlaycommon.h"
#include "Quill/render/overlaystrings.h"
#include "platform/gfx/bitmap.h"

class QPainter;

namespace quill {

// The editor's selected text, in target pixels (filled only when it is drawn).
struct TTextSelection {
  nv::TRect TextBox;  // the unrotated text
  nv::TRect BoundingBox;  // the axis-aligned box around the rotated text
};

// The angles at which the rotated-box table switches quadrant.
struct TAngleLimits {
  double HalfPi, Pi, ThreeHalfPi, TwoPi;
};
// The text renderer's limits, written with these digits since its first version.
inline constexpr TAngleLimits kTextAngleLimits{1.57079632679485, 3.1415926535897, 4.71238898038455,
                                               6.2831853071794};
// Width and height of the box around a w x h rectangle turned by `angle`
// radians, for half-diagonal d and t = arctan(h / w).
nv::TPoint RotatedBoxSize(double d, double t, double angle, const TAngleLimits& limits);
// The box (same centre) around a w x h text at (left, top) turned by rotate
// degrees.
nv::TRect RotatedTextBox(int left, int top, int w, int h, int rotate);

// The glyph outlines of text at em size `pixelSize`, at an arbitrary origin
// (callers place it by its bounds). Lines break at line ends; vertical text
// stacks each character upright under the one before, lines as columns from
// left to right.
QPainterPath TextOverlayPath(const QString& text, const QString& fontName, int pixelSize, int fontStyle,
                             bool vertical);

// One item drawn on canvas at Scale, its selection boxes into *selection.
// Answers false (drawing nothing) when the text has no size.
bool DrawTextOverlayItem(QPainter& canvas, const TextOverlayItem& item, double Scale,
                         TTextSelection* selection = nullptr);

// The box (target pixels) that holds every pixel DrawTextOverlayItem draws
// for the item at Scale: the glyphs with their outline and background box,
// turned. Empty when the text has no size.
nv::TRect DrawnTextBox(const TextOverlayItem& item, double Scale);

// The drawn items of Texts in string order. SelectedIndex is the drawn index
// of the editor's selected text (-1 none); HideSelected leaves that item out.
// Items that cannot be read are skipped and reported through warn. The
// painter must be on an opaque picture (MakeOpaque).
void DrawTextOverlays(QPainter& Canvas, const QString& Texts, double Scale = 1.0, int SelectedIndex = -1,
                      bool HideSelected = false, TTextSelection* Selection = nullptr,
                      const TRenderWarn& warn = {});
// The same on a picture, made opaque first.
void DrawTextOverlays(QImage& Target, const QString& Texts, double Scale = 1.0, int SelectedIndex = -1,
                      bool HideSelected = false, TTextSelection* Selection = nullptr,
                      const TRenderWarn& warn = {});
// The description texts of slides and the editor's text transition: the same
// operation under the name those callers use.
inline void DrawVideoTextOverlays(QImage& Target, const QString& Texts, double Scale = 1.0,
                                  int SelectedIndex = -1, bool HideSelected = false,
                                  TTextSelection* Selection = nullptr, const TRenderWarn& warn = {}) {
  DrawTextOverlays(Target, Texts, Scale, SelectedIndex, HideSelected, Selection, warn);
}

}  // namespace quill
