#pragma once
// Private to options*.cpp: the state of one reading of an option text and the
// readers that check an option's argument and put its value in place
// (option_values.cpp); the table of options that calls them is options.cpp.
#include "platform/media/options.h"

namespace nv {
namespace options_detail {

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

// What the row's code gets: the option as written (for messages), the stream
// specifier in effect (0 = none) and the argument.
struct Use {
  const std::string& name;
  char spec;
  const std::string& arg;
};

inline std::string Bad(const std::string& name, const std::string& arg) {
  return "Invalid value '" + arg + "' for option '" + name + "'";
}

// The codec option map of a stream kind: the specifier given, else the row's default.
inline std::map<std::string, std::string>& OptMap(ParsedOutput& o, char spec, char def) {
  return (spec ? spec : def) == 'a' ? o.audioOpts : o.videoOpts;
}

// Argument checks: each true when the whole text is a valid value.
bool IsName(const std::string& s, const char* extra = "");  // a-z, 0-9, '_' and extra
bool ParseInt(const std::string& s, long long lo, long long hi, long long& v);
bool ParseNumber(const std::string& s, double& v);  // a finite decimal number
bool ParseTime(const std::string& s, int64_t& us);  // "00:01:02.500" or seconds

// The options whose argument needs its own code; each answers "" or a message.
std::string FrameRate(Ctx& c, const Use& u);
std::string FrameSize(Ctx& c, const Use& u);
std::string InputType(Ctx& c, const Use& u);
std::string Codec(Ctx& c, const Use& u);
std::string MacroblockDecision(Ctx& c, const Use& u);
std::string Threads(Ctx& c, const Use& u);
std::string Tag(Ctx& c, const Use& u);
std::string Strict(Ctx& c, const Use& u);
std::string Aspect(Ctx& c, const Use& u);
std::string VideoFilter(Ctx& c, const Use& u);
std::string VideoSync(Ctx& c, const Use& u);
std::string Map(Ctx& c, const Use& u);

}  // namespace options_detail
}  // namespace nv
