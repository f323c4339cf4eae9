// The picture overlay renderer and the editor's compositions: drawn sizes,
// shapes, frames, opacity, mirroring, the selected picture, missing files,
// and the order of the watermark's layers.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include "Quill/render/picoverlay.h"
#include "Quill/render/slidecompose.h"
#include "overlay_fixtures.h"

namespace quill {
namespace {

using test::Changed;
using test::Near;
using test::Solid;

class PictureOverlay : public ::testing::Test {
 protected:
  // Fields not set here keep the defaults of PictureOverlayItem; tests that need percentages,
  // opacity, flipping or rotation set them on the result.
  PictureOverlayItem Item(const QString& file, int left, int top, int shape = osRectangle, int frame = 0) {
    PictureOverlayItem p;
    p.FileName = file;
    p.Left = left;
    p.Top = top;
    p.Shape = shape;
    p.FrameWidth = frame;
    p.FrameColor = nv::clRed;
    return p;
  }
  // Its constructor loads the message texts that FileMissingWarning needs, and its PNG files live
  // in a temporary folder that goes away with the fixture.
  test::PictureFolder files_;
};

TEST_F(PictureOverlay, PercentagesGiveTheDrawnSize) {
  // Width 300 at 50 percent is 150 and height 100 at 200 percent is 200.
  EXPECT_EQ(OverlayDrawnSize(300, 100, 50, 200), (nv::TPoint{150, 200}));
  const QString path = files_.Png("wide.png", Solid(300, 100, Qt::green));
  PictureOverlayItem p = Item(path, 10, 10);
  p.HPercent = 50;
  p.VPercent = 200;
  QImage img = Solid(200, 230, Qt::black);
  TPictureSelection sel;
  // Selected drawn index 0 is not hidden, so sel is filled from this single item.
  DrawPictureOverlays(img, WritePictureOverlays({p}), 1.0, 0, false, &sel);
  EXPECT_EQ(Changed(img, Qt::black), QRect(10, 10, 150, 200));
  EXPECT_EQ(sel.SourceWidth, 300);
  EXPECT_EQ(sel.SourceHeight, 100);
  // The boxes hold left, top, right, bottom: 10 + 150 = 160 and 10 + 200 = 210; with no rotation
  // the bounding box is the same.
  EXPECT_EQ(sel.PictureBox, (nv::TRect{10, 10, 160, 210}));
  EXPECT_EQ(sel.BoundingBox, sel.PictureBox);
}

// A document's sizes near 2^31 are drawn as the largest the editor offers.
TEST_F(PictureOverlay, StoredSizesBeyondTheEditorsRangeDrawAtItsLargest) {
  const QString path = files_.Png("dot.png", Solid(2, 3, Qt::green));
  // Shape 0 must fill the whole box; shape 8 is only checked to stay inside it and to cover its
  // centre.
  for (const char* shape : {"0", "8"}) {
    QImage img = Solid(40, 40, Qt::black);
    DrawPictureOverlays(img, "|%|1&" + path + "|&|5&4&2147483647&2147483647&100&0&0&" + shape + "&0&0", 1.0);
    // 2 x 3 pixels at 1000 percent.
    EXPECT_TRUE(QRect(5, 4, 20, 30).contains(Changed(img, Qt::black))) << shape;
    // (15, 19) is the centre of the 20 x 30 box at (5, 4): 5 + 10 and 4 + 15.
    EXPECT_TRUE(Near(img.pixel(15, 19), Qt::green)) << shape;
    if (shape[0] == '0') {
      EXPECT_EQ(Changed(img, Qt::black), QRect(5, 4, 20, 30));
    }
  }
}

TEST_F(PictureOverlay, FrameIsScaledAndLiesAroundTheShape) {
  // Scale 2: the 40 x 40 picture at (20, 20) is 20 x 20 at (10, 10), and
  // FrameWidth 5 strokes Trunc(5 / 2 + 0.5) = 3 pixels.
  const QString path = files_.Png("green.png", Solid(40, 40, Qt::green));
  QImage img = Solid(40, 40, Qt::black);
  DrawPictureOverlays(img, WritePictureOverlays({Item(path, 20, 20, osRectangle, 5)}), 2.0);
  // The picture spans x 10 to 29, so its 3-pixel frame covers 7 to 9 on the left and 30 to 32 on
  // the right, leaving 6 and 33 black; (20, 8) lies in the top frame rows 7 to 9.
  for (int x : {7, 8, 9}) EXPECT_TRUE(Near(img.pixel(x, 20), Qt::red)) << x;
  EXPECT_TRUE(Near(img.pixel(6, 20), Qt::black));
  EXPECT_TRUE(Near(img.pixel(10, 20), Qt::green));
  EXPECT_TRUE(Near(img.pixel(20, 8), Qt::red));
  EXPECT_TRUE(Near(img.pixel(29, 29), Qt::green));
  EXPECT_TRUE(Near(img.pixel(33, 20), Qt::black));
}

TEST_F(PictureOverlay, ShapesClipThePicture) {
  const QString path = files_.Png("box.png", Solid(100, 60, Qt::green));
  struct Case {
    int shape;
    bool topLeft, bottomLeft;  // corners of the drawn box that stay drawn
  };
  const Case cases[] = {
      {osRectangle, true, true}, {osEllipse, false, false},  {osCircle, false, false},
      {osStar, false, false},    {osPentagon, false, false}, {osHexagon, false, false},
      {osDiamond, false, false}, {osTrapezoid, true, false}, {osParallelogram, false, true},
  };
  QImage sheet(9 * 120, 80, QImage::Format_RGB32);
  sheet.fill(Qt::black);
  for (const Case& c : cases) {
    QImage img = Solid(120, 80, Qt::black);
    DrawPictureOverlays(img, WritePictureOverlays({Item(path, 10, 10, c.shape)}));
    EXPECT_TRUE(Near(img.pixel(60, 40), Qt::green)) << c.shape;
    // (11, 11) and (11, 68) lie one pixel inside the top-left and bottom-left corners of the box
    // (10, 10, 100, 60); with tolerance 0, a blended edge pixel counts as not drawn.
    EXPECT_EQ(Near(img.pixel(11, 11), Qt::green, 0), c.topLeft) << c.shape;
    EXPECT_EQ(Near(img.pixel(11, 68), Qt::green, 0), c.bottomLeft) << c.shape;
    EXPECT_TRUE(QRect(10, 10, 100, 60).contains(Changed(img, Qt::black))) << c.shape;  // no frame

    QImage framed = Solid(120, 80, Qt::black);
    DrawPictureOverlays(framed, WritePictureOverlays({Item(path, 10, 10, c.shape, 4)}));
    // Each shape value picks a 120-pixel column of the 9-column sheet, which is saved below for
    // viewing and never compared.
    QPainter(&sheet).drawImage(c.shape * 120, 0, framed);
  }
  const QString shots = QStringLiteral(NORVANE_BINARY_DIR) + "/screenshots";
  QDir().mkpath(shots);
  sheet.save(shots + "/overlay_picture_shapes.png");
}

TEST_F(PictureOverlay, CircleSitsInTheCentredSquareAndTheStarTouchesTheTop) {
  const QString path = files_.Png("wide.png", Solid(200, 100, Qt::green));
  QImage img = Solid(220, 120, Qt::black);
  DrawPictureOverlays(img, WritePictureOverlays({Item(path, 0, 0, osCircle)}));
  // In the 200 x 100 box the circle fills the centred square at x 50 to 149; growing the changed
  // area by one pixel and matching it with (49, 0, 102, 101), both clipped to the image, allows
  // for antialiased edges.
  EXPECT_EQ(Changed(img, Qt::black).adjusted(-1, -1, 1, 1).intersected(QRect(0, 0, 220, 120)),
            QRect(49, 0, 102, 101).intersected(QRect(0, 0, 220, 120)));
  EXPECT_TRUE(Near(img.pixel(100, 50), Qt::green));
  EXPECT_TRUE(Near(img.pixel(45, 50), Qt::black));

  EXPECT_EQ(OverlayShapePath(osStar, 10, 20, 200, 100).boundingRect().top(), 20);
  const QRectF narrow = OverlayShapePath(osStar, 10, 20, 100, 200).boundingRect();
  EXPECT_TRUE(QRectF(10, 20, 100, 200).contains(narrow));
  // In a tall box the star stays inside it, and its centre lies within 12 pixels of the box
  // centre, 20 + 100 = 120.
  EXPECT_NEAR(narrow.center().y(), 120, 12);
}

TEST_F(PictureOverlay, OpacityAndMirroring) {
  QImage halves(20, 10, QImage::Format_RGB32);
  halves.fill(Qt::red);
  QPainter(&halves).fillRect(10, 0, 10, 10, Qt::blue);
  const QString path = files_.Png("halves.png", halves);
  PictureOverlayItem p = Item(path, 0, 0);
  // Flip 1 mirrors across the width: the red left half shows on the right and the blue right half
  // on the left.
  p.Flip = 1;
  QImage img = Solid(20, 10, Qt::black);
  DrawPictureOverlays(img, WritePictureOverlays({p}));
  EXPECT_TRUE(Near(img.pixel(2, 5), Qt::blue));
  EXPECT_TRUE(Near(img.pixel(17, 5), Qt::red));
  p.Flip = 0;
  p.Alpha = 50;
  img = Solid(20, 10, Qt::black);
  DrawPictureOverlays(img, WritePictureOverlays({p}));
  // At opacity 50 the red picture over black gives about half of 255, within the tolerance of 128.
  EXPECT_TRUE(Near(img.pixel(2, 5), QColor(128, 0, 0), 2));
}

TEST_F(PictureOverlay, TurnedPictureReportsItsBoundingBox) {
  const QString path = files_.Png("bar.png", Solid(100, 20, Qt::green));
  PictureOverlayItem p = Item(path, 50, 50);
  p.Rotate = 90;
  QImage img = Solid(200, 200, Qt::black);
  TPictureSelection sel;
  DrawPictureOverlays(img, WritePictureOverlays({p}), 1.0, 0, false, &sel);
  // PictureBox stays the unturned 100 x 20 box; turning it 90 degrees about its centre (100, 60)
  // gives a 20 x 100 bounding box from (90, 10) to (110, 110).
  EXPECT_EQ(sel.PictureBox, (nv::TRect{50, 50, 150, 70}));
  EXPECT_EQ(sel.BoundingBox, (nv::TRect{90, 10, 110, 110}));
  EXPECT_TRUE(QRect(89, 9, 22, 102).contains(Changed(img, Qt::black)));
  // (100, 15) lies only inside the turned bar, not the unturned box, which proves the drawing is
  // turned.
  EXPECT_TRUE(Near(img.pixel(100, 15), Qt::green));
}

TEST_F(PictureOverlay, HiddenSelectionIsAbsentButStillReported) {
  const QString red = files_.Png("red.png", Solid(20, 20, Qt::red));
  const QString blue = files_.Png("blue.png", Solid(20, 20, Qt::blue));
  // List [red, blue]: blue is drawn first (index 0), red second (index 1).
  const QString pictures = WritePictureOverlays({Item(red, 40, 10, osRectangle, 3), Item(blue, 5, 10)});
  QImage img = Solid(80, 40, Qt::black);
  TPictureSelection sel;
  // Drawn index 1 is the red item; with hiding on, neither it nor its frame is drawn, yet its box
  // (40, 10, 60, 30) is still reported.
  DrawPictureOverlays(img, pictures, 1.0, 1, true, &sel);
  EXPECT_EQ(sel.PictureBox, (nv::TRect{40, 10, 60, 30}));
  EXPECT_EQ(Changed(img, Qt::black), QRect(5, 10, 20, 20));  // neither red picture nor its frame
}

TEST_F(PictureOverlay, MissingFileIsReportedOncePerCallAndTheRestIsDrawn) {
  const QString gone = files_.Path("gone.png");
  const QString good = files_.Png("good.png", Solid(10, 10, Qt::green));
  // Drawn in reverse list order, index 0 is the second missing item at (5, 5), index 1 the good
  // one and index 2 the first missing one.
  const QString pictures = WritePictureOverlays({Item(gone, 0, 0), Item(good, 20, 0), Item(gone, 5, 5)});
  QImage img = Solid(40, 20, Qt::black);
  test::Said said;
  TPictureSelection sel;
  DrawPictureOverlays(img, pictures, 1.0, 0, false, &sel, said.Sink());
  EXPECT_EQ(said.messages, QStringList{FileMissingWarning(gone)});
  EXPECT_EQ(Changed(img, Qt::black), QRect(20, 0, 10, 10));
  EXPECT_EQ(sel.SourceWidth, 0);  // the selected item was not drawn

  // A caller drawing the same overlays on every frame says it once in all.
  test::Said run;
  // WarnOnce wraps the sink so that the same warning, coming from three frames, reaches it only
  // once.
  const TRenderWarn once = WarnOnce(run.Sink());
  for (int frame = 0; frame < 3; ++frame) DrawPictureOverlays(img, pictures, 1.0, -1, false, nullptr, once);
  EXPECT_EQ(run.messages.size(), 1);
}

TEST_F(PictureOverlay, WatermarkLayersComeInListOrderPicturesThenTexts) {
  const QString red = files_.Png("red.png", Solid(40, 40, Qt::red));
  const QString green = files_.Png("green.png", Solid(40, 40, Qt::green));
  // The first list entry is drawn last, on top.
  const QString pictures = WritePictureOverlays({Item(red, 10, 10), Item(green, 30, 30)});
  // Alpha 0 hides the glyph and BgAlpha 100 keeps the box opaque, so only the background rectangle
  // shows.
  auto box = [](int left, int top, nv::TColor color) {
    TextOverlayItem t;
    t.Text = "w";
    t.Left = left;
    t.Top = top;
    t.FontName = "DejaVu Sans";
    t.FontSize = 20;
    t.Alpha = 0;  // only the box shows
    t.BgEnabled = true;
    t.BgColor = color;
    t.BgAlpha = 100;
    t.BgStrokeCount = 0;
    return t;
  };
  // Boxes reach 10 pixels beyond the glyphs: blue over (55, 10)-(90, 41), yellow over (65, 20)-(100, 51).
  const QString texts = WriteTextOverlays({box(65, 20, nv::clBlue), box(75, 30, nv::clYellow)});
  const QImage source = Solid(120, 100, Qt::black);

  QImage unchanged = source;
  // In photo mode the source comes back unchanged, with no watermark layers drawn.
  ComposeLogoOverlays(unchanged, source, emPhoto, pictures, texts, 1.0);
  EXPECT_EQ(unchanged, source);

  QImage out;
  ComposeLogoOverlays(out, source, emAlbumFrame, pictures, texts, 1.0);
  EXPECT_TRUE(Near(out.pixel(15, 15), Qt::red));
  // (45, 45) lies in both the red box (10 to 50) and the green box (30 to 70); red wins because it
  // is listed first.
  EXPECT_TRUE(Near(out.pixel(45, 45), Qt::red));  // red over green
  EXPECT_TRUE(Near(out.pixel(65, 65), Qt::green));
  EXPECT_TRUE(Near(out.pixel(62, 35), Qt::blue));  // texts over pictures
  // (80, 30) lies in both text boxes; blue, the first text listed, is drawn on top.
  EXPECT_TRUE(Near(out.pixel(80, 30), Qt::blue));  // blue over yellow
  EXPECT_TRUE(Near(out.pixel(95, 48), Qt::yellow));
  EXPECT_TRUE(Near(out.pixel(5, 95), Qt::black));
}

TEST_F(PictureOverlay, EditorCompositionDrawsTheLayersOfItsMode) {
  QImage border(100, 100, QImage::Format_ARGB32);
  border.fill(Qt::transparent);
  QPainter(&border).fillRect(0, 0, 10, 10, Qt::yellow);
  const QString edge = files_.Png("edge.png", border);
  const QString pictures =
      WritePictureOverlays({Item(files_.Png("g.png", Solid(10, 10, Qt::green)), 50, 50)});
  TextOverlayItem t;
  t.Text = "T";
  t.Left = 70;
  t.Top = 10;
  t.FontName = "DejaVu Sans";
  t.FontSize = 20;
  t.FromColor = t.ToColor = nv::clWhite;
  const QString texts = WriteTextOverlays({t});
  const QImage source = Solid(100, 100, Qt::black);
  struct Case {
    int mode;
    bool border, picture, text;
  };
  // Photo mode draws the border, the picture and the text; video mode draws only the text;
  // album-frame mode draws only the border.
  for (const Case& c : {Case{emPhoto, true, true, true}, Case{emVideo, false, false, true},
                        Case{emAlbumFrame, true, false, false}}) {
    QImage out;
    TTextSelection textSel;
    TEditorSelection sel;
    sel.TextIndex = 0;
    sel.Text = &textSel;
    EXPECT_TRUE(ComposeEditorOverlays(out, source, c.mode, edge, true, pictures, texts, 1.0, sel));
    EXPECT_EQ(!Near(out.pixel(5, 5), Qt::black, 0), c.border) << c.mode;
    EXPECT_EQ(!Near(out.pixel(55, 55), Qt::black, 0), c.picture) << c.mode;
    // The region x 65 to 99, y 0 to 39 holds the "T" placed at (70, 10), and TextBox.Left reports
    // 70 only when the text is drawn.
    EXPECT_EQ(Changed(out.copy(65, 0, 35, 40), Qt::black) != QRect(), c.text) << c.mode;
    EXPECT_EQ(textSel.TextBox.Left, c.text ? 70 : 0);
  }
  QImage out;
  // With no border file, the flag false and no texts, the call reports false and out equals the
  // source even though pictures are given.
  EXPECT_FALSE(ComposeEditorOverlays(out, source, emPhoto, QString(), false, pictures, QString(), 1.0));
  EXPECT_EQ(out, source);
}

}  // namespace
}  // namespace quill
