/*
 * Draws a task's picture and text overlays onto video frames and silences one side of stereo
 * audio, as the encoder's hooks. DrawOverlays maps overlay positions from the view rectangle they
 * were placed in onto the frame. It scales the picture to match and hands it to BlendOverlayBitmap
 * for the per-pixel mix, then paints the text with QPainter in the font OverlayFont builds.
 * TextOverlaySize measures text with that same font. DrawTaskOverlays and FilterTaskChannels take
 * the encoder's hook arguments and pass them on.
 */
#include "converter/core/TaskHooks.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "converter/core/OverlayWindows.h"

namespace zentor {

void BlendOverlayBitmap(QImage& frame, const QImage& overlay, int left, int top, int alpha,
                        uint32_t transparentColor) {
  // Only the top-left corner is tested: an overlay that starts inside the frame is clipped below,
  // and one starting above or left of it is dropped whole.
  if (frame.isNull() || overlay.isNull() || left < 0 || top < 0 || left >= frame.width() ||
      top >= frame.height())
    return;
  // The loop below reads and writes four bytes per pixel, so any other frame layout is converted
  // to 32-bit ARGB first; the caller's image is replaced by the converted one.
  if (frame.format() != QImage::Format_ARGB32 && frame.format() != QImage::Format_RGB32 &&
      frame.format() != QImage::Format_ARGB32_Premultiplied)
    frame = frame.convertToFormat(QImage::Format_ARGB32);
  const QImage o = overlay.format() == QImage::Format_ARGB32 || overlay.format() == QImage::Format_RGB32
                       ? overlay
                       : overlay.convertToFormat(QImage::Format_ARGB32);
  alpha = std::clamp(alpha, 0, 255);
  // Example: 0x00FF0000 gives tr 0, tg 0 and tb 255, so pure blue overlay pixels are skipped.
  const uint8_t tr = transparentColor & 0xff, tg = (transparentColor >> 8) & 0xff,
                tb = (transparentColor >> 16) & 0xff;
  // Clipping to the frame: with a 640-wide frame, left 600 and a 100-wide overlay, cols is min(40,
  // 100) = 40.
  const int rows = std::min(frame.height() - top, o.height());
  const int cols = std::min(frame.width() - left, o.width());
  for (int y = 0; y < rows; ++y) {
    uint8_t* f = frame.scanLine(top + y) + size_t(left) * 4;
    const uint8_t* s = o.constScanLine(y);
    for (int x = 0; x < cols; ++x, f += 4, s += 4) {
      // Bytes in memory: blue, green, red, alpha.
      if (s[0] == tb && s[1] == tg && s[2] == tr) continue;
      // A straight mix of the three colour bytes. With alpha 128, source 200 and frame 100, the
      // byte becomes (25600 + 12700) / 255 = 150.
      for (int c = 0; c < 3; ++c) f[c] = uint8_t((alpha * s[c] + (255 - alpha) * f[c]) / 255);
    }
  }
}

namespace {

// Builds the font from the stored point size and style bits (1 bold, 2 italic, 4 underline, 8
// strike-out). A size of 12 becomes 12 * 96 / 72 = 16 pixels, and sizes that come out as 0 become
// 1.
QFont OverlayFont(const nv::TOverlayFields& t) {
  QFont font(t.AddTextFontDalogName);
  font.setPixelSize(std::max(1, t.AddTextFontDalogSize * 96 / 72));  // point size at 96 dpi
  font.setBold(t.AddTextFontDalogStyle & 1);
  font.setItalic(t.AddTextFontDalogStyle & 2);
  font.setUnderline(t.AddTextFontDalogStyle & 4);
  font.setStrikeOut(t.AddTextFontDalogStyle & 8);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace

bool DrawOverlays(const nv::TOverlayFields& t, QImage& frame, int64_t pts) {
  // The windows and positions are those of the picture the overlays were
  // placed on; the frame may show a part of it, scaled.
  const int64_t at = OverlayPlacedTime(t, pts);
  const QRect v = t.OverlayView;
  // Without a view rectangle or a frame, positions are used as given and the scale stays 1.
  // Example: a view at (100, 40) of 1280 x 720 and a 640 x 360 frame give sx = sy = 0.5, and
  // place(700, 400) gives (300, 180).
  const bool mapped = !v.isEmpty() && !frame.isNull();
  const double sx = mapped ? double(frame.width()) / v.width() : 1.0,
               sy = mapped ? double(frame.height()) / v.height() : 1.0;
  // A tolerance check, so a 1:1 view skips resampling the picture.
  const bool scaled = std::abs(sx - 1) > 1e-9 || std::abs(sy - 1) > 1e-9;
  auto place = [&](int x, int y) {
    return mapped ? QPoint(int(std::lround((x - v.left()) * sx)), int(std::lround((y - v.top()) * sy)))
                  : QPoint(x, y);
  };
  bool drawn = false;
  if (t.AddImgEnabled && InOverlayWindow(t.AddImgStartTime, t.AddImgEndTime, at)) {
    const QPoint p = place(t.AddImageLeft, t.AddImageTop);
    // Nearest pixels keep the transparent colour exact.
    const QImage& o = t.FBitmapImg;
    // Scaled sizes are rounded and held at 1 pixel or more, so a tiny scale never yields an empty
    // image.
    const QImage picture = scaled && !o.isNull() ? o.scaled(std::max(1, int(std::lround(o.width() * sx))),
                                                            std::max(1, int(std::lround(o.height() * sy))),
                                                            Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                                 : o;
    BlendOverlayBitmap(frame, picture, p.x(), p.y(), t.AlphaBlendValue, t.TransparentColor);
    drawn = true;
  }
  if (t.AddTxetEnabled && InOverlayWindow(t.AddTextStartTime, t.AddTextEndTime, at) && !t.AddTxet.isEmpty()) {
    QPainter p(&frame);
    const QFont font = OverlayFont(t);
    p.setFont(font);
    const uint32_t c = uint32_t(t.AddTextFontDalogColor);
    p.setPen(QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff));
    // Translating before scaling keeps the anchor at the mapped point, while glyph sizes and the
    // text's extent scale by sx and sy from there.
    p.translate(place(t.AddTextLeft, t.AddTextTop));
    p.scale(sx, sy);
    // The text's top-left corner is at the position, as a canvas draws it.
    const QFontMetrics fm(font);
    p.drawText(0, fm.ascent(), t.AddTxet);
    drawn = true;
  }
  return drawn;
}

// Measured with the overlay font and no view scaling: the width is the text's advance and the
// height is the font's line height.
QSize TextOverlaySize(const nv::TOverlayFields& t) {
  const QFontMetrics fm(OverlayFont(t));
  return {fm.horizontalAdvance(t.AddTxet), fm.height()};
}

void DrawTaskOverlays(const nv::TFFmpeg& t, nv::THookInfo* info) {
  // Without a frame nothing is drawn, and Update keeps whatever value it had.
  if (!info || !info->Bitmap) return;
  // Update is true only when an overlay was drawn on this frame.
  info->Update = DrawOverlays(t, *info->Bitmap, info->PTS);
}

void FilterTaskChannels(const nv::TFFmpeg& t, void* samples, int sizeBytes, int channels) {
  if (channels != 2 || !samples || sizeBytes <= 0) return;
  auto* s = static_cast<int16_t*>(samples);
  // Each stereo frame is two 16-bit samples, 4 bytes in all. So 4096 bytes are 1024 pairs, and a
  // trailing partial pair is left as is.
  const int pairs = sizeBytes / 2 / 2;
  // Index 0 of a pair is the left sample and index 1 the right.
  const int silenced = t.AudioFilterChennls == 2 ? 0 : 1;
  for (int i = 0; i < pairs; ++i) s[i * 2 + silenced] = 0;
}

}  // namespace zentor
