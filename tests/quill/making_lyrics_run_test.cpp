// A video made by the real making run with a GBK-encoded lyric file beside
// its mp3: the lines appear in the decoded frames where the song puts them,
// and the trailer has none.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "Quill/making/MakingRun.h"
#include "Quill/making/OutputOverlays.h"
#include "making_fixture.h"

using namespace quill;
using namespace makingtest;

namespace {

constexpr int kWidth = 480, kHeight = 270;
const QRect kLyricArea(0, kHeight / 2, kWidth, kHeight / 2);

QString FlatPicture(const QTemporaryDir& dir, const QString& name, QColor colour) {
  QImage img(kWidth, kHeight, QImage::Format_RGB32);
  img.fill(colour);
  const QString file = dir.filePath(name);
  img.save(file);
  return file;
}

// Writes text as GBK through the iconv tool.
void WriteGbk(const QString& file, const QString& text) {
  QProcess p;
  p.setStandardOutputFile(file);
  p.start("iconv", {"-f", "UTF-8", "-t", "GBK"});
  ASSERT_TRUE(p.waitForStarted(10000));
  p.write(text.toUtf8());
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(10000) && p.exitCode() == 0);
}

// Pixels of the lyric area more than 40 away from the area's first pixel
// in some channel (the pictures under it are flat).
int Marks(const QImage& frame) {
  const QRgb ground = frame.pixel(kLyricArea.topLeft());
  int n = 0;
  for (int y = kLyricArea.top(); y <= kLyricArea.bottom(); ++y)
    for (int x = kLyricArea.left(); x <= kLyricArea.right(); ++x) {
      const QRgb p = frame.pixel(x, y);
      n += std::abs(qRed(p) - qRed(ground)) > 40 || std::abs(qGreen(p) - qGreen(ground)) > 40 ||
           std::abs(qBlue(p) - qBlue(ground)) > 40;
    }
  return n;
}

// Mean channel difference of the lyric areas of two frames.
double AreaDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = kLyricArea.top(); y <= kLyricArea.bottom(); ++y)
    for (int x = kLyricArea.left(); x <= kLyricArea.right(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * kLyricArea.width() * kLyricArea.height());
}

// One flat slide of 4 s, then a flat picture trailer of 1 s; 25 frames a
// second, so frame i is at i x 40 ms. The song and its lyric file play under it.
TRunSetup SongRun(const QTemporaryDir& dir, const QString& mp3, const QString& lrc) {
  TRunSetup setup;
  TMyRec slide;
  slide.ImageFileName = FlatPicture(dir, "slide.png", QColor(90, 90, 90));
  slide.ImageSizeW = kWidth;
  slide.ImageSizeH = kHeight;
  slide.TransitionDelay = 200000;
  slide.PictureDelay = 3800000;
  setup.Plan.Slides = {slide};
  TAlbumSettings& album = setup.Plan.Album;
  album.Trailer.Enabled = true;
  album.Trailer.Kind = 0;
  album.Trailer.File = FlatPicture(dir, "trailer.png", QColor(20, 40, 110));
  album.Trailer.Duration = 1000000;
  TMyRec music;
  music.ImageFileName = mp3;
  music.MusicDuration = 6000000;
  music.LrcFileName = lrc;
  setup.MusicFiles = {mp3};
  setup.MusicItems = {music};
  setup.Plan.MusicCount = 1;
  setup.Plan.AudioDuration = music.MusicDuration;
  setup.Plan.OutputMode = omEndWithPictures;
  setup.Plan.Output = Mp4();
  setup.Plan.Output.LFrameSize = QStringLiteral("%1*%2").arg(kWidth).arg(kHeight);
  setup.Plan.CPUCount = 2;
  setup.Plan.OutputFile = dir.filePath("lyrics.mp4");
  return setup;
}

