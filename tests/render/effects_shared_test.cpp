#include "Quill/render/effects.h"
#include "platform/base/random.h"
#include "tests/render/render_fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace nv;
using test::At;
using test::Flat;
using test::Numbered;

TEST(ComplexRegion, GrowsInStepsAndYieldsNoRegionWhenEmpty) {
  TComplexRegion r;
  EXPECT_FALSE(r.CreateRegion().has_value());
  EXPECT_EQ(r.Bounds(), (TRect{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX}));
  for (int i = 0; i < 501; ++i) r.AddRect(i, 0, i + 1, 1);
  EXPECT_EQ(r.Count(), 501);
  EXPECT_EQ(r.Capacity(), 1000);
  EXPECT_EQ(r.Bounds(), (TRect{0, 0, 501, 1}));
  auto g = r.CreateRegion();
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->Area(), 501);
  EXPECT_EQ(g->Bands().size(), 1u);  // touching rectangles become one span
  EXPECT_EQ(g->Bands()[0].Spans.size(), 1u);
  // an inverted rectangle is stored, widens the bounds, adds no area
  r.Clear();
  r.AddRect(10, 10, 5, 5);
  EXPECT_EQ(r.Count(), 1);
  EXPECT_EQ(r.Bounds(), (TRect{10, 10, 5, 5}));
  ASSERT_TRUE(r.CreateRegion().has_value());
  EXPECT_TRUE(r.CreateRegion()->IsEmpty());
}

TEST(Shading, HorizontalAndVerticalRamps) {
  const int h[] = {-64, -52, -40, -28, -16, -4, -16, -28, -40, -52};
  TBitmap b = Flat(12, 3, 0x7F808080);
  ShadeHorizontal(b, 64, 1, 10);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(b.Pixel(0, y), 0x7F808080u);
    EXPECT_EQ(b.Pixel(11, y), 0x7F808080u);
    for (int i = 0; i < 10; ++i) {
      const uint32_t c = uint32_t(128 + h[i]);
      ASSERT_EQ(b.Pixel(1 + i, y), 0x7F000000u | c << 16 | c << 8 | c) << i;
    }
  }
  // vertical: first value on the band's bottom row; -76 clamps at 0 from 64
  const int v[] = {-64, -52, -40, -28, -16, -28, -40, -52, -64, -76};
  TBitmap c = Flat(2, 12, 0x00404040);
  ShadeVertical(c, 64, 1, 10);
  EXPECT_EQ(c.Pixel(0, 0), 0x00404040u);
  EXPECT_EQ(c.Pixel(1, 11), 0x00404040u);
  for (int i = 0; i < 10; ++i) {
    const int row = 1 + 10 - 1 - i;
    const uint32_t g = uint32_t(std::max(0, 64 + v[i]));
    ASSERT_EQ(c.Pixel(1, row), g << 16 | g << 8 | g) << i;
  }
  // small amounts take the stepped branch and never brighten
  TBitmap s = Flat(40, 1, 0x00808080);
  ShadeHorizontal(s, 3, 0, 40);
  EXPECT_EQ(s.Pixel(0, 0), 0x007D7D7Du);
  for (int x = 0; x < 40; ++x) EXPECT_LE(s.Pixel(x, 0) & 0xFF, 0x80u);
  // nothing to do
  for (auto [amount, count] : {std::pair{0, 10}, std::pair{64, 1}}) {
    TBitmap n = Flat(12, 12, 0x00808080);
    ShadeHorizontal(n, uint8_t(amount), 0, count);
    ShadeVertical(n, uint8_t(amount), 0, count);
    for (int i = 0; i < 144; ++i) ASSERT_EQ(n.Pixels()[i], 0x00808080u);
  }
}

