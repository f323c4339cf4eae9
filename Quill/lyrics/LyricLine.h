#pragma once
// One lyric line drawn over a frame or a preview: outline passes under a
// two-colour gradient fill, at one of the nine places of the frame, with
// small ruby annotations (pinyin) over single characters and a fade-in.
//
// A line longer than the frame can show is cut and ends in an ellipsis.
//
// Every call builds its own paths, so the output hook (encoder thread) and
// the lyrics dialog (UI thread) may draw at the same time.
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <QVector>
#include <cstdint>
#include <vector>

#include "platform/base/color.h"

namespace quill {

// An annotation over character Index (1-based) of the text without markup.
struct TRubyMark {
  int Index = 0;
  QString Text;
  bool operator==(const TRubyMark&) const = default;
};

// Takes the "(%text)" annotations out of text. Each one belongs to the
// character before it; one at the very start goes over the first character.
// A "(%" without a later ")" stays in the text.
QVector<TRubyMark> ParseRubyMarkup(QString& text);

struct TLyricLineStyle {
  QString FontName;
  int FontSize = 40;  // pixels (the em size)
  int FontStyle = 0;  // 0 regular, 1 bold, 2 italic, 3 bold italic
  int StrokeMode = 0;  // 0 soft outline (passes of growing width), else solid
  int StrokeWidth = 0;  // outline passes, 0 for none
  int Position = 0;  // 0-8 bottom/middle/top x centre/left/right; 9 middle centre
  nv::TColor FromColor = 0, ToColor = 0, ShadowColor = 0;
  int Direction = 0;  // gradient: 0 down, 1 right, 2 to the lower right, 3 to the upper right
  int AlphaValue = 100;  // opacity 0-100
  bool FadeIn = false;  // whether FadeAlpha applies
  int FadeAlpha = 255;  // 0-255
};

// Draws text (with markup) into the width x height area of canvas at (0, 0).
// Nothing is drawn for an empty line or a font size below 1.
void DrawLyricLine(QPainter& canvas, const QString& text, int width, int height,
                   const TLyricLineStyle& style);

// A line laid out and rendered once for a width x height frame, then drawn
// on as many frames as it shows on at any fade level: what DrawLyricLine
// draws, within a few levels of colour at some edges. The style's FadeAlpha
// is not used; Draw takes the fade level instead.
class TLyricLineImage {
 public:
  TLyricLineImage() = default;
  TLyricLineImage(const QString& text, int width, int height, const TLyricLineStyle& style);
  bool IsEmpty() const { return fill_.isNull(); }
  // Draws the line at fade level fade (0-255, used when the style fades in).
  void Draw(QPainter& canvas, int fade) const;

 private:
  QPoint at_;  // where the images go on the frame
  std::vector<QImage> passes_;  // the outline passes in the shadow colour, opaque where covered
  QImage fill_;  // the gradient fill at full strength
  bool fadeIn_ = false;
  int alphaValue_ = 100;
};

}  // namespace quill
