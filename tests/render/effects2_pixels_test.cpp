// Pixel blends, rotations and pixelation.
#include "effects2_fixture.h"

#include "platform/base/random.h"

#include <gtest/gtest.h>
#include <vector>

using namespace nv;
using namespace nv::test;

namespace {

uint8_t Byte(uint32_t v, int c) { return uint8_t(v >> (8 * c)); }

}  // namespace

// w = 128: 0 -> 255 and 255 -> 0 both give 127; the fourth byte stays.
TEST(PixelBlends, Style119FadeAtHalfway) {
  TBitmap shown = SolidPicture(4, 3, 0x11FF00FFu), image = SolidPicture(4, 3, 0x2200FF00u);
  DrawStyle(119, shown, image, 50);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(shown.Pixel(x, y), 0x117F7F7Fu);
}

// The pixelation factors: a 1000 x 600 picture at 30 % scales the old centre
// rectangle (393, 236, 214, 128) onto (-786, -472, 2572, 1544).
TEST(PixelBlends, Style168ZoomsIntoTheOldCentre) {
  Frame f(168, 1000, 600, 30);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{500, 300}, std::pair{999, 599}, std::pair{123, 456}}) {
    const uint32_t v = f.Shown.Pixel(x, y);
    ASSERT_EQ(v & kNewTag, 0u);
    const int sx = int(v & 0xFFF), sy = int((v >> 12) & 0xFFF);
    EXPECT_NEAR(sx, 393 + (x + 786) * 214.0 / 2572, 1.0) << x;
    EXPECT_NEAR(sy, 236 + (y + 472) * 128.0 / 1544, 1.0) << y;
  }
  // At 50: xs = 490, ys = 294, the 20 x 12 centre blended half way with the
  // new picture and magnified onto (-980, -588, 2960, 1776). The coded
  // pictures differ only in the fourth byte, which the blend leaves alone.
  Frame g(168, 1000, 600, 50);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{999, 599}, std::pair{500, 300}}) {
    const uint32_t v = g.Shown.Pixel(x, y);
    EXPECT_EQ(v & 0xFF000000u, 0u) << x;
    EXPECT_NEAR(int(v & 0xFFF), 490 + (x + 980) * 20.0 / 2960, 1.0) << x;
    EXPECT_NEAR(int((v >> 12) & 0xFFF), 294 + (y + 588) * 12.0 / 1776, 1.0) << y;
  }
}

// Blending only between 41 and 59, by 5 x progress - 200 percent.
TEST(PixelBlends, Style168CrossFadesOnlyAroundTheMiddle) {
  struct {
    int progress;
    uint8_t blue;
  } cases[] = {{40, 0}, {41, 12}, {50, 127}, {59, 242}, {60, 255}, {99, 255}, {1, 0}};
  for (const auto& c : cases) {
    TBitmap shown = SolidPicture(100, 60, 0xFF000000u), image = SolidPicture(100, 60, 0xFF0000FFu);
    DrawStyle(168, shown, image, c.progress);
    for (int y = 0; y < 60; y += 7)
      for (int x = 0; x < 100; x += 7) ASSERT_EQ(Byte(shown.Pixel(x, y), 0), c.blue) << c.progress;
  }
}

TEST(PixelBlends, Style168OnTinyPictures) {
  for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{2, 1}, std::pair{3, 2}})
    for (int p = 1; p <= 99; ++p) {
      TBitmap shown = CodedPicture(w, h, false), image = CodedPicture(w, h, true);
      DrawStyle(168, shown, image, p);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint32_t v = shown.Pixel(x, y);
          // Every pixel is a (possibly blended) pixel of the two pictures.
          ASSERT_LT(int(v & 0xFFF), w) << w << "x" << h << " p" << p;
        }
    }
}

// Seeded styles: identical when drawn twice, a superset at a higher progress,
// the shared generator untouched.
TEST(PixelBlends, SeededStylesRepeatAndGrow) {
  const TBitmap oldPic = CodedPicture(120, 90, false), newPic = CodedPicture(120, 90, true);
  for (int style : {169, 170, 171}) {
    RandSeed(31337);
    auto draw = [&](int p) {
      TBitmap shown(oldPic);
      DrawStyle(style, shown, newPic, p);
      return shown;
    };
    const TBitmap a = draw(30), b = draw(30), later = draw(60);
    EXPECT_EQ(RandSeedValue(), 31337u) << style;
    int lowCount = 0, highCount = 0;
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 120; ++x) {
        ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << style;
        const bool lo = a.Pixel(x, y) == newPic.Pixel(x, y), hi = later.Pixel(x, y) == newPic.Pixel(x, y);
        if (lo) {
          ASSERT_TRUE(hi) << style << " " << x << "," << y;
        }
        if (!lo) {
          ASSERT_EQ(a.Pixel(x, y), oldPic.Pixel(x, y)) << style;
        }
        lowCount += lo;
        highCount += hi;
      }
    EXPECT_GT(lowCount, 0) << style;
    EXPECT_GT(highCount, lowCount) << style;
  }
}

// Rows and columns switch whole.
TEST(PixelBlends, Styles170And171SwitchWholeLines) {
  TBitmap rows = CodedPicture(64, 48, false), cols = CodedPicture(64, 48, false);
  const TBitmap image = CodedPicture(64, 48, true);
  DrawStyle(170, rows, image, 50);
  DrawStyle(171, cols, image, 50);
  for (int y = 0; y < 48; ++y) {
    const bool first = rows.Pixel(0, y) == image.Pixel(0, y);
    for (int x = 0; x < 64; ++x) ASSERT_EQ(rows.Pixel(x, y) == image.Pixel(x, y), first) << y;
  }
  for (int x = 0; x < 64; ++x) {
    const bool first = cols.Pixel(x, 0) == image.Pixel(x, 0);
    for (int y = 0; y < 48; ++y) ASSERT_EQ(cols.Pixel(x, y) == image.Pixel(x, y), first) << x;
  }
}

