// Polygon shapes, sweeps and turning shapes: one to four polygons, filled
// with the winding rule, uncover the new picture in place.
#include "Quill/render/effects.h"

#include "platform/base/numbers.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace nv {

namespace {

// Builds a region filled with the winding rule from the listed corners, in order.
TRegion Poly(std::initializer_list<TPoint> pts) {
  return TRegion::Polygon(pts.begin(), pts.size(), TPolyFill::Winding);
}

// Joins the shapes in order with one combine mode.
TRegion Join(std::initializer_list<TRegion> shapes, TCombineMode mode) {
  // The list must hold at least one shape, as the first is taken as the start.
  auto it = shapes.begin();
  TRegion r = *it;
  // Each shape is combined with the result so far; with Xor and the full picture first, each shape
  // is cut out, and a spot covered by two shapes comes back.
  for (++it; it != shapes.end(); ++it) r = TRegion::Combine(r, *it, mode);
  return r;
}

inline TRegion Full(int W, int H) { return TRegion::FromRect(0, 0, W, H); }

// Turning shapes share one angle: a full turn over the transition, the other
// way round for a new picture with an odd handle.
double TurnAngle(const TBitmap& Image, int Progress) {
  // Progress times pi / 50: 25 gives a quarter turn and 100 a full turn, which brings the shape
  // back to its start angle.
  const double a = double(static_cast<long double>(Progress) * std::numbers::pi_v<long double> / 50);
  // The handle's lowest bit picks the direction, so it is the same at every step for the same new
  // picture.
  return (Image.Handle() & 1u) ? -a : a;
}

void RevealTurned(TBitmap& D, const TBitmap& I, TPoint* pts, int count, int cx, int cy, int Progress) {
  // RotatePoints takes the index of the last point, hence count - 1; it overwrites pts with the
  // turned corners.
  RotatePoints(pts, count - 1, cx, cy, TurnAngle(I, Progress));
  ClipAndCopy(D, I, TRegion::Polygon(pts, size_t(count), TPolyFill::Winding));
}

void Sweep(TBitmap& D, const TBitmap& I, int W, int H, int Progress, bool clockwise) {
  const int cx = W / 2, cy = H / 2;
  // The radius reaches the corners: for 640 by 480, cx = 320 and cy = 240 give 400.
  const double radius = std::ceil(std::hypot(float(cx), float(cy)));
  // Progress 100 gives a full circle.
  const double turn = Progress * std::numbers::pi / 50;
  // Minus pi / 2 points straight up, since y grows downwards; adding the turn then moves clockwise
  // on screen.
  const double start = -std::numbers::pi / 2;
  // Progress also sets how many arc points there are, so the edge gets finer as the sweep grows;
  // at Progress 0 only the centre is left.
  ClipAndCopy(D, I, CreateSweepRegion(cx, cy, radius, start, (clockwise ? turn : -turn) + start, Progress));
}

}  // namespace

void Effect110(TBitmap& D, const TBitmap& I, int, int, int X, int Y, int) {
  // A corner triangle with legs 2X and 2Y; when X = W and Y = H, its far edge passes exactly
  // through (W, H), so the whole picture is covered.
  ClipAndCopy(D, I, Poly({{0, 0}, {2 * X, 0}, {0, 2 * Y}}));
}
void Effect111(TBitmap& D, const TBitmap& I, int W, int, int X, int Y, int) {
  // The same triangle from the top-right corner; Effect112 and Effect113 use the bottom-left and
  // bottom-right corners.
  ClipAndCopy(D, I, Poly({{W, 0}, {W - 2 * X, 0}, {W, 2 * Y}}));
}
void Effect112(TBitmap& D, const TBitmap& I, int, int H, int X, int Y, int) {
  ClipAndCopy(D, I, Poly({{0, H}, {2 * X, H}, {0, H - 2 * Y}}));
}
void Effect113(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  ClipAndCopy(D, I, Poly({{W, H}, {W - 2 * X, H}, {W, H - 2 * Y}}));
}
void Effect114(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int) {
  // One triangle rises along the left edge and one hangs from the right edge; at X = W they are
  // the lower-left and upper-right halves of the diagonal and together fill the picture.
  ClipAndCopy(D, I,
              Join({Poly({{0, H}, {0, 0}, {X, H}}), Poly({{W, H}, {W, 0}, {W - X, 0}})}, TCombineMode::Or));
}
void Effect115(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int) {
  // The same with triangles from the top and bottom edges; at Y = H they are the halves on either
  // side of the top-left to bottom-right diagonal.
  ClipAndCopy(D, I,
              Join({Poly({{W, 0}, {0, 0}, {W, Y}}), Poly({{W, H}, {0, H}, {0, H - Y}})}, TCombineMode::Or));
}
void Effect116(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  const int cx = W / 2, cy = H / 2;
  // Four triangles from the centre, each with one corner and a point moving along an edge; at X =
  // W and Y = H each has become a quarter of the picture reaching a whole edge, so the four fill
  // it.
  ClipAndCopy(D, I,
              Join({Poly({{cx, cy}, {0, 0}, {X, 0}}), Poly({{cx, cy}, {0, H}, {0, H - Y}}),
                    Poly({{cx, cy}, {W, H}, {W - X, H}}), Poly({{cx, cy}, {W, 0}, {W, Y}})},
                   TCombineMode::Or));
}
void Effect117(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  const int cx = W / 2, cy = H / 2;
  // The moving points run the other way round the edges, so the pinwheel turns in the opposite
  // sense.
  ClipAndCopy(D, I,
              Join({Poly({{cx, cy}, {0, 0}, {0, Y}}), Poly({{cx, cy}, {0, H}, {X, H}}),
                    Poly({{cx, cy}, {W, H}, {W, H - Y}}), Poly({{cx, cy}, {W, 0}, {W - X, 0}})},
                   TCombineMode::Or));
}

