// The frame composer walked frame by frame without an encoder: what each
// frame of the time line shows.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>

#include "Quill/making/FrameComposer.h"
#include "Quill/making/MakingPlan.h"
#include "Quill/making/PicturePrefetch.h"
#include "Quill/render/overlaystrings.h"
#include "Quill/render/textoverlay.h"
#include "platform/base/numbers.h"
#include "platform/media/adapters.h"

using namespace quill;

namespace {

constexpr int kW = 160, kH = 90, kRate = 25;

struct Walk {
  QTemporaryDir dir;
  TComposerSetup setup;
  std::unique_ptr<TFrameComposer> composer;
  int frame = 0;

  QString Picture(const QString& name, QColor c) {
    QImage img(320, 180, QImage::Format_RGB32);
    img.fill(c);
    const QString path = dir.filePath(name + ".png");
    img.save(path);
    return path;
  }
  void AddSlide(QColor c, int64_t display, int64_t transition, int style = 119) {
    TMyRec r;
    r.ImageFileName = Picture(QString::number(setup.Slides.size()), c);
    r.PictureDelay = display;
    r.TransitionDelay = transition;
    r.TransitionID = style;
    setup.Slides.push_back(r);
  }
  void Begin() {
    setup.FrameWidth = kW;
    setup.FrameHeight = kH;
    setup.OutFrameRate = setup.MakingFrameRate = kRate;
    TSlideScan scan = ScanSlides(setup.Slides);
    TTimeLine t;
    PlanTimeLine(omEndWithPictures, scan, 0, setup.Album, t);
    if (setup.TimeLength == 0) setup.TimeLength = t.TimeLength;
    composer = std::make_unique<TFrameComposer>(setup);
  }
  // The colour in the middle of the next frame.
  QColor Next(QImage* out = nullptr) {
    QImage canvas(kW, kH, QImage::Format_ARGB32);
    canvas.fill(Qt::magenta);
    nv::TInputFrameInfo info;
    info.FrameNumber = frame;
    info.TimeStamp = nv::R64(frame * 1000000.0 / kRate);
    ++frame;
    EXPECT_EQ(composer->ReadFrameCanvas(canvas, info), 0);
    if (out) *out = canvas;
    return canvas.pixelColor(kW / 2, kH / 2);
  }
  int64_t Time(int n) const { return nv::R64(n * 1000000.0 / kRate); }
};

bool Near(QColor a, QColor b, int tol = 6) {
  return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
         std::abs(a.blue() - b.blue()) <= tol;
}

}  // namespace

TEST(FrameComposer, FirstSlideAppearsAtOnceAndStaysForBothPeriods) {
  Walk w;
  w.AddSlide(Qt::red, 1000000, 400000);  // 25 display + 10 transition frames
  w.AddSlide(Qt::blue, 1000000, 400000);
  w.Begin();
  for (int i = 0; i < 36; ++i)
    ASSERT_TRUE(Near(w.Next(), Qt::red)) << "frame " << i;  // 35 + the fade's step 0
  QColor mid;
  for (int i = 36; i < 41; ++i) mid = w.Next();
  EXPECT_GT(mid.blue(), 60);  // half-way through the fade
  EXPECT_GT(mid.red(), 60);
  for (int i = 41; i < 46; ++i) w.Next();
  EXPECT_TRUE(Near(w.Next(), Qt::blue));
}

