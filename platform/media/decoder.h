#pragma once
// File decoder: opens a media file (or any input libavformat reads), reports
// its streams, decodes video frames to 32-bit BGRA bitmaps with their time
// stamps and audio to the desired channels/rate/sample format, and seeks.
// One decoder is used by one thread at a time.
#include <QImage>
#include <QString>
#include <QVector>
#include <atomic>
#include <cstdint>
#include <memory>

struct AVFrame;

namespace nv {

// Stream kinds, numbered as libavutil numbers its media types.
enum class TStreamKind { Unknown = -1, Video = 0, Audio = 1, Data = 2, Subtitle = 3, Attachment = 4 };

// Unknown times and sizes are -1.
struct TStreamInfo {
  int Index = -1;
  TStreamKind Kind = TStreamKind::Unknown;
  QString CodecName;  // "h264", "aac"
  QString CodecLongName;  // "H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10"
  QString CodecDesc;  // "h264(High) (avc1 / 0x31637661)": name, profile, tag
  QString CodecTag;  // four-character code, "" when none
  int64_t BitRate = 0;  // bits per second, 0 when unknown
  int64_t Duration = -1;  // µs
  int64_t StartTime = -1;
  QString Language;
  QString Title;
  bool Default = false;
  // video. Width, Height and the aspect ratios are those of the stored
  // picture; Rotation is how far (degrees clockwise: 0, 90, 180, 270, or
  // another angle) it is turned for display. Decoded frames come upright,
  // so at 90 and 270 they are Height x Width.
  int Width = 0, Height = 0;
  int Rotation = 0;
  int FrameRateNum = 0, FrameRateDen = 1;  // the guessed display rate
  double FrameRate = 0;
  int SarNum = 0, SarDen = 1;  // sample aspect, 0:1 when unknown
  double DisplayAspectRatio = 0;
  QString PixelFormat;
  int64_t FrameCount = 0;  // 0 when the container does not say
  // audio
  int SampleRate = 0;
  int Channels = 0;
  QString SampleFormat;  // "fltp"
  QString ChannelLayout;  // "stereo"
};

struct TFileStreamInfo {
  QString FileName;
  QString FormatName;  // short name, "mov,mp4,m4a,3gp,3g2,mj2", "image2"
  QString FormatLongName;  // "QuickTime / MOV"
  int64_t FileSize = -1;  // bytes
  int64_t Duration = -1;  // µs
  int64_t StartTime = -1;  // µs
  int64_t BitRate = 0;  // bits per second
  int VideoStreamCount = 0, AudioStreamCount = 0, SubtitleStreamCount = 0;
  int FirstVideoStreamIndex = -1, FirstAudioStreamIndex = -1;
  QVector<TStreamInfo> Streams;
};

// One decoded audio block. Buffer stays valid until the next DecodeAudio,
// Seek or CloseFile of the decoder that filled it.
struct TWaveInfo {
  const uint8_t* Buffer = nullptr;
  int BufferSize = 0;  // bytes
  int Samples = 0;  // per channel
  int SampleRate = 0;
  int Channels = 0;
  int SampleFormat = -1;  // an AVSampleFormat (packed)
  int64_t TimeStamp = 0;  // µs from the start of the file
};

class TFFDecoder {
 public:
  TFFDecoder();
  ~TFFDecoder();
  TFFDecoder(const TFFDecoder&) = delete;
  TFFDecoder& operator=(const TFFDecoder&) = delete;

  // Audio wanted from DecodeAudio; 0 (or -1 for the format) keeps the
  // source's value. Sample formats are AVSampleFormat numbers (1 = s16);
  // planar ones are delivered interleaved. Takes effect at the next LoadFile.
  int DesireAudioChannels = 0;
  int DesireAudioSampleRate = 0;
  int DesireAudioSampleFormat = -1;
  // Interlaced frames are deinterlaced (yadif) before they are handed out.
  bool Deinterlace = false;
  // When set and raised, the frames and sound passed over on the way to a
  // seek's target (a long way in a script) are given up: Decode and
  // DecodeAudio return false with "Stopped".
  const std::atomic<bool>* Stop = nullptr;

