#include "platform/media/encoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/base/numbers.h"
#include "platform/media/adapters.h"
#include "platform/media/avcommon.h"
#include "platform/media/scaler.h"
#include "platform/media/options.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace nv {

namespace {

TPreviewerFactory& Factory() {
  static TPreviewerFactory f;
  return f;
}

TFFEncoder::TScriptReader& ScriptReader() {
  static TFFEncoder::TScriptReader r;
  return r;
}

void RegisterDevices() {
  static std::once_flag once;
  std::call_once(once, [] { avdevice_register_all(); });
}

using Clock = std::chrono::steady_clock;
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

struct Failure {
  QString msg;
};
[[noreturn]] void Fail(const QString& msg) { throw Failure{msg}; }
void Check(int ret, const QString& what) {
  if (ret < 0) Fail(what + ": " + AvErrorText(ret));
}

// A writable picture of that format and size in fr, made anew when it is
// missing or differs; true when it was just made (its pixels are undefined).
bool EnsureVideoFrame(AVFrame*& fr, int format, int width, int height) {
  bool fresh = false;
  if (!fr || fr->format != format || fr->width != width || fr->height != height) {
    av_frame_free(&fr);
    fr = av_frame_alloc();
    if (!fr) Fail("Out of memory");
    fr->format = format;
    fr->width = width;
    fr->height = height;
    Check(av_frame_get_buffer(fr, 0), "Frame buffer");
    fresh = true;
  }
  Check(av_frame_make_writable(fr), "Frame buffer");
  return fresh;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A channel layout abuffer/aformat can read back.
std::string LayoutText(const AVChannelLayout& in) {
  AVChannelLayout l{};
  if (in.order == AV_CHANNEL_ORDER_UNSPEC || in.order == AV_CHANNEL_ORDER_CUSTOM)
    av_channel_layout_default(&l, in.nb_channels);
  else
    av_channel_layout_copy(&l, &in);
  char buf[128] = {0};
  av_channel_layout_describe(&l, buf, sizeof buf);
  av_channel_layout_uninit(&l);
  return buf;
}

// A colour converter for one size and format pair that works in slices on
// several threads (the hooks convert every frame on the worker).
struct Converter {
  SwsContext* ctx = nullptr;
  int w = 0, h = 0, src = -1, dst = -1;
  ~Converter() { sws_freeContext(ctx); }
  bool Convert(const AVFrame* from, AVFrame* to) {
    if (!ctx || w != from->width || h != from->height || src != from->format || dst != to->format) {
      sws_freeContext(ctx);
      ctx = sws_alloc_context();
      if (!ctx) return false;
      av_opt_set_int(ctx, "srcw", from->width, 0);
      av_opt_set_int(ctx, "srch", from->height, 0);
      av_opt_set_int(ctx, "src_format", from->format, 0);
      av_opt_set_int(ctx, "dstw", from->width, 0);
      av_opt_set_int(ctx, "dsth", from->height, 0);
      av_opt_set_int(ctx, "dst_format", to->format, 0);
      av_opt_set_int(ctx, "sws_flags", SWS_BICUBIC, 0);
      av_opt_set_int(ctx, "threads", std::min(av_cpu_count(), 8), 0);
      if (sws_init_context(ctx, nullptr, nullptr) < 0) {
        sws_freeContext(ctx);
        ctx = nullptr;
        return false;
      }
      w = from->width; h = from->height; src = from->format; dst = to->format;
    }
    return sws_scale_frame(ctx, to, from) >= 0;
  }
};

}  // namespace

// ---------------------------------------------------------------- task state

struct EncInput {
  std::string name;
  ParsedInput opt;
  TFrameInputAdapter* fia = nullptr;
  TWaveInputAdapter* wia = nullptr;
  AVFormatContext* fmt = nullptr;
  QString info;
  QString formatName;
  ~EncInput() {
    if (fmt) avformat_close_input(&fmt);
  }
  bool Adapter() const { return fia || wia; }
  // Stream kinds in order: 'v', 'a' or 0 for streams the engine does not convert.
  std::vector<char> Kinds() const {
    if (fia) return {'v'};
    if (wia) return {'a'};
    std::vector<char> k;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
      const AVStream* s = fmt->streams[i];
      auto t = s->codecpar->codec_type;
      if (t == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) k.push_back('v');
      else if (t == AVMEDIA_TYPE_AUDIO) k.push_back('a');
      else k.push_back(0);
    }
    return k;
  }
};

struct StreamPlan {
  bool video = false;
  int input = 0;      // fixed input (joined tasks: input 0)
  int stream = 0;     // stream of that input
  int kindIndex = 0;  // n-th stream of its kind (joined tasks pick the same one in every input)
  const AVCodec* codec = nullptr;
};

struct EncTask {
  std::vector<std::unique_ptr<EncInput>> inputs;
  bool hasOutput = false;
  std::string outFile;
  ParsedOutput out;
  TOutputOptions oo;
  const AVOutputFormat* ofmt = nullptr;
  std::vector<StreamPlan> plan;
  TFFmpeg obj;
  QPointer<QObject> previewPage;
  TTabSheetShowHide previewShow;
};

