#pragma once
// The ffmpeg-style option text of encoder tasks: one table of every option the
// programs write, read into plain values that the engine applies.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nv {

// Blank runs separate tokens; a double-quoted run is one token without its quotes.
std::vector<std::string> TokenizeOptions(const std::string& text);

// "-map" selector: input index, stream kind ('v', 'a' or 0 for every stream),
// index within that kind (-1 = every one of that kind).
struct MapSpec {
  int input = 0;
  char kind = 0;
  int index = -1;
};

struct ParsedInput {
  std::string format;  // -f ("" = probe)
  std::string inputType;  // -input_type (frame input)
  int pixFmt = -1;  // -pix_fmt (AVPixelFormat)
  int rateNum = 0, rateDen = 0;  // -r
  int width = 0, height = 0;  // -s
  bool realtime = false;  // -re
  int sampleRate = 0;  // -ar
  int channels = 0;  // -ac
  int sampleFmt = -1;  // -sample_fmt (AVSampleFormat)
  int64_t start = -1;  // -ss, µs
  int64_t duration = -1;  // -t, µs
  std::string videoDecoder;  // -c:v on an input forces the decoder
  std::string audioDecoder;  // -c:a likewise
  std::map<std::string, std::string> decoderOpts;  // -strict, -threads
};

struct ParsedOutput {
  std::string format;  // -f
  std::string videoCodec, audioCodec;
  int pixFmt = -1;
  int rateNum = 0, rateDen = 0;
  int width = 0, height = 0;
  int sampleRate = 0, channels = 0, sampleFmt = -1;
  int64_t start = -1, duration = -1;
  int aspectNum = 0, aspectDen = 0;  // -aspect (display aspect)
  bool hasVf = false;
  std::string vf;  // last -vf / -filter:v wins
  int volume = 256;  // -vol, n/256
  int async = 0;  // -async
  // -vsync: how picture times are kept. Auto is the ffmpeg tools' rule: a
  // constant rate where the container needs one, else the pictures' own times.
  enum class VideoSync { Auto, Passthrough, Constant, Variable };
  VideoSync vsync = VideoSync::Auto;
  double qscale = -1;  // -q:v
  bool noVideo = false, noAudio = false, noSubtitle = false;
  std::vector<MapSpec> maps;
  // Codec options by stream kind, applied as the ffmpeg tools apply them.
  std::map<std::string, std::string> videoOpts, audioOpts, formatOpts;
  std::string target;  // the -target given, for messages
};

// Both answer "" on success, else a message naming the option.
std::string ParseInputOptions(const std::string& text, ParsedInput& out);
std::string ParseOutputOptions(const std::string& text, ParsedOutput& out);

// Bit rate text: a decimal number with an optional k, M or G suffix; -1 when bad.
int64_t ParseBitRate(const std::string& text);

}  // namespace nv