TEST(FrameComposer, TransitionStepsAndLoopsThroughTheList) {
  Walk w;
  w.AddSlide(Qt::red, 400000, 1000000);  // 10 display, 25 transition frames
  w.AddSlide(Qt::green, 400000, 1000000);
  w.AddSlide(Qt::blue, 400000, 1000000);
  w.setup.VRTimes = 2;
  w.setup.TimeLength = 60000000;
  w.Begin();
  for (int i = 0; i < 35; ++i) w.Next();  // the first slide: cut, then display
  for (int i = 0; i < 25; ++i) w.Next();  // into the second slide
  std::vector<int> steps(w.composer->StepsDrawn().end() - 25, w.composer->StepsDrawn().end());
  std::vector<int> want;
  for (int p = 0; p <= 96; p += 4) want.push_back(p);
  EXPECT_EQ(steps, want);
  // Six slide transitions (three slides shown twice), then the closing fade.
  int guard = 0;
  while (!w.composer->TheLastImage() && ++guard < 1000) w.Next();
  EXPECT_EQ(w.composer->PictureIndex(), 5);
  // Without trailer or background the fade ends in black.
  for (int i = 0; i < 30; ++i) w.Next();
  EXPECT_TRUE(Near(w.Next(), Qt::black));
}

TEST(FrameComposer, PictureHeaderTrailerAndTheirFlags) {
  Walk w;
  w.AddSlide(Qt::red, 1000000, 400000);
  TAlbumSettings& a = w.setup.Album;
  a.Header.Enabled = a.Trailer.Enabled = true;
  a.Header.Duration = 1000000;
  a.Trailer.Duration = 1000000;
  a.FrameInHeader = false;
  a.FrameInTrailer = true;
  a.LogoInTrailer = false;
  w.setup.HeaderBitmap.SetSize(kW, kH);
  w.setup.HeaderBitmap.Fill(0xFF00FF00);  // green
  w.setup.TrailerBitmap.SetSize(kW, kH);
  w.setup.TrailerBitmap.Fill(0xFFFFFF00);  // yellow
  w.Begin();  // 1 s header, 1.4 s slide, 1 s trailer
  EXPECT_TRUE(Near(w.Next(), Qt::green));
  EXPECT_FALSE(w.composer->FlagsAt(w.Time(0)).FrameShownNow);
  for (int i = 1; i < 26; ++i) w.Next();  // t <= 1 s belongs to the header
  // The first slide enters with its own transition from the header picture.
  const QColor entering = w.Next();
  EXPECT_TRUE(Near(entering, Qt::green));
  EXPECT_TRUE(w.composer->FlagsAt(w.Time(26)).FrameShownNow);
  for (int i = 27; i < 45; ++i) w.Next();
  EXPECT_TRUE(Near(w.Next(), Qt::red));
  while (w.frame < 60) w.Next();  // the trailer period starts at 2.4 s
  EXPECT_TRUE(Near(w.Next(), Qt::yellow));
  const TFrameFlags f = w.composer->FlagsAt(w.Time(60));
  EXPECT_TRUE(f.InTrailer);
  EXPECT_TRUE(f.FrameShownNow);
  EXPECT_FALSE(f.LogoShownNow);
}

TEST(FrameComposer, BackgroundShowsAroundSmallPictures) {
  Walk w;
  w.AddSlide(Qt::red, 1000000, 400000);
  w.setup.Slides[0].ImageFileName = [&] {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString p = w.dir.filePath("small.png");
    img.save(p);
    return p;
  }();
  w.setup.EnlargeSmallPictures = false;
  w.setup.Album.BGEnabled = true;
  w.setup.BGBitmap.SetSize(kW, kH);
  w.setup.BGBitmap.Fill(0xFF0000FF);  // blue
  w.Begin();
  QImage frame;
  for (int i = 0; i < 20; ++i) w.Next(&frame);
  EXPECT_TRUE(Near(frame.pixelColor(kW / 2, kH / 2), Qt::red));
  EXPECT_TRUE(Near(frame.pixelColor(5, 5), Qt::blue));
}