namespace {

std::unique_ptr<EncInput> OpenInput(const QString& file, const QString& options, QString& err) {
  RegisterDevices();
  auto in = std::make_unique<EncInput>();
  in->name = file.toStdString();
  std::string e = ParseInputOptions(options.toStdString(), in->opt);
  if (!e.empty()) {
    err = Q(e);
    return nullptr;
  }
  ParsedInput& o = in->opt;
  if (o.format == "frameinput") {
    in->fia = TFrameInputAdapter::Find(in->name);
    if (!in->fia) { err = "No frame input adapter named '" + file + "'"; return nullptr; }
    if (o.width <= 0 || o.height <= 0) { err = "The frame input needs a size (-s)"; return nullptr; }
    if (o.rateNum <= 0) { err = "The frame input needs a frame rate (-r)"; return nullptr; }
    if (o.pixFmt >= 0 && o.pixFmt != AV_PIX_FMT_BGRA) {
      err = QString("The frame input delivers bgra, not %1").arg(av_get_pix_fmt_name(AVPixelFormat(o.pixFmt)));
      return nullptr;
    }
    o.pixFmt = AV_PIX_FMT_BGRA;
    in->formatName = "frameinput";
    in->info = QString("Input #0, frameinput, from '%1':\n  Stream #0:0: Video: rawvideo, bgra, %2x%3, %4/%5 fps\n")
                   .arg(file).arg(o.width).arg(o.height).arg(o.rateNum).arg(o.rateDen);
    return in;
  }
  if (o.format == "waveinput") {
    in->wia = TWaveInputAdapter::Find(in->name);
    if (!in->wia) { err = "No wave input adapter named '" + file + "'"; return nullptr; }
    if (o.sampleFmt >= 0 && o.sampleFmt != AV_SAMPLE_FMT_S16) {
      err = "The wave input delivers s16 samples only";
      return nullptr;
    }
    if (o.sampleRate <= 0) o.sampleRate = 44100;
    if (o.channels <= 0) o.channels = 2;
    o.sampleFmt = AV_SAMPLE_FMT_S16;
    in->formatName = "waveinput";
    in->info = QString("Input #0, waveinput, from '%1':\n  Stream #0:0: Audio: pcm_s16le, %2 Hz, %3 channels, s16\n")
                   .arg(file).arg(o.sampleRate).arg(o.channels);
    return in;
  }
  const AVInputFormat* ifmt = nullptr;
  if (file.endsWith(".avs", Qt::CaseInsensitive) && ScriptReader()) {
    QString why;
    QString graph = ScriptReader()(file, &why);
    if (graph.isEmpty()) {
      err = file + ": " + (why.isEmpty() ? QString("the script cannot be read") : why);
      return nullptr;
    }
    in->name = graph.toStdString();
    o.format = "lavfi";
  }
  if (!o.format.empty()) {
    ifmt = av_find_input_format(o.format.c_str());
    if (!ifmt) { err = Q("Unknown input format: '" + o.format + "'"); return nullptr; }
  }
  for (const std::string* dec : {&o.videoDecoder, &o.audioDecoder}) {
    if (!dec->empty() && !avcodec_find_decoder_by_name(dec->c_str())) {
      err = Q("Unknown decoder '" + *dec + "'");
      return nullptr;
    }
  }
  AVDictionary* d = nullptr;
  if (o.width > 0) av_dict_set(&d, "video_size", (std::to_string(o.width) + "x" + std::to_string(o.height)).c_str(), 0);
  if (o.rateNum > 0) av_dict_set(&d, "framerate", (std::to_string(o.rateNum) + "/" + std::to_string(o.rateDen)).c_str(), 0);
  if (o.pixFmt >= 0) av_dict_set(&d, "pixel_format", av_get_pix_fmt_name(AVPixelFormat(o.pixFmt)), 0);
  if (o.sampleRate > 0) av_dict_set_int(&d, "sample_rate", o.sampleRate, 0);
  if (o.channels > 0) av_dict_set_int(&d, "channels", o.channels, 0);
  // A file on disk is read by its own name: "%d" in a picture's name is part
  // of the name, not a numbered sequence.
  const bool plainFile = o.format.empty() && QFileInfo(file).isFile();
  if (plainFile) av_dict_set(&d, "pattern_type", "none", 0);
  AVDictionary* again = nullptr;
  av_dict_copy(&again, d, 0);
  int ret = avformat_open_input(&in->fmt, in->name.c_str(), ifmt, &d);
  av_dict_free(&d);
  if (ret < 0) {
    av_dict_free(&again);
    err = file + ": " + AvErrorText(ret);
    return nullptr;
  }
  // A still picture is read by the image file reader (format "image2", which
  // the programs test for, as with the decoder), not by the pipe reader the
  // probe picks.
  if (plainFile && QByteArray(in->fmt->iformat->name).endsWith("_pipe")) {
    AVFormatContext* img = nullptr;
    if (avformat_open_input(&img, in->name.c_str(), av_find_input_format("image2"), &again) >= 0) {
      avformat_close_input(&in->fmt);
      in->fmt = img;
    }
  }
  av_dict_free(&again);
  ret = avformat_find_stream_info(in->fmt, nullptr);
  if (ret < 0) {
    err = file + ": " + AvErrorText(ret);
    return nullptr;
  }
  bool any = false;
  for (char k : in->Kinds()) any = any || k;
  if (!any) {
    err = file + ": no audio or video stream";
    return nullptr;
  }
  in->formatName = QString::fromUtf8(in->fmt->iformat->name);
  in->info = FileInfoText(in->fmt, 0, file);
  return in;
}

const AVCodec* FindEncoder(const std::string& name, AVMediaType type, QString& err) {
  const AVCodec* c = avcodec_find_encoder_by_name(name.c_str());
  if (!c) {
    const AVCodecDescriptor* d = avcodec_descriptor_get_by_name(name.c_str());
    if (d) c = avcodec_find_encoder(d->id);
  }
  if (!c) {
    err = Q("Encoder '" + name + "' is not available in this build");
    return nullptr;
  }
  if (c->type != type) {
    err = Q("Encoder '" + name + "' is not a" + (type == AVMEDIA_TYPE_VIDEO ? " video" : "n audio") + " encoder");
    return nullptr;
  }
  return c;
}

// Which streams of which inputs the output gets, and their encoders.
bool PlanStreams(EncTask& t, QString& err) {
  t.plan.clear();
  const ParsedOutput& o = t.out;
  auto add = [&](bool video, int input, int stream, int kindIndex) {
    if (video ? o.noVideo : o.noAudio) return;
    t.plan.push_back(StreamPlan{video, input, stream, kindIndex, nullptr});
  };
  auto kindIndexOf = [](const std::vector<char>& k, int stream) {
    int n = 0;
    for (int i = 0; i < stream; ++i) n += k[i] == k[stream];
    return n;
  };
  if (!o.maps.empty()) {
    for (const MapSpec& m : o.maps) {
      if (m.input >= int(t.inputs.size()) || (t.oo.Join && m.input != 0)) {
        err = QString("Invalid input index %1 in -map").arg(m.input);
        return false;
      }
      std::vector<char> k = t.inputs[m.input]->Kinds();
      int matched = 0, seen = 0;
      for (int s = 0; s < int(k.size()); ++s) {
        if (!k[s]) continue;
        bool kindOk = m.kind == 0 || m.kind == k[s];
        if (!kindOk) continue;
        int idx = m.kind ? seen++ : s;
        if (m.index >= 0 && idx != m.index) continue;
        add(k[s] == 'v', m.input, s, kindIndexOf(k, s));
        ++matched;
      }
      if (!matched) {
        err = QString("Stream map '%1%2%3' matches no streams")
                  .arg(m.input)
                  .arg(m.kind ? QString(":") + QChar(m.kind) : QString())
                  .arg(m.index >= 0 ? QString(":%1").arg(m.index) : QString());
        return false;
      }
    }
  } else {
    for (char want : {'v', 'a'}) {
      int inputs = t.oo.Join ? 1 : int(t.inputs.size());
      for (int i = 0; i < inputs; ++i) {
        EncInput& in = *t.inputs[i];
        int s = -1;
        if (in.fmt) {
          s = av_find_best_stream(in.fmt, want == 'v' ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
          if (s >= 0 && !in.Kinds()[s]) s = -1;
        } else if (in.Kinds()[0] == want) {
          s = 0;
        }
        if (s >= 0) {
          add(want == 'v', i, s, kindIndexOf(in.Kinds(), s));
          break;
        }
      }
    }
  }
  if (t.plan.empty()) {
    err = "The output would contain no stream";
    return false;
  }
  for (StreamPlan& p : t.plan) {
    AVMediaType type = p.video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    std::string name = p.video ? o.videoCodec : o.audioCodec;
    if (name == "copy") {
      err = "Stream copy is not supported; name an encoder";
      return false;
    }
    if (name.empty()) {
      AVCodecID id = av_guess_codec(t.ofmt, nullptr, t.outFile.c_str(), nullptr, type);
      p.codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
      if (!p.codec) {
        err = QString("No default %1 encoder for this output format").arg(p.video ? "video" : "audio");
        return false;
      }
    } else {
      p.codec = FindEncoder(name, type, err);
      if (!p.codec) return false;
    }
    if (avformat_query_codec(t.ofmt, p.codec->id, FF_COMPLIANCE_EXPERIMENTAL) == 0) {
      err = QString("Codec %1 cannot be stored in format %2").arg(p.codec->name, t.ofmt->name);
      return false;
    }
  }
  return true;
}

// Option values the codec rejects are errors; options it does not have are
// ignored, as the ffmpeg tools ignore them.
bool CheckCodecOptions(const AVCodec* c, const std::map<std::string, std::string>& opts, QString& err) {
  AVCodecContext* ctx = avcodec_alloc_context3(c);
  if (!ctx) { err = "Out of memory"; return false; }
  bool ok = true;
  for (const auto& kv : opts) {
    if (kv.first == "codec_tag") continue;
    int r = av_opt_set(ctx, kv.first.c_str(), kv.second.c_str(), AV_OPT_SEARCH_CHILDREN);
    if (r < 0 && r != AVERROR_OPTION_NOT_FOUND) {
      err = Q("Invalid value '" + kv.second + "' for option '" + kv.first + "' of " + c->name);
      ok = false;
      break;
    }
  }
  avcodec_free_context(&ctx);
  return ok;
}

bool CheckFilter(const std::string& vf, QString& err) {
  AVFilterGraph* g = avfilter_graph_alloc();
  AVFilterInOut *ins = nullptr, *outs = nullptr;
  int r = avfilter_graph_parse2(g, vf.c_str(), &ins, &outs);
  bool ok = r >= 0 && ins && !ins->next && outs && !outs->next;
  if (!ok) err = Q("Invalid video filter '" + vf + "'") + (r < 0 ? ": " + AvErrorText(r) : QString());
  avfilter_inout_free(&ins);
  avfilter_inout_free(&outs);
  avfilter_graph_free(&g);
  return ok;
}

}  // namespace

// ---------------------------------------------------------------- the run

struct OutStream {
  StreamPlan plan;
  int input = 0;  // input the stream reads now
  int stream = -1;
  AVCodecContext* dec = nullptr;
  AVCodecContext* enc = nullptr;
  AVStream* st = nullptr;
  AVFilterGraph* graph = nullptr;
  AVFilterContext* src = nullptr;
  AVFilterContext* sink = nullptr;
  // what the graph was built for
  int gw = 0, gh = 0, gfmt = -1, grate = 0;
  AVChannelLayout glayout{};
  // what the encoder gets
  AVRational fps{25, 1};
  int outW = 0, outH = 0, outPix = -1;
  int outRate = 0, outSfmt = -1;
  AVChannelLayout outLayout{};
  bool hookFormat = false;  // the graph ends in bgra / s16 for a hook
  int64_t lastUs = 0;       // input time fed so far (interleaving)
  int64_t endUs = 0;        // end of the last frame fed (joining)
  int64_t nextAudioUs = AV_NOPTS_VALUE;
  bool done = false;        // encoder flushed
  bool inputEnded = false;  // its input has nothing more for it
  int64_t inFrames = 0, outFrames = 0;
  int64_t lastOutPts = 0;   // encoder time base
  AVFrame* work = nullptr;  // conversion target for hooks
  AVFrame* canvas = nullptr;  // frame input canvas / input hook picture
  Converter toEnc, toBgra;
  SwrContext* swr = nullptr;
  bool inHookOff = false, outHookOff = false, audioHookOff = false;
  int64_t waveBytes = 0;
  std::vector<uint8_t> waveCarry;

