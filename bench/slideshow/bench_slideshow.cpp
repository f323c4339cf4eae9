// bench_slideshow --pictures DIR      writes the 20 pictures of the slideshow (1280x720 JPEG)
// bench_slideshow DIR OUTPUT [MUSIC SECONDS [LYRICS]]
//                                     makes the slideshow with the making run (no window):
//                                     3 s display + 1 s fade each, 25 fps, libx264 veryfast,
//                                     with the music looped to the end (aac 128k) when given,
//                                     and its lyric file shown in the default style;
//                                     prints "seconds=<s>" from set-up to the end
// bench_slideshow --compose DIR       draws the same frames without encoding; "seconds=<s>"
// bench_slideshow --photos DIR N      writes N phone photos (4000x3000 noisy JPEG, every third
//                                     one portrait: stored turned, with its EXIF orientation)
// bench_slideshow --photo-run DIR N OUTPUT
//                                     makes a slideshow of those photos: 3 s display + 1 s fade
//                                     each, zooming in, 1280x720 25 fps libx264 veryfast, no sound
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <cmath>
#include <cstdio>

#include "Quill/making/FrameComposer.h"
#include "Quill/making/MakingRun.h"
#include "bench/common/phone_photos.h"
#include "platform/base/numbers.h"
#include "platform/gfx/picturefile.h"

using namespace quill;

namespace {

constexpr int kCount = 20;

QString PictureName(const QString& dir, int i) {
  return QDir(dir).filePath(QString("pic%1.jpg").arg(i, 2, 10, QChar('0')));
}

int WritePictures(const QString& dir) {
  QDir().mkpath(dir);
  for (int i = 0; i < kCount; ++i) {
    QImage img(1280, 720, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1280, 720);
    g.setColorAt(0, QColor::fromHsv(i * 18, 200, 240));
    g.setColorAt(1, QColor::fromHsv((i * 18 + 120) % 360, 200, 90));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(Qt::white, 6));
    for (int k = 0; k < 12; ++k)
      p.drawEllipse(QPointF(640 + k * 20 * std::cos(i + k), 360), 60.0 + k * 25, 40.0 + k * 20);
    p.end();
    if (!img.save(PictureName(dir, i), "JPG", 90)) return 1;
  }
  return 0;
}

std::vector<TMyRec> Slides(const QString& dir) {
  std::vector<TMyRec> slides;
  for (int i = 0; i < kCount; ++i) {
    TMyRec r;
    r.ImageFileName = PictureName(dir, i);
    r.ImageSizeW = 1280;
    r.ImageSizeH = 720;
    r.PictureDelay = 3000000;
    r.TransitionDelay = 1000000;
    r.TransitionID = 119;  // fade
    slides.push_back(r);
  }
  return slides;
}

// The photos as the list makes them slides: their size as seen, zooming in
// on the middle.
std::vector<TMyRec> PhotoSlides(const QString& dir, int n) {
  std::vector<TMyRec> slides;
  for (int i = 0; i < n; ++i) {
    TMyRec r;
    r.ImageFileName = PhonePhotoName(dir, i);
    const QSize size = nv::PictureFileSize(r.ImageFileName);
    r.ImageSizeW = size.width();
    r.ImageSizeH = size.height();
    r.PictureDelay = 3000000;
    r.TransitionDelay = 1000000;
    r.TransitionID = 119;  // fade
    r.PushPullLen = 2;  // zoom in
    r.LenDirection = 4;  // on the middle
    slides.push_back(r);
  }
  return slides;
}

TMakingOutput Output() {
  TMakingOutput o;
  o.Ext = ".mp4";
  o.TargetOptions = "-preset veryfast";
  o.LFrameSize = "1280*720";
  o.LFrameRate = "25/1";
  o.LVideoCodec = "libx264";
  o.LForceFormat = "mp4";
  return o;
}

