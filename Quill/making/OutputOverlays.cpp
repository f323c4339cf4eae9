#include "Quill/making/OutputOverlays.h"

#include <QPainter>

#include "Quill/render/overlaystrings.h"
#include "Quill/render/picoverlay.h"
#include "Quill/render/textoverlay.h"

namespace quill {

namespace {

// Painting over a pixel whose fourth byte is 0 would replace it instead of
// covering it; the encoder's frame is opaque, whatever that byte holds. Only
// done in place, the frame's memory belongs to the encoder.
void MakeFrameOpaque(QImage& target) {
  const QImage::Format f = target.format();
  if (f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) MakeOpaque(target);
}

}  // namespace

void DrawFrameImage(QImage& target, const QImage& image, int width, int height) {
  if (target.isNull() || image.isNull() || width <= 0 || height <= 0) return;
  MakeFrameOpaque(target);
  QPainter p(&target);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(0, 0, width, height), image);
}

void DrawLogos(QImage& target, bool textsOn, bool imagesOn, const QString& texts, const QString& images,
               const std::vector<QImage>& pictures, const TRenderWarn& warn) {
  if (target.isNull() || (!textsOn && !imagesOn)) return;
  MakeFrameOpaque(target);
  QPainter p(&target);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  if (imagesOn) {
    size_t i = 0;
    for (const QString& raw : SplitOverlayItems(images)) {
      const std::optional<TOverlayItemParts> parts = SplitOverlayItem(raw);
      if (!parts || !parts->Drawn()) continue;
      const size_t index = i++;
      PictureOverlayItem item;
      QString error;
      if (!ReadPictureOverlayItem(*parts, &item, &error)) {
        if (warn) warn(error);
        continue;
      }
      // Shape is the eighth field and FrameWidth the ninth: a watermark item
      // without them has neither clip nor frame.
      const qsizetype fields = parts->Fields.split(QLatin1Char('&')).size();
      if (fields < 8) item.Shape = osRectangle;
      if (fields < 9) item.FrameWidth = 0;
      if (index >= pictures.size() || pictures[index].isNull()) continue;
      p.save();
      DrawPictureOverlayItem(p, item, pictures[index], 1.0);
      p.restore();
    }
  }
  if (textsOn) {
    p.save();
    DrawTextOverlays(p, texts, 1.0, -1, false, nullptr, warn);
    p.restore();
  }
}

TLyricLineStyle LyricLineStyle(const TLrcStyle& style) {
  TLyricLineStyle st;
  st.FontName = style.Name;
  st.FontSize = style.Size;
  st.FontStyle = style.Style;
  st.StrokeMode = style.ShadowMode;
  st.StrokeWidth = style.Shadow;
  st.Position = style.Position;
  st.FromColor = style.fColor;
  st.ToColor = style.tColor;
  st.ShadowColor = style.ShadowColor;
  st.Direction = style.Direction;
  st.AlphaValue = style.AlphaValue;
  st.FadeIn = style.FadeIn == 1;
  return st;
}

}  // namespace quill