  ~OutStream() {
    avcodec_free_context(&dec);
    avcodec_free_context(&enc);
    avfilter_graph_free(&graph);
    av_frame_free(&work);
    av_frame_free(&canvas);
    swr_free(&swr);
    av_channel_layout_uninit(&glayout);
    av_channel_layout_uninit(&outLayout);
  }
};

// Frame-input hand-off between the worker and the GUI thread. The GUI side
// holds its own reference, so a worker that gave up on a stop never leaves
// it with a dangling canvas.
struct FrameRequest {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  bool abandoned = false;    // the worker stopped waiting: the event must not run late
  int result = -1;
  AVFrame* frame = nullptr;  // referenced, freed with the request
  TInputFrameInfo info;
  ~FrameRequest() { av_frame_free(&frame); }
};

struct EncRun {
  TFFEncoder* E;
  EncTask& T;
  int index;
  AVFormatContext* oc = nullptr;
  std::vector<std::unique_ptr<OutStream>> outs;
  AVPacket* pkt = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* filt = nullptr;
  int curInput = 0;          // joined tasks: input being read
  int64_t joinOffset = 0;    // µs added to the current input's times
  std::vector<int64_t> inOffset;  // µs per input (start time and -ss removed)
  int64_t wallStart = 0;
  int64_t lastProgress = 0, lastPreview = -1000000;
  double quality = 0;
  bool headerWritten = false;
  TPreviewer* previewer = nullptr;
  bool previewOff = false;
  TBgraConverter previewConv;

  EncRun(TFFEncoder* e, EncTask& t, int i) : E(e), T(t), index(i) {}

  ~EncRun() {
    outs.clear();
    av_packet_free(&pkt);
    av_frame_free(&frame);
    av_frame_free(&filt);
    if (oc) {
      if (!(oc->oformat->flags & AVFMT_NOFILE)) avio_closep(&oc->pb);
      avformat_free_context(oc);
    }
    if (previewer) previewer->Destroy();
  }

  bool Stopped() const { return E->FStop.load(); }

  void WaitWhilePaused() {
    std::unique_lock<std::mutex> l(E->FMutex);
    E->FCond.wait(l, [&] { return !E->FPaused.load() || E->FStop.load(); });
  }

  // ---- set-up

  void OpenDecoder(OutStream& os, int input, int stream) {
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
    if (!c) Fail(QString("%1: no decoder for stream %2 (%3)").arg(Q(in.name)).arg(stream).arg(avcodec_get_name(st->codecpar->codec_id)));
    os.dec = avcodec_alloc_context3(c);
    Check(avcodec_parameters_to_context(os.dec, st->codecpar), "Decoder set-up");
    os.dec->pkt_timebase = st->time_base;
    AVDictionary* d = nullptr;
    av_dict_set(&d, "threads", "auto", 0);
    for (const auto& kv : in.opt.decoderOpts) av_dict_set(&d, kv.first.c_str(), kv.second.c_str(), 0);
    int r = avcodec_open2(os.dec, c, &d);
    av_dict_free(&d);
    Check(r, QString("%1: cannot open decoder %2").arg(Q(in.name), c->name));
  }

  // Source parameters of a stream before its first frame.
  void SourceVideo(const OutStream& os, int& w, int& h, int& fmt, AVRational& rate) {
    EncInput& in = *T.inputs[os.input];
    if (in.fia) {
      w = in.opt.width; h = in.opt.height; fmt = AV_PIX_FMT_BGRA;
      rate = AVRational{in.opt.rateNum, in.opt.rateDen};
      return;
    }
    AVStream* st = in.fmt->streams[os.stream];
    w = os.dec->width; h = os.dec->height; fmt = os.dec->pix_fmt;
    if (fmt < 0) fmt = AV_PIX_FMT_YUV420P;
    rate = in.opt.rateNum > 0 ? AVRational{in.opt.rateNum, in.opt.rateDen}
                              : av_guess_frame_rate(in.fmt, st, nullptr);
    if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 1000) rate = AVRational{25, 1};
  }

  void SourceAudio(const OutStream& os, int& rate, int& fmt, AVChannelLayout& layout) {
    EncInput& in = *T.inputs[os.input];
    av_channel_layout_uninit(&layout);
    if (in.wia) {
      rate = in.opt.sampleRate; fmt = AV_SAMPLE_FMT_S16;
      av_channel_layout_default(&layout, in.opt.channels);
      return;
    }
    rate = os.dec->sample_rate; fmt = os.dec->sample_fmt;
    if (os.dec->ch_layout.nb_channels > 0) av_channel_layout_copy(&layout, &os.dec->ch_layout);
    else av_channel_layout_default(&layout, 2);
  }

  void ChooseVideoOutput(OutStream& os) {
    int w, h, fmt;
    AVRational rate;
    SourceVideo(os, w, h, fmt, rate);
    const ParsedOutput& o = T.out;
    os.fps = o.rateNum > 0 ? AVRational{o.rateNum, o.rateDen} : rate;
    const AVCodec* c = os.plan.codec;
    if (c->supported_framerates) {
      int i = av_find_nearest_q_idx(os.fps, c->supported_framerates);
      os.fps = c->supported_framerates[i];
    }
    const AVPixelFormat* list = c->pix_fmts;
    auto supported = [&](int f) {
      if (!list) return true;
      for (const AVPixelFormat* p = list; *p != AV_PIX_FMT_NONE; ++p)
        if (*p == f) return true;
      return false;
    };
    int want = o.pixFmt >= 0 ? o.pixFmt : fmt;
    if (!supported(want)) {
      // Pictures drawn in RGB go out as 4:2:0, which every player reads.
      if (o.pixFmt < 0 && supported(AV_PIX_FMT_YUV420P)) want = AV_PIX_FMT_YUV420P;
      else want = avcodec_find_best_pix_fmt_of_list(list, AVPixelFormat(want), 0, nullptr);
    } else if (o.pixFmt < 0 && (av_pix_fmt_desc_get(AVPixelFormat(want))->flags & AV_PIX_FMT_FLAG_RGB) &&
               supported(AV_PIX_FMT_YUV420P) && list) {
      want = AV_PIX_FMT_YUV420P;
    }
    os.outPix = want;
  }

