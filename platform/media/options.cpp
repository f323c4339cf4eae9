#include "platform/media/options.h"

#include <cctype>
#include <cmath>
#include <cstring>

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

// A codec option a -target preset asks for: it yields to the same option
// written by the user anywhere in the text (keyed as written, "b:v" for a bare
// -b), and otherwise applies after the user's options, as the ffmpeg tools
// keep preset values apart from the options given.
struct PresetCodecOpt {
  char kind;  // 'v' or 'a'
  std::string name, key, value;
};

struct Ctx {
  ParsedInput* in = nullptr;
  ParsedOutput* out = nullptr;
  int depth = 0;  // presets expand into options; they never nest
  std::vector<std::string> userCodecKeys;
  std::vector<PresetCodecOpt> presetCodecOpts;
};

std::string Bad(const std::string& name, const std::string& arg) {
  return "Invalid value '" + arg + "' for option '" + name + "'";
}

// The codec option map of a stream kind: the specifier given, else the row's default.
std::map<std::string, std::string>& OptMap(ParsedOutput& o, char spec, char def) {
  return (spec ? spec : def) == 'a' ? o.audioOpts : o.videoOpts;
}

// What an option's argument is and how it is checked.
enum class Kind {
  Flag,  // no argument
  Int,  // integer in [lo, hi]
  Number,  // decimal number in [lo, hi]
  Time,  // a time ("00:01:02.500" or seconds), at least lo µs
  BitRate,  // a number with an optional k, M or G suffix
  Name,  // a-z, 0-9, '_' and the row's extra characters
  PixFmt,  // a pixel format name
  SampleFmt,  // a sample format name
  Custom,  // the row's own code reads it
};

// A field of the parsed input and of the parsed output (either may be absent).
template <class T>
struct Field {
  T ParsedInput::*in = nullptr;
  T ParsedOutput::*out = nullptr;
};

// What the row's code gets: the option as written (for messages), the stream
// specifier in effect (0 = none) and the argument.
struct Use {
  const std::string& name;
  char spec;
  const std::string& arg;
};
using Code = std::string (*)(Ctx&, const Use&);

// One option: its name, where it applies, its argument and where the value goes.
struct Row {
  const char* name;  // without stream specifier
  int sides;  // kIn, kOut or both
  const char* specs = "";  // stream specifiers allowed after ':' ("" = none)
  Kind kind = Kind::Custom;
  double lo = 0, hi = 0;  // range of Int, Number and Time
  const char* chars = "";  // extra characters of a Name
  Field<int> number{};  // Int, PixFmt, SampleFmt
  Field<int64_t> time{};  // Time
  Field<std::string> text{};  // Name
  Field<bool> flag{};  // Flag
  double ParsedOutput::*real = nullptr;  // Number
  const char* codec = nullptr;  // the codec option this sets instead of a field
  char codecKind = 'v';  // its stream kind when no specifier is given
  const char* alias = nullptr;  // another option (with specifier) this one stands for
  Code code = nullptr;  // Custom
};

std::string ApplyStrict(std::map<std::string, std::string>& m, const Use& u) {
  static const char* names[] = {"very", "strict", "normal", "unofficial", "experimental"};
  long long v;
  bool ok = ParseInt(u.arg, -2, 2, v);
  for (const char* s : names) ok = ok || u.arg == s;
  if (!ok) return Bad(u.name, u.arg);
  m["strict"] = u.arg;
  return "";
}

std::string ApplyPreset(Ctx& c, const std::vector<std::pair<std::string, std::string>>& opts);

// ---------------------------------------------------------------- -target

struct Norm {
  const char* name;
  const char* rate;
  bool pal;  // the first of two "pal|ntsc" values (film takes the second)
};
const Norm kNorms[] = {{"pal", "25", true}, {"ntsc", "30000/1001", false}, {"film", "24000/1001", false}};

