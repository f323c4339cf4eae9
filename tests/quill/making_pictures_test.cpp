// Slide motion and picture preparation: where pictures stand, which part of
// them each motion shows, and what the loaders make of real files.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include "Quill/making/FrameComposer.h"
#include "Quill/making/PicturePrep.h"
#include "Quill/making/SlideMotion.h"
#include "Quill/render/overlaycommon.h"
#include "platform/gfx/picturefile.h"
#include "tests/common/oriented_jpeg.h"

using namespace quill;

namespace {

// The rectangle of the pixels that hold picture (fourth byte not zero).
QRect Covered(const nv::TBitmap& b) {
  QRect r;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) >> 24) r |= QRect(x, y, 1, 1);
  return r;
}

// The ARGB32 format and the default white give an opaque picture, so every pixel drawn from it has
// a nonzero top byte and counts for Covered.
QImage Solid(int w, int h, QColor c = Qt::white) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(c);
  return img;
}

// EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's fatal assertions can only be used in
// functions that return void; a failed save is reported and the path is still returned.
QString Save(const QTemporaryDir& dir, const QString& name, const QImage& img) {
  const QString path = dir.filePath(name);
  EXPECT_TRUE(img.save(path));
  return path;
}

}  // namespace

// Worked cases: 640x480 in 1280x720 without enlarging is centred at ((1280-640)/2, (720-480)/2) =
// (320, 120); enlarged, it scales by 720/480 = 1.5 to 960x720 at x = 160; 1001 wide scaled to 1080
// high gives 1081 and keeps x = 420.
TEST(SlideMotion, PlacementOfSmallAndLargePictures) {
  EXPECT_EQ(PlacementRect({640, 480}, {1280, 720}, false), QRectF(320, 120, 640, 480));
  EXPECT_EQ(PlacementRect({640, 480}, {1280, 720}, true), QRectF(160, 0, 960, 720));
  EXPECT_EQ(PlacementRect({1000, 1000}, {1920, 1080}, true), QRectF(420, 0, 1080, 1080));
  EXPECT_EQ(PlacementRect({1001, 1000}, {1920, 1080}, true), QRectF(420, 0, 1081, 1080));
  // The rectangle written as (110, 0) moved by (-110, 110) is (0, 110): the 500 high picture is
  // centred with (720-500)/2 = 110 above it.
  EXPECT_EQ(PlacementRect({1280, 500}, {1280, 720}, false), QRectF(110, 0, 1280, 500).translated(-110, 110));
}

// The expected DisplayZoomRatio values fit 0.02 + 0.1 * step / total when the first argument is
// true and 0.1 * step / total when it is false, for example 0.02 + 0.1 * 50 / 100 = 0.07.
TEST(SlideMotion, ZoomCropRatiosAndHeldPoints) {
  struct Case {
    double r, want;
  } ratios[] = {
      {TransitionZoomRatio(true, 7, 0, 1), 0.1},  // a prepared slide
      {TransitionZoomRatio(true, 0, 25, 3), 0.0},
      {TransitionZoomRatio(false, 0, 25, 3), 0.1},
      {TransitionZoomRatio(false, 25, 25, 3), 0.1 + 1.0 / 30},
      {DisplayZoomRatio(true, 100, 100), 0.12},
      {DisplayZoomRatio(true, 50, 100), 0.07},
      {DisplayZoomRatio(false, 0, 100), 0.0},
      {DisplayZoomRatio(false, 100, 100), 0.1},
  };
  // A tolerance is needed because cases such as 0.1 + 1.0 / 30 come out of floating point
  // arithmetic.
  for (const Case& c : ratios) EXPECT_NEAR(c.r, c.want, 1e-12);
  // A ratio of 0.07 keeps 93%, that is 930x744, and position 4 centres it at ((1000-930)/2,
  // (800-744)/2) = (35, 28); position 0 is the top left corner and position 2 the opposite corner
  // (100, 80).
  EXPECT_EQ(ZoomSource({1000, 800}, 0.07, 4), QRectF(35, 28, 930, 744));
  EXPECT_EQ(ZoomSource({1000, 800}, 0.1, 0), QRectF(0, 0, 900, 720));
  EXPECT_EQ(ZoomSource({1000, 800}, 0.1, 2), QRectF(100, 80, 900, 720));
  // A position outside the known ones gives the same window as position 0.
  EXPECT_EQ(ZoomSource({1000, 800}, 0.1, 99), ZoomSource({1000, 800}, 0.1, 0));
}

