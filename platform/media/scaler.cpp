#include "platform/media/scaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace nv {

namespace {

// swscale writes up to one block of 16 pixels past a line's end, and the
// same at the end of the last line: lines are this much wider than asked.
constexpr int kSlackPixels = 32;

// The deprecated full-range yuvj formats: swscale wants the plain format and
// the range flag.
AVPixelFormat PlainFormat(AVPixelFormat f, bool& fullRange) {
  switch (f) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return f;
  }
}

int SwsColorspace(int cs) {
  switch (cs) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return SWS_CS_DEFAULT;
  }
}

bool IsYuv(AVPixelFormat f) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(f);
  return d && !(d->flags & AV_PIX_FMT_FLAG_RGB) && d->nb_components >= 3;
}

// Whether every line of f, and the end of every plane, has room for the
// scaler's overrun inside the buffer that holds it.
bool Roomy(const AVFrame* f) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(f->format));
  if (!d) return false;
  for (int p = 0; p < 4 && f->data[p]; ++p) {
    const int need = av_image_get_linesize(AVPixelFormat(f->format), f->width + kSlackPixels, p);
    if (need <= 0 || f->linesize[p] < need) return false;
    const int rows = p == 1 || p == 2 ? AV_CEIL_RSHIFT(f->height, d->log2_chroma_h) : f->height;
    const AVBufferRef* b = av_frame_get_plane_buffer(const_cast<AVFrame*>(f), p);
    if (!b) return false;
    const uint8_t* end = f->data[p] + ptrdiff_t(f->linesize[p]) * (rows - 1) + need;
    if (f->data[p] < b->data || end > b->data + b->size) return false;
  }
  return true;
}

}  // namespace

bool AllocScalerFrame(AVFrame* f) {
  const int w = f->width;
  f->width = w + kSlackPixels;
  int r = av_frame_get_buffer(f, 64);
  f->width = w;
  return r >= 0;
}

TScaler::~TScaler() {
  sws_freeContext(FCtx);
  av_frame_free(&FScratch);
}

bool TScaler::Scale(const AVFrame* src, AVFrame* dst) {
  if (!src || !dst || src->width <= 0 || src->height <= 0 || !src->data[0] || dst->width <= 0 ||
      dst->height <= 0)
    return false;
  bool sFull = src->color_range == AVCOL_RANGE_JPEG;
  bool dFull = dst->color_range == AVCOL_RANGE_JPEG;
  const AVPixelFormat sf = PlainFormat(AVPixelFormat(src->format), sFull);
  const AVPixelFormat df = PlainFormat(AVPixelFormat(dst->format), dFull);
  if (sf == AV_PIX_FMT_NONE || df == AV_PIX_FMT_NONE || !sws_isSupportedInput(sf) ||
      !sws_isSupportedOutput(df))
    return false;
  // Colour details matter where YUV is read or written; RGB and grey are
  // full range, as swscale takes them.
  const bool details = IsYuv(sf) || IsYuv(df);
  if (!IsYuv(sf)) sFull = true;
  if (!IsYuv(df)) dFull = true;
  if (!dst->data[0] && !AllocScalerFrame(dst)) return false;
  if (av_frame_make_writable(dst) < 0) return false;
  // A destination without room for the overrun gets the picture through a
  // padded frame of our own.
  AVFrame* target = dst;
  if (!Roomy(dst)) {
    if (!FScratch) FScratch = av_frame_alloc();
    if (!FScratch) return false;
    if (FScratch->format != dst->format || FScratch->width != dst->width || FScratch->height != dst->height ||
        !av_frame_is_writable(FScratch)) {
      av_frame_unref(FScratch);
      FScratch->format = dst->format;
      FScratch->width = dst->width;
      FScratch->height = dst->height;
      if (!AllocScalerFrame(FScratch)) return false;
    }
    target = FScratch;
  }

  TKey k{src->width,
         src->height,
         int(sf),
         dst->width,
         dst->height,
         int(df),
         SwsColorspace(src->colorspace),
         SwsColorspace(dst->colorspace),
         sFull,
         dFull,
         FFlags,
         FThreads};
  if (!FCtx || !(k == FKey)) {
    sws_freeContext(FCtx);
    FCtx = sws_alloc_context();
    if (!FCtx) return false;
    av_opt_set_int(FCtx, "srcw", k.SW, 0);
    av_opt_set_int(FCtx, "srch", k.SH, 0);
    av_opt_set_int(FCtx, "src_format", k.SF, 0);
    av_opt_set_int(FCtx, "dstw", k.DW, 0);
    av_opt_set_int(FCtx, "dsth", k.DH, 0);
    av_opt_set_int(FCtx, "dst_format", k.DF, 0);
    av_opt_set_int(FCtx, "sws_flags", k.Flags, 0);
    av_opt_set_int(FCtx, "threads", k.Threads, 0);
    if (sws_init_context(FCtx, nullptr, nullptr) < 0) {
      sws_freeContext(FCtx);
      FCtx = nullptr;
      return false;
    }
    if (details)
      sws_setColorspaceDetails(FCtx, sws_getCoefficients(k.SSpace), k.SRange, sws_getCoefficients(k.DSpace),
                               k.DRange, 0, 1 << 16, 1 << 16);
    FKey = k;
  }
  // The frames' formats may be the yuvj names: the context was made for the
  // plain ones, which share their memory layout. Only the frame call slices
  // the work over the context's threads; it takes references to both
  // frames, so it needs frames that have them.
  if (FThreads > 1 && src->buf[0] && target->buf[0]) {
    if (sws_scale_frame(FCtx, target, src) < 0) return false;
  } else if (sws_scale(FCtx, src->data, src->linesize, 0, src->height, target->data, target->linesize) <= 0) {
    return false;
  }
  return target == dst || av_frame_copy(dst, target) >= 0;
}