// A slide's description texts enter with the text transition during its own
// transition, stay whole on its display frames and leave with it.
TEST(FrameComposer, DescriptionTextsEnterWithTheirTransitionThenStay) {
  Walk w;
  w.AddSlide(Qt::red, 400000, 400000);  // 10 transition + 10 display frames
  w.AddSlide(Qt::red, 400000, 400000);
  TextOverlayItem t;
  t.Text = "HELLO";
  t.Left = 8;
  t.Top = 20;
  t.FontName = "DejaVu Sans";
  t.FontSize = 40;
  t.FromColor = t.ToColor = 0xFFFFFF;
  w.setup.Slides[0].VideoAddTexts = WriteTextOverlays({t});
  w.Begin();
  w.composer->DrawVideoTexts = [](QImage& layer, const QString& texts) {
    DrawVideoTextOverlays(layer, texts);
  };
  auto white = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += Near(img.pixelColor(x, y), Qt::white, 40);
    return n;
  };
  std::vector<int> counts;
  for (int i = 0; i < 30; ++i) {
    QImage f;
    w.Next(&f);
    counts.push_back(white(f));
  }
  const int full = counts[15];
  ASSERT_GT(full, 200);
  // The text transition (pixelation) starts from nothing and passes through
  // frames that are neither empty nor the whole text.
  EXPECT_EQ(counts[0], 0);
  bool between = false;
  for (int i = 1; i < 10; ++i) between |= counts[size_t(i)] > 0 && counts[size_t(i)] != full;
  EXPECT_TRUE(between);
  for (int i = 10; i < 20; ++i) EXPECT_EQ(counts[size_t(i)], full) << "frame " << i;
  EXPECT_EQ(counts[25], 0);  // the second slide has none
}

TEST(FrameComposer, UnreadableFirstSlideIsBlackAndReported) {
  Walk w;
  w.AddSlide(Qt::red, 400000, 400000);
  w.setup.Slides[0].ImageFileName = w.dir.filePath("gone.png");
  w.AddSlide(Qt::blue, 400000, 400000);
  w.Begin();
  EXPECT_TRUE(Near(w.Next(), Qt::black));
  const QStringList r = w.composer->TakeReports();
  ASSERT_EQ(r.size(), 1);
  EXPECT_TRUE(r[0].contains("gone.png"));
  for (int i = 1; i < 33; ++i) w.Next();  // the second slide's transition, then its display
  EXPECT_TRUE(Near(w.Next(), Qt::blue));
}

// A slide whose file goes away during the run is said once and skipped:
// the next slide follows, the previous picture is not shown in its place,
// and the closing fade comes after the last slide that is left.
TEST(FrameComposer, SlideGoneDuringTheRunIsSkipped) {
  Walk w;
  w.AddSlide(Qt::red, 400000, 400000);  // 10 transition + 10 display frames each
  w.AddSlide(Qt::green, 400000, 400000);
  w.AddSlide(Qt::blue, 400000, 400000);
  w.setup.VRTimes = 2;
  w.setup.TimeLength = 60000000;
  w.Begin();
  ASSERT_TRUE(QFile::remove(w.setup.Slides[1].ImageFileName));
  std::vector<QColor> shown;
  for (int i = 0; i < 120; ++i) shown.push_back(w.Next());
  const QStringList r = w.composer->TakeReports();
  ASSERT_EQ(r.size(), 1) << r.join("\n").toStdString();
  EXPECT_TRUE(r[0].contains(QFileInfo(w.setup.Slides[1].ImageFileName).fileName()));
  // Red, blue, red, blue; then the closing fade to black.
  const QColor want[] = {Qt::red, Qt::blue, Qt::red, Qt::blue};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(shown[size_t(15 + 20 * k)], want[k])) << "slide " << k;
  EXPECT_TRUE(Near(shown[95], Qt::black));
}

