// Set-up of a run: decoders, output formats of each stream, encoders, header.
#include "platform/media/encoder_engine.h"

#include <QFile>
#include <cstdlib>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace nv {

namespace {
// The codec's thread count before the task's own options: "auto" or the
// encoder's share of the cores.
void SetThreads(AVDictionary** d, int threads) {
  // Set before the task's own options, which av_dict_set then overwrites when they name threads
  // too.
  if (threads > 0) av_dict_set_int(d, "threads", threads, 0);
  else av_dict_set(d, "threads", "auto", 0);
}

// Codecs of files made for players and devices, most of which decode 8-bit 4:2:0 only.
bool PlayersNeed420(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_HEVC:
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_H263:
    case AV_CODEC_ID_H263P:
    case AV_CODEC_ID_VP8:
    case AV_CODEC_ID_VP9:
    case AV_CODEC_ID_AV1:
    case AV_CODEC_ID_THEORA:
    case AV_CODEC_ID_WMV2:
    case AV_CODEC_ID_FLV1: return true;
    default: return false;
  }
}
}  // namespace

// Stores input and stream even for adapters, which get no decoder, and frees any earlier decoder,
// so a joined run can call this again for each new input; a forced decoder name that is not found
// falls back silently to the stream's codec.
void EncRun::OpenDecoder(OutStream& os, int input, int stream) {
  EncInput& in = *T.inputs[input];
  os.input = input;
  os.stream = stream;
  avcodec_free_context(&os.dec);
  if (in.Adapter()) return;
  AVStream* st = in.fmt->streams[stream];
  const AVCodec* c = nullptr;
  const std::string& forced = os.plan.video ? in.opt.videoDecoder : in.opt.audioDecoder;
  if (!forced.empty()) c = avcodec_find_decoder_by_name(forced.c_str());
  if (!c) c = avcodec_find_decoder(st->codecpar->codec_id);
  if (!c)
    Fail(TErrorKind::BadInput,
         QString("%1: no decoder for stream %2 (%3)")
             .arg(Q(in.name))
             .arg(stream)
             .arg(avcodec_get_name(st->codecpar->codec_id)),
         AVERROR_DECODER_NOT_FOUND);
  os.dec = avcodec_alloc_context3(c);
  Check(avcodec_parameters_to_context(os.dec, st->codecpar), TErrorKind::BadInput, "Decoder set-up");
  // Lets the decoder read packet times on the stream's time base; ReceiveFrames rescales
  // best_effort_timestamp from that same base.
  os.dec->pkt_timebase = st->time_base;
  AVDictionary* d = nullptr;
  // Threads first, so the input's decoder options override them.
  SetThreads(&d, E->FRun.CodecThreads);
  for (const auto& kv : in.opt.decoderOpts) av_dict_set(&d, kv.first.c_str(), kv.second.c_str(), 0);
  int r = avcodec_open2(os.dec, c, &d);
  av_dict_free(&d);
  Check(r, TErrorKind::BadInput, QString("%1: cannot open decoder %2").arg(Q(in.name), c->name));
}

// Source parameters of a stream before its first frame.
void EncRun::SourceVideo(const OutStream& os, int& w, int& h, int& fmt, AVRational& rate) {
  EncInput& in = *T.inputs[os.input];
  if (in.fia) {
    w = in.opt.width;
    h = in.opt.height;
    fmt = AV_PIX_FMT_BGRA;
    rate = AVRational{in.opt.rateNum, in.opt.rateDen};
    return;
  }
  AVStream* st = in.fmt->streams[os.stream];
  w = os.dec->width;
  h = os.dec->height;
  fmt = os.dec->pix_fmt;
  // A format still unknown before the first frame is taken as yuv420p; FeedVideo rebuilds the
  // graph when the first frame differs.
  if (fmt < 0) fmt = AV_PIX_FMT_YUV420P;
  rate = in.opt.rateNum > 0 ? AVRational{in.opt.rateNum, in.opt.rateDen}
                            : av_guess_frame_rate(in.fmt, st, nullptr);
  // A missing or negative rate, or one above 1000 fps, falls back to 25 fps.
  if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 1000) rate = AVRational{25, 1};
}

void EncRun::SourceAudio(const OutStream& os, int& rate, int& fmt, AVChannelLayout& layout) {
  EncInput& in = *T.inputs[os.input];
  // The caller passes an initialized layout; it is cleared here because it may own memory.
  av_channel_layout_uninit(&layout);
  if (in.wia) {
    rate = in.opt.sampleRate;
    fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&layout, in.opt.channels);
    return;
  }
  rate = os.dec->sample_rate;
  fmt = os.dec->sample_fmt;
  // A decoder that reports no channels is treated as stereo.
  if (os.dec->ch_layout.nb_channels > 0) av_channel_layout_copy(&layout, &os.dec->ch_layout);
  else av_channel_layout_default(&layout, 2);
}

