// Stretch pulls, rolls, growths, pushes and slide-outs: whole strips of the
// pictures moved or distorted with block and nearest-pixel scaled copies.
#include "Quill/render/effects.h"
#include "Quill/render/effects_steps.h"

#include <algorithm>
#include <array>

namespace nv {
namespace {

using fx::G;
using fx::Q;
using fx::QFn;

enum class Op {
  Block,  // Image(src) to Display at dst's origin
  Scale,  // Image(src) scaled into Display(dst); negative sizes mirror
  Pull,  // Image(src) scaled into a Display-sized surface at dst, composited
  MoveOld,  // Display(src) to Display at dst's origin, read before written
  SqueezeOld,  // Display(src) scaled into Display(dst), read before written
  SlideOut,  // old Display(src) over the new picture at dst's origin
  ShadeH,  // ShadeHorizontal(Display, 64, dst.x, dst.w)
  ShadeV,  // ShadeVertical(Display, 64, dst.y, dst.h)
};

struct Step {
  Op Kind;
  QFn Src;
  QFn Dst;
};

struct StretchStyle {
  int Style;
  int Count;
  std::array<Step, 4> Steps;
};

// Width of the rolled strip: a tenth of the side, no wider than what is
// uncovered, and at most half of what is left near the end.
int RollR(int side, int extent) {
  int r = side / 10;
  if (extent < r) r = extent;
  else if (side - extent < 2 * r) r = (side - extent) / 2;
  return r;
}

#define NV_Q NV_STEP_RECT
#define NV_NONE nullptr

// clang-format off
const StretchStyle kStretchStyles[] = {
    {7, 1, {{{Op::Pull, NV_Q(0, 0, X, H), NV_Q(0, 0, 2 * W - X, H)}}}},
    {8, 1, {{{Op::Pull, NV_Q(W - X, 0, X, H), NV_Q(X - W, 0, 2 * W - X, H)}}}},
    {9, 1, {{{Op::Scale, NV_Q((W - X) / 2, 0, X, H), NV_Q(X - W, 0, 3 * W - 2 * X, H)}}}},
    {13, 2,
     {{{Op::Scale, NV_Q(0, 0, W / 2, H), NV_Q(0, 0, X / 2, H)},
       {Op::Scale, NV_Q(W / 2, 0, W / 2, H), NV_Q(W - X / 2, 0, X / 2, H)}}}},
    {14, 3,
     {{{Op::Scale, NV_Q(X + RollR(W, X), 0, RollR(W, X), H),
        NV_Q(X + RollR(W, X) - 1, 0, -RollR(W, X), H)},
       {Op::Block, NV_Q(0, 0, X, H), NV_Q(0, 0, 0, 0)},
       {Op::ShadeH, NV_NONE, NV_Q(X, 0, RollR(W, X), 0)}}}},
    // the source strip lies one column further left than the mirror of 14
    {15, 3,
     {{{Op::Scale, NV_Q(W - X - 2 * RollR(W, X) - 1, 0, RollR(W, X), H),
        NV_Q(W - X - 1, 0, -RollR(W, X), H)},
       {Op::Block, NV_Q(W - X, 0, X, H), NV_Q(W - X, 0, 0, 0)},
       {Op::ShadeH, NV_NONE, NV_Q(W - X - RollR(W, X), 0, RollR(W, X), 0)}}}},
    {16, 2,
     {{{Op::Block, NV_Q(0, 0, X, H), NV_Q(0, 0, 0, 0)},
       {Op::Scale, NV_Q(X, 0, std::min(W - X, W / 10), H), NV_Q(X, 0, W - X, H)}}}},
    {17, 2,
     {{{Op::Block, NV_Q(W - X, 0, X, H), NV_Q(W - X, 0, 0, 0)},
       {Op::Scale, NV_Q(std::max(0, W - X - W / 10), 0, W - X - std::max(0, W - X - W / 10), H),
        NV_Q(0, 0, W - X, H)}}}},
    {24, 1, {{{Op::Pull, NV_Q(0, 0, W, Y), NV_Q(0, 0, W, 2 * H - Y)}}}},
    {25, 1, {{{Op::Pull, NV_Q(0, H - Y, W, Y), NV_Q(0, Y - H, W, 2 * H - Y)}}}},
    {26, 1, {{{Op::Scale, NV_Q(0, (H - Y) / 2, W, Y), NV_Q(0, Y - H, W, 3 * H - 2 * Y)}}}},
    {30, 2,
     {{{Op::Scale, NV_Q(0, 0, W, H / 2), NV_Q(0, 0, W, Y / 2)},
       {Op::Scale, NV_Q(0, H / 2, W, H / 2), NV_Q(0, H - Y / 2, W, Y / 2)}}}},
    {31, 3,
     {{{Op::Scale, NV_Q(0, Y + RollR(H, Y), W, RollR(H, Y)),
        NV_Q(0, Y + RollR(H, Y) - 1, W, -RollR(H, Y))},
       {Op::Block, NV_Q(0, 0, W, Y), NV_Q(0, 0, 0, 0)},
       {Op::ShadeV, NV_NONE, NV_Q(0, Y, 0, RollR(H, Y))}}}},
    {32, 3,
     {{{Op::Scale, NV_Q(0, H - Y - 2 * RollR(H, Y) - 1, W, RollR(H, Y)),
        NV_Q(0, H - Y - 1, W, -RollR(H, Y))},
       {Op::Block, NV_Q(0, H - Y, W, Y), NV_Q(0, H - Y, 0, 0)},
       {Op::ShadeV, NV_NONE, NV_Q(0, H - Y - RollR(H, Y), 0, RollR(H, Y))}}}},
    {33, 2,
     {{{Op::Block, NV_Q(0, 0, W, Y), NV_Q(0, 0, 0, 0)},
       {Op::Scale, NV_Q(0, Y, W, std::min(H - Y, H / 10)), NV_Q(0, Y, W, H - Y)}}}},
    {34, 2,
     {{{Op::Block, NV_Q(0, H - Y, W, Y), NV_Q(0, H - Y, 0, 0)},
       {Op::Scale, NV_Q(0, std::max(0, H - Y - H / 10), W, H - Y - std::max(0, H - Y - H / 10)),
        NV_Q(0, 0, W, H - Y)}}}},
    {47, 1, {{{Op::Pull, NV_Q(0, 0, X, Y), NV_Q(0, 0, 2 * W - X, 2 * H - Y)}}}},
    {48, 1, {{{Op::Pull, NV_Q(0, H - Y, X, Y), NV_Q(0, Y - H, 2 * W - X, 2 * H - Y)}}}},
    {49, 1, {{{Op::Pull, NV_Q(W - X, H - Y, X, Y), NV_Q(X - W, Y - H, 2 * W - X, 2 * H - Y)}}}},
    {50, 1, {{{Op::Pull, NV_Q(W - X, 0, X, Y), NV_Q(X - W, 0, 2 * W - X, 2 * H - Y)}}}},
    {51, 1,
     {{{Op::Scale, NV_Q((W - X) / 2, (H - Y) / 2, X, Y),
        NV_Q(X - W, Y - H, 3 * W - 2 * X, 3 * H - 2 * Y)}}}},
    {56, 4,
     {{{Op::Scale, NV_Q(0, 0, W / 2, H / 2), NV_Q(0, 0, X / 2, Y / 2)},
       {Op::Scale, NV_Q(0, H / 2, W / 2, H / 2), NV_Q(0, H - Y / 2, X / 2, Y / 2)},
       {Op::Scale, NV_Q(W / 2, H / 2, W / 2, H / 2), NV_Q(W - X / 2, H - Y / 2, X / 2, Y / 2)},
       {Op::Scale, NV_Q(W / 2, 0, W / 2, H / 2), NV_Q(W - X / 2, 0, X / 2, Y / 2)}}}},
    {57, 4,
     {{{Op::Block, NV_Q(0, 0, W / 2, H / 2), NV_Q(X / 2 - W / 2, 0, 0, 0)},
       {Op::Block, NV_Q(W / 2, 0, W / 2, H / 2), NV_Q(W / 2, Y / 2 - H / 2, 0, 0)},
       {Op::Block, NV_Q(W / 2, H / 2, W / 2, H / 2), NV_Q(W - X / 2, H / 2, 0, 0)},
       {Op::Block, NV_Q(0, H / 2, W / 2, H / 2), NV_Q(0, H - Y / 2, 0, 0)}}}},
    {129, 2,
     {{{Op::MoveOld, NV_Q(0, 0, W - X, H), NV_Q(X, 0, 0, 0)},
       {Op::Block, NV_Q(W - X, 0, X, H), NV_Q(0, 0, 0, 0)}}}},
    {130, 2,
     {{{Op::MoveOld, NV_Q(X, 0, W - X, H), NV_Q(0, 0, 0, 0)},
       {Op::Block, NV_Q(0, 0, X, H), NV_Q(W - X, 0, 0, 0)}}}},
    {131, 2,
     {{{Op::SqueezeOld, NV_Q(0, 0, W, H), NV_Q(X, 0, W - X, H)},
       {Op::Block, NV_Q(W - X, 0, X, H), NV_Q(0, 0, 0, 0)}}}},
    {132, 2,
     {{{Op::SqueezeOld, NV_Q(0, 0, W, H), NV_Q(0, 0, W - X, H)},
       {Op::Block, NV_Q(0, 0, X, H), NV_Q(W - X, 0, 0, 0)}}}},
    {133, 2,
     {{{Op::MoveOld, NV_Q(0, 0, W, H - Y), NV_Q(0, Y, 0, 0)},
       {Op::Block, NV_Q(0, H - Y, W, Y), NV_Q(0, 0, 0, 0)}}}},
    {134, 2,
     {{{Op::MoveOld, NV_Q(0, Y, W, H - Y), NV_Q(0, 0, 0, 0)},
       {Op::Block, NV_Q(0, 0, W, Y), NV_Q(0, H - Y, 0, 0)}}}},
    {135, 2,
     {{{Op::SqueezeOld, NV_Q(0, 0, W, H), NV_Q(0, Y, W, H - Y)},
       {Op::Block, NV_Q(0, H - Y, W, Y), NV_Q(0, 0, 0, 0)}}}},
    {136, 2,
     {{{Op::SqueezeOld, NV_Q(0, 0, W, H), NV_Q(0, 0, W, H - Y)},
       {Op::Block, NV_Q(0, 0, W, Y), NV_Q(0, H - Y, 0, 0)}}}},
    {173, 1, {{{Op::SlideOut, NV_Q(0, 0, W - X, H), NV_Q(X, 0, 0, 0)}}}},
    {174, 1, {{{Op::SlideOut, NV_Q(X, 0, W - X, H), NV_Q(0, 0, 0, 0)}}}},
    {175, 1, {{{Op::SlideOut, NV_Q(0, 0, W, H - Y), NV_Q(0, Y, 0, 0)}}}},
    {176, 1, {{{Op::SlideOut, NV_Q(0, Y, W, H - Y), NV_Q(0, 0, 0, 0)}}}},
};
// clang-format on
#undef NV_Q
#undef NV_NONE

void RunStep(const Step& st, const G& g, TBitmap& Display, const TBitmap& Image) {
  const Q d = st.Dst(g);
  const Q s = st.Src ? st.Src(g) : Q{};
  switch (st.Kind) {
    case Op::Block: BlockCopy(Display, d.x, d.y, s.w, s.h, Image, s.x, s.y); break;
    case Op::Scale: ScaledCopy(Display, d.x, d.y, d.w, d.h, Image, s.x, s.y, s.w, s.h); break;
    case Op::Pull:
      // The surface covers the frame and the copy only enlarges, so drawing
      // straight onto Display cut to the frame gives the composited result.
      ScaledCopy(Display, d.x, d.y, d.w, d.h, Image, s.x, s.y, s.w, s.h);
      break;
    case Op::MoveOld: BlockCopy(Display, d.x, d.y, s.w, s.h, Display, s.x, s.y); break;
    case Op::SqueezeOld: ScaledCopy(Display, d.x, d.y, d.w, d.h, Display, s.x, s.y, s.w, s.h); break;
    case Op::SlideOut: {
      // The shifted old part lies over the new picture: move it, then fill
      // everything else from Image (the black fill is entirely covered).
      const TRect moved = BlockCopy(Display, d.x, d.y, s.w, s.h, Display, s.x, s.y);
      ClipCopy(
          Display, Image,
          TRegion::Combine(TRegion::FromRect(0, 0, g.W, g.H), TRegion::FromRect(moved), TCombineMode::Diff));
      break;
    }
    case Op::ShadeH: ShadeHorizontal(Display, 64, d.x, d.w); break;
    case Op::ShadeV: ShadeVertical(Display, 64, d.y, d.h); break;
  }
}

void DrawStretchStyle(int style, TBitmap& Display, const TBitmap& Image, int W, int H, int X, int Y) {
  const StretchStyle* s = fx::FindStyle(kStretchStyles, style);
  if (!s) return;
  const G g{W, H, X, Y};
  for (int i = 0; i < s->Count; ++i) RunStep(s->Steps[size_t(i)], g, Display, Image);
}

}  // namespace

// clang-format off
#define NV_STRETCH_EFFECT(n)                                                                 \
  void Effect##n(TBitmap& Display, const TBitmap& Image, int W, int H, int X, int Y, int) { \
    DrawStretchStyle(n, Display, Image, W, H, X, Y);                                         \
  }
