// Whole-picture edits of a slide: the filter constants, quarter turns and
// mirrors by pixel, the border picture, and the fixed order of all edits.
#include <gtest/gtest.h>

#include <functional>

#include "Quill/core/MyRec.h"
#include "Quill/render/filters.h"
#include "Quill/render/overlaystrings.h"
#include "Quill/render/slidecompose.h"
#include "overlay_fixtures.h"

namespace quill {
namespace {

using test::Near;
using test::Solid;

QRgb Filtered(int effect, QColor in) {
  QImage out;
  ApplyImageEffect(out, Solid(1, 1, in), effect);
  EXPECT_EQ(out.format(), QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(out.pixel(0, 0)), 255);
  return out.pixel(0, 0);
}

TEST(SlideFilters, ColourMatricesGiveTheirConstants) {
  struct Case {
    int effect;
    QColor in, out;
  };
  const Case cases[] = {
      {ieGrey, Qt::white, QColor(237, 237, 237)},  // 0.931 of full brightness
      {ieGrey, QColor(255, 0, 0), QColor(76, 76, 76)},
      {ieGrey, QColor(0, 255, 0), QColor(132, 132, 132)},  // 0.518, not 0.587
      {ieBrighten, Qt::black, QColor(51, 51, 51)},
      {ieBrighten, QColor(250, 100, 0), QColor(255, 151, 51)},
      {ieDarken, Qt::white, QColor(204, 204, 204)},
      {ieDarken, QColor(30, 0, 100), QColor(0, 0, 49)},
      {ieInvert, Qt::black, QColor(255, 255, 255)},  // 0.999 of white
      {ieInvert, Qt::white, QColor(0, 0, 0)},
      {ieHighContrast, QColor(200, 100, 0), QColor(220, 110, 0)},
      {ieHighContrast, QColor(250, 240, 231), QColor(255, 255, 254)},  // clipped
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Near(Filtered(c.effect, c.in), c.out, 1))
        << "effect " << c.effect << " on " << c.in.name().toStdString();
}

TEST(SlideFilters, SlidePicturesCountAsOpaqueButTheMatrixHonoursRealAlpha) {
  // A picture read from a 24-bit file may carry 0 in its fourth byte; the
  // filter must still invert it fully.
  EXPECT_TRUE(Near(Filtered(ieInvert, QColor(0, 0, 0, 0)), Qt::white, 1));
  // Through the matrix with real alpha, the constant of the alpha row is halved.
  const QImage half = ApplyColorMatrix(Solid(1, 1, QColor(0, 0, 0, 128), QImage::Format_ARGB32),
                                       ImageEffectMatrix(ieInvert), true);
  EXPECT_TRUE(Near(half.pixel(0, 0), QColor(128, 128, 128), 1));
  EXPECT_EQ(qAlpha(half.pixel(0, 0)), 128);
  // Effect 0 (or anything outside 1-5) leaves the picture as it is.
  QImage same;
  ApplyImageEffect(same, Solid(1, 1, QColor(1, 2, 3)), 0);
  EXPECT_TRUE(Near(same.pixel(0, 0), QColor(1, 2, 3), 0));
}

// 4 x 2 with every pixel naming its position, alpha 200.
QImage Asymmetric() {
  QImage img(4, 2, QImage::Format_ARGB32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) img.setPixel(x, y, qRgba(x * 60, y * 200, 77, 200));
  return img;
}

TEST(SlideTransforms, TurnsAndMirrorsMovePixelsByTheirTables) {
  using Op = std::function<void(QImage&, const QImage&)>;
  struct Case {
    const char* name;
    Op op;
    int w, h;
    std::function<QPoint(int c, int r)> from;  // source pixel of result (c, r)
    int alpha;  // 24-bit results lose the source's alpha
  };
  const int W = 4, H = 2;
  const Case cases[] = {
      {"90", RotateBitmap90, 2, 4, [](int c, int r) { return QPoint(r, H - 1 - c); }, 200},
      {"180", RotateBitmap180, 4, 2, [](int c, int r) { return QPoint(W - 1 - c, H - 1 - r); }, 255},
      {"270", RotateBitmap270, 2, 4, [](int c, int r) { return QPoint(W - 1 - r, c); }, 255},
      {"mirror", FlipBitmapHorizontal, 4, 2, [](int c, int r) { return QPoint(W - 1 - c, r); }, 255},
      {"upside down", FlipBitmapVertical, 4, 2, [](int c, int r) { return QPoint(c, H - 1 - r); }, 255},
  };
  const QImage src = Asymmetric();
  for (const Case& c : cases) {
    QImage out;
    c.op(out, src);
    ASSERT_EQ(out.size(), QSize(c.w, c.h)) << c.name;
    for (int r = 0; r < c.h; ++r)
      for (int col = 0; col < c.w; ++col) {
        const QRgb got = out.pixel(col, r), want = src.pixel(c.from(col, r));
        EXPECT_EQ(got & 0xFFFFFF, want & 0xFFFFFF) << c.name << " at " << col << "," << r;
        EXPECT_EQ(qAlpha(got), c.alpha) << c.name;
      }
    // The result may replace its own source.
    QImage inPlace = src;
    c.op(inPlace, inPlace);
    EXPECT_EQ(inPlace.convertToFormat(QImage::Format_ARGB32), out.convertToFormat(QImage::Format_ARGB32))
        << c.name;
  }
  // The bottom-left pixel leads after a clockwise turn, the top-right one after a counter-clockwise one.
  QImage turned;
  RotateBitmap90(turned, src);
  EXPECT_EQ(turned.pixel(0, 0), src.pixel(0, 1));
  RotateBitmap270(turned, src);
  EXPECT_EQ(turned.pixel(0, 0) & 0xFFFFFF, src.pixel(3, 0) & 0xFFFFFF);
}

TEST(SlideTransforms, EditorRotationTakesTheFirstTickedBox) {
  struct Case {
    TEditorTurn turn;
    int angle;
    QSize size;
  };
  const Case cases[] = {
      {{false, false, false}, 0, {4, 2}},
      {{true, true, true}, 90, {2, 4}},
      {{false, true, true}, 180, {4, 2}},
      {{false, false, true}, 270, {2, 4}},
  };
  for (const Case& c : cases) {
    QImage out;
    EXPECT_EQ(ApplyEditorRotation(out, Asymmetric(), c.turn), c.angle);
    EXPECT_EQ(out.size(), c.size);
  }
  QImage out;
  EXPECT_FALSE(RotateByAngle(out, Asymmetric(), 45));  // not a quarter turn: ignored
  EXPECT_EQ(out, Asymmetric());
}

TEST(SlideTransforms, BorderIsStretchedOverTheSlideOrReportedWhenMissing) {
  test::PictureFolder files;
  QImage border(2, 1, QImage::Format_ARGB32);
  border.setPixel(0, 0, qRgba(255, 0, 0, 255));
  border.setPixel(1, 0, qRgba(0, 0, 0, 0));
  const QString path = files.Png("edge.png", border);

  QImage slide = Solid(40, 20, Qt::blue);
  test::Said said;
  EXPECT_TRUE(DrawEdgeImage(slide, path, said.Sink()));
  for (QPoint p : {QPoint(1, 0), QPoint(3, 10), QPoint(2, 19)})
    EXPECT_TRUE(Near(slide.pixel(p), Qt::red)) << p.x();
  for (QPoint p : {QPoint(38, 0), QPoint(36, 10), QPoint(39, 19)})
    EXPECT_TRUE(Near(slide.pixel(p), Qt::blue));
  EXPECT_TRUE(said.messages.isEmpty());

  const QString garbage = files.Path("broken.png");
  QFile f(garbage);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  for (const QString& bad : {files.Path("gone.png"), garbage}) {
    QImage untouched = Solid(8, 8, Qt::blue);
    test::Said s;
    EXPECT_FALSE(DrawEdgeImage(untouched, bad, s.Sink()));
    EXPECT_EQ(untouched, Solid(8, 8, Qt::blue));
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_EQ(s.messages[0], bad == garbage ? FileUnreadableWarning(bad) : FileMissingWarning(bad));
    EXPECT_TRUE(s.messages[0].contains(bad));
  }
}

TEST(SlideEdits, AreAppliedInTheirFixedOrder) {
  // Four coloured quadrants: turning and mirroring do not commute on it.
  QImage src(60, 40, QImage::Format_RGB32);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x)
      src.setPixel(x, y,
                   y < 20 ? (x < 30 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                          : (x < 30 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));

  test::PictureFolder files;
  QImage border(40, 60, QImage::Format_ARGB32);
  border.fill(Qt::transparent);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) border.setPixel(x, y, qRgba(10, 20, 30, 255));
  TMyRec rec;
  rec.Rotate = 90;
  rec.ImageEfect = ieInvert;
  rec.FlipHorizontal = true;
  rec.AddEdgeImage = files.Png("border.png", border);
  rec.hasAddImage = true;
  PictureOverlayItem pic;
  pic.FileName = files.Png("over.png", Solid(10, 10, QColor(200, 100, 0)));
  pic.Left = pic.Top = 6;
  pic.Shape = osRectangle;
  pic.FrameWidth = 0;
  rec.AddImages = WritePictureOverlays({pic});
  TextOverlayItem text;
  text.Text = "I";
  text.Left = text.Top = 20;
  text.FontName = "DejaVu Sans";
  text.FontSize = 20;
  text.FromColor = text.ToColor = nv::clWhite;
  text.BgEnabled = true;
  text.BgColor = nv::RGBColor(0, 0, 200);
  text.BgAlpha = 100;
  text.BgStrokeCount = 0;
  rec.AddTexts = WriteTextOverlays({text});