  // Opens a file. `formatName` forces a demuxer ("lavfi", "image2"),
  // `options` are demuxer options "key=value" separated by ':'.
  // False with LastErrMsg on failure; the previous file is closed in any case.
  bool LoadFile(const QString& fileName, const QString& formatName = QString(),
                const QString& options = QString());
  void CloseFile();
  bool FileLoaded() const;

  const TFileStreamInfo& FileStreamInfo() const { return FInfo; }
  QString FileName() const { return FInfo.FileName; }
  QString FormatName() const { return FInfo.FormatName; }
  QString FormatLongName() const { return FInfo.FormatLongName; }
  // The format LoadFile was told to use; "" when the file was probed.
  QString ForcedFormatName() const { return FForcedFormat; }
  int64_t FileSize() const { return FInfo.FileSize; }
  int64_t Duration() const { return FInfo.Duration; }
  int64_t BitRate() const { return FInfo.BitRate; }
  int VideoStreamCount() const { return FInfo.VideoStreamCount; }
  int AudioStreamCount() const { return FInfo.AudioStreamCount; }
  int SubtitleStreamCount() const { return FInfo.SubtitleStreamCount; }
  int FirstVideoStreamIndex() const { return FInfo.FirstVideoStreamIndex; }
  int FirstAudioStreamIndex() const { return FInfo.FirstAudioStreamIndex; }
  // The ffmpeg-tools style description of the opened file.
  QString FileInfoText() const;

  // Streams that Decode/DecodeAudio read; the first of each kind by default.
  // False when the index is not a stream of that kind.
  bool SetVideoStream(int streamIndex);
  bool SetAudioStream(int streamIndex);
  int VideoStream() const;
  int AudioStream() const;

  // Decodes the next video frame, upright. False at the end or on an error
  // (LastErrMsg tells which; Eof() is true at the end).
  bool Decode();
  // Time stamp of the last decoded frame, µs from the start of the file
  // (0 when the frame carries none).
  int64_t FrameTime() const { return FFrameTime; }
  // The last decoded frame as it is handed out (upright, deinterlaced when
  // asked), nullptr when there is none. Valid until the next Decode, Seek or
  // CloseFile.
  const AVFrame* Picture() const;
  int FrameWidth() const;
  int FrameHeight() const;
  // Copies the last decoded frame into bmp (32-bit BGRA), at its own size or
  // scaled to w x h. False when there is no frame.
  bool CopyToBitmap(QImage& bmp, int w = 0, int h = 0);
  // Decode + CopyToBitmap.
  bool DecodeVideo(QImage& bmp, int64_t& timeStamp, int w = 0, int h = 0);

  // Decodes the next audio block in the desired format.
  bool DecodeAudio(TWaveInfo& info);

  // Moves to `us` (µs from the start of the file): the next frame or block
  // handed out is the first one that ends after it. A script's graph has no
  // way back: it is read again from its start (or, forward, read on) and
  // what lies before `us` is passed over.
  bool Seek(int64_t us);

  bool Eof() const { return FEof; }
  // Damaged packets and frames skipped since LoadFile: decoding goes on
  // after them to the real end of the stream.
  int64_t DecodeErrors() const;
  QString LastErrMsg() const { return FLastErrMsg; }  // in FFmpeg's words, for the logs
  int LastErrCode() const { return FLastErrCode; }  // its AVERROR code (media_error.h); 0 when none

 private:
  struct TImpl;
  bool SeekScript(int64_t us);
  bool Stopped();
  // Sets the last error; false.
  bool Failed(const QString& msg, int code);

  std::unique_ptr<TImpl> F;
  TFileStreamInfo FInfo;
  QString FForcedFormat;
  int64_t FFrameTime = 0;
  bool FEof = false;
  QString FLastErrMsg;
  int FLastErrCode = 0;
};

// Decodes the first video frame of a file into bmp with a temporary decoder.
// False (bmp left null) when the file has no video or the frame fails.
bool GetVideoFirstFrame(QImage& bmp, const QString& fileName, QString* errMsg = nullptr);

}  // namespace nv
