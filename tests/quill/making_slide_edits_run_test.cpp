// A slideshow whose slides carry every kind of edit, with a watermark and an
// album frame, made into a real video; frames decoded from the file show
// each element where it belongs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include "Quill/core/Languages.h"
#include "Quill/core/MyRec.h"
#include "Quill/making/MakingRun.h"
#include "Quill/making/WorkPicture.h"
#include "Quill/render/overlaystrings.h"
#include "making_fixture.h"
#include "platform/media/decoder.h"

using namespace quill;
using namespace makingtest;

namespace {

constexpr int kW = 640, kH = 360;
constexpr int kFramesPerSlide = 25;  // 5 transition + 20 display frames

bool Near(QRgb p, QRgb q, int tol = 48) {
  return std::abs(qRed(p) - qRed(q)) <= tol && std::abs(qGreen(p) - qGreen(q)) <= tol &&
         std::abs(qBlue(p) - qBlue(q)) <= tol;
}

int Distance(QRgb p, QRgb q) {
  return std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
}

// Pixels of rect that are near colour.
int Count(const QImage& img, QRect rect, QRgb colour, int tol = 48) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) n += Near(img.pixel(x, y), colour, tol);
  return n;
}

QString Save(const QTemporaryDir& dir, const QString& name, const QImage& img) {
  const QString file = dir.filePath(name);
  EXPECT_TRUE(img.save(file));
  return file;
}

QImage Filled(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(c);
  return img;
}

// A transparent picture with a solid edge of `edge` pixels.
QImage Edged(int w, int h, int edge, QColor c) {
  QImage img = Filled(w, h, c);
  for (int y = edge; y < h - edge; ++y)
    for (int x = edge; x < w - edge; ++x) img.setPixel(x, y, 0);
  return img;
}

TextOverlayItem Text(const QString& text, int left, int top, nv::TColor colour, const QString& font) {
  TextOverlayItem t;
  t.Text = text;
  t.Left = left;
  t.Top = top;
  t.FontName = font;
  t.FontSize = 48;
  t.FromColor = t.ToColor = colour;
  return t;
}

PictureOverlayItem Picture(const QString& file, int left, int top) {
  PictureOverlayItem p;
  p.FileName = file;
  p.Left = left;
  p.Top = top;
  p.Shape = 0;  // rectangle
  p.FrameWidth = 0;
  return p;
}

// Makes the video of the set-up with the real run, with nothing to report,
// and decodes every frame of it.
void MakeAndDecode(const TRunSetup& setup, std::vector<QImage>* frames) {
  TMakingRun run;
  const TPlanResult plan = run.Prepare(setup);
  ASSERT_TRUE(plan.Ok) << plan.Error.toStdString();
  QString message;
  ASSERT_TRUE(RunToEnd(run, &message)) << message.toStdString();
  EXPECT_TRUE(run.Reports().isEmpty()) << run.Reports().join("\n").toStdString();
  *frames = DecodeAll(setup.Plan.OutputFile);
}

}  // namespace