int Compose(const QString& dir) {
  TPlanInput in;
  in.Slides = Slides(dir);
  in.Output = Output();
  TMakingPlan plan;
  if (!MakePlan(in, plan).Ok) return 1;
  QElapsedTimer t;
  t.start();
  TComposerSetup s;
  s.Slides = plan.Slides;
  s.FrameWidth = plan.FFrameWidth;
  s.FrameHeight = plan.FFrameHeight;
  s.OutFrameRate = s.MakingFrameRate = plan.OutFrameRate;
  s.TimeLength = plan.Time.TimeLength;
  TFrameComposer c(s);
  QImage canvas(plan.FFrameWidth, plan.FFrameHeight, QImage::Format_ARGB32);
  const int frames = int(plan.Time.TimeLength * plan.OutFrameRate / 1000000);
  for (int n = 0; n < frames; ++n) {
    nv::TInputFrameInfo info;
    info.FrameNumber = n;
    info.TimeStamp = nv::R64(n * 1000000.0 / plan.OutFrameRate);
    c.ReadFrameCanvas(canvas, info);
  }
  std::printf("frames=%d seconds=%.3f\n", frames, t.elapsed() / 1000.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == "--pictures") return WritePictures(args[2]);
  if (args.size() == 3 && args[1] == "--compose") return Compose(args[2]);
  if (args.size() == 4 && args[1] == "--photos") return WritePhonePhotos(args[2], args[3].toInt()) ? 0 : 1;
  const bool photos = args.size() == 5 && args[1] == "--photo-run";
  if (!photos && (args.size() < 3 || args.size() == 4 || args.size() > 6)) {
    std::fprintf(
        stderr,
        "usage: bench_slideshow --pictures DIR | --compose DIR | DIR OUTPUT [MUSIC SECONDS [LYRICS]]\n"
        "       bench_slideshow --photos DIR N | --photo-run DIR N OUTPUT\n");
    return 2;
  }
  QElapsedTimer t;
  t.start();
  TRunSetup setup;
  setup.Plan.Slides = photos ? PhotoSlides(args[2], args[3].toInt()) : Slides(args[1]);
  setup.Plan.Output = Output();
  setup.Plan.OutputFile = photos ? args[4] : args[2];
  setup.Plan.CPUCount = QThread::idealThreadCount();
  if (!photos && args.size() >= 5) {
    setup.MusicFiles = {args[3]};
    setup.Plan.MusicCount = 1;
    setup.Plan.AudioDuration = int64_t(args[4].toDouble() * 1000000);
    setup.Plan.OutputMode = omLoopMusic;
    setup.Plan.Output.LAudioCodec = "aac";
    setup.Plan.Output.LAudioBitrate = "128";
    setup.Plan.Output.LAudioChannels = "2";
    setup.Plan.Output.LAudioSampleRate = "44100";
    if (args.size() == 6) {
      TMyRec music;
      music.ImageFileName = args[3];
      music.MusicDuration = setup.Plan.AudioDuration;
      music.LrcFileName = args[5];
      setup.MusicItems = {music};
    }
  }
  TMakingRun run;
  const TPlanResult r = run.Prepare(setup);
  if (!r.Ok) {
    std::fprintf(stderr, "%s\n", qPrintable(r.Error));
    return 1;
  }
  if (args.size() == 6 && !run.Lyrics().HasLines()) {
    std::fprintf(stderr, "no lyric lines in %s\n", qPrintable(args[5]));
    return 1;
  }
  int rc = 0;
  QObject::connect(&run, &TMakingRun::Ended, [&](bool finished, bool, const QString& message) {
    if (!finished) {
      std::fprintf(stderr, "%s\n", qPrintable(message));
      rc = 1;
    }
    app.quit();
  });
  if (!run.Start()) return 1;
  app.exec();
  std::printf("seconds=%.3f\n", t.elapsed() / 1000.0);
  return rc;
}
