// Rectangle reveals, expansions and slide-ins: the new picture enters through
// one to four axis-aligned rectangles that grow with the progress.
#include "Quill/render/effects.h"
#include "Quill/render/effects_steps.h"

#include <array>

namespace nv {
namespace {

enum class Tech {
  Expand,  // all of Image smoothly scaled into the rectangle
  Reveal,  // the same rectangle of Image, in place
  SlideIn,  // all of Image, unscaled, with its top-left corner at the rectangle's origin
  Strip,  // the bottom Y rows of Image at the top of the frame
  Exclude,  // everything outside the rectangle (given as left, top, right, bottom)
};

using fx::G;
using fx::Q;
using fx::QFn;

struct RectStyle {
  int Style;
  Tech Technique;
  int Count;  // rectangles, drawn in this order
  std::array<QFn, 4> Rects;
};

#define NV_Q NV_STEP_RECT

// clang-format off
const RectStyle kRectStyles[] = {
    {1, Tech::Expand, 1, {NV_Q(W - X, 0, X, H)}},
    {2, Tech::Expand, 1, {NV_Q(0, 0, X, H)}},
    {3, Tech::SlideIn, 1, {NV_Q(W - X, 0, W, H)}},
    {4, Tech::SlideIn, 1, {NV_Q(X - W, 0, W, H)}},
    {5, Tech::Reveal, 1, {NV_Q(0, 0, X, H)}},
    {6, Tech::Reveal, 1, {NV_Q(W - X, 0, X, H)}},
    {10, Tech::Expand, 1, {NV_Q((W - X) / 2, 0, X, H)}},
    {11, Tech::Reveal, 1, {NV_Q((W - X) / 2, 0, X, H)}},
    {12, Tech::Reveal, 2, {NV_Q(0, 0, X / 2, H), NV_Q(W - X / 2, 0, X / 2, H)}},
    {18, Tech::Expand, 1, {NV_Q(0, H - Y, W, Y)}},
    {19, Tech::Expand, 1, {NV_Q(0, 0, W, Y)}},
    {20, Tech::SlideIn, 1, {NV_Q(0, H - Y, W, H)}},
    {21, Tech::Strip, 1, {NV_Q(0, 0, W, Y)}},
    {22, Tech::Reveal, 1, {NV_Q(0, 0, W, Y)}},
    {23, Tech::Reveal, 1, {NV_Q(0, H - Y, W, Y)}},
    {27, Tech::Expand, 1, {NV_Q(0, (H - Y) / 2, W, Y)}},
    {28, Tech::Reveal, 1, {NV_Q(0, (H - Y) / 2, W, Y)}},
    {29, Tech::Reveal, 2, {NV_Q(0, 0, W, Y / 2), NV_Q(0, H - Y / 2, W, Y / 2)}},
    {35, Tech::Expand, 1, {NV_Q(W - X, H - Y, X, Y)}},
    {36, Tech::Expand, 1, {NV_Q(W - X, 0, X, Y)}},
    {37, Tech::Expand, 1, {NV_Q(0, 0, X, Y)}},
    {38, Tech::Expand, 1, {NV_Q(0, H - Y, X, Y)}},
    {39, Tech::SlideIn, 1, {NV_Q(W - X, H - Y, W, H)}},
    {40, Tech::SlideIn, 1, {NV_Q(W - X, Y - H, W, H)}},
    {41, Tech::SlideIn, 1, {NV_Q(X - W, Y - H, W, H)}},
    {42, Tech::SlideIn, 1, {NV_Q(X - W, H - Y, W, H)}},
    {43, Tech::Reveal, 1, {NV_Q(0, 0, X, Y)}},
    {44, Tech::Reveal, 1, {NV_Q(0, H - Y, X, Y)}},
    {45, Tech::Reveal, 1, {NV_Q(W - X, H - Y, X, Y)}},
    {46, Tech::Reveal, 1, {NV_Q(W - X, 0, X, Y)}},
    {52, Tech::Expand, 1, {NV_Q((W - X) / 2, (H - Y) / 2, X, Y)}},
    {53, Tech::Reveal, 1, {NV_Q((W - X) / 2, (H - Y) / 2, X, Y)}},
    // left, top, right, bottom of the part that keeps the old picture
    {54, Tech::Exclude, 1, {NV_Q(X / 2, Y / 2, W - X / 2, H - Y / 2)}},
    {55, Tech::Reveal, 4,
     {NV_Q(0, 0, X / 2, Y / 2), NV_Q(0, H - Y / 2, X / 2, Y / 2),
      NV_Q(W - X / 2, H - Y / 2, X / 2, Y / 2), NV_Q(W - X / 2, 0, X / 2, Y / 2)}},
};
// clang-format on
#undef NV_Q

void DrawRectStyle(int style, TBitmap& Display, const TBitmap& Image, int W, int H, int X, int Y) {
  const RectStyle* s = fx::FindStyle(kRectStyles, style);
  if (!s) return;
  const G g{W, H, X, Y};
  for (int i = 0; i < s->Count; ++i) {
    const Q q = s->Rects[size_t(i)](g);
    switch (s->Technique) {
      case Tech::Expand:
        DrawDibStretch(Display, Image, &Display, q.x, q.y, q.w, q.h, &Image, 0, 0, W, H, SRCCOPY);
        break;
      case Tech::Reveal: BlockCopy(Display, q.x, q.y, q.w, q.h, Image, q.x, q.y); break;
      case Tech::SlideIn:
        // an unscaled smooth copy through a W x H surface is this block copy
        BlockCopy(Display, q.x, q.y, q.w, q.h, Image, 0, 0);
        break;
      case Tech::Strip:
        // source (0, H - Y, W, Y) to (0, 0, W, Y), unscaled
        BlockCopy(Display, q.x, q.y, q.w, q.h, Image, 0, H - Y);
        break;
      case Tech::Exclude: {
        const TRegion outside = TRegion::Combine(TRegion::FromRect(0, 0, W, H),
                                                 TRegion::FromRect(q.x, q.y, q.w, q.h), TCombineMode::Diff);
        ClipCopy(Display, Image, outside);
        break;
      }
    }
  }
}

}  // namespace

// clang-format off
#define NV_RECT_EFFECT(n)                                                                    \
  void Effect##n(TBitmap& Display, const TBitmap& Image, int W, int H, int X, int Y, int) { \
    DrawRectStyle(n, Display, Image, W, H, X, Y);                                            \
  }
