#pragma once
// The one place frames change size or pixel format: a cached swscale context
// (TScaler) and, on top of it, frame <-> 32-bit BGRA picture conversion
// (TBgraConverter). swscale's vector code writes whole blocks of pixels, so a
// line may be written past its last pixel: it only ever writes into memory
// that allows it (frames with libavutil's padding, or its own padded buffer
// that is copied into the caller's picture).
#include <QImage>
#include <cstdint>

struct AVFrame;
struct SwsContext;

namespace nv {

// One swscale context, made again only when the sizes, formats, colour
// details, flags or thread count change. Not thread-safe: one per thread.
class TScaler {
 public:
  TScaler() = default;
  TScaler(int flags, int threads) : FFlags(flags) { SetThreads(threads); }
  ~TScaler();
  TScaler(const TScaler&) = delete;
  TScaler& operator=(const TScaler&) = delete;

  // SWS_* flags (bilinear by default) and slice threads (1 by default):
  // with more than one, the rows of a picture are made on that many threads
  // at once, exactly as one thread makes them.
  void SetFlags(int flags) { FFlags = flags; }
  void SetThreads(int threads) { FThreads = threads > 0 ? threads : 1; }

  // `src` -> `dst`, whose format, width and height must be set; its buffers
  // (padded, so the scaler may write whole blocks) are allocated when
  // missing, and made writable. A destination whose lines or buffers leave
  // no room for the scaler's overrun is filled through a padded frame of
  // the scaler's own. The frames' colour spaces and ranges are honoured;
  // the deprecated yuvj formats count as full range.
  bool Scale(const AVFrame* src, AVFrame* dst);

 private:
  struct TKey {
    int SW = 0, SH = 0, SF = -1, DW = 0, DH = 0, DF = -1;
    int SSpace = 0, DSpace = 0, SRange = 0, DRange = 0, Flags = 0, Threads = 0;
    bool operator==(const TKey&) const = default;
  };
  SwsContext* FCtx = nullptr;
  TKey FKey;
  AVFrame* FScratch = nullptr;
  int FFlags = 2;  // SWS_BILINEAR
  int FThreads = 1;
};

// Buffers for `f` (format, width and height set) with room for the scaler's
// overrun: a TScaler fills such a frame in place. False when out of memory.
bool AllocScalerFrame(AVFrame* f);

// Frames of any pixel format <-> 32-bit BGRA pictures (QImage Format_RGB32 /
// Format_ARGB32 share that memory layout). Reuse an instance for a stream of
// frames. Not thread-safe: one instance per thread.
class TBgraConverter {
 public:
  TBgraConverter();
  ~TBgraConverter();
  TBgraConverter(const TBgraConverter&) = delete;
  TBgraConverter& operator=(const TBgraConverter&) = delete;

  void SetScaleFlags(int flags);

  // Frame of any format -> image of w x h (frame size when w/h <= 0).
  // `out` is reused when it already has that size and a 32-bit format;
  // otherwise it becomes Format_RGB32. False on a frame swscale cannot read.
  bool ToImage(const AVFrame* src, QImage& out, int w = 0, int h = 0);

  // BGRA bytes (stride in bytes) -> `dst`, whose format/width/height must be
  // set; its buffers are allocated when missing. The source is scaled to the
  // frame size.
  bool FromBgra(const uint8_t* bgra, int stride, int w, int h, AVFrame* dst);
  bool FromImage(const QImage& img, AVFrame* dst);

 private:
  TScaler FTo, FFrom;
  AVFrame* FPicture = nullptr;  // padded BGRA frame the scaler writes into
  AVFrame* FSource = nullptr;  // padded copy of a BGRA source
};

// One-shot forms of the above.
QImage FrameToImage(const AVFrame* src, int w = 0, int h = 0);
// New frame (caller frees with av_frame_free) of `pixfmt` (an AVPixelFormat)
// and w x h (image size when <= 0), or nullptr.
AVFrame* ImageToFrame(const QImage& img, int pixfmt, int w = 0, int h = 0);

}  // namespace nv
