#include "platform/media/decoder.h"

#include "platform/media/avcommon.h"
#include "platform/media/input_open.h"
#include "platform/media/scaler.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <deque>

namespace nv {

namespace {

constexpr AVRational kMicros{1, 1000000};
// Packets of the stream not being read are kept for it up to this much.
constexpr size_t kMaxQueuedBytes = 64u << 20;
// Damaged packets or frames skipped one after the other before a stream
// counts as nothing but damage.
constexpr int kMaxErrorsInRow = 500;

QString FourCC(uint32_t tag) {
  if (!tag) return QString();
  QString s;
  for (int i = 0; i < 4; ++i) {
    char c = char((tag >> (8 * i)) & 0xff);
    if (c >= 0x20 && c < 0x7f)
      s += QLatin1Char(c);
    else
      s += QString::fromLatin1("[%1]").arg(int(uint8_t(c)));
  }
  return s;
}

int64_t ToMicros(int64_t ts, AVRational tb) {
  if (ts == AV_NOPTS_VALUE) return -1;
  return av_rescale_q(ts, tb, kMicros);
}

struct TStreamDec {
  int Index = -1;
  AVCodecContext* Ctx = nullptr;
  std::deque<AVPacket*> Queue;
  size_t QueuedBytes = 0;
  bool FlushSent = false;
  bool Ended = false;
  bool Used = false; // it has been read: its queue may grow larger
  QString OpenError;

  void ClearQueue() {
    for (AVPacket* p : Queue) av_packet_free(&p);
    Queue.clear();
    QueuedBytes = 0;
  }
  void Reset() {
    ClearQueue();
    avcodec_free_context(&Ctx);
    Index = -1;
    FlushSent = Ended = Used = false;
    OpenError.clear();
  }
};

} // namespace

struct TFFDecoder::TImpl {
  AVFormatContext* Fmt = nullptr;
  TStreamDec V, A;
  bool DemuxEnded = false;
  int64_t Start = 0; // file start, µs
  AVPacket* Pkt = nullptr;
  AVFrame* Frame = nullptr; // last decoded video frame
  AVFrame* Tmp = nullptr;
  bool HaveFrame = false;
  int64_t SeekTarget = INT64_MIN;  // video
  int64_t ASeekTarget = INT64_MIN; // audio
  int64_t FrameDur = 0; // µs of one frame at the stream's rate
  int64_t LastTime = 0, LastDur = 0;
  bool HaveLast = false;
  bool FirstAfterSeek = false;
  int SeekRetries = 0;
  int64_t Errors = 0; // damaged packets and frames skipped
  int ReadErrorsInRow = 0;

  // deinterlacer
  AVFilterGraph* Graph = nullptr;
  AVFilterContext* Src = nullptr;
  AVFilterContext* Sink = nullptr;
  bool GraphFlushed = false;
  int GW = 0, GH = 0, GFmt = -1;
  bool GDeint = false;
  QString Upright; // filters that turn the video stream's frames upright

  // audio conversion
  SwrContext* Swr = nullptr;
  int InRate = 0, InFmt = -1;
  AVChannelLayout InLayout{};
  int OutRate = 0, OutFmt = -1, OutChannels = 0;
  AVChannelLayout OutLayout{};
  bool SwrFlushed = false;
  uint8_t* ABuf = nullptr;
  unsigned ABufSize = 0;
  int64_t ABase = -1;    // µs of the first sample after open/seek
  int64_t AOut = 0;      // samples handed out since ABase

  TBgraConverter Conv;

  TImpl() {
    Pkt = av_packet_alloc();
    Frame = av_frame_alloc();
    Tmp = av_frame_alloc();
  }
  ~TImpl() {
    Close();
    av_packet_free(&Pkt);
    av_frame_free(&Frame);
    av_frame_free(&Tmp);
  }