  void ChooseAudioOutput(OutStream& os) {
    int rate, fmt;
    AVChannelLayout layout{};
    SourceAudio(os, rate, fmt, layout);
    const ParsedOutput& o = T.out;
    const AVCodec* c = os.plan.codec;
    os.outRate = o.sampleRate > 0 ? o.sampleRate : rate;
    if (c->supported_samplerates) {
      int best = c->supported_samplerates[0];
      for (const int* p = c->supported_samplerates; *p; ++p)
        if (std::abs(*p - os.outRate) < std::abs(best - os.outRate)) best = *p;
      os.outRate = best;
    }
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
          if (p->nb_channels == channels) { best = p; break; }
        av_channel_layout_uninit(&os.outLayout);
        av_channel_layout_copy(&os.outLayout, best);
      }
    }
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

  bool VideoHookOut() const { return T.oo.VideoOutputHook && E->OnVideoOutputHook; }
  bool VideoHookIn() const { return T.oo.VideoInputHook && E->OnVideoInputHook; }
  bool AudioHook() const { return T.oo.AudioOutputHook && E->OnAudioOutputHook; }

  // Puts the chain `desc` between the graph's source and sink and configures it.
  static void ConfigureGraph(OutStream& os, const std::string& desc, const char* kind) {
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
    Check(r, what);
    Check(avfilter_graph_config(os.graph, nullptr), what);
  }

  void BuildVideoGraph(OutStream& os, int w, int h, int fmt, AVRational sar, bool forceSize) {
    avfilter_graph_free(&os.graph);
    os.graph = avfilter_graph_alloc();
    if (!os.graph) Fail("Out of memory");
    os.graph->nb_threads = 0;
    if (sar.num <= 0 || sar.den <= 0) sar = AVRational{1, 1};
    char args[256];
    snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/1000000:pixel_aspect=%d/%d",
             w, h, fmt, sar.num, sar.den);
    Check(avfilter_graph_create_filter(&os.src, avfilter_get_by_name("buffer"), "in", args, nullptr, os.graph),
          "Video filter source");
    Check(avfilter_graph_create_filter(&os.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, os.graph),
          "Video filter sink");
    std::string desc = T.out.hasVf && !T.out.vf.empty() ? T.out.vf : "null";
    int ow = T.out.width > 0 ? T.out.width : forceSize ? os.outW : 0;
    int oh = T.out.width > 0 ? T.out.height : forceSize ? os.outH : 0;
    if (ow > 0) desc += ",scale=" + std::to_string(ow) + ":" + std::to_string(oh) + ":flags=bicubic";
    // Constant rate where the output needs it or a rate was asked for; else the
    // frames keep their own times (as the ffmpeg tools do), which costs nothing.
    bool cfr = T.out.rateNum > 0 || !(T.ofmt->flags & AVFMT_VARIABLE_FPS) || !strcmp(T.ofmt->name, "avi");
    const EncInput& src = *T.inputs[os.input];
    bool exact = src.fia && av_cmp_q(AVRational{src.opt.rateNum, src.opt.rateDen}, os.fps) == 0;
    if (cfr && !exact)
      desc += ",fps=" + std::to_string(os.fps.num) + "/" + std::to_string(os.fps.den);
    os.hookFormat = VideoHookOut();
    int last = os.hookFormat ? AV_PIX_FMT_BGRA : os.outPix;
    desc += std::string(",format=pix_fmts=") + av_get_pix_fmt_name(AVPixelFormat(last));
    ConfigureGraph(os, desc, "Video");
    os.gw = w; os.gh = h; os.gfmt = fmt;
  }

  void BuildAudioGraph(OutStream& os, int rate, int fmt, const AVChannelLayout& layout) {
    avfilter_graph_free(&os.graph);
    os.graph = avfilter_graph_alloc();
    if (!os.graph) Fail("Out of memory");
    char args[256];
    snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s", rate, rate,
             av_get_sample_fmt_name(AVSampleFormat(fmt)), LayoutText(layout).c_str());
    Check(avfilter_graph_create_filter(&os.src, avfilter_get_by_name("abuffer"), "in", args, nullptr, os.graph),
          "Audio filter source");
    Check(avfilter_graph_create_filter(&os.sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, os.graph),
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
    os.grate = rate; os.gfmt = fmt;
    av_channel_layout_uninit(&os.glayout);
    av_channel_layout_copy(&os.glayout, &layout);
  }

  void OpenEncoder(OutStream& os) {
    const AVCodec* c = os.plan.codec;
    os.enc = avcodec_alloc_context3(c);
    if (!os.enc) Fail("Out of memory");
    AVCodecContext* e = os.enc;
    const std::map<std::string, std::string>& opts = os.plan.video ? T.out.videoOpts : T.out.audioOpts;
    if (os.plan.video) {
      e->width = av_buffersink_get_w(os.sink);
      e->height = av_buffersink_get_h(os.sink);
      os.outW = e->width;
      os.outH = e->height;
      e->pix_fmt = AVPixelFormat(os.outPix);
      e->framerate = os.fps;
      e->time_base = av_inv_q(os.fps);
      AVRational sar = av_buffersink_get_sample_aspect_ratio(os.sink);
      if (T.out.aspectNum > 0) {
        sar = av_mul_q(AVRational{T.out.aspectNum, T.out.aspectDen}, AVRational{e->height, e->width});
        av_reduce(&sar.num, &sar.den, sar.num, sar.den, 255);
      }
      e->sample_aspect_ratio = sar.num > 0 ? sar : AVRational{0, 1};
      if (T.out.qscale >= 0) {
        e->flags |= AV_CODEC_FLAG_QSCALE;
        e->global_quality = int(FF_QP2LAMBDA * T.out.qscale);
      }
      auto tag = opts.find("codec_tag");
      if (tag != opts.end()) {
        const std::string& v = tag->second;
        if (v.size() == 4 && !std::isdigit(static_cast<unsigned char>(v[0])))
          e->codec_tag = MKTAG(v[0], v[1], v[2], v[3]);
        else
          e->codec_tag = unsigned(std::stoul(v));
      }
    } else {
      e->sample_rate = os.outRate;
      e->sample_fmt = AVSampleFormat(os.outSfmt);
      av_channel_layout_copy(&e->ch_layout, &os.outLayout);
      e->time_base = AVRational{1, os.outRate};
    }
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* d = nullptr;
    av_dict_set(&d, "threads", "auto", 0);
    for (const auto& kv : opts)
      if (kv.first != "codec_tag") av_dict_set(&d, kv.first.c_str(), kv.second.c_str(), 0);
    int r = avcodec_open2(e, c, &d);
    av_dict_free(&d);
    Check(r, QString("Cannot open encoder %1").arg(c->name));
    os.st = avformat_new_stream(oc, nullptr);
    if (!os.st) Fail("Out of memory");
    Check(avcodec_parameters_from_context(os.st->codecpar, e), "Stream set-up");
    os.st->time_base = e->time_base;
    if (os.plan.video) {
      os.st->avg_frame_rate = os.fps;
      os.st->sample_aspect_ratio = e->sample_aspect_ratio;
    } else if (e->frame_size > 0 && !(c->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) {
      av_buffersink_set_frame_size(os.sink, e->frame_size);
    }
  }

  int64_t TotalDuration() const {
    if (T.out.duration > 0) return T.out.duration;
    int64_t skip = std::max<int64_t>(0, T.out.start);
    int64_t total = 0;
    for (size_t i = 0; i < T.inputs.size(); ++i) {
      const EncInput& in = *T.inputs[i];
      if (!in.fmt || in.fmt->duration == AV_NOPTS_VALUE) continue;
      int64_t d = in.fmt->duration - std::max<int64_t>(0, in.opt.start);
      if (in.opt.duration > 0) d = std::min(d, in.opt.duration);
      total = T.oo.Join ? total + d : std::max(total, d);
    }
    return std::max<int64_t>(0, total - skip);
  }

  void Setup() {
    pkt = av_packet_alloc();
    frame = av_frame_alloc();
    filt = av_frame_alloc();
    int r = avformat_alloc_output_context2(&oc, T.ofmt, nullptr, T.outFile.c_str());
    if (r < 0 || !oc) Fail(Q(T.outFile) + ": " + AvErrorText(r));
    inOffset.assign(T.inputs.size(), 0);
    for (size_t i = 0; i < T.inputs.size(); ++i) {
      EncInput& in = *T.inputs[i];
      if (!in.fmt) continue;
      int64_t start = in.fmt->start_time == AV_NOPTS_VALUE ? 0 : in.fmt->start_time;
      if (in.opt.start > 0) {
        int ret = avformat_seek_file(in.fmt, -1, INT64_MIN, start + in.opt.start, start + in.opt.start, 0);
        if (ret < 0) Fail(Q(in.name) + ": cannot seek: " + AvErrorText(ret));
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
        if (VideoHookIn()) fmt = AV_PIX_FMT_BGRA;
        AVRational sar = os->dec ? os->dec->sample_aspect_ratio : AVRational{1, 1};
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
      outs.push_back(std::move(os));
    }
    if (!(oc->oformat->flags & AVFMT_NOFILE)) {
      r = avio_open(&oc->pb, T.outFile.c_str(), AVIO_FLAG_WRITE);
      if (r < 0) Fail(Q(T.outFile) + ": " + AvErrorText(r));
    }
    AVDictionary* d = nullptr;
    for (const auto& kv : T.out.formatOpts) av_dict_set(&d, kv.first.c_str(), kv.second.c_str(), 0);
    r = avformat_write_header(oc, &d);
    av_dict_free(&d);
    Check(r, Q(T.outFile) + ": cannot write the header");
    headerWritten = true;
    wallStart = NowMs();
  }

  // ---- output side

  void WritePackets(OutStream& os) {
    while (true) {
      int r = avcodec_receive_packet(os.enc, pkt);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      Check(r, QString("Encoding with %1").arg(os.enc->codec->name));
      if (os.plan.video) {
        size_t sz = 0;
        const uint8_t* q = av_packet_get_side_data(pkt, AV_PKT_DATA_QUALITY_STATS, &sz);
        if (q && sz >= 4) quality = double(AV_RL32(q)) / FF_QP2LAMBDA;
      }
      pkt->stream_index = os.st->index;
      av_packet_rescale_ts(pkt, os.enc->time_base, os.st->time_base);
      r = av_interleaved_write_frame(oc, pkt);
      Check(r, Q(T.outFile) + ": writing");
    }
  }

  void Encode(OutStream& os, AVFrame* f) {
    if (os.done) return;
    Check(avcodec_send_frame(os.enc, f), QString("Encoding with %1").arg(os.enc->codec->name));
    WritePackets(os);
    if (!f) os.done = true;
  }

  void FinishStream(OutStream& os) {
    if (!os.done) Encode(os, nullptr);
    os.inputEnded = true;
  }

  void SendPreview(const AVFrame* f, const QImage* bgra, int number, int64_t us) {
    if (!E->Preview || previewOff || !T.previewPage) return;
    int64_t now = NowMs();
    if (now - lastPreview < E->PreviewInterval) return;
    lastPreview = now;
    if (!previewer) {
      TPreviewerFactory& fac = Factory();
      previewer = fac ? fac(T.previewPage.data(), T.obj.FfileName, T.previewShow)
                      : new TPreviewer(T.previewPage.data(), T.obj.FfileName, T.previewShow);
      if (!previewer) { previewOff = true; return; }
    }
    QImage img;
    if (bgra) img = bgra->copy();
    else if (!previewConv.ToImage(f, img)) return;
    if (!previewer->PaintFrame(img, number, us)) previewOff = true;
  }

  // A hook paints over the picture; where the output keeps no transparency,
  // an alpha byte left at 0 (a canvas cleared to all zero) would make its
  // blending replace the picture instead of covering it. The encoded frame is
  // opaque anyway, so the hook gets it opaque. `f` is a writable BGRA frame.
  static void MakeOpaqueForHook(const OutStream& os, AVFrame* f) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(os.outPix));
    if (!d || (d->flags & AV_PIX_FMT_FLAG_ALPHA)) return;
    for (int y = 0; y < f->height; ++y) {
      uint8_t* p = f->data[0] + ptrdiff_t(y) * f->linesize[0] + 3;
      for (int x = 0; x < f->width; ++x, p += 4) *p = 0xff;
    }
  }

  void EncodeVideo(OutStream& os, AVFrame* f) {
    AVRational tb = av_buffersink_get_time_base(os.sink);
    f->pts = av_rescale_q(f->pts, tb, os.enc->time_base);
    // A new graph (joined input, changed size) may start on a slot already used.
    if (os.outFrames > 0 && f->pts <= os.lastOutPts) return;
    os.lastOutPts = f->pts;
    int64_t us = av_rescale_q(f->pts, os.enc->time_base, AV_TIME_BASE_Q);
    if (T.out.duration > 0 && us >= T.out.duration) {
      FinishStream(os);
      return;
    }
    AVFrame* toEnc = f;
    int number = int(os.outFrames);
    if (os.hookFormat) {
      Check(av_frame_make_writable(f), "Frame buffer");
      MakeOpaqueForHook(os, f);
      QImage img(f->data[0], f->width, f->height, f->linesize[0], QImage::Format_ARGB32);
      if (!os.outHookOff) {
        THookInfo h;
        h.TaskIndex = index;
        h.Bitmap = &img;
        h.FrameNumber = number;
        h.PTS = us;
        E->OnVideoOutputHook(E, &h);
        if (h.StopHook) os.outHookOff = true;
        // A hook may have replaced the picture object; copy it back.
        if (img.constBits() != f->data[0] && img.width() == f->width && img.height() == f->height) {
          QImage c = img.convertToFormat(QImage::Format_ARGB32);
          for (int y = 0; y < f->height; ++y)
            std::memcpy(f->data[0] + y * f->linesize[0], c.constScanLine(y), size_t(f->width) * 4);
        }
      }
      SendPreview(nullptr, &img, number, us);
      EnsureVideoFrame(os.work, os.outPix, f->width, f->height);
      if (!os.toEnc.Convert(f, os.work)) Fail("Colour conversion");
      av_frame_copy_props(os.work, f);
      toEnc = os.work;
    } else {
      SendPreview(f, nullptr, number, us);
    }
    toEnc->pict_type = AV_PICTURE_TYPE_NONE;
    Encode(os, toEnc);
    ++os.outFrames;
  }

  void EncodeAudio(OutStream& os, AVFrame* f) {
    AVRational tb = av_buffersink_get_time_base(os.sink);
    f->pts = av_rescale_q(f->pts, tb, os.enc->time_base);
    // Samples never go back in time: an overlap at a join is played right after.
    if (os.outFrames > 0 && f->pts < os.lastOutPts) f->pts = os.lastOutPts;
    os.lastOutPts = f->pts + f->nb_samples;
    int64_t us = av_rescale_q(f->pts, os.enc->time_base, AV_TIME_BASE_Q);
    if (T.out.duration > 0) {
      if (us >= T.out.duration) {
        FinishStream(os);
        return;
      }
      int64_t left = av_rescale(T.out.duration - us, os.outRate, AV_TIME_BASE);
      if (left < f->nb_samples) f->nb_samples = int(std::max<int64_t>(1, left));
    }
    AVFrame* toEnc = f;
    if (os.hookFormat) {
      Check(av_frame_make_writable(f), "Audio buffer");
      if (!os.audioHookOff) {
        int ch = f->ch_layout.nb_channels;
        E->OnAudioOutputHook(E, index, us, f->data[0], f->nb_samples * ch * 2, f->sample_rate, ch,
                             kHookSampleS16);
      }
      if (os.outSfmt != AV_SAMPLE_FMT_S16) {
        if (!os.swr) {
          Check(swr_alloc_set_opts2(&os.swr, &os.outLayout, AVSampleFormat(os.outSfmt), os.outRate,
                                    &os.outLayout, AV_SAMPLE_FMT_S16, os.outRate, 0, nullptr),
                "Sample conversion");
          Check(swr_init(os.swr), "Sample conversion");
        }
        if (!os.work) os.work = av_frame_alloc();
        av_frame_unref(os.work);
        os.work->format = os.outSfmt;
        os.work->sample_rate = os.outRate;
        av_channel_layout_copy(&os.work->ch_layout, &os.outLayout);
        os.work->nb_samples = f->nb_samples;
        Check(av_frame_get_buffer(os.work, 0), "Audio buffer");
        int n = swr_convert(os.swr, os.work->data, f->nb_samples, (const uint8_t**)f->data, f->nb_samples);
        Check(n, "Sample conversion");
        os.work->nb_samples = n;
        os.work->pts = f->pts;
        toEnc = os.work;
      }
    }
    Encode(os, toEnc);
    os.outFrames += f->nb_samples;
  }

  void Drain(OutStream& os) {
    while (!os.done) {
      int r = av_buffersink_get_frame(os.sink, filt);
      if (r == AVERROR(EAGAIN)) return;
      if (r == AVERROR_EOF) return;
      Check(r, "Filtering");
      if (os.plan.video) EncodeVideo(os, filt);
      else EncodeAudio(os, filt);
      av_frame_unref(filt);
    }
  }

  // End of the graph's input: what it still holds goes to the encoder.
  void FlushGraph(OutStream& os) {
    if (!os.graph || os.done) return;
    // The end time lets the rate filter emit the last frame its full length.
    int64_t end = os.plan.video ? os.endUs : av_rescale(os.endUs, std::max(os.grate, 1), AV_TIME_BASE);
    Check(av_buffersrc_close(os.src, end, AV_BUFFERSRC_FLAG_PUSH), "Filtering");
    Drain(os);
  }

  // ---- input side

  void ApplyInputHook(OutStream& os, AVFrame*& f, int64_t us) {
    if (!VideoHookIn() || os.inHookOff) return;
    if (f->format != AV_PIX_FMT_BGRA) {
      EnsureVideoFrame(os.canvas, AV_PIX_FMT_BGRA, f->width, f->height);
      if (!os.toBgra.Convert(f, os.canvas)) Fail("Colour conversion");
      av_frame_copy_props(os.canvas, f);
      f = os.canvas;
    } else {
      Check(av_frame_make_writable(f), "Frame buffer");
    }
    MakeOpaqueForHook(os, f);
    QImage img(f->data[0], f->width, f->height, f->linesize[0], QImage::Format_ARGB32);
    THookInfo h;
    h.TaskIndex = index;
    h.Bitmap = &img;
    h.FrameNumber = int(os.inFrames);
    h.PTS = us;
    E->OnVideoInputHook(E, &h);
    if (h.StopHook) os.inHookOff = true;
  }

  // A decoded (or program-made) frame with its time in µs on the task's time line.
  void FeedVideo(OutStream& os, AVFrame* f, int64_t us, int64_t durUs) {
    if (T.out.start > 0) {
      us -= T.out.start;  // an output start drops what comes before it
      if (us < 0) return;
    }
    os.lastUs = us;
    os.endUs = std::max(os.endUs, us + durUs);
    ApplyInputHook(os, f, us);
    ++os.inFrames;
    AVRational sar = f->sample_aspect_ratio;
    if (f->width != os.gw || f->height != os.gh || f->format != os.gfmt) {
      FlushGraph(os);
      if (os.done) return;
      BuildVideoGraph(os, f->width, f->height, f->format, sar, true);
    }
    f->pts = us;
    Check(av_buffersrc_add_frame_flags(os.src, f, AV_BUFFERSRC_FLAG_KEEP_REF), "Filtering");
    Drain(os);
  }

  void FeedAudio(OutStream& os, AVFrame* f, int64_t us) {
    int64_t dur = av_rescale(f->nb_samples, AV_TIME_BASE, f->sample_rate);
    if (T.out.start > 0) {
      us -= T.out.start;
      if (us + dur <= 0) return;
    }
    os.lastUs = us + dur;
    os.endUs = std::max(os.endUs, us + dur);
    if (f->sample_rate != os.grate || f->format != os.gfmt ||
        av_channel_layout_compare(&f->ch_layout, &os.glayout) != 0) {
      FlushGraph(os);
      if (os.done) return;
      BuildAudioGraph(os, f->sample_rate, f->format, f->ch_layout);
    }
    f->pts = av_rescale(us, f->sample_rate, AV_TIME_BASE);
    Check(av_buffersrc_add_frame_flags(os.src, f, AV_BUFFERSRC_FLAG_KEEP_REF), "Filtering");
    Drain(os);
  }

  int64_t InputLimit(const EncInput& in) const { return in.opt.duration > 0 ? in.opt.duration : INT64_MAX; }

  void DecodeInto(OutStream& os, AVPacket* p) {
    EncInput& in = *T.inputs[os.input];
    AVStream* st = in.fmt->streams[os.stream];
    int r = avcodec_send_packet(os.dec, p);
    if (r < 0 && r != AVERROR_EOF && r != AVERROR(EAGAIN)) return;  // a damaged packet: skip it
    while (!os.done) {
      r = avcodec_receive_frame(os.dec, frame);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
      if (r < 0) break;  // decoding error: the ffmpeg tools go on with the next packet
      int64_t ts = frame->best_effort_timestamp;
      int64_t us;
      if (ts == AV_NOPTS_VALUE) {
        us = os.plan.video ? os.lastUs + int64_t(1e6 * av_q2d(av_inv_q(os.fps)))
                           : (os.nextAudioUs == AV_NOPTS_VALUE ? 0 : os.nextAudioUs);
      } else {
        us = av_rescale_q(ts, st->time_base, AV_TIME_BASE_Q) + inOffset[os.input];
      }
      if (!os.plan.video) {
        os.nextAudioUs = us + av_rescale(frame->nb_samples, AV_TIME_BASE, frame->sample_rate);
      }
      if (us >= InputLimit(in)) {
        os.inputEnded = true;
        av_frame_unref(frame);
        break;
      }
      bool early = os.plan.video ? us < 0 : os.nextAudioUs <= 0;
      if (!early) {
        us += joinOffset;
        if (os.plan.video) {
          int64_t dur = frame->pkt_duration > 0 ? av_rescale_q(frame->pkt_duration, st->time_base, AV_TIME_BASE_Q) : 0;
          if (dur <= 0) {
            AVRational r = av_guess_frame_rate(in.fmt, st, nullptr);
            dur = r.num > 0 ? av_rescale_q(1, av_inv_q(r), AV_TIME_BASE_Q) : 40000;
          }
          FeedVideo(os, frame, us, dur);
        }
        else FeedAudio(os, frame, us);
      }
      av_frame_unref(frame);
    }
  }

  void Pace(const EncInput& in, int64_t us) {
    if (!in.opt.realtime || in.Adapter()) return;
    while (!Stopped()) {
      int64_t ahead = us / 1000 - (NowMs() - wallStart);
      if (ahead <= 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(ahead, 20)));
      WaitWhilePaused();
    }
  }

  // Reads from a file input; false at its end.
  bool ReadFile(int input) {
    EncInput& in = *T.inputs[input];
    int r = av_read_frame(in.fmt, pkt);
    if (r == AVERROR(EAGAIN)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return true;
    }
    if (r < 0) {
      if (r != AVERROR_EOF && !(in.fmt->pb && avio_feof(in.fmt->pb)) && r != AVERROR_INVALIDDATA)
        Fail(Q(in.name) + ": " + AvErrorText(r));
      return false;
    }
    for (auto& os : outs) {
      if (os->input != input || os->stream != pkt->stream_index || os->inputEnded || os->done) continue;
      if (in.opt.realtime && pkt->dts != AV_NOPTS_VALUE)
        Pace(in, av_rescale_q(pkt->dts, in.fmt->streams[pkt->stream_index]->time_base, AV_TIME_BASE_Q) +
                     inOffset[input]);
      DecodeInto(*os, pkt);
    }
    av_packet_unref(pkt);
    bool all = true;
    for (auto& os : outs)
      if (os->input == input && !os->inputEnded && !os->done) all = false;
    return !all;
  }

  void EndOfInput(int input) {
    for (auto& os : outs) {
      if (os->input != input || os->done) continue;
      if (os->dec && !os->inputEnded) DecodeInto(*os, nullptr);
      os->inputEnded = true;
    }
  }

  // One frame from a frame-input adapter; false at its end.
  bool ReadFrameInput(OutStream& os) {
    EncInput& in = *T.inputs[os.input];
    auto req = std::make_shared<FrameRequest>();
    if (EnsureVideoFrame(os.canvas, AV_PIX_FMT_BGRA, in.opt.width, in.opt.height))
      std::memset(os.canvas->data[0], 0, size_t(os.canvas->linesize[0]) * os.canvas->height);
    req->frame = av_frame_clone(os.canvas);
    if (!req->frame) Fail("Out of memory");
    int64_t n = os.inFrames;
    TInputFrameInfo& info = req->info;
    info.FrameNumber = int(n);
    info.TimeStamp = R64(double(n) * 1000000.0 * in.opt.rateDen / in.opt.rateNum);
    info.LastTimeStamp = n > 0 ? R64(double(n - 1) * 1000000.0 * in.opt.rateDen / in.opt.rateNum) : 0;
    info.Width = in.opt.width;
    info.Height = in.opt.height;
    info.BitsPerPixel = 32;
    info.BytesPerLine = os.canvas->linesize[0];
    info.BytesPerFrame = os.canvas->linesize[0] * in.opt.height;
    info.PixelFormat = AV_PIX_FMT_BGRA;
    TFrameInputAdapter* fia = in.fia;
    auto call = [req, fia] {
      {
        // A run that was stopped while this event waited in the queue gets no
        // frame drawn for it after the stop has returned.
        std::lock_guard<std::mutex> l(req->m);
        if (req->abandoned) return;
      }
      AVFrame* f = req->frame;
      QImage canvas(f->data[0], f->width, f->height, f->linesize[0], QImage::Format_ARGB32);
      int r = fia->OnReadFrameCanvas ? fia->OnReadFrameCanvas(fia, canvas, req->info) : -1;
      if (r >= 0 && canvas.constBits() != f->data[0] && canvas.size() == QSize(f->width, f->height)) {
        QImage c = canvas.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < f->height; ++y)
          std::memcpy(f->data[0] + y * f->linesize[0], c.constScanLine(y), size_t(f->width) * 4);
      }
      std::lock_guard<std::mutex> l(req->m);
      req->result = r;
      req->done = true;
      req->cv.notify_all();
    };
    if (fia->TriggerEventInMainThread && QCoreApplication::instance() &&
        fia->thread() != QThread::currentThread()) {
      QMetaObject::invokeMethod(fia, call, Qt::QueuedConnection);
      std::unique_lock<std::mutex> l(req->m);
      while (!req->done) {
        if (Stopped()) {
          req->abandoned = true;  // the GUI side keeps its own reference
          return false;
        }
        req->cv.wait_for(l, std::chrono::milliseconds(20));
      }
    } else {
      call();
    }
    if (req->result < 0) return false;
    AVFrame* f = req->frame;
    int64_t next = R64(double(n + 1) * 1000000.0 * in.opt.rateDen / in.opt.rateNum);
    FeedVideo(os, f, info.TimeStamp + joinOffset, next - info.TimeStamp);
    // The GUI side is done with it; dropping the reference now lets the next
    // frame reuse the canvas memory instead of copying it.
    av_frame_unref(f);
    return true;
  }

  // One block from a wave-input adapter; false at its end.
  bool ReadWaveInput(OutStream& os, bool& idle) {
    EncInput& in = *T.inputs[os.input];
    const int ch = in.opt.channels, align = ch * 2, samples = 1024;
    if (!os.canvas) os.canvas = av_frame_alloc();
    av_frame_unref(os.canvas);
    os.canvas->format = AV_SAMPLE_FMT_S16;
    os.canvas->sample_rate = in.opt.sampleRate;
    av_channel_layout_default(&os.canvas->ch_layout, ch);
    os.canvas->nb_samples = samples;
    Check(av_frame_get_buffer(os.canvas, 0), "Audio buffer");
    size_t carry = os.waveCarry.size();
    TWaveInputInfo info;
    info.FrameSize = samples * align - int(carry);
    info.SampleRate = in.opt.sampleRate;
    info.Channels = ch;
    info.BytesPerSample = 2;
    info.TimeStamp = av_rescale(os.waveBytes, AV_TIME_BASE, int64_t(align) * in.opt.sampleRate);
    uint8_t* data = os.canvas->data[0];
    // Bytes of a sample split between two blocks wait for the rest.
    if (carry) std::memcpy(data, os.waveCarry.data(), carry);
    int r = in.wia->OnReadWaveData ? in.wia->OnReadWaveData(in.wia, data + carry, info) : -1;
    if (r < 0) return false;
    r = std::min(r, info.FrameSize);
    if (r == 0) {
      idle = true;
      return true;
    }
    int64_t startUs = info.TimeStamp;
    os.waveBytes += r;
    size_t have = carry + size_t(r);
    size_t whole = have / align * align;
    os.waveCarry.assign(data + whole, data + have);
    if (whole == 0) return true;
    os.canvas->nb_samples = int(whole / align);
    FeedAudio(os, os.canvas, startUs + joinOffset);
    return true;
  }

  // Joined tasks: the next input continues where the longest stream ended.
  bool NextJoinInput() {
    int64_t end = 0;
    for (auto& os : outs) end = std::max(end, os->endUs);
    while (++curInput < int(T.inputs.size())) {
      EncInput& in = *T.inputs[curInput];
      std::vector<char> k = in.Kinds();
      bool any = false;
      for (auto& os : outs) {
        if (os->done) continue;
        int seen = 0, found = -1;
        for (int s = 0; s < int(k.size()); ++s)
          if (k[s] == (os->plan.video ? 'v' : 'a') && seen++ == os->plan.kindIndex) found = s;
        if (found < 0) {
          os->inputEnded = true;
          continue;
        }
        OpenDecoder(*os, curInput, found);
        os->inputEnded = false;
        os->nextAudioUs = AV_NOPTS_VALUE;
        any = true;
      }
      joinOffset = end;
      if (any) return true;
    }
    return false;
  }

  void Progress(bool force) {
    int64_t now = NowMs();
    if (!force && now - lastProgress < std::max(E->ProgressInterval, 1)) return;
    lastProgress = now;
    TProgressInfo p;
    p.TaskIndex = index;
    p.FileIndex = T.oo.Join ? curInput : 0;
    int64_t cur = 0;
    for (auto& os : outs) {
      if (os->plan.video) p.FrameNumber = int(os->outFrames);
      int64_t us = os->plan.video ? av_rescale_q(os->outFrames, av_inv_q(os->fps), AV_TIME_BASE_Q)
                                  : av_rescale(os->outFrames, AV_TIME_BASE, std::max(os->outRate, 1));
      cur = std::max(cur, us);
    }
    p.CurrentDuration = cur;
    p.TotalDuration = TotalDuration();
    p.CurrentSize = oc && oc->pb ? avio_tell(oc->pb) : 0;
    double secs = (now - wallStart) / 1000.0;
    p.FPS = secs > 0 ? int(p.FrameNumber / secs + 0.5) : 0;
    p.Quality = quality;
    p.BitRate = cur > 0 ? p.CurrentSize * 8.0 / (cur / 1e6) / 1000.0 : 0;
    E->PostProgress(p);
  }

  // ---- main loop

  void Loop() {
    while (!Stopped()) {
      WaitWhilePaused();
      if (Stopped()) break;
      OutStream* pick = nullptr;
      for (auto& os : outs)
        if (!os->done && !os->inputEnded && (!pick || os->lastUs < pick->lastUs)) pick = os.get();
      if (!pick) {
        if (T.oo.Join && NextJoinInput()) continue;
        break;
      }
      EncInput& in = *T.inputs[pick->input];
      bool more;
      if (in.fia) {
        more = ReadFrameInput(*pick);
        if (Stopped()) break;
        if (!more) pick->inputEnded = true;
      } else if (in.wia) {
        bool idle = false;
        more = ReadWaveInput(*pick, idle);
        if (!more) pick->inputEnded = true;
        if (idle) {
          // Nothing yet: let the other streams go first, or wait a moment.
          bool others = false;
          for (auto& os : outs)
            if (os.get() != pick && !os->done && !os->inputEnded) others = true;
          if (others) pick->lastUs += 1000;
          else std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      } else {
        more = ReadFile(pick->input);
        if (!more) EndOfInput(pick->input);
      }
      Progress(false);
    }
  }

  void Finish(bool stopped) {
    for (auto& os : outs) {
      if (!stopped) FlushGraph(*os);
      if (!os->done) Encode(*os, nullptr);
    }
    Check(av_write_trailer(oc), Q(T.outFile) + ": cannot finish the file");
    Progress(true);
  }

  void CloseAdapters() {
    for (auto& in : T.inputs)
      if (in->wia && in->wia->OnReadClose) in->wia->OnReadClose(in->wia);
  }
};