// Three phases in an order drawn from the picture's handle.
TEST(PixelBlends, Style172ChannelByChannel) {
  const TBitmap image = SolidPicture(8, 6, 0x33FFFFFFu);
  RandomGenerator gen(image.Handle());
  const int first = gen.Random(3);
  int second = gen.Random(3);
  while (second == first) second = gen.Random(3);
  const int third = 3 - first - second;
  struct {
    int progress;
    uint8_t first, second, third;
  } cases[] = {{20, 154, 0, 0},   {33, 255, 0, 0},     {34, 255, 7, 0},    {50, 255, 131, 0},
               {66, 255, 255, 0}, {80, 255, 255, 108}, {99, 255, 255, 255}};
  for (const auto& c : cases) {
    TBitmap shown = SolidPicture(8, 6, 0x44000000u);
    DrawStyle(172, shown, image, c.progress);
    const uint32_t v = shown.Pixel(3, 2);
    EXPECT_EQ(Byte(v, first), c.first) << c.progress;
    EXPECT_EQ(Byte(v, second), c.second) << c.progress;
    EXPECT_EQ(Byte(v, third), c.third) << c.progress;
    EXPECT_EQ(Byte(v, 3), 0x44) << c.progress;
  }
}

// Style 120 at 99: the new picture is turned by pi/200 about the bottom-left
// corner; thin wedges along the bottom (widest at the right) and the right
// edge (widest at the top) still show the old picture.
TEST(PixelBlends, Style120SwingsIntoPlace) {
  Frame f(120, 1000, 600, 99);
  EXPECT_TRUE(f.IsOld(995, 596) && f.IsOld(998, 2));
  EXPECT_TRUE(f.IsOld(990, 590));
  EXPECT_FALSE(f.IsOld(500, 300) || f.IsOld(10, 590) || f.IsOld(10, 5));
  // Near the pivot the frame shows the new picture nearly in place.
  const uint32_t v = f.Shown.Pixel(10, 590);
  EXPECT_EQ(v & kNewTag, kNewTag);
  EXPECT_NEAR(int(v & 0xFFF), 10, 2);
  // Early on the new picture lies mostly outside the frame.
  Frame early(120, 1000, 600, 5);
  EXPECT_TRUE(early.IsOld(500, 300) && early.IsOld(999, 0));
}

// The seeded styles make exactly the draws of the picture's sequence: one per
// pixel in memory order (bottom row first), per row bottom first, or per
// column left to right.
TEST(PixelBlends, SeededDrawsFollowTheSequence) {
  for (auto [w, h] : {std::pair{13, 7}, std::pair{64, 48}, std::pair{1, 1}}) {
    const TBitmap oldPic = CodedPicture(w, h, false), image = CodedPicture(w, h, true);
    for (int p : {1, 37, 99}) {
      TBitmap dissolve(oldPic), rows(oldPic), cols(oldPic);
      DrawStyle(169, dissolve, image, p);
      DrawStyle(170, rows, image, p);
      DrawStyle(171, cols, image, p);
      RandomGenerator perPixel(image.Handle()), perRow(image.Handle()), perColumn(image.Handle());
      std::vector<bool> rowChosen(static_cast<size_t>(h), false), colChosen(static_cast<size_t>(w), false);
      for (int r = 0; r < h; ++r) rowChosen[size_t(r)] = perRow.Random(100) < p;
      for (int x = 0; x < w; ++x) colChosen[size_t(x)] = perColumn.Random(100) < p;
      for (int y = h - 1; y >= 0; --y)  // memory order: the bottom row first
        for (int x = 0; x < w; ++x) {
          const bool pixelChosen = perPixel.Random(100) < p;
          ASSERT_EQ(dissolve.Pixel(x, y), (pixelChosen ? image : oldPic).Pixel(x, y)) << x << "," << y;
          ASSERT_EQ(rows.Pixel(x, y), (rowChosen[size_t(h - 1 - y)] ? image : oldPic).Pixel(x, y));
          ASSERT_EQ(cols.Pixel(x, y), (colChosen[size_t(x)] ? image : oldPic).Pixel(x, y));
        }
    }
  }
}

// Each rotation pivots on its own corner and turns its own way: at 50 % the
// picture, turned by 45 degrees, covers the corner beside the pivot on one
// side and leaves the far corner on the other side old.
TEST(PixelBlends, RotationsPivotOnTheirCornersAndTurnTheirWay) {
  struct {
    int style;
    int newX, newY, oldX, oldY;
  } cases[] = {
      {120, 5, 5, 994, 594},  // bottom-left pivot, the top-left corner covered
      {121, 5, 594, 994, 5},  // top-left pivot, the bottom-left corner covered
      {122, 994, 5, 5, 594},  // bottom-right pivot, the top-right corner covered
      {123, 994, 594, 5, 5},  // top-right pivot, the bottom-right corner covered
  };
  for (const auto& c : cases) {
    Frame f(c.style, 1000, 600, 50);
    EXPECT_EQ(f.Shown.Pixel(c.newX, c.newY) & kNewTag, kNewTag) << c.style;
    EXPECT_TRUE(f.IsOld(c.oldX, c.oldY)) << c.style;
    // Early on the picture lies almost wholly outside the frame.
    Frame early(c.style, 1000, 600, 2);
    EXPECT_TRUE(early.IsOld(500, 300) && early.IsOld(c.oldX, c.oldY)) << c.style;
  }
}