// Sweep from the top, clockwise.
void Effect144(TBitmap& D, const TBitmap& I, int W, int H, int, int, int P) { Sweep(D, I, W, H, P, true); }
// Sweep from the top, counter-clockwise.
void Effect145(TBitmap& D, const TBitmap& I, int W, int H, int, int, int P) { Sweep(D, I, W, H, P, false); }

void Effect150(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int Progress) {
  const int cx = W / 2, cy = H / 2, hx = X / 2, hy = Y / 2;
  // A rectangle X by Y centred on the picture, listed corner by corner in order so the outline
  // does not cross itself.
  TPoint pts[4] = {{cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy}, {cx - hx, cy + hy}};
  RevealTurned(D, I, pts, 4, cx, cy, Progress);
}
void Effect151(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int Progress) {
  const int cx = W / 2, cy = H / 2, hx = X / 2, hy = Y / 2;
  // An eight-pointed star: tips 2X and 2Y out along the axes, inner corners at the X/2, Y/2
  // offsets of the centred rectangle.
  TPoint pts[8] = {{cx - 2 * X, cy}, {cx - hx, cy - hy}, {cx, cy - 2 * Y}, {cx + hx, cy - hy},
                   {cx + 2 * X, cy}, {cx + hx, cy + hy}, {cx, cy + 2 * Y}, {cx - hx, cy + hy}};
  RevealTurned(D, I, pts, 8, cx, cy, Progress);
}
// The centre rectangle turning about a point that runs down the diagonal.
void Effect152(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int Progress) {
  const int cx = W / 2, cy = H / 2, hx = X / 2, hy = Y / 2;
  TPoint pts[4] = {{cx - hx, cy - hy}, {cx + hx, cy - hy}, {cx + hx, cy + hy}, {cx - hx, cy + hy}};
  // The corners are centred, but the turn is about (X, Y), which meets the centre when X = W/2 and
  // Y = H/2.
  RevealTurned(D, I, pts, 4, X, Y, Progress);
}

void Effect154(TBitmap& D, const TBitmap& I, int, int H, int X, int Y, int) {
  const int cy = H / 2;
  // An arrow head from the left edge: its base is 2Y tall about the middle row and its tip is at
  // 2X.
  ClipAndCopy(D, I, Poly({{0, cy - Y}, {2 * X, cy}, {0, cy + Y}}));
}
void Effect155(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  const int cy = H / 2;
  // The same arrow from the right edge.
  ClipAndCopy(D, I, Poly({{W, cy - Y}, {W - 2 * X, cy}, {W, cy + Y}}));
}
void Effect156(TBitmap& D, const TBitmap& I, int W, int, int X, int Y, int) {
  const int cx = W / 2;
  // An arrow from the top edge pointing down, tip at 2Y.
  ClipAndCopy(D, I, Poly({{cx - X, 0}, {cx, 2 * Y}, {cx + X, 0}}));
}
void Effect157(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  const int cx = W / 2;
  // An arrow from the bottom edge pointing up.
  ClipAndCopy(D, I, Poly({{cx - X, H}, {cx, H - 2 * Y}, {cx + X, H}}));
}
void Effect158(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  const int cy = H / 2;
  // Arrows from both side edges, with tips at X and W - X, meeting in the middle at X = W/2.
  ClipAndCopy(D, I,
              Join({Poly({{0, cy - Y}, {X, cy}, {0, cy + Y}}), Poly({{W, cy - Y}, {W - X, cy}, {W, cy + Y}})},
                   TCombineMode::Or));
}
void Effect159(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  const int cx = W / 2;
  // Arrows from the top and bottom edges with tips at 2Y and H - 2Y, which pass each other once Y
  // exceeds H/4.
  ClipAndCopy(
      D, I,
      Join({Poly({{cx - X, 0}, {cx, 2 * Y}, {cx + X, 0}}), Poly({{cx - X, H}, {cx, H - 2 * Y}, {cx + X, H}})},
           TCombineMode::Or));
}
void Effect160(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  const int cx = W / 2, cy = H / 2, hx = X / 2, hy = Y / 2;
  // Four arrows from the edge midpoints, each with half the sizes.
  ClipAndCopy(
      D, I,
      Join({Poly({{0, cy - hy}, {hx, cy}, {0, cy + hy}}), Poly({{W, cy - hy}, {W - hx, cy}, {W, cy + hy}}),
            Poly({{cx - hx, 0}, {cx, hy}, {cx + hx, 0}}), Poly({{cx - hx, H}, {cx, H - hy}, {cx + hx, H}})},
           TCombineMode::Or));
}
// Four shrinking triangles cut out of the full picture.
void Effect161(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  // a and b shrink from W/2 and H/2 to 0 as X and Y reach W and H.
  const int cx = W / 2, cy = H / 2, a = (W - X) / 2, b = (H - Y) / 2;
  // At X = Y = 0 the four triangles meet at the centre and tile the picture, so the Xor leaves
  // nothing; as they shrink, the new picture shows around them.
  ClipAndCopy(D, I,
              Join({Full(W, H), Poly({{0, cy - b}, {a, cy}, {0, cy + b}}),
                    Poly({{W, cy - b}, {W - a, cy}, {W, cy + b}}), Poly({{cx - a, 0}, {cx, b}, {cx + a, 0}}),
                    Poly({{cx - a, H}, {cx, H - b}, {cx + a, H}})},
                   TCombineMode::Xor));
}

