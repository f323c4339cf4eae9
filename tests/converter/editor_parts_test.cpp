// The output settings editor's parts without a window: time fields, the clip
// list and its markers, the crop rectangle and the crop shading.
#include <gtest/gtest.h>

#include <vector>

#include "converter/core/EditorParts.h"
#include "converter/core/OverlayWindows.h"
#include "converter/core/Probe.h"

using namespace zentor;

TEST(EditorTimes, TextsAndFields) {
  EXPECT_EQ(FormatTimestamp(3723004000LL), "01:02:03.004");
  int64_t us = 0;
  ASSERT_TRUE(ReadTimeField("01:02:03.004", &us));
  EXPECT_EQ(us, 3723004000LL);
  // 100 hours and more, beyond 2^31 µs.
  ASSERT_TRUE(ReadTimeField(FormatTimestamp(360000000000LL + 5000), &us));
  EXPECT_EQ(us, 360000005000LL);
  // Partly typed texts are refused rather than read as 1 µs.
  for (const char* bad : {"", "0a:00:00.000", "01:02:0 .000", "01:02:03.", "01:02", "00:61:00.000"})
    EXPECT_FALSE(ReadTimeField(bad, &us)) << bad;
}

TEST(EditorClips, CaptionsTitlesAndTypedClamps) {
  const QString c = ClipCaption(1000000, 3500000);
  EXPECT_EQ(c, "00:00:01.000-00:00:03.500");
  int64_t s = 0, e = 0;
  ASSERT_TRUE(ReadClipCaption(c, &s, &e));
  EXPECT_EQ(s, 1000000);
  EXPECT_EQ(e, 3500000);
  EXPECT_FALSE(ReadClipCaption("00:00:01.000", &s, &e));
  EXPECT_EQ(ClipTitles("Clip", 2), (QStringList{"Clip 1", "Clip 2"}));
  EXPECT_EQ(ClampTypedEnd(5000000, 2000000), 6000000);
  EXPECT_EQ(ClampTypedStart(5000000, 2000000), 1000000);
  EXPECT_EQ(ClampTypedStart(5000000, 500000), 0);  // never before the file
  EXPECT_EQ(ClampTypedStart(1000000, 2000000), 1000000);
}

TEST(EditorClips, MarkerPositionsAndDragClamps) {
  EXPECT_EQ(StartMarkerLeft(0, 100), -1);
  EXPECT_EQ(EndMarkerLeft(100000000, 100), 467);
  EXPECT_EQ(StartMarkerLeft(25000000, 100), 114);  // round(0.25*459+3)-4
  // A file under a second: no division by a zero maximum, markers home.
  EXPECT_EQ(StartMarkerLeft(500000, 0), -1);
  EXPECT_EQ(EndMarkerLeft(500000, 0), 467);
  // Start dragged far right stops a marker width before the end marker.
  EXPECT_EQ(DragStartMarker(600, 2, 467), 458);
  EXPECT_EQ(DragStartMarker(600, 2, 300), 291);
  EXPECT_EQ(DragStartMarker(2, 2, 467), -1);
  EXPECT_EQ(DragEndMarker(2, 2, -1), 8);
  EXPECT_EQ(DragEndMarker(100, 2, 200), 209);
}

TEST(EditorCrop, HitZonesAndDrags) {
  struct Case {
    int x, y, zone;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 1},
                                         {50, 3, 2},
                                         {99, 0, 3},
                                         {98, 40, 4},
                                         {100, 80, 5},
                                         {50, 78, 6},
                                         {3, 80, 7},
                                         {3, 40, 8},
                                         {50, 40, 9},
                                         {120, 40, 0}})
    EXPECT_EQ(CropHitZone(c.x, c.y, 100, 80), c.zone) << c.x << "," << c.y;
  const QRect video(10, 10, 320, 180);
  // Bottom-right drag below the minimum stops at exactly 30.
  EXPECT_EQ(CropDrag(QRect(20, 20, 100, 100), 5, 5, 5, 0, 0, video).size(), QSize(30, 30));
  // Top-left drag that would leave less than 30 keeps the last size.
  EXPECT_EQ(CropDrag(QRect(20, 20, 100, 100), 1, 90, 90, 0, 0, video), QRect(20, 20, 100, 100));
  // A move never leaves the picture.
  EXPECT_EQ(CropDrag(QRect(20, 20, 100, 100), 9, 900, 900, 0, 0, video).bottomRight(), video.bottomRight());
  EXPECT_EQ(CropScreenRect(QRect(0, 0, 320, 180), 640, 360, 10, 20, 40, 60), QRect(20, 5, 270, 165));
  // The file's edges on the turned preview (top, bottom, left, right), and
  // back: a drag on the turned picture lands on the file's edges.
  const TCropEdges file{1, 2, 3, 4};
  EXPECT_EQ(TurnedCropEdges(file, 0), file);
  EXPECT_EQ(TurnedCropEdges(file, 1), (TCropEdges{3, 4, 2, 1}));  // clockwise: its left on top
  EXPECT_EQ(TurnedCropEdges(file, 2), (TCropEdges{4, 3, 1, 2}));  // counter-clockwise: its top on the left
  for (int rotation : {0, 1, 2}) EXPECT_EQ(FileCropEdges(TurnedCropEdges(file, rotation), rotation), file);
  EXPECT_EQ(FlippedCropEdges(file, true, false), (TCropEdges{2, 1, 3, 4}));
  EXPECT_EQ(FlippedCropEdges(file, false, true), (TCropEdges{1, 2, 4, 3}));
}

