// The filter graph of each output stream.
#include "platform/media/encoder_engine.h"
#include "platform/script/stream_upright.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

namespace nv {

namespace {

// A channel layout abuffer/aformat can read back.
std::string LayoutText(const AVChannelLayout& in) {
  AVChannelLayout l{};
  if (in.order == AV_CHANNEL_ORDER_UNSPEC || in.order == AV_CHANNEL_ORDER_CUSTOM)
    av_channel_layout_default(&l, in.nb_channels);
  else av_channel_layout_copy(&l, &in);
  char buf[128] = {0};
  av_channel_layout_describe(&l, buf, sizeof buf);
  av_channel_layout_uninit(&l);
  return buf;
}

}  // namespace

// Puts the chain `desc` between the graph's source and sink and configures it.
void EncRun::ConfigureGraph(OutStream& os, const std::string& desc, const char* kind) {
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  int r = AVERROR(ENOMEM);
  if (outputs && inputs) {
    outputs->name = av_strdup("in");
    outputs->filter_ctx = os.src;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = os.sink;
    r = avfilter_graph_parse_ptr(os.graph, desc.c_str(), &inputs, &outputs, nullptr);
  }
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
  const QString what = Q(std::string(kind) + " filter '" + desc + "'");
  Check(r, TErrorKind::BadOptions, what);
  Check(avfilter_graph_config(os.graph, nullptr), TErrorKind::BadOptions, what);
}

std::string EncRun::UprightFilters(const OutStream& os) const {
  const EncInput& in = *T.inputs[os.input];
  if (!in.fmt || os.stream < 0 || unsigned(os.stream) >= in.fmt->nb_streams) return {};
  return StreamUpright(in.fmt->streams[os.stream]).Filters.toStdString();
}

void EncRun::BuildVideoGraph(OutStream& os, int w, int h, int fmt, AVRational sar, bool forceSize) {
  avfilter_graph_free(&os.graph);
  os.graph = avfilter_graph_alloc();
  if (!os.graph) FailOutOfMemory();
  os.graph->nb_threads = 0;
  if (sar.num <= 0 || sar.den <= 0) sar = AVRational{1, 1};
  // The source's rate goes with the pictures: it tells how long each lasts on the output's grid.
  int sw, sh, sfmt;
  AVRational rate;
  SourceVideo(os, sw, sh, sfmt, rate);
  char args[256];
  snprintf(args, sizeof args,
           "video_size=%dx%d:pix_fmt=%d:time_base=1/1000000:pixel_aspect=%d/%d:frame_rate=%d/%d", w, h, fmt,
           sar.num, sar.den, rate.num, rate.den);
  Check(avfilter_graph_create_filter(&os.src, avfilter_get_by_name("buffer"), "in", args, nullptr, os.graph),
        "Video filter source");
  Check(avfilter_graph_create_filter(&os.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     os.graph),
        "Video filter sink");
  std::string desc = T.out.hasVf && !T.out.vf.empty() ? T.out.vf : "null";
  // A picture stored turned (phone video) is written upright, as players
  // show it and as the ffmpeg tools convert it.
  os.gUpright = UprightFilters(os);
  if (!os.gUpright.empty()) desc = os.gUpright + "," + desc;
  int ow = T.out.width > 0 ? T.out.width : forceSize ? os.outW : 0;
  int oh = T.out.width > 0 ? T.out.height : forceSize ? os.outH : 0;
  if (ow > 0) desc += ",scale=" + std::to_string(ow) + ":" + std::to_string(oh) + ":flags=bicubic";
  // A source whose size the output's chroma subsampling cannot take (an odd
  // width or height for 4:2:0) is stretched to the next size it can take.
  const AVPixFmtDescriptor* pd = av_pix_fmt_desc_get(AVPixelFormat(os.outPix));
  if (ow <= 0 && pd && (pd->log2_chroma_w || pd->log2_chroma_h)) {
    const int aw = 1 << pd->log2_chroma_w, ah = 1 << pd->log2_chroma_h;
    char buf[128];
    snprintf(buf, sizeof buf, ",scale=w='ceil(iw/%d)*%d':h='ceil(ih/%d)*%d':flags=bicubic", aw, aw, ah, ah);
    desc += buf;
  }
  os.hookFormat = VideoHookOut();
  int last = os.hookFormat ? AV_PIX_FMT_BGRA : os.outPix;
  desc += std::string(",format=pix_fmts=") + av_get_pix_fmt_name(AVPixelFormat(last));
  ConfigureGraph(os, desc, "Video");
  os.gw = w;
  os.gh = h;
  os.gfmt = fmt;
}

void EncRun::BuildAudioGraph(OutStream& os, int rate, int fmt, const AVChannelLayout& layout) {
  avfilter_graph_free(&os.graph);
  os.graph = avfilter_graph_alloc();
  if (!os.graph) FailOutOfMemory();
  char args[256];
  snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s", rate, rate,
           av_get_sample_fmt_name(AVSampleFormat(fmt)), LayoutText(layout).c_str());
  Check(avfilter_graph_create_filter(&os.src, avfilter_get_by_name("abuffer"), "in", args, nullptr, os.graph),
        "Audio filter source");
  Check(avfilter_graph_create_filter(&os.sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                     os.graph),
        "Audio filter sink");
  std::string desc = "anull";
  char buf[256];
  if (T.out.volume != 256) {
    snprintf(buf, sizeof buf, ",volume=%.6f", T.out.volume / 256.0);
    desc += buf;
  }
  if (T.out.async > 0) desc += ",aresample=async=" + std::to_string(T.out.async) + ":first_pts=0";
  os.hookFormat = AudioHook();
  int last = os.hookFormat ? AV_SAMPLE_FMT_S16 : os.outSfmt;
  snprintf(buf, sizeof buf, ",aformat=sample_fmts=%s:sample_rates=%d:channel_layouts=%s",
           av_get_sample_fmt_name(AVSampleFormat(last)), os.outRate, LayoutText(os.outLayout).c_str());
  desc += buf;
  ConfigureGraph(os, desc, "Audio");
  if (os.enc && os.enc->frame_size > 0 && !(os.enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
    av_buffersink_set_frame_size(os.sink, os.enc->frame_size);
  os.grate = rate;
  os.gfmt = fmt;
  av_channel_layout_uninit(&os.glayout);
  av_channel_layout_copy(&os.glayout, &layout);
}

void EncRun::Drain(OutStream& os) {
  while (!os.done) {
    int r = av_buffersink_get_frame(os.sink, filt);
    if (r == AVERROR(EAGAIN)) return;
    if (r == AVERROR_EOF) return;
    Check(r, "Filtering");
    if (os.plan.video) SyncVideo(os, filt);
    else EncodeAudio(os, filt);
    av_frame_unref(filt);
  }
}

// End of the graph's input: what it still holds goes to the encoder.
void EncRun::FlushGraph(OutStream& os) {
  if (!os.graph || os.done) return;
  // The end time lets the rate filter emit the last frame its full length.
  int64_t end = os.plan.video ? os.endUs : av_rescale(os.endUs, std::max(os.grate, 1), AV_TIME_BASE);
  Check(av_buffersrc_close(os.src, end, AV_BUFFERSRC_FLAG_PUSH), "Filtering");
  Drain(os);
}

}  // namespace nv