using Pairs = std::vector<std::pair<const char*, const char*>>;
struct TargetPreset {
  const char* kind;
  Pairs options;  // as options; "a|b": a for pal, b otherwise; "{rate}": the norm's rate
  Pairs formatOpts;  // muxer options
  Pairs videoOpts;  // video codec options no option row sets
};
const TargetPreset kTargets[] = {
    {"vcd",
     {{"c:v", "mpeg1video"},
      {"c:a", "mp2"},
      {"f", "vcd"},
      {"s", "352x288|352x240"},
      {"r", "{rate}"},
      {"g", "15|18"},
      {"b:v", "1150000"},
      {"maxrate:v", "1150000"},
      {"minrate:v", "1150000"},
      {"bufsize:v", "327680"},
      {"b:a", "224000"},
      {"ar", "44100"},
      {"ac", "2"}},
     {{"packetsize", "2324"}, {"muxrate", "1411200"}, {"preload", "440000"}},
     {}},
    {"svcd",
     {{"c:v", "mpeg2video"},
      {"c:a", "mp2"},
      {"f", "svcd"},
      {"s", "480x576|480x480"},
      {"r", "{rate}"},
      {"pix_fmt", "yuv420p"},
      {"g", "15|18"},
      {"b:v", "2040000"},
      {"maxrate:v", "2516000"},
      {"minrate:v", "0"},
      {"bufsize:v", "1835008"},
      {"b:a", "224000"},
      {"ar", "44100"}},
     {{"packetsize", "2324"}},
     {{"scan_offset", "1"}}},
    {"dvd",
     {{"c:v", "mpeg2video"},
      {"c:a", "ac3"},
      {"f", "dvd"},
      {"s", "720x576|720x480"},
      {"r", "{rate}"},
      {"pix_fmt", "yuv420p"},
      {"g", "15|18"},
      {"b:v", "6000000"},
      {"maxrate:v", "9000000"},
      {"minrate:v", "0"},
      {"bufsize:v", "1835008"},
      {"b:a", "448000"},
      {"ar", "48000"}},
     {{"packetsize", "2048"}, {"muxrate", "10080000"}},
     {}},
    {"dv",
     {{"f", "dv"},
      {"s", "720x576|720x480"},
      {"pix_fmt", "yuv420p|yuv411p"},
      {"r", "{rate}"},
      {"ar", "48000"},
      {"ac", "2"}},
     {},
     {}},
    {"dv50",
     {{"f", "dv"},
      {"s", "720x576|720x480"},
      {"pix_fmt", "yuv422p"},
      {"r", "{rate}"},
      {"ar", "48000"},
      {"ac", "2"}},
     {},
     {}},
};

std::string Target(Ctx& c, const Use& u) {
  const std::string& a = u.arg;
  size_t dash = a.find('-');
  if (dash == std::string::npos) return Bad(u.name, a);
  const std::string norm = a.substr(0, dash), kind = a.substr(dash + 1);
  const Norm* n = nullptr;
  for (const Norm& x : kNorms)
    if (norm == x.name) n = &x;
  const TargetPreset* t = nullptr;
  for (const TargetPreset& x : kTargets)
    if (kind == x.kind) t = &x;
  if (!n || !t) return Bad(u.name, a);
  std::vector<std::pair<std::string, std::string>> opts;
  for (const auto& [name, value] : t->options) {
    std::string v = value;
    if (v == "{rate}") v = n->rate;
    size_t bar = v.find('|');
    if (bar != std::string::npos) v = n->pal ? v.substr(0, bar) : v.substr(bar + 1);
    opts.emplace_back(name, v);
  }
  for (const auto& [k, v] : t->formatOpts) c.out->formatOpts[k] = v;
  for (const auto& [k, v] : t->videoOpts) c.out->videoOpts[k] = v;
  c.out->target = a;
  return ApplyPreset(c, opts);
}

// ---------------------------------------------------------------- rows that need code

std::string FrameRate(Ctx& c, const Use& u) {
  AVRational r{0, 1};
  if (u.arg.size() > 32 || av_parse_video_rate(&r, u.arg.c_str()) < 0 || r.num <= 0 || r.den <= 0 ||
      av_q2d(r) > 1000)
    return Bad(u.name, u.arg);
  if (c.in) {
    c.in->rateNum = r.num;
    c.in->rateDen = r.den;
  } else {
    c.out->rateNum = r.num;
    c.out->rateDen = r.den;
  }
  return "";
}

