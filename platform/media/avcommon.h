#pragma once
// Helpers shared by the encoder, decoder and player: error texts, the file
// information text, and BGRA <-> any pixel format conversion with swscale.
#include <QImage>
#include <QString>
#include <cstdint>

struct AVFormatContext;
struct AVFrame;
struct SwsContext;

namespace nv {

// Text of an AVERROR code ("Invalid data found when processing input").
QString AvErrorText(int averror);

// Human-readable description of an opened input, in the layout the ffmpeg
// tools print: format line, duration/start/bitrate, then one line per stream
// (codec, pixel format, size, SAR/DAR, frame rate; sample rate, channels,
// sample format, bitrate). `url` overrides the context's own url when given.
QString FileInfoText(AVFormatContext* fmt, int index = 0, const QString& url = QString());

// Adds `count` signed 16-bit samples of src into dst at volume 0..128
// (128 = unchanged), clipping the sums to -32768..32767.
void MixAudio16(int16_t* dst, const int16_t* src, int count, int volume);

// Microseconds <-> stream time base.
int64_t AvTsToMicros(int64_t ts, int tbNum, int tbDen);
int64_t MicrosToAvTs(int64_t us, int tbNum, int tbDen);

// Converts frames between any pixel format and 32-bit BGRA (QImage
// Format_RGB32 / Format_ARGB32 share that memory layout). Keeps one cached
// scaler per direction, so reuse an instance for a stream of frames.
// Not thread-safe: one instance per thread.
class TBgraConverter {
public:
  TBgraConverter() = default;
  ~TBgraConverter();
  TBgraConverter(const TBgraConverter&) = delete;
  TBgraConverter& operator=(const TBgraConverter&) = delete;

  // Scaling quality (SWS_* flags); bilinear by default.
  void SetScaleFlags(int flags) { FFlags = flags; }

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
  SwsContext* FTo = nullptr;
  SwsContext* FFrom = nullptr;
  int FFlags = 2; // SWS_BILINEAR
};

// One-shot forms of the above.
QImage FrameToImage(const AVFrame* src, int w = 0, int h = 0);
// New frame (caller frees with av_frame_free) of `pixfmt` (an AVPixelFormat)
// and w x h (image size when <= 0), or nullptr.
AVFrame* ImageToFrame(const QImage& img, int pixfmt, int w = 0, int h = 0);

} // namespace nv