// ---------------------------------------------------------------- component

TFFEncoder::TFFEncoder(QObject* parent) : QObject(parent) {
  if (QCoreApplication::instance() && !parent && thread() != QCoreApplication::instance()->thread())
    moveToThread(QCoreApplication::instance()->thread());
}

TFFEncoder::~TFFEncoder() {
  Stop(true);
  FTasks.clear();
}

void TFFEncoder::SetPreviewerFactory(TPreviewerFactory factory) { Factory() = std::move(factory); }
void TFFEncoder::SetScriptReader(TScriptReader reader) { ScriptReader() = std::move(reader); }

void TFFEncoder::SetError(const QString& msg) {
  std::lock_guard<std::mutex> l(FMutex);
  FLastErrMsg = msg;
}

QString TFFEncoder::LastErrMsg() const {
  std::lock_guard<std::mutex> l(FMutex);
  return FLastErrMsg;
}

bool TFFEncoder::CheckTask(int task) {
  if (FWorking && !FTerminated) {
    SetError("The encoder is working");
    return false;
  }
  if (task < 0 || task >= int(FTasks.size()) || !FTasks[task]) {
    SetError(QString("No task %1").arg(task));
    return false;
  }
  return true;
}

void TFFEncoder::ClearTasks() {
  Stop(true);
  FTasks.clear();
  FWorking = false;
  FTerminated = false;
}