std::string FrameSize(Ctx& c, const Use& u) {
  std::string t = u.arg;
  for (char& ch : t)
    if (ch == '*') ch = 'x';
  int w = 0, h = 0;
  if (t.size() > 32 || av_parse_video_size(&w, &h, t.c_str()) < 0 || w <= 0 || h <= 0 || w > 16384 ||
      h > 16384)
    return Bad(u.name, u.arg);
  if (c.in) {
    c.in->width = w;
    c.in->height = h;
  } else {
    c.out->width = w;
    c.out->height = h;
  }
  return "";
}

std::string InputType(Ctx& c, const Use& u) {
  if (u.arg != "canvas" && u.arg != "bitmap" && u.arg != "data") return Bad(u.name, u.arg);
  c.in->inputType = u.arg;
  return "";
}

// -c:v / -c:a: the decoder of an input, the encoder of an output.
std::string Codec(Ctx& c, const Use& u) {
  if (!IsName(u.arg, "-")) return Bad(u.name, u.arg);
  if (!u.spec) return "Option '" + u.name + "' needs :v or :a";
  bool audio = u.spec == 'a';
  if (c.in) (audio ? c.in->audioDecoder : c.in->videoDecoder) = u.arg;
  else (audio ? c.out->audioCodec : c.out->videoCodec) = u.arg;
  return "";
}

std::string MacroblockDecision(Ctx& c, const Use& u) {
  long long v;
  if (!(u.arg == "simple" || u.arg == "bits" || u.arg == "rd" || ParseInt(u.arg, 0, 2, v)))
    return Bad(u.name, u.arg);
  c.out->videoOpts["mbd"] = u.arg;
  return "";
}

// An input's decoders; without specifier both encoders of an output.
std::string Threads(Ctx& c, const Use& u) {
  long long v;
  if (u.arg != "auto" && !ParseInt(u.arg, 0, 256, v)) return Bad(u.name, u.arg);
  if (c.in) {
    c.in->decoderOpts["threads"] = u.arg;
  } else if (!u.spec) {
    c.out->videoOpts["threads"] = u.arg;
    c.out->audioOpts["threads"] = u.arg;
  } else {
    OptMap(*c.out, u.spec, 'v')["threads"] = u.arg;
  }
  return "";
}

// A four-character code or its number.
std::string Tag(Ctx& c, const Use& u) {
  long long v;
  bool ok = ParseInt(u.arg, 0, 0xffffffffLL, v);
  if (!ok && u.arg.size() == 4) {
    ok = true;
    for (unsigned char ch : u.arg) ok = ok && std::isalnum(ch);
  }
  if (!ok) return Bad(u.name, u.arg);
  OptMap(*c.out, u.spec, 'v')["codec_tag"] = u.arg;
  return "";
}

// An input's decoders; without specifier both encoders and the muxer of an output.
std::string Strict(Ctx& c, const Use& u) {
  if (c.in) return ApplyStrict(c.in->decoderOpts, u);
  if (u.spec) return ApplyStrict(OptMap(*c.out, u.spec, 'v'), u);
  std::string e = ApplyStrict(c.out->videoOpts, u);
  if (e.empty()) e = ApplyStrict(c.out->audioOpts, u);
  if (e.empty()) c.out->formatOpts["strict"] = u.arg;
  return e;
}

std::string Aspect(Ctx& c, const Use& u) {
  AVRational r{0, 1};
  if (u.arg.size() > 32 || av_parse_ratio(&r, u.arg.c_str(), 255, 0, nullptr) < 0 || r.num <= 0 || r.den <= 0)
    return Bad(u.name, u.arg);
  c.out->aspectNum = r.num;
  c.out->aspectDen = r.den;
  return "";
}

// The video filter; a later one replaces an earlier one.
std::string VideoFilter(Ctx& c, const Use& u) {
  if (!u.spec) return "Option '" + u.name + "' needs :v";
  if (u.arg.size() > 16384) return Bad(u.name, u.arg);
  c.out->vf = u.arg;
  c.out->hasVf = true;
  return "";
}

