// The option table: every option the programs write, where it applies, how
// its argument is checked and where its value goes; -target presets; the
// reading of a whole option text.
#include "platform/media/options.h"

#include <cstring>

#include "platform/media/option_values.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

namespace nv {

using namespace options_detail;

namespace {

enum Side { kIn = 1, kOut = 2, kBoth = 3 };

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

// A row's own code (option_values.cpp).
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
