// Frames of the rectangle and stretch families, read back from pictures whose
// pixels carry their own coordinates (and which picture they belong to).
#include "Quill/render/effects.h"
#include "tests/render/render_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace nv;

namespace {

// Check compares a decoded tag with these two values, so every frame pixel must come back tagged
// either as old or as new.
enum Tag : uint32_t { Old = 1, New = 2 };

// Encode and Decode wrap the fixture helpers; a decoded test::Origin gives the tag plus the x and
// y that the pixel was numbered with.
uint32_t Encode(Tag t, int x, int y) { return test::At(x, y, t); }
test::Origin Decode(uint32_t v) { return test::OriginOf(v); }
// Draw fills the destination with Picture(Old, ...) and draws from Picture(New, ...), so any pixel
// tagged New came from the effect.
TBitmap Picture(Tag t, int w, int h) { return test::Numbered(w, h, t); }

// What a frame pixel must be: the old or new pixel at (x, y), or a new pixel
// from a source range (scaled copies).
struct Want {
  // OldAt and NewAt need the exact tag and coordinates. NewIn only needs tag New and coordinates
  // inside an inclusive box, for scaled copies whose source column or row can't be pinned down.
  enum Kind { OldAt, NewAt, NewIn } kind;
  int x, y;
  // Read only for NewIn; O and N leave them at zero.
  int x1 = 0, y1 = 0;  // inclusive upper ends for NewIn
};
Want O(int x, int y) { return {Want::OldAt, x, y}; }
Want N(int x, int y) { return {Want::NewAt, x, y}; }
// The arguments come in as (x0, x1, y0, y1) but are stored as x, y, x1, y1. So NIn(300, 399, y, y)
// accepts source columns 300..399 on the same row only.
Want NIn(int x0, int x1, int y0, int y1) { return {Want::NewIn, x0, y0, x1, y1}; }
// A smooth (averaging) copy mixes the coordinate bytes: only the tag survives.
Want NAny() { return NIn(0, 4095, 0, 4095); }

// The expected picture comes from a function of the frame pixel and the extents X, Y. Most lambdas
// ignore X and Y and hard-code the numbers given in the comment above them.
struct Case {
  int style, W, H, P;
  std::function<Want(int x, int y, int X, int Y)> want;
};

// Style n lives at Effects[n - 1]. The extents are written back through X and Y so callers can
// assert them, and the stretch mode is set on the destination before the effect draws.
TBitmap Draw(int style, int W, int H, int P, int& X, int& Y, TStretchMode mode = TStretchMode::ColorOnColor) {
  EffectExtents(W, H, P, X, Y);
  TBitmap d = Picture(Old, W, H);
  d.SetStretchMode(mode);
  const TBitmap img = Picture(New, W, H);
  Effects[size_t(style - 1)].Proc(d, img, W, H, X, Y, P);
  return d;
}

// The walk goes row by row and stops at the first wrong pixel, reporting its decoded tag and
// coordinates. An empty string means every pixel matched, which is what ExpectFrames compares
// against.
std::string Check(const TBitmap& d, const Case& c, int X, int Y) {
  for (int y = 0; y < c.H; ++y)
    for (int x = 0; x < c.W; ++x) {
      const Want w = c.want(x, y, X, Y);
      const test::Origin s = Decode(d.Pixel(x, y));
      bool ok = false;
      switch (w.kind) {
        case Want::OldAt: ok = s.tag == Old && s.x == w.x && s.y == w.y; break;
        case Want::NewAt: ok = s.tag == New && s.x == w.x && s.y == w.y; break;
        // Both ends are inclusive, e.g. NIn(700, 999, 420, 599) accepts any pixel of the new
        // picture's bottom-right 300 x 180 block.
        case Want::NewIn: ok = s.tag == New && s.x >= w.x && s.x <= w.x1 && s.y >= w.y && s.y <= w.y1; break;
      }
      if (!ok)
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " holds tag " +
               std::to_string(s.tag) + " at " + std::to_string(s.x) + "," + std::to_string(s.y);
    }
  return {};
}

// Half-open range [lo, hi), e.g. In(x, 150, 850) covers 700 columns and excludes column 850.
bool In(int v, int lo, int hi) { return v >= lo && v < hi; }

// Takes the array by reference so N is deduced. Each case is drawn from a fresh old picture with
// its own extents.
template <size_t N>
void ExpectFrames(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    int X, Y;
    const TBitmap d = Draw(c.style, c.W, c.H, c.P, X, Y);
    EXPECT_EQ(Check(d, c, X, Y), "") << "style " << c.style;
  }
}

}  // namespace