TEST(SlideMotion, PanWindowInDisplayAndTransition) {
  // The 900x720 window can slide 100 pixels across; with direction 2 at display step 50 of 100 it
  // stands halfway at x = 50, vertically centred at y = 40.
  EXPECT_EQ(PanSource({1000, 800}, 100, 25, false, 2, 50), QRectF(50, 40, 900, 720));
  EXPECT_EQ(PanSource({1000, 800}, 100, 25, false, 2, 100), QRectF(100, 40, 900, 720));
  // The last transition step, 25 of 25, lands on the window of the first display step, so the
  // motion has no jump where the transition hands over.
  EXPECT_EQ(PanSource({1000, 800}, 100, 25, true, 2, 25), PanSource({1000, 800}, 100, 25, false, 2, 0));
  // During the transition with direction 8 the window starts 20 pixels above the picture, outside
  // its pixels.
  EXPECT_EQ(PanSource({1000, 800}, 100, 25, true, 8, 0).y(), -20.0);
  // Drawn: during the transition a black band at the left that the display never shows.
  const QImage pic = Solid(1000, 800);
  TMotionContext c;
  c.Source = &pic;
  c.FrameWidth = 1000;
  c.FrameHeight = 800;
  c.PictureRepeats = 100;
  c.EffectRepeats = 25;
  nv::TBitmap frame(1000, 800);
  // The transition's first step leaves an undrawn (zero alpha) band on the left, checked at x = 5,
  // while the right side is drawn.
  DrawPanStep(c, frame, 100, true, 2, 0);
  EXPECT_EQ(frame.Pixel(5, 400) >> 24, 0u);
  EXPECT_NE(frame.Pixel(990, 400) >> 24, 0u);
  // At the end of the display, for each of the eight directions, the window lies inside the
  // picture, so the whole frame is covered.
  for (int dir = 1; dir <= 8; ++dir) {
    DrawPanStep(c, frame, 100, false, dir, 100);
    EXPECT_EQ(Covered(frame), QRect(0, 0, 1000, 800)) << "direction " << dir;
  }
}

TEST(SlideMotion, SmallPictureMovesInsideItsOwnRectangle) {
  const QImage pic = Solid(640, 480);
  TMotionContext c;
  c.Source = &pic;
  c.FrameWidth = 1280;
  c.FrameHeight = 720;
  c.PictureRepeats = 75;
  c.EnlargeSmallPictures = false;
  nv::TBitmap frame(1280, 720);
  // With enlarging off the zoom stays within the picture's own placement (320, 120, 640, 480);
  // with it on, within the 960x720 placement, matching PlacementRect's results.
  DrawDisplayZoom(c, true, frame, 40, 75, 4);
  EXPECT_EQ(Covered(frame), QRect(320, 120, 640, 480));
  c.EnlargeSmallPictures = true;
  DrawDisplayZoom(c, true, frame, 40, 75, 4);
  EXPECT_EQ(Covered(frame), QRect(160, 0, 960, 720));
}

TEST(PicturePrep, SizeCapInWholePercent) {
  struct Case {
    int w, h, percent, cw, ch;
  } cases[] = {
      {4000, 3000, 100, 4000, 3000}, {4001, 3000, 99, 3960, 2970},  {6000, 4000, 66, 3960, 2640},
      {2000, 3500, 85, 1700, 2974},  {5000, 5000, 100, 5000, 5000}, {8000, 6000, 50, 4000, 3000},
  };
  // The capped size follows the whole percent and not the exact ratio: 6000 * 0.66 = 3960 and 4000
  // * 0.66 = 2640.
  for (const Case& c : cases) {
    const TCap cap = CapSize({c.w, c.h});
    EXPECT_EQ(cap.Percent, c.percent) << c.w << "x" << c.h;
    EXPECT_EQ(cap.Size, QSize(c.cw, c.ch)) << c.w << "x" << c.h;
  }
}

