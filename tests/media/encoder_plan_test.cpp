// Stream planning of a task: which streams of which inputs an output gets and
// with which encoders, decided without encoding anything.
#include <gtest/gtest.h>

#include "platform/media/encoder_engine.h"

using namespace nv;

namespace {

// Input 0: video only; input 1: video then audio (lavfi graphs, nothing on disk).
std::unique_ptr<EncTask> TwoInputs() {
  auto t = std::make_unique<EncTask>();
  QString err;
  for (const char* graph : {"testsrc=size=64x48:rate=10:duration=1",
                            "testsrc=size=32x24:rate=5:duration=1[out0];sine=duration=1[out1]"}) {
    int code = 0;
    auto in = OpenInput(graph, "-f lavfi", err, code);
    EXPECT_TRUE(in) << qPrintable(err);
    if (!in) return nullptr;
    t->inputs.push_back(std::move(in));
  }
  return t;
}

// The plan as text: "v0:0 a1:1" (kind, input:stream) in output order; or the error.
std::string Plan(EncTask& t, const std::string& options, bool join = false, const char* file = "out.mp4") {
  t.out = ParsedOutput();
  std::string e = ParseOutputOptions(options, t.out);
  if (!e.empty()) return "options: " + e;
  t.outFile = file;
  t.oo.Join = join;
  t.ofmt = av_guess_format(nullptr, file, nullptr);
  QString err;
  int code = 0;
  if (!PlanStreams(t, err, code)) return "error: " + err.toStdString();
  std::string s;
  for (const StreamPlan& p : t.plan) {
    if (!s.empty()) s += ' ';
    s += (p.video ? "v" : "a") + std::to_string(p.input) + ":" + std::to_string(p.stream);
    s += std::string("=") + p.codec->name;
  }
  return s;
}

TEST(EncoderPlan, StreamsAndEncodersOfAnOutput) {
  auto t = TwoInputs();
  ASSERT_TRUE(t);
  struct Case {
    const char* options;
    bool join;
    const char* file;
    std::string plan;
  };
  const Case cases[] = {
      // Without -map: the first input with a stream of each kind.
      {"", false, "out.mp4", "v0:0=libx264 a1:1=aac"},
      {"-vn", false, "out.mp4", "a1:1=aac"},
      {"-an -c:v mpeg4", false, "out.avi", "v0:0=mpeg4"},
      // -map in its order, by kind and index.
      {"-map 1:a -map 0:v", false, "out.mp4", "a1:1=aac v0:0=libx264"},
      {"-map 1", false, "out.mp4", "v1:0=libx264 a1:1=aac"},
      {"-map 1:v:0 -c:v mpeg4 -c:a mp2", false, "out.mkv", "v1:0=mpeg4"},
      {"-map 1:1", false, "out.mp4", "a1:1=aac"},
      // Joined tasks take their streams from the first input.
      {"", true, "out.mp4", "v0:0=libx264"},
      // Refusals, before anything is written.
      {"-map 2", false, "out.mp4", "error: Invalid input index 2 in -map"},
      {"-map 1", true, "out.mp4", "error: Invalid input index 1 in -map"},
      {"-map 0:a", false, "out.mp4", "error: Stream map '0:a' matches no streams"},
      {"-map 1:v:1", false, "out.mp4", "error: Stream map '1:v:1' matches no streams"},
      {"-vn -an", false, "out.mp4", "error: The output would contain no stream"},
      {"-c:v copy", false, "out.mp4", "error: Stream copy is not supported; name an encoder"},
      {"-c:v nosuchcodec", false, "out.mp4", "error: Encoder 'nosuchcodec' is not available in this build"},
      {"-c:v aac", false, "out.mp4", "error: Encoder 'aac' is not a video encoder"},
      {"-c:a mpeg4", false, "out.mp4", "error: Encoder 'mpeg4' is not an audio encoder"},
      {"-an -c:v mpeg4", false, "out.wav", "error: Codec mpeg4 cannot be stored in format wav"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Plan(*t, c.options, c.join, c.file), c.plan) << c.options << " -> " << c.file;
}

}  // namespace
