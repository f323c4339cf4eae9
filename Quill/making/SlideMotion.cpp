/*
 * Each output frame is drawn from two rectangles. PlacementRect gives where the whole picture
 * stands in the frame. ZoomSource or PanSource gives the part of the picture to show at this step.
 * DrawImagePart clears the target and scales that part into the placement. The three Draw routines
 * share a TMotionContext and differ only in how the source window is chosen from the step count.
 */
#include "Quill/making/SlideMotion.h"

#include <QPainter>

namespace quill {

QRectF PlacementRect(QSize picture, QSize frame, bool enlarge) {
  const int64_t W = picture.width(), H = picture.height(), FW = frame.width(), FH = frame.height();
  if (W <= 0 || H <= 0) return QRectF(0, 0, FW, FH);
  // Without enlarging, a picture smaller than the frame on both sides is centred at its own size:
  // 200 x 100 in 640 x 360 stands at (220, 130).
  if (!enlarge && FW > W && FH > H) return QRectF((FW - W) / 2.0, (FH - H) / 2.0, W, H);
  if (FW * H <= W * FH) {  // FW / FH <= W / H: the picture spans the width
    const int64_t h = (FW * H * 2 + W) / (2 * W);  // FW * H / W rounded half up
    // The offset uses h rounded down to even and then integer-halved. For a 1600 x 900 picture in
    // 640 x 480, h = 360 and y = 60.
    return QRectF(0, double((FH - 2 * (h / 2)) / 2), FW, h);
  }
  // The height-bound case uses the same half-up rounding of FH * W / H, centred across.
  const int64_t w = (FH * W * 2 + H) / (2 * H);
  return QRectF(double((FW - 2 * (w / 2)) / 2), 0, w, FH);
}

QRectF ZoomSource(QSize picture, double r, int direction) {
  const double W = picture.width(), H = picture.height();
  double x = 0, y = 0;
  switch (direction) {
    // The window is (1 - r) of the picture. Each direction puts the cut margin r * W or r * H
    // entirely before the window, half before it, or not at all on each axis. With r 0.2 and W
    // 1000, case 4 starts at x 100, which centres it.
    case 1: y = r * H; break;
    case 2:
      x = r * W;
      y = r * H;
      break;
    case 3: x = r * W; break;
    case 4:
      x = r * W / 2;
      y = r * H / 2;
      break;
    case 5: y = r * H / 2; break;
    case 6:
      x = r * W / 2;
      y = r * H;
      break;
    case 7:
      x = r * W;
      y = r * H / 2;
      break;
    case 8: x = r * W / 2; break;
    default: break;  // 0 and values that do not occur: the top-left corner
  }
  // r 0 shows the whole picture. The window shrinks as r grows and is empty at r 1, and
  // DrawImagePart then draws nothing.
  return QRectF(x, y, (1 - r) * W, (1 - r) * H);
}

double TransitionZoomRatio(bool zoomIn, double count, int repeats, double peRate) {
  // With no repeats, the ratio is fixed at 0.1 and avoids a division by zero.
  if (repeats == 0) return 0.1;
  if (zoomIn) return count / (repeats * 50.0);
  // Zoom out starts from a crop of 0.1 and adds count / (repeats * peRate * 10). With count 5,
  // repeats 2 and peRate 1, that gives 0.35.
  return count / (repeats * peRate * 10.0) + 0.1;
}

double DisplayZoomRatio(bool zoomIn, double count, int repeats) {
  // A repeats value of 0 or less is treated as 1 so the division stays defined. Zoom in starts
  // 0.02 further cropped than zoom out.
  if (repeats <= 0) repeats = 1;
  return zoomIn ? count / (repeats * 10.0) + 0.02 : count / (repeats * 10.0);
}

QRectF PanSource(QSize picture, int n, int e, bool inTransition, int direction, double p) {
  const double W = picture.width(), H = picture.height();
  // An n of 0 or less is treated as 1 to keep the division below defined.
  if (n <= 0) n = 1;
  // Display: travel from the start; transition: arrive at the start when it ends.
  const double step = inTransition ? -(e - p) : p;
  // Each step moves a tenth of the picture spread over n steps, so at p = n the window has
  // travelled W / 10, the whole slack. With W 1000, n 50 and p 25, dx is 50.
  const double dx = W * step / (10.0 * n), dy = H * step / (10.0 * n);
  // The default W / 20, H / 20 centres the 90 per cent window in its 10 per cent slack.
  double x = W / 20, y = H / 20;
  switch (direction) {
    case 1:
      x = dx;
      y = dy;
      break;
    case 2:
      x = dx;
      y = H / 20;
      break;
    case 3:
      x = dx;
      y = H / 10 - dy;
      break;
    case 4:
      x = W / 20;
      y = H / 10 - dy;
      break;
    case 5:
      x = W / 10 - dx;
      y = H / 10 - dy;
      break;
    case 6:
      x = W / 10 - dx;
      y = H / 20;
      break;
    case 7:
      x = W / 10 - dx;
      y = dy;
      break;
    case 8:
      x = W / 20;
      y = dy;
      break;
    default: break;  // does not occur in slide records: an unmoving centred window
  }
  return QRectF(x, y, 0.9 * W, 0.9 * H);
}

void DrawImagePart(nv::TBitmap& target, const QImage& image, const QRectF& dst, const QRectF& src) {
  // The target is cleared first, so every early return below leaves a black frame.
  target.Fill(0);
  if (image.isNull() || dst.isEmpty() || src.isEmpty()) return;
  QPainter p;
  if (!target.BeginPaint(p)) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  // A window reaching past the picture's edge draws only the part that
  // exists, where it would stand in the destination.
  const QRectF inside = src.intersected(QRectF(0, 0, image.width(), image.height()));
  if (!inside.isEmpty()) {
    // Scale factors between the source and destination rectangles. A src at x -50 of width 500
    // into a dst of width 1000 gives sx 2: the 450 px that exist land at dst.x + 100 with width
    // 900.
    const double sx = dst.width() / src.width(), sy = dst.height() / src.height();
    const QRectF d(dst.x() + (inside.x() - src.x()) * sx, dst.y() + (inside.y() - src.y()) * sy,
                   inside.width() * sx, inside.height() * sy);
    p.drawImage(d, image, inside);
  }
  p.end();
}

namespace {

// Pic is an empty size when there is no source; the Draw routines return before using it.
QSize Pic(const TMotionContext& c) { return c.Source ? c.Source->size() : QSize(); }
QSize Frame(const TMotionContext& c) { return QSize(c.FrameWidth, c.FrameHeight); }

}  // namespace

void DrawTransitionZoom(const TMotionContext& c, bool zoomIn, nv::TBitmap& target, double count, int repeats,
                        int direction) {
  // Without a source picture, the frame is black.
  if (!c.Source) return target.Fill(0);
  const double r = TransitionZoomRatio(zoomIn, count, repeats, c.PERate);
  DrawImagePart(target, *c.Source, PlacementRect(Pic(c), Frame(c), c.EnlargeSmallPictures),
                ZoomSource(Pic(c), r, direction));
}

void DrawDisplayZoom(const TMotionContext& c, bool zoomIn, nv::TBitmap& target, double count, int repeats,
                     int direction) {
  if (!c.Source) return target.Fill(0);
  const double r = DisplayZoomRatio(zoomIn, count, repeats);
  DrawImagePart(target, *c.Source, PlacementRect(Pic(c), Frame(c), c.EnlargeSmallPictures),
                ZoomSource(Pic(c), r, direction));
}

void DrawPanStep(const TMotionContext& c, nv::TBitmap& target, int pictureRepeats, bool inTransition,
                 int direction, double progress) {
  if (!c.Source) return target.Fill(0);
  DrawImagePart(target, *c.Source, PlacementRect(Pic(c), Frame(c), c.EnlargeSmallPictures),
                PanSource(Pic(c), pictureRepeats, c.EffectRepeats, inTransition, direction, progress));
}

}  // namespace quill