TEST(SlideEditsRun, EveryEditWatermarkAndFrameReachTheVideo) {
  QTemporaryDir dir;
  const QString data = dir.path() + "/data/";
  // The slide picture: left half orange, right half teal, so turns and
  // mirrors show.
  QImage source(kW, kH, QImage::Format_RGB32);
  source.fill(QColor(220, 120, 40));
  {
    QPainter p(&source);
    p.fillRect(kW / 2, 0, kW / 2, kH, QColor(40, 130, 150));
  }
  const QString sourceFile = Save(dir, "slide.png", source);
  const QString cjk = "Noto Sans CJK SC";

  std::vector<TMyRec> slides;
  for (int i = 0; i < 7; ++i) {
    TMyRec r = NewSlideRec(sourceFile, QString("Pictrues%1").arg(i + 1));
    r.PictureDelay = 800000;
    r.TransitionDelay = 200000;
    r.TransitionID = 177;  // a cut: each slide whole from its first frame
    if (i < 5) r.ImageEfect = uint8_t(i + 1);  // the five filters
    if (i == 5) r.Rotate = 90;
    if (i == 6) {
      r.AddEdgeImage = Save(dir, "border.png", Edged(kW, kH, 24, QColor(0, 200, 0)));
      r.hasAddImage = true;
      r.AddImages =
          WritePictureOverlays({Picture(Save(dir, "magenta.png", Filled(80, 80, Qt::magenta)), 80, 60),
                                Picture(Save(dir, "white.png", Filled(80, 80, Qt::white)), 420, 60)});
      r.AddTexts =
          WriteTextOverlays({Text("HI", 80, 200, nv::RGBColor(255, 255, 0), "DejaVu Sans"),
                             Text(QString::fromUtf8("你好"), 420, 200, nv::RGBColor(0, 0, 255), cjk)});
    }
    if (i == 0)
      r.VideoAddTexts = WriteTextOverlays({Text("DESC", 240, 250, nv::RGBColor(255, 0, 0), "DejaVu Sans")});
    QStringList reports;
    ASSERT_TRUE(RenderWorkPicture(r, data, &reports)) << reports.join("\n").toStdString();
    ASSERT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    ASSERT_TRUE(r.beEdited);
    slides.push_back(r);
  }

  TRunSetup setup;
  setup.Plan.Slides = slides;
  setup.Plan.OutputMode = omEndWithPictures;
  setup.Plan.CPUCount = 2;
  setup.Plan.Output = Mp4();
  setup.Plan.OutputFile = dir.filePath("edits.mp4");
  TAlbumSettings& a = setup.Plan.Album;
  a.FrameEnabled = true;
  a.FrameImageFile = Save(dir, "frame.png", Edged(160, 90, 2, QColor(150, 0, 200)));  // 8 px at 640 x 360
  PictureOverlayItem logo = Picture(Save(dir, "logo.png", Filled(60, 30, QColor(255, 140, 0))), 560, 20);
  a.LogoImages = WritePictureOverlays({logo});
  a.LogoTexts = WriteTextOverlays({Text("WM", 20, 290, nv::RGBColor(255, 255, 255), "DejaVu Sans")});
  a.LogoResolution = "640*360";

  std::vector<QImage> frames;
  ASSERT_NO_FATAL_FAILURE(MakeAndDecode(setup, &frames));
  ASSERT_GE(frames.size(), size_t(7 * kFramesPerSlide));
  ASSERT_EQ(frames[0].size(), QSize(kW, kH));
  auto shown = [&](int k) -> const QImage& { return frames[size_t(k * kFramesPerSlide + 15)]; };

  // Album frame and watermark on every slide, the watermark over the frame.
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    const QImage& f = shown(k);
    EXPECT_TRUE(Near(f.pixel(3, 180), qRgb(150, 0, 200))) << std::hex << f.pixel(3, 180);
    EXPECT_TRUE(Near(f.pixel(320, 356), qRgb(150, 0, 200)));
    EXPECT_GT(Count(f, QRect(565, 25, 50, 20), qRgb(255, 140, 0)), 800);
    EXPECT_GT(Count(f, QRect(20, 290, 90, 60), qRgb(255, 255, 255), 30), 150);
  }
  // The filters: each slide shows its own work picture, not the source.
  const QPoint left(160, 120), right(480, 120);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const QImage work(slides[size_t(k)].ImageFileName);
    for (QPoint p : {left, right}) {
      const QRgb f = shown(k).pixel(p);
      EXPECT_GE(Distance(work.pixel(p), source.pixel(p)), 30);
      EXPECT_LT(Distance(f, work.pixel(p)), Distance(f, source.pixel(p))) << std::hex << f;
    }
  }
  const QRgb grey = shown(0).pixel(left);
  EXPECT_LT(std::abs(qRed(grey) - qBlue(grey)), 12);  // grey
  EXPECT_TRUE(Near(shown(3).pixel(left), qRgb(35, 135, 215)));  // invert of orange
  // The description text of the first slide, not on the others.
  EXPECT_GT(Count(shown(0), QRect(240, 250, 200, 60), qRgb(255, 0, 0), 60), 200);
  EXPECT_EQ(Count(shown(1), QRect(240, 250, 200, 60), qRgb(255, 0, 0), 60), 0);
  // Turned a quarter clockwise: orange on top, teal below, pillar-boxed.
  EXPECT_TRUE(Near(shown(5).pixel(320, 60), qRgb(220, 120, 40)));
  EXPECT_TRUE(Near(shown(5).pixel(320, 300), qRgb(40, 130, 150)));
  EXPECT_TRUE(Near(shown(5).pixel(100, 180), qRgb(0, 0, 0)));
  // Border, two pictures and two texts (one Chinese) on the last slide.
  const QImage& last = shown(6);
  EXPECT_TRUE(Near(last.pixel(16, 180), qRgb(0, 200, 0)));
  EXPECT_GT(Count(last, QRect(85, 65, 70, 70), qRgb(255, 0, 255)), 4000);
  EXPECT_GT(Count(last, QRect(425, 65, 70, 70), qRgb(255, 255, 255)), 4000);
  EXPECT_GT(Count(last, QRect(80, 200, 120, 70), qRgb(255, 255, 0), 60), 200);
  EXPECT_GT(Count(last, QRect(420, 200, 120, 70), qRgb(0, 0, 255), 60), 200);

  // The sampled frames for people.
  QImage sheet(4 * 320, 2 * 180, QImage::Format_RGB32);
  sheet.fill(Qt::black);
  QPainter p(&sheet);
  for (int k = 0; k < 7; ++k) p.drawImage(QRect((k % 4) * 320, (k / 4) * 180, 320, 180), shown(k));
  p.end();
  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR "/screenshots"));
  sheet.save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/slide_edits_frames.png"));
}

