#pragma once
// Pictures the picture and effect tests (and the transition benchmark) draw
// with: reproducible noise, one flat value, and pixels that name their own
// position and the picture they belong to, so a test can read where each
// pixel of a frame came from.
#include "platform/base/random.h"
#include "platform/gfx/bitmap.h"

#include <cstdint>

namespace nv::test {

// Every byte varies, the fourth one too.
inline TBitmap Noise(int w, int h, uint32_t seed) {
  TBitmap b(w, h);
  RandomGenerator g(seed);
  uint32_t* p = b.Pixels();
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
    p[i] = uint32_t(g.Random(0x10000)) << 16 | uint32_t(g.Random(0x10000));
  return b;
}

inline TBitmap Flat(int w, int h, uint32_t value) {
  TBitmap b(w, h);
  b.Fill(value);
  return b;
}

// Pixel value for (x, y) of picture `tag`: x in the low 12 bits, y in the
// next 12, the tag in the fourth byte (which shading and blending keep).
// Positions up to 4095.
inline uint32_t At(int x, int y, uint32_t tag = 1) {
  return tag << 24 | (uint32_t(y) & 0xFFFu) << 12 | (uint32_t(x) & 0xFFFu);
}
struct Origin {
  uint32_t tag;
  int x, y;
};
inline Origin OriginOf(uint32_t v) { return Origin{v >> 24, int(v & 0xFFF), int((v >> 12) & 0xFFF)}; }

inline TBitmap Numbered(int w, int h, uint32_t tag = 1) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, At(x, y, tag));
  return b;
}

}  // namespace nv::test
