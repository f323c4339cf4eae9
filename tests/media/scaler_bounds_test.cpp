// Frames become pictures (and back) without touching memory past the
// picture: every destination here ends right at an inaccessible page, so a
// converter writing or reading one byte too far crashes the test.
#include "platform/media/scaler.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <QColor>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

using namespace nv;

namespace {

// `bytes` of memory that end where a page without access begins.
class TGuarded {
 public:
  explicit TGuarded(size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    FSize = (bytes + page - 1) / page * page + page;
    FBase = static_cast<uint8_t*>(
        mmap(nullptr, FSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (FBase == MAP_FAILED) {
      FBase = nullptr;
      return;
    }
    mprotect(FBase + FSize - page, page, PROT_NONE);
    FData = FBase + FSize - page - bytes;
  }
  ~TGuarded() {
    if (FBase) munmap(FBase, FSize);
  }
  uint8_t* Data() const { return FData; }

 private:
  uint8_t* FBase = nullptr;
  uint8_t* FData = nullptr;
  size_t FSize = 0;
};

// A YUV frame with a left-to-right grey ramp.
AVFrame* RampFrame(int w, int h, AVPixelFormat fmt = AV_PIX_FMT_YUV420P) {
  AVFrame* f = av_frame_alloc();
  f->format = fmt;
  f->width = w;
  f->height = h;
  if (av_frame_get_buffer(f, 0) < 0) av_frame_free(&f);
  if (!f) return nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      f->data[0][y * f->linesize[0] + x] = uint8_t(16 + x * 219 / std::max(1, w - 1));
  const int chromaLines = -((-h) >> av_pix_fmt_desc_get(fmt)->log2_chroma_h);
  for (int p = 1; p < 3; ++p)
    if (f->data[p]) std::memset(f->data[p], 128, size_t(f->linesize[p]) * size_t(chromaLines));
  return f;
}

// Converts into a picture of exactly w x h x 4 bytes ending at the guard.
void ConvertAtGuard(TBgraConverter& conv, const AVFrame* f, int w, int h) {
  TGuarded mem(size_t(w) * size_t(h) * 4);
  ASSERT_NE(mem.Data(), nullptr);
  QImage img(mem.Data(), w, h, w * 4, QImage::Format_RGB32);
  ASSERT_TRUE(conv.ToImage(f, img, w, h));
  ASSERT_EQ(img.constBits(), mem.Data()) << "the picture's own memory is filled";
  // The last pixel of the last line is written too: black at the left of
  // the ramp, white at its right.
  if (f->width == w && w > 1) {
    EXPECT_LT(qGray(img.pixel(0, h - 1)), 40);
    EXPECT_GT(qGray(img.pixel(w - 1, h - 1)), 215);
  }
}

}  // namespace

TEST(ScalerBounds, FramesOfEveryNarrowWidthBecomePicturesInsideTheirMemory) {
  TBgraConverter conv;
  for (int w = 1; w <= 64; ++w) {
    for (int h : {1, 2, 7, 16}) {
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      AVFrame* f = RampFrame(w, h);
      ASSERT_NE(f, nullptr);
      ConvertAtGuard(conv, f, w, h);
      ConvertAtGuard(conv, f, w + 3, h + 1);  // scaled on the way
      av_frame_free(&f);
    }
  }
}

TEST(ScalerBounds, PhoneAndCommonSizesBecomePicturesInsideTheirMemory) {
  TBgraConverter conv;
  struct {
    int w, h;
    AVPixelFormat fmt;
  } cases[] = {
      {1080, 1920, AV_PIX_FMT_YUV420P}, {360, 640, AV_PIX_FMT_YUV420P},    {120, 90, AV_PIX_FMT_YUV420P},
      {600, 338, AV_PIX_FMT_YUV420P},   {1080, 1920, AV_PIX_FMT_YUVJ420P}, {360, 640, AV_PIX_FMT_NV12},
      {120, 90, AV_PIX_FMT_YUV422P},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " format " << c.fmt);
    AVFrame* f = RampFrame(c.w, c.h, c.fmt);
    ASSERT_NE(f, nullptr);
    ConvertAtGuard(conv, f, c.w, c.h);
    // the one-shot form owns its picture
    QImage once = FrameToImage(f);
    EXPECT_EQ(once.size(), QSize(c.w, c.h));
    av_frame_free(&f);
  }
}

TEST(ScalerBounds, PicturesOfEveryNarrowWidthAreReadInsideTheirMemory) {
  TBgraConverter conv;
  for (int w = 1; w <= 64; ++w) {
    SCOPED_TRACE(w);
    const int h = 5;
    TGuarded mem(size_t(w) * h * 4);
    ASSERT_NE(mem.Data(), nullptr);
    std::memset(mem.Data(), 0x80, size_t(w) * h * 4);
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    ASSERT_TRUE(conv.FromBgra(mem.Data(), w * 4, w, h, f));
    EXPECT_NEAR(f->data[0][(h - 1) * f->linesize[0] + w - 1], 126, 4);
    av_frame_free(&f);
  }
}

TEST(ScalerBounds, TightFramesAreFilledInsideTheirMemory) {
  // A frame whose lines are exactly as wide as its pixels, with nothing
  // after its last line: the scaler may not write whole blocks into it.
  TScaler scaler(4 /* bicubic */, 4);
  for (int w : {8, 24, 60, 120, 360}) {
    SCOPED_TRACE(w);
    const int h = 16;
    AVFrame* src = RampFrame(w, h);
    ASSERT_NE(src, nullptr);
    TGuarded mem(size_t(w) * h * 4);
    ASSERT_NE(mem.Data(), nullptr);
    AVFrame* dst = av_frame_alloc();
    dst->format = AV_PIX_FMT_BGRA;
    dst->width = w;
    dst->height = h;
    dst->buf[0] = av_buffer_create(
        mem.Data(), size_t(w) * h * 4, [](void*, uint8_t*) {}, nullptr, 0);
    dst->data[0] = mem.Data();
    dst->linesize[0] = w * 4;
    ASSERT_TRUE(scaler.Scale(src, dst));
    EXPECT_EQ(dst->data[0], mem.Data()) << "the frame keeps its own memory";
    EXPECT_GT(dst->data[0][(h - 1) * w * 4 + (w - 1) * 4 + 1], 200) << "the last pixel is white";
    av_frame_free(&dst);
    av_frame_free(&src);
  }
}

namespace {

// A frame of `fmt` with room for the scaler, every byte of it noise.
AVFrame* NoiseFrame(int w, int h, AVPixelFormat fmt, uint32_t seed) {
  AVFrame* f = av_frame_alloc();
  f->format = fmt;
  f->width = w;
  f->height = h;
  if (!AllocScalerFrame(f)) av_frame_free(&f);
  if (!f) return nullptr;
  for (int p = 0; p < 4 && f->buf[p]; ++p)
    for (size_t i = 0; i < f->buf[p]->size; ++i)
      f->buf[p]->data[i] = uint8_t((seed = seed * 1664525 + 1013904223) >> 24);
  return f;
}

// The visible bytes of every plane of f.
std::vector<uint8_t> Pixels(const AVFrame* f) {
  std::vector<uint8_t> out;
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(f->format));
  for (int p = 0; p < 4 && f->data[p]; ++p) {
    const int lines = p == 1 || p == 2 ? -((-f->height) >> d->log2_chroma_h) : f->height;
    const int bytes = av_image_get_linesize(AVPixelFormat(f->format), f->width, p);
    for (int y = 0; y < lines; ++y)
      out.insert(out.end(), f->data[p] + ptrdiff_t(y) * f->linesize[p],
                 f->data[p] + ptrdiff_t(y) * f->linesize[p] + bytes);
  }
  return out;
}

}  // namespace