int TFFEncoder::AddTask(const QString& fileName, const TInputOptions& io) {
  if (FWorking && !FTerminated) {
    SetError("The encoder is working");
    return -1;
  }
  QString err;
  auto in = OpenInput(fileName, io.Options, err);
  if (!in) {
    SetError(err);
    return -1;
  }
  auto t = std::make_unique<EncTask>();
  t->inputs.push_back(std::move(in));
  FTasks.push_back(std::move(t));
  return int(FTasks.size()) - 1;
}

int TFFEncoder::AddInput(int task, const QString& fileName, const TInputOptions& io) {
  if (!CheckTask(task)) return -1;
  QString err;
  auto in = OpenInput(fileName, io.Options, err);
  if (!in) {
    SetError(err);
    return -1;
  }
  FTasks[task]->inputs.push_back(std::move(in));
  return int(FTasks[task]->inputs.size()) - 1;
}

int TFFEncoder::SetOutput(int task, const QString& fileName, const TOutputOptions& oo) {
  if (!CheckTask(task)) return -1;
  EncTask& t = *FTasks[task];
  ParsedOutput out;
  std::string e = ParseOutputOptions(oo.Options.toStdString(), out);
  if (!e.empty()) {
    SetError(Q(e));
    return -1;
  }
  std::string file = fileName.toStdString();
  if (file.empty()) {
    SetError("No output file name");
    return -1;
  }
  const AVOutputFormat* ofmt = av_guess_format(out.format.empty() ? nullptr : out.format.c_str(), file.c_str(), nullptr);
  if (!ofmt) {
    SetError(out.format.empty() ? "Unable to find a suitable output format for '" + fileName + "'"
                                : Q("Unknown output format: '" + out.format + "'"));
    return -1;
  }
  // Writing over an input would destroy it while it is read.
  QFileInfo target(fileName);
  QString targetPath = target.exists() ? target.canonicalFilePath() : target.absoluteFilePath();
  for (const auto& in : t.inputs) {
    if (!in->fmt) continue;
    QFileInfo src(QString::fromStdString(in->name));
    if (src.exists() && src.canonicalFilePath() == targetPath) {
      SetError("The output file '" + fileName + "' is also an input of the task");
      return -1;
    }
  }
  // Everything is checked on a copy; the task changes only when all is well.
  EncTask probe;
  probe.out = out;
  probe.oo = oo;
  probe.ofmt = ofmt;
  probe.outFile = file;
  probe.inputs.swap(t.inputs);
  QString err;
  bool ok = PlanStreams(probe, err);
  if (ok && out.hasVf && !out.vf.empty()) ok = CheckFilter(out.vf, err);
  for (size_t i = 0; ok && i < probe.plan.size(); ++i)
    ok = CheckCodecOptions(probe.plan[i].codec, probe.plan[i].video ? out.videoOpts : out.audioOpts, err);
  probe.inputs.swap(t.inputs);
  if (!ok) {
    SetError(err);
    return -1;
  }
  t.out = out;
  t.oo = oo;
  t.ofmt = ofmt;
  t.outFile = file;
  t.plan = probe.plan;
  t.hasOutput = true;
  t.obj.FfileName = fileName;
  return 0;
}

