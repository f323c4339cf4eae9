#include "platform/media/options.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

namespace nv {

std::vector<std::string> TokenizeOptions(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool inToken = false, quoted = false;
  for (char c : text) {
    if (quoted) {
      if (c == '"') quoted = false;
      else cur += c;
      continue;
    }
    if (c == '"') {
      quoted = true;
      inToken = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (inToken) out.push_back(cur);
      cur.clear();
      inToken = false;
    } else {
      cur += c;
      inToken = true;
    }
  }
  if (inToken) out.push_back(cur);
  return out;
}

namespace {

bool IsName(const std::string& s, const char* extra = "") {
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s)
    if (!(std::islower(c) || std::isdigit(c) || c == '_' || std::strchr(extra, c))) return false;
  return true;
}

bool ParseInt(const std::string& s, long long lo, long long hi, long long& v) {
  if (s.empty() || s.size() > 18) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  v = std::stoll(s);
  return v >= lo && v <= hi;
}

bool ParseNumber(const std::string& s, double& v) {
  if (s.empty() || s.size() > 32) return false;
  bool digit = false, dot = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
    else if (c == '.' && !dot) dot = true;
    else if (!(i == 0 && (c == '-' || c == '+'))) return false;
  }
  if (!digit) return false;
  v = std::strtod(s.c_str(), nullptr);
  return std::isfinite(v);
}

bool ParseTime(const std::string& s, int64_t& us) {
  if (s.empty() || s.size() > 32) return false;
  int64_t v = 0;
  if (av_parse_time(&v, s.c_str(), 1) < 0 || v < 0) return false;
  us = v;
  return true;
}

enum Side { kIn = 1, kOut = 2, kBoth = 3 };

struct Ctx {
  ParsedInput* in = nullptr;
  ParsedOutput* out = nullptr;
  int depth = 0;  // presets expand into options; they never nest
};

using Handler = std::function<std::string(Ctx&, const std::string& name, const std::string& arg)>;

struct OptionDef {
  const char* name;   // base name without stream specifier
  int sides;
  bool hasArg;
  const char* specs;  // stream specifiers allowed after ':' ("" = none)
  Handler handle;
};

std::string Bad(const std::string& name, const std::string& arg) {
  return "Invalid value '" + arg + "' for option '" + name + "'";
}

// Which codec option map an option goes to: an explicit specifier, else the default kind.
std::map<std::string, std::string>& OptMap(ParsedOutput& o, const std::string& name, char def) {
  size_t p = name.find(':');
  char k = p == std::string::npos ? def : name[p + 1];
  return k == 'a' ? o.audioOpts : o.videoOpts;
}

Handler CodecInt(const char* key, long long lo, long long hi, char kind = 'v') {
  return [=](Ctx& c, const std::string& n, const std::string& a) -> std::string {
    long long v;
    if (!ParseInt(a, lo, hi, v)) return Bad(n, a);
    OptMap(*c.out, n, kind)[key] = std::to_string(v);
    return "";
  };
}

Handler CodecRate(const char* key, char kind) {
  return [=](Ctx& c, const std::string& n, const std::string& a) -> std::string {
    int64_t v = ParseBitRate(a);
    if (v < 0) return Bad(n, a);
    OptMap(*c.out, n, kind)[key] = std::to_string(v);
    return "";
  };
}

Handler CodecName(const char* key, const char* extra, char kind = 'v') {
  return [=](Ctx& c, const std::string& n, const std::string& a) -> std::string {
    if (!IsName(a, extra)) return Bad(n, a);
    OptMap(*c.out, n, kind)[key] = a;
    return "";
  };
}

std::string ApplyStrict(std::map<std::string, std::string>& m, const std::string& n,
                        const std::string& a) {
  static const char* names[] = {"very", "strict", "normal", "unofficial", "experimental"};
  long long v;
  bool ok = ParseInt(a, -2, 2, v);
  for (const char* s : names) ok = ok || a == s;
  if (!ok) return Bad(n, a);
  m["strict"] = a;
  return "";
}

std::string ApplyPreset(Ctx& c, const std::vector<std::pair<std::string, std::string>>& opts);

