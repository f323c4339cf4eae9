#pragma once
// The slideshow the making tests share: ten generated pictures of mixed
// sizes, transition styles and motions, a picture header and a video trailer
// made with the ffmpeg tool; three real output choices; ffprobe's view of a
// result.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <QEventLoop>
#include <QTimer>

#include "Quill/making/MakingPlan.h"
#include "Quill/making/MakingRun.h"
#include "platform/media/decoder.h"

namespace makingtest {

using namespace quill;

struct Probe {
  int width = 0, height = 0;
  QString rate, codec;
  double duration = 0;
};

inline Probe ProbeVideo(const QString& file) {
  QProcess p;
  p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_packets", "-print_format", "json",
                      "-show_streams", file});
  p.waitForFinished(60000);
  // No file or no picture in it: nothing probed (a failed check, not a crash).
  const QJsonArray streams = QJsonDocument::fromJson(p.readAllStandardOutput()).object()["streams"].toArray();
  Probe r;
  if (streams.isEmpty()) return r;
  const QJsonObject s = streams.first().toObject();
  r.width = s["width"].toInt();
  r.height = s["height"].toInt();
  r.rate = s["r_frame_rate"].toString();
  r.codec = s["codec_name"].toString();
  r.duration = s["nb_read_packets"].toString().toDouble() / 25.0;
  return r;
}

// A sine tone of the given kind, made with the ffmpeg tool.
inline void MakeTone(const QString& file, int freq, int rate, int channels, double seconds) {
  QProcess ff;
  ff.start("ffmpeg",
           {"-v", "error", "-y", "-f", "lavfi", "-i",
            QString("sine=frequency=%1:sample_rate=%2:duration=%3").arg(freq).arg(rate).arg(seconds), "-ac",
            QString::number(channels), file});
  ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0) << file.toStdString();
}

// Starts a prepared run and waits for its end; true when it finished, else
// false with the reason in message.
inline bool RunToEnd(TMakingRun& run, QString* message, int timeoutMs = 180000) {
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&run, &TMakingRun::Ended, [&](bool f, bool, const QString& m) {
    finished = f;
    *message = m;
    loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  if (!run.Start()) {
    *message = QStringLiteral("The run did not start.");
    return false;
  }
  loop.exec();
  return finished;
}

// Every frame of a file's video, in order.
inline std::vector<QImage> DecodeAll(const QString& file) {
  std::vector<QImage> frames;
  nv::TFFDecoder d;
  if (!d.LoadFile(file)) return frames;
  QImage img;
  int64_t ts = 0;
  while (d.DecodeVideo(img, ts)) frames.push_back(img.convertToFormat(QImage::Format_RGB32));
  return frames;
}

// Fills slides and album with the shared slideshow, its files in dir.
inline void MakeSlideshow(const QTemporaryDir& dir, std::vector<TMyRec>& slides, TAlbumSettings& a) {
  // Ten pictures of mixed sizes, each with its own colour and a pattern
  // that makes motion visible.
  const QSize sizes[] = {{1600, 1200}, {800, 600},   {1920, 800}, {600, 900},  {320, 240},
                         {1280, 720},  {4001, 3000}, {900, 900},  {1024, 768}, {700, 400}};
  const int styles[] = {119, 1, 23, 45, 67, 89, 101, 130, 150, 170};
  for (int i = 0; i < 10; ++i) {
    QImage img(sizes[i], QImage::Format_RGB32);
    img.fill(QColor::fromHsv(i * 36, 220, 230));
    QPainter p(&img);
    p.setPen(QPen(Qt::white, std::max(2, sizes[i].width() / 100)));
    for (int x = 0; x < img.width(); x += img.width() / 8) p.drawLine(x, 0, x, img.height());
    p.end();
    const QString file = dir.filePath(QString("pic%1.%2").arg(i).arg(i % 2 ? "png" : "jpg"));
    img.save(file);
    TMyRec r;
    r.ImageFileName = file;
    r.ImageSizeW = img.width();
    r.ImageSizeH = img.height();
    r.PictureDelay = 600000;
    r.TransitionDelay = 400000;
    r.TransitionID = styles[i];
    r.PushPullLen = uint8_t(i % 4);
    r.LenDirection = uint8_t(i % 4 == 3 ? 1 + i % 8 : i % 9);
    slides.push_back(r);
  }
  QImage header(640, 480, QImage::Format_RGB32);
  header.fill(Qt::darkCyan);
  const QString headerFile = dir.filePath("header.png");
  header.save(headerFile);
  const QString trailerFile = dir.filePath("trailer.mp4");
  QProcess ff;
  ff.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=30", "-t", "2",
                      "-pix_fmt", "yuv420p", trailerFile});
  ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0);
  a.Header.Enabled = true;
  a.Header.Kind = 0;
  a.Header.File = headerFile;
  a.Header.Duration = 1000000;
  a.Trailer.Enabled = true;
  a.Trailer.Kind = 1;
  a.Trailer.File = trailerFile;
  a.Trailer.Duration = 1000000;
  a.Trailer.FrameRate = 30;
  a.Trailer.AspectRatio = 4.0 / 3.0;
}

inline TMakingOutput Mp4() {
  TMakingOutput o;
  o.Ext = ".mp4";
  o.LFrameSize = "640*360";
  o.LFrameRate = "25/1";
  o.LVideoCodec = "libx264";
  o.LAudioCodec = "aac";
  o.LAudioBitrate = "128";
  o.LAudioChannels = "2";
  o.LAudioSampleRate = "44100";
  o.LForceFormat = "mp4";
  return o;
}

inline TMakingOutput Avi() {
  TMakingOutput o;
  o.Ext = ".avi";
  o.LFrameSize = "640*480";
  o.LFrameRate = "25/1";
  o.LVideoCodec = "mpeg4";
  o.LAudioCodec = "libmp3lame";
  o.LAudioBitrate = "128";
  o.LForceFormat = "avi";
  o.LVClass = "3";
  return o;
}

inline TMakingOutput Vcd() {
  TMakingOutput o;
  o.Ext = ".mpg";
  o.TargetOptions = "-target pal-vcd -r 25";
  o.LFrameSize = "352*288";
  o.LFrameRate = "25/1";
  o.LVideoCodec = "mpeg1video";
  o.LAudioCodec = "mp2";
  o.LAudioBitrate = "224";
  return o;
}

// The threads of this process by name, without the idle workers of Qt's
// shared pool (they time out by themselves).
inline QStringList RunThreads() {
  QStringList names;
  for (const QString& t : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile f("/proc/self/task/" + t + "/comm");
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString name = QString::fromUtf8(f.readAll()).trimmed();
    if (name != QLatin1String("Thread (pooled)")) names << name;
  }
  names.sort();
  return names;
}

}  // namespace makingtest
