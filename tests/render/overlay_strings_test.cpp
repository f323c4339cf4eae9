// Overlay list strings: list order against string order, the drawn index,
// the shortened forms earlier writers left, and which fields may be wrong.
#include <gtest/gtest.h>

#include <vector>

#include "Quill/render/overlaystrings.h"

namespace quill {
namespace {

TextOverlayItem Text(const QString& text, bool ticked = true) {
  TextOverlayItem t;
  t.Ticked = ticked;
  t.Text = text;
  t.Left = -7;
  t.Top = 12;
  t.FontName = "DejaVu Sans";
  t.FontSize = 41;
  t.StrokeCount = 3;
  t.FromColor = 0x0000FF;
  t.ToColor = nv::clBtnFace;  // a system colour stays negative
  t.FontStyle = 3;
  t.GradientDirection = 2;
  t.Alpha = 80;
  t.TextDirection = 1;
  t.Rotate = 45;
  t.BgEnabled = true;
  t.BgColor = 0x123456;
  t.BgStrokeCount = 6;
  t.BgAlpha = 70;
  return t;
}

PictureOverlayItem Picture(const QString& path, bool ticked = true) {
  PictureOverlayItem p;
  p.Ticked = ticked;
  p.FileName = path;
  p.Left = -20;
  p.Top = 30;
  p.HPercent = 50;
  p.VPercent = 200;
  p.Alpha = 60;
  p.Rotate = 270;
  p.Flip = 2;
  p.Shape = 3;
  p.FrameWidth = 0;
  p.FrameColor = 0x00FF00;
  return p;
}

QStringList Texts(const QList<TDrawnOverlay<TextOverlayItem>>& drawn) {
  QStringList out;
  for (const auto& d : drawn) out << QString("%1:%2").arg(d.DrawnIndex).arg(d.Value.Text);
  return out;
}

TEST(OverlayStrings, ListIsWrittenLastToFirstAndDrawnIndexSkipsUnticked) {
  const QString s = WriteTextOverlays({Text("A"), Text("B", false), Text("C")});
  EXPECT_TRUE(s.startsWith("|%|1&C|&|"));
  EXPECT_EQ(SplitOverlayItems(s).size(), 3);
  EXPECT_TRUE(SplitOverlayItems(s)[1].startsWith("|%|0&B|&|"));
  // C is drawn first (below), A last (on top); B is neither drawn nor counted.
  EXPECT_EQ(Texts(DrawnTextOverlays(s)), QStringList({"0:C", "1:A"}));
}

TEST(OverlayStrings, EveryFieldSurvivesAWriteAndARead) {
  const QList<TextOverlayItem> texts = {Text("fish & chips"), Text("B", false), Text("中文 &&")};
  QStringList errors;
  EXPECT_EQ(ReadTextOverlays(WriteTextOverlays(texts), &errors), texts);
  const QList<PictureOverlayItem> pictures = {Picture("/p/a&b.png"), Picture("/p/c.png", false)};
  EXPECT_EQ(ReadPictureOverlays(WritePictureOverlays(pictures), &errors), pictures);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_EQ(WriteTextOverlayItem(Text("x")),
            "|%|1&x|&|-7&12&DejaVu Sans&41&3&255&-2147483633&3&2&80&1&45&1&1193046&6&70");
}

TEST(OverlayStrings, ShortenedItemsTakeDefaultsOfTheirOwn) {
  // The first item has other values in every optional field; each shortened
  // item after it must still get the defaults.
  const QString full = "|%|1&full|&|1&2&F&30&1&0&0&0&0&40&1&90&1&255&9&20";
  struct Case {
    QString fields;
    int alpha, direction, rotate;
  };
  const Case cases[] = {
      {"5&6&F&30&0&0&0&0&1", 100, 0, 0},
      {"5&6&F&30&0&0&0&0&1&33", 33, 0, 0},
      {"5&6&F&30&0&0&0&0&1&33&1", 33, 1, 0},
      {"5&6&F&30&0&0&0&0&1&33&1&270", 33, 1, 270},
  };
  for (const Case& c : cases) {
    for (const QString& after : {QString(), full}) {  // last item, or followed by another
      QStringList errors;
      const auto drawn = DrawnTextOverlays(full + "|%|1&cut|&|" + c.fields + after, &errors);
      ASSERT_EQ(drawn.size(), after.isEmpty() ? 2 : 3) << c.fields.toStdString();
      const TextOverlayItem& t = drawn[1].Value;
      EXPECT_EQ(t.Text, "cut");
      EXPECT_EQ(t.GradientDirection, 1);
      EXPECT_EQ(t.Alpha, c.alpha) << c.fields.toStdString();
      EXPECT_EQ(t.TextDirection, c.direction);
      EXPECT_EQ(t.Rotate, c.rotate);
      EXPECT_FALSE(t.BgEnabled);
      EXPECT_EQ(t.BgStrokeCount, 4);
      EXPECT_EQ(t.BgAlpha, 50);
      EXPECT_TRUE(errors.isEmpty());
    }
  }
  const auto pictures = DrawnPictureOverlays("|%|1&/a.png|&|1&2&3&4");
  ASSERT_EQ(pictures.size(), 1);
  PictureOverlayItem expected;
  expected.FileName = "/a.png";
  expected.Left = 1, expected.Top = 2, expected.HPercent = 3, expected.VPercent = 4;
  EXPECT_EQ(pictures[0].Value, expected);  // opaque, unturned, unflipped parallelogram, white 20-pixel frame
}

TEST(OverlayStrings, RequiredFieldsMustBeNumbersOptionalOnesFallBack) {
  const QString t = "|%|1&t|&|";
  const QString p = "|%|1&/p.png|&|";
  struct Case {
    QString item;
    bool read;
  };
  const Case cases[] = {
      {t + "x&0&F&30&0&0&0&0&0", false},  // Left
      {t + "0&0&F&&0&0&0&0&0", false},  // FontSize empty
      {t + "0&0&F&30&0&red&0&0&0", false},  // FromColor
      {t + "0&0&F&30&0&0&0&&0", false},  // FontStyle empty
      {t + "0&0&F&30&0&0&0&0&12", false},  // GradientDirection is one character
      {t + "0&0&F&30&0&0&0&0&0&50&v", false},  // TextDirection
      {t + "0&0&F&30&0&0&0&0", false},  // ends before GradientDirection
      {t + "0&0&F&30&0&0&0&1xyz&0", true},  // only FontStyle's first character counts
      {t + "0&0&F&30&0&0&0&0&0&&0&r&yes&blue&&z", true},  // the optional ones fall back
      {p + "1&2&x&4", false},  // HPercent
      {p + "1&2&3", false},  // ends before VPercent
      {p + "1&2&3&4&half", false},  // the form ending after Alpha has a number there
      {p + "1&2&3&4&half&0&0", true},  // a longer form does not
      {p + "1&2&3&4&&&&&&", true},
      {"|%|1&no separator&0&0&F", false},
  };
  for (const Case& c : cases) {
    QStringList errors;
    const bool isText = c.item.startsWith(t) || !c.item.contains(".png");
    const qsizetype n =
        isText ? DrawnTextOverlays(c.item, &errors).size() : DrawnPictureOverlays(c.item, &errors).size();
    EXPECT_EQ(n, c.read ? 1 : 0) << c.item.toStdString();
    EXPECT_EQ(errors.size(), c.read ? 0 : 1) << c.item.toStdString();
  }
  TextOverlayItem fallback = DrawnTextOverlays(t + "0&0&F&30&0&0&0&1xyz&0&&0&r&yes&blue&&z")[0].Value;
  EXPECT_EQ(fallback.FontStyle, 1);
  EXPECT_EQ(fallback.Alpha, 100);
  EXPECT_EQ(fallback.Rotate, 0);
  EXPECT_FALSE(fallback.BgEnabled);  // only "1" switches the box on
  EXPECT_EQ(fallback.BgStrokeCount, 4);
  // Colours are 64-bit numbers used as their low 32 bits.
  EXPECT_EQ(DrawnTextOverlays(t + "0&0&F&30&0&4294967551&-1&0&0")[0].Value.FromColor, 255);
}

// A document's numbers beyond the editor's controls are taken at the
// nearest end of their control's range, so no renderer scales them as stored;
// a size below its control's least is kept down to 0 (it draws small or
// nothing).
TEST(OverlayStrings, StoredNumbersAreClampedToTheEditorsRanges) {
  const QString hi = "2147483647", lo = "-2147483648";
  const QString picture =
      "|%|1&/p.png|&|" + QStringList{hi, lo, hi, lo, hi, lo, "1", "4", hi, "255"}.join('&');
  const auto pictures = DrawnPictureOverlays(picture);
  ASSERT_EQ(pictures.size(), 1);
  const PictureOverlayItem& p = pictures[0].Value;
  EXPECT_EQ((std::vector<int>{p.Left, p.Top, p.HPercent, p.VPercent, p.Alpha, p.Rotate, p.FrameWidth}),
            (std::vector<int>{kOverlayPositionRange.Max, kOverlayPositionRange.Min, kStretchRange.Max, 0, 100,
                              0, kFrameWidthRange.Max}));
  EXPECT_EQ(p.Flip, 1);
  EXPECT_EQ(p.Shape, 4);
  for (const QString& n : {hi, lo}) {
    const QString m = n == hi ? lo : hi;
    const auto texts = DrawnTextOverlays(
        "|%|1&t|&|" + QStringList{n, m, "F", n, n, "0", "0", "0", "0", n, "0", n, "1", "0", n, n}.join('&'));
    ASSERT_EQ(texts.size(), 1) << n.toStdString();
    const TextOverlayItem& t = texts[0].Value;
    const bool up = n == hi;
    EXPECT_EQ((std::vector<int>{t.Left, t.Top, t.FontSize, t.StrokeCount, t.Alpha, t.Rotate, t.BgStrokeCount,
                                t.BgAlpha}),
              (std::vector<int>{up ? kOverlayPositionRange.Max : kOverlayPositionRange.Min,
                                up ? kOverlayPositionRange.Min : kOverlayPositionRange.Max,
                                up ? kFontSizeRange.Max : 0, up ? kStrokeRange.Max : 0, up ? 100 : 0,
                                up ? 360 : 0, up ? kStrokeRange.Max : 0, up ? 100 : 0}))
        << n.toStdString();
  }
}

TEST(OverlayStrings, AnUnreadableItemKeepsTheIndexesOfTheOthers) {
  const QString s =
      "|%|1&a|&|0&0&F&30&0&0&0&0&0|%|1&bad|&|x|%|0&off|&|0&0&F&30&0&0&0&0&0"
      "|%|1&c|&|0&0&F&30&0&0&0&0&0";
  QStringList errors;
  EXPECT_EQ(Texts(DrawnTextOverlays(s, &errors)), QStringList({"0:a", "2:c"}));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("bad")) << errors[0].toStdString();
}

TEST(OverlayStrings, EmptyAndUntickedStringsDrawNothing) {
  for (const QString& s : {QString(), QString("junk before any item"),
                           WriteTextOverlays({Text("a", false), Text("b", false)})}) {
    EXPECT_FALSE(HasDrawnOverlay(s));
    EXPECT_TRUE(DrawnTextOverlays(s).isEmpty());
  }
  EXPECT_EQ(ReadTextOverlays(WriteTextOverlays({Text("a", false), Text("b", false)})).size(), 2);
}

TEST(OverlayStrings, TextsThatWouldBreakTheFormatAreRefused) {
  EXPECT_TRUE(IsStorableOverlayPayload("a & b | c % d"));
  EXPECT_FALSE(IsStorableOverlayPayload("a |%| b"));
  EXPECT_FALSE(IsStorableOverlayPayload("/tmp/x|&|.png"));
  // The payload is followed by "|&|": an end that makes a separator with it
  // is refused too; what is taken reads back as written.
  struct Case {
    const char* text;
    bool storable;
  } cases[] = {{"Hi |&", false}, {"Hi |%", false}, {"Hi |", true}, {"&|Hi", true}, {"%|Hi", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsStorableOverlayPayload(c.text), c.storable) << c.text;
    if (c.storable) {
      EXPECT_EQ(ReadTextOverlays(WriteTextOverlays({Text(c.text)})), QList{Text(c.text)}) << c.text;
    }
  }
  const auto parts = SplitOverlayItem("|%|0&path&more|&|1&2");
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(parts->Payload, "path&more");
  EXPECT_EQ(parts->Fields, "1&2");
  EXPECT_FALSE(parts->Drawn());
  EXPECT_EQ(parts->Join(), "|%|0&path&more|&|1&2");
}

}  // namespace
}  // namespace quill