// The names and numbers the ffmpeg tools take ("drop" keeps the pictures'
// times as "vfr" does).
std::string VideoSync(Ctx& c, const Use& u) {
  using V = ParsedOutput::VideoSync;
  static const struct {
    const char* name;
    V value;
  } kModes[] = {{"auto", V::Auto},     {"-1", V::Auto},      {"passthrough", V::Passthrough},
                {"0", V::Passthrough}, {"cfr", V::Constant}, {"1", V::Constant},
                {"vfr", V::Variable},  {"2", V::Variable},   {"drop", V::Variable}};
  for (const auto& m : kModes)
    if (u.arg == m.name) {
      c.out->vsync = m.value;
      return "";
    }
  return Bad(u.name, u.arg);
}

// input[:v|:a][:index]
std::string Map(Ctx& c, const Use& u) {
  const std::string& a = u.arg;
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
  if (parts.size() > 3 || !ParseInt(parts[0], 0, 63, v)) return Bad(u.name, a);
  m.input = int(v);
  size_t i = 1;
  if (i < parts.size() && (parts[i] == "v" || parts[i] == "a")) m.kind = parts[i++][0];
  if (i < parts.size()) {
    if (!ParseInt(parts[i++], 0, 1023, v)) return Bad(u.name, a);
    m.index = int(v);
  }
  if (i != parts.size()) return Bad(u.name, a);
  c.out->maps.push_back(m);
  return "";
}

// ---------------------------------------------------------------- the table

using I = ParsedInput;
using O = ParsedOutput;

