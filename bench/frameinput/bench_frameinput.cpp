// bench_frameinput --dump N        writes N raw 1280x720 BGRA frames to stdout
// bench_frameinput OUTPUT N OPTS   feeds the same N frames through the frame-input
//                                  adapter (event on the GUI thread) and prints "seconds=<s>".
#include <QCoreApplication>
#include <QImage>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/media/adapters.h"
#include "platform/media/encoder.h"
#include "bench/common/run_task.h"

namespace {

constexpr int kW = 1280, kH = 720, kDistinct = 50;

// A few distinct pictures, cycled, so both sides pay the same for making them.
std::vector<std::vector<uint8_t>> MakeFrames() {
  std::vector<std::vector<uint8_t>> frames(kDistinct, std::vector<uint8_t>(size_t(kW) * kH * 4));
  for (int n = 0; n < kDistinct; ++n) {
    uint8_t* p = frames[n].data();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x, p += 4) {
        p[0] = uint8_t(x + n * 5);
        p[1] = uint8_t(y + n * 3);
        p[2] = uint8_t((x ^ y) + n);
        p[3] = 255;
      }
  }
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--dump") == 0) {
    int count = std::atoi(argv[2]);
    auto frames = MakeFrames();
    for (int i = 0; i < count; ++i)
      std::fwrite(frames[i % kDistinct].data(), 1, frames[i % kDistinct].size(), stdout);
    return 0;
  }
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: bench_frameinput OUTPUT N [OPTIONS...] | --dump N\n");
    return 2;
  }
  int count = args[2].toInt();
  auto frames = MakeFrames();
  nv::TFrameInputAdapter fia;
  fia.OnReadFrameCanvas = [&](nv::TFrameInputAdapter*, QImage& canvas, const nv::TInputFrameInfo& info) {
    if (info.FrameNumber >= count) return -1;
    const uint8_t* src = frames[info.FrameNumber % kDistinct].data();
    for (int y = 0; y < kH; ++y) std::memcpy(canvas.scanLine(y), src + size_t(y) * kW * 4, size_t(kW) * 4);
    return 0;
  };
  nv::TFFEncoder e;
  nv::TInputOptions io;
  io.Options = "-f frameinput -input_type canvas -pix_fmt bgra -r 25/1 -s 1280*720";
  if (e.AddTask(fia.InputName(), io) < 0) {
    std::fprintf(stderr, "%s\n", qPrintable(e.LastErrMsg()));
    return 1;
  }
  return RunTimedTask(app, e, args[1], args.mid(3).join(' '));
}