TEST(PicturePrep, LetterboxCropAndHeaderPictures) {
  QTemporaryDir dir;
  const QString tall = Save(dir, "a.png", Solid(1600, 1200));
  const QString wide = Save(dir, "b.png", Solid(1920, 800));
  QStringList reports;
  // Letterbox: 1600x1200 fits 720 high as 960x720 at x = 160; 1920x800 fits 1280 wide as 1280x533
  // (800 * 1280 / 1920 = 533.3), centred at y = 93.
  EXPECT_EQ(Covered(GetBitmap({}, tall, {}, 1, {1280, 720}, &reports)), QRect(160, 0, 960, 720));
  EXPECT_EQ(Covered(GetBitmap({}, wide, {}, 1, {1280, 720}, &reports)), QRect(0, 93, 1280, 533));
  const QString big = Save(dir, "c.png", Solid(6000, 4000));
  // With the crop on, the result takes the crop's 800x600 size; no frame size is given here.
  const nv::TBitmap crop = GetBitmap({}, big, TCrop{true, 100, 50, 800, 600}, 0, {}, &reports);
  EXPECT_EQ(QSize(crop.Width(), crop.Height()), QSize(800, 600));
  // With a zero size the header picture comes out at the capped size, the same 3960x2640 CapSize
  // gives for 6000x4000.
  const nv::TBitmap header = LoadImage(big, 0, 0, 0, nullptr, &reports);
  EXPECT_EQ(QSize(header.Width(), header.Height()), QSize(3960, 2640));
  const nv::TBitmap stretched = LoadImage(tall, 1280, 720, 0, nullptr, &reports);
  EXPECT_EQ(Covered(stretched), QRect(0, 0, 1280, 720));  // the shape is not kept
  EXPECT_TRUE(reports.isEmpty());
  // Missing or unreadable: black at the asked size, one message each.
  const QString broken = dir.filePath("d.jpg");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  // An unreadable file still yields a bitmap of the asked size, with every pixel at zero alpha.
  const nv::TBitmap black = LoadImage(broken, 320, 240, 1, nullptr, &reports);
  EXPECT_EQ(QSize(black.Width(), black.Height()), QSize(320, 240));
  EXPECT_TRUE(Covered(black).isEmpty());
  GetBitmap({}, dir.filePath("none.png"), {}, 0, {64, 64}, &reports);
  // Exactly one report for each failed file, in the order of the calls; the earlier successful
  // loads added none.
  ASSERT_EQ(reports.size(), 2);
  EXPECT_TRUE(reports[0].contains("d.jpg") && reports[0].startsWith(QString::fromUtf8("读取文件")));
  EXPECT_TRUE(reports[1].contains("none.png"));
}

TEST(PicturePrep, EveryReaderTurnsPhotosUpright) {
  // A portrait picture stored each way a camera may store it: every reader
  // gives it upright, the size probe included, also when decoded smaller.
  QTemporaryDir dir;
  const QImage upright = fixture::Quarters(120, 180);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const QString file = dir.filePath(QString("o%1.jpg").arg(orientation));
    ASSERT_TRUE(fixture::WriteOrientedJpeg(file, upright, orientation));
    // The size probe reports the upright 120x180 although the stored pixels may be turned;
    // QuartersUpright returns an empty text when the quarters stand as in the original.
    EXPECT_EQ(nv::PictureFileSize(file), QSize(120, 180));
    QStringList reports;
    const QImage read = ReadPicture(file, &reports);
    EXPECT_EQ(read.size(), QSize(120, 180));
    EXPECT_EQ(fixture::QuartersUpright(read), "");
    const QImage small = nv::ReadPictureFile(file, QSize(40, 60));
    EXPECT_EQ(small.size(), QSize(40, 60));
    EXPECT_EQ(fixture::QuartersUpright(small), "");
    EXPECT_EQ(fixture::QuartersUpright(LoadOverlayPicture(file, {})), "");
    // The preview's letterbox into a landscape frame: upright in the middle.
    const QImage boxed = GetBitmap({}, file, {}, 1, {320, 180}, &reports).ToQImage(true);
    EXPECT_EQ(fixture::QuartersUpright(boxed, QRect(100, 0, 120, 180)), "");
    EXPECT_TRUE(reports.isEmpty());
  }
}