const Row kRows[] = {
    {.name = "f", .sides = kBoth, .kind = Kind::Name, .chars = ",", .text = {&I::format, &O::format}},
    {.name = "input_type", .sides = kIn, .code = InputType},
    {.name = "pix_fmt",
     .sides = kBoth,
     .specs = "v",
     .kind = Kind::PixFmt,
     .number = {&I::pixFmt, &O::pixFmt}},
    {.name = "r", .sides = kBoth, .specs = "v", .code = FrameRate},
    {.name = "s", .sides = kBoth, .specs = "v", .code = FrameSize},
    {.name = "re", .sides = kIn, .kind = Kind::Flag, .flag = {&I::realtime, nullptr}},
    {.name = "ar",
     .sides = kBoth,
     .specs = "a",
     .kind = Kind::Int,
     .lo = 1,
     .hi = 768000,
     .number = {&I::sampleRate, &O::sampleRate}},
    {.name = "ac",
     .sides = kBoth,
     .specs = "a",
     .kind = Kind::Int,
     .lo = 1,
     .hi = 8,
     .number = {&I::channels, &O::channels}},
    {.name = "sample_fmt",
     .sides = kBoth,
     .specs = "a",
     .kind = Kind::SampleFmt,
     .number = {&I::sampleFmt, &O::sampleFmt}},
    {.name = "ss", .sides = kBoth, .kind = Kind::Time, .lo = 0, .time = {&I::start, &O::start}},
    {.name = "t", .sides = kBoth, .kind = Kind::Time, .lo = 1, .time = {&I::duration, &O::duration}},
    {.name = "c", .sides = kBoth, .specs = "va", .code = Codec},
    {.name = "vcodec", .sides = kBoth, .alias = "c:v"},
    {.name = "acodec", .sides = kBoth, .alias = "c:a"},
    {.name = "b", .sides = kOut, .specs = "va", .kind = Kind::BitRate, .codec = "b"},
    {.name = "ab", .sides = kOut, .alias = "b:a"},
    {.name = "q", .sides = kOut, .specs = "v", .kind = Kind::Number, .lo = 0, .hi = 1024, .real = &O::qscale},
    {.name = "qscale", .sides = kOut, .specs = "v", .alias = "q"},
    {.name = "crf", .sides = kOut, .specs = "v", .kind = Kind::Number, .lo = -1, .hi = 63, .codec = "crf"},
    {.name = "preset", .sides = kOut, .specs = "v", .kind = Kind::Name, .codec = "preset"},
    {.name = "x265-params",
     .sides = kOut,
     .kind = Kind::Name,
     .chars = "=:.,-ABCDEFGHIJKLMNOPQRSTUVWXYZ",
     .codec = "x265-params"},
    {.name = "profile", .sides = kOut, .specs = "va", .kind = Kind::Name, .codec = "profile"},
    {.name = "vprofile", .sides = kOut, .alias = "profile:v"},
    {.name = "level", .sides = kOut, .specs = "v", .kind = Kind::Name, .chars = ".", .codec = "level"},
    {.name = "g", .sides = kOut, .specs = "v", .kind = Kind::Int, .lo = -1, .hi = 100000, .codec = "g"},
    {.name = "bf", .sides = kOut, .specs = "v", .kind = Kind::Int, .lo = -1, .hi = 16, .codec = "bf"},
    {.name = "refs", .sides = kOut, .specs = "v", .kind = Kind::Int, .lo = 0, .hi = 16, .codec = "refs"},
    {.name = "subq", .sides = kOut, .specs = "v", .kind = Kind::Int, .lo = -1, .hi = 11, .codec = "subq"},
    {.name = "trellis",
     .sides = kOut,
     .specs = "v",
     .kind = Kind::Int,
     .lo = -1,
     .hi = 2,
     .codec = "trellis"},
    {.name = "mbd", .sides = kOut, .specs = "v", .code = MacroblockDecision},
    {.name = "threads", .sides = kBoth, .specs = "va", .code = Threads},
    {.name = "maxrate", .sides = kOut, .specs = "va", .kind = Kind::BitRate, .codec = "maxrate"},
    {.name = "minrate", .sides = kOut, .specs = "va", .kind = Kind::BitRate, .codec = "minrate"},
    {.name = "bufsize", .sides = kOut, .specs = "va", .kind = Kind::BitRate, .codec = "bufsize"},
    {.name = "tag", .sides = kOut, .specs = "va", .code = Tag},
    {.name = "strict", .sides = kBoth, .specs = "va", .code = Strict},
    {.name = "astrict", .sides = kOut, .alias = "strict:a"},
    {.name = "vstrict", .sides = kOut, .alias = "strict:v"},
    {.name = "aspect", .sides = kOut, .specs = "v", .code = Aspect},
    {.name = "filter", .sides = kOut, .specs = "v", .code = VideoFilter},
    {.name = "vf", .sides = kOut, .alias = "filter:v"},
    {.name = "vol", .sides = kOut, .kind = Kind::Int, .lo = 0, .hi = 65536, .number = {nullptr, &O::volume}},
    {.name = "async",
     .sides = kOut,
     .kind = Kind::Int,
     .lo = 0,
     .hi = 1000000,
     .number = {nullptr, &O::async}},
    {.name = "vsync", .sides = kOut, .code = VideoSync},
    {.name = "target", .sides = kOut, .code = Target},
    {.name = "map", .sides = kOut, .code = Map},
    {.name = "vn", .sides = kOut, .kind = Kind::Flag, .flag = {nullptr, &O::noVideo}},
    {.name = "an", .sides = kOut, .kind = Kind::Flag, .flag = {nullptr, &O::noAudio}},
    {.name = "sn", .sides = kOut, .kind = Kind::Flag, .flag = {nullptr, &O::noSubtitle}},
};

const Row* FindRow(const std::string& base) {
  for (const Row& r : kRows)
    if (base == r.name) return &r;
  return nullptr;
}

template <class T>
void Store(Ctx& c, const Field<T>& f, const T& v) {
  if (c.in && f.in) c.in->*f.in = v;
  if (c.out && f.out) c.out->*f.out = v;
}