NV_RECT_EFFECT(1) NV_RECT_EFFECT(2) NV_RECT_EFFECT(3) NV_RECT_EFFECT(4) NV_RECT_EFFECT(5)
NV_RECT_EFFECT(6) NV_RECT_EFFECT(10) NV_RECT_EFFECT(11) NV_RECT_EFFECT(12) NV_RECT_EFFECT(18)
NV_RECT_EFFECT(19) NV_RECT_EFFECT(20) NV_RECT_EFFECT(21) NV_RECT_EFFECT(22) NV_RECT_EFFECT(23)
NV_RECT_EFFECT(27) NV_RECT_EFFECT(28) NV_RECT_EFFECT(29) NV_RECT_EFFECT(35) NV_RECT_EFFECT(36)
NV_RECT_EFFECT(37) NV_RECT_EFFECT(38) NV_RECT_EFFECT(39) NV_RECT_EFFECT(40) NV_RECT_EFFECT(41)
NV_RECT_EFFECT(42) NV_RECT_EFFECT(43) NV_RECT_EFFECT(44) NV_RECT_EFFECT(45) NV_RECT_EFFECT(46)
NV_RECT_EFFECT(52) NV_RECT_EFFECT(53) NV_RECT_EFFECT(54) NV_RECT_EFFECT(55)
#undef NV_RECT_EFFECT
// clang-format on

}  // namespace nv