TEST(ScalerThreads, SlicesGiveTheSamePictureAsOneThread) {
  // The encoder's hooks convert on several threads: the rows cut between
  // them (odd heights, chroma rows shared by two slices) come out as one
  // thread makes them, in the frame given.
  struct {
    int sw, sh;
    AVPixelFormat sf;
    int dw, dh;
    AVPixelFormat df;
    AVColorRange dRange;
  } cases[] = {
      {1280, 720, AV_PIX_FMT_BGRA, 1280, 720, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG},
      {1280, 720, AV_PIX_FMT_BGRA, 1280, 720, AV_PIX_FMT_YUV420P, AVCOL_RANGE_JPEG},
      {333, 17, AV_PIX_FMT_BGRA, 333, 17, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG},
      {64, 3, AV_PIX_FMT_BGRA, 64, 3, AV_PIX_FMT_NV12, AVCOL_RANGE_MPEG},
      {720, 576, AV_PIX_FMT_BGRA, 720, 576, AV_PIX_FMT_YUV422P, AVCOL_RANGE_MPEG},
      {640, 360, AV_PIX_FMT_YUV420P, 640, 360, AV_PIX_FMT_BGRA, AVCOL_RANGE_JPEG},
      {960, 540, AV_PIX_FMT_BGRA, 640, 360, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG},
      {101, 77, AV_PIX_FMT_YUV420P, 203, 151, AV_PIX_FMT_BGRA, AVCOL_RANGE_JPEG},
  };
  TScaler one(4 /* bicubic */, 1), many(4, 8);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " format "
                                    << c.df << " range " << c.dRange);
    AVFrame* src = NoiseFrame(c.sw, c.sh, c.sf, uint32_t(c.sw * 31 + c.sh));
    AVFrame* a = NoiseFrame(c.dw, c.dh, c.df, 1);
    AVFrame* b = NoiseFrame(c.dw, c.dh, c.df, 2);
    ASSERT_TRUE(src && a && b);
    if (c.sf != AV_PIX_FMT_BGRA) src->color_range = AVCOL_RANGE_MPEG;
    a->color_range = b->color_range = c.dRange;
    const uint8_t* bData = b->data[0];
    ASSERT_TRUE(one.Scale(src, a));
    ASSERT_TRUE(many.Scale(src, b));
    EXPECT_EQ(b->data[0], bData) << "filled in place";
    EXPECT_TRUE(Pixels(a) == Pixels(b));
    av_frame_free(&a);
    av_frame_free(&b);
    av_frame_free(&src);
  }
}