void EncRun::ChooseVideoOutput(OutStream& os) {
  int w, h, fmt;
  AVRational rate;
  SourceVideo(os, w, h, fmt, rate);
  const ParsedOutput& o = T.out;
  // The options' rate wins over the source's; a codec with a fixed list gets the nearest listed
  // rate, e.g. 24/1 among {24000/1001, 24/1, 25/1} gives 24/1.
  os.fps = o.rateNum > 0 ? AVRational{o.rateNum, o.rateDen} : rate;
  const AVCodec* c = os.plan.codec;
  if (c->supported_framerates) {
    int i = av_find_nearest_q_idx(os.fps, c->supported_framerates);
    os.fps = c->supported_framerates[i];
  }
  const AVPixelFormat* list = c->pix_fmts;
  // A codec with no list accepts any format.
  auto supported = [&](int f) {
    if (!list) return true;
    for (const AVPixelFormat* p = list; *p != AV_PIX_FMT_NONE; ++p)
      if (*p == f) return true;
    return false;
  };
  // A named format is kept when supported, else the codec's nearest one; without one, player
  // codecs get yuv420p, an unsupported source format gets yuv420p if possible, and an RGB source
  // such as BGRA frame input becomes yuv420p when the codec's list has it.
  int want = o.pixFmt >= 0 ? o.pixFmt : fmt;
  if (o.pixFmt < 0 && PlayersNeed420(c->id) && supported(AV_PIX_FMT_YUV420P)) {
    // 10-bit or 4:2:2 H.264, MPEG-2 and the like play on few devices: unless the
    // options name a pixel format, these codecs write 8-bit 4:2:0.
    want = AV_PIX_FMT_YUV420P;
  } else if (!supported(want)) {
    // Pictures drawn in RGB go out as 4:2:0, which every player reads.
    if (o.pixFmt < 0 && supported(AV_PIX_FMT_YUV420P)) want = AV_PIX_FMT_YUV420P;
    else want = avcodec_find_best_pix_fmt_of_list(list, AVPixelFormat(want), 0, nullptr);
  } else if (o.pixFmt < 0 && (av_pix_fmt_desc_get(AVPixelFormat(want))->flags & AV_PIX_FMT_FLAG_RGB) &&
             supported(AV_PIX_FMT_YUV420P) && list) {
    want = AV_PIX_FMT_YUV420P;
  }
  os.outPix = want;
}

void EncRun::ChooseAudioOutput(OutStream& os) {
  int rate, fmt;
  AVChannelLayout layout{};
  SourceAudio(os, rate, fmt, layout);
  const ParsedOutput& o = T.out;
  const AVCodec* c = os.plan.codec;
  // Nearest listed rate by absolute difference, earlier entries winning ties: a 22050 Hz source
  // with {48000, 44100, 32000} goes through 25950, 22050 and 9950 and gets 32000.
  os.outRate = o.sampleRate > 0 ? o.sampleRate : rate;
  if (c->supported_samplerates) {
    int best = c->supported_samplerates[0];
    for (const int* p = c->supported_samplerates; *p; ++p)
      if (std::abs(*p - os.outRate) < std::abs(best - os.outRate)) best = *p;
    os.outRate = best;
  }
  // The default layout for the channel count is kept if the codec lists it; otherwise the first
  // listed layout with the same count, or failing that the codec's first layout.
  int channels = o.channels > 0 ? o.channels : layout.nb_channels;
  av_channel_layout_uninit(&os.outLayout);
  av_channel_layout_default(&os.outLayout, channels);
  if (c->ch_layouts) {
    bool ok = false;
    for (const AVChannelLayout* p = c->ch_layouts; p->nb_channels; ++p)
      ok = ok || av_channel_layout_compare(p, &os.outLayout) == 0;
    if (!ok) {
      const AVChannelLayout* best = c->ch_layouts;
      for (const AVChannelLayout* p = c->ch_layouts; p->nb_channels; ++p)
        if (p->nb_channels == channels) {
          best = p;
          break;
        }
      av_channel_layout_uninit(&os.outLayout);
      av_channel_layout_copy(&os.outLayout, best);
    }
  }
  // For an unsupported format the planar or packed counterpart is taken when listed, else the
  // codec's first: s16 to a codec listing only fltp becomes fltp.
  int want = o.sampleFmt >= 0 ? o.sampleFmt : fmt;
  if (c->sample_fmts) {
    bool ok = false;
    for (const AVSampleFormat* p = c->sample_fmts; *p != AV_SAMPLE_FMT_NONE; ++p) ok = ok || *p == want;
    if (!ok) {
      // Same sample type in the other layout first (fltp for flt), else the codec's first.
      AVSampleFormat alt = av_sample_fmt_is_planar(AVSampleFormat(want))
                               ? av_get_packed_sample_fmt(AVSampleFormat(want))
                               : av_get_planar_sample_fmt(AVSampleFormat(want));
      int pick = c->sample_fmts[0];
      for (const AVSampleFormat* p = c->sample_fmts; *p != AV_SAMPLE_FMT_NONE; ++p)
        if (*p == alt) pick = alt;
      want = pick;
    }
  }
  os.outSfmt = want;
  av_channel_layout_uninit(&layout);
}

