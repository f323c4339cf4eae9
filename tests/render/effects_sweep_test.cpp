// Every style at many progress values and sizes, from 1 x 1 up: no
// fault (run it under the sanitizers), the new picture untouched, the frame
// keeping its size.
#include "Quill/render/effects.h"
#include "tests/render/render_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace nv;

namespace {
using test::Noise;

void Sweep(int W, int H, const std::vector<int>& progress) {
  const TBitmap oldPic = Noise(W, H, uint32_t(W * 7919 + H));
  const TBitmap image = Noise(W, H, uint32_t(W * 104729 + H));
  const TBitmap imageCopy = image;
  const size_t n = size_t(W) * size_t(H);
  for (int style = 1; style <= EffectCount; ++style) {
    for (TStretchMode mode : {TStretchMode::ColorOnColor, TStretchMode::BlackOnWhite}) {
      for (int p : progress) {
        int X, Y;
        EffectExtents(W, H, p, X, Y);
        TBitmap d = oldPic;
        d.SetStretchMode(mode);
        Effects[size_t(style - 1)].Proc(d, image, W, H, X, Y, p);
        ASSERT_EQ(d.Width(), W) << style << " at " << p;
        ASSERT_EQ(d.Height(), H) << style << " at " << p;
        ASSERT_TRUE(std::equal(image.Pixels(), image.Pixels() + n, imageCopy.Pixels()))
            << "style " << style << " changed the new picture at " << p;
      }
      if (W * H > 10000) break;  // one mode is enough for the large sizes
    }
  }
}

std::vector<int> AllSteps() {
  std::vector<int> v;
  for (int p = 1; p <= 99; ++p) v.push_back(p);
  return v;
}
}  // namespace

TEST(EffectSweep, SmallSizesEveryStep) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{7, 5}, std::pair{40, 40}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Sweep(w, h, AllSteps());
  }
}

TEST(EffectSweep, LargeSizesSelectedSteps) {
  const std::vector<int> steps = {1, 2, 17, 49, 50, 51, 85, 98, 99};
  for (auto [w, h] : {std::pair{1000, 600}, std::pair{640, 960}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Sweep(w, h, steps);
  }
}