  void FreeGraph() {
    avfilter_graph_free(&Graph);
    Src = Sink = nullptr;
    GraphFlushed = false;
    GW = GH = 0;
    GFmt = -1;
    GDeint = false;
  }
  void FreeSwr() {
    swr_free(&Swr);
    av_channel_layout_uninit(&InLayout);
    av_channel_layout_uninit(&OutLayout);
    InRate = 0;
    InFmt = -1;
    SwrFlushed = false;
  }
  void Close() {
    Upright.clear();
    V.Reset();
    A.Reset();
    FreeGraph();
    FreeSwr();
    av_freep(&ABuf);
    ABufSize = 0;
    avformat_close_input(&Fmt);
    DemuxEnded = false;
    HaveFrame = false;
    av_frame_unref(Frame);
    av_frame_unref(Tmp);
    SeekTarget = ASeekTarget = INT64_MIN;
    FrameDur = LastTime = LastDur = 0;
    HaveLast = false;
    ABase = -1;
    AOut = 0;
    Start = 0;
    Errors = 0;
    ReadErrorsInRow = 0;
  }

  bool OpenCodec(TStreamDec& s, int index, QString& err) {
    s.Reset();
    if (index < 0) return false;
    s.Index = index;
    AVStream* st = Fmt->streams[index];
    if (&s == &V) Upright = StreamUpright(st).Filters;
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
      s.OpenError = QString::fromLatin1("No decoder for codec %1 of stream %2")
                        .arg(QString::fromLatin1(avcodec_get_name(st->codecpar->codec_id)))
                        .arg(index);
      err = s.OpenError;
      return false;
    }
    s.Ctx = avcodec_alloc_context3(codec);
    if (!s.Ctx) return false;
    int r = avcodec_parameters_to_context(s.Ctx, st->codecpar);
    if (r >= 0) {
      s.Ctx->pkt_timebase = st->time_base;
      if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        s.Ctx->thread_count = 0;
        s.Ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
      }
      r = avcodec_open2(s.Ctx, codec, nullptr);
    }
    if (r < 0) {
      s.OpenError = QString::fromLatin1("Cannot open decoder %1 of stream %2: %3")
                        .arg(QString::fromLatin1(codec->name))
                        .arg(index)
                        .arg(AvErrorText(r));
      err = s.OpenError;
      avcodec_free_context(&s.Ctx);
      return false;
    }
    return true;
  }

  // The next packet of stream s, from its queue or the demuxer. Packets of
  // the other stream in use are queued for it; all others are dropped.
  // nullptr at the end of the input.
  AVPacket* NextPacket(TStreamDec& s, TStreamDec& other, QString& err) {
    if (!s.Queue.empty()) {
      AVPacket* p = s.Queue.front();
      s.Queue.pop_front();
      s.QueuedBytes -= size_t(p->size);
      return p;
    }
    while (!DemuxEnded) {
      int r = av_read_frame(Fmt, Pkt);
      if (r < 0) {
        // A damaged spot in the file is skipped; the end of the file, or
        // nothing but errors, ends the input.
        const bool end = r == AVERROR_EOF || (Fmt->pb && avio_feof(Fmt->pb));
        if (!end) {
          ++Errors;
          if (++ReadErrorsInRow <= kMaxErrorsInRow) continue;
          err = AvErrorText(r);
        }
        DemuxEnded = true;
        break;
      }
      ReadErrorsInRow = 0;
      if (Pkt->stream_index == s.Index) {
        AVPacket* p = av_packet_alloc();
        av_packet_move_ref(p, Pkt);
        return p;
      }
      if (Pkt->stream_index == other.Index && other.Ctx) {
        AVPacket* p = av_packet_alloc();
        av_packet_move_ref(p, Pkt);
        other.Queue.push_back(p);
        other.QueuedBytes += size_t(p->size);
        // A stream nobody has read yet keeps only a little.
        const size_t cap = other.Used ? kMaxQueuedBytes : kMaxQueuedBytes / 8;
        while (other.QueuedBytes > cap && !other.Queue.empty()) {
          AVPacket* old = other.Queue.front();
          other.Queue.pop_front();
          other.QueuedBytes -= size_t(old->size);
          av_packet_free(&old);
        }
        continue;
      }
      av_packet_unref(Pkt);
    }
    return nullptr;
  }

  // Next decoded frame of s into out. False at the end. A damaged packet or
  // a frame the codec cannot make is skipped and counted, and decoding goes
  // on to the real end; only a stream of nothing but errors ends early
  // (with err set).
  bool DecodeFrame(TStreamDec& s, TStreamDec& other, AVFrame* out, QString& err) {
    if (!s.Ctx || s.Ended) return false;
    s.Used = true;
    int errorsInRow = 0;
    for (;;) {
      int r = avcodec_receive_frame(s.Ctx, out);
      if (r >= 0) return true;
      if (r == AVERROR_EOF) {
        s.Ended = true;
        return false;
      }
      if (r != AVERROR(EAGAIN)) {
        ++Errors;
        if (++errorsInRow > kMaxErrorsInRow) {
          err = AvErrorText(r);
          s.Ended = true;
          return false;
        }
        continue;
      }
      if (s.FlushSent) { // should not happen: flushed decoders end with EOF
        s.Ended = true;
        return false;
      }
      AVPacket* p = NextPacket(s, other, err);
      if (!p) {
        avcodec_send_packet(s.Ctx, nullptr);
        s.FlushSent = true;
        continue;
      }
      r = avcodec_send_packet(s.Ctx, p);
      av_packet_free(&p);
      if (r < 0 && r != AVERROR(EAGAIN)) {
        ++Errors;
        if (++errorsInRow > kMaxErrorsInRow) {
          err = AvErrorText(r);
          s.Ended = true;
          return false;
        }
      }
    }
  }

  // The filters frames of the video stream pass: the deinterlacer (once an
  // interlaced frame came) and what turns them upright.
  bool EnsureGraph(const AVFrame* f, bool deinterlace) {
    if (Graph && GW == f->width && GH == f->height && GFmt == f->format &&
        GDeint == deinterlace)
      return true;
    FreeGraph();
    AVStream* st = Fmt->streams[V.Index];
    QStringList chain;
    if (deinterlace) chain << QStringLiteral("yadif=mode=send_frame:parity=auto:deint=interlaced");
    if (!Upright.isEmpty()) chain << Upright;
    if (chain.isEmpty()) return false;
    Graph = avfilter_graph_alloc();
    if (!Graph) return false;
    char args[256];
    AVRational sar = f->sample_aspect_ratio.num ? f->sample_aspect_ratio : AVRational{1, 1};
    snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
             f->width, f->height, f->format, st->time_base.num, st->time_base.den, sar.num,
             sar.den);
    AVFilterInOut* in = nullptr;
    AVFilterInOut* out = nullptr;
    bool ok = avfilter_graph_create_filter(&Src, avfilter_get_by_name("buffer"), "in", args,
                                           nullptr, Graph) >= 0 &&
              avfilter_graph_create_filter(&Sink, avfilter_get_by_name("buffersink"), "out",
                                           nullptr, nullptr, Graph) >= 0;
    if (ok) {
      // The chain's open input is fed by the source, its open output feeds the sink.
      out = avfilter_inout_alloc();
      in = avfilter_inout_alloc();
      ok = out && in;
    }
    if (ok) {
      out->name = av_strdup("in");
      out->filter_ctx = Src;
      in->name = av_strdup("out");
      in->filter_ctx = Sink;
      ok = avfilter_graph_parse_ptr(Graph, chain.join(QLatin1Char(',')).toUtf8().constData(), &in,
                                    &out, nullptr) >= 0 &&
           avfilter_graph_config(Graph, nullptr) >= 0;
    }
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    if (!ok) {
      FreeGraph();
      return false;
    }
    GW = f->width;
    GH = f->height;
    GFmt = f->format;
    GDeint = deinterlace;
    return true;
  }

  // Next video frame into Frame, with its time base.
  bool NextVideo(bool deinterlace, AVRational& tb, QString& err) {
    AVStream* st = Fmt->streams[V.Index];
    for (;;) {
      if (Graph) {
        av_frame_unref(Frame);
        int r = av_buffersink_get_frame(Sink, Frame);
        if (r >= 0) {
          tb = av_buffersink_get_time_base(Sink);
          return true;
        }
        if (r == AVERROR_EOF) return false;
      }
      av_frame_unref(Tmp);
      if (!DecodeFrame(V, A, Tmp, err)) {
        if (Graph && !GraphFlushed) {
          GraphFlushed = true;
          if (av_buffersrc_add_frame(Src, nullptr) < 0) return false;
          continue;
        }
        return false;
      }
      Tmp->pts = Tmp->best_effort_timestamp;
      const bool deint = deinterlace && ((Graph && GDeint) || Tmp->interlaced_frame);
      if ((deint || !Upright.isEmpty()) && EnsureGraph(Tmp, deint)) {
        if (av_buffersrc_add_frame_flags(Src, Tmp, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0) continue;
        FreeGraph();
      }
      av_frame_unref(Frame);
      av_frame_move_ref(Frame, Tmp);
      tb = st->time_base;
      return true;
    }
  }

  bool EnsureSwr(const AVFrame* f, int wantChannels, int wantRate, int wantFmt, QString& err) {
    AVChannelLayout in{};
    if (f->ch_layout.nb_channels > 0 && f->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_copy(&in, &f->ch_layout);
    else
      av_channel_layout_default(&in, f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : 2);
    if (Swr && InRate == f->sample_rate && InFmt == f->format &&
        !av_channel_layout_compare(&InLayout, &in)) {
      av_channel_layout_uninit(&in);
      return true;
    }
    // A format change mid-stream keeps the output the same.
    if (!Swr || OutChannels == 0) {
      av_channel_layout_uninit(&OutLayout);
      if (wantChannels > 0 && wantChannels != in.nb_channels)
        av_channel_layout_default(&OutLayout, wantChannels);
      else
        av_channel_layout_copy(&OutLayout, &in);
      OutChannels = OutLayout.nb_channels;
      OutRate = wantRate > 0 ? wantRate : f->sample_rate;
      AVSampleFormat of = wantFmt >= 0 && wantFmt < AV_SAMPLE_FMT_NB ? AVSampleFormat(wantFmt)
                                                                     : AVSampleFormat(f->format);
      OutFmt = av_get_packed_sample_fmt(of);
    }
    swr_free(&Swr);
    int r = swr_alloc_set_opts2(&Swr, &OutLayout, AVSampleFormat(OutFmt), OutRate, &in,
                                AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
    if (r >= 0) r = swr_init(Swr);
    av_channel_layout_uninit(&InLayout);
    InLayout = in;
    if (r < 0) {
      err = QString::fromLatin1("Cannot convert the audio: %1").arg(AvErrorText(r));
      swr_free(&Swr);
      return false;
    }
    InRate = f->sample_rate;
    InFmt = f->format;
    return true;
  }

  // Moves the demuxer near `us` (µs from the file start) and drops what the
  // decoders hold. The targets that trim the output stay as they are.
  int SeekRaw(int64_t us) {
    int64_t target = us + Start;
    int r = avformat_seek_file(Fmt, -1, INT64_MIN, target, target, 0);
    if (r < 0) r = av_seek_frame(Fmt, -1, target, AVSEEK_FLAG_BACKWARD);
    // Inputs that cannot seek can still start over when they are files.
    if (r < 0 && us <= 0 && Fmt->pb && !(Fmt->iformat->flags & AVFMT_NOFILE) &&
        avio_seek(Fmt->pb, 0, SEEK_SET) >= 0)
      r = 0;
    if (r < 0) return r;
    for (TStreamDec* s : {&V, &A}) {
      s->ClearQueue();
      if (s->Ctx) avcodec_flush_buffers(s->Ctx);
      s->FlushSent = s->Ended = false;
    }
    DemuxEnded = false;
    FreeGraph();
    if (Swr) {
      // Drop what the resampler still holds; the output format stays.
      swr_init(Swr);
      SwrFlushed = false;
    }
    // Audio already handed out after the last seek continues where it was.
    if (ASeekTarget == INT64_MIN && ABase >= 0 && OutRate > 0)
      ASeekTarget = ABase + av_rescale(AOut, 1000000, OutRate);
    ABase = -1;
    AOut = 0;
    HaveFrame = false;
    HaveLast = false;
    FirstAfterSeek = true;
    return 0;
  }

  bool GrowABuf(int samples) {
    int need = av_samples_get_buffer_size(nullptr, OutChannels, samples, AVSampleFormat(OutFmt), 1);
    if (need <= 0) return false;
    av_fast_malloc(&ABuf, &ABufSize, size_t(need));
    return ABuf != nullptr;
  }
};

// ---------------------------------------------------------------------------

TFFDecoder::TFFDecoder() : F(std::make_unique<TImpl>()) {}
TFFDecoder::~TFFDecoder() = default;

bool TFFDecoder::FileLoaded() const { return F->Fmt != nullptr; }

void TFFDecoder::CloseFile() {
  F->Close();
  FInfo = TFileStreamInfo();
  FForcedFormat.clear();
  FFrameTime = 0;
  FEof = false;
}

bool TFFDecoder::LoadFile(const QString& fileName, const QString& formatName,
                          const QString& options) {
  CloseFile();
  FLastErrMsg.clear();
  RegisterInputDevices();
  if (fileName.isEmpty()) {
    FLastErrMsg = QStringLiteral("No file name");
    return false;
  }

  const AVInputFormat* ifmt = nullptr;
  if (!formatName.isEmpty()) {
    ifmt = av_find_input_format(formatName.toUtf8().constData());
    if (!ifmt) {
      FLastErrMsg = QString::fromLatin1("Unknown input format: %1").arg(formatName);
      return false;
    }
  }
  AVDictionary* opts = nullptr;
  if (!options.isEmpty() &&
      av_dict_parse_string(&opts, options.toUtf8().constData(), "=", ":", 0) < 0) {
    av_dict_free(&opts);
    FLastErrMsg = QString::fromLatin1("Bad input options: %1").arg(options);
    return false;
  }
  int r = OpenMediaInput(&F->Fmt, fileName, ifmt, &opts, FLastErrMsg);
  av_dict_free(&opts);
  if (r < 0) return false;
  r = avformat_find_stream_info(F->Fmt, nullptr);
  if (r < 0) {
    FLastErrMsg = QString::fromLatin1("%1: could not find stream information: %2")
                      .arg(fileName, AvErrorText(r));
    CloseFile();
    return false;
  }
  AVFormatContext* fmt = F->Fmt;
  F->Start = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : 0;

  TFileStreamInfo& info = FInfo;
  info.FileName = fileName;
  FForcedFormat = formatName;
  info.FormatName = QString::fromUtf8(fmt->iformat->name);
  info.FormatLongName = QString::fromUtf8(fmt->iformat->long_name ? fmt->iformat->long_name : "");
  info.FileSize = fmt->pb ? avio_size(fmt->pb) : -1;
  if (info.FileSize < 0) info.FileSize = -1;
  info.Duration = fmt->duration != AV_NOPTS_VALUE ? fmt->duration : -1;
  info.StartTime = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : -1;
  info.BitRate = fmt->bit_rate > 0 ? fmt->bit_rate : 0;

  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    AVStream* st = fmt->streams[i];
    const AVCodecParameters* cp = st->codecpar;
    TStreamInfo s;
    s.Index = int(i);
    s.Kind = TStreamKind(cp->codec_type >= AVMEDIA_TYPE_VIDEO && cp->codec_type <= AVMEDIA_TYPE_ATTACHMENT
                             ? int(cp->codec_type)
                             : -1);
    s.CodecName = QString::fromLatin1(avcodec_get_name(cp->codec_id));
    if (const AVCodecDescriptor* d = avcodec_descriptor_get(cp->codec_id))
      s.CodecLongName = QString::fromUtf8(d->long_name ? d->long_name : d->name);
    s.CodecTag = FourCC(cp->codec_tag);
    s.CodecDesc = s.CodecName;
    if (const char* prof = avcodec_profile_name(cp->codec_id, cp->profile))
      s.CodecDesc += QString::fromLatin1("(%1)").arg(QString::fromUtf8(prof));
    if (cp->codec_tag)
      s.CodecDesc += QString::fromLatin1("%1(%2 / 0x%3)")
                         .arg(s.CodecDesc.endsWith(QLatin1Char(')')) ? QStringLiteral(" ") : QString())
                         .arg(s.CodecTag)
                         .arg(cp->codec_tag, 4, 16, QLatin1Char('0'));
    s.BitRate = cp->bit_rate > 0 ? cp->bit_rate : 0;
    s.Duration = ToMicros(st->duration, st->time_base);
    s.StartTime = ToMicros(st->start_time, st->time_base);
    if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "language", nullptr, 0))
      s.Language = QString::fromUtf8(e->value);
    if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "title", nullptr, 0))
      s.Title = QString::fromUtf8(e->value);
    s.Default = st->disposition & AV_DISPOSITION_DEFAULT;
    switch (cp->codec_type) {
    case AVMEDIA_TYPE_VIDEO: {
      if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) break; // cover art is no video
      ++info.VideoStreamCount;
      if (info.FirstVideoStreamIndex < 0) info.FirstVideoStreamIndex = int(i);
      s.Width = cp->width;
      s.Height = cp->height;
      s.Rotation = StreamUpright(st).Rotation;
      AVRational fr = av_guess_frame_rate(fmt, st, nullptr);
      if (fr.num > 0 && fr.den > 0) {
        s.FrameRateNum = fr.num;
        s.FrameRateDen = fr.den;
        s.FrameRate = av_q2d(fr);
      }
      AVRational sar = av_guess_sample_aspect_ratio(fmt, st, nullptr);
      if (sar.num > 0 && sar.den > 0) {
        s.SarNum = sar.num;
        s.SarDen = sar.den;
      } else {
        s.SarNum = 0;
        s.SarDen = 1;
      }
      if (cp->width > 0 && cp->height > 0)
        s.DisplayAspectRatio = double(cp->width) * (s.SarNum ? av_q2d(sar) : 1.0) / cp->height;
      if (const char* pf = av_get_pix_fmt_name(AVPixelFormat(cp->format)))
        s.PixelFormat = QString::fromLatin1(pf);
      s.FrameCount = st->nb_frames > 0 ? st->nb_frames : 0;
      break;
    }
    case AVMEDIA_TYPE_AUDIO: {
      ++info.AudioStreamCount;
      if (info.FirstAudioStreamIndex < 0) info.FirstAudioStreamIndex = int(i);
      s.SampleRate = cp->sample_rate;
      s.Channels = cp->ch_layout.nb_channels;
      if (const char* sf = av_get_sample_fmt_name(AVSampleFormat(cp->format)))
        s.SampleFormat = QString::fromLatin1(sf);
      char buf[128] = {0};
      if (av_channel_layout_describe(&cp->ch_layout, buf, sizeof buf) > 0)
        s.ChannelLayout = QString::fromLatin1(buf);
      break;
    }
    case AVMEDIA_TYPE_SUBTITLE:
      ++info.SubtitleStreamCount;
      break;
    default:
      break;
    }
    info.Streams.push_back(s);
  }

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
  if (!F->Fmt || streamIndex < 0 || streamIndex >= FInfo.Streams.size() ||
      FInfo.Streams[streamIndex].Kind != TStreamKind::Video)
    return false;
  if (streamIndex == F->V.Index) return true;
  F->FreeGraph();
  F->HaveFrame = false;
  F->HaveLast = false;
  F->FrameDur = 0;
  QString err;
  if (!F->OpenCodec(F->V, streamIndex, err)) {
    FLastErrMsg = err;
    return false;
  }
  return true;
}

