// The slide work picture (edits rendered once into the data folder's Temp)
// and the output overlays (album frame and watermark over an encoded frame).
#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Quill/core/MyRec.h"
#include "Quill/making/OutputOverlays.h"
#include "Quill/making/PicturePrep.h"
#include "Quill/render/overlaystrings.h"

#include "Quill/making/WorkPicture.h"
#include "tests/common/oriented_jpeg.h"

using namespace quill;

namespace {

// A 40 x 20 picture: left half red, right half blue.
QString WriteSource(const QTemporaryDir& dir, const QString& name = "src.png") {
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x) img.setPixel(x, y, qRgb(0, 0, 255));
  const QString file = dir.filePath(name);
  img.save(file);
  return file;
}

bool Near(QRgb p, QRgb q, int tol = 40) {
  return std::abs(qRed(p) - qRed(q)) <= tol && std::abs(qGreen(p) - qGreen(q)) <= tol &&
         std::abs(qBlue(p) - qBlue(q)) <= tol;
}

QString TickedText(const QString& text, int left, int top, nv::TColor colour, bool ticked = true) {
  TextOverlayItem t;
  t.Ticked = ticked;
  t.Text = text;
  t.Left = left;
  t.Top = top;
  t.FontName = "DejaVu Sans";
  t.FontSize = 30;
  t.FromColor = t.ToColor = colour;
  return WriteTextOverlays({t});
}

}  // namespace

