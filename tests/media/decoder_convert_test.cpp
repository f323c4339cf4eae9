// BGRA <-> pixel format conversion, error texts and the library checks.
#include "platform/media/avcommon.h"
#include "platform/media/avlib.h"
#include "platform/media/scaler.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

using namespace nv;

namespace {

// Red rises across x and green rises down y, with blue fixed at 128 and a solid rectangle over the
// middle half. w and h must each be above 1 or the division fails; with a width of 64, x = 63
// gives red 255.
QImage Picture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 255 / (w - 1), y * 255 / (h - 1), 128));
  QPainter p(&img);
  p.fillRect(w / 4, h / 4, w / 2, h / 2, QColor(200, 30, 60));
  return img;
}

// The mean absolute difference per colour channel, from 0 to 255. It walks the size of a, so b
// must be at least as large.
double MeanDiff(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

// The tolerances follow chroma resolution: the 4:2:0 and NV12 formats lose the most, 4:4:4 less,
// and the RGB formats nearly nothing. Alpha comes back opaque in every case.
TEST(BgraConverter, RoundTripsThroughPixelFormats) {
  const QImage src = Picture(64, 48);
  struct {
    AVPixelFormat fmt;
    double tolerance;
  } cases[] = {
      {AV_PIX_FMT_YUV420P, 6},  {AV_PIX_FMT_YUVJ420P, 6}, {AV_PIX_FMT_YUV444P, 2},     {AV_PIX_FMT_NV12, 6},
      {AV_PIX_FMT_RGB24, 0.01}, {AV_PIX_FMT_BGRA, 0.01},  {AV_PIX_FMT_YUV422P10LE, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fmt);
    AVFrame* f = ImageToFrame(src, c.fmt);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 64);
    EXPECT_EQ(f->format, c.fmt);
    QImage back = FrameToImage(f);
    ASSERT_EQ(back.size(), src.size());
    EXPECT_LT(MeanDiff(src, back), c.tolerance);
    EXPECT_EQ(qAlpha(back.pixel(10, 10)), 255);
    av_frame_free(&f);
  }
}

TEST(BgraConverter, ScalesAndReusesTheTarget) {
  const QImage src = Picture(64, 48);
  // The two extra arguments scale the 64x48 picture to 128x96 while converting.
  AVFrame* f = ImageToFrame(src, AV_PIX_FMT_YUV420P, 128, 96);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->width, 128);
  TBgraConverter conv;
  QImage img(32, 24, QImage::Format_ARGB32);
  const uchar* bits = img.constBits();
  ASSERT_TRUE(conv.ToImage(f, img, 32, 24));
  EXPECT_EQ(img.constBits(), bits) << "the same buffer is filled again";
  EXPECT_EQ(img.format(), QImage::Format_ARGB32);
  EXPECT_LT(MeanDiff(src.scaled(32, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), img), 12);
  // Without a size the frame's 128x96 is used, so the 32x24 image gets a new size.
  ASSERT_TRUE(conv.ToImage(f, img));  // the frame's own size
  EXPECT_EQ(img.size(), QSize(128, 96));
  av_frame_free(&f);

  // an image of another format is converted first
  QImage rgb888 = src.convertToFormat(QImage::Format_RGB888);
  // A non-32-bit image is converted to a 32-bit format first, then to the frame.
  f = ImageToFrame(rgb888, AV_PIX_FMT_YUV444P);
  ASSERT_NE(f, nullptr);
  EXPECT_LT(MeanDiff(src, FrameToImage(f)), 2);
  av_frame_free(&f);
}

// A null frame, an empty frame, a frame with no pixel format, a null image and AV_PIX_FMT_NONE as
// target are all refused.
TEST(BgraConverter, RefusesWhatItCannotConvert) {
  EXPECT_TRUE(FrameToImage(nullptr).isNull());
  AVFrame* empty = av_frame_alloc();
  EXPECT_TRUE(FrameToImage(empty).isNull());
  empty->width = 16;
  empty->height = 16;
  empty->format = AV_PIX_FMT_NONE;
  TBgraConverter conv;
  QImage img;
  EXPECT_FALSE(conv.ToImage(empty, img));
  EXPECT_FALSE(conv.FromImage(QImage(), empty));
  av_frame_free(&empty);
  EXPECT_EQ(ImageToFrame(QImage(), AV_PIX_FMT_YUV420P), nullptr);
  EXPECT_EQ(ImageToFrame(Picture(8, 8), AV_PIX_FMT_NONE), nullptr);
}

TEST(AvCommon, ErrorTextsAndTimes) {
  EXPECT_EQ(AvErrorText(AVERROR_EOF), QStringLiteral("End of file"));
  EXPECT_EQ(AvErrorText(AVERROR(ENOENT)), QStringLiteral("No such file or directory"));
  EXPECT_FALSE(AvErrorText(-123456).isEmpty());
  // 90000 ticks of 1/90000 s make 1 s, which is 1000000 µs.
  EXPECT_EQ(AvTsToMicros(90000, 1, 90000), 1000000);
  // 1001/30000 s is 33366.67 µs, which rounds to 33367.
  EXPECT_EQ(AvTsToMicros(1, 1001, 30000), 33367);  // rounded to nearest
  // 40000 µs at 1/25 s per tick is 0.04 * 25 = 1 tick.
  EXPECT_EQ(MicrosToAvTs(40000, 1, 25), 1);
  EXPECT_TRUE(FileInfoText(nullptr).isEmpty());
}

// dst gets src * volume / 128 added and saturated to 16 bits; volume is clamped to 0..128. For
// example 64 adds half of 200, 300 counts as 128, and -4 counts as 0.
TEST(AvCommon, MixesSixteenBitSamples) {
  struct {
    int16_t dst, src;
    int volume;
    int16_t want;
  } cases[] = {
      {100, 200, 128, 300},
      {100, 200, 64, 200},
      {100, 200, 0, 100},
      {30000, 10000, 128, 32767},
      {-30000, -10000, 128, -32768},
      {0, -32768, 128, -32768},
      {5, 7, 300, 12},  // volume above the top counts as the top
      {5, 7, -4, 5},
  };
  for (const auto& c : cases) {
    int16_t d = c.dst;
    MixAudio16(&d, &c.src, 1, c.volume);
    EXPECT_EQ(d, c.want) << c.dst << " + " << c.src << " at " << c.volume;
  }
}

TEST(AvLib, AnswersFromTheLinkedLibraries) {
  // Returns true even for a folder that does not exist, since the libraries are linked in.
  EXPECT_TRUE(LoadAVLib(QStringLiteral("/nonexistent/Bin/NVdll")));
  EXPECT_TRUE(AVLibLoaded());
  EXPECT_TRUE(LoadAVLib(QString(), true));
  EXPECT_TRUE(SDLLibLoaded());
  EXPECT_TRUE(AVLibVersionText().contains(QStringLiteral("libavformat 59.")));
  EXPECT_TRUE(AVLibErrMsg().isEmpty());
  // The converter takes the first AAC encoder on offer; this build has the native one.
  EXPECT_TRUE(AVLibHasEncoder(QStringLiteral("aac")));
  EXPECT_TRUE(AVLibHasEncoder(QStringLiteral("libmp3lame")));
  EXPECT_FALSE(AVLibHasEncoder(QStringLiteral("libfdk_aac")));
  EXPECT_FALSE(AVLibHasEncoder(QStringLiteral("h264_nosuch")));
  EXPECT_FALSE(AVLibHasEncoder(QString()));
}

}  // namespace