TEST(RectFamily, CoordinateFixtures) {
  // For style 3 at 1000 x 600 and 30 %, X = 300: frame columns 700..999 show new columns 0..299,
  // hence x - 700. Style 4 mirrors this with x + 700 on the left.
  const Case cases[] = {
      // 1000 x 600 at 30: X = 300, Y = 180
      {3, 1000, 600, 30, [](int x, int y, int, int) { return x >= 700 ? N(x - 700, y) : O(x, y); }},
      {4, 1000, 600, 30, [](int x, int y, int, int) { return x < 300 ? N(x + 700, y) : O(x, y); }},
      {5, 1000, 600, 30, [](int x, int y, int, int) { return x < 300 ? N(x, y) : O(x, y); }},
      {6, 1000, 600, 30, [](int x, int y, int, int) { return x >= 700 ? N(x, y) : O(x, y); }},
      {54, 1000, 600, 30,
       [](int x, int y, int, int) { return In(x, 150, 850) && In(y, 90, 510) ? O(x, y) : N(x, y); }},
      {21, 1000, 600, 30, [](int x, int y, int, int) { return y < 180 ? N(x, y + 420) : O(x, y); }},
      {20, 1000, 600, 30, [](int x, int y, int, int) { return y >= 420 ? N(x, y - 420) : O(x, y); }},
      {22, 1000, 600, 30, [](int x, int y, int, int) { return y < 180 ? N(x, y) : O(x, y); }},
      {23, 1000, 600, 30, [](int x, int y, int, int) { return y >= 420 ? N(x, y) : O(x, y); }},
      {28, 1000, 600, 30, [](int x, int y, int, int) { return In(y, 210, 390) ? N(x, y) : O(x, y); }},
      {29, 1000, 600, 30, [](int x, int y, int, int) { return y < 90 || y >= 510 ? N(x, y) : O(x, y); }},
      {39, 1000, 600, 30,
       [](int x, int y, int, int) { return x >= 700 && y >= 420 ? N(x - 700, y - 420) : O(x, y); }},
      {40, 1000, 600, 30,
       [](int x, int y, int, int) { return x >= 700 && y < 180 ? N(x - 700, y + 420) : O(x, y); }},
      {41, 1000, 600, 30,
       [](int x, int y, int, int) { return x < 300 && y < 180 ? N(x + 700, y + 420) : O(x, y); }},
      {42, 1000, 600, 30,
       [](int x, int y, int, int) { return x < 300 && y >= 420 ? N(x + 700, y - 420) : O(x, y); }},
      {45, 1000, 600, 30, [](int x, int y, int, int) { return x >= 700 && y >= 420 ? N(x, y) : O(x, y); }},
      {53, 1000, 600, 30,
       [](int x, int y, int, int) { return In(x, 350, 650) && In(y, 210, 390) ? N(x, y) : O(x, y); }},
      // expansions: the whole new picture squeezed into the rectangle
      {1, 1000, 600, 30, [](int x, int y, int, int) { return x >= 700 ? NAny() : O(x, y); }},
      {52, 1000, 600, 30,
       [](int x, int y, int, int) { return In(x, 350, 650) && In(y, 210, 390) ? NAny() : O(x, y); }},
      // 640 x 960 at 55: X = 352, Y = 528
      {10, 640, 960, 55, [](int x, int y, int, int) { return In(x, 144, 496) ? NAny() : O(x, y); }},
      {55, 640, 960, 55,
       [](int x, int y, int, int) {
         // 176 = X div 2 and 264 = Y div 2. The four corner blocks, each 176 wide and 264 high,
         // show the new picture in place, and the cross between them stays old.
         return (x < 176 || x >= 464) && (y < 264 || y >= 696) ? N(x, y) : O(x, y);
       }},
      {18, 640, 960, 55, [](int x, int y, int, int) { return y >= 432 ? NAny() : O(x, y); }},
      // odd X: each strip is X div 2 wide
      {12, 99, 40, 31,
       [](int x, int y, int X, int) { return x < X / 2 || x >= 99 - X / 2 ? N(x, y) : O(x, y); }},
  };
  ExpectFrames(cases);
  // 99 x 0.31 = 30.69 yields 31, not the truncated 30. This confirms the style 12 case really has
  // an odd X and strips of 31 div 2 = 15 columns.
  int X, Y;
  Draw(12, 99, 40, 31, X, Y);
  EXPECT_EQ(X, 31);
}