std::string Target(Ctx& c, const std::string& n, const std::string& a) {
  std::string norm, kind;
  size_t dash = a.find('-');
  if (dash == std::string::npos) return Bad(n, a);
  norm = a.substr(0, dash);
  kind = a.substr(dash + 1);
  bool pal = norm == "pal";
  if (!pal && norm != "ntsc" && norm != "film") return Bad(n, a);
  const char* rate = pal ? "25" : norm == "ntsc" ? "30000/1001" : "24000/1001";
  std::vector<std::pair<std::string, std::string>> o;
  if (kind == "vcd") {
    o = {{"c:v", "mpeg1video"}, {"c:a", "mp2"}, {"f", "vcd"},
         {"s", pal ? "352x288" : "352x240"}, {"r", rate}, {"g", pal ? "15" : "18"},
         {"b:v", "1150000"}, {"maxrate:v", "1150000"}, {"minrate:v", "1150000"},
         {"bufsize:v", "327680"}, {"b:a", "224000"}, {"ar", "44100"}, {"ac", "2"}};
    c.out->formatOpts["packetsize"] = "2324";
    c.out->formatOpts["muxrate"] = "1411200";
    c.out->formatOpts["preload"] = "440000";
  } else if (kind == "svcd") {
    o = {{"c:v", "mpeg2video"}, {"c:a", "mp2"}, {"f", "svcd"},
         {"s", pal ? "480x576" : "480x480"}, {"r", rate}, {"pix_fmt", "yuv420p"},
         {"g", pal ? "15" : "18"}, {"b:v", "2040000"}, {"maxrate:v", "2516000"},
         {"minrate:v", "0"}, {"bufsize:v", "1835008"}, {"b:a", "224000"}, {"ar", "44100"}};
    c.out->videoOpts["scan_offset"] = "1";
    c.out->formatOpts["packetsize"] = "2324";
  } else if (kind == "dvd") {
    o = {{"c:v", "mpeg2video"}, {"c:a", "ac3"}, {"f", "dvd"},
         {"s", pal ? "720x576" : "720x480"}, {"r", rate}, {"pix_fmt", "yuv420p"},
         {"g", pal ? "15" : "18"}, {"b:v", "6000000"}, {"maxrate:v", "9000000"},
         {"minrate:v", "0"}, {"bufsize:v", "1835008"}, {"b:a", "448000"}, {"ar", "48000"}};
    c.out->formatOpts["packetsize"] = "2048";
    c.out->formatOpts["muxrate"] = "10080000";
  } else if (kind == "dv" || kind == "dv50") {
    o = {{"f", "dv"}, {"s", pal ? "720x576" : "720x480"},
         {"pix_fmt", kind == "dv50" ? "yuv422p" : pal ? "yuv420p" : "yuv411p"},
         {"r", rate}, {"ar", "48000"}, {"ac", "2"}};
  } else {
    return Bad(n, a);
  }
  c.out->target = a;
  return ApplyPreset(c, o);
}

