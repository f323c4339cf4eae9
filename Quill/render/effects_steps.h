#pragma once
// Step tables of the rectangle and stretch families: each rectangle is a
// small function of the picture size and the extents, written with
// NV_STEP_RECT(left, top, width, height) in terms of W, H, X and Y.
#include <cstddef>

namespace nv::fx {

struct Q {
  int x, y, w, h;
};
struct G {
  int W, H, X, Y;
};
using QFn = Q (*)(const G&);

#define NV_STEP_RECT(...)                         \
  +[](const nv::fx::G& g) -> nv::fx::Q {          \
    const int W = g.W, H = g.H, X = g.X, Y = g.Y; \
    (void)W;                                      \
    (void)H;                                      \
    (void)X;                                      \
    (void)Y;                                      \
    return nv::fx::Q{__VA_ARGS__};                \
  }

// The entry of `style` in a family table, nullptr when it has none.
template <class Entry, std::size_t N>
const Entry* FindStyle(const Entry (&table)[N], int style) {
  for (const Entry& e : table)
    if (e.Style == style) return &e;
  return nullptr;
}

}  // namespace nv::fx