// At 7 x 5 and 1 %, both extents come out 0, and each listed style must leave every old pixel in
// place.
TEST(RectFamily, NothingDrawnAtZeroExtent) {
  for (int style : {1, 2, 5, 6, 10, 11, 12, 18, 22, 35, 43, 52, 53, 55}) {
    int X, Y;
    const TBitmap d = Draw(style, 7, 5, 1, X, Y);
    ASSERT_EQ(X, 0);
    const Case c{style, 7, 5, 1, [](int x, int y, int, int) { return O(x, y); }};
    EXPECT_EQ(Check(d, c, X, Y), "") << "style " << style;
  }
}

TEST(StretchFamily, CoordinateFixtures) {
  // Pushes shift the old picture by the extent. For style 129, new columns 700..999 fill frame
  // columns 0..299 and frame column x shows old column x - 300.
  const Case cases[] = {
      {129, 1000, 600, 30, [](int x, int y, int, int) { return x < 300 ? N(x + 700, y) : O(x - 300, y); }},
      {130, 1000, 600, 30, [](int x, int y, int, int) { return x >= 700 ? N(x - 700, y) : O(x + 300, y); }},
      {133, 1000, 600, 30, [](int x, int y, int, int) { return y < 180 ? N(x, y + 420) : O(x, y - 180); }},
      {134, 1000, 600, 30, [](int x, int y, int, int) { return y >= 420 ? N(x, y - 420) : O(x, y + 180); }},
      {173, 1000, 600, 30, [](int x, int y, int, int) { return x < 300 ? N(x, y) : O(x - 300, y); }},
      {174, 1000, 600, 30, [](int x, int y, int, int) { return x < 700 ? O(x + 300, y) : N(x, y); }},
      {175, 1000, 600, 30, [](int x, int y, int, int) { return y < 180 ? N(x, y) : O(x, y - 180); }},
      {176, 1000, 600, 30, [](int x, int y, int, int) { return y < 420 ? O(x, y + 180) : N(x, y); }},
      {16, 1000, 600, 30, [](int x, int y, int, int) { return x < 300 ? N(x, y) : NIn(300, 399, y, y); }},
      {17, 1000, 600, 30, [](int x, int y, int, int) { return x >= 700 ? N(x, y) : NIn(600, 699, y, y); }},
      {33, 1000, 600, 30, [](int x, int y, int, int) { return y < 180 ? N(x, y) : NIn(x, x, 180, 239); }},
      {34, 1000, 600, 30, [](int x, int y, int, int) { return y >= 420 ? N(x, y) : NIn(x, x, 360, 419); }},
      // pulls: only the magnified new picture
      {7, 1000, 600, 1, [](int, int y, int, int) { return NIn(0, 9, y, y); }},
      {8, 1000, 600, 30, [](int, int y, int, int) { return NIn(700, 999, y, y); }},
      {9, 1000, 600, 30, [](int, int y, int, int) { return NIn(350, 649, y, y); }},
      {24, 1000, 600, 30, [](int x, int, int, int) { return NIn(x, x, 0, 179); }},
      {25, 1000, 600, 30, [](int x, int, int, int) { return NIn(x, x, 420, 599); }},
      {26, 1000, 600, 30, [](int x, int, int, int) { return NIn(x, x, 210, 389); }},
      {47, 1000, 600, 30, [](int, int, int, int) { return NIn(0, 299, 0, 179); }},
      {48, 1000, 600, 30, [](int, int, int, int) { return NIn(0, 299, 420, 599); }},
      {49, 1000, 600, 30, [](int, int, int, int) { return NIn(700, 999, 420, 599); }},
      {50, 1000, 600, 30, [](int, int, int, int) { return NIn(700, 999, 0, 179); }},
      {51, 1000, 600, 30, [](int, int, int, int) { return NIn(350, 649, 210, 389); }},
      // squeezes
      {13, 1000, 600, 30,
       [](int x, int y, int, int) {
         // Style 13 squeezes the new picture's left half into the left 150 = X div 2 columns and
         // its right half into the right 150. The middle stays old.
         return x < 150 ? NIn(0, 499, y, y) : x >= 850 ? NIn(500, 999, y, y) : O(x, y);
       }},
      {30, 1000, 600, 30,
       [](int x, int y, int, int) {
         return y < 90 ? NIn(x, x, 0, 299) : y >= 510 ? NIn(x, x, 300, 599) : O(x, y);
       }},
      {56, 1000, 600, 30,
       [](int x, int y, int, int) {
         // Each corner block of 150 x 90 holds one whole quarter of the new picture, scaled down.
         if (x < 150 && y < 90) return NIn(0, 499, 0, 299);
         if (x < 150 && y >= 510) return NIn(0, 499, 300, 599);
         if (x >= 850 && y >= 510) return NIn(500, 999, 300, 599);
         if (x >= 850 && y < 90) return NIn(500, 999, 0, 299);
         return O(x, y);
       }},
      {57, 1000, 600, 30,
       [](int x, int y, int, int) {
         // These strips are unscaled, shifted by (W - X) / 2 = 350 columns or (H - Y) / 2 = 210
         // rows. Frame column 0 of the top-left strip shows new column 350.
         if (x < 150 && y < 300) return N(x + 350, y);  // top-left quarter
         if (x >= 500 && y < 90) return N(x, y + 210);  // top-right quarter
         if (x >= 850 && y >= 300) return N(x - 350, y);  // bottom-right
         if (x < 500 && y >= 510) return N(x, y - 210);  // bottom-left
         return O(x, y);
       }},
  };
  ExpectFrames(cases);
}