void TFFEncoder::RemoveTask(int task) {
  if (FWorking && !FTerminated) return;
  if (task >= 0 && task < int(FTasks.size())) FTasks[task].reset();
  while (!FTasks.empty() && !FTasks.back()) FTasks.pop_back();
}

int TFFEncoder::TaskCount() const { return int(FTasks.size()); }

TFFmpeg* TFFEncoder::Task(int task) {
  if (task < 0 || task >= int(FTasks.size()) || !FTasks[task]) return nullptr;
  return &FTasks[task]->obj;
}

QString TFFEncoder::InputFileInfo(int task, int input) const {
  if (task < 0 || task >= int(FTasks.size()) || !FTasks[task]) return QString();
  const EncTask& t = *FTasks[task];
  if (input < 0 || input >= int(t.inputs.size())) return QString();
  return t.inputs[input]->info;
}

QString TFFEncoder::InputFormatName(int task, int input) const {
  if (task < 0 || task >= int(FTasks.size()) || !FTasks[task]) return QString();
  const EncTask& t = *FTasks[task];
  if (input < 0 || input >= int(t.inputs.size())) return QString();
  return t.inputs[input]->formatName;
}

bool TFFEncoder::Start(int /*count*/) {
  if (FWorking && !FTerminated) return false;
  if (FThread.joinable()) FThread.join();
  for (auto& t : FTasks) {
    if (!t) continue;
    t->previewPage = t->obj.FPagectrl;
    t->previewShow = t->obj.FTabSheetShowEvent;
  }
  FStop = false;
  FPaused = false;
  FTerminated = false;
  FWorking = true;
  FThread = std::thread([this] { RunAll(); });
  return true;
}