TEST(WorkPicture, EditsDecideWhetherTheSlideGetsAPictureOfItsOwn) {
  QTemporaryDir dir;
  const QString data = dir.path() + "/data/";
  const QString src = WriteSource(dir);
  struct Case {
    const char* name;
    std::function<void(TMyRec&)> edit;
    bool edited;
    QSize size;
    QRgb topLeft;  // colour at (2, 2) of the result
  } cases[] = {
      {"no edit", [](TMyRec&) {}, false, {40, 20}, qRgb(255, 0, 0)},
      {"rotation 45 is no rotation", [](TMyRec& r) { r.Rotate = 45; }, false, {40, 20}, qRgb(255, 0, 0)},
      {"unticked text only",
       [](TMyRec& r) { r.AddTexts = TickedText("x", 0, 0, 0xFFFFFF, false); },
       false,
       {40, 20},
       qRgb(255, 0, 0)},
      {"crop alone",
       [](TMyRec& r) {
         r.CutImageMode = 0;
         r.CutX = 20, r.CutY = 0, r.CutWidth = 20, r.CutHeight = 20;
       },
       true,
       {20, 20},
       qRgb(0, 0, 255)},
      {"rotation 90", [](TMyRec& r) { r.Rotate = 90; }, true, {20, 40}, qRgb(255, 0, 0)},
      {"mirror", [](TMyRec& r) { r.FlipHorizontal = true; }, true, {40, 20}, qRgb(0, 0, 255)},
      {"invert", [](TMyRec& r) { r.ImageEfect = 4 /* invert */; }, true, {40, 20}, qRgb(0, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMyRec r = NewSlideRec(src, "Pictrues7");
    const QString work = WorkPicturePath(data, r.Id);
    // A work picture left from earlier edits.
    QDir().mkpath(data + "Temp");
    QImage(4, 4, QImage::Format_RGB32).save(work);
    c.edit(r);
    QStringList reports;
    ASSERT_TRUE(RenderWorkPicture(r, data, &reports)) << reports.join("\n").toStdString();
    EXPECT_EQ(r.beEdited, c.edited);
    EXPECT_EQ(QSize(r.ImageSizeW, r.ImageSizeH), c.size);
    if (!c.edited) {
      EXPECT_EQ(r.ImageFileName, src);
      EXPECT_FALSE(QFileInfo::exists(work));
      continue;
    }
    EXPECT_EQ(r.ImageFileName, data + "Temp/Pictrues7.jpg");
    const QImage stored(r.ImageFileName);
    ASSERT_EQ(stored.size(), c.size);
    EXPECT_TRUE(Near(stored.pixel(2, 2), c.topLeft)) << std::hex << stored.pixel(2, 2);
  }
}

TEST(WorkPicture, APhoneTurnedPhotoIsCroppedUpright) {
  // The crop is chosen on the picture as it is seen: the top-left quarter of
  // a portrait photo the phone stored sideways.
  QTemporaryDir dir;
  const QString src = dir.filePath("phone.jpg");
  ASSERT_TRUE(fixture::WriteOrientedJpeg(src, fixture::Quarters(300, 400), 6));
  TMyRec r;
  r.Id = "Pictrues1";
  r.OriginalImageFileName = r.ImageFileName = src;
  r.CutImageMode = 0;
  r.CutWidth = 150;
  r.CutHeight = 200;
  QStringList reports;
  QImage out;
  ASSERT_TRUE(RenderWorkPicture(r, dir.path() + "/data/", &reports, {}, &out));
  EXPECT_EQ(QSize(r.ImageSizeW, r.ImageSizeH), QSize(150, 200));
  const QImage stored(r.ImageFileName);
  EXPECT_TRUE(Near(stored.pixel(75, 100), qRgb(255, 0, 0), 60));
  // Without a crop the slide keeps its photo, whose size is portrait too.
  r.CutImageMode = -1;
  ASSERT_TRUE(RenderWorkPicture(r, dir.path() + "/data/", &reports, {}, &out));
  EXPECT_EQ(QSize(r.ImageSizeW, r.ImageSizeH), QSize(300, 400));
  EXPECT_TRUE(reports.isEmpty());
}

// A photo beyond the size cap is read at the capped size; the crop, given on
// the capped picture as the editor shows it, keeps its place, turned or not.
TEST(WorkPicture, APhotoBeyondTheCapIsReadAtItsCappedSize) {
  QTemporaryDir dir;
  const struct {
    QSize seen;
    int orientation;
  } cases[] = {{{1200, 3200}, 6}, {{4400, 1000}, 1}, {{1000, 4400}, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const QString src = dir.filePath(QStringLiteral("big%1.jpg").arg(c.orientation));
    ASSERT_TRUE(
        fixture::WriteOrientedJpeg(src, fixture::Quarters(c.seen.width(), c.seen.height()), c.orientation));
    const QSize capped = CapSize(c.seen).Size;
    ASSERT_LT(capped.width(), c.seen.width());
    TMyRec r;
    r.Id = "Pictrues1";
    r.OriginalImageFileName = r.ImageFileName = src;
    r.FlipHorizontal = true;  // an edit, so the slide gets a work picture
    QStringList reports;
    QImage out;
    ASSERT_TRUE(RenderWorkPicture(r, dir.path() + "/data/", &reports, {}, &out));
    EXPECT_EQ(out.size(), capped);
    EXPECT_EQ(fixture::QuartersUpright(out.mirrored(true, false)), "");
    // The bottom-right quarter of the capped picture, cropped.
    r.FlipHorizontal = false;
    r.CutImageMode = 0;
    r.CutX = capped.width() / 2;
    r.CutY = capped.height() / 2;
    r.CutWidth = capped.width() / 2;
    r.CutHeight = capped.height() / 2;
    ASSERT_TRUE(RenderWorkPicture(r, dir.path() + "/data/", &reports, {}, &out));
    EXPECT_EQ(out.size(), capped / 2);
    for (QPoint p :
         {QPoint(out.width() / 10, out.height() / 10), QPoint(out.width() * 9 / 10, out.height() * 9 / 10)})
      EXPECT_TRUE(Near(out.pixel(p), qRgb(255, 255, 0), 60)) << p.x() << "," << p.y();
    EXPECT_TRUE(reports.isEmpty());
  }
}

TEST(WorkPicture, ABadSourceOrIdentifierChangesNothing) {
  QTemporaryDir dir;
  const QString data = dir.path() + "/";
  TMyRec r = NewSlideRec(WriteSource(dir), "Pictrues3");
  r.Rotate = 180;
  ASSERT_TRUE(RenderWorkPicture(r, data, nullptr));
  const QByteArray good = [&] {
    QFile f(r.ImageFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  ASSERT_FALSE(good.isEmpty());
  const TMyRec before = r;

  // The source went missing, then became unreadable.
  QFile::remove(r.OriginalImageFileName);
  for (bool garbage : {false, true}) {
    if (garbage) {
      QFile f(r.OriginalImageFileName);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("not a picture");
    }
    r.Rotate = 90;
    QStringList reports;
    EXPECT_FALSE(RenderWorkPicture(r, data, &reports));
    EXPECT_FALSE(reports.isEmpty());
    EXPECT_EQ(r.ImageFileName, before.ImageFileName);
    EXPECT_EQ(r.ImageSizeW, before.ImageSizeW);
    QFile f(before.ImageFileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), good);
  }

  // An identifier from a document cannot place the picture elsewhere.
  TMyRec evil = NewSlideRec(WriteSource(dir, "b.png"), "../../escape");
  evil.Rotate = 90;
  QStringList reports;
  EXPECT_FALSE(RenderWorkPicture(evil, data, &reports));
  EXPECT_EQ(reports.size(), 1);
  EXPECT_TRUE(WorkPicturePath(data, "").isEmpty());
}

TEST(OutputOverlays, FrameStretchedThenWatermarkPicturesThenTexts) {
  QImage frame(320, 180, QImage::Format_ARGB32);
  frame.fill(qRgba(0, 0, 0, 0));  // the fourth byte of an encoded frame may be 0

  // The album frame: an 80 x 60 picture whose border is green and middle
  // transparent, stretched over the whole frame.
  QImage border(80, 60, QImage::Format_ARGB32);
  border.fill(qRgba(0, 200, 0, 255));
  for (int y = 6; y < 54; ++y)
    for (int x = 8; x < 72; ++x) border.setPixel(x, y, 0);
  DrawFrameImage(frame, border, frame.width(), frame.height());
  EXPECT_TRUE(Near(frame.pixel(2, 2), qRgb(0, 200, 0)));
  EXPECT_TRUE(Near(frame.pixel(317, 177), qRgb(0, 200, 0)));
  EXPECT_TRUE(Near(frame.pixel(160, 90), qRgb(0, 0, 0)));
  EXPECT_EQ(qAlpha(frame.pixel(160, 90)), 255);

  // Two watermark pictures: a 200 x 101 red one at 50 % (100 x 51 at 40, 40),
  // and a yellow one overlapping it, shortened before its shape fields.
  std::vector<QImage> pictures(2, QImage(200, 101, QImage::Format_RGB32));
  pictures[0].fill(Qt::red);
  pictures[1] = QImage(20, 20, QImage::Format_RGB32);
  pictures[1].fill(Qt::yellow);
  const QString images =
      "|%|1&red.png|&|40&40&50&50&100&0&0&0&0&0"
      "|%|0&skipped.png|&|0&0"
      "|%|1&yellow.png|&|120&60&100&100";
  const QString texts = TickedText("WW", 60, 40, nv::RGBColor(255, 255, 255));

  struct Case {
    bool textsOn, imagesOn;
    bool red, yellow, white;
  } cases[] = {
      {false, true, true, true, false}, {true, false, false, false, true}, {true, true, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.textsOn << c.imagesOn);
    QImage f = frame.copy();
    QStringList warned;
    DrawLogos(f, c.textsOn, c.imagesOn, texts, images, pictures, [&](const QString& m) { warned << m; });
    EXPECT_TRUE(warned.isEmpty()) << warned.join("\n").toStdString();
    // The red picture's extent: 100 x 51.
    EXPECT_EQ(Near(f.pixel(41, 41), qRgb(255, 0, 0)), c.red);
    EXPECT_EQ(Near(f.pixel(138, 89), qRgb(255, 0, 0)) && !Near(f.pixel(138, 91), qRgb(255, 0, 0)), c.red);
    EXPECT_FALSE(Near(f.pixel(141, 60), qRgb(255, 0, 0)));
    // The yellow one without clip or frame: its corners are yellow.
    EXPECT_EQ(Near(f.pixel(120, 60), qRgb(255, 255, 0)) && Near(f.pixel(139, 79), qRgb(255, 255, 0)),
              c.yellow);
    // The text lies over the red picture, never under it.
    int white = 0;
    for (int y = 40; y < 80; ++y)
      for (int x = 60; x < 110; ++x) white += Near(f.pixel(x, y), qRgb(255, 255, 255), 20);
    EXPECT_EQ(white > 30, c.white) << white;
  }
}

// A picture of a single pixel (or one pixel high) is a picture too: its
// edits give it a work picture like any other.
TEST(WorkPicture, APictureOnePixelHighGetsItsWorkPicture) {
  QTemporaryDir dir;
  const QString data = dir.path() + "/data/";
  QImage border(80, 60, QImage::Format_ARGB32);
  border.fill(Qt::transparent);
  const QString frame = dir.filePath("frame.png");
  ASSERT_TRUE(border.save(frame));
  for (const QSize size : {QSize(1, 1), QSize(30, 1)}) {
    SCOPED_TRACE(size.width());
    QImage one(size, QImage::Format_RGB32);
    one.fill(Qt::red);
    const QString src = dir.filePath(QString("one%1.png").arg(size.width()));
    ASSERT_TRUE(one.save(src));
    TMyRec r = NewSlideRec(src, "Pictrues3");
    r.AddEdgeImage = frame;
    QStringList reports;
    QImage out;
    ASSERT_TRUE(RenderWorkPicture(r, data, &reports, {}, &out)) << reports.join("\n").toStdString();
    EXPECT_TRUE(r.beEdited);
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(QSize(r.ImageSizeW, r.ImageSizeH), out.size());
    EXPECT_TRUE(Near(out.pixel(0, 0), qRgb(255, 0, 0))) << std::hex << out.pixel(0, 0);
  }
}