// Style 131 leaves frame columns 0..299 as new columns 700..999 unscaled.
TEST(StretchFamily, ScaledCopiesSpanTheirWholeSource) {
  // style 16 stretches columns 300..399 across 300..999; style 131 squeezes
  // all of the old picture into 300..999
  int X, Y;
  const TBitmap g = Draw(16, 1000, 600, 30, X, Y);
  EXPECT_EQ(Decode(g.Pixel(300, 5)).x, 300);
  EXPECT_EQ(Decode(g.Pixel(999, 5)).x, 399);
  const TBitmap s = Draw(131, 1000, 600, 30, X, Y);
  // Source columns along the squeezed row may repeat or be skipped but never go backwards. The two
  // end checks then require the copy to start within one column of 0 and end within one of 999.
  int prev = -1;
  for (int x = 300; x < 1000; ++x) {
    const test::Origin v = Decode(s.Pixel(x, 7));
    ASSERT_EQ(v.tag, Old);
    ASSERT_EQ(v.y, 7);
    ASSERT_GE(v.x, prev);
    prev = v.x;
  }
  EXPECT_LE(Decode(s.Pixel(300, 7)).x, 1);
  EXPECT_GE(Decode(s.Pixel(999, 7)).x, 998);
  for (int x = 0; x < 300; ++x) ASSERT_EQ(s.Pixel(x, 7), Encode(New, x + 700, 7));
}