TEST(EditorCrop, AdjustPlaneValues) {
  struct Case {
    int in, brightness, out;
  };
  for (const Case& c : std::vector<Case>{
           {100, 30, 176}, {100, 60, 252}, {100, 70, 255}, {200, 30, 255}, {100, 0, 99}, {0, -100, 0}}) {
    uint8_t v = uint8_t(c.in);
    AdjustPlaneInPlace(&v, 1, 1, 1, c.brightness, 0);
    EXPECT_EQ(v, c.out) << c.in << " b" << c.brightness;
  }
  for (const auto& [w, m] : std::vector<std::pair<int, int>>{{640, 6}, {1000, 8}, {1280, 10}, {600, 4}})
    EXPECT_EQ(CropHandleSize(w), m);
}

TEST(EditorCrop, ShadingStaysInsideThePicture) {
  const int w = 64, h = 48, stride = 80;  // padded rows: the padding must stay untouched
  std::vector<uint8_t> plane(size_t(stride) * h + 16, 100);
  // A rectangle partly outside the picture.
  ShadeCrop(plane.data(), stride, w, h, QRect(40, -10, 60, 40));
  for (int y = 0; y < h; ++y)
    for (int x = w; x < stride; ++x) ASSERT_EQ(plane[size_t(y) * stride + x], 100) << x << "," << y;
  for (size_t i = size_t(stride) * h; i < plane.size(); ++i) ASSERT_EQ(plane[i], 100);
  EXPECT_EQ(plane[size_t(40) * stride + 5], 176);  // outside: lightened
  EXPECT_EQ(plane[size_t(10) * stride + 41], 252);  // the frame's left line
  EXPECT_EQ(plane[size_t(20) * stride + 50], 100);  // inside untouched
}

// The overlay rectangles over the preview and the video pixels they stand for.
TEST(EditorOverlays, ScreenAndVideoPixels) {
  const QRect video(100, 20, 400, 300);  // a 1280 x 720 picture shown 400 x 300
  const QSize frame(1280, 720);
  struct Case {
    QPoint v, screen;
    bool back;  // the screen point reads back as the same video pixel
  };
  for (const Case& c :
       {Case{{0, 0}, {100, 20}, true}, Case{{1280, 720}, {500, 320}, true},
        Case{{640, 360}, {300, 170}, true}, Case{{8, 0}, {102, 20}, false},  // 2.5 rounds to the even 2
        Case{{24, 0}, {108, 20}, false}}) {  // 7.5 to 8
    EXPECT_EQ(OverlayScreenPos(video, frame, c.v.x(), c.v.y()), c.screen) << c.v.x();
    if (c.back) {
      EXPECT_EQ(OverlayVideoPos(video, frame, c.screen), c.v) << c.v.x();
    }
  }
  EXPECT_EQ(OverlayVideoPos(video, frame, QPoint(102, 21)), QPoint(6, 2));  // 6.4 and 2.4
  // Left of and above the picture the values are negative, as dropped.
  EXPECT_EQ(OverlayVideoPos(video, frame, QPoint(90, 10)), QPoint(-32, -24));
  EXPECT_EQ(OverlayScreenSize(video, frame, QSize(40, 30)), QSize(12, 12));  // 12.5 truncated
  // Nothing known yet: no division by a zero size.
  EXPECT_EQ(OverlayScreenPos(video, QSize(), 5, 5), video.topLeft());
  EXPECT_EQ(OverlayVideoPos(QRect(), frame, QPoint(5, 5)), QPoint());
  EXPECT_TRUE(OverlayScreenSize(video, QSize(), QSize(40, 30)).isEmpty());
}