TEST(PicturePrep, AlbumPicturesLeaveOutWhatIsMissing) {
  QTemporaryDir dir;
  const QString a = Save(dir, "a.png", Solid(64, 32, Qt::red));
  const QString b = Save(dir, "b.png", Solid(16, 16, Qt::blue));
  // Four entries separated by "|%|": a kept one, one whose file is gone, one with a leading 0, and
  // a kept one.
  const QString logos = "|%|1&" + a + "|&|10|&|10" + "|%|1&" + dir.filePath("gone.png") + "|&|0" + "|%|0&" +
                        a + "|&|1" + "|%|1&" + b + "|&|5";
  std::vector<QImage> images;
  QStringList reports;
  const QString kept = LoadLogoImages(logos, images, &reports);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].width(), 64);
  EXPECT_EQ(images[1].width(), 16);
  // The kept text is rebuilt from the loaded entries only, with their fields unchanged; the
  // missing file gives the one report, and the entry with the leading 0 is left out without a
  // report.
  EXPECT_EQ(kept, "|%|1&" + a + "|&|10|&|10" + "|%|1&" + b + "|&|5");
  EXPECT_EQ(reports.size(), 1);
  nv::TBitmap bg;
  // A failed background load still sizes the bitmap to 320x240; a successful one stretches 64x32
  // over the whole frame.
  EXPECT_FALSE(LoadBGImage(dir.filePath("gone.png"), 320, 240, bg, &reports));
  EXPECT_EQ(QSize(bg.Width(), bg.Height()), QSize(320, 240));
  EXPECT_TRUE(LoadBGImage(a, 320, 240, bg, &reports));
  EXPECT_EQ(Covered(bg), QRect(0, 0, 320, 240));
  QImage frame = Solid(8, 8);
  // An empty name fails and empties the image passed in.
  EXPECT_FALSE(LoadFrameImage("", frame, &reports));
  EXPECT_TRUE(frame.isNull());
}

// A video slide's frame: its display shape first, then the crop the dialog
// set (in display pixels), then the turn.
TEST(PicturePrep, AVideoFrameIsShapedCroppedAndTurnedAsItsDialogSays) {
  QImage frame(200, 100, QImage::Format_RGB32);  // quadrants red, blue / green, yellow
  const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0),
             yellow = qRgb(255, 255, 0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      frame.setPixel(x, y, y < 50 ? (x < 100 ? red : blue) : (x < 100 ? green : yellow));
  // The first field of TVideoLook is the display shape: with 1.0 the 200x100 frame is shown
  // 200x200, with 2.0 it stays 200x100, so the crop rectangles are in those pixels.
  struct Case {
    const char* name;
    TVideoLook look;
    QSize size;
    QRgb topLeft, topRight, bottomLeft;
  } cases[] = {
      {"as stored", {}, {200, 100}, red, blue, green},
      {"square pixels shown square", {1.0, {}, 0}, {200, 200}, red, blue, green},
      {"crop", {2.0, {true, 0, 0, 100, 50}, 0}, {100, 50}, red, red, red},
      {"crop mode off", {2.0, {false, 0, 0, 100, 50}, 0}, {200, 100}, red, blue, green},
      {"right", {2.0, {}, 1}, {100, 200}, green, red, yellow},
      {"left", {2.0, {}, 2}, {100, 200}, blue, yellow, red},
      {"180", {2.0, {}, 3}, {200, 100}, yellow, green, blue},
      {"crop then right", {2.0, {true, 100, 0, 100, 100}, 1}, {100, 100}, yellow, blue, yellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage out = ShapeVideoFrame(frame, c.look);
    ASSERT_EQ(out.size(), c.size);
    const int w = out.width(), h = out.height();
    // The samples sit at the centre of each quadrant, away from the borders where scaling may
    // blend colours.
    EXPECT_EQ(out.pixel(w / 4, h / 4), c.topLeft);
    EXPECT_EQ(out.pixel(3 * w / 4, h / 4), c.topRight);
    EXPECT_EQ(out.pixel(w / 4, 3 * h / 4), c.bottomLeft);
  }
}

TEST(FrameComposerDrawing, FitPictureToFrame) {
  nv::TBitmap frame(1280, 720);
  // A 400x300 picture without enlarging is centred at ((1280-400)/2, (720-300)/2) = (440, 210).
  TFrameComposer::FitPictureToFrame(frame, Solid(400, 300), false);
  EXPECT_EQ(Covered(frame), QRect(440, 210, 400, 300));
  // The frame is cleared between draws, because Covered would otherwise also count the earlier
  // picture.
  frame.Fill(0);
  TFrameComposer::FitPictureToFrame(frame, Solid(400, 300), true);
  EXPECT_EQ(Covered(frame), QRect(160, 0, 960, 720));
  frame.Fill(0);
  // 3000x1000 fits 1280 wide as 1280x426 (1000 * 1280 / 3000 = 426.7), centred at y = 147.
  TFrameComposer::FitPictureToFrame(frame, Solid(3000, 1000), true);
  EXPECT_EQ(Covered(frame), QRect(0, 147, 1280, 426));
}