const std::vector<OptionDef>& Table() {
  static const std::vector<OptionDef> table = {
      {"f", kBoth, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         if (!IsName(a, ",")) return Bad(n, a);
         (c.in ? c.in->format : c.out->format) = a;
         return std::string();
       }},
      {"input_type", kIn, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         if (a != "canvas" && a != "bitmap" && a != "data") return Bad(n, a);
         c.in->inputType = a;
         return std::string();
       }},
      {"pix_fmt", kBoth, true, "v", [](Ctx& c, const std::string& n, const std::string& a) {
         if (!IsName(a)) return Bad(n, a);
         int f = av_get_pix_fmt(a.c_str());
         if (f < 0) return Bad(n, a);
         (c.in ? c.in->pixFmt : c.out->pixFmt) = f;
         return std::string();
       }},
      {"r", kBoth, true, "v", [](Ctx& c, const std::string& n, const std::string& a) {
         AVRational r{0, 1};
         if (a.size() > 32 || av_parse_video_rate(&r, a.c_str()) < 0 || r.num <= 0 || r.den <= 0 ||
             av_q2d(r) > 1000)
           return Bad(n, a);
         if (c.in) { c.in->rateNum = r.num; c.in->rateDen = r.den; }
         else { c.out->rateNum = r.num; c.out->rateDen = r.den; }
         return std::string();
       }},
      {"s", kBoth, true, "v", [](Ctx& c, const std::string& n, const std::string& a) {
         std::string t = a;
         for (char& ch : t) if (ch == '*') ch = 'x';
         int w = 0, h = 0;
         if (t.size() > 32 || av_parse_video_size(&w, &h, t.c_str()) < 0 || w <= 0 || h <= 0 ||
             w > 16384 || h > 16384)
           return Bad(n, a);
         if (c.in) { c.in->width = w; c.in->height = h; }
         else { c.out->width = w; c.out->height = h; }
         return std::string();
       }},
      {"re", kIn, false, "", [](Ctx& c, const std::string&, const std::string&) {
         c.in->realtime = true;
         return std::string();
       }},
      {"ar", kBoth, true, "a", [](Ctx& c, const std::string& n, const std::string& a) {
         long long v;
         if (!ParseInt(a, 1, 768000, v)) return Bad(n, a);
         (c.in ? c.in->sampleRate : c.out->sampleRate) = int(v);
         return std::string();
       }},
      {"ac", kBoth, true, "a", [](Ctx& c, const std::string& n, const std::string& a) {
         long long v;
         if (!ParseInt(a, 1, 8, v)) return Bad(n, a);
         (c.in ? c.in->channels : c.out->channels) = int(v);
         return std::string();
       }},
      {"sample_fmt", kBoth, true, "a", [](Ctx& c, const std::string& n, const std::string& a) {
         if (!IsName(a)) return Bad(n, a);
         int f = av_get_sample_fmt(a.c_str());
         if (f < 0) return Bad(n, a);
         (c.in ? c.in->sampleFmt : c.out->sampleFmt) = f;
         return std::string();
       }},
      {"ss", kBoth, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         int64_t v;
         if (!ParseTime(a, v)) return Bad(n, a);
         (c.in ? c.in->start : c.out->start) = v;
         return std::string();
       }},
      {"t", kBoth, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         int64_t v;
         if (!ParseTime(a, v) || v == 0) return Bad(n, a);
         (c.in ? c.in->duration : c.out->duration) = v;
         return std::string();
       }},
      {"c", kBoth, true, "va", [](Ctx& c, const std::string& n, const std::string& a) {
         if (!IsName(a, "-")) return Bad(n, a);
         bool audio = n.size() > 2 && n[2] == 'a';
         if (n.find(':') == std::string::npos) return "Option '" + n + "' needs :v or :a";
         if (c.in) (audio ? c.in->audioDecoder : c.in->videoDecoder) = a;
         else (audio ? c.out->audioCodec : c.out->videoCodec) = a;
         return std::string();
       }},
      {"vcodec", kBoth, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         if (!IsName(a, "-")) return Bad(n, a);
         (c.in ? c.in->videoDecoder : c.out->videoCodec) = a;
         return std::string();
       }},
      {"acodec", kBoth, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         if (!IsName(a, "-")) return Bad(n, a);
         (c.in ? c.in->audioDecoder : c.out->audioCodec) = a;
         return std::string();
       }},
      {"b", kOut, true, "va", CodecRate("b", 'v')},
      {"ab", kOut, true, "", CodecRate("b", 'a')},
      {"q", kOut, true, "v", [](Ctx& c, const std::string& n, const std::string& a) {
         double v;
         if (!ParseNumber(a, v) || v < 0 || v > 1024) return Bad(n, a);
         c.out->qscale = v;
         return std::string();
       }},
      {"qscale", kOut, true, "v", [](Ctx& c, const std::string& n, const std::string& a) {
         double v;
         if (!ParseNumber(a, v) || v < 0 || v > 1024) return Bad(n, a);
         c.out->qscale = v;
         return std::string();
       }},
      {"crf", kOut, true, "v", [](Ctx& c, const std::string& n, const std::string& a) {
         double v;
         if (!ParseNumber(a, v) || v < -1 || v > 63) return Bad(n, a);
         c.out->videoOpts["crf"] = a;
         return std::string();
       }},
      {"preset", kOut, true, "v", CodecName("preset", "")},
      {"x265-params", kOut, true, "", CodecName("x265-params", "=:.,-ABCDEFGHIJKLMNOPQRSTUVWXYZ")},
      {"profile", kOut, true, "va", CodecName("profile", "")},
      {"vprofile", kOut, true, "", CodecName("profile", "")},
      {"level", kOut, true, "v", CodecName("level", ".")},
      {"g", kOut, true, "v", CodecInt("g", -1, 100000)},
      {"bf", kOut, true, "v", CodecInt("bf", -1, 16)},
      {"refs", kOut, true, "v", CodecInt("refs", 0, 16)},
      {"subq", kOut, true, "v", CodecInt("subq", -1, 11)},
      {"trellis", kOut, true, "v", CodecInt("trellis", -1, 2)},
      {"mbd", kOut, true, "v", [](Ctx& c, const std::string& n, const std::string& a) {
         long long v;
         if (!(a == "simple" || a == "bits" || a == "rd" || ParseInt(a, 0, 2, v))) return Bad(n, a);
         c.out->videoOpts["mbd"] = a;
         return std::string();
       }},
      {"threads", kBoth, true, "va", [](Ctx& c, const std::string& n, const std::string& a) {
         long long v;
         if (a != "auto" && !ParseInt(a, 0, 256, v)) return Bad(n, a);
         if (c.in) { c.in->decoderOpts["threads"] = a; return std::string(); }
         if (n.find(':') == std::string::npos) {
           c.out->videoOpts["threads"] = a;
           c.out->audioOpts["threads"] = a;
         } else {
           OptMap(*c.out, n, 'v')["threads"] = a;
         }
         return std::string();
       }},
      {"maxrate", kOut, true, "va", CodecRate("maxrate", 'v')},
      {"minrate", kOut, true, "va", CodecRate("minrate", 'v')},
      {"bufsize", kOut, true, "va", CodecRate("bufsize", 'v')},
      {"tag", kOut, true, "va", [](Ctx& c, const std::string& n, const std::string& a) {
         long long v;
         bool ok = ParseInt(a, 0, 0xffffffffLL, v);
         if (!ok && a.size() == 4) {
           ok = true;
           for (unsigned char ch : a) ok = ok && std::isalnum(ch);
         }
         if (!ok) return Bad(n, a);
         OptMap(*c.out, n, 'v')["codec_tag"] = a;
         return std::string();
       }},
      {"strict", kBoth, true, "va", [](Ctx& c, const std::string& n, const std::string& a) {
         if (c.in) return ApplyStrict(c.in->decoderOpts, n, a);
         if (n.find(':') != std::string::npos) return ApplyStrict(OptMap(*c.out, n, 'v'), n, a);
         std::string e = ApplyStrict(c.out->videoOpts, n, a);
         if (e.empty()) e = ApplyStrict(c.out->audioOpts, n, a);
         if (e.empty()) c.out->formatOpts["strict"] = a;
         return e;
       }},
      {"astrict", kOut, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         return ApplyStrict(c.out->audioOpts, n, a);
       }},
      {"vstrict", kOut, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         return ApplyStrict(c.out->videoOpts, n, a);
       }},
      {"aspect", kOut, true, "v", [](Ctx& c, const std::string& n, const std::string& a) {
         AVRational r{0, 1};
         if (a.size() > 32 || av_parse_ratio(&r, a.c_str(), 255, 0, nullptr) < 0 || r.num <= 0 ||
             r.den <= 0)
           return Bad(n, a);
         c.out->aspectNum = r.num;
         c.out->aspectDen = r.den;
         return std::string();
       }},
      {"vf", kOut, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         if (a.size() > 16384) return Bad(n, a);
         c.out->vf = a;
         c.out->hasVf = true;
         return std::string();
       }},
      {"filter", kOut, true, "v", [](Ctx& c, const std::string& n, const std::string& a) {
         if (n.find(':') == std::string::npos) return "Option '" + n + "' needs :v";
         if (a.size() > 16384) return Bad(n, a);
         c.out->vf = a;
         c.out->hasVf = true;
         return std::string();
       }},
      {"vol", kOut, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         long long v;
         if (!ParseInt(a, 0, 65536, v)) return Bad(n, a);
         c.out->volume = int(v);
         return std::string();
       }},
      {"async", kOut, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         long long v;
         if (!ParseInt(a, 0, 1000000, v)) return Bad(n, a);
         c.out->async = int(v);
         return std::string();
       }},
      {"target", kOut, true, "", Target},
      {"map", kOut, true, "", [](Ctx& c, const std::string& n, const std::string& a) {
         MapSpec m;
         std::vector<std::string> parts;
         size_t p = 0;
         while (true) {
           size_t q = a.find(':', p);
           parts.push_back(a.substr(p, q == std::string::npos ? std::string::npos : q - p));
           if (q == std::string::npos) break;
           p = q + 1;
         }
         long long v;
         if (parts.size() > 3 || !ParseInt(parts[0], 0, 63, v)) return Bad(n, a);
         m.input = int(v);
         size_t i = 1;
         if (i < parts.size() && (parts[i] == "v" || parts[i] == "a")) m.kind = parts[i++][0];
         if (i < parts.size()) {
           if (!ParseInt(parts[i++], 0, 1023, v)) return Bad(n, a);
           m.index = int(v);
         }
         if (i != parts.size()) return Bad(n, a);
         c.out->maps.push_back(m);
         return std::string();
       }},
      {"vn", kOut, false, "", [](Ctx& c, const std::string&, const std::string&) {
         c.out->noVideo = true;
         return std::string();
       }},
      {"an", kOut, false, "", [](Ctx& c, const std::string&, const std::string&) {
         c.out->noAudio = true;
         return std::string();
       }},
      {"sn", kOut, false, "", [](Ctx& c, const std::string&, const std::string&) {
         c.out->noSubtitle = true;
         return std::string();
       }},
  };
  return table;
}