TEST(Blend, ZeroAndHundredPercentAndAHalf) {
  TBitmap img = Numbered(6, 5);
  TBitmap d0 = Flat(6, 5, 0xAA102030), d100 = d0, d50 = d0;
  BlendRect(d0, img, 0, 0, 0, 6, 5);
  BlendRect(d100, img, 100, 1, 1, 4, 3);
  BlendRect(d50, img, 50, 0, 0, 6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(d0.Pixel(x, y), 0xAA102030u);
      const bool in = x >= 1 && x < 5 && y >= 1 && y < 4;
      EXPECT_EQ(d100.Pixel(x, y), in ? (0xAA000000u | (At(x, y) & 0xFFFFFF)) : 0xAA102030u);
    }
  // (0 - 0x30) * 128 >> 8 = -24: darkens towards the image
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&d50.ScanLine(0)[0]);
  EXPECT_EQ(p[0], 0x30 - 24);
  EXPECT_EQ(p[3], 0xAA);
}

TEST(Rotate, AngleZeroShiftsByTheOffPicturePivot) {
  const TBitmap src = Numbered(5, 4);
  TBitmap dst = Flat(5, 4, 0xEE);
  RotateImage(dst, src, -1, -1, 0.0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      // one column right, one row above; the right column and the top row keep dst
      const uint32_t want = (x == 4 || y == 0) ? 0xEEu : At(x + 1, y - 1);
      ASSERT_EQ(dst.Pixel(x, y), want) << x << "," << y;
    }
  // half a turn with the pivot at (1, 1) from the bottom-left: every pixel
  // comes from the point opposite it
  const TBitmap sq = Numbered(4, 4);
  TBitmap out = Flat(4, 4, 0);
  RotateImage(out, sq, 2, 2, M_PI);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(out.Pixel(x, y), At(3 - x, 3 - y)) << x << "," << y;
}

TEST(Rotate, PointsTurnClockwiseOnScreen) {
  TPoint p[3] = {{10, 0}, {0, 0}, {7, 5}};
  RotatePoints(p, 1, 0, 0, M_PI / 2);  // only 0..High move
  EXPECT_EQ(p[0], (TPoint{0, 10}));
  EXPECT_EQ(p[1], (TPoint{0, 0}));
  EXPECT_EQ(p[2], (TPoint{7, 5}));
  TPoint q[1] = {{13, 5}};
  RotatePoints(q, 0, 10, 5, M_PI);
  EXPECT_EQ(q[0], (TPoint{7, 5}));
}

TEST(Regions, BarSizesAndPhases) {
  // bar = min(W, H) div 50 + 1 = 13: alternate rows first, then the rest
  auto one = CreateBarsRegion(300, 0, 1000, 600, 2, 0);
  ASSERT_TRUE(one.has_value());
  EXPECT_TRUE(one->Contains(299, 0));
  EXPECT_TRUE(one->Contains(0, 12));
  EXPECT_FALSE(one->Contains(0, 13));
  EXPECT_TRUE(one->Contains(0, 26));
  EXPECT_FALSE(one->Contains(300, 0));
  auto two = CreateBarsRegion(1300, 0, 1000, 600, 2, 0);
  ASSERT_TRUE(two.has_value());
  EXPECT_TRUE(two->Contains(999, 0));  // full rows of phase one
  EXPECT_TRUE(two->Contains(299, 13));  // the rows between, from the left
  EXPECT_FALSE(two->Contains(300, 13));
  // kind 3 fills alternate bars from both sides
  auto both = CreateBarsRegion(100, 0, 1000, 600, 3, 0);
  EXPECT_TRUE(both->Contains(950, 0));
  EXPECT_FALSE(both->Contains(50, 0));
  EXPECT_TRUE(both->Contains(50, 13));
}

