/*
 * Builds the clip outlines of the nine overlay shapes and paints picture overlays. The QImage
 * overload of DrawPictureOverlays makes the picture opaque and opens a painter. The QPainter
 * overload reads the drawn items, loads each picture with warnings merged per call, and hands each
 * one to DrawPictureOverlayItem. That function fills the editor's selection boxes before checking
 * hidden, then turns the painter about the picture's centre. It strokes the frame outside the
 * shape, clips to the shape and draws the mirrored picture at the item's opacity.
 */
#include "Quill/render/picoverlay.h"

#include <QPainter>
#include <QPolygonF>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "Quill/render/textoverlay.h"

namespace quill {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Quarter, half, three-quarter and full turns in radians, handed to RotatedBoxSize.
constexpr TAngleLimits kFullAngleLimits{kPi / 2, kPi, 3 * kPi / 2, 2 * kPi};

QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.addPolygon(QPolygonF(points));
  path.closeSubpath();
  return path;
}

// Ten points alternating between the outer radius and about 0.573 of it. A
// wide box puts the top point on its top edge and lets the lowest points
// (144 and 216 degrees) reach its bottom; a narrow one centres the star and
// lets the left point (288 degrees) reach its left edge.
QPainterPath Star(int l, int t, int w, int h) {
  // Example w=200, h=100: k stops at 3 because 50+6+45 passes 100, giving radius 54 and cy t+54,
  // so the 144-degree point lands at t+97. For w=100, h=200, k stops at 4, giving radius 53, and
  // the 288-degree point lands on l.
  int k = 1, radius, cx = l + w / 2, cy;
  if (w > h) {
    while (t + h / 2 + 2 * k + int(std::trunc(0.809017 * (h / 2 + 2 * k))) <= t + h) ++k;
    radius = h / 2 + 2 * (k - 1);
    cy = t + radius;
  } else {
    while (l + w / 2 - int(std::trunc(0.951057 * (w / 2 + k))) >= l) ++k;
    radius = w / 2 + (k - 1);
    cy = t + h / 2;
  }
  // (1 - 0.618) * 1.5 is about 0.573; radius 54 gives an inner radius near 30.9.
  const double inner = radius * (1 - (std::sqrt(5.0) - 1) / 2) * 1.5;
  QPolygonF points;
  for (int j = 0; j < 10; ++j) {
    const double angle = j * 36 * kPi / 180, r = j % 2 == 0 ? radius : inner;
    // Angles run clockwise from the top: x adds the sine, and y subtracts the cosine because y
    // grows downward.
    points << QPointF(cx + std::trunc(std::sin(angle) * r), cy - std::trunc(std::cos(angle) * r));
  }
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  path.addPolygon(points);
  path.closeSubpath();
  return path;
}

}  // namespace

QPainterPath OverlayShapePath(int shape, int l, int t, int w, int h) {
  // Corner points use whole-pixel divisions (truncating), as the shapes always have.
  auto P = [](int x, int y) { return QPointF(x, y); };
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  switch (shape) {
    case osEllipse: path.addEllipse(QRectF(l, t, w, h)); return path;
    case osCircle:
      // Example 300 x 200: a 200-pixel circle at l+50, centred across the width.
      if (w > h) path.addEllipse(QRectF(l + (w - h) / 2, t, h, h));
      else path.addEllipse(QRectF(l, t + (h - w) / 2, w, w));
      return path;
    case osStar: return Star(l, t, w, h);
    case osPentagon:
      // With integer division, w=7 puts the top corners at l+1 and l+5.
      return Polygon(
          {P(l + w / 4, t), P(l + 3 * w / 4, t), P(l + w, t + h / 2), P(l + w / 2, t + h), P(l, t + h / 2)});
    case osHexagon:
      return Polygon({P(l + w / 4, t), P(l + 3 * w / 4, t), P(l + w, t + h / 2), P(l + 3 * w / 4, t + h),
                      P(l + w / 4, t + h), P(l, t + h / 2)});
    case osDiamond:
      return Polygon({P(l + w / 2, t), P(l + w, t + h / 2), P(l + w / 2, t + h), P(l, t + h / 2)});
    case osTrapezoid: return Polygon({P(l, t), P(l + w, t), P(l + 7 * w / 8, t + h), P(l + w / 8, t + h)});
    case osParallelogram:
      return Polygon({P(l + w / 8, t), P(l + w, t), P(l + 7 * w / 8, t + h), P(l, t + h)});
    default: path.addRect(QRectF(l, t, w, h)); return path;
  }
}

nv::TPoint OverlayDrawnSize(int pictureWidth, int pictureHeight, int hPercent, int vPercent) {
  // Example: 640 x 480 at 150 and 50 percent gives 960 x 240.
  return {Rnd(double(pictureWidth) * hPercent / 100), Rnd(double(pictureHeight) * vPercent / 100)};
}