std::string ApplyOne(Ctx& c, const std::string& name, const std::string* arg, bool& usedArg) {
  usedArg = false;
  size_t colon = name.find(':');
  std::string base = name.substr(0, colon);
  std::string spec = colon == std::string::npos ? "" : name.substr(colon + 1);
  for (const OptionDef& d : Table()) {
    if (base != d.name) continue;
    if (!spec.empty() && (spec.size() != 1 || !std::strchr(d.specs, spec[0])))
      return "Invalid stream specifier in option '" + name + "'";
    int side = c.in ? kIn : kOut;
    if (!(d.sides & side))
      return "Option '" + name + "' cannot be applied to " + (c.in ? "an input" : "an output");
    if (d.hasArg && !arg) return "Missing argument for option '" + name + "'";
    usedArg = d.hasArg;
    return d.handle(c, name, d.hasArg ? *arg : std::string());
  }
  return "Unrecognized option '" + name + "'";
}

std::string ApplyPreset(Ctx& c, const std::vector<std::pair<std::string, std::string>>& opts) {
  if (c.depth > 0) return "Nested presets are not allowed";
  ++c.depth;
  std::string err;
  for (const auto& kv : opts) {
    bool used;
    err = ApplyOne(c, kv.first, &kv.second, used);
    if (!err.empty()) break;
  }
  --c.depth;
  return err;
}