TEST(SlideEditsRun, HeaderAndTrailerPicturesCarryTheirLayers) {
  QTemporaryDir dir;
  TRunSetup setup;
  TMyRec slide = NewSlideRec(Save(dir, "slide.png", Filled(kW, kH, QColor(40, 130, 150))), "Pictrues1");
  slide.PictureDelay = 800000;
  slide.TransitionDelay = 200000;
  slide.TransitionID = 177;
  setup.Plan.Slides = {slide};
  setup.Plan.OutputMode = omEndWithPictures;
  setup.Plan.CPUCount = 2;
  setup.Plan.Output = Mp4();
  setup.Plan.OutputFile = dir.filePath("clips.mp4");
  TAlbumSettings& a = setup.Plan.Album;
  const QString grey = Save(dir, "grey.png", Filled(kW, kH, QColor(60, 60, 60)));
  a.Header.Enabled = a.Trailer.Enabled = true;
  a.Header.File = a.Trailer.File = grey;
  a.Header.Duration = a.Trailer.Duration = 1000000;
  // The header: a picture, a text, and a border over both.
  a.Header.Images =
      WritePictureOverlays({Picture(Save(dir, "magenta.png", Filled(80, 80, Qt::magenta)), 420, 60)});
  a.Header.Texts = WriteTextOverlays({Text("HI", 80, 200, nv::RGBColor(255, 255, 0), "DejaVu Sans")});
  a.Header.EdgeImage = Save(dir, "border.png", Edged(kW, kH, 24, QColor(0, 200, 0)));
  // The trailer: a text only; a text item that is not ticked stays off.
  TextOverlayItem off = Text("NO", 80, 60, nv::RGBColor(255, 0, 0), "DejaVu Sans");
  a.Trailer.Texts =
      WriteTextOverlays({Text("END", 80, 200, nv::RGBColor(255, 255, 255), "DejaVu Sans"), off});
  a.Trailer.Texts.replace(a.Trailer.Texts.indexOf("|%|1&"), 5, "|%|0&");  // stored last item first

  std::vector<QImage> frames;
  ASSERT_NO_FATAL_FAILURE(MakeAndDecode(setup, &frames));
  ASSERT_GE(frames.size(), size_t(70));
  const QImage& header = frames[12];
  EXPECT_TRUE(Near(header.pixel(16, 180), qRgb(0, 200, 0))) << std::hex << header.pixel(16, 180);
  EXPECT_GT(Count(header, QRect(425, 65, 70, 70), qRgb(255, 0, 255)), 4000);
  EXPECT_GT(Count(header, QRect(80, 200, 120, 70), qRgb(255, 255, 0), 60), 200);
  const QImage& trailer = frames[frames.size() - 8];
  EXPECT_TRUE(Near(trailer.pixel(16, 180), qRgb(60, 60, 60))) << std::hex << trailer.pixel(16, 180);
  EXPECT_GT(Count(trailer, QRect(80, 200, 160, 70), qRgb(255, 255, 255), 40), 200);
  EXPECT_EQ(Count(trailer, QRect(80, 60, 160, 70), qRgb(255, 0, 0), 60), 0);
}

TEST(SlideEditsRun, AHeaderBorderGoneBeforeTheRunIsReported) {
  QTemporaryDir dir;
  TRunSetup setup;
  TMyRec slide = NewSlideRec(Save(dir, "slide.png", Filled(kW, kH, QColor(40, 130, 150))), "Pictrues1");
  setup.Plan.Slides = {slide};
  setup.Plan.OutputMode = omEndWithPictures;
  setup.Plan.Output = Mp4();
  setup.Plan.OutputFile = dir.filePath("gone.mp4");
  TAlbumSettings& a = setup.Plan.Album;
  a.Header.Enabled = true;
  a.Header.File = Save(dir, "grey.png", Filled(kW, kH, QColor(60, 60, 60)));
  a.Header.Duration = 1000000;
  a.Header.EdgeImage = Save(dir, "border.png", Edged(kW, kH, 24, QColor(0, 200, 0)));
  ASSERT_TRUE(QFile::remove(a.Header.EdgeImage));

  // The message names the file only with the language's texts loaded.
  LoadLanguage(QStringLiteral(NORVANE_SOURCE_DIR "/resources/quill/Languages/Quill_CHS.lang"));
  TMakingRun run;
  const bool prepared = run.Prepare(setup).Ok;
  LoadLanguage(QString());
  ASSERT_TRUE(prepared);
  EXPECT_TRUE(run.Reports().join("\n").contains(QFileInfo(a.Header.EdgeImage).fileName()))
      << run.Reports().join("\n").toStdString();
}
