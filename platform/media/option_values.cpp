// Reading option texts: the tokens, the checks of an argument and the
// options whose value needs its own code.
#include "platform/media/option_values.h"

#include <cctype>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/avutil.h>
#include <libavutil/eval.h>
#include <libavutil/parseutils.h>
}

namespace nv {

// Splits on spaces, tabs and line ends; a pair of double quotes keeps blanks inside one token and
// the quotes themselves are dropped, so ab"c d"e gives the single token abc de and "" gives an
// empty token. There is no escape for a quote, and an unclosed quote takes the rest of the text
// into the last token.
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

namespace options_detail {

// One to 64 characters, each a lowercase letter, a digit, '_' or one of the characters in extra.
bool IsName(const std::string& s, const char* extra) {
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s)
    if (!(std::islower(c) || std::isdigit(c) || c == '_' || std::strchr(extra, c))) return false;
  return true;
}

bool ParseInt(const std::string& s, long long lo, long long hi, long long& v) {
  // Eighteen characters at most keeps every accepted text inside long long, so stoll cannot throw
  // on range.
  if (s.empty() || s.size() > 18) return false;
  // One leading sign is allowed, then digits only: "+7" is 7, while " 7", "0x7" and "7.0" are
  // refused.
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  v = std::stoll(s);
  return v >= lo && v <= hi;
}

bool ParseNumber(const std::string& s, double& v) {
  if (s.empty() || s.size() > 32) return false;
  // Digits with at most one '.', and a sign only as the first character; no exponent. "-.5" and
  // "5." pass, while "." and "-" fail because they have no digit.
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
  // The last argument 1 makes av_parse_time read a duration rather than a date, so "1:30" gives
  // 90000000 microseconds. A negative duration is refused.
  if (av_parse_time(&v, s.c_str(), 1) < 0 || v < 0) return false;
  us = v;
  return true;
}

namespace {

std::string ApplyStrict(std::map<std::string, std::string>& m, const Use& u) {
  static const char* names[] = {"very", "strict", "normal", "unofficial", "experimental"};
  long long v;
  bool ok = ParseInt(u.arg, -2, 2, v);
  // A number from -2 to 2 or one of the five names. The text is stored as given, not turned into
  // its number.
  for (const char* s : names) ok = ok || u.arg == s;
  if (!ok) return Bad(u.name, u.arg);
  m["strict"] = u.arg;
  return "";
}

}  // namespace

std::string FrameRate(Ctx& c, const Use& u) {
  AVRational r{0, 1};
  // av_parse_video_rate takes "25", "30000/1001" or a named rate. A rate whose num/den is above
  // 1000 is refused.
  if (u.arg.size() > 32 || av_parse_video_rate(&r, u.arg.c_str()) < 0 || r.num <= 0 || r.den <= 0 ||
      av_q2d(r) > 1000)
    return Bad(u.name, u.arg);
  // Exactly one of c.in and c.out is set: an input's option writes the input, otherwise the
  // output.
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
  // Turning '*' into 'x' lets "1280*720" read as "1280x720". Both sides must be from 1 to 16384.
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
  // The name is checked before the specifier. Any specifier other than 'a' is taken as video.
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
  // "auto" or 0 to 256, kept as the given text.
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
  // A number up to 0xffffffff, or otherwise exactly four letters or digits such as "avc1". "1234"
  // passes as a number.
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
  // Each of the three maps checks the same text, so all of them take the value or none does.
  std::string e = ApplyStrict(c.out->videoOpts, u);
  if (e.empty()) e = ApplyStrict(c.out->audioOpts, u);
  if (e.empty()) c.out->formatOpts["strict"] = u.arg;
  return e;
}

std::string Aspect(Ctx& c, const Use& u) {
  AVRational r{0, 1};
  // A decimal such as "1.7777" is turned into a fraction whose terms are at most 255; "16:9" is
  // read as 16/9.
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
  // hasVf records that a filter was given, even when its text is empty.
  c.out->vf = u.arg;
  c.out->hasVf = true;
  return "";
}

// The names (in any case) and numbers the ffmpeg tool takes; "drop" keeps the
// pictures' times as "vfr" does. A number is read as the tool reads one
// ("0x1", "01" and "1.0" are 1), and its own rule is -1 only: "auto" is
// refused, as the tool refuses it.
std::string VideoSync(Ctx& c, const Use& u) {
  using V = ParsedOutput::VideoSync;
  static const struct {
    const char* name;
    V value;
  } kNames[] = {
      {"passthrough", V::Passthrough}, {"cfr", V::Constant}, {"vfr", V::Variable}, {"drop", V::Variable}};
  for (const auto& m : kNames)
    if (u.arg.size() == strlen(m.name) && !av_strcasecmp(u.arg.c_str(), m.name)) {
      c.out->vsync = m.value;
      return "";
    }
  char* end = nullptr;
  const double d = av_strtod(u.arg.c_str(), &end);
  // The whole text must be read as a whole number from -1 to 2. The table then maps -1 to Auto, 0
  // to Passthrough, 1 to Constant and 2 to Variable through int(d) + 1.
  if (end != u.arg.c_str() + u.arg.size() || !(d >= -1 && d <= 2) || d != std::trunc(d))
    return Bad(u.name, u.arg);
  static const V kNumbers[] = {V::Auto, V::Passthrough, V::Constant, V::Variable};
  c.out->vsync = kNumbers[int(d) + 1];
  return "";
}

// input[:v|:a][:index]
std::string Map(Ctx& c, const Use& u) {
  const std::string& a = u.arg;
  MapSpec m;
  std::vector<std::string> parts;
  size_t p = 0;
  while (true) {
    // Splits at every ':', keeping empty parts, so "1::2" fails on its empty middle part.
    size_t q = a.find(':', p);
    parts.push_back(a.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (q == std::string::npos) break;
    p = q + 1;
  }
  long long v;
  if (parts.size() > 3 || !ParseInt(parts[0], 0, 63, v)) return Bad(u.name, a);
  m.input = int(v);
  size_t i = 1;
  // The kind is optional, so "1:2" is input 1 with index 2, while "1:v:2" also sets kind 'v'.
  // "0:x" fails because x is then read as an index.
  if (i < parts.size() && (parts[i] == "v" || parts[i] == "a")) m.kind = parts[i++][0];
  if (i < parts.size()) {
    if (!ParseInt(parts[i++], 0, 1023, v)) return Bad(u.name, a);
    m.index = int(v);
  }
  if (i != parts.size()) return Bad(u.name, a);
  c.out->maps.push_back(m);
  return "";
}

}  // namespace options_detail

int64_t ParseBitRate(const std::string& text) {
  if (text.empty() || text.size() > 24) return -1;
  std::string num = text;
  double mul = 1;
  char last = num.back();
  // Only k and K, M and G are suffixes: "1.5M" gives 1500000, while "1.5m" fails as a number.
  if (last == 'k' || last == 'K') mul = 1e3;
  else if (last == 'M') mul = 1e6;
  else if (last == 'G') mul = 1e9;
  if (mul != 1) num.pop_back();
  double v;
  if (!options_detail::ParseNumber(num, v) || v < 0) return -1;
  v *= mul;
  // -1 stands for any failure. That covers an empty or too-long text, a bare suffix and a negative
  // value, and also any rate above 10^12.
  if (v > 1e12) return -1;
  return int64_t(std::llround(v));
}

}  // namespace nv
