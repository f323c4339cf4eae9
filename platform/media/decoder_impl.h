#pragma once
// The decoder's machinery (private to decoder*.cpp): packets read from the
// input and queued for the stream that is not being read, the two codecs,
// the filters pictures pass (deinterlacing, turning upright) and the audio
// resampler.
#include "platform/media/decoder.h"

#include "platform/media/avcommon.h"
#include "platform/media/scaler.h"
#include "platform/script/stream_upright.h"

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

namespace decoder_detail {

constexpr AVRational kMicros{1, 1000000};
// Packets of the stream not being read are kept for it up to this much.
constexpr size_t kMaxQueuedBytes = 64u << 20;
// Damaged packets or frames skipped one after the other before a stream
// counts as nothing but damage.
constexpr int kMaxErrorsInRow = 500;

struct TStreamDec {
  int Index = -1;
  AVCodecContext* Ctx = nullptr;
  std::deque<AVPacket*> Queue;
  size_t QueuedBytes = 0;
  bool FlushSent = false;
  bool Ended = false;
  bool Used = false;  // it has been read: its queue may grow larger
  QString OpenError;
  int OpenCode = 0;  // the AVERROR code of OpenError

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
    OpenCode = 0;
  }
};

}  // namespace decoder_detail

// Only the decoder's own files include this header.
using namespace decoder_detail;

struct TFFDecoder::TImpl {
  AVFormatContext* Fmt = nullptr;
  TStreamDec V, A;
  int ErrCode = 0;  // the AVERROR code of the last error text an operation here gave
  bool DemuxEnded = false;
  int64_t Start = 0;  // file start, µs
  AVPacket* Pkt = nullptr;
  AVFrame* Frame = nullptr;  // last decoded video frame
  AVFrame* Tmp = nullptr;
  bool HaveFrame = false;
  int64_t SeekTarget = INT64_MIN;  // video
  int64_t ASeekTarget = INT64_MIN;  // audio
  int64_t FrameDur = 0;  // µs of one frame at the stream's rate
  int64_t LastTime = 0, LastDur = 0;
  bool HaveLast = false;
  bool FirstAfterSeek = false;
  int SeekRetries = 0;
  int64_t Errors = 0;  // damaged packets and frames skipped
  int ReadErrorsInRow = 0;
  bool Script = false;  // a frame-server script read as its filter graph

  // deinterlacer
  AVFilterGraph* Graph = nullptr;
  AVFilterContext* Src = nullptr;
  AVFilterContext* Sink = nullptr;
  bool GraphFlushed = false;
  int GW = 0, GH = 0, GFmt = -1;
  bool GDeint = false;
  QString Upright;  // filters that turn the video stream's frames upright

  // audio conversion
  SwrContext* Swr = nullptr;
  int InRate = 0, InFmt = -1;
  AVChannelLayout InLayout{};
  int OutRate = 0, OutFmt = -1, OutChannels = 0;
  AVChannelLayout OutLayout{};
  bool SwrFlushed = false;
  uint8_t* ABuf = nullptr;
  unsigned ABufSize = 0;
  int64_t ABase = -1;  // µs of the first sample after open/seek
  int64_t AOut = 0;  // samples handed out since ABase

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
    Script = false;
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
      s.OpenCode = AVERROR_DECODER_NOT_FOUND;
      ErrCode = s.OpenCode;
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
      s.OpenCode = r;
      ErrCode = r;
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
          ErrCode = r;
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
          ErrCode = r;
          s.Ended = true;
          return false;
        }
        continue;
      }
      if (s.FlushSent) {  // should not happen: flushed decoders end with EOF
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
          ErrCode = r;
          s.Ended = true;
          return false;
        }
      }
    }
  }

  // The filters frames of the video stream pass: the deinterlacer (once an
  // interlaced frame came) and what turns them upright.
  bool EnsureGraph(const AVFrame* f, bool deinterlace) {
    if (Graph && GW == f->width && GH == f->height && GFmt == f->format && GDeint == deinterlace) return true;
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
    snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", f->width,
             f->height, f->format, st->time_base.num, st->time_base.den, sar.num, sar.den);
    AVFilterInOut* in = nullptr;
    AVFilterInOut* out = nullptr;
    bool ok =
        avfilter_graph_create_filter(&Src, avfilter_get_by_name("buffer"), "in", args, nullptr, Graph) >= 0 &&
        avfilter_graph_create_filter(&Sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     Graph) >= 0;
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
      ok = avfilter_graph_parse_ptr(Graph, chain.join(QLatin1Char(',')).toUtf8().constData(), &in, &out,
                                    nullptr) >= 0 &&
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
    else av_channel_layout_default(&in, f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : 2);
    if (Swr && InRate == f->sample_rate && InFmt == f->format && !av_channel_layout_compare(&InLayout, &in)) {
      av_channel_layout_uninit(&in);
      return true;
    }
    // A format change mid-stream keeps the output the same.
    if (!Swr || OutChannels == 0) {
      av_channel_layout_uninit(&OutLayout);
      if (wantChannels > 0 && wantChannels != in.nb_channels)
        av_channel_layout_default(&OutLayout, wantChannels);
      else av_channel_layout_copy(&OutLayout, &in);
      OutChannels = OutLayout.nb_channels;
      OutRate = wantRate > 0 ? wantRate : f->sample_rate;
      AVSampleFormat of =
          wantFmt >= 0 && wantFmt < AV_SAMPLE_FMT_NB ? AVSampleFormat(wantFmt) : AVSampleFormat(f->format);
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
      ErrCode = r;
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

}  // namespace nv
