// Ripple and spot reveals: a ragged edge drawn anew from the shared generator
// at every step, so it shimmers while it advances.
#include "Quill/render/effects.h"

namespace nv {

namespace {

// Selects the extents and kinds passed to CreateRandomBarsRegion; a kind of 0 leaves that
// direction without bars.
struct RippleStyle {
  bool Horz, Vert;  // which extents the style uses
  int HorzKind, VertKind;
};

inline void Ripple(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, const RippleStyle& s) {
  // An extent the style does not use is passed as 0.
  ClipAndCopy(D, I, CreateRandomBarsRegion(s.Horz ? X : 0, s.Vert ? Y : 0, W, H, s.HorzKind, s.VertKind));
}

inline void Spots(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int HorzKind, int VertKind) {
  // Spots always get both extents; a kind of 0 switches that direction off.
  ClipAndCopy(D, I, CreateSpotsRegion(X, Y, W, H, HorzKind, VertKind));
}

}  // namespace

// Defines Effect<n> with the style's flags and kinds fixed.
#define NV_RIPPLE(n, h, v, hk, vk)                                                \
  void Effect##n(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) { \
    Ripple(D, I, W, H, X, Y, RippleStyle{h, v, hk, vk});                          \
  }

// Horizontal-only ripples; kinds 1 to 4 grow from the right, from the left, from the middle and
// from both edges.
NV_RIPPLE(65, true, false, 1, 0)
NV_RIPPLE(66, true, false, 2, 0)
NV_RIPPLE(67, true, false, 3, 0)
NV_RIPPLE(68, true, false, 4, 0)
NV_RIPPLE(76, false, true, 0, 1)
NV_RIPPLE(77, false, true, 0, 2)
NV_RIPPLE(78, false, true, 0, 3)
NV_RIPPLE(79, false, true, 0, 4)
NV_RIPPLE(100, true, true, 1, 1)
NV_RIPPLE(101, true, true, 1, 2)
NV_RIPPLE(102, true, true, 2, 1)
NV_RIPPLE(103, true, true, 2, 2)
NV_RIPPLE(104, true, true, 1, 3)
NV_RIPPLE(105, true, true, 2, 3)
NV_RIPPLE(106, true, true, 3, 1)
NV_RIPPLE(107, true, true, 3, 2)
NV_RIPPLE(108, true, true, 3, 3)
NV_RIPPLE(109, true, true, 4, 4)
#undef NV_RIPPLE

void Effect124(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  // Kind 1 grows from the right edge and any other non-zero kind from the left; vertically, 1 is
  // the bottom and the others the top.
  Spots(D, I, W, H, X, Y, 1, 0);
}
void Effect125(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  Spots(D, I, W, H, X, Y, 2, 0);
}
void Effect126(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  Spots(D, I, W, H, X, Y, 0, 1);
}
void Effect127(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int) {
  Spots(D, I, W, H, X, Y, 0, 2);
}

}  // namespace nv
