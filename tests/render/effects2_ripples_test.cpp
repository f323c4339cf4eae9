// Ripple and spot reveals: ragged edges from the shared generator.
#include "effects2_fixture.h"

#include "platform/base/random.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <vector>

using namespace nv;
using namespace nv::test;

// 1000 x 600 at 30 %: bars 4 rows high, each reaching 200 to 399 pixels in
// from the right edge.
TEST(RippleSpotReveals, Style65BarsScatterAroundTheExtent) {
  RandSeed(12345);
  Frame f(65, 1000, 600, 30);
  std::set<int> edges;
  for (int top = 0; top < 600; top += 4) {
    int edge = 1000;
    while (edge > 0 && f.IsNew(edge - 1, top)) --edge;
    ASSERT_GE(edge, 1000 - 399) << top;
    ASSERT_LE(edge, 1000 - 200) << top;
    for (int y = top; y < top + 4; ++y) {
      ASSERT_EQ(f.IsNew(edge, y), edge < 1000) << y;  // the band is one bar
      if (edge > 0) {
        ASSERT_TRUE(f.IsOld(edge - 1, y)) << y;
      }
    }
    edges.insert(edge);
  }
  EXPECT_GT(edges.size(), 20u);  // ragged, not a straight edge
}

// The kind that grows from the middle column: each band covers
// [W/2 - len div 2, W/2 + len div 2). Lengths below zero (the jitter exceeds
// the extent early on) draw nothing rather than an inverted band.
TEST(RippleSpotReveals, Style67BandsFollowTheSharedSequenceAndSkipNegativeLengths) {
  const uint32_t seed = 4242;
  RandSeed(seed);
  Frame f(67, 1000, 600, 1);  // X = 10, jitter = 100
  RandomGenerator expect(seed);
  int negatives = 0;
  for (int top = 0; top < 600; top += 4) {
    const int len = expect.Random(200) - 100 + 10;
    if (len < 0) ++negatives;
    const int from = len > 0 ? 500 - len / 2 : 500, to = len > 0 ? 500 + len / 2 : 500;
    for (int x = 430; x < 570; ++x)
      ASSERT_EQ(f.IsNew(x, top), x >= from && x < to) << "x=" << x << " top=" << top << " len=" << len;
  }
  EXPECT_GT(negatives, 10);
}

TEST(RippleSpotReveals, EdgeShimmersFromStepToStep) {
  RandSeed(99);
  Frame a(108, 320, 240, 40);
  Frame b(108, 320, 240, 40);
  int differ = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) differ += a.Shown.Pixel(x, y) != b.Shown.Pixel(x, y);
  EXPECT_GT(differ, 0);
  // The ragged cross is centred: the middle is uncovered, the corners not yet.
  EXPECT_TRUE(a.IsNew(160, 120) && a.IsOld(0, 0) && a.IsOld(319, 239));
}

// Narrower than 10 pixels: no jitter, the edge is straight at X.
TEST(RippleSpotReveals, NarrowPictureHasAStraightEdge) {
  Frame f(66, 9, 9, 50);  // X = 5
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(f.IsNew(x, y), x < 5) << x << "," << y;
}

// 1000 x 600 at 30 %: solid from x = 700, spots only inside the 100-pixel
// zone ahead of it.
TEST(RippleSpotReveals, Style124SolidPartAndSpotsAhead) {
  RandSeed(7);
  Frame a(124, 1000, 600, 30);
  Frame b(124, 1000, 600, 30);
  int spots = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x : {700, 850, 999}) ASSERT_TRUE(a.IsNew(x, y) && b.IsNew(x, y)) << x << "," << y;
    for (int x = 0; x < 600; x += 7) ASSERT_TRUE(a.IsOld(x, y)) << x << "," << y;
    for (int x = 600; x < 700; ++x) spots += a.IsNew(x, y);
  }
  EXPECT_GT(spots, 0);
}

TEST(RippleSpotReveals, Style126SpotsFromTheBottom) {
  RandSeed(8);
  Frame f(126, 1000, 600, 30);  // Y = 180: solid from row 420
  for (int x = 0; x < 1000; x += 9) {
    ASSERT_TRUE(f.IsNew(x, 599) && f.IsNew(x, 420)) << x;
    ASSERT_TRUE(f.IsOld(x, 0) && f.IsOld(x, 350)) << x;  // the zone is 60 rows deep
  }
}

// H = 602 with bars of 4: every bar is stretched by the 2 left-over rows, so
// neighbouring bars overlap by 2 rows, where the longer one shows, and the
// last one reaches the bottom row.
TEST(RippleSpotReveals, Style65BarsStretchedByTheRemainder) {
  const uint32_t seed = 777;
  RandSeed(seed);
  Frame f(65, 1000, 602, 30);  // X = 300, jitter = 100
  RandomGenerator expect(seed);
  std::vector<int> len;
  for (int top = 0; top < 602; top += 4) len.push_back(expect.Random(200) - 100 + 300);
  for (int y = 0; y < 602; ++y) {
    int reach = 0;
    for (size_t k = 0; k < len.size(); ++k)
      if (int(k) * 4 <= y && y < int(k) * 4 + 6) reach = std::max(reach, len[k]);
    ASSERT_TRUE(f.IsNew(1000 - reach, y)) << y;
    ASSERT_TRUE(f.IsOld(999 - reach, y)) << y;
  }
}
