#include "platform/gfx/bitmap.h"
#include "platform/gfx/distancefield.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gifwriter.h"
#include "platform/gfx/region.h"
#include "tests/render/render_fixtures.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

using namespace nv;
using test::At;
using test::Numbered;

TEST(Bitmap, FlatMemoryStartsWithBottomRow) {
  TBitmap b = Numbered(5, 3);
  EXPECT_EQ(b.Pixels()[0], At(0, 2));
  EXPECT_EQ(b.Pixels()[4], At(4, 2));
  EXPECT_EQ(b.Pixels()[5], At(0, 1));
  EXPECT_EQ(b.Pixels()[14], At(4, 0));
  EXPECT_EQ(b.Bits()[0], uint8_t(At(0, 2)));  // blue byte first
}

TEST(Bitmap, HandlesAndAssignment) {
  TBitmap a = Numbered(4, 4), c(2, 2);
  const uint32_t h = c.Handle();
  c.Assign(a);
  EXPECT_EQ(c.Handle(), h);
  EXPECT_EQ(c.Width(), 4);
  EXPECT_EQ(c.Pixel(3, 1), At(3, 1));
  c.SetPixel(0, 0, 7);  // writing detaches from a
  EXPECT_EQ(a.Pixel(0, 0), At(0, 0));
  TBitmap d(a);
  EXPECT_NE(d.Handle(), a.Handle());
}

TEST(Bitmap, QImageRoundTripAndOpaqueSourcesCarryZeroFourthByte) {
  QImage rgb(3, 2, QImage::Format_RGB888);
  rgb.fill(QColor(10, 20, 30));
  rgb.setPixelColor(2, 0, QColor(200, 100, 50));
  TBitmap b = TBitmap::FromQImage(rgb);
  ASSERT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Pixel(2, 0), 0x00C86432u);  // B=50 G=100 R=200, fourth byte 0
  EXPECT_EQ(b.Pixel(0, 1), 0x000A141Eu);
  QImage back = b.ToQImage(true);
  EXPECT_EQ(back.pixelColor(2, 0), QColor(200, 100, 50));
  EXPECT_EQ(back.pixelColor(0, 0), QColor(10, 20, 30));
}

