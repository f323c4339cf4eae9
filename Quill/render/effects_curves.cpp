// Curve and bar reveals: the new picture is uncovered in place through a
// growing rounded rectangle or through interlaced bars.
#include "Quill/render/effects.h"

namespace nv {

namespace {

// Copies the new picture in place only inside the rectangle (x1, y1)-(x2, y2), whose corners are
// ellipses ew by eh; the styles below push the straight sides past the picture, so a curved edge
// is what crosses it.
inline void RevealRoundRect(TBitmap& Display, const TBitmap& Image, int x1, int y1, int x2, int y2, int ew,
                            int eh) {
  ClipAndCopy(Display, Image, TRegion::RoundRect(x1, y1, x2, y2, ew, eh));
}

// The two-phase kinds get 2X / 2Y as extents, kind 3 gets X / Y.
inline void RevealBars(TBitmap& Display, const TBitmap& Image, int W, int H, int XExtent, int YExtent,
                       int HorzKind, int VertKind) {
  // Both sets of bars go into one region; with extent 0 and kind 0, a direction adds nothing, and
  // an empty region draws nothing.
  ClipAndCopy(Display, Image, CreateBarsRegion(XExtent, YExtent, W, H, HorzKind, VertKind));
}

}  // namespace

void Effect58(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int) {
  // The right edge sits at 2X and each corner arc spans W columns, so when X reaches W the arc
  // lies between W and 2W, past the right border.
  RevealRoundRect(D, I, -2 * W, 0, 2 * X, H + 1, 2 * W, 2 * W);
}
void Effect59(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int) {
  // Mirror of Effect58: the left edge moves from W to -W while the right side stays at 3W.
  RevealRoundRect(D, I, W - 2 * X, 0, 3 * W, H + 1, 2 * W, 2 * W);
}
void Effect60(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int) {
  // Kind 1 with extent 2X: while 2X <= W, every other bar grows in from the right; past that, the
  // remaining bars follow from the right and the first set is drawn whole.
  RevealBars(D, I, W, H, 2 * X, 0, 1, 0);
}
void Effect61(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int) {
  // Kind 2: both sets of bars grow in from the left.
  RevealBars(D, I, W, H, 2 * X, 0, 2, 0);
}
void Effect62(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int) {
  // Kind 4: the first set enters from the left, the second from the right.
  RevealBars(D, I, W, H, 2 * X, 0, 4, 0);
}
void Effect63(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int) {
  // Kind 5: the first set enters from the right, the second from the left.
  RevealBars(D, I, W, H, 2 * X, 0, 5, 0);
}
void Effect64(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int) {
  // Kind 3 has a single phase, so the extent is X: alternate bars grow in from opposite sides at
  // once.
  RevealBars(D, I, W, H, X, 0, 3, 0);
}

void Effect69(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int) {
  // Vertical counterpart of Effect58: the bottom edge moves down from 0 to 2H.
  RevealRoundRect(D, I, 0, -2 * H, W + 1, 2 * Y, 2 * H, 2 * H);
}
void Effect70(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int) {
  // The top edge moves up from H to -H.
  RevealRoundRect(D, I, 0, H - 2 * Y, W + 1, 3 * H, 2 * H, 2 * H);
}
void Effect71(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int) {
  // Vertical kinds mirror the horizontal ones, with bottom for right and top for left: here both
  // sets of columns rise from the bottom.
  RevealBars(D, I, W, H, 0, 2 * Y, 0, 1);
}
void Effect72(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int) {
  // Both sets of columns come down from the top.
  RevealBars(D, I, W, H, 0, 2 * Y, 0, 2);
}
void Effect73(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int) {
  // The first set comes from the top, the second from the bottom.
  RevealBars(D, I, W, H, 0, 2 * Y, 0, 4);
}
void Effect74(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int) {
  // The first set comes from the bottom, the second from the top.
  RevealBars(D, I, W, H, 0, 2 * Y, 0, 5);
}
void Effect75(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int) {
  // Single phase, so the extent is Y: alternate columns come from the top and the bottom at once.
  RevealBars(D, I, W, H, 0, Y, 0, 3);
}

void Effect80(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  // Grows from the top-left corner: the right and bottom edges sit at 3X/2 and 3Y/2, reaching 3W/2
  // and 3H/2 at the end, with corner ellipses 2W by 2H.
  RevealRoundRect(D, I, -W, -H, 3 * X / 2, 3 * Y / 2, 2 * W, 2 * H);
}
void Effect81(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  // The same from the top-right corner: the left edge moves from W to W - 3W/2.
  RevealRoundRect(D, I, W - 3 * X / 2, -H, 2 * W, 3 * Y / 2, 2 * W, 2 * H);
}
void Effect82(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  // The same from the bottom-left corner: the top edge moves from H to H - 3H/2.
  RevealRoundRect(D, I, -W, H - 3 * Y / 2, 3 * X / 2, 2 * H, 2 * W, 2 * H);
}
void Effect83(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  // The same from the bottom-right corner: both the left and top edges move.
  RevealRoundRect(D, I, W - 3 * X / 2, H - 3 * Y / 2, 2 * W, 2 * H, 2 * W, 2 * H);
}
void Effect84(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  // Centred and 2X by 2Y, with corner ellipses 9/10 of that size, so the shape is close to an
  // ellipse; X = 50 gives a 100-wide shape with 90-wide corners.
  RevealRoundRect(D, I, W / 2 - X, H / 2 - Y, W / 2 + X, H / 2 + Y, 9 * X / 5, 9 * Y / 5);
}
// The new picture outside a shrinking rounded ellipse.
void Effect85(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  // At X = 0 the oval spans about -W/2 to 3W/2; at X = W both sides meet near W/2, so it shrinks
  // to the centre.
  TRegion oval = TRegion::RoundRect(X - W / 2, Y - H / 2, 3 * (W / 2) - X, 3 * (H / 2) - Y, 9 * (W - X) / 5,
                                    9 * (H - Y) / 5);
  // Xor with the full picture keeps what lies inside the picture but outside the oval.
  ClipAndCopy(D, I, TRegion::Combine(TRegion::FromRect(0, 0, W, H), oval, TCombineMode::Xor));
}

// clang-format off
void Effect86(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, 2 * X, 2 * Y, 1, 1); }
// Like Effect86, each of these pairs a horizontal and a vertical two-phase kind, so bars and
// columns advance together.
void Effect87(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, 2 * X, 2 * Y, 1, 2); }
void Effect88(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, 2 * X, 2 * Y, 2, 1); }
void Effect89(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, 2 * X, 2 * Y, 2, 2); }
void Effect90(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, 2 * X, 2 * Y, 4, 4); }
void Effect91(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, 2 * X, 2 * Y, 4, 5); }
void Effect92(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, 2 * X, 2 * Y, 5, 4); }
void Effect93(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, 2 * X, 2 * Y, 5, 5); }
// Kind 3 has a single phase in both directions, so X and Y are passed unchanged.
void Effect94(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, X, Y, 1, 3); }
void Effect95(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, X, Y, 2, 3); }
void Effect96(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, X, Y, 3, 1); }
void Effect97(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, X, Y, 3, 2); }
void Effect98(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { RevealBars(D, I, W, H, X, Y, 3, 3); }
// clang-format on

// Only where the bars from opposite corners overlap.
void Effect99(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  // Bars from the right and columns from the bottom.
  std::optional<TRegion> a = CreateBarsRegion(2 * X, 2 * Y, W, H, 1, 1);
  // Bars from the left and columns from the top.
  std::optional<TRegion> b = CreateBarsRegion(2 * X, 2 * Y, W, H, 2, 2);
  // A builder gives no region when it collected no rectangle; then nothing is drawn.
  if (!a || !b) return;
  // And keeps only the pixels covered by both patterns.
  ClipAndCopy(D, I, TRegion::Combine(*a, *b, TCombineMode::And));
}

}  // namespace nv
