// Task and stream planning: which streams of which inputs an output gets, with
// which encoders, checked before anything is written.
#include "platform/media/encoder_engine.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace nv {

// Looks the name up as an encoder name first, then as a codec name whose default encoder is taken,
// so both an encoder's own name and the name of the codec it makes are accepted; on failure it
// returns nullptr with err and code set.
const AVCodec* FindEncoder(const std::string& name, AVMediaType type, QString& err, int& code) {
  const AVCodec* c = avcodec_find_encoder_by_name(name.c_str());
  if (!c) {
    const AVCodecDescriptor* d = avcodec_descriptor_get_by_name(name.c_str());
    if (d) c = avcodec_find_encoder(d->id);
  }
  if (!c) {
    err = Q("Encoder '" + name + "' is not available in this build");
    code = AVERROR_ENCODER_NOT_FOUND;
    return nullptr;
  }
  if (c->type != type) {
    // Appending "n audio" to "a" yields "an audio", while " video" yields "a video".
    err = Q("Encoder '" + name + "' is not a" + (type == AVMEDIA_TYPE_VIDEO ? " video" : "n audio") +
            " encoder");
    code = AVERROR(EINVAL);
    return nullptr;
  }
  return c;
}

// Which streams of which inputs the output gets, and their encoders.
bool PlanStreams(EncTask& t, QString& err, int& code) {
  t.plan.clear();
  // Preset so that each map error below reports EINVAL unless its branch sets another code.
  code = AVERROR(EINVAL);
  const ParsedOutput& o = t.out;
  // A stream of a kind the output turns off is not added, yet the map loop still counts it as
  // matched, so such a map leaves the plan empty and fails further down as an output with no
  // stream.
  auto add = [&](bool video, int input, int stream, int kindIndex) {
    if (video ? o.noVideo : o.noAudio) return;
    t.plan.push_back(StreamPlan{video, input, stream, kindIndex, nullptr});
  };
  // Position of a stream among the streams of its own kind: with kinds {v, a, a}, stream 2 gives
  // 1.
  auto kindIndexOf = [](const std::vector<char>& k, int stream) {
    int n = 0;
    for (int i = 0; i < stream; ++i) n += k[i] == k[stream];
    return n;
  };
  if (!o.maps.empty()) {
    for (const MapSpec& m : o.maps) {
      // Joined tasks take their layout from input 0 only; later inputs are matched to the plan by
      // kind index when they are opened.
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
        // With a kind the index counts only streams of that kind, without one it is the stream
        // number: on kinds {v, a, a}, "0:a:1" picks stream 2 and "0:1" picks stream 1.
        int idx = m.kind ? seen++ : s;
        if (m.index >= 0 && idx != m.index) continue;
        add(k[s] == 'v', m.input, s, kindIndexOf(k, s));
        ++matched;
      }
      if (!matched) {
        code = AVERROR_STREAM_NOT_FOUND;
        err = QString("Stream map '%1%2%3' matches no streams")
                  .arg(m.input)
                  .arg(m.kind ? QString(":") + QChar(m.kind) : QString())
                  .arg(m.index >= 0 ? QString(":%1").arg(m.index) : QString());
        return false;
      }
    }
  } else {
    // Without maps the output gets at most one video and one audio stream, each from the first
    // input that has one; the break stops at that input.
    for (char want : {'v', 'a'}) {
      int inputs = t.oo.Join ? 1 : int(t.inputs.size());
      for (int i = 0; i < inputs; ++i) {
        EncInput& in = *t.inputs[i];
        int s = -1;
        // Inputs with a container use the library's best-stream choice, dropped if Kinds marks it
        // unusable; inputs without one offer only stream 0.
        if (in.fmt) {
          s = av_find_best_stream(in.fmt, want == 'v' ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO, -1, -1,
                                  nullptr, 0);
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
    code = AVERROR_STREAM_NOT_FOUND;
    return false;
  }
  for (StreamPlan& p : t.plan) {
    AVMediaType type = p.video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    std::string name = p.video ? o.videoCodec : o.audioCodec;
    if (name == "copy") {
      err = "Stream copy is not supported; name an encoder";
      code = AVERROR(EOPNOTSUPP);
      return false;
    }
    if (name.empty()) {
      // With no encoder named, the output format's default codec for this kind is guessed, using
      // the file name as well, and its default encoder is used.
      AVCodecID id = av_guess_codec(t.ofmt, nullptr, t.outFile.c_str(), nullptr, type);
      p.codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
      if (!p.codec) {
        err = QString("No default %1 encoder for this output format").arg(p.video ? "video" : "audio");
        code = AVERROR_ENCODER_NOT_FOUND;
        return false;
      }
    } else {
      p.codec = FindEncoder(name, type, err, code);
      if (!p.codec) return false;
    }
    // A result of 0 means the format cannot store the codec; an unknown answer (negative) lets it
    // through, and experimental codecs count.
    if (avformat_query_codec(t.ofmt, p.codec->id, FF_COMPLIANCE_EXPERIMENTAL) == 0) {
      err = QString("Codec %1 cannot be stored in format %2").arg(p.codec->name, t.ofmt->name);
      code = AVERROR(EOPNOTSUPP);
      return false;
    }
  }
  code = 0;
  return true;
}

// Option values the codec rejects are errors; options it does not have are
// ignored, as the ffmpeg tools ignore them.
bool CheckCodecOptions(const AVCodec* c, const std::map<std::string, std::string>& opts, QString& err) {
  // Each option is tried on a throwaway context and the loop stops at the first rejected value;
  // codec_tag is skipped because OpenEncoder sets it on the context itself.
  AVCodecContext* ctx = avcodec_alloc_context3(c);
  if (!ctx) {
    err = "Out of memory";
    return false;
  }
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

// The filter is parsed into a throwaway graph and accepted only with exactly one open input and
// one open output, i.e. a single chain such as "scale=640:-2"; the library's reason is appended
// only when parsing itself failed.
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

}  // namespace nv