TEST(Bitmap, PainterDrawsUpright) {
  TBitmap b(10, 8);
  QPainter p;
  ASSERT_TRUE(b.BeginPaint(p));
  p.fillRect(0, 0, 3, 2, QColor(255, 0, 0));
  p.end();
  EXPECT_EQ(b.Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b.Pixel(2, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b.Pixel(3, 0), 0u);
  EXPECT_EQ(b.Pixel(0, 7), 0u);
}

TEST(Region, BooleanCombinations) {
  const TRegion a = TRegion::FromRect(0, 0, 10, 10);
  const TRegion b = TRegion::FromRect(5, 5, 15, 15);
  struct Case {
    TCombineMode mode;
    long long area;
    bool in00, in77, in1212;
  };
  const Case cases[] = {
      {TCombineMode::Or, 175, true, true, true},
      {TCombineMode::And, 25, false, true, false},
      {TCombineMode::Xor, 150, true, false, true},
      {TCombineMode::Diff, 75, true, false, false},
  };
  for (const Case& c : cases) {
    TRegion r = TRegion::Combine(a, b, c.mode);
    EXPECT_EQ(r.Area(), c.area) << int(c.mode);
    EXPECT_EQ(r.Contains(0, 0), c.in00) << int(c.mode);
    EXPECT_EQ(r.Contains(7, 7), c.in77) << int(c.mode);
    EXPECT_EQ(r.Contains(12, 12), c.in1212) << int(c.mode);
  }
  // xor with the full picture gives the picture minus the shape
  TRegion hole =
      TRegion::Combine(TRegion::FromRect(0, 0, 20, 20), TRegion::FromRect(5, 5, 8, 9), TCombineMode::Xor);
  EXPECT_EQ(hole.Area(), 400 - 12);
  EXPECT_FALSE(hole.Contains(5, 5));
  // a region equals itself built another way (canonical bands)
  TRect parts[] = {{0, 0, 10, 5}, {0, 5, 10, 10}, {3, 3, 4, 4}, {5, 0, 2, 9}};
  EXPECT_EQ(TRegion::FromRects(parts, 4), a);
}

TEST(Region, OverlappingRectangleUnion) {
  TRect r[] = {{0, 0, 4, 4}, {2, 2, 6, 6}, {10, 0, 12, 1}, {3, 3, 3, 8}};
  TRegion g = TRegion::FromRects(r, 4);
  EXPECT_EQ(g.Area(), 16 + 16 - 4 + 2);
  EXPECT_EQ(g.Bounds(), (TRect{0, 0, 12, 6}));
}

TEST(Region, WindingPolygonFillsOverlapOfSelfCrossingStar) {
  // five-pointed star drawn in one stroke: the centre is wound twice
  const double R = 40;
  TPoint star[5];
  for (int i = 0; i < 5; ++i) {
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star[i] = TPoint{int(std::lround(50 + R * std::cos(a))), int(std::lround(50 + R * std::sin(a)))};
  }
  EXPECT_TRUE(TRegion::Polygon(star, 5, TPolyFill::Winding).Contains(50, 50));
  EXPECT_FALSE(TRegion::Polygon(star, 5, TPolyFill::Alternate).Contains(50, 50));
  const TPoint tri[3] = {{0, 0}, {10, 0}, {0, 10}};
  TRegion t = TRegion::Polygon(tri, 3);
  EXPECT_TRUE(t.Contains(1, 1));
  EXPECT_FALSE(t.Contains(8, 8));
  EXPECT_NEAR(double(t.Area()), 50.0, 6.0);
  const TPoint two[2] = {{0, 0}, {10, 10}};
  EXPECT_TRUE(TRegion::Polygon(two, 2).IsEmpty());
}

TEST(Region, EllipseAndRoundRect) {
  TRegion e = TRegion::Ellipse(0, 0, 100, 60);
  EXPECT_TRUE(e.Contains(50, 30));
  EXPECT_FALSE(e.Contains(1, 1));
  EXPECT_FALSE(e.Contains(98, 58));
  EXPECT_NEAR(double(e.Area()), M_PI * 50 * 30, 60.0);
  TRegion r = TRegion::RoundRect(0, 0, 100, 60, 20, 20);
  EXPECT_TRUE(r.Contains(50, 0));
  EXPECT_TRUE(r.Contains(0, 30));
  EXPECT_FALSE(r.Contains(0, 0));
  EXPECT_FALSE(r.Contains(99, 59));
  EXPECT_EQ(r.Bounds(), (TRect{0, 0, 100, 60}));
  EXPECT_TRUE(TRegion::Ellipse(5, 5, 5, 9).IsEmpty());
}

TEST(Copy, BlockCopyClipsAndReadsFirstOnSamePicture) {
  TBitmap src = Numbered(6, 4);
  TBitmap dst(6, 4);
  // source reaches past the left edge: only the overlapping part moves
  EXPECT_EQ(BlockCopy(dst, 1, 1, 4, 2, src, -2, 0), (TRect{3, 1, 5, 3}));
  EXPECT_EQ(dst.Pixel(3, 1), At(0, 0));
  EXPECT_EQ(dst.Pixel(2, 1), 0u);
  // shifting a picture inside itself, both directions
  for (int shift : {2, -2}) {
    TBitmap p = Numbered(6, 4);
    BlockCopy(p, shift, shift / 2, 6, 4, p, 0, 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        int sx = x - shift, sy = y - shift / 2;
        uint32_t want = (sx >= 0 && sx < 6 && sy >= 0 && sy < 4) ? At(sx, sy) : At(x, y);
        ASSERT_EQ(p.Pixel(x, y), want) << shift << " " << x << "," << y;
      }
  }
}

TEST(Copy, ClipRegionLimitsDrawing) {
  TBitmap src = Numbered(8, 8), dst(8, 8);
  TRegion clip = TRegion::FromRect(2, 2, 4, 4);
  dst.SetClipRegion(&clip);
  BlockCopy(dst, 0, 0, 8, 8, src, 0, 0);
  dst.ClearClip();
  EXPECT_EQ(dst.Pixel(2, 3), At(2, 3));
  EXPECT_EQ(dst.Pixel(4, 3), 0u);
  EXPECT_EQ(dst.Pixel(1, 1), 0u);
}

TEST(Copy, ScaledCopyMirrorsWithNegativeSizes) {
  TBitmap src = Numbered(10, 3), dst(10, 3);
  dst.SetStretchMode(TStretchMode::ColorOnColor);
  // origin 7 with width -4 covers columns 4..7; column 7-k takes source column 2+k
  EXPECT_EQ(ScaledCopy(dst, 7, 0, -4, 3, src, 2, 0, 4, 3), (TRect{4, 0, 8, 3}));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(dst.Pixel(7 - k, 1), At(2 + k, 1));
  EXPECT_EQ(dst.Pixel(3, 1), 0u);
  EXPECT_EQ(dst.Pixel(8, 1), 0u);
  // the same for heights
  TBitmap tall = Numbered(2, 6), out(2, 6);
  ScaledCopy(out, 0, 5, 2, -6, tall, 0, 0, 2, 6);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(out.Pixel(1, y), At(1, 5 - y));
}

TEST(Copy, ScaledCopyNearestEnlargeAndBothShrinkModes) {
  TBitmap src = Numbered(4, 1), dst(8, 1);
  ScaledCopy(dst, 0, 0, 8, 1, src, 0, 0, 4, 1);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.Pixel(x, 0), At(x / 2, 0));
  // shrinking 2:1: colour-on-colour keeps one pixel, black-on-white ANDs the pair
  TBitmap pair(4, 1);
  pair.SetPixel(0, 0, 0xFF0F0F0F);
  pair.SetPixel(1, 0, 0xFF00FFFF);
  pair.SetPixel(2, 0, 0xFFFFFFFF);
  pair.SetPixel(3, 0, 0xFFFFFFFF);
  TBitmap a(2, 1), c(2, 1);
  c.SetStretchMode(TStretchMode::ColorOnColor);
  ScaledCopy(a, 0, 0, 2, 1, pair, 0, 0, 4, 1);
  ScaledCopy(c, 0, 0, 2, 1, pair, 0, 0, 4, 1);
  EXPECT_EQ(a.Pixel(0, 0), 0xFF000F0Fu);
  EXPECT_EQ(a.Pixel(1, 0), 0xFFFFFFFFu);
  EXPECT_TRUE(c.Pixel(0, 0) == 0xFF0F0F0Fu || c.Pixel(0, 0) == 0xFF00FFFFu);
}