NV_STRETCH_EFFECT(7) NV_STRETCH_EFFECT(8) NV_STRETCH_EFFECT(9) NV_STRETCH_EFFECT(13)
NV_STRETCH_EFFECT(14) NV_STRETCH_EFFECT(15) NV_STRETCH_EFFECT(16) NV_STRETCH_EFFECT(17)
NV_STRETCH_EFFECT(24) NV_STRETCH_EFFECT(25) NV_STRETCH_EFFECT(26) NV_STRETCH_EFFECT(30)
NV_STRETCH_EFFECT(31) NV_STRETCH_EFFECT(32) NV_STRETCH_EFFECT(33) NV_STRETCH_EFFECT(34)
NV_STRETCH_EFFECT(47) NV_STRETCH_EFFECT(48) NV_STRETCH_EFFECT(49) NV_STRETCH_EFFECT(50)
NV_STRETCH_EFFECT(51) NV_STRETCH_EFFECT(56) NV_STRETCH_EFFECT(57) NV_STRETCH_EFFECT(129)
NV_STRETCH_EFFECT(130) NV_STRETCH_EFFECT(131) NV_STRETCH_EFFECT(132) NV_STRETCH_EFFECT(133)
NV_STRETCH_EFFECT(134) NV_STRETCH_EFFECT(135) NV_STRETCH_EFFECT(136) NV_STRETCH_EFFECT(173)
NV_STRETCH_EFFECT(174) NV_STRETCH_EFFECT(175) NV_STRETCH_EFFECT(176)
#undef NV_STRETCH_EFFECT
// clang-format on

}  // namespace nv
