// Blinds, grids and fragments.
#include "effects2_fixture.h"

#include "platform/base/random.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace nv;
using namespace nv::test;

// 1000 x 600 at 30 %: cw = 101, ch = 61, dx = 61, dy = 37; the first triangle
// is (40, 24), (101, 98), (162, 24).
TEST(BlindGridFragments, Style118FirstTriangle) {
  Frame f(118, 1000, 600, 30);
  struct {
    int x, y;
    bool inside;
  } cases[] = {
      {101, 49, true},   {101, 95, true}, {45, 26, true},   {158, 26, true},   {101, 21, false},
      {101, 101, false}, {50, 80, false}, {150, 80, false}, {101, 110, false},  // between this triangle and the next one down
      {101, 183, true},  // the next centre in the same column (t = 122)
  };
  for (const auto& c : cases) EXPECT_EQ(f.IsNew(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// s = 26, a = 8: slats from x = 18 to 33, 70 to 85 and so on.
TEST(BlindGridFragments, Style137VerticalSlats) {
  Frame f(137, 1000, 600, 30);
  for (int x = 0; x < 1000; ++x) {
    const int m = x % 52;
    ASSERT_EQ(f.IsNew(x, 0), m >= 18 && m <= 33) << x;
    ASSERT_EQ(f.IsNew(x, 599), m >= 18 && m <= 33) << x;
  }
}

// The period is the extent: columns 0-89, 300-389, 600-689 and 900-989.
TEST(BlindGridFragments, Style139SlatsAtThePeriodOfTheExtent) {
  Frame f(139, 1000, 600, 30);
  for (int x = 0; x < 1000; ++x) ASSERT_EQ(f.IsNew(x, 300), x % 300 < 90) << x;
}

TEST(BlindGridFragments, NothingDrawnWithoutExtentOrOnLowPictures) {
  TBitmap oldPic = SolidPicture(50, 19, 0x11223344), newPic = SolidPicture(50, 19, 0x55667788);
  TBitmap shown(oldPic);
  Effect139(shown, newPic, 50, 19, 0, 0, 1);
  Effect146(shown, newPic, 50, 19, 25, 10, 50);  // H div 20 = 0
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(shown.Pixel(x, y), 0x11223344u);
}

// c = 61, radius MulDiv(183, 30, 200) = 27, circles centred at (61, 61),
// (61, 183) and so on.
TEST(BlindGridFragments, Style153CircleRadius) {
  Frame f(153, 1000, 600, 30);
  for (auto [cx, cy] : {std::pair{61, 61}, std::pair{61, 183}, std::pair{183, 61}}) {
    EXPECT_TRUE(f.IsNew(cx, cy) && f.IsNew(cx + 25, cy) && f.IsNew(cx, cy - 25)) << cx << "," << cy;
    EXPECT_TRUE(f.IsOld(cx + 29, cy) && f.IsOld(cx, cy + 29) && f.IsOld(cx + 20, cy + 20)) << cx << "," << cy;
  }
}

// At 99 the circles (about 1.49c) already cover their cells.
TEST(BlindGridFragments, Style153CoversAt99) {
  Frame f(153, 200, 100, 99);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_TRUE(f.IsNew(x, y)) << x << "," << y;
}

// The private sequence: the same frame at every step, a subset at a lower
// progress, and the shared generator untouched.
TEST(BlindGridFragments, Style128RandomSquaresRepeat) {
  RandSeed(5);
  const TBitmap oldPic = CodedPicture(200, 150, false), newPic = CodedPicture(200, 150, true);
  auto draw = [&](int p) {
    TBitmap shown(oldPic);
    DrawStyle(128, shown, newPic, p);
    return shown;
  };
  const TBitmap a = draw(40), b = draw(40), low = draw(20);
  EXPECT_EQ(RandSeedValue(), 5u);
  int shownLow = 0, shownHigh = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y));
      const bool l = low.Pixel(x, y) == newPic.Pixel(x, y), h = a.Pixel(x, y) == newPic.Pixel(x, y);
      if (l) {
        ASSERT_TRUE(h) << x << "," << y;
      }
      shownLow += l;
      shownHigh += h;
    }
  EXPECT_GT(shownLow, 0);
  EXPECT_GT(shownHigh, shownLow);
}

// One draw per square, column by column and top to bottom inside a column.
TEST(BlindGridFragments, Style128DrawsColumnByColumn) {
  const int W = 130, H = 70, s = 4;  // side 2 * (70 div 50 + 1); the last column and row are cut
  for (int p : {1, 45, 99}) {
    Frame f(128, W, H, p);
    RandomGenerator gen(f.New.Handle());
    for (int L = 0; L < W; L += s)
      for (int T = 0; T < H; T += s) {
        const bool shown = gen.Random(100) < p;
        for (int y = T; y < std::min(T + s, H); ++y)
          for (int x = L; x < std::min(L + s, W); ++x)
            ASSERT_EQ(f.IsNew(x, y), shown) << "p=" << p << " " << x << "," << y;
      }
  }
}

TEST(BlindGridFragments, Style164DiamondsAtCellCentres) {
  Frame f(164, 1000, 600, 30);  // c = 61, d = 37
  EXPECT_TRUE(f.IsNew(61, 61) && f.IsNew(61 + 30, 61) && f.IsNew(61, 61 - 30));
  EXPECT_TRUE(f.IsOld(61 + 25, 61 + 25) && f.IsOld(61 + 40, 61) && f.IsOld(0, 0));
}