TEST(Copy, ScaledCopyCutsSourceAndDrawsNothingFromEmptySource) {
  TBitmap src = Numbered(10, 2), dst(10, 2);
  EXPECT_TRUE(ScaledCopy(dst, 0, 0, 10, 2, src, 0, 0, 0, 2).IsEmpty());
  EXPECT_TRUE(ScaledCopy(dst, 0, 0, 10, 2, src, 20, 0, 5, 2).IsEmpty());
  EXPECT_EQ(dst.Pixel(0, 0), 0u);
  // column -1 is cut off: the rest of the strip fills the destination
  ScaledCopy(dst, 4, 0, -5, 2, src, -1, 0, 5, 2);
  for (int x = 0; x <= 4; ++x) {
    const uint32_t v = dst.Pixel(x, 0);
    ASSERT_NE(v, 0u);
    EXPECT_LE(v & 0xFFF, 3u);  // columns 0..3 only
  }
}

TEST(Copy, ScaledCopyOfPictureOntoItselfReadsFirst) {
  TBitmap p = Numbered(8, 2);
  p.SetStretchMode(TStretchMode::ColorOnColor);
  ScaledCopy(p, 4, 0, 4, 2, p, 0, 0, 8, 2);  // squeeze the whole picture into the right half
  for (int x = 4; x < 8; ++x) EXPECT_EQ(p.Pixel(x, 1), At(2 * (x - 4) + 1, 1));
  EXPECT_EQ(p.Pixel(3, 1), At(3, 1));
}

