// The slide editor's arithmetic: preview panel, crop box, turned crops,
// show modes and times.
#include <gtest/gtest.h>

#include <QImage>

#include "Quill/editors/CropGeometry.h"
#include "Quill/render/filters.h"

namespace quill {
namespace {

TEST(EditorGeometry, PreviewPanelFitsThePicture) {
  struct Case {
    QSize picture, area;
    QRect panel;
  };
  // Wider worked: 1600 x 900 fills the 690 width, so the height is 690 * 900 / 1600 = 388 and the
  // top is (420 - 388) / 2 = 16; taller: 420 * 900 / 1600 = 236 wide, left (690 - 236) / 2 = 227;
  // a picture that already fits keeps its size and is centred at ((690 - 300) / 2, (420 - 200) /
  // 2); a 0 x 0 picture gets the whole area.
  const Case cases[] = {
      {{1600, 900}, {690, 420}, {0, 16, 690, 388}},  // wider: d = 32
      {{900, 1600}, {690, 420}, {227, 0, 236, 420}},  // taller
      {{300, 200}, {690, 420}, {195, 110, 300, 200}},  // fits: own size, centred
      {{0, 0}, {690, 420}, {0, 0, 690, 420}},  // not loaded yet
  };
  for (const Case& c : cases) EXPECT_EQ(PreviewPanelRect(c.picture, c.area), c.panel) << c.picture.width();
}

// Handles are numbered round the box from the top-left corner: 0 top-left, 1 left middle, 2
// bottom-left, 3 bottom middle, 4 bottom-right, 5 right middle, 6 top-right, 7 top middle.
TEST(EditorGeometry, HandlesAreHitOnTheirSixPixelSquares) {
  const TCropBox box{50, 20, 150, 80};
  EXPECT_EQ(HandleAt(box, {50, 20}), 0);
  // The square around a handle point reaches three pixels before it and two after, so 47 still
  // hits 50 but 53 does not.
  EXPECT_EQ(HandleAt(box, {47, 17}), 0);
  EXPECT_EQ(HandleAt(box, {53, 20}), -1);  // right edge of the square excluded
  EXPECT_EQ(HandleAt(box, {50, 50}), 1);
  EXPECT_EQ(HandleAt(box, {100, 80}), 3);
  EXPECT_EQ(HandleAt(box, {150, 50}), 5);
  EXPECT_EQ(HandleAt(box, {100, 20}), 7);
  EXPECT_EQ(HandleAt(box, {100, 50}), -1);
}

TEST(EditorGeometry, ResizeFollowsModeHandleMinimumAndBounds) {
  // Preview 200 x 100 of a 400 x 200 picture.
  struct Case {
    const char* what;
    int mode;
    bool lock;
    TCropBox start;
    int handle, dx, dy;
    TCropBox end;
    // The movement the resize reports taking. It equals the requested dx, dy even where the box is
    // clamped to the preview; only an aspect lock changes it.
    QPoint taken;
  };
  // clang-format off
  const Case cases[] = {
    {"free right edge one pixel", cmFree, false, {50, 20, 150, 80}, 5, -1, 0, {50, 20, 149, 80}, {-1, 0}},
    {"free top-left", cmFree, false, {50, 20, 150, 80}, 0, -10, -5, {40, 15, 150, 80}, {-10, -5}},
    {"free past the bottom right", cmFree, false, {50, 20, 150, 80}, 4, 100, 100, {50, 20, 200, 100}, {100, 100}},
    {"free past the top left", cmFree, false, {50, 20, 150, 80}, 0, -80, -30, {0, 0, 150, 80}, {-80, -30}},
    {"minimum, right handle", cmFree, false, {50, 20, 150, 80}, 5, -95, 0, {50, 20, 65, 80}, {-95, 0}},
    {"minimum, left handle", cmFree, false, {50, 20, 150, 80}, 0, 95, 0, {135, 20, 150, 80}, {95, 0}},
    {"minimum, bottom-left", cmFree, false, {50, 20, 150, 80}, 2, 0, -55, {50, 20, 150, 35}, {0, -55}},
    {"minimum, top-right", cmFree, false, {50, 20, 150, 80}, 6, 0, 55, {50, 65, 150, 80}, {0, 55}},
    {"square grows", cmSquare, false, {50, 20, 110, 80}, 4, 10, 0, {50, 20, 120, 90}, {10, 0}},
    {"square at the bottom", cmSquare, false, {50, 20, 110, 80}, 4, 30, 0, {50, 20, 130, 100}, {30, 0}},
    {"square at the right", cmSquare, false, {130, 20, 190, 80}, 5, 30, 0, {130, 20, 200, 90}, {30, 0}},
    {"square top-middle", cmSquare, false, {50, 20, 110, 80}, 7, 0, 10, {50, 30, 100, 80}, {0, 10}},
    {"output aspect width", cmOutputAspect, false, {50, 20, 150, 70}, 4, 20, 7, {50, 20, 170, 80}, {20, 7}},
    {"output aspect height", cmOutputAspect, false, {50, 20, 150, 70}, 3, 9, 10, {50, 20, 170, 80}, {9, 10}},
    {"output aspect left", cmOutputAspect, false, {50, 20, 150, 70}, 0, -20, 0, {30, 20, 150, 80}, {-20, 0}},
    {"picture aspect", cmPictureAspect, false, {50, 20, 150, 70}, 5, 20, 0, {50, 20, 170, 80}, {20, 0}},
    {"Shift, bottom-right", cmFree, true, {50, 20, 150, 70}, 4, 20, 3, {50, 20, 170, 80}, {20, 10}},
    {"Shift, bottom-middle", cmFree, true, {50, 20, 150, 70}, 3, 4, 10, {50, 20, 170, 80}, {20, 10}},
    {"Shift, top-left", cmFree, true, {50, 20, 150, 70}, 0, 20, 0, {70, 30, 150, 70}, {20, 10}},
    {"Shift beats square", cmSquare, true, {50, 20, 150, 70}, 4, 20, 0, {50, 20, 170, 80}, {20, 10}},
  };
  // clang-format on
  for (const Case& c : cases) {
    TCropDrag drag;
    drag.Mode = c.mode;
    drag.AspectLock = c.lock;
    // Both aspect sources are 2:1 here: the output rate and the 400 x 200 picture. The preview is
    // half the picture, so box pixels double into picture values.
    drag.OutputRate = 2.0;
    drag.Picture = {400, 200};
    drag.Preview = {200, 100};
    TCropBox box = c.start;
    // The minimum cases show a 15 pixel floor: the right edge dragged 95 left from 150 stops at
    // 65, not 55. In square mode a growth past the bottom or right stops at the bound, e.g. 60 +
    // 30 becomes 80 x 80 at bottom 100. With the lock the box keeps its own 2:1 proportion, so a
    // 20 pixel widening takes 10 in height, even in square mode.
    const QPoint taken = ResizeCropBox(box, c.handle, c.dx, c.dy, drag);
    EXPECT_EQ(box, c.end) << c.what << ": " << box.L << "," << box.T << "," << box.R << "," << box.B;
    EXPECT_EQ(taken, c.taken) << c.what;
  }
}

// Asserts nothing about the first three calls: the test passes as long as a zero picture, a zero
// rate and empty sizes return without dividing by zero.
TEST(EditorGeometry, ResizeWithoutAPictureDividesByNothing) {
  TCropDrag drag;
  drag.AspectLock = true;  // k from a 0 x 0 picture
  TCropBox box{0, 0, 20, 20};
  ResizeCropBox(box, 3, 0, 5, drag);
  drag.AspectLock = false;
  drag.Mode = cmOutputAspect;  // rate 0
  ResizeCropBox(box, 7, 0, 5, drag);
  TCropBox init;
  TCropValues values;
  InitCropFrame(cmOutputAspect, {}, {}, 0, 0, &init, &values);
  // A zero scale yields an empty box whatever the values.
  EXPECT_EQ(CropBoxFromValues({10, 10, 10, 10}, 0), TCropBox{});
}

TEST(EditorGeometry, MovedBoxStaysInsideWithItsSize) {
  struct Case {
    int dx, dy;
    TCropBox end;
  };
  // The box keeps its 100 x 60 size and is pushed back inside 200 x 100: moved 100 right and 50 up
  // it would sit at 150..250 x -30..30, so it ends at 100..200 x 0..60.
  const Case cases[] = {
      {100, -50, {100, 0, 200, 60}}, {-90, 60, {0, 40, 100, 100}}, {5, 5, {55, 25, 155, 85}}};
  for (const Case& c : cases) {
    TCropBox box{50, 20, 150, 80};
    MoveCropBox(box, c.dx, c.dy, {200, 100});
    EXPECT_EQ(box, c.end) << c.dx << "," << c.dy;
  }
}

TEST(EditorGeometry, ModesStartWithTheirBoxAndEdits) {
  struct Case {
    int mode;
    TCropBox box;
    TCropValues values;
  };
  // Output aspect: full height 100 and width 100 * 16 / 9 = 178, centred at (200 - 178) / 2 = 11.
  // Square: 100 x 100, centred. Free and picture aspect: an 80 % box inset by 10 %. Values are the
  // box times the scale of 2.
  const Case cases[] = {
      {cmOutputAspect, {11, 0, 189, 100}, {22, 0, 356, 200}},
      {cmSquare, {50, 0, 150, 100}, {100, 0, 200, 200}},
      {cmFree, {20, 10, 180, 90}, {40, 20, 320, 160}},
      {cmPictureAspect, {20, 10, 180, 90}, {40, 20, 320, 160}},
  };
  for (const Case& c : cases) {
    TCropBox box;
    TCropValues values;
    InitCropFrame(c.mode, {200, 100}, {400, 200}, 16.0 / 9, 2.0, &box, &values);
    EXPECT_EQ(box, c.box) << c.mode;
    EXPECT_EQ(values, c.values) << c.mode;
    EXPECT_EQ(CropBoxFromValues(CropValuesFromBox(box, 2.0), 2.0), box) << c.mode;
  }
}

// A crop chosen on the turned picture takes the same pixels from the file as
// the making run does (crop first, then the turn).
TEST(EditorGeometry, TurnedCropTakesTheRegionShown) {
  QImage source(6, 4, QImage::Format_RGB32);
  // Each pixel gets a distinct colour from its x and y, so any misplaced pixel fails the
  // comparison.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) source.setPixel(x, y, qRgb(x * 40, y * 60, 7));
  for (int angle : {0, 90, 180, 270}) {
    QImage turned;
    RotateByAngle(turned, source, angle);
    const TCropValues shown{1, 1, 3, 2};
    // Maps the crop chosen on the turned picture back to a rectangle of the unturned source.
    const TCropValues crop = CropToSource(shown, angle, source.size());
    QImage fromFile;
    // Cropping the source first and then turning must equal turning first and cropping what is
    // shown. The & 0xffffff mask compares colours only.
    RotateByAngle(fromFile, source.copy(int(crop.X), int(crop.Y), int(crop.W), int(crop.H)), angle);
    const QImage onScreen = turned.copy(1, 1, 3, 2);
    ASSERT_EQ(fromFile.size(), onScreen.size()) << angle;
    for (int y = 0; y < onScreen.height(); ++y)
      for (int x = 0; x < onScreen.width(); ++x)
        EXPECT_EQ(fromFile.pixel(x, y) & 0xffffff, onScreen.pixel(x, y) & 0xffffff)
            << angle << " " << x << "," << y;
    EXPECT_EQ(CropFromSource(crop, angle, source.size()), shown) << angle;
  }
}

TEST(EditorGeometry, ShowModesRoundTripAndClamp) {
  for (int item = 0; item < kShowModeCount; ++item) {
    // Direction starts at 4 so that item 0, which keeps the stored direction, still maps back to
    // 0.
    uint8_t pushPull = 0, direction = 4;
    ShowModeToRecord(item, pushPull, direction);
    EXPECT_EQ(ShowModeIndex(pushPull, direction), item);
  }
  struct Case {
    int pushPull, direction, item;
  };
  // Push-pull 2 gives items 1..9 from direction 0..8, push-pull 1 gives 10..18, and push-pull 3
  // gives 19..26 from direction 1..8. Directions out of range clamp to the nearest end, and an
  // unknown push-pull reads as item 0.
  const Case loads[] = {{0, 5, 0},  {2, 0, 1},  {2, 8, 9}, {1, 0, 10},   {1, 8, 18}, {3, 1, 19},
                        {3, 8, 26}, {3, 0, 19}, {2, 9, 9}, {1, 200, 18}, {7, 1, 0}};
  for (const Case& c : loads)
    EXPECT_EQ(ShowModeIndex(c.pushPull, c.direction), c.item) << c.pushPull << "/" << c.direction;

  uint8_t pushPull = 2, direction = 5;
  ShowModeToRecord(0, pushPull, direction);  // static keeps the direction
  EXPECT_EQ(pushPull, 0);
  EXPECT_EQ(direction, 5);
  // An item past the last clamps to the last: push-pull 3, direction 8.
  ShowModeToRecord(40, pushPull, direction);
  EXPECT_EQ(pushPull, 3);
  EXPECT_EQ(direction, 8);
}

TEST(EditorGeometry, TimesAreStoredInMicroseconds) {
  EXPECT_EQ(SecondsToMicro(2.3), 2300000);
  // 2.3 and 0.2 seconds have no exact binary form, yet they must land on exact microseconds; 1000
  // s gives 1e9, which still fits a 32-bit int.
  EXPECT_EQ(SecondsToMicro(0.2), 200000);
  EXPECT_EQ(SecondsToMicro(1000), 1000000000);
  EXPECT_EQ(SecondsToMicro(MicroToSeconds(2300000)), 2300000);
}

}  // namespace
}  // namespace quill
