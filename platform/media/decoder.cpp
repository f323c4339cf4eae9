/*
 * Wraps an FFmpeg input for reading it in order. LoadFile opens and probes the file, records its
 * stream information and opens decoders for the first video and first audio streams. Decode and
 * DecodeVideo give the next picture with a µs time stamp, and DecodeAudio gives resampled blocks
 * in the desired layout. Seek moves the demuxer near the target and sets SeekTarget and
 * ASeekTarget, and the decode calls then drop what lies before the target, jumping further back
 * when they land late. Script inputs go through SeekScript, which reopens the file when the target
 * is behind what was read. Every error goes through Failed into the last message and code.
 */
#include "platform/media/decoder.h"

#include "platform/media/decoder_impl.h"
#include "platform/media/decoder_info.h"
#include "platform/media/input_open.h"
#include "platform/script/script.h"

#include <QFileInfo>

namespace nv {

TFFDecoder::TFFDecoder() : F(std::make_unique<TImpl>()) {}
TFFDecoder::~TFFDecoder() = default;

bool TFFDecoder::FileLoaded() const { return F->Fmt != nullptr; }

void TFFDecoder::CloseFile() {
  F->Close();
  // Resetting the info here means a failed LoadFile leaves no stale stream information behind.
  FInfo = TFileStreamInfo();
  FForcedFormat.clear();
  FFrameTime = 0;
  FEof = false;
}

bool TFFDecoder::LoadFile(const QString& fileName, const QString& formatName, const QString& options) {
  CloseFile();
  FLastErrMsg.clear();
  FLastErrCode = 0;
  RegisterInputDevices();
  if (fileName.isEmpty()) return Failed(QStringLiteral("No file name"), AVERROR(ENOENT));

  const AVInputFormat* ifmt = nullptr;
  if (!formatName.isEmpty()) {
    ifmt = av_find_input_format(formatName.toUtf8().constData());
    if (!ifmt)
      return Failed(QString::fromLatin1("Unknown input format: %1").arg(formatName),
                    AVERROR_DEMUXER_NOT_FOUND);
  }
  AVDictionary* opts = nullptr;
  // Options are key=value pairs separated by ':', for example "framerate=30:video_size=640x480".
  if (!options.isEmpty() && av_dict_parse_string(&opts, options.toUtf8().constData(), "=", ":", 0) < 0) {
    av_dict_free(&opts);
    return Failed(QString::fromLatin1("Bad input options: %1").arg(options), AVERROR(EINVAL));
  }
  // OpenMediaInput writes FLastErrMsg itself, so only the code is kept here.
  int r = OpenMediaInput(&F->Fmt, fileName, ifmt, &opts, FLastErrMsg);
  av_dict_free(&opts);
  if (r < 0) {
    FLastErrCode = r;
    return false;
  }
  r = avformat_find_stream_info(F->Fmt, nullptr);
  if (r < 0) {
    const QString msg =
        QString::fromLatin1("%1: could not find stream information: %2").arg(fileName, AvErrorText(r));
    // Closing leaves FileLoaded false after a failed probe.
    CloseFile();
    return Failed(msg, ReadingCode(r));
  }
  AVFormatContext* fmt = F->Fmt;
  // Start is subtracted from every time stamp, so times count from the file's own start.
  F->Start = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : 0;
  // Only an unforced format whose name is a script file name and which is a regular file is a
  // script input; its seeks take the SeekScript path.
  F->Script = !ifmt && IsScriptFileName(fileName) && QFileInfo(fileName).isFile();

  FInfo = ReadFileStreamInfo(fmt, fileName);
  FForcedFormat = formatName;
  const TFileStreamInfo& info = FInfo;

  QString err;
  if (info.FirstVideoStreamIndex >= 0) F->OpenCodec(F->V, info.FirstVideoStreamIndex, err);
  if (info.FirstAudioStreamIndex >= 0) F->OpenCodec(F->A, info.FirstAudioStreamIndex, err);
  // Streams we cannot decode are reported when they are read, so that a
  // file whose audio codec is missing still gives its pictures.
  return true;
}

QString TFFDecoder::FileInfoText() const {
  return F->Fmt ? nv::FileInfoText(F->Fmt, 0, FInfo.FileName) : QString();
}

bool TFFDecoder::SetVideoStream(int streamIndex) {
  // An out-of-range index, or one of the wrong kind, fails without setting an error.
  if (!F->Fmt || streamIndex < 0 || streamIndex >= FInfo.Streams.size() ||
      FInfo.Streams[streamIndex].Kind != TStreamKind::Video)
    return false;
  if (streamIndex == F->V.Index && F->V.Ctx) return true;  // (else its decoder failed: say why)
  // Switching streams drops the filter graph, the current frame and the timing, so the next Decode
  // guesses FrameDur again.
  F->FreeGraph();
  F->HaveFrame = false;
  F->HaveLast = false;
  F->FrameDur = 0;
  QString err;
  if (!F->OpenCodec(F->V, streamIndex, err)) return Failed(err, F->V.OpenCode);
  return true;
}

bool TFFDecoder::SetAudioStream(int streamIndex) {
  if (!F->Fmt || streamIndex < 0 || streamIndex >= FInfo.Streams.size() ||
      FInfo.Streams[streamIndex].Kind != TStreamKind::Audio)
    return false;
  if (streamIndex == F->A.Index && F->A.Ctx) return true;  // (else its decoder failed: say why)
  // ABase -1 makes the first block of the new stream date the ones that follow.
  F->FreeSwr();
  F->OutChannels = 0;
  F->ABase = -1;
  F->AOut = 0;
  QString err;
  if (!F->OpenCodec(F->A, streamIndex, err)) return Failed(err, F->A.OpenCode);
  return true;
}

int TFFDecoder::VideoStream() const { return F->V.Index; }
int64_t TFFDecoder::DecodeErrors() const { return F->Errors; }
int TFFDecoder::AudioStream() const { return F->A.Index; }

bool TFFDecoder::Decode() {
  if (!F->Fmt) return Failed(QStringLiteral("No file loaded"), AVERROR(EINVAL));
  if (F->V.Index < 0) return Failed(QStringLiteral("The file has no video stream"), AVERROR_STREAM_NOT_FOUND);
  if (!F->V.Ctx) return Failed(F->V.OpenError, F->V.OpenCode);
  if (F->FrameDur <= 0) {
    AVRational rate = av_guess_frame_rate(F->Fmt, F->Fmt->streams[F->V.Index], nullptr);
    // The frame duration is the inverse rate in µs, so 25 fps gives 40000. An unknown rate also
    // falls back to 40000.
    F->FrameDur = rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), kMicros) : 40000;
  }
  for (;;) {
    // The stop flag is only checked while frames are being skipped toward a seek target.
    if (F->SeekTarget != INT64_MIN && Stopped()) return false;
    AVRational tb{};
    QString err;
    if (!F->NextVideo(Deinterlace, tb, err)) {
      F->HaveFrame = false;
      // The stream has ended when there is no error text or the video stream is marked ended.
      FEof = err.isEmpty() || F->V.Ended;
      return err.isEmpty() ? Failed(QStringLiteral("End of the video stream"), AVERROR_EOF)
                           : Failed(err, F->ErrCode);
    }
    AVFrame* fr = F->Frame;
    int64_t pts = fr->pts != AV_NOPTS_VALUE ? fr->pts : fr->best_effort_timestamp;
    int64_t t = pts != AV_NOPTS_VALUE ? av_rescale_q(pts, tb, kMicros) - F->Start : 0;
    if (F->SeekTarget != INT64_MIN) {
      // Formats without an index can land after the target, or where the
      // decoder has to wait for a key frame: start further back.
      if (F->FirstAfterSeek && F->SeekRetries < 6 && F->SeekTarget > 0 &&
          (pts == AV_NOPTS_VALUE || t > F->SeekTarget + F->FrameDur / 2)) {
        ++F->SeekRetries;
        int64_t back = std::min(F->SeekTarget, int64_t(500000) << (F->SeekRetries - 1));
        if (F->SeekRetries == 6) back = F->SeekTarget;
        if (F->SeekRaw(F->SeekTarget - back) >= 0) continue;
      }
      F->FirstAfterSeek = false;
      // Frames that end at or before the target are dropped. With a target of 1,000,000 and a
      // duration of 40000, a frame at 960000 is dropped and one at 980000 is kept, since it covers
      // the target.
      if (pts != AV_NOPTS_VALUE && t + F->FrameDur <= F->SeekTarget) continue;
      F->SeekTarget = INT64_MIN;
    }
    F->FirstAfterSeek = false;
    // A frame without a time stamp (the last one of some MPEG files) follows
    // the one before it.
    int64_t dur = fr->pkt_duration > 0 ? av_rescale_q(fr->pkt_duration, tb, kMicros) : 0;
    if (dur <= 0) dur = F->FrameDur;
    // A frame without a time stamp takes the end of the previous frame, or 0 when it is the first.
    if (pts == AV_NOPTS_VALUE) t = F->HaveLast ? F->LastTime + F->LastDur : 0;
    F->LastTime = t;
    F->LastDur = dur;
    F->HaveLast = true;
    FFrameTime = t;
    F->HaveFrame = true;
    return true;
  }
}