void TFFEncoder::Pause() {
  if (FWorking && !FTerminated) FPaused = true;
}

void TFFEncoder::Resume() {
  {
    std::lock_guard<std::mutex> l(FMutex);
    FPaused = false;
  }
  FCond.notify_all();
}

bool TFFEncoder::Paused() const { return FPaused.load(); }

void TFFEncoder::Stop(bool wait) {
  {
    std::lock_guard<std::mutex> l(FMutex);
    FStop = true;
  }
  FCond.notify_all();
  if (wait && FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

bool TFFEncoder::Working() const { return FWorking.load(); }
bool TFFEncoder::Terminated() const { return FTerminated.load(); }

void TFFEncoder::PostProgress(const TProgressInfo& p) {
  QMetaObject::invokeMethod(this, [this, p] {
    if (OnProgress) OnProgress(this, p);
  }, Qt::QueuedConnection);
}

void TFFEncoder::PostTerminate(const TTerminateInfo& t) {
  QMetaObject::invokeMethod(this, [this, t] {
    if (OnTerminate) OnTerminate(this, t);
  }, Qt::QueuedConnection);
}

void TFFEncoder::RunAll() {
  int nice = 0;
  switch (ThreadPriority) {
    case TThreadPriority::Idle: nice = 19; break;
    case TThreadPriority::Lowest: nice = 10; break;
    case TThreadPriority::Lower: nice = 5; break;
    default: break;  // raising above the process is not ours to do
  }
  if (nice) setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), nice);
  bool allFinished = true;  // the end of all tasks reports a failed one as not finished
  for (int i = 0; i < int(FTasks.size()) && !FStop; ++i) {
    if (!FTasks[i]) continue;
    EncTask& t = *FTasks[i];
    TTerminateInfo ti;
    ti.TaskIndex = i;
    if (!t.hasOutput) {
      ti.Exception = true;
      ti.ExceptionMsg = QString("Task %1 has no output").arg(i);
      SetError(ti.ExceptionMsg);
      allFinished = false;
      PostTerminate(ti);
      continue;
    }
    bool created = false;
    {
      EncRun run(this, t, i);
      try {
        run.Setup();
        created = true;
        run.Loop();
        run.Finish(FStop.load());
        ti.Finished = !FStop.load();
      } catch (const Failure& f) {
        ti.Exception = true;
        ti.ExceptionMsg = f.msg;
        created = created || run.headerWritten || (run.oc && run.oc->pb);
      } catch (const std::exception& ex) {
        ti.Exception = true;
        ti.ExceptionMsg = QString("Unexpected failure: %1").arg(ex.what());
        created = true;
      }
      run.CloseAdapters();
    }
    if (ti.Exception) {
      SetError(ti.ExceptionMsg);
      // A broken output is no use to anyone; never leave it looking like a result.
      // Only a plain file goes: a device or pipe named as the output is not ours.
      QString out = QString::fromStdString(t.outFile);
      if (created && QFileInfo(out).isFile()) QFile::remove(out);
    }
    allFinished = allFinished && ti.Finished;
    PostTerminate(ti);
  }
  FTerminated = true;
  TTerminateInfo all;
  all.TaskIndex = -1;
  all.Finished = allFinished && !FStop.load();
  PostTerminate(all);
}

}  // namespace nv