// A scaled copy of a picture onto itself draws what the same copy from an
// untouched twin draws, whichever way it squeezes, stretches or mirrors.
TEST(Copy, ScaledCopyOntoItselfMatchesACopyFromItsTwin) {
  struct Case {
    int dx, dy, dw, dh, sx, sy, sw, sh;
  } cases[] = {
      {5, 0, 15, 12, 0, 0, 20, 12},   {0, 0, 15, 12, 0, 0, 20, 12},  // squeezed right, left
      {0, 4, 20, 8, 0, 0, 20, 12},    {0, 0, 20, 8, 0, 0, 20, 12},  // squeezed down, up
      {0, 0, 20, 12, 5, 3, 10, 6},    {3, 2, 10, 6, 0, 0, 20, 12},  // enlarged, shrunk both ways
      {19, 0, -20, 12, 0, 0, 20, 12}, {0, 11, 20, -12, 0, 0, 20, 12},  // mirrored
      {0, 2, 20, 12, 0, 0, 20, 12},   {-4, 0, 30, 12, 2, 1, 18, 9},  // moved down, cut
  };
  for (TStretchMode mode : {TStretchMode::ColorOnColor, TStretchMode::BlackOnWhite})
    for (const Case& c : cases) {
      TBitmap p = Numbered(20, 12), want = Numbered(20, 12);
      const TBitmap twin = p;
      p.SetStretchMode(mode);
      want.SetStretchMode(mode);
      ScaledCopy(p, c.dx, c.dy, c.dw, c.dh, p, c.sx, c.sy, c.sw, c.sh);
      ScaledCopy(want, c.dx, c.dy, c.dw, c.dh, twin, c.sx, c.sy, c.sw, c.sh);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
          ASSERT_EQ(p.Pixel(x, y), want.Pixel(x, y)) << c.dx << "," << c.dy << " " << c.dw << "x" << c.dh
                                                     << " at " << x << "," << y << " mode " << int(mode);
    }
}

TEST(Copy, SmoothStretchAveragesAndKeepsEverySourcePixel) {
  TBitmap src(8, 8);
  src.Fill(0x00000000);
  src.SetPixel(7, 7, 0x00FFFFFF);
  TBitmap dst(2, 2);
  dst.Fill(0xFF123456);
  EXPECT_EQ(SmoothStretch(dst, 0, 0, 2, 2, src, 0, 0, 8, 8, TRect{0, 0, 2, 2}), (TRect{0, 0, 2, 2}));
  EXPECT_EQ(dst.Pixel(0, 0), 0u);
  EXPECT_EQ(dst.Pixel(1, 1), 0x00101010u);  // 255 / 16, rounded
  // the limit keeps it inside the surface being drawn
  TBitmap big(8, 8), flat(4, 4);
  flat.Fill(0x00808080);
  SmoothStretch(big, 0, 0, 8, 8, flat, 0, 0, 4, 4, TRect{0, 0, 8, 3});
  EXPECT_EQ(big.Pixel(7, 2), 0x00808080u);
  EXPECT_EQ(big.Pixel(0, 3), 0u);
}

TEST(Copy, WorkSurfaceCompositesWhereDrawnNotByAlpha) {
  TBitmap target(6, 4);
  target.Fill(0xFFAAAAAA);
  TBitmap src(6, 4);
  src.Fill(0x00112233);  // fourth byte 0, as pictures from 24 bits carry
  TWorkSurface s(6, 4);
  s.BlockCopyFrom(1, 1, 2, 2, src, 0, 0);
  s.MarkPixel(5, 3);
  s.Composite(target);
  EXPECT_EQ(target.Pixel(1, 1), 0x00112233u);
  EXPECT_EQ(target.Pixel(2, 2), 0x00112233u);
  EXPECT_EQ(target.Pixel(5, 3), 0u);  // marked, surface pixel is zero
  EXPECT_EQ(target.Pixel(0, 0), 0xFFAAAAAAu);
  EXPECT_EQ(target.Pixel(3, 1), 0xFFAAAAAAu);
}