// Needs the stream's filter graph built (size and pixel shape are read from its sink) and the
// output context allocated; each call adds one output stream, in plan order.
void EncRun::OpenEncoder(OutStream& os) {
  const AVCodec* c = os.plan.codec;
  os.enc = avcodec_alloc_context3(c);
  if (!os.enc) FailOutOfMemory();
  AVCodecContext* e = os.enc;
  const std::map<std::string, std::string>& opts = os.plan.video ? T.out.videoOpts : T.out.audioOpts;
  if (os.plan.video) {
    e->width = av_buffersink_get_w(os.sink);
    e->height = av_buffersink_get_h(os.sink);
    os.outW = e->width;
    os.outH = e->height;
    e->pix_fmt = AVPixelFormat(os.outPix);
    e->framerate = os.fps;
    // One tick per picture: 30000/1001 fps gives a time base of 1001/30000.
    e->time_base = av_inv_q(os.fps);
    AVRational sar = av_buffersink_get_sample_aspect_ratio(os.sink);
    if (T.out.aspectNum > 0) {
      // A display aspect option becomes the pixel shape DAR × h / w, reduced with terms up to 255:
      // 16:9 at 720×576 gives 9216/6480 = 64/45.
      sar = av_mul_q(AVRational{T.out.aspectNum, T.out.aspectDen}, AVRational{e->height, e->width});
      av_reduce(&sar.num, &sar.den, sar.num, sar.den, 255);
    }
    // A non-positive shape is written as 0/1, i.e. unknown.
    e->sample_aspect_ratio = sar.num > 0 ? sar : AVRational{0, 1};
    if (T.out.qscale >= 0) {
      e->flags |= AV_CODEC_FLAG_QSCALE;
      // A fixed quality: qscale times FF_QP2LAMBDA, with the QSCALE flag set.
      e->global_quality = int(FF_QP2LAMBDA * T.out.qscale);
    }
    auto tag = opts.find("codec_tag");
    if (tag != opts.end()) {
      const std::string& v = tag->second;
      // Four characters not starting with a digit are packed as a fourcc; anything else is parsed
      // as a number, and std::stoul throws on text it cannot parse.
      if (v.size() == 4 && !std::isdigit(static_cast<unsigned char>(v[0])))
        e->codec_tag = MKTAG(v[0], v[1], v[2], v[3]);
      else e->codec_tag = unsigned(std::stoul(v));
    }
  } else {
    e->sample_rate = os.outRate;
    e->sample_fmt = AVSampleFormat(os.outSfmt);
    av_channel_layout_copy(&e->ch_layout, &os.outLayout);
    e->time_base = AVRational{1, os.outRate};
  }
  // Formats that keep codec headers in the container get them from the encoder's extradata, not
  // in-stream.
  if (oc->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* d = nullptr;
  SetThreads(&d, E->FRun.CodecThreads);
  for (const auto& kv : opts)
    if (kv.first != "codec_tag") av_dict_set(&d, kv.first.c_str(), kv.second.c_str(), 0);
  int r = avcodec_open2(e, c, &d);
  av_dict_free(&d);
  Check(r, QString("Cannot open encoder %1").arg(c->name));
  os.st = avformat_new_stream(oc, nullptr);
  if (!os.st) FailOutOfMemory();
  Check(avcodec_parameters_from_context(os.st->codecpar, e), "Stream set-up");
  // Starts from the encoder's time base; the muxer may change it when the header is written.
  os.st->time_base = e->time_base;
  if (os.plan.video) {
    os.st->avg_frame_rate = os.fps;
    os.st->sample_aspect_ratio = e->sample_aspect_ratio;
  } else if (e->frame_size > 0 && !(c->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) {
    av_buffersink_set_frame_size(os.sink, e->frame_size);
  }
}

// Order matters: each stream's decoder, output choice, graph and encoder come before the file is
// opened, and every stream must exist before the header is written.
void EncRun::Setup() {
  pkt = av_packet_alloc();
  outPkt = av_packet_alloc();
  if (!pkt || !outPkt) FailOutOfMemory();
  frame = av_frame_alloc();
  filt = av_frame_alloc();
  int r = avformat_alloc_output_context2(&oc, T.ofmt, nullptr, T.outFile.c_str());
  if (r < 0) Fail(TErrorKind::OutputFailure, Q(T.outFile) + ": " + AvErrorText(r), r);
  if (!oc) FailOutOfMemory();
  inOffset.assign(T.inputs.size(), 0);
  for (size_t i = 0; i < T.inputs.size(); ++i) {
    EncInput& in = *T.inputs[i];
    if (!in.fmt) continue;
    // inOffset moves input times onto the task's time line: with start_time 1.4 s and a start of
    // 10 s the seek goes to 11.4 s (a keyframe at or before it), the offset is -11.4 s, and frames
    // before that land below 0 and are dropped.
    int64_t start = in.fmt->start_time == AV_NOPTS_VALUE ? 0 : in.fmt->start_time;
    if (in.opt.start > 0) {
      int ret = avformat_seek_file(in.fmt, -1, INT64_MIN, start + in.opt.start, start + in.opt.start, 0);
      if (ret < 0) Fail(TErrorKind::BadInput, Q(in.name) + ": cannot seek: " + AvErrorText(ret), ret);
    }
    inOffset[i] = -start - std::max<int64_t>(0, in.opt.start);
  }
  for (const StreamPlan& p : T.plan) {
    auto os = std::make_unique<OutStream>();
    os->plan = p;
    OpenDecoder(*os, p.input, p.stream);
    if (p.video) {
      ChooseVideoOutput(*os);
      int w, h, fmt;
      AVRational rate;
      SourceVideo(*os, w, h, fmt, rate);
      // While VideoHookIn() holds, the graph is built for BGRA input instead of the source format.
      if (VideoHookIn()) fmt = AV_PIX_FMT_BGRA;
      AVRational sar = AVRational{1, 1};
      // Adapter inputs have no decoder and use square pixels.
      if (os->dec) {
        const EncInput& in = *T.inputs[os->input];
        sar = PixelShape(in.fmt->streams[os->stream], os->dec->sample_aspect_ratio);
      }
      BuildVideoGraph(*os, w, h, fmt, sar, false);
    } else {
      ChooseAudioOutput(*os);
      int rate, fmt;
      AVChannelLayout layout{};
      SourceAudio(*os, rate, fmt, layout);
      BuildAudioGraph(*os, rate, fmt, layout);
      av_channel_layout_uninit(&layout);
    }
    OpenEncoder(*os);
    if (p.video) {
      os->sync = TVideoSync(SyncModeOf(*os));
      // Repeats of the previous picture fill gaps; the frame input at the
      // output's rate has none.
      const EncInput& in = *T.inputs[os->input];
      // A frame input whose rate equals the output rate exactly needs no repeated pictures;
      // Variable and Passthrough sync never repeat them.
      const bool exact = in.fia && av_cmp_q(AVRational{in.opt.rateNum, in.opt.rateDen}, os->fps) == 0;
      os->keepsPrevious =
          os->sync.Mode() != TSyncMode::Variable && os->sync.Mode() != TSyncMode::Passthrough && !exact;
    }
    outs.push_back(std::move(os));
  }
  // Formats that open no file of their own skip the hidden name and the file entirely.
  if (!(oc->oformat->flags & AVFMT_NOFILE)) {
    r = -1;
    // The hidden name is tried first; Begin refuses links, non-regular targets and empty names,
    // and a failed open discards it, so either way the file is opened under its final name.
    if (part.Begin(T.outFile)) {
      const QByteArray hidden = QFile::encodeName(part.Path());
      r = avio_open(&oc->pb, hidden.constData(), AVIO_FLAG_WRITE);
      // The muxer reopens its file by this name (moving an index to the front).
      if (r >= 0) {
        av_freep(&oc->url);
        // The muxer's second pass reopens oc->url, which must point to the hidden file and not the
        // final name.
        oc->url = av_strdup(hidden.constData());
        if (!oc->url) FailOutOfMemory();
      } else {
        part.Discard();  // a folder we may not add to: the file itself may still be writable
      }
    }
    if (!part.Active()) {
      r = avio_open(&oc->pb, T.outFile.c_str(), AVIO_FLAG_WRITE);
      if (r < 0) Fail(TErrorKind::OutputFailure, Q(T.outFile) + ": " + AvErrorText(r), r);
      // RunAll removes a failed output only when this is set and the path is a plain file.
      wroteFinalName = true;
    }
  }
  AVDictionary* d = nullptr;
  for (const auto& kv : T.out.formatOpts) av_dict_set(&d, kv.first.c_str(), kv.second.c_str(), 0);
  // Option entries the muxer does not use stay in d and are freed with it, without an error.
  r = avformat_write_header(oc, &d);
  av_dict_free(&d);
  Check(r, TErrorKind::OutputFailure, Q(T.outFile) + ": cannot write the header");
  headerWritten = true;
  // Start of the wall clock for pacing real-time inputs and for the FPS in progress reports.
  wallStart = NowMs();
}

}  // namespace nv