const AVFrame* TFFDecoder::Picture() const { return F->HaveFrame ? F->Frame : nullptr; }

int TFFDecoder::FrameWidth() const { return F->HaveFrame ? F->Frame->width : 0; }
int TFFDecoder::FrameHeight() const { return F->HaveFrame ? F->Frame->height : 0; }

bool TFFDecoder::CopyToBitmap(QImage& bmp, int w, int h) {
  if (!F->HaveFrame) return Failed(QStringLiteral("No decoded frame"), AVERROR_EOF);
  if (!F->Conv.ToImage(F->Frame, bmp, w, h))
    return Failed(QStringLiteral("Cannot convert the frame to a bitmap"), AVERROR(ENOMEM));
  return true;
}

bool TFFDecoder::DecodeVideo(QImage& bmp, int64_t& timeStamp, int w, int h) {
  if (!Decode() || !CopyToBitmap(bmp, w, h)) return false;
  timeStamp = FFrameTime;
  return true;
}

bool TFFDecoder::DecodeAudio(TWaveInfo& info) {
  // Every failure returns an empty block.
  info = TWaveInfo();
  if (!F->Fmt) return Failed(QStringLiteral("No file loaded"), AVERROR(EINVAL));
  if (F->A.Index < 0) return Failed(QStringLiteral("The file has no audio stream"), AVERROR_STREAM_NOT_FOUND);
  if (!F->A.Ctx) return Failed(F->A.OpenError, F->A.OpenCode);
  AVStream* st = F->Fmt->streams[F->A.Index];
  for (;;) {
    QString err;
    AVFrame* fr = F->Tmp;
    av_frame_unref(fr);
    int n = 0;
    int64_t frameStart = -1;
    if (F->DecodeFrame(F->A, F->V, fr, err)) {
      if (!F->EnsureSwr(fr, DesireAudioChannels, DesireAudioSampleRate, DesireAudioSampleFormat, err))
        return Failed(err, F->ErrCode);
      int64_t pts = fr->best_effort_timestamp;
      if (pts != AV_NOPTS_VALUE) frameStart = av_rescale_q(pts, st->time_base, kMicros) - F->Start;
      // Asks the resampler for room enough for this frame plus what it still holds.
      int cap = swr_get_out_samples(F->Swr, fr->nb_samples);
      if (cap <= 0 || !F->GrowABuf(cap)) return Failed(QStringLiteral("Out of memory"), AVERROR(ENOMEM));
      uint8_t* out[1] = {F->ABuf};
      n = swr_convert(F->Swr, out, cap, const_cast<const uint8_t**>(fr->extended_data), fr->nb_samples);
      if (n < 0) return Failed(AvErrorText(n), n);
      if (F->ABase < 0) {
        // The first block after open or seek dates the ones that follow.
        int64_t delay = swr_get_delay(F->Swr, 1000000);  // µs still inside the resampler
        // The time of the first sample in this output equals the frame start plus the frame's
        // length, minus what is still inside the resampler, minus this output's length. A frame at
        // 1,000,000 µs with 1024 samples, no delay and n 1024 at the same rate gives exactly
        // 1,000,000.
        F->ABase = frameStart >= 0 ? frameStart + av_rescale(fr->nb_samples, 1000000, fr->sample_rate) -
                                         delay - av_rescale(n, 1000000, F->OutRate)
                                   : 0;
        if (F->ABase < 0 && frameStart >= 0) F->ABase = 0;
        F->AOut = 0;
      }
      // The resampler may keep all of a frame's input and give no output; the loop then reads the
      // next frame.
      if (n == 0) continue;
    } else {
      // A real error is reported. At the end of the stream, the resampler's remaining samples are
      // flushed, but only once.
      if (!err.isEmpty() && !F->A.Ended) return Failed(err, F->ErrCode);
      if (F->Swr && !F->SwrFlushed) {
        F->SwrFlushed = true;
        int cap = swr_get_out_samples(F->Swr, 0);
        if (cap > 0 && F->GrowABuf(cap)) {
          uint8_t* out[1] = {F->ABuf};
          n = swr_convert(F->Swr, out, cap, nullptr, 0);
        }
      }
      if (n <= 0) {
        FEof = true;
        return err.isEmpty() ? Failed(QStringLiteral("End of the audio stream"), AVERROR_EOF)
                             : Failed(err, F->ErrCode);
      }
    }
    const int bps = av_get_bytes_per_sample(AVSampleFormat(F->OutFmt)) * F->OutChannels;
    // Block times come from the count of samples output since ABase, not from each frame's pts, so
    // consecutive blocks join without gaps.
    int64_t ts = F->ABase + av_rescale(F->AOut, 1000000, F->OutRate);
    int skip = 0;
    if (F->ASeekTarget != INT64_MIN) {
      int64_t end = ts + av_rescale(n, 1000000, F->OutRate);
      // A block that lies wholly before the target is dropped, but it is still counted in AOut so
      // later times stay right.
      if (end <= F->ASeekTarget) {
        if (Stopped()) return false;
        F->AOut += n;
        continue;
      }
      // A block that straddles the target loses its leading samples: ts 990,000, target 1,000,000
      // at 48000 Hz skips 480. At least one sample is always kept.
      if (ts < F->ASeekTarget) skip = int(av_rescale(F->ASeekTarget - ts, F->OutRate, 1000000));
      if (skip >= n) skip = n - 1;
      F->ASeekTarget = INT64_MIN;
    }
    info.Buffer = F->ABuf + size_t(skip) * size_t(bps);
    info.Samples = n - skip;
    info.BufferSize = info.Samples * bps;
    info.SampleRate = F->OutRate;
    info.Channels = F->OutChannels;
    info.SampleFormat = F->OutFmt;
    info.TimeStamp = F->ABase + av_rescale(F->AOut + skip, 1000000, F->OutRate);
    F->AOut += n;
    return true;
  }
}