// An animation read back by Qt's own GIF reader: every frame with its delay
// and colour, looping for ever, a frame of another size drawn at the first
// one's; no frames write no file.
TEST(Gif, AnimationReadsBackFrameByFrame) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("anim.gif"));
  const struct {
    QColor colour;
    QSize size;
    int delayCs;
  } rows[] = {{Qt::red, {8, 6}, 5}, {Qt::blue, {3, 3}, 20}, {Qt::white, {8, 6}, 7}};
  std::vector<TGifFrame> frames;
  for (const auto& r : rows) {
    QImage img(r.size, QImage::Format_RGB32);
    img.fill(r.colour);
    frames.push_back({img, r.delayCs});
  }
  QString error;
  ASSERT_TRUE(SaveGifAnimation(frames, file, &error)) << error.toStdString();
  QImageReader reader(file);
  EXPECT_EQ(reader.imageCount(), 3);
  EXPECT_EQ(reader.loopCount(), -1);
  for (const auto& r : rows) {
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(img.size(), QSize(8, 6));
    EXPECT_EQ(img.pixel(0, 0), r.colour.rgb());
    EXPECT_EQ(img.pixel(7, 5), r.colour.rgb());
    EXPECT_EQ(reader.nextImageDelay(), r.delayCs * 10);
  }
  const QString none = dir.filePath(QStringLiteral("none.gif"));
  EXPECT_FALSE(SaveGifAnimation({}, none, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(none));
}

// The nearest seed of every pixel, against trying every seed: a point, a
// line, a disc, seeds strewn about, none; over all rows or some, on one
// thread or several. Of seeds as near, the one with the least x, then y.
TEST(DistanceField, NearestSeedIsTheNearestOfAll) {
  constexpr int w = 37, h = 23;
  struct Case {
    const char* name;
    std::function<bool(int x, int y)> seed;
    int top, bottom, threads;
  };
  const Case cases[] = {
      {"point", [](int x, int y) { return x == 11 && y == 7; }, 0, h, 1},
      {"line", [](int x, int y) { return 2 * x + 3 * y == 60; }, 0, h, 3},
      {"disc", [](int x, int y) { return (x - 18) * (x - 18) + (y - 11) * (y - 11) <= 30; }, 5, 17, 4},
      {"strewn", [](int x, int y) { return (x * 7 + y * 13) % 29 == 0; }, 3, 4, 2},
      {"none", [](int, int) { return false; }, 0, h, 2},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> seeds(w * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) seeds[y * w + x] = c.seed(x, y) ? 0 : -1;
    std::vector<int32_t> got(w * h, -2);
    std::mutex rows;
    NearestSeedRows(seeds.data(), w, h, c.top, c.bottom, c.threads, [&](int y, const TGridPoint* nearest) {
      std::lock_guard lock(rows);
      EXPECT_EQ(got[y * w], -2) << c.name << " row " << y << " twice";
      for (int x = 0; x < w; ++x) got[y * w + x] = nearest[x].X < 0 ? -1 : nearest[x].Y * w + nearest[x].X;
    });
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int32_t best = -1;
        int bestD = 0;
        for (int sx = 0; sx < w; ++sx)  // by x, then y: the first as near is the one wanted
          for (int sy = 0; sy < h; ++sy) {
            const int d = (sx - x) * (sx - x) + (sy - y) * (sy - y);
            if (seeds[sy * w + sx] >= 0 && (best < 0 || d < bestD)) best = sy * w + sx, bestD = d;
          }
        const int32_t want = y >= c.top && y < c.bottom ? best : -2;
        ASSERT_EQ(got[y * w + x], want) << c.name << " at " << x << ", " << y;
      }
  }
}
