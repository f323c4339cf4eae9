// Copies and shapes with rectangles far outside the pictures, mirrored,
// empty or at the ends of the integer range: nothing may be touched outside
// the pictures (run it under the sanitizers) and the source stays unchanged.
#include "platform/gfx/draw.h"
#include "platform/gfx/region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace nv;

namespace {
const int kValues[] = {INT_MIN, -100000, -7, -1, 0, 1, 3, 6, 100000, INT_MAX};
}

TEST(Extremes, CopiesStayInsideThePictures) {
  TBitmap src(5, 4), dst(6, 3);
  for (int i = 0; i < 20; ++i) src.Pixels()[i] = 0x01010101u * uint32_t(i + 1);
  const TBitmap before = src;
  TRegion clip = TRegion::Ellipse(-3, -3, 5, 5);
  long long drawn = 0;
  for (bool clipped : {false, true}) {
    dst.SetClipRegion(clipped ? &clip : nullptr);
    for (TStretchMode mode : {TStretchMode::ColorOnColor, TStretchMode::BlackOnWhite}) {
      dst.SetStretchMode(mode);
      for (int a : kValues)
        for (int b : kValues) {
          // positions take the values, sizes take them too
          drawn += BlockCopy(dst, a, 1, b, 2, src, a == INT_MIN ? INT_MAX : -a, 0).Width();
          drawn += ScaledCopy(dst, a, 0, b, 3, src, 1, 0, a, 4).Width();
          drawn += ScaledCopy(dst, 2, a, 3, b, src, 0, b, 5, a).Height();
          drawn += SmoothStretch(dst, a, 0, b, 3, src, 0, 0, 5, 4, TRect{0, 0, 6, 3}).Width();
          drawn += SmoothStretch(dst, 0, a, 6, b, src, b, 0, a, 4, TRect{a, INT_MIN, INT_MAX, b}).Width();
        }
    }
    // a picture onto itself
    for (int a : kValues) {
      BlockCopy(dst, a, 0, 6, 3, dst, 0, 0);
      ScaledCopy(dst, 0, 0, a, 3, dst, 0, 0, 6, 3);
    }
  }
  EXPECT_GT(drawn, 0);
  EXPECT_TRUE(std::equal(src.Pixels(), src.Pixels() + 20, before.Pixels()));
  TBitmap empty;
  EXPECT_TRUE(BlockCopy(empty, 0, 0, 5, 5, src, 0, 0).IsEmpty());
  EXPECT_TRUE(ScaledCopy(dst, 0, 0, 5, 5, empty, 0, 0, 5, 5).IsEmpty());
}

TEST(Extremes, ShapesAtTheEndsOfTheRange) {
  TBitmap a(9, 7), b(9, 7);
  b.Fill(0xFFFFFFFF);
  for (int v : kValues) {
    TRegion r = TRegion::Combine(TRegion::FromRect(INT_MIN, v, INT_MAX, INT_MAX),
                                 TRegion::RoundRect(v / -2, -4, v / 2 + 9, 11, 6, v), TCombineMode::Xor);
    ClipCopy(a, b, r);
    const TPoint tri[3] = {{v, v}, {v / -3, 0}, {0, v / 5}};
    ClipCopy(a, b, TRegion::Polygon(tri, 3));
    ClipCopy(a, b, TRegion::Ellipse(v / -4, v / -4, v / 4, v / 4));
  }
  // the area of regions as wide or as tall as the integer range
  EXPECT_EQ(TRegion::FromRect(INT_MIN, 0, INT_MAX, 2).Area(), 2LL * UINT_MAX);
  EXPECT_EQ(TRegion::FromRect(0, INT_MIN, 3, INT_MAX).Area(), 3LL * UINT_MAX);
}
