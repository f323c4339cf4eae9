// What the slide editor reads from and writes into a slide, and the work
// picture the making run then draws.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "Quill/core/MyRec.h"
#include "Quill/editors/SlideEdits.h"
#include "Quill/making/PicturePrep.h"
#include "Quill/making/WorkPicture.h"

namespace quill {
namespace {

TEST(EditorBridge, RequestNumbersChooseModeAndSlide) {
  struct Case {
    int id, mode, slide;
  };
  const Case cases[] = {{9999999 + 2, edDescription, 2},
                        {9999999, edDescription, 0},
                        {999999, edAlbumFrame, 0},
                        {5000000, edAlbumFrame, 0},
                        {3, edSlide, 3},
                        {0, edSlide, 0}};
  for (const Case& c : cases) {
    const TEditRequest r = DecodeEditRequest(c.id);
    EXPECT_EQ(r.Mode, c.mode) << c.id;
    EXPECT_EQ(r.Slide, c.slide) << c.id;
  }
}

TEST(EditorBridge, ValuesGoBackIntoTheRecordByMode) {
  TMyRec r;
  r.TransitionID = 52;
  r.PushPullLen = 3;
  r.LenDirection = 0;  // a pan without direction stays a pan
  r.PictureDelay = 2300000;
  r.TransitionDelay = 1000000;
  r.Rotate = 270;
  r.ImageEfect = 4;
  r.FlipVertical = true;
  r.CutImageMode = 2;
  r.CutX = 10, r.CutY = 20, r.CutWidth = 100, r.CutHeight = 100;
  r.AddTexts = QStringLiteral("|%|1&Hi|&|10&10&Tahoma&40&3&65280&65535&1&0&100&0&0&0&0&4&50");
  r.VideoAddTexts = QStringLiteral("desc");

  TSlideEdits e = LoadSlideEdits(r);
  EXPECT_EQ(e.Transition, 51);
  EXPECT_EQ(e.ShowMode, 19);
  EXPECT_DOUBLE_EQ(e.PictureSeconds, 2.3);
  EXPECT_TRUE(e.CropOn);

  TMyRec written = r;
  WriteSlideEdits(e, edSlide, written);
  EXPECT_EQ(written.TransitionID, 52);
  EXPECT_EQ(written.PushPullLen, 3);
  EXPECT_EQ(written.LenDirection, 1);
  EXPECT_EQ(written.PictureDelay, 2300000);
  EXPECT_EQ(written.Rotate, 270);
  EXPECT_EQ(written.ImageEfect, 4);
  EXPECT_EQ(written.CutImageMode, 2);
  EXPECT_EQ(LoadSlideEdits(written), e);

  // The description editor writes its texts only.
  e.Texts = QStringLiteral("new");
  e.Rotation = 0;
  TMyRec described = r;
  WriteSlideEdits(e, edDescription, described);
  EXPECT_EQ(described.VideoAddTexts, QStringLiteral("new"));
  EXPECT_EQ(described.AddTexts, r.AddTexts);
  EXPECT_EQ(described.Rotate, 270);

  // A crop taken off writes -1.
  e.CropOn = false;
  WriteSlideEdits(e, edSlide, written);
  EXPECT_EQ(written.CutImageMode, -1);
}

// Quadrants: red top left, blue top right, green bottom left, yellow bottom right.
QImage Quadrants(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(0, 0, w / 2, h / 2, Qt::red);
  p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::blue);
  p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::green);
  p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
  return img;
}

bool Near(QRgb p, QRgb q) {
  return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) < 60;
}

// The crop chosen on the turned picture is the part of the file the work
// picture (which the making run draws) holds, and it is what the editor shows.
TEST(EditorBridge, TurnedCropReachesTheWorkPicture) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("q.png"));
  ASSERT_TRUE(Quadrants(400, 200).save(file));

  TMyRec r;
  r.Id = QStringLiteral("s1");
  r.OriginalImageFileName = r.ImageFileName = file;
  r.CutImageMode = -1;
  TSlideEdits e = LoadSlideEdits(r);
  const QImage decoded = ReadPicture(file, nullptr);
  const QSize source = WorkingSize(decoded);
  e.Rotation = 90;  // shown 200 x 400: green, red / yellow, blue
  e.CropOn = true;
  e.CropMode = cmFree;
  SetShownCrop(e, {100, 200, 100, 200}, source);  // the bottom right quarter shown
  WriteSlideEdits(e, edSlide, r);

  QStringList reports;
  ASSERT_TRUE(RenderWorkPicture(r, dir.path(), &reports)) << reports.join('\n').toStdString();
  EXPECT_EQ(r.ImageFileName, WorkPicturePath(dir.path(), r.Id));
  const QImage work(r.ImageFileName);
  ASSERT_EQ(work.size(), QSize(100, 200));
  const QImage shown = RenderEditedPicture(decoded, e);
  ASSERT_EQ(shown.size(), work.size());
  for (QPoint p : {QPoint(2, 2), QPoint(97, 2), QPoint(50, 100), QPoint(2, 197), QPoint(97, 197)}) {
    EXPECT_TRUE(Near(work.pixel(p), QColor(Qt::blue).rgb())) << p.x() << "," << p.y();
    EXPECT_TRUE(Near(shown.pixel(p), work.pixel(p))) << p.x() << "," << p.y();
  }
  EXPECT_EQ(ShownCrop(LoadSlideEdits(r), source), (TCropValues{100, 200, 100, 200}));
}

// A large picture is previewed from a smaller copy that shows the same.
TEST(EditorBridge, LargePicturePreviewShowsWhatTheFullPictureShows) {
  const QImage decoded = Quadrants(3200, 2400);
  TSlideEdits e;
  e.Rotation = 90;
  e.Filter = 4;
  e.CropOn = true;
  e.Crop = {800, 600, 1600, 1200};  // the middle: a quarter of each quadrant
  QSize full;
  const QImage preview = RenderEditedPreview(MakePreviewSource(decoded, 800), e, QSize(), &full);
  const QImage whole = RenderEditedPicture(decoded, e);
  EXPECT_EQ(full, whole.size());
  EXPECT_EQ(full, QSize(1200, 1600));
  EXPECT_LE(std::max(preview.width(), preview.height()), 800);
  EXPECT_NEAR(double(preview.width()) / preview.height(), 0.75, 0.01);
  for (QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
    const QRgb small = preview.pixel(int(at.x() * preview.width()), int(at.y() * preview.height()));
    const QRgb big = whole.pixel(int(at.x() * whole.width()), int(at.y() * whole.height()));
    EXPECT_TRUE(Near(small, big)) << at.x() << "," << at.y();
  }
}

}  // namespace
}  // namespace quill