// Checks the argument by the row's kind and puts the value where the row says.
std::string ApplyRow(Ctx& c, const Row& r, const Use& u) {
  if (r.kind == Kind::Custom) return r.code(c, u);
  const std::string& a = u.arg;
  std::string value = a;  // what a codec option gets
  long long n = 0;
  double d = 0;
  int64_t t = 0;
  switch (r.kind) {
    case Kind::Flag: Store(c, r.flag, true); return "";
    case Kind::Int:
      if (!ParseInt(a, (long long)r.lo, (long long)r.hi, n)) return Bad(u.name, a);
      value = std::to_string(n);
      Store(c, r.number, int(n));
      break;
    case Kind::Number:
      if (!ParseNumber(a, d) || d < r.lo || d > r.hi) return Bad(u.name, a);
      if (r.real && c.out) c.out->*r.real = d;
      break;
    case Kind::Time:
      if (!ParseTime(a, t) || t < int64_t(r.lo)) return Bad(u.name, a);
      Store(c, r.time, t);
      break;
    case Kind::BitRate:
      t = ParseBitRate(a);
      if (t < 0) return Bad(u.name, a);
      value = std::to_string(t);
      break;
    case Kind::Name:
      if (!IsName(a, r.chars)) return Bad(u.name, a);
      Store(c, r.text, a);
      break;
    case Kind::PixFmt:
    case Kind::SampleFmt: {
      if (!IsName(a)) return Bad(u.name, a);
      int f = r.kind == Kind::PixFmt ? int(av_get_pix_fmt(a.c_str())) : int(av_get_sample_fmt(a.c_str()));
      if (f < 0) return Bad(u.name, a);
      Store(c, r.number, f);
      break;
    }
    case Kind::Custom: break;
  }
  if (r.codec && c.out) {
    const char kind = u.spec ? u.spec : r.codecKind;
    // The ffmpeg tools key a bare -b as b:v.
    const char keySpec = u.spec ? u.spec : std::strcmp(r.name, "b") == 0 ? 'v' : 0;
    std::string key = r.name;
    if (keySpec) key += std::string(":") + keySpec;
    if (c.depth > 0) {
      c.presetCodecOpts.push_back({kind, r.codec, key, value});
    } else {
      OptMap(*c.out, kind, kind)[r.codec] = value;
      c.userCodecKeys.push_back(key);
    }
  }
  return "";
}

// The preset codec options the user did not write under the same key.
void ApplyPresetCodecOpts(Ctx& c) {
  for (const PresetCodecOpt& p : c.presetCodecOpts) {
    bool mine = false;
    for (const std::string& k : c.userCodecKeys) mine = mine || k == p.key;
    if (!mine) OptMap(*c.out, p.kind, p.kind)[p.name] = p.value;
  }
}

// `name` as written, with its specifier; `arg` nullptr when none follows.
std::string ApplyOne(Ctx& c, const std::string& name, const std::string* arg, bool& usedArg) {
  usedArg = false;
  size_t colon = name.find(':');
  std::string base = name.substr(0, colon);
  std::string spec = colon == std::string::npos ? "" : name.substr(colon + 1);
  const Row* r = FindRow(base);
  if (!r) return "Unrecognized option '" + name + "'";
  const int side = c.in ? kIn : kOut;
  if (r->alias) {
    // The alias's own specifiers and sides are checked; then it reads as the
    // option it names, with that option's specifier or else the one given.
    if (!spec.empty() && (spec.size() != 1 || !std::strchr(r->specs, spec[0])))
      return "Invalid stream specifier in option '" + name + "'";
    if (!(r->sides & side))
      return "Option '" + name + "' cannot be applied to " + (c.in ? "an input" : "an output");
    std::string target = r->alias;
    colon = target.find(':');
    if (colon != std::string::npos) spec = target.substr(colon + 1);
    r = FindRow(target.substr(0, colon));
  }
  if (!spec.empty() && (spec.size() != 1 || !std::strchr(r->specs, spec[0])))
    return "Invalid stream specifier in option '" + name + "'";
  if (!(r->sides & side))
    return "Option '" + name + "' cannot be applied to " + (c.in ? "an input" : "an output");
  const bool hasArg = r->kind != Kind::Flag;
  if (hasArg && !arg) return "Missing argument for option '" + name + "'";
  usedArg = hasArg;
  static const std::string none;
  return ApplyRow(c, *r, Use{name, spec.empty() ? '\0' : spec[0], hasArg ? *arg : none});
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
    if (t[i].size() < 2 || t[i][0] != '-') return "Unexpected text '" + t[i] + "' in the options";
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
  std::string err = Run(c, text);
  if (err.empty()) ApplyPresetCodecOpts(c);
  return err;
}

}  // namespace nv
