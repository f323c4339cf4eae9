// The text overlay renderer: scaled geometry, the selected text's boxes,
// hiding, outline, gradient, rotation and vertical text, on real fonts.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "Quill/render/textoverlay.h"
#include "overlay_fixtures.h"

namespace quill {
namespace {

using test::Changed;
using test::Near;
using test::Solid;

TextOverlayItem Item(const QString& text, int left, int top, int size = 30) {
  TextOverlayItem t;
  t.Text = text;
  t.Left = left;
  t.Top = top;
  t.FontName = "DejaVu Sans";
  t.FontSize = size;
  t.FromColor = t.ToColor = nv::clWhite;
  return t;
}

QRect Box(const nv::TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

TEST(TextOverlay, BoundingBoxOfTheTurnedText) {
  struct Case {
    int rotate;
    nv::TRect box;
  };
  const Case cases[] = {
      {0, nv::RectWH(10, 10, 100, 20)},    {180, nv::RectWH(10, 10, 100, 20)},
      {360, nv::RectWH(10, 10, 100, 20)},  {90, nv::RectWH(50, -29, 20, 100)},
      {270, nv::RectWH(50, -29, 20, 100)}, {45, nv::RectWH(18, -22, 85, 85)},
      {135, nv::RectWH(18, -22, 85, 85)},
  };
  for (const Case& c : cases) EXPECT_EQ(RotatedTextBox(10, 10, 100, 20, c.rotate), c.box) << c.rotate;
}

TEST(TextOverlay, ScaleShrinksPositionsFontAndOutlineButNotTheBox) {
  // At scale 2, Left 9 becomes 5, Top 21 becomes 11, FontSize 41 becomes 21
  // and StrokeCount 3 becomes 2; the box's outline and margin stay.
  TextOverlayItem full = Item("Hag", 9, 21, 41);
  full.StrokeCount = 3;
  full.BgEnabled = true;
  full.BgColor = nv::RGBColor(0, 90, 0);
  full.BgStrokeCount = 6;
  full.BgAlpha = 60;
  TextOverlayItem small = full;
  small.Left = 5, small.Top = 11, small.FontSize = 21, small.StrokeCount = 2;

  QImage a = Solid(120, 60, Qt::gray), b = a;
  TTextSelection sel;
  DrawTextOverlays(a, WriteTextOverlays({full}), 2.0, 0, false, &sel);
  DrawTextOverlays(b, WriteTextOverlays({small}), 1.0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(sel.TextBox.Left, 5);
  EXPECT_EQ(sel.TextBox.Top, 11);
  EXPECT_NE(Changed(a, Qt::gray), QRect());
  full.Left = -7;
  DrawTextOverlays(a, WriteTextOverlays({full}), 2.0, 0, false, &sel);
  EXPECT_EQ(sel.TextBox.Left, -3);
}

TEST(TextOverlay, SelectedTextIsReportedAndCanBeHidden) {
  // List [A ticked, B unticked, C ticked]: C has drawn index 0, A index 1.
  TextOverlayItem a = Item("A", 80, 5), b = Item("B", 40, 5), c = Item("C", 5, 5);
  b.Ticked = false;
  const QString texts = WriteTextOverlays({a, b, c});
  const nv::TRect sentinel = nv::RectWH(1, 2, 3, 4);

  QImage shown = Solid(120, 50, Qt::black);
  TTextSelection sel{sentinel, sentinel};
  DrawTextOverlays(shown, texts, 1.0, 1, false, &sel);
  EXPECT_EQ(sel.TextBox.Left, 80);
  EXPECT_EQ(sel.TextBox.Top, 5);
  EXPECT_EQ(sel.BoundingBox, sel.TextBox);
  EXPECT_TRUE(Changed(shown, Qt::black).contains(Box(sel.TextBox)));
  EXPECT_EQ(Changed(shown.copy(35, 0, 40, 50), Qt::black), QRect());  // B is not drawn

  QImage hidden = Solid(120, 50, Qt::black);
  TTextSelection untouched{sentinel, sentinel};
  DrawTextOverlays(hidden, texts, 1.0, 1, true, &untouched);
  EXPECT_EQ(Changed(hidden.copy(75, 0, 45, 50), Qt::black), QRect());  // A is absent
  EXPECT_EQ(hidden.copy(0, 0, 35, 50), shown.copy(0, 0, 35, 50));  // C is drawn as before
  EXPECT_EQ(untouched.TextBox, sentinel);

  DrawTextOverlays(hidden, texts, 1.0, -1, false, &untouched);
  EXPECT_EQ(untouched.TextBox, sentinel);
}

TEST(TextOverlay, OutlineAndOpacity) {
  auto darkPixels = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 120;
    return n;
  };
  TextOverlayItem t = Item("Wo", 10, 10, 40);
  QImage plain = Solid(120, 70, Qt::gray);
  DrawTextOverlays(plain, WriteTextOverlays({t}));
  EXPECT_EQ(darkPixels(plain), 0);
  EXPECT_NE(Changed(plain, Qt::gray), QRect());

  t.StrokeCount = 4;
  QImage outlined = Solid(120, 70, Qt::gray);
  DrawTextOverlays(outlined, WriteTextOverlays({t}));
  EXPECT_GT(darkPixels(outlined), 20);
  // The halo lies outside the glyphs' own box.
  EXPECT_TRUE(Changed(outlined, Qt::gray).contains(Changed(plain, Qt::gray).adjusted(-2, -2, 2, 2)));

  t.Alpha = 0;  // text and outline fully transparent
  QImage invisible = Solid(120, 70, Qt::gray);
  DrawTextOverlays(invisible, WriteTextOverlays({t}));
  EXPECT_EQ(invisible, Solid(120, 70, Qt::gray));
}

// A big outlined text that runs far past the picture draws on it exactly
// what the same text draws there on a canvas that holds all of it, turned or
// not: leaving out what cannot be seen leaves nothing seen out.
TEST(TextOverlay, ABigOutlinedTextPastThePictureDrawsWhatAWholeCanvasDraws) {
  for (int rotate : {0, 3}) {
    TextOverlayItem t = Item(QStringLiteral("Happy New Year 新年"), 20, rotate ? 60 : 10, 90);
    t.StrokeCount = 24;
    t.Rotate = rotate;
    t.ToColor = nv::clRed;
    QImage part = Solid(160, 100, Qt::gray), whole = Solid(1100, 220, Qt::gray);
    DrawTextOverlays(part, WriteTextOverlays({t}));
    DrawTextOverlays(whole, WriteTextOverlays({t}));
    EXPECT_NE(Changed(part, Qt::gray), QRect()) << rotate;
    EXPECT_EQ(part, whole.copy(part.rect())) << rotate;
  }
  // A text taller than the run of rows the outline is worked out in at once
  // (about 4 million pixels, here (1 << 22) / 1293 = 3243 rows): the whole
  // canvas joins two runs where the part, moved up, has one.
  TextOverlayItem tall = Item(QStringLiteral("Hg\nHg\nHg"), 20, 20, 999);
  tall.StrokeCount = 150;
  const nv::TRect box = DrawnTextBox(tall, 1);
  ASSERT_GT(box.Bottom, (1 << 22) / box.Right);
  QImage whole = Solid(1700, 3900, Qt::gray), part = Solid(1700, 1900, Qt::gray);
  DrawTextOverlays(whole, WriteTextOverlays({tall}));
  {
    QPainter p(&part);
    p.translate(0, -2000);
    DrawTextOverlays(p, WriteTextOverlays({tall}));
  }
  EXPECT_EQ(part, whole.copy(0, 2000, 1700, 1900));
}

// A text where the renderer puts it: its outline, and the painter's
// transform with the text's turn.
struct Placed {
  QPainterPath path;
  QTransform toDevice;
};

Placed Place(const TextOverlayItem& t, const QTransform& painter) {
  Placed p{TextOverlayPath(t.Text, t.FontName, t.FontSize, t.FontStyle, false), {}};
  const QRect measured = p.path.boundingRect().toAlignedRect();
  p.path.translate(t.Left - measured.x(), t.Top - measured.y());
  const QPointF centre(t.Left + measured.width() / 2.0, t.Top + measured.height() / 2.0);
  QTransform turn;
  turn.translate(centre.x(), centre.y());
  turn.rotate(t.Rotate);
  turn.translate(-centre.x(), -centre.y());
  p.toDevice = turn * painter;
  return p;
}

QColor FillOf(const TextOverlayItem& t) {
  QColor fill = nv::TColorToQColor(t.FromColor);
  fill.setAlpha(t.Alpha * 255 / 100);
  return fill;
}

// The outline as it was first drawn: every stroke width from 1 to N in
// turn, then the glyphs filled on top in their one colour.
QImage OutlinedByStrokes(QImage img, const TextOverlayItem& t, const Placed& placed) {
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setTransform(placed.toDevice);
  const QColor halo(0, 2, 2, t.Alpha * 62 / 100);
  for (int k = 1; k <= t.StrokeCount; ++k)
    p.strokePath(placed.path, QPen(halo, k, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  p.fillPath(placed.path, FillOf(t));
  return img;
}

struct Difference {
  double mean = 0;  // per channel
  double within12 = 1;  // the share of pixels no channel of which is off by more than 12
  int worst = 0;
};

// Over the pixels `compare` gives a wanted colour for (the others skipped).
template <typename Want>
Difference Compare(const QImage& got, Want want, int step = 1) {
  int64_t sum = 0, n = 0, near = 0;
  Difference r;
  for (int y = 0; y < got.height(); y += step)
    for (int x = 0; x < got.width(); x += step) {
      const std::optional<QRgb> w = want(x, y);
      if (!w) continue;
      const QRgb g = got.pixel(x, y);
      const int d[] = {std::abs(qRed(g) - qRed(*w)), std::abs(qGreen(g) - qGreen(*w)),
                       std::abs(qBlue(g) - qBlue(*w))};
      sum += d[0] + d[1] + d[2];
      ++n;
      near += std::max({d[0], d[1], d[2]}) <= 12;
      r.worst = std::max({r.worst, d[0], d[1], d[2]});
    }
  if (n) r.mean = double(sum) / (3 * n), r.within12 = double(near) / n;
  return r;
}

// The outline drawn at once looks as its strokes drawn one by one, on grey
// and on colour, thin and wide, turned, through a moved or a scaled painter
// (the editor draws into a moved sprite) and at half opacity; and it is what
// the strokes stand for. The strokes of widths 1..N cover a pixel at
// distance d from the outline by clamp(k/2 - d + 0.5, 0, 1) each, so the
// picture under it is kept by T(d) = prod(1 - a * cover_k): against that,
// from every pixel's distance to the outline cut into pieces of 1/64 px
// and tried piece by piece, the layer is off by rounding alone.
//
// The strokes themselves stray from it in three ways, which bound how
// near they can be: each of the N blends rounds to whole levels, so deep in
// the halo the picture stops 2 to 3 levels short of the halo's black; Qt
// strokes a curve by shifted copies of it, which a wide pen moves up to a
// pixel off where they should lie (a circle of radius 50 stroked 24 times
// comes out up to 14 levels darker at the halo's edge than the strokes'
// geometry, a rectangle within 1); and in the hollow of a sharp turn of a
// curve its wide strokes leave light gaps.
TEST(TextOverlay, OutlineDrawnAtOnceLooksAsItsStrokesOneByOne) {
  struct Case {
    int strokes, rotate, alpha;
    QColor background;
    QTransform painter;
  };
  const QColor grey(128, 128, 128), blue(40, 120, 200);
  const Case cases[] = {
      {24, 0, 100, grey, {}},
      {60, 0, 100, blue, {}},
      {24, 20, 100, blue, {}},
      {60, 20, 100, grey, {}},
      {24, 0, 50, grey, {}},
      {24, 20, 100, grey, QTransform::fromTranslate(-37, -21)},
      {24, 0, 100, blue, QTransform::fromScale(0.75, 0.75)},
  };
  const QString shots = QStringLiteral(NORVANE_BINARY_DIR) + "/screenshots";
  QDir().mkpath(shots);
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.strokes) + " strokes, turned " + std::to_string(c.rotate) +
                             ", alpha " + std::to_string(c.alpha) + ", painter moved by " +
                             std::to_string(int(c.painter.dx())) + ", scaled by " +
                             std::to_string(c.painter.m11());
    TextOverlayItem t = Item(QStringLiteral("Happy 新年"), 60, 90, 90);
    t.StrokeCount = c.strokes;
    t.Rotate = c.rotate;
    t.Alpha = c.alpha;
    t.FromColor = t.ToColor = nv::clYellow;
    const QImage background = Solid(640, 360, c.background);
    QImage once = background;
    {
      QPainter p(&once);
      p.setTransform(c.painter);
      DrawTextOverlays(p, WriteTextOverlays({t}));
    }
    const Placed placed = Place(t, c.painter);
    const QImage strokes = OutlinedByStrokes(background, t, placed);
    ASSERT_NE(Changed(strokes, c.background), QRect()) << name;
    const Difference old = Compare(once, [&](int x, int y) -> std::optional<QRgb> {
      if (once.pixel(x, y) == background.pixel(x, y) && strokes.pixel(x, y) == background.pixel(x, y))
        return std::nullopt;
      return strokes.pixel(x, y);
    });
    EXPECT_LE(old.mean, 2.0) << name;
    EXPECT_GE(old.within12, 0.98) << name << ", worst " << old.worst;

    // The geometry, on every third pixel of the halo outside the glyphs and
    // their smoothed edge (the fill's own).
    const double scale = std::sqrt(std::abs(placed.toDevice.determinant()));
    const QPainterPath outline = placed.toDevice.map(placed.path);
    std::vector<QLineF> pieces;
    for (const QPolygonF& contour :
         placed.path.toSubpathPolygons(placed.toDevice * QTransform::fromScale(32, 32)))
      for (qsizetype i = 1; i < contour.size(); ++i)
        pieces.emplace_back(contour[i - 1] / 32, contour[i] / 32);
    const QRectF reach = outline.boundingRect().adjusted(-40, -40, 40, 40);
    const double a = t.Alpha * 62 / 100 / 255.0;
    const Difference exact = Compare(
        once,
        [&](int x, int y) -> std::optional<QRgb> {
          const QPointF p(x + 0.5, y + 0.5);
          if (!reach.contains(p) || outline.contains(p)) return std::nullopt;
          double d2 = 1e300;
          for (const QLineF& l : pieces) {
            const QPointF v = l.p2() - l.p1();
            const double u =
                std::clamp(QPointF::dotProduct(p - l.p1(), v) / QPointF::dotProduct(v, v), 0.0, 1.0);
            const QPointF e = l.p1() + u * v - p;
            d2 = std::min(d2, QPointF::dotProduct(e, e));
          }
          const double d = std::sqrt(d2);
          if (d < 1.5) return std::nullopt;
          double kept = 1;
          for (int k = 1; k <= t.StrokeCount; ++k)
            kept *= 1 - a * std::clamp(scale * k / 2 - d + 0.5, 0.0, 1.0);
          const QRgb under = background.pixel(x, y);
          return qRgb(qRound(qRed(under) * kept), qRound(qGreen(under) * kept), qRound(qBlue(under) * kept));
        },
        3);
    EXPECT_LE(exact.mean, 0.25) << name;
    EXPECT_GE(exact.within12, 0.999) << name << ", worst " << exact.worst;
    if (&c == &cases[3]) {
      strokes.save(shots + "/overlay_text_outline_strokes.png");
      once.save(shots + "/overlay_text_outline_at_once.png");
    }
  }

  // A painter that shears the text keeps drawing the strokes one by one.
  TextOverlayItem t = Item(QStringLiteral("Hag"), 20, 20, 40);
  t.StrokeCount = 6;
  t.FromColor = t.ToColor = nv::clYellow;
  const QTransform shear(1, 0, 0.3, 1, 0, 0);
  QImage sheared = Solid(200, 100, Qt::gray);
  {
    QPainter p(&sheared);
    p.setTransform(shear);
    DrawTextOverlays(p, WriteTextOverlays({t}));
  }
  EXPECT_EQ(sheared, OutlinedByStrokes(Solid(200, 100, Qt::gray), t, Place(t, shear)));
}

TEST(TextOverlay, GradientRunsTheWayOfItsDirection) {
  // A full block, filled from red to blue.
  struct Case {
    int direction;
    QPoint redder, bluer;  // corners of the glyph box, as fractions of 4
  };
  const Case cases[] = {
      {0, {2, 0}, {2, 4}},  // top to bottom
      {1, {0, 2}, {4, 2}},  // left to right
      {2, {0, 0}, {4, 4}},  // top left to bottom right
      {3, {0, 4}, {4, 0}},  // bottom left to top right
  };
  for (const Case& c : cases) {
    TextOverlayItem t = Item(QString(QChar(0x2588)), 10, 10, 80);
    t.FromColor = nv::clRed;
    t.ToColor = nv::clBlue;
    t.GradientDirection = c.direction;
    QImage img = Solid(120, 120, Qt::black);
    TTextSelection sel;
    DrawTextOverlays(img, WriteTextOverlays({t}), 1.0, 0, false, &sel);
    const QRect g = Box(sel.TextBox).adjusted(3, 3, -3, -3);
    auto at = [&g](QPoint f) {
      return QPoint(g.left() + g.width() * f.x() / 4, g.top() + g.height() * f.y() / 4);
    };
    const QRgb r = img.pixel(at(c.redder)), b = img.pixel(at(c.bluer));
    EXPECT_GT(qRed(r), qBlue(r) + 40) << c.direction;
    EXPECT_GT(qBlue(b), qRed(b) + 40) << c.direction;
  }
}

TEST(TextOverlay, TurnedTextStaysInsideItsBoundingBox) {
  for (int rotate : {45, 90, 200}) {
    TextOverlayItem t = Item("Long text", 40, 60, 24);
    t.Rotate = rotate;
    QImage img = Solid(200, 200, Qt::black);
    TTextSelection sel;
    DrawTextOverlays(img, WriteTextOverlays({t}), 1.0, 0, false, &sel);
    const QRect drawn = Changed(img, Qt::black);
    EXPECT_TRUE(Box(sel.BoundingBox).adjusted(-2, -2, 2, 2).contains(drawn)) << rotate;
    EXPECT_GT(drawn.height(), Box(sel.TextBox).height() + 10) << rotate;  // it did turn
  }
}

TEST(TextOverlay, ChineseTextHorizontalAndVertical) {
  TextOverlayItem t = Item(QStringLiteral("中文字幕"), 10, 10, 32);
  t.FontName = "Noto Sans CJK SC";
  TTextSelection across, down;
  QImage img = Solid(200, 200, Qt::black);
  DrawTextOverlays(img, WriteTextOverlays({t}), 1.0, 0, false, &across);
  t.TextDirection = 1;
  t.GradientDirection = 2;
  QImage vertical = Solid(200, 200, Qt::black);
  DrawTextOverlays(vertical, WriteTextOverlays({t}), 1.0, 0, false, &down);
  EXPECT_GT(across.TextBox.Width(), 3 * across.TextBox.Height());
  EXPECT_GT(down.TextBox.Height(), 3 * down.TextBox.Width());
  EXPECT_TRUE(Box(down.TextBox).adjusted(-1, -1, 1, 1).contains(Changed(vertical, Qt::black)));

  // For people: the two, and a turned, outlined, boxed gradient text.
  TextOverlayItem styled = Item(QStringLiteral("字幕 Text"), 20, 120, 36);
  styled.FontName = "Noto Sans CJK SC";
  styled.FromColor = nv::clYellow;
  styled.ToColor = nv::clRed;
  styled.StrokeCount = 3;
  styled.Rotate = 20;
  styled.BgEnabled = true;
  styled.BgColor = nv::clNavy;
  QImage sheet = Solid(400, 200, Qt::darkGray);
  QPainter p(&sheet);
  p.drawImage(0, 0, img.copy(0, 0, 200, 60));
  p.drawImage(200, 0, vertical.copy(0, 0, 60, 200));
  p.end();
  DrawTextOverlays(sheet, WriteTextOverlays({styled}));
  const QString shots = QStringLiteral(NORVANE_BINARY_DIR) + "/screenshots";
  QDir().mkpath(shots);
  sheet.save(shots + "/overlay_text_samples.png");
}

TEST(TextOverlay, UnreadableOrEmptyItemsDrawNothingAndTheOthersStillDraw) {
  const QString good = WriteTextOverlayItem(Item("ok", 10, 10));
  const QString texts = "|%|1&bad|&|x&0&F&30&0&0&0&0&0" + WriteTextOverlayItem(Item("", 0, 0)) +
                        WriteTextOverlayItem(Item("tiny", 0, 0, 1)) + good;
  QImage img = Solid(100, 60, Qt::black);
  test::Said said;
  TTextSelection sel;
  DrawTextOverlays(img, texts, 3.0, 3, false, &sel, said.Sink());  // font size 1 at scale 3 is 0
  ASSERT_EQ(said.messages.size(), 1);
  EXPECT_TRUE(said.messages[0].contains("bad"));
  EXPECT_EQ(sel.TextBox.Left, 3);
  EXPECT_TRUE(Box(sel.TextBox).adjusted(-1, -1, 1, 1).contains(Changed(img, Qt::black)));
}

TEST(TextOverlay, PaintsOnPicturesWithoutAlpha) {
  // Pictures from 24-bit files may carry 0 in the fourth byte: a half-opaque
  // box must blend with the colour underneath, not replace it.
  QImage img = Solid(60, 40, QColor(0, 0, 200, 0), QImage::Format_ARGB32);
  TextOverlayItem t = Item("x", 20, 10);
  t.Alpha = 0;
  t.BgEnabled = true;
  t.BgColor = nv::clRed;
  t.BgAlpha = 50;
  t.BgStrokeCount = 0;
  DrawTextOverlays(img, WriteTextOverlays({t}));
  EXPECT_TRUE(Near(img.pixel(15, 12), QColor(127, 0, 100), 3));
}

}  // namespace
}  // namespace quill