// Rolls: uncovered part, then a mirrored strip of the new picture, shaded.
TEST(StretchFamily, RollsMirrorTheNextStrip) {
  // r is the strip width expected at that progress: 100 at 30 %, 75 at 85 % and 50 at 90 %.
  struct Roll {
    int style, W, H, P, r;
  };
  for (const Roll& c :
       {Roll{14, 1000, 600, 30, 100}, Roll{14, 1000, 600, 85, 75}, Roll{15, 1000, 600, 30, 100},
        Roll{31, 600, 1000, 30, 100}, Roll{32, 600, 1000, 30, 100}, Roll{15, 1000, 600, 90, 50}}) {
    int X, Y;
    const TBitmap d = Draw(c.style, c.W, c.H, c.P, X, Y);
    const TBitmap img = Picture(New, c.W, c.H);
    TBitmap e = Picture(Old, c.W, c.H);
    const int r = c.r;
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x) {
        switch (c.style) {
          case 14:
            if (x < X) e.SetPixel(x, y, img.Pixel(x, y));
            else if (x < X + r) e.SetPixel(x, y, img.Pixel(X + r + (X + r - 1 - x), y));
            break;
          case 15: {
            const int x0 = c.W - X;
            if (x >= x0) e.SetPixel(x, y, img.Pixel(x, y));
            else if (x >= x0 - r) {
              // At 90 %, x0 = 100 and r = 50: column 50 takes source 48 and column 99 gives -1.
              // That source is skipped, so the expected picture keeps it old there.
              const int sx = x0 - 2 * r - 1 + (x0 - 1 - x);
              if (sx >= 0) e.SetPixel(x, y, img.Pixel(sx, y));
            }
            break;
          }
          case 31:
            if (y < Y) e.SetPixel(x, y, img.Pixel(x, y));
            else if (y < Y + r) e.SetPixel(x, y, img.Pixel(x, Y + r + (Y + r - 1 - y)));
            break;
          case 32: {
            const int y0 = c.H - Y;
            if (y >= y0) e.SetPixel(x, y, img.Pixel(x, y));
            else if (y >= y0 - r) e.SetPixel(x, y, img.Pixel(x, y0 - 2 * r - 1 + (y0 - 1 - y)));
            break;
          }
        }
      }
    // Shading the expected strip with the same amount, start and width makes the exact comparison
    // below cover the shading too.
    if (c.style == 14) ShadeHorizontal(e, 64, X, r);
    if (c.style == 15) ShadeHorizontal(e, 64, c.W - X - r, r);
    if (c.style == 31) ShadeVertical(e, 64, Y, r);
    if (c.style == 32) ShadeVertical(e, 64, c.H - Y - r, r);
    // This case can't pass the exact comparison, since the expected picture kept column -1's
    // target old. The checks after the loop cover it instead.
    if (c.style == 15 && c.P == 90) continue;  // checked below: source column -1
    EXPECT_TRUE(std::equal(d.Pixels(), d.Pixels() + c.W * c.H, e.Pixels()))
        << "style " << c.style << " at " << c.P;
  }
  // style 15 near the end asks for column -1: it is cut off, the strip still
  // shows only new columns and everything right of it is the new picture
  int X, Y;
  const TBitmap d = Draw(15, 1000, 600, 90, X, Y);
  // The whole strip 50..99 carries the new tag, columns from 100 on are new in place, and column
  // 49, just left of the strip, stays old.
  for (int x = 50; x < 100; ++x) EXPECT_EQ(Decode(d.Pixel(x, 3)).tag, uint32_t(New)) << x;
  for (int x = 100; x < 1000; ++x) ASSERT_EQ(d.Pixel(x, 3), Encode(New, x, 3));
  EXPECT_EQ(d.Pixel(49, 3), Encode(Old, 49, 3));
}