bool TFFDecoder::Seek(int64_t us) {
  if (!F->Fmt) return Failed(QStringLiteral("No file loaded"), AVERROR(EINVAL));
  if (us < 0) us = 0;
  if (F->Script) return SeekScript(us);
  int r = F->SeekRaw(us);
  if (r < 0) return Failed(QString::fromLatin1("Cannot seek: %1").arg(AvErrorText(r)), r);
  // Both targets are set so that video and audio decoding each drop what lies before the seek
  // point.
  F->SeekTarget = F->ASeekTarget = us;
  F->SeekRetries = 0;
  FEof = false;
  FFrameTime = 0;
  return true;
}

bool TFFDecoder::Stopped() {
  // A null or unset Stop flag lets the work go on.
  if (!Stop || !Stop->load()) return false;
  Failed(QStringLiteral("Stopped"), AVERROR_EXIT);
  return true;
}

bool TFFDecoder::Failed(const QString& msg, int code) {
  FLastErrMsg = msg;
  FLastErrCode = code;
  return false;
}

bool TFFDecoder::SeekScript(int64_t us) {
  // How far the graph has been read: frames passed over on the way to an
  // earlier target lie before that target.
  int64_t read = std::max(F->SeekTarget, F->ASeekTarget);
  if (F->HaveLast) read = std::max(read, F->LastTime + F->LastDur);
  if (F->ABase >= 0 && F->OutRate > 0)
    read = std::max(read, F->ABase + av_rescale(F->AOut, 1000000, F->OutRate));
  // A target behind that point, or any seek after the end, reopens the file and skips forward from
  // its start. Otherwise reading just goes on and the frames before the target are dropped. With 5
  // s read, seeking to 3 s reopens the file, while 8 s does not.
  if (us < read || FEof) {
    const QString name = FInfo.FileName;
    const int v = F->V.Index, a = F->A.Index;
    if (!LoadFile(name)) return false;
    // The streams chosen before the reopen are chosen again by index.
    if (v >= 0) SetVideoStream(v);
    if (a >= 0) SetAudioStream(a);
  }
  F->SeekTarget = F->ASeekTarget = us;
  F->SeekRetries = 0;
  FEof = false;
  FFrameTime = 0;
  return true;
}

bool GetVideoFirstFrame(QImage& bmp, const QString& fileName, QString* errMsg) {
  bmp = QImage();
  TFFDecoder d;
  // A one-shot decoder. On any failure the image is left empty and the error text is passed out
  // when asked for.
  bool ok = d.LoadFile(fileName) && d.Decode() && d.CopyToBitmap(bmp);
  if (!ok) {
    bmp = QImage();
    if (errMsg) *errMsg = d.LastErrMsg();
  }
  return ok;
}

}  // namespace nv
