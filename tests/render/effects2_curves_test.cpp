// Curve and bar reveals at the sizes and progress values worked out by hand.
#include "effects2_fixture.h"

#include <gtest/gtest.h>

using namespace nv;
using namespace nv::test;

// 1000 x 600 at 30 %: X = 300, bars 13 rows thick, every other bar uncovered
// from x = 400 to the right edge.
TEST(CurveBarReveals, Style60FillsAlternateRowsFromTheRight) {
  Frame f(60, 1000, 600, 30);
  for (int y = 0; y < 600; ++y) {
    const bool bar = (y / 13) % 2 == 0;
    for (int x : {0, 399, 400, 700, 999}) {
      const bool expectNew = bar && x >= 400;
      ASSERT_EQ(f.IsNew(x, y), expectNew) << "x=" << x << " y=" << y;
      if (!expectNew) {
        ASSERT_TRUE(f.IsOld(x, y)) << "x=" << x << " y=" << y;
      }
    }
  }
}

TEST(CurveBarReveals, Style60SecondPhaseStartsAfterHalfway) {
  Frame half(60, 1000, 600, 50);
  Frame after(60, 1000, 600, 51);
  for (int y = 0; y < 600; ++y) {
    const bool bar = (y / 13) % 2 == 0;
    for (int x : {0, 500, 999}) ASSERT_EQ(half.IsNew(x, y), bar) << x << "," << y;
  }
  // 2X = 1020: the rows between the bars start growing from the right edge.
  EXPECT_TRUE(after.IsNew(999, 13) && after.IsNew(980, 20));
  EXPECT_TRUE(after.IsOld(979, 20) && after.IsOld(0, 20));
}

// Style 64 fills alternate bars from both sides and never has a second phase.
TEST(CurveBarReveals, Style64AlternatesSides) {
  Frame f(64, 1000, 600, 30);
  // Kind 3: the bar at b from the right, the one at b + bar from the left.
  EXPECT_TRUE(f.IsNew(999, 0) && f.IsNew(700, 12) && f.IsOld(699, 12));
  EXPECT_TRUE(f.IsNew(0, 13) && f.IsNew(299, 25) && f.IsOld(300, 25));
  // At 99 the bars reach 990 pixels in from their sides and no full rows are
  // added: each bar still leaves 10 old columns at its far end.
  Frame late(64, 1000, 600, 99);
  for (int y : {0, 12, 13, 25, 598}) EXPECT_EQ(late.IsOld(5, y), (y / 13) % 2 == 0) << y;
  for (int y : {0, 12, 13, 25, 598}) EXPECT_EQ(late.IsOld(994, y), (y / 13) % 2 == 1) << y;
}

// RoundRect(200, 120, 800, 480, 540, 324): corner ellipses 270 x 162 wide.
TEST(CurveBarReveals, Style84RoundedRectangle) {
  Frame f(84, 1000, 600, 30);
  struct {
    int x, y;
    bool inside;
  } cases[] = {
      {500, 300, true},  {201, 300, true},  {198, 300, false}, {798, 300, true},
      {801, 300, false}, {500, 121, true},  {500, 118, false}, {500, 478, true},
      {500, 481, false}, {260, 220, true},  // inside the top-left corner ellipse
      {230, 200, false},  // cut off by it
      {205, 125, false}, {795, 475, false}, {0, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(f.IsNew(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// The far edge of style 58's rounded rectangle reaches one row past the picture.
TEST(CurveBarReveals, Style58CurveFromTheLeft) {
  Frame f(58, 1000, 600, 30);
  // RoundRect(-2000, 0, 600, 601, 2000, 2000): the corner ellipses are cut to
  // the height, so the right edge is a half ellipse 1000 wide and 300.5 high
  // with its tip at x = 600 on the middle row.
  EXPECT_TRUE(f.IsNew(0, 300) && f.IsNew(598, 300) && f.IsNew(300, 100));
  EXPECT_TRUE(f.IsOld(601, 300) && f.IsOld(400, 100) && f.IsOld(0, 0) && f.IsOld(0, 599));
}

// At 70 % the ellipse is the one style 84 grows at 30 %, and style 85 shows
// the new picture outside it.
TEST(CurveBarReveals, Style85ShowsTheNewPictureOutsideTheEllipse) {
  Frame f(85, 1000, 600, 70);
  EXPECT_TRUE(f.IsOld(500, 300) && f.IsOld(260, 220) && f.IsOld(201, 300));
  EXPECT_TRUE(f.IsNew(0, 0) && f.IsNew(999, 599) && f.IsNew(230, 200) && f.IsNew(198, 300));
}

// The intersection of the bars from the right/bottom and from the left/top.
TEST(CurveBarReveals, Style99OnlyWhereOppositeBarsOverlap) {
  Frame f(99, 1000, 600, 30);
  // Bar rows (0-12, 26-38, ...) between x = 400 and 599 only.
  for (int y : {0, 6, 12, 26, 38, 520}) {
    EXPECT_TRUE(f.IsNew(450, y) && f.IsNew(599, y) && f.IsNew(400, y)) << y;
    // 385, 620 and 50 lie between the bar columns, so no crossing reaches them.
    EXPECT_TRUE(f.IsOld(385, y) && f.IsOld(620, y) && f.IsOld(50, y)) << y;
  }
  // Bar columns (0-12, 26-38, ...) between y = 240 and 359 only.
  for (int x : {3, 30}) {
    EXPECT_TRUE(f.IsNew(x, 250) && f.IsNew(x, 359)) << x;
    EXPECT_TRUE(f.IsOld(x, 239 - 13) && f.IsOld(x, 370 + 13)) << x;
  }
  // Rows between the bars, away from the bar columns, stay old.
  EXPECT_TRUE(f.IsOld(500 + 14, 20));
}

TEST(CurveBarReveals, TinyPictureHasOnePixelBars) {
  Frame f(71, 40, 40, 25);  // kind 1 from the bottom: bar = 1, 2Y = 20
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(f.IsNew(x, 39), x % 2 == 0) << x;
    EXPECT_EQ(f.IsNew(x, 20), x % 2 == 0) << x;
    EXPECT_TRUE(f.IsOld(x, 19)) << x;
  }
}