bool TFFDecoder::SetAudioStream(int streamIndex) {
  if (!F->Fmt || streamIndex < 0 || streamIndex >= FInfo.Streams.size() ||
      FInfo.Streams[streamIndex].Kind != TStreamKind::Audio)
    return false;
  if (streamIndex == F->A.Index) return true;
  F->FreeSwr();
  F->OutChannels = 0;
  F->ABase = -1;
  F->AOut = 0;
  QString err;
  if (!F->OpenCodec(F->A, streamIndex, err)) {
    FLastErrMsg = err;
    return false;
  }
  return true;
}

int TFFDecoder::VideoStream() const { return F->V.Index; }
int64_t TFFDecoder::DecodeErrors() const { return F->Errors; }
int TFFDecoder::AudioStream() const { return F->A.Index; }

bool TFFDecoder::Decode() {
  if (!F->Fmt) {
    FLastErrMsg = QStringLiteral("No file loaded");
    return false;
  }
  if (F->V.Index < 0) {
    FLastErrMsg = QStringLiteral("The file has no video stream");
    return false;
  }
  if (!F->V.Ctx) {
    FLastErrMsg = F->V.OpenError;
    return false;
  }
  if (F->FrameDur <= 0) {
    AVRational rate = av_guess_frame_rate(F->Fmt, F->Fmt->streams[F->V.Index], nullptr);
    F->FrameDur = rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), kMicros) : 40000;
  }
  for (;;) {
    AVRational tb{};
    QString err;
    if (!F->NextVideo(Deinterlace, tb, err)) {
      F->HaveFrame = false;
      FEof = err.isEmpty() || F->V.Ended;
      FLastErrMsg = err.isEmpty() ? QStringLiteral("End of the video stream") : err;
      return false;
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
      if (pts != AV_NOPTS_VALUE && t + F->FrameDur <= F->SeekTarget) continue;
      F->SeekTarget = INT64_MIN;
    }
    F->FirstAfterSeek = false;
    // A frame without a time stamp (the last one of some MPEG files) follows
    // the one before it.
    int64_t dur = fr->pkt_duration > 0 ? av_rescale_q(fr->pkt_duration, tb, kMicros) : 0;
    if (dur <= 0) dur = F->FrameDur;
    if (pts == AV_NOPTS_VALUE) t = F->HaveLast ? F->LastTime + F->LastDur : 0;
    F->LastTime = t;
    F->LastDur = dur;
    F->HaveLast = true;
    FFrameTime = t;
    F->HaveFrame = true;
    return true;
  }
}