TEST(PicturePrefetch, EachSlideGetsItsOwnPictureReadOnce) {
  // Three slides walked twice; the reads run on the pool and are counted.
  std::mutex lock;  // guards reads
  QStringList reads;
  const auto read = [&](int, const QString& file, QString* error) {
    QThread::msleep(20);  // long enough for the composer to catch up with a read
    std::lock_guard<std::mutex> l(lock);
    reads << file;
    if (file == "bad") {
      *error = "unreadable";
      return QImage();
    }
    QImage img(1, 1, QImage::Format_RGB32);
    img.fill(QColor(file));
    return img;
  };
  struct Case {
    QStringList files;
    int walk;
    std::vector<int> takes;
    QStringList want;  // the colour of each take, "" for none
    int reads;  // reads at most: each picture once, a failed one once more
    bool exact;  // every picture is needed, so each is read
  } cases[] = {
      {{"red", "lime", "blue"},
       6,
       {0, 1, 2, 0, 1, 2},
       {"#ff0000", "#00ff00", "#0000ff", "#ff0000", "#00ff00", "#0000ff"},
       6,
       true},
      // A slide skipped by the walk: its picture is dropped, the next is right.
      {{"red", "lime", "blue"}, 3, {0, 2}, {"#ff0000", "#0000ff"}, 3, false},
      {{"red", "bad", "blue"}, 3, {0, 1, 2}, {"#ff0000", "", "#0000ff"}, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.join(",").toStdString());
    {
      std::lock_guard<std::mutex> l(lock);
      reads.clear();
    }
    {
      TPicturePrefetch p(c.files, c.walk, read, 2);
      for (size_t i = 0; i < c.takes.size(); ++i) {
        QString error;
        const QImage img = p.Take(c.takes[i], &error);
        EXPECT_EQ(img.isNull() ? QString() : img.pixelColor(0, 0).name(), c.want[int(i)]) << i;
        EXPECT_EQ(error.isEmpty(), !img.isNull()) << i;
      }
    }
    QThreadPool::globalInstance()->waitForDone();
    std::lock_guard<std::mutex> l(lock);
    EXPECT_LE(reads.size(), c.reads) << reads.join(",").toStdString();
    if (c.exact) {
      EXPECT_EQ(reads.size(), c.reads) << reads.join(",").toStdString();
    }
  }
}

TEST(PicturePrefetch, ARunEndsWithoutWaitingForAReadInProgress) {
  QSemaphore started, release;
  std::atomic<bool> readEnded{false};
  {
    TPicturePrefetch p({"slow"}, 1, [&](int, const QString&, QString*) {
      started.release();
      release.tryAcquire(1, 10000);  // a huge photo being decoded
      readEnded = true;
      return QImage();
    });
    ASSERT_TRUE(started.tryAcquire(1, 10000));
  }
  EXPECT_FALSE(readEnded);  // the object went while the read went on
  release.release();
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_TRUE(readEnded);
}

// A header clip whose frames grow brighter frame by frame, at another rate
// than the run's: faster clips drop frames, slower ones show them twice.
TEST(FrameComposer, VideoHeaderAdaptsItsFrameRate) {
  struct Case {
    int rate;
    std::vector<int> clipFrames;  // clip frame shown in output frames 0..5
  } cases[] = {{50, {0, 2, 4, 6, 8, 10}}, {15, {0, 0, 1, 1, 2, 2}}, {25, {0, 1, 2, 3, 4, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Walk w;
    w.AddSlide(Qt::red, 400000, 400000);
    const QString clip = w.dir.filePath("header.mkv");
    QProcess ff;
    ff.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                        QString("nullsrc=s=64x48:r=%1,geq=lum='16+N*6':cb=128:cr=128").arg(c.rate), "-t", "2",
                        "-c:v", "ffv1", "-pix_fmt", "yuv420p", clip});
    ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0);
    TAlbumClip& h = w.setup.Album.Header;
    h.Enabled = true;
    h.Kind = 1;
    h.File = clip;
    h.Duration = 1000000;
    h.FrameRate = c.rate;
    h.AspectRatio = 4.0 / 3.0;
    w.Begin();
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) shown.push_back((w.Next().green() * 219 / 255 + 3) / 6);  // back to N
    EXPECT_EQ(shown, c.clipFrames);
  }
}