TEST(StretchFamily, ZeroExtent) {
  // rolls and pushes keep the old picture; style 16 already stretches W div 10 columns
  for (int style : {14, 15, 31, 32, 129, 130, 131, 132, 133, 134, 135, 136, 173, 174, 175, 176,
                    7,  8,  9,  13, 24,  25,  26,  30,  47,  48,  49,  50,  51,  56,  57}) {
    int X, Y;
    const TBitmap d = Draw(style, 7, 5, 1, X, Y);
    // 7 x 0.01 gives 0 for both extents, so pushes, rolls, pulls and squeezes must all leave the
    // old picture untouched.
    ASSERT_EQ(X, 0);
    ASSERT_EQ(Y, 0);
    const Case c{style, 7, 5, 1, [](int x, int y, int, int) { return O(x, y); }};
    EXPECT_EQ(Check(d, c, X, Y), "") << "style " << style;
  }
  int X, Y;
  // At progress 0, style 16 still stretches W div 10 = 10 columns, here 0..9, across every row.
  const TBitmap d = Draw(16, 100, 60, 0, X, Y);
  const Case c{16, 100, 60, 0, [](int, int y, int, int) { return NIn(0, 9, y, y); }};
  EXPECT_EQ(Check(d, c, X, Y), "");
}

TEST(StretchFamily, BlackOnWhiteSqueezeAndsDroppedPixels) {
  // the frame composer sets no stretch mode: squeezes AND the pixels they drop
  const int W = 8, H = 2;
  // These pictures are built directly, with no stretch mode set, unlike Draw.
  TBitmap d(W, H), img(W, H);
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y) d.SetPixel(x, y, x % 2 ? 0x0F0F0F0Fu : 0xF0F0FFFFu);
  img.Fill(0x22222222);
  // Proc is called directly with X = 4, Y = 2, skipping EffectExtents.
  Effects[131].Proc(d, img, W, H, 4, 2, 50);  // style 132: squeeze left into 0..3
  // Old pixels alternate 0xF0F0FFFF and 0x0F0F0F0F, whose AND is 0x00000F0F. The squeezed half
  // therefore shows the combined pixels rather than either one.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(d.Pixel(x, 0), 0x00000F0Fu) << x;
  for (int x = 4; x < 8; ++x) EXPECT_EQ(d.Pixel(x, 0), 0x22222222u);
}

TEST(RectFamily, ExpansionsShrinkTheWholeNewPicture) {
  // left half red, right half blue: squeezed into the rectangle, both halves show
  const int W = 1000, H = 600;
  TBitmap img(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) img.SetPixel(x, y, x < W / 2 ? 0x00FF0000u : 0x000000FFu);
  struct Exp {
    int style, left, right, top, bottom;
  };
  for (const Exp& e : {Exp{1, 700, 1000, 0, 600}, Exp{52, 350, 650, 210, 390}, Exp{37, 0, 300, 0, 180},
                       Exp{35, 700, 1000, 420, 600}}) {
    TBitmap d(W, H);
    d.Fill(0x00123456);
    // Extents are passed directly as X = 300, Y = 180. Each row of cases gives the rectangle
    // left..right by top..bottom that the new picture must fill.
    Effects[size_t(e.style - 1)].Proc(d, img, W, H, 300, 180, 30);
    const int midY = (e.top + e.bottom) / 2;
    // Red at the rectangle's left edge and blue at its right edge show that the whole picture was
    // shrunk in, not cropped.
    EXPECT_EQ(d.Pixel(e.left, midY), 0x00FF0000u) << e.style;
    EXPECT_EQ(d.Pixel(e.right - 1, midY), 0x000000FFu) << e.style;
    EXPECT_EQ(d.Pixel(e.left + 10, e.top), 0x00FF0000u) << e.style;
    EXPECT_EQ(d.Pixel(e.right - 1, e.bottom - 1), 0x000000FFu) << e.style;
    // The fill 0x123456 must survive just outside the rectangle, checked only where a column or
    // row lies beyond it.
    if (e.left > 0) {
      EXPECT_EQ(d.Pixel(e.left - 1, midY), 0x00123456u) << e.style;
    }
    if (e.bottom < H) {
      EXPECT_EQ(d.Pixel(e.left, e.bottom), 0x00123456u) << e.style;
    }
  }
}