// ---------------------------------------------------------------------------

TBgraConverter::TBgraConverter() : FPicture(av_frame_alloc()), FSource(av_frame_alloc()) {}

TBgraConverter::~TBgraConverter() {
  av_frame_free(&FPicture);
  av_frame_free(&FSource);
}

void TBgraConverter::SetScaleFlags(int flags) {
  FTo.SetFlags(flags);
  FFrom.SetFlags(flags);
}

namespace {

// Makes f a padded BGRA frame of w x h, keeping its buffers when they fit.
bool EnsureBgra(AVFrame* f, int w, int h) {
  if (!f) return false;
  if (f->data[0] && f->width == w && f->height == h && f->format == AV_PIX_FMT_BGRA &&
      av_frame_is_writable(f))
    return true;
  av_frame_unref(f);
  f->format = AV_PIX_FMT_BGRA;
  f->width = w;
  f->height = h;
  return AllocScalerFrame(f);
}

void CopyLines(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, size_t bytes,
               int lines) {
  for (int y = 0; y < lines; ++y) std::memcpy(dst + y * dstStride, src + y * srcStride, bytes);
}

}  // namespace

bool TBgraConverter::ToImage(const AVFrame* src, QImage& out, int w, int h) {
  if (!src || src->width <= 0 || src->height <= 0 || !src->data[0]) return false;
  if (w <= 0) w = src->width;
  if (h <= 0) h = src->height;
  if (!EnsureBgra(FPicture, w, h)) return false;
  FPicture->colorspace = AVCOL_SPC_UNSPECIFIED;
  if (!FTo.Scale(src, FPicture)) return false;
  if (out.width() != w || out.height() != h ||
      (out.format() != QImage::Format_RGB32 && out.format() != QImage::Format_ARGB32))
    out = QImage(w, h, QImage::Format_RGB32);
  if (out.isNull()) return false;
  CopyLines(out.bits(), out.bytesPerLine(), FPicture->data[0], FPicture->linesize[0], size_t(w) * 4, h);
  return true;
}

bool TBgraConverter::FromBgra(const uint8_t* bgra, int stride, int w, int h, AVFrame* dst) {
  if (!bgra || w <= 0 || h <= 0 || !dst || dst->width <= 0 || dst->height <= 0) return false;
  // The scaler reads whole blocks too: it reads a padded copy.
  if (!EnsureBgra(FSource, w, h)) return false;
  CopyLines(FSource->data[0], FSource->linesize[0], bgra, stride, size_t(w) * 4, h);
  FSource->colorspace = AVCOL_SPC_UNSPECIFIED;
  return FFrom.Scale(FSource, dst);
}

bool TBgraConverter::FromImage(const QImage& img, AVFrame* dst) {
  if (img.isNull()) return false;
  if (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32)
    return FromBgra(img.constBits(), int(img.bytesPerLine()), img.width(), img.height(), dst);
  QImage c = img.convertToFormat(QImage::Format_ARGB32);
  return FromBgra(c.constBits(), int(c.bytesPerLine()), c.width(), c.height(), dst);
}

QImage FrameToImage(const AVFrame* src, int w, int h) {
  TBgraConverter c;
  QImage img;
  if (!c.ToImage(src, img, w, h)) return QImage();
  return img;
}

AVFrame* ImageToFrame(const QImage& img, int pixfmt, int w, int h) {
  if (img.isNull()) return nullptr;
  AVFrame* f = av_frame_alloc();
  if (!f) return nullptr;
  f->format = pixfmt;
  f->width = w > 0 ? w : img.width();
  f->height = h > 0 ? h : img.height();
  TBgraConverter c;
  if (!c.FromImage(img, f)) av_frame_free(&f);
  return f;
}

}  // namespace nv