void DrawPictureOverlayItem(QPainter& target, const PictureOverlayItem& p, const QImage& picture,
                            double Scale, bool hidden, TPictureSelection* selection) {
  const nv::TPoint full = OverlayDrawnSize(picture.width(), picture.height(), p.HPercent, p.VPercent);
  if (full.X <= 0 || full.Y <= 0 || !(Scale > 0)) return;  // nothing to draw, nothing to divide by
  const double fw = full.X, fh = full.Y;

  // Filled before the hidden check, so a picture hidden while it is dragged still reports its
  // boxes.
  if (selection) {
    selection->SourceWidth = picture.width();
    selection->SourceHeight = picture.height();
    const int pl = Rnd(p.Left / Scale), pt = Rnd(p.Top / Scale);
    selection->PictureBox = {pl, pt, pl + Rnd(fw / Scale), pt + Rnd(fh / Scale)};
    selection->BoundingBox = selection->PictureBox;
    if (p.Rotate != 0) {
      // d is half the diagonal in target pixels, and atan(fh/fw) is its angle. For 400 x 200 at
      // Scale 2, d is about 111.8, half the diagonal of 200 x 100.
      const double d = std::sqrt((fw * fw + fh * fh) / (4 * Scale * Scale));
      const nv::TPoint s = RotatedBoxSize(d, std::atan(fh / fw), p.Rotate * kPi / 180, kFullAngleLimits);
      // Centres the turned box on the picture's centre; adding 0.5 before trunc rounds the
      // position.
      const int left = int(std::trunc(pl + 0.5 + fw / (2 * Scale) - s.X / 2.0));
      const int top = int(std::trunc(pt + 0.5 + fh / (2 * Scale) - s.Y / 2.0));
      selection->BoundingBox = {left, top, left + s.X, top + s.Y};
    }
  }
  if (hidden) return;

  const int l = Rnd(p.Left / Scale), t = Rnd(p.Top / Scale), w = Rnd(fw / Scale), h = Rnd(fh / Scale);
  const int frame = Rnd(p.FrameWidth / Scale);
  if (w <= 0 || h <= 0) return;
  const int alpha = std::clamp(p.Alpha, 0, 100);

  target.save();
  target.setRenderHint(QPainter::Antialiasing);
  target.setRenderHint(QPainter::SmoothPixmapTransform);
  if (p.Rotate > 0) {
    // The centre uses unrounded positions, so the turn does not move with the rounding of l and t.
    const QPointF centre(p.Left / Scale + fw / (2 * Scale), p.Top / Scale + fh / (2 * Scale));
    target.translate(centre);
    target.rotate(p.Rotate);
    target.translate(-centre);
  }
  const QPainterPath shape = OverlayShapePath(p.Shape, l, t, w, h);

  if (p.FrameWidth > 0 && frame > 0) {
    // The shape becomes a hole in a rectangle larger than the target at any
    // turn, and the frame is the band of the pen's width just outside it.
    const QPaintDevice* device = target.device();
    // b is twice the target's diagonal, so the rectangle still covers the target at any turn.
    const int b = Rnd(2 * std::hypot(double(device->width()), double(device->height())));
    const double fwFull = p.FrameWidth;
    QPainterPath outside;
    // With odd-even fill, the shape added inside the rectangle becomes a hole.
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(QRectF(-b - fwFull - 1, -b - fwFull - 1, 2 * b + 2 * fwFull + 2, 2 * b + 6 * fwFull + 2));
    outside.addPath(shape);
    QColor color = nv::TColorToQColor(p.FrameColor);
    // Frame alpha follows the item: 50 percent gives Rnd(127.5) = 128.
    color.setAlpha(Rnd(alpha * 255 / 100.0));
    // Saved separately so the frame's clip is gone before the picture's clip is set.
    target.save();
    target.setClipPath(outside, Qt::IntersectClip);
    // The pen is centred on the outline, so a width of twice the frame leaves a frame-wide band
    // once the inside is clipped away.
    target.strokePath(shape, QPen(color, 2.0 * frame, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    target.restore();
  }
  // Shape 0 is the drawn rectangle itself, so it needs no clip.
  if (p.Shape > 0) target.setClipPath(shape, Qt::IntersectClip);
  target.setOpacity(alpha / 100.0);
  // Flip 1 mirrors left to right and 2 turns the picture upside down; other values leave it as it
  // is.
  target.drawImage(QRectF(l, t, w, h), picture.mirrored(p.Flip == 1, p.Flip == 2));
  target.restore();
}

void DrawPictureOverlays(QPainter& Target, const QString& Pictures, double Scale, int SelectedIndex,
                         bool HideSelected, TPictureSelection* Selection, const TRenderWarn& warn) {
  if (!(Scale > 0) || !HasDrawnOverlay(Pictures)) return;
  // said lives for this call only, so a message repeats on the next call; WarnOnce merges repeats
  // across calls.
  QSet<QString> said;
  const TRenderWarn once = [&said, &warn](const QString& message) {
    if (said.contains(message)) return;
    said.insert(message);
    if (warn) warn(message);
  };
  QStringList errors;
  for (const auto& d : DrawnPictureOverlays(Pictures, &errors)) {
    const QImage picture = LoadOverlayPicture(d.Value.FileName, once);
    // A picture that failed to load is skipped; LoadOverlayPicture has already reported it.
    if (picture.isNull()) continue;
    // DrawnIndex also counts unreadable items, so SelectedIndex follows the numbering of every
    // drawn item.
    const bool selected = d.DrawnIndex == SelectedIndex;
    DrawPictureOverlayItem(Target, d.Value, picture, Scale, selected && HideSelected,
                           selected ? Selection : nullptr);
  }
  // Read errors are reported after drawing, through the same filter, so duplicates merge.
  for (const QString& e : errors) once(e);
}

void DrawPictureOverlays(QImage& Target, const QString& Pictures, double Scale, int SelectedIndex,
                         bool HideSelected, TPictureSelection* Selection, const TRenderWarn& warn) {
  if (Target.isNull() || !HasDrawnOverlay(Pictures)) return;
  // Made opaque before the painter opens on it, since MakeOpaque may convert the picture's format.
  MakeOpaque(Target);
  QPainter painter(&Target);
  DrawPictureOverlays(painter, Pictures, Scale, SelectedIndex, HideSelected, Selection, warn);
}

}  // namespace quill
