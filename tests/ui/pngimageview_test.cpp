/*
 * Tests a picture list that scales each added image to its set size, a view that takes that size
 * and paints the picture at its index, and the suite's dark skin.
 */
#include "platform/ui/pngimageview.h"
#include "platform/ui/skin.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace nv::ui;

namespace {

QImage Solid(QSize s, QColor c) {
  QImage img(s, QImage::Format_ARGB32);
  img.fill(c);
  return img;
}

// Reads what the view actually paints, by rendering it to an image.
QColor Shown(PngImageView& v, QPoint at) { return v.grab().toImage().pixelColor(at); }

}  // namespace

TEST(PngImageView, ShowsThePictureAtItsIndexAtTheListSize) {
  PngImageList list;
  list.SetSize(40, 30);
  EXPECT_EQ(list.Add(Solid({40, 30}, Qt::red)), 0);
  EXPECT_EQ(list.Add(Solid({10, 10}, Qt::green)), 1);  // scaled to the list's size
  // A null image is refused with -1 and not counted.
  EXPECT_EQ(list.Add(QImage()), -1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Picture(1).size(), QSize(40, 30));
  EXPECT_TRUE(list.Picture(2).isNull());
  EXPECT_TRUE(list.Picture(-1).isNull());

  PngImageView view;
  view.resize(5, 5);
  view.SetImageList(&list);
  view.SetImageIndex(1);
  // The earlier 5 by 5 size gives way to the list's size.
  EXPECT_EQ(view.size(), QSize(40, 30));
  EXPECT_EQ(Shown(view, {39, 29}), QColor(Qt::green));
  view.SetImageIndex(0);
  EXPECT_EQ(Shown(view, {0, 0}), QColor(Qt::red));
  // An index out of range shows nothing and does not fail.
  view.SetImageIndex(7);
  EXPECT_EQ(view.size(), QSize(40, 30));
  // Alpha 0 means nothing was painted.
  EXPECT_EQ(Shown(view, {0, 0}).alpha(), 0);
}

TEST(PngImageView, ClickNeedsALeftPressAndReleaseOverTheView) {
  PngImageList list;
  list.SetSize(20, 20);
  list.Add(Solid({20, 20}, Qt::blue));
  PngImageView view;
  view.SetImageList(&list);
  view.SetImageIndex(0);
  QSignalSpy clicks(&view, &PngImageView::Click);
  QSignalSpy downs(&view, &PngImageView::MouseDown);
  QTest::mouseClick(&view, Qt::LeftButton, {}, {5, 5});
  EXPECT_EQ(clicks.count(), 1);
  QTest::mouseClick(&view, Qt::RightButton, {}, {5, 5});
  EXPECT_EQ(clicks.count(), 1);
  QTest::mousePress(&view, Qt::LeftButton, {}, {5, 5});
  QTest::mouseRelease(&view, Qt::LeftButton, {}, {50, 50});  // released outside
  EXPECT_EQ(clicks.count(), 1);
  // MouseDown fires on each of the three presses, even the one released outside; the second is the
  // right click.
  EXPECT_EQ(downs.count(), 3);
  EXPECT_EQ(downs.at(1).at(0).value<Qt::MouseButton>(), Qt::RightButton);
}

TEST(Skin, DarkPaletteAndSheet) {
  ApplySuiteSkin(*qApp);
  EXPECT_FALSE(qApp->styleSheet().isEmpty());
  // Lightness runs 0 to 255: a dark window under light text.
  EXPECT_LT(qApp->palette().color(QPalette::Window).lightness(), 40);
  EXPECT_GT(qApp->palette().color(QPalette::WindowText).lightness(), 180);
}