TEST(MakingLyricsRun, GbkLyricsAppearInTheVideoAndNotInTheTrailer) {
  QTemporaryDir dir;
  const QString first = QStringLiteral("春天的花开满山坡"), second = QStringLiteral("秋天的月亮照我心");
  const QString mp3 = dir.filePath("song.mp3"), lrc = dir.filePath("song.lrc");
  MakeTone(mp3, 440, 44100, 2, 6);
  WriteGbk(lrc, QStringLiteral("[ti:测试歌曲]\n[ar:无名歌手]\n[00:00.50]%1\n[00:02.00]%2\n"
                               "[00:04.30]尾声不在片尾出现\n")
                    .arg(first, second));

  const TRunSetup setup = SongRun(dir, mp3, lrc);

  // The GBK file is read as Chinese text.
  QStringList reports;
  const std::vector<TLyricItem> items = ReadLyricItems(setup.MusicItems, false, &reports);
  ASSERT_EQ(items.size(), 1u);
  ASSERT_GE(items[0].Timeline.LyricCount(), 2);
  EXPECT_EQ(items[0].Timeline.LyricTexts[0], first);
  EXPECT_EQ(items[0].Timeline.LyricTexts[1], second);

  TMakingRun run;
  const TPlanResult r = run.Prepare(setup);
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  ASSERT_EQ(run.Plan().Time.TimeLength, 5000000);
  QString message;
  ASSERT_TRUE(RunToEnd(run, &message)) << message.toStdString();
  EXPECT_TRUE(run.Reports().isEmpty()) << run.Reports().join("\n").toStdString();

  const std::vector<QImage> frames = DecodeAll(setup.Plan.OutputFile);
  ASSERT_GE(frames.size(), 124u);
  const QImage &plain = frames[10], &line1 = frames[43], &line2 = frames[87];
  // Before the first line (0.5 s) the lyric area is the plain slide.
  EXPECT_LT(Marks(plain), 5);
  // Lines at 1.72 s and 3.48 s, each well into its line: drawn, and apart.
  EXPECT_GT(Marks(line1), 300);
  EXPECT_GT(Marks(line2), 300);
  EXPECT_GT(AreaDifference(line1, line2), 3);
  // The first one is the first line as the renderer draws it on the slide.
  QImage expected = plain.convertToFormat(QImage::Format_ARGB32);
  {
    QPainter p(&expected);
    TLyricLineImage(first, expected.width(), expected.height(), LyricLineStyle(TLrcStyle())).Draw(p, 255);
  }
  EXPECT_LT(AreaDifference(expected, line1) * 3, AreaDifference(expected, line2));
  // The trailer starts at 4 s; its line is due at 4.3 s but never drawn.
  for (size_t i = 101; i < frames.size(); ++i) EXPECT_LT(Marks(frames[i]), 5) << "frame " << i;

  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR "/screenshots"));
  line1.save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/lyric_in_video.png"));
}

}  // namespace

namespace {

// A lyric file of one 10 MB line: the run makes its video as with any line.
TEST(MakingLyricsRun, AHugeLineIsCutAndTheRunEnds) {
  QTemporaryDir dir;
  const QString mp3 = dir.filePath("song.mp3"), lrc = dir.filePath("huge.lrc");
  MakeTone(mp3, 440, 44100, 2, 6);
  QFile f(lrc);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[00:00.50]" + QByteArray(10 * 1024 * 1024, 'W') + "\n[00:03.00]short\n");
  f.close();
  const TRunSetup setup = SongRun(dir, mp3, lrc);
  TMakingRun run;
  ASSERT_TRUE(run.Prepare(setup).Ok);
  ASSERT_TRUE(run.Lyrics().HasLines());
  QString message;
  ASSERT_TRUE(RunToEnd(run, &message)) << message.toStdString();
  const std::vector<QImage> frames = DecodeAll(setup.Plan.OutputFile);
  ASSERT_GE(frames.size(), 100u);
  EXPECT_LT(Marks(frames[10]), 5);
  EXPECT_GT(Marks(frames[50]), 300);
}

}  // namespace