int TFFDecoder::FrameWidth() const { return F->HaveFrame ? F->Frame->width : 0; }
int TFFDecoder::FrameHeight() const { return F->HaveFrame ? F->Frame->height : 0; }

bool TFFDecoder::CopyToBitmap(QImage& bmp, int w, int h) {
  if (!F->HaveFrame) {
    FLastErrMsg = QStringLiteral("No decoded frame");
    return false;
  }
  if (!F->Conv.ToImage(F->Frame, bmp, w, h)) {
    FLastErrMsg = QStringLiteral("Cannot convert the frame to a bitmap");
    return false;
  }
  return true;
}

bool TFFDecoder::DecodeVideo(QImage& bmp, int64_t& timeStamp, int w, int h) {
  if (!Decode() || !CopyToBitmap(bmp, w, h)) return false;
  timeStamp = FFrameTime;
  return true;
}

bool TFFDecoder::DecodeAudio(TWaveInfo& info) {
  info = TWaveInfo();
  if (!F->Fmt) {
    FLastErrMsg = QStringLiteral("No file loaded");
    return false;
  }
  if (F->A.Index < 0) {
    FLastErrMsg = QStringLiteral("The file has no audio stream");
    return false;
  }
  if (!F->A.Ctx) {
    FLastErrMsg = F->A.OpenError;
    return false;
  }
  AVStream* st = F->Fmt->streams[F->A.Index];
  for (;;) {
    QString err;
    AVFrame* fr = F->Tmp;
    av_frame_unref(fr);
    int n = 0;
    int64_t frameStart = -1;
    if (F->DecodeFrame(F->A, F->V, fr, err)) {
      if (!F->EnsureSwr(fr, DesireAudioChannels, DesireAudioSampleRate, DesireAudioSampleFormat,
                        err)) {
        FLastErrMsg = err;
        return false;
      }
      int64_t pts = fr->best_effort_timestamp;
      if (pts != AV_NOPTS_VALUE) frameStart = av_rescale_q(pts, st->time_base, kMicros) - F->Start;
      int cap = swr_get_out_samples(F->Swr, fr->nb_samples);
      if (cap <= 0 || !F->GrowABuf(cap)) {
        FLastErrMsg = QStringLiteral("Out of memory");
        return false;
      }
      uint8_t* out[1] = {F->ABuf};
      n = swr_convert(F->Swr, out, cap, const_cast<const uint8_t**>(fr->extended_data),
                      fr->nb_samples);
      if (n < 0) {
        FLastErrMsg = AvErrorText(n);
        return false;
      }
      if (F->ABase < 0) {
        // The first block after open or seek dates the ones that follow.
        int64_t delay = swr_get_delay(F->Swr, 1000000); // µs still inside the resampler
        F->ABase = frameStart >= 0 ? frameStart + av_rescale(fr->nb_samples, 1000000, fr->sample_rate) - delay -
                                         av_rescale(n, 1000000, F->OutRate)
                                   : 0;
        if (F->ABase < 0 && frameStart >= 0) F->ABase = 0;
        F->AOut = 0;
      }
      if (n == 0) continue;
    } else {
      if (!err.isEmpty() && !F->A.Ended) {
        FLastErrMsg = err;
        return false;
      }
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
        FLastErrMsg = err.isEmpty() ? QStringLiteral("End of the audio stream") : err;
        return false;
      }
    }
    const int bps = av_get_bytes_per_sample(AVSampleFormat(F->OutFmt)) * F->OutChannels;
    int64_t ts = F->ABase + av_rescale(F->AOut, 1000000, F->OutRate);
    int skip = 0;
    if (F->ASeekTarget != INT64_MIN) {
      int64_t end = ts + av_rescale(n, 1000000, F->OutRate);
      if (end <= F->ASeekTarget) {
        F->AOut += n;
        continue;
      }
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
  if (!F->Fmt) {
    FLastErrMsg = QStringLiteral("No file loaded");
    return false;
  }
  if (us < 0) us = 0;
  int r = F->SeekRaw(us);
  if (r < 0) {
    FLastErrMsg = QString::fromLatin1("Cannot seek: %1").arg(AvErrorText(r));
    return false;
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
  bool ok = d.LoadFile(fileName) && d.Decode() && d.CopyToBitmap(bmp);
  if (!ok) {
    bmp = QImage();
    if (errMsg) *errMsg = d.LastErrMsg();
  }
  return ok;
}

} // namespace nv
