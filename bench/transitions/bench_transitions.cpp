// Time per frame of every transition style at 1920 x 1080 on one core: what a
// making run pays for a transition frame, the copy of the old picture that
// starts each step included, as processor time of this thread (a busy machine
// stretches the wall clock, not the work).
// Usage: bench_transitions [frames per style] [width height]
// Prints one line per style (median and worst milliseconds) and, last,
// "mean_median_ms=<value>". With BENCH_PICTURES_DIR set, the two pictures are
// also written there as old.png and new.png, so a reference tool can draw
// its transitions between the very same pictures. BENCH_STYLES (numbers
// separated by commas) times those styles only.
#include "Quill/render/effects.h"
#include "tests/render/render_fixtures.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace nv;
using test::Noise;

namespace {
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 33;
  const int W = argc > 3 ? std::atoi(argv[2]) : 1920;
  const int H = argc > 3 ? std::atoi(argv[3]) : 1080;
  const TBitmap oldPic = Noise(W, H, 1), image = Noise(W, H, 2);
  if (const char* dir = std::getenv("BENCH_PICTURES_DIR")) {
    const QString d = QString::fromLocal8Bit(dir);
    if (!oldPic.ToQImage().convertToFormat(QImage::Format_RGB32).save(d + "/old.png") ||
        !image.ToQImage().convertToFormat(QImage::Format_RGB32).save(d + "/new.png")) {
      std::fprintf(stderr, "cannot write the pictures to %s\n", dir);
      return 1;
    }
  }
  TBitmap display(W, H);
  std::printf("%-5s %10s %10s  %s\n", "style", "median_ms", "worst_ms", "name");
  double sum = 0;
  int styles = 0;
  std::vector<double> ms;
  std::vector<bool> timed(size_t(EffectCount) + 1, true);
  if (const char* only = std::getenv("BENCH_STYLES")) {
    std::fill(timed.begin(), timed.end(), false);
    for (const QString& n : QString::fromLatin1(only).split(QLatin1Char(','), Qt::SkipEmptyParts))
      if (const int style = n.toInt(); style >= 1 && style <= EffectCount) timed[size_t(style)] = true;
  }
  for (int style = 1; style <= EffectCount; ++style) {
    if (!timed[size_t(style)]) continue;
    ms.clear();
    for (int f = 0; f < frames; ++f) {
      const int p = 1 + (f * 98) / std::max(1, frames - 1);  // spread over 1..99
      // As the frame composer's step: the old picture first, then the effect over it.
      const double t0 = ThreadCpuMs();
      display.Assign(oldPic);
      int X, Y;
      EffectExtents(W, H, p, X, Y);
      Effects[size_t(style - 1)].Proc(display, image, W, H, X, Y, p);
      ms.push_back(ThreadCpuMs() - t0);
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%-5d %10.3f %10.3f  %s\n", style, median, ms.back(), Effects[size_t(style - 1)].Name);
    sum += median;
    ++styles;
  }
  std::printf("mean_median_ms=%.4f\n", styles > 0 ? sum / styles : 0.0);
  return 0;
}
