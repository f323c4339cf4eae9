/*
 * Whole-picture colour filters, quarter turns, mirrors and the border overlay for slides, all
 * working on 32-bit pixels. Every turn and mirror goes through Remap, which converts the source to
 * ARGB32 once and fills a fresh picture by asking a coordinate map which source pixel each result
 * pixel takes. The colour filters build a 5 x 5 matrix with ImageEffectMatrix and run it through
 * ApplyColorMatrix.
 */
#include "Quill/render/filters.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace quill {

namespace {

// Indices into the rows and columns of a TColorMatrix; W is the constant-1 row.
enum { R = 0, G = 1, B = 2, A = 3, W = 4 };

QImage As32(const QImage& source) {
  return source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
}

// result (c, r) = source (map(c, r)), on a picture of the given size.
template <typename Map>
QImage Remap(const QImage& source, int width, int height, QImage::Format format, Map map) {
  const QImage src = As32(source);
  QImage out(width, height, QImage::Format_ARGB32);
  if (out.isNull()) return out;
  // The format only decides alpha handling: anything but ARGB32 forces each pixel's alpha byte to
  // 255 and relabels the result as RGB32 without copying it.
  const bool keepAlpha = format == QImage::Format_ARGB32;
  for (int r = 0; r < height; ++r) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(r));
    for (int c = 0; c < width; ++c) {
      // The map must return a column and row inside the source picture for every result pixel.
      const auto [sx, sy] = map(c, r);
      const QRgb v = reinterpret_cast<const QRgb*>(src.constScanLine(sy))[sx];
      row[c] = keepAlpha ? v : (v | 0xFF000000u);
    }
  }
  if (!keepAlpha) out.reinterpretAsFormat(QImage::Format_RGB32);
  return out;
}

}  // namespace

TColorMatrix IdentityColorMatrix() {
  TColorMatrix m{};
  for (int i = 0; i < 5; ++i) m[i][i] = 1.0f;
  return m;
}

TColorMatrix ImageEffectMatrix(int effect) {
  TColorMatrix m = IdentityColorMatrix();
  // alphaRow adds v to each colour channel, because the alpha input is 1 for opaque pixels;
  // brighten therefore lifts red 100 to 100/255 + 0.2 = 0.592, which is 151.
  auto alphaRow = [&m](float v) { m[A][R] = m[A][G] = m[A][B] = v; };
  auto diagonal = [&m](float v) { m[R][R] = m[G][G] = m[B][B] = v; };
  switch (effect) {
    case ieGrey:
      // 0.518 for green, not the usual 0.587: the filter has always looked like this.
      for (int c : {R, G, B}) {
        m[R][c] = 0.299f;
        m[G][c] = 0.518f;
        m[B][c] = 0.114f;
      }
      break;
    case ieBrighten: alphaRow(0.2f); break;
    case ieDarken: alphaRow(-0.2f); break;
    case ieInvert:
      diagonal(-1.0f);
      // Each channel becomes 0.999 minus its value: 0 gives 254.7, rounded to 255, and 255 gives
      // -0.001, clipped to 0.
      alphaRow(0.999f);
      break;
    case ieHighContrast:
      diagonal(1.1f);
      alphaRow(0.001f);
      break;
    default: break;
  }
  return m;
}

QImage ApplyColorMatrix(const QImage& source, const TColorMatrix& m, bool sourceAlpha) {
  const QImage src = As32(source);
  const bool alpha = sourceAlpha && source.hasAlphaChannel();
  QImage out(src.width(), src.height(), QImage::Format_ARGB32);
  if (out.isNull()) return out;
  auto channel = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int y = 0; y < src.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      const float v[5] = {qRed(in[x]) / 255.0f, qGreen(in[x]) / 255.0f, qBlue(in[x]) / 255.0f,
                          alpha ? qAlpha(in[x]) / 255.0f : 1.0f, 1.0f};
      float o[4] = {0, 0, 0, 0};
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 5; ++i) o[c] += v[i] * m[i][c];
      row[x] = qRgba(channel(o[R]), channel(o[G]), channel(o[B]), channel(o[A]));
    }
  }
  return out;
}

void ApplyImageEffect(QImage& Dest, const QImage& Source, int Effect) {
  // The range check relies on ieGrey to ieHighContrast being the contiguous values 1 to 5.
  if (Effect < ieGrey || Effect > ieHighContrast) {
    Dest = Source;
    return;
  }
  Dest = ApplyColorMatrix(Source, ImageEffectMatrix(Effect), false);
}

void RotateBitmap90(QImage& Dest, const QImage& Source) {
  const int h = Source.height();
  // The result is h wide and w tall; for a 4 x 3 source, result (0, 0) reads source (0, 2), its
  // bottom-left pixel.
  Dest = Remap(Source, h, Source.width(), QImage::Format_ARGB32, [h](int c, int r) {
    return std::pair{r, h - 1 - c};
  });
}

void RotateBitmap180(QImage& Dest, const QImage& Source) {
  const int w = Source.width(), h = Source.height();
  Dest = Remap(Source, w, h, QImage::Format_RGB32, [w, h](int c, int r) {
    return std::pair{w - 1 - c, h - 1 - r};
  });
}

void RotateBitmap270(QImage& Dest, const QImage& Source) {
  QImage half;
  RotateBitmap180(half, Source);
  RotateBitmap90(Dest, half);
}

void FlipBitmapHorizontal(QImage& Dest, const QImage& Source) {
  const int w = Source.width();
  Dest = Remap(Source, w, Source.height(), QImage::Format_RGB32, [w](int c, int r) {
    return std::pair{w - 1 - c, r};
  });
}

void FlipBitmapVertical(QImage& Dest, const QImage& Source) {
  const int h = Source.height();
  Dest = Remap(Source, Source.width(), h, QImage::Format_RGB32, [h](int c, int r) {
    return std::pair{c, h - 1 - r};
  });
}

bool RotateByAngle(QImage& Dest, const QImage& Source, int angle) {
  switch (angle) {
    case 90: RotateBitmap90(Dest, Source); return true;
    case 180: RotateBitmap180(Dest, Source); return true;
    case 270: RotateBitmap270(Dest, Source); return true;
    default: Dest = Source; return false;
  }
}

int ApplyEditorRotation(QImage& Dest, const QImage& Source, const TEditorTurn& Turn) {
  const int angle = Turn.Right90 ? 90 : Turn.Half ? 180 : Turn.Left90 ? 270 : 0;
  RotateByAngle(Dest, Source, angle);
  return angle;
}

bool DrawEdgeImage(QImage& Target, const QString& FileName, const TRenderWarn& warn) {
  if (Target.isNull()) return false;
  // The border is loaded before the target is touched, so a missing or unreadable file returns
  // false with Target unchanged.
  const QImage border = LoadOverlayPicture(FileName, warn);
  if (border.isNull()) return false;
  MakeOpaque(Target);
  QPainter p(&Target);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(0, 0, Target.width(), Target.height()), border);
  return true;
}

}  // namespace quill
