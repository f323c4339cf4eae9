// What a transition frame asks of the memory allocator: a style that reads the
// picture it draws on keeps its scratch copy from frame to frame, so a run
// does not take a picture-sized block from the system and give it back on
// every frame.
#include "Quill/render/effects.h"
#include "tests/render/render_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {
// Blocks of at least this many bytes taken on this thread.
thread_local std::size_t largeFrom = 0;
thread_local int largeBlocks = 0;
}  // namespace

// Counting replacements of the global allocation functions (this program only).
void* operator new(std::size_t n) {
  if (largeFrom > 0 && n >= largeFrom) ++largeBlocks;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace nv {
namespace {

TEST(StretchFamily, SqueezePushesKeepTheirScratchPictureForTheRun) {
  const int W = 640, H = 360;
  const TBitmap old = test::Noise(W, H, 1), image = test::Noise(W, H, 2);
  TBitmap display(W, H);
  for (int style : {131, 132, 135, 136}) {
    int blocks = -1;
    for (int p = 10; p <= 90; p += 10) {
      display.Assign(old);
      int X, Y;
      EffectExtents(W, H, p, X, Y);
      largeFrom = std::size_t(W) * H;  // a quarter of a picture
      largeBlocks = 0;
      Effects[size_t(style - 1)].Proc(display, image, W, H, X, Y, p);
      largeFrom = 0;
      // The first frame may set its scratch up; later ones reuse it.
      if (p > 10) blocks = std::max(blocks, largeBlocks);
    }
    EXPECT_EQ(blocks, 0) << style;
  }
}

}  // namespace
}  // namespace nv
