// Polygon shapes, sweeps and turning shapes.
#include "effects2_fixture.h"

#include <gtest/gtest.h>
#include <vector>

using namespace nv;
using namespace nv::test;

struct Probe {
  int x, y;
  bool isNew;
};

void ExpectProbes(const Frame& f, std::initializer_list<Probe> probes) {
  for (const Probe& p : probes) EXPECT_EQ(f.IsNew(p.x, p.y), p.isNew) << "(" << p.x << ", " << p.y << ")";
}

// 1000 x 600 at 30 %: X = 300, Y = 180.
TEST(PolygonShapes, Style110Triangle) {
  // (0, 0), (600, 0), (0, 360)
  ExpectProbes(
      Frame(110, 1000, 600, 30),
      {{5, 5, true}, {590, 2, true}, {300, 170, true}, {300, 190, false}, {5, 355, true}, {5, 365, false}});
}

TEST(PolygonShapes, Style116FirstBeam) {
  // (500, 300), (0, 0), (300, 0)
  ExpectProbes(Frame(116, 1000, 600, 30),
               {{260, 60, true}, {400, 200, true}, {100, 100, false}, {320, 5, false}});
}

// The saw band: first points (0, 252), (100, 132), (200, 252), the last (0, 468).
TEST(PolygonShapes, Style162SawBand) {
  ExpectProbes(Frame(162, 1000, 600, 30), {{1, 256, true},
                                           {1, 248, false},
                                           {100, 136, true},
                                           {100, 128, false},
                                           {199, 256, true},
                                           {199, 248, false},
                                           {1, 464, true},
                                           {1, 472, false},
                                           {100, 344, true},
                                           {100, 352, false},
                                           {500, 300, true},
                                           {999, 300, true}});
}

TEST(PolygonShapes, Style163UprightSawBand) {
  // step = 60, n = 100, c = 30 + 150 = 180: left edge x = 420 at y = 0, 220 at y = 60.
  ExpectProbes(Frame(163, 1000, 600, 30), {{424, 1, true},
                                           {410, 1, false},
                                           {224, 60, true},
                                           {216, 60, false},
                                           {500, 300, true},
                                           {0, 300, false}});
}

// Everything outside the diamond (-200, 300), (500, -120), (1200, 300), (500, 720).
TEST(PolygonShapes, Style166Diamond) {
  ExpectProbes(Frame(166, 1000, 600, 30), {{0, 0, true},
                                           {0, 170, true},
                                           {0, 190, false},
                                           {999, 170, true},
                                           {999, 190, false},
                                           {500, 300, false},
                                           {0, 599, true}});
}

// 640 x 960 at 55 %: X = 352, Y = 528.
TEST(PolygonShapes, Style154AndStyle161OnAnUprightPicture) {
  // (0, -48), (704, 480), (0, 1008)
  ExpectProbes(Frame(154, 640, 960, 55),
               {{600, 410, true}, {600, 395, false}, {5, 0, true}, {600, 550, true}, {600, 565, false}});
  // Cuts (0, 264), (144, 480), (0, 696) out of the full picture.
  ExpectProbes(Frame(161, 640, 960, 55),
               {{10, 480, false}, {200, 480, true}, {10, 250, true}, {10, 710, true}});
}

TEST(PolygonShapes, Style144SweepEnds) {
  Frame first(144, 1000, 600, 1);  // a fan of two points has no area
  for (int y = 0; y < 600; y += 3)
    for (int x = 0; x < 1000; x += 3) ASSERT_TRUE(first.IsOld(x, y)) << x << "," << y;
  // At 99 the fan covers 98 of 100 steps of 3.6 degrees: a wedge of 7.2
  // degrees left of 12 o'clock still shows the old picture.
  ExpectProbes(Frame(144, 1000, 600, 99),
               {{480, 10, false}, {440, 10, true}, {520, 10, true}, {500, 400, true}, {100, 300, true}});
  // Counter-clockwise: the wedge is right of 12 o'clock.
  ExpectProbes(Frame(145, 1000, 600, 99), {{520, 10, false}, {560, 10, true}, {480, 10, true}});
}

// Picture handles of either parity; the turning shapes read only that.
std::pair<TBitmap, TBitmap> PicturesOfBothParities(int w, int h) {
  std::vector<TBitmap> made;
  made.push_back(CodedPicture(w, h, true));
  while (true) {
    made.push_back(CodedPicture(w, h, true));
    if ((made.back().Handle() & 1) != (made.front().Handle() & 1)) break;
  }
  // Copies would get new handles: move the two pictures out.
  return {std::move(made.front()), std::move(made.back())};
}

TEST(PolygonShapes, TurningShapesTurnOppositeWaysForOddAndEvenHandles) {
  const int W = 400, H = 300;
  auto [first, second] = PicturesOfBothParities(W, H);
  ASSERT_NE(first.Handle() & 1, second.Handle() & 1);
  const TBitmap& even = (first.Handle() & 1) ? second : first;
  const TBitmap& odd = (first.Handle() & 1) ? first : second;
  for (int style : {150, 151, 152}) {
    // Progress 10: a turn of 36 degrees.
    TBitmap a = CodedPicture(W, H, false), b = CodedPicture(W, H, false);
    DrawStyle(style, a, even, 10);
    DrawStyle(style, b, odd, 10);
    int differ = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool na = a.Pixel(x, y) == even.Pixel(x, y), nb = b.Pixel(x, y) == odd.Pixel(x, y);
        differ += na != nb;
      }
    EXPECT_GT(differ, 50) << style;
  }
  // Style 150 about the centre: the two turns are mirror images left to right.
  TBitmap a = CodedPicture(W, H, false), b = CodedPicture(W, H, false);
  DrawStyle(150, a, even, 10);
  DrawStyle(150, b, odd, 10);
  int mismatch = 0, area = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool na = a.Pixel(x, y) == even.Pixel(x, y);
      const bool nb = b.Pixel(W - 1 - x, y) == odd.Pixel(W - 1 - x, y);
      area += na;
      mismatch += na != nb;
    }
  EXPECT_GT(area, 500);
  EXPECT_LT(mismatch, area / 10);
}