namespace {

// The 24 points of the saw band opening from the middle row; teeth 2n high.
void SawBandPoints(int W, int H, int X, int Y, int Progress, bool upright, TPoint (&pts)[24]) {
  const int cx = W / 2, cy = H / 2;
  // For the horizontal band, points step W/10 along the picture and n, a tenth of the height, is
  // the tooth offset; upright swaps the axes.
  const int step = upright ? H / 10 : W / 10;
  const int n = upright ? W / 10 : H / 10;
  // c is half the band's width: H = 480, Progress 50 and Y = 240 give n = 48 and c = 24 + 120 =
  // 144.
  const int c = MulDiv(n, Progress, 100) + (upright ? X : Y) / 2;
  const int mid = upright ? cx : cy;
  int i = 0;
  // Twelve points at 0 to 11 steps, so the last lies past the far edge; even points sit n nearer
  // the middle than odd ones, which makes the teeth.
  for (int k = 0; k <= 11; ++k) {
    // At Progress 100 and Y = H, c = n + H/2, so even points of this edge fall on the top border
    // and odd points lie beyond it.
    const int across = (k % 2 == 0) ? mid - c + n : mid - c - n;
    pts[i++] = upright ? TPoint{across, k * step} : TPoint{k * step, across};
  }
  // Back along the other edge; at every point its distance from the first edge is exactly 2c, so
  // both edges zigzag in step.
  for (int k = 11; k >= 0; --k) {
    const int across = (k % 2 != 0) ? mid + c - n : mid + c + n;
    pts[i++] = upright ? TPoint{across, k * step} : TPoint{k * step, across};
  }
}

}  // namespace

void Effect162(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int Progress) {
  TPoint pts[24];
  SawBandPoints(W, H, X, Y, Progress, false, pts);
  // All 24 points form one closed polygon.
  ClipAndCopy(D, I, TRegion::Polygon(pts, 24, TPolyFill::Winding));
}
void Effect163(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int Progress) {
  TPoint pts[24];
  SawBandPoints(W, H, X, Y, Progress, true, pts);
  // Upright: the band opens from the middle column.
  ClipAndCopy(D, I, TRegion::Polygon(pts, 24, TPolyFill::Winding));
}

void Effect165(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  const int cx = W / 2, cy = H / 2;
  // A centred diamond with half-diagonals X and Y; at X = W and Y = H its edges pass exactly
  // through the picture corners.
  ClipAndCopy(D, I, Poly({{cx - X, cy}, {cx, cy - Y}, {cx + X, cy}, {cx, cy + Y}}));
}
void Effect166(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  const int cx = W / 2, cy = H / 2;
  // Xor cuts out a diamond with half-diagonals 2cx - X and 2cy - Y: at X = 0 it covers everything,
  // and at X = 2cx it has collapsed to the centre.
  ClipAndCopy(D, I,
              Join({Full(W, H), Poly({{X - cx, cy}, {cx, Y - cy}, {3 * cx - X, cy}, {cx, 3 * cy - Y}})},
                   TCombineMode::Xor));
}
// A diamond ring growing outwards and inwards at once.
void Effect167(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  const int cx = W / 2, cy = H / 2, hx = X / 2, hy = Y / 2;
  // The outer diamond has half-diagonals cx + hx, the inner one cx - hx, and Xor keeps the ring
  // between them; at X = 0 both coincide and nothing shows, and at X = W the inner one has
  // collapsed while the outer one reaches the corners.
  ClipAndCopy(D, I,
              Join({Poly({{-hx, cy}, {cx, -hy}, {2 * cx + hx, cy}, {cx, 2 * cy + hy}}),
                    Poly({{hx, cy}, {cx, hy}, {2 * cx - hx, cy}, {cx, 2 * cy - hy}})},
                   TCombineMode::Xor));
}

}  // namespace nv