// Two-phase bars: the first half of the progress fills every other bar, the
// second half the bars between them, each from the side its kind names.
TEST(Regions, BarKindsFillFromTheirSides) {
  // 100 x 60 and 60 x 100: bar = 2; extents 30 (phase one) and 130 (phase two)
  struct Case {
    int kind;
    bool farSideFirst, farSideSecond;
  };  // far: right / bottom
  const Case cases[] = {{1, true, true}, {2, false, false}, {4, false, true}, {5, true, false}};
  for (const Case& c : cases) {
    for (bool second : {false, true}) {
      const bool far = second ? c.farSideSecond : c.farSideFirst;
      const int ext = second ? 130 : 30, bar = second ? 2 : 0;  // first bar of the phase
      auto h = CreateBarsRegion(ext, 0, 100, 60, c.kind, 0);
      ASSERT_TRUE(h.has_value());
      EXPECT_EQ(h->Contains(95, bar), far) << "rows, kind " << c.kind << " phase " << 1 + second;
      EXPECT_EQ(h->Contains(5, bar), !far) << "rows, kind " << c.kind << " phase " << 1 + second;
      EXPECT_FALSE(h->Contains(50, bar)) << "rows, kind " << c.kind;
      EXPECT_EQ(h->Contains(50, 0), second) << "full rows only in phase two, kind " << c.kind;
      auto v = CreateBarsRegion(0, ext, 60, 100, 0, c.kind);
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(v->Contains(bar, 95), far) << "columns, kind " << c.kind << " phase " << 1 + second;
      EXPECT_EQ(v->Contains(bar, 5), !far) << "columns, kind " << c.kind << " phase " << 1 + second;
      EXPECT_FALSE(v->Contains(bar, 50)) << "columns, kind " << c.kind;
      EXPECT_EQ(v->Contains(0, 50), second) << "full columns only in phase two, kind " << c.kind;
    }
  }
  // kind 0 adds only the full rows of phase two
  EXPECT_FALSE(CreateBarsRegion(30, 0, 100, 60, 0, 0).has_value());
  auto rows = CreateBarsRegion(130, 0, 100, 60, 0, 0);
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->Area(), 100LL * 30);
}

TEST(Regions, RandomBarsUseSharedGeneratorAndStretchTheLastBar) {
  RandSeed(7);
  auto r = CreateRandomBarsRegion(1000, 0, 1000, 602, 2, 0);  // at full extent: no jitter
  ASSERT_TRUE(r.has_value());
  // bars of 4 rows stretched by 602 mod 4: the last one reaches past the bottom
  EXPECT_EQ(r->Bounds(), (TRect{0, 0, 1000, 606}));
  EXPECT_EQ(r->Area(), 1000LL * 606);
  EXPECT_NE(RandSeedValue(), 7u);  // one draw per bar
  // bar = 4; each bar 6 rows high: with a jitter the first bar spans rows 0..5
  RandSeed(7);
  auto j = CreateRandomBarsRegion(500, 0, 1000, 602, 1, 0);
  ASSERT_TRUE(j.has_value());
  const TRect b = j->Bounds();
  EXPECT_EQ(b.Top, 0);
  EXPECT_EQ(b.Bottom, 600 + 6);
  EXPECT_EQ(b.Right, 1000);
  EXPECT_GE(b.Left, 1000 - 600);
  EXPECT_LE(b.Left, 1000 - 400);
  // at full extent the middle kind covers the whole width from the centre
  // out, the others reach in from both edges by half the length each
  auto mid = CreateRandomBarsRegion(1000, 0, 1000, 602, 3, 0);
  auto ends = CreateRandomBarsRegion(600, 0, 1000, 602, 4, 0);
  ASSERT_TRUE(mid.has_value() && ends.has_value());
  EXPECT_EQ(mid->Area(), 1000LL * 606);
  EXPECT_TRUE(ends->Contains(0, 300) && ends->Contains(999, 300));
  EXPECT_FALSE(ends->Contains(500, 300));
  // columns with kind 1 grow from the bottom, lengths within H div 10 of the extent
  auto cols = CreateRandomBarsRegion(0, 300, 1000, 602, 0, 1);
  ASSERT_TRUE(cols.has_value());
  const TRect cb = cols->Bounds();
  EXPECT_EQ(cb.Bottom, 602);
  EXPECT_GE(cb.Top, 602 - 360);
  EXPECT_LE(cb.Top, 602 - 240);
  EXPECT_TRUE(cols->Contains(500, 601));
  EXPECT_FALSE(cols->Contains(500, 602 - 361));
}

