/*
 * Checks the table of transition styles and its lookups: every number from 1 to EffectCount has a
 * routine and a non-blank name, names keep their trailing blanks, and lookup by number or by name
 * follows the table's order. It also pins the rule that turns a progress percentage into the
 * extents X and Y, the exact copy made by entry 177, that no style before EffectNoneStyle leaves
 * the new picture at 30 percent, and that the seeded styles repeat their frames without moving the
 * shared generator.
 */
#include "Quill/render/effects.h"
#include "platform/base/random.h"
#include "tests/render/render_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace nv;
using test::Noise;

TEST(EffectTable, NamesAndRoutines) {
  ASSERT_EQ(Effects.size(), 177u);
  std::set<int> trailing;
  for (int i = 1; i <= EffectCount; ++i) {
    const TEffect* e = EffectByNumber(i);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->Proc, nullptr) << i;
    const QString n = QString::fromUtf8(e->Name);
    EXPECT_FALSE(n.trimmed().isEmpty()) << i;
    // Trailing blanks are part of the stored name, so a lookup by name must include them to match.
    if (n.endsWith(' ')) trailing.insert(i);
  }
  EXPECT_EQ(trailing,
            (std::set<int>{21, 22, 40, 46, 92, 130, 131, 134, 137, 138, 155, 157, 159, 162, 164, 171, 173}));
  // Effects is indexed from zero, so Effects[91] is style 92 and its name ends in two blanks.
  EXPECT_TRUE(QString::fromUtf8(Effects[91].Name).endsWith("  "));
  EXPECT_EQ(QString::fromUtf8(Effects[0].Name), QString::fromUtf8("从右展开"));
  EXPECT_EQ(QString::fromUtf8(Effects[176].Name), QString::fromUtf8("无"));
  EXPECT_EQ(Effects[176].Proc, &EffectNone);
  EXPECT_EQ(EffectByNumber(0), nullptr);
  EXPECT_EQ(EffectByNumber(178), nullptr);
  EXPECT_EQ(EffectListText(1), QString::fromUtf8("001 - 从右展开"));
  EXPECT_EQ(EffectListText(177), QString::fromUtf8("177 - 无"));
  // the three repeated names have routines of their own
  EXPECT_NE(Effects[32].Proc, Effects[23].Proc);
  EXPECT_NE(Effects[97].Proc, Effects[95].Proc);
}

TEST(EffectTable, LookupByNameTakesFirstMatch) {
  struct Case {
    const char* name;
    int style;
  };
  const Case cases[] = {
      {"从下拉进", 24},  // also the name of 33
      {"从上拉进", 25},  // also the name of 34
      {"纵横交错式从左右下侧显示", 96},  // also the name of 98
      {"纵横交错式从右上角推开对角显现  ", 92},  // two trailing blanks
      {"纵横交错式从右上角推开对角显现", 0},  // without them: no entry
      {"从上滑入 ", 21},
      {"无", 177},
      {"", 0},
  };
  // Each name maps to the lowest style number that has exactly that name; an unknown or empty name
  // gives 0.
  for (const Case& c : cases) EXPECT_EQ(EffectStyleByName(QString::fromUtf8(c.name)), c.style) << c.name;
}

TEST(EffectTable, ExtentsRule) {
  struct Case {
    int W, H, P, X, Y;
  };
  const Case cases[] = {
      {1000, 600, 30, 300, 180}, {640, 960, 55, 352, 528},
      {500, 500, 33, 165, 165},  {1000, 600, 1, 10, 6},
      {7, 5, 1, 0, 0},           {2, 3, 50, 1, 2},
      {1, 1, 99, 1, 1},          {1000, 600, 100, 1000, 600},
  };
  // The expected values follow W * P / 100 rounded to the nearest whole number: 3 * 50 / 100 = 1.5
  // gives 2, 1 * 99 / 100 = 0.99 gives 1 and 7 * 1 / 100 = 0.07 gives 0.
  for (const Case& c : cases) {
    int X = -1, Y = -1;
    EffectExtents(c.W, c.H, c.P, X, Y);
    EXPECT_EQ(X, c.X) << c.W << "x" << c.H << " at " << c.P;
    EXPECT_EQ(Y, c.Y) << c.W << "x" << c.H << " at " << c.P;
  }
}

TEST(EffectTable, PlainCutCopiesExactly) {
  for (int p : {1, 50, 99}) {
    TBitmap display = Noise(13, 7, 1), image = Noise(13, 7, 2);
    const TBitmap before = image;
    int X, Y;
    EffectExtents(13, 7, p, X, Y);
    Effects[176].Proc(display, image, 13, 7, X, Y, p);
    ASSERT_EQ(display.Width(), 13);
    ASSERT_EQ(display.Height(), 7);
    // 91 is 13 * 7 pixels: the display must equal the new picture at every progress, and the new
    // picture must be unchanged.
    EXPECT_TRUE(std::equal(display.Pixels(), display.Pixels() + 91, image.Pixels()));
    EXPECT_TRUE(std::equal(before.Pixels(), before.Pixels() + 91, image.Pixels()));
  }
}

// Every style draws its own routine: none shows the plain cut part-way.
TEST(EffectTable, EveryStyleDrawsItsOwnFrame) {
  const TBitmap oldPic = Noise(64, 48, 1), newPic = Noise(64, 48, 2);
  for (int style = 1; style < EffectNoneStyle; ++style) {
    TBitmap display = oldPic;
    int X, Y;
    EffectExtents(64, 48, 30, X, Y);
    display.SetStretchMode(TStretchMode::ColorOnColor);
    Effects[size_t(style - 1)].Proc(display, newPic, 64, 48, X, Y, 30);
    EXPECT_FALSE(std::equal(display.Pixels(), display.Pixels() + 64 * 48, newPic.Pixels())) << style;
  }
}

// Seeded styles repeat every step and leave the shared generator alone.
TEST(EffectTable, SeededStylesRepeatAndKeepSharedGenerator) {
  const TBitmap oldPic = Noise(40, 30, 3), image = Noise(40, 30, 4);
  for (int style : {128, 169, 170, 171, 172}) {
    for (int p : {10, 60}) {
      int X, Y;
      EffectExtents(40, 30, p, X, Y);
      RandSeed(12345);
      TBitmap a = oldPic;
      Effects[size_t(style - 1)].Proc(a, image, 40, 30, X, Y, p);
      EXPECT_EQ(RandSeedValue(), 12345u) << style;
      TBitmap b = oldPic;
      // The second run is not reseeded, so its identical frame depends on the first run leaving
      // the seed at 12345.
      Effects[size_t(style - 1)].Proc(b, image, 40, 30, X, Y, p);
      EXPECT_TRUE(std::equal(a.Pixels(), a.Pixels() + 1200, b.Pixels())) << style << " at " << p;
    }
  }
}