  QImage out;
  test::Said said;
  EXPECT_TRUE(ApplySlideEdits(out, src, rec, said.Sink()));
  EXPECT_TRUE(said.messages.isEmpty()) << said.messages.join("\n").toStdString();
  ASSERT_EQ(out.size(), QSize(40, 60));
  // A quarter turn then a mirror is the transpose: result (c, r) = source (r, c), inverted.
  EXPECT_TRUE(Near(out.pixel(5, 50), QColor(255, 0, 255)));  // green
  EXPECT_TRUE(Near(out.pixel(35, 10), QColor(255, 255, 0)));  // blue
  EXPECT_TRUE(Near(out.pixel(35, 50), Qt::black));  // white
  EXPECT_TRUE(Near(out.pixel(5, 25), QColor(0, 255, 255)));  // red
  // Border over the edited picture, the overlay picture over the border, the text's box over that.
  EXPECT_TRUE(Near(out.pixel(2, 2), QColor(10, 20, 30)));
  EXPECT_TRUE(Near(out.pixel(8, 8), QColor(200, 100, 0)));
  EXPECT_TRUE(Near(out.pixel(13, 13), QColor(0, 0, 200)));

  TMyRec plain;
  TextOverlayItem unticked;
  unticked.Ticked = false;
  plain.AddTexts = WriteTextOverlays({unticked});
  plain.Rotate = 45;
  EXPECT_FALSE(ApplySlideEdits(out, src, plain));
  EXPECT_EQ(out, src);
}

}  // namespace
}  // namespace quill