std::string Run(Ctx& c, const std::string& text) {
  std::vector<std::string> t = TokenizeOptions(text);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].size() < 2 || t[i][0] != '-')
      return "Unexpected text '" + t[i] + "' in the options";
    std::string name = t[i].substr(1);
    bool used;
    std::string err = ApplyOne(c, name, i + 1 < t.size() ? &t[i + 1] : nullptr, used);
    if (!err.empty()) return err;
    if (used) ++i;
  }
  return "";
}

}  // namespace

int64_t ParseBitRate(const std::string& text) {
  if (text.empty() || text.size() > 24) return -1;
  std::string num = text;
  double mul = 1;
  char last = num.back();
  if (last == 'k' || last == 'K') mul = 1e3;
  else if (last == 'M') mul = 1e6;
  else if (last == 'G') mul = 1e9;
  if (mul != 1) num.pop_back();
  double v;
  if (!ParseNumber(num, v) || v < 0) return -1;
  v *= mul;
  if (v > 1e12) return -1;
  return int64_t(std::llround(v));
}

std::string ParseInputOptions(const std::string& text, ParsedInput& out) {
  Ctx c;
  c.in = &out;
  return Run(c, text);
}

std::string ParseOutputOptions(const std::string& text, ParsedOutput& out) {
  Ctx c;
  c.out = &out;
  return Run(c, text);
}

}  // namespace nv