TEST(Regions, SpotsSolidPartAndSweepAndPolygon) {
  RandSeed(1);
  auto s = CreateSpotsRegion(300, 0, 1000, 600, 2, 0);
  ASSERT_TRUE(s.has_value());
  for (int y : {0, 100, 599}) EXPECT_TRUE(s->Contains(299, y));
  EXPECT_FALSE(s->Contains(300 + 100, 50));  // beyond the zone of W div 10
  EXPECT_GT(s->Area(), 300LL * 600);  // some spots ahead of the edge
  // kind 1 grows from the right; columns from the bottom (kind 1) or the top
  auto r = CreateSpotsRegion(300, 0, 1000, 600, 1, 0);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->Contains(700, 300));
  EXPECT_FALSE(r->Contains(700 - 100 - 1, 300));  // beyond the zone
  auto up = CreateSpotsRegion(0, 180, 1000, 600, 0, 1);
  auto down = CreateSpotsRegion(0, 180, 1000, 600, 0, 2);
  ASSERT_TRUE(up.has_value() && down.has_value());
  EXPECT_TRUE(up->Contains(500, 420) && up->Contains(500, 599));
  EXPECT_FALSE(up->Contains(500, 419 - 60));
  EXPECT_TRUE(down->Contains(500, 0) && down->Contains(500, 179));
  EXPECT_FALSE(down->Contains(500, 180 + 60));
  // a fan of Count 1 has two points and no area
  auto none = CreateSweepRegion(50, 50, 40, 0, M_PI, 1);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->IsEmpty());
  auto half = CreateSweepRegion(50, 50, 40, 0, M_PI, 64);  // clockwise: the lower half
  EXPECT_TRUE(half->Contains(50, 70));
  EXPECT_FALSE(half->Contains(50, 30));
  auto poly = CreatePolyRegion({0, 0, 10, 0, 10, 10, 0, 10, 99});
  EXPECT_EQ(poly->Area(), 100);
}

TEST(DrawDib, SurfaceIsTheSourceSize) {
  // source (0, H - Y, W, Y) to (0, 0, W, Y): only the top Y rows change
  const int W = 20, H = 10, Y = 4;
  const TBitmap img = Numbered(W, H);
  TBitmap d = Flat(W, H, 0xEE);
  DrawDibStretch(d, img, &d, 0, 0, W, Y, &img, 0, H - Y, W, Y, SRCCOPY);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(d.Pixel(x, y), y < Y ? At(x, H - Y + y) : 0xEEu);
  // a taller destination is cut to the W x Y surface
  TBitmap t = Flat(W, H, 0xEE);
  DrawDibStretch(t, img, &t, 0, 0, W, H, &img, 0, H - Y, W, Y, SRCCOPY);
  EXPECT_NE(t.Pixel(0, Y - 1), 0xEEu);
  EXPECT_EQ(t.Pixel(0, Y), 0xEEu);
  // shrinking keeps the whole source in the rectangle (a lone bright pixel survives)
  TBitmap dark = Flat(W, H, 0), one = Flat(W, H, 0);
  one.SetPixel(W - 1, H - 1, 0x00FFFFFF);
  DrawDibStretch(dark, one, nullptr, 2, 2, 5, 5, nullptr, 0, 0, W, H, SRCCOPY);
  EXPECT_NE(dark.Pixel(6, 6), 0u);
  EXPECT_EQ(dark.Pixel(7, 7), 0u);
}
