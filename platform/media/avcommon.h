#pragma once
// Helpers shared by the encoder, decoder and player: error texts, the file
// information text, audio mixing and time bases. Pictures are converted in
// scaler.h.
#include <QString>
#include <cstdint>

struct AVFormatContext;
struct AVStream;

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

}  // namespace nv
