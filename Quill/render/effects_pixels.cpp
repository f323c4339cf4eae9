// Pixel blends, rotations and pixelation: styles that work on the pixels
// themselves. The blends walk both pictures as one flat array, bottom row
// first, in a single pass with integer arithmetic.
#include "Quill/render/effects.h"

#include "platform/base/numbers.h"
#include "platform/base/random.h"

#include <cstring>
#include <numbers>
#include <vector>

namespace nv {

namespace {

// The flat walks need both pictures to be exactly W x H.
inline bool SameSize(const TBitmap& D, const TBitmap& I, int W, int H) {
  return W > 0 && H > 0 && D.Width() == W && D.Height() == H && I.Width() == W && I.Height() == H;
}

// d + ((i - d) * w >> 8), arithmetic shift, low 8 bits: w = 256 gives i.
inline uint32_t BlendByte(uint32_t d, uint32_t i, int w) {
  return uint32_t(int(d) + ((int(i) - int(d)) * w >> 8)) & 0xFFu;
}

// Blends the channels whose byte mask bit is set in `blend` by w and copies
// those set in `take` from the new picture; the rest stays.
void ChannelPass(uint32_t* d, const uint32_t* s, size_t n, unsigned blend, unsigned take, int w) {
  for (size_t k = 0; k < n; ++k) {
    uint32_t dv = d[k];
    const uint32_t iv = s[k];
    uint32_t out = dv;
    for (unsigned c = 0; c < 3; ++c) {
      const unsigned shift = 8 * c;
      const uint32_t db = (dv >> shift) & 0xFFu, ib = (iv >> shift) & 0xFFu;
      uint32_t nb = db;
      if (take & (1u << c)) nb = ib;
      else if (blend & (1u << c)) nb = BlendByte(db, ib, w);
      out = (out & ~(0xFFu << shift)) | (nb << shift);
    }
    d[k] = out;
  }
}

// The private sequence of the seeded styles, inlined for the per-pixel walk.
struct PrivateRandom {
  uint32_t state;
  int Next(int n) {
    state = state * 134775813u + 1u;
    return int((uint64_t(state) * uint64_t(uint32_t(n))) >> 32);
  }
};

} // namespace

// Fade: blue, green and red of every pixel move towards the new picture.
void Effect119(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  const int w = MulDiv(256, Progress, 100);
  uint8_t* d = D.Bits();
  const uint8_t* s = I.Bits();
  const size_t n = size_t(W) * size_t(H);
  // Byte-wise so the compiler can vectorise; the fourth byte is put back.
  for (size_t k = 0; k < n; ++k) {
    uint8_t* dp = d + 4 * k;
    const uint8_t* sp = s + 4 * k;
    dp[0] = uint8_t(dp[0] + (((int(sp[0]) - int(dp[0])) * w) >> 8));
    dp[1] = uint8_t(dp[1] + (((int(sp[1]) - int(dp[1])) * w) >> 8));
    dp[2] = uint8_t(dp[2] + (((int(sp[2]) - int(dp[2])) * w) >> 8));
  }
}

namespace {

// The new picture swinging into place about a corner. Rotating straight into
// Display gives the same frame as a transparent surface composited over it:
// the rotation never reads its destination and leaves uncovered pixels alone.
void Swing(TBitmap& D, const TBitmap& I, int W, int H, int CX, int CY, bool positive, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  const long double turn = static_cast<long double>(100 - Progress) * std::numbers::pi_v<long double> / 200;
  RotateImage(D, I, CX, CY, double(positive ? turn : -turn));
}

} // namespace

void Effect120(TBitmap& D, const TBitmap& I, int W, int H, int, int, int P) { Swing(D, I, W, H, -1, -1, true, P); }
void Effect121(TBitmap& D, const TBitmap& I, int W, int H, int, int, int P) { Swing(D, I, W, H, -1, H, false, P); }
void Effect122(TBitmap& D, const TBitmap& I, int W, int H, int, int, int P) { Swing(D, I, W, H, W, -1, false, P); }
void Effect123(TBitmap& D, const TBitmap& I, int W, int H, int, int, int P) { Swing(D, I, W, H, W, H, true, P); }

// Pixelation: zoom into the old picture's centre until its pixels are large
// blocks, cross-fade around the middle, then zoom out of the new picture.
void Effect168(TBitmap& D, const TBitmap& I, int W, int H, int X, int Y, int Progress) {
  if (W <= 0 || H <= 0) return;
  bool fromDisplay;
  int f, a, b;
  if (Progress <= 50) {
    fromDisplay = true;
    f = 180 - MulDiv(Progress, 82, 50);
    a = X;
    b = Y;
  } else {
    fromDisplay = false;
    f = MulDiv(Progress - 100, 82, 50) + 180;
    a = W - X;
    b = H - Y;
  }
  const int xs = MulDiv(a, f, 100), ys = MulDiv(b, f, 100);
  int sw = W - 2 * xs, sh = H - 2 * ys;
  if (sw <= 2) sw = 2;
  if (sh <= 2) sh = 2;
  if (Progress >= 41 && Progress <= 59) {
    // On tiny pictures the minimum 2 x 2 rectangle reaches past the edge.
    const TRect r = Intersect(RectWH(xs, ys, sw, sh), TRect{0, 0, W, H});
    if (!r.IsEmpty()) BlendRect(D, I, 5 * Progress - 200, r.Left, r.Top, r.Width(), r.Height());
    fromDisplay = true;
  }
  // The copy cuts the source rectangle to the picture and reads it whole
  // before writing when the source is Display itself.
  ScaledCopy(D, -2 * xs, -2 * ys, W + 4 * xs, H + 4 * ys, fromDisplay ? D : I, xs, ys, sw, sh);
}

// Dissolve: each pixel, in memory order, switches once its draw is below the
// progress; the seeded sequence makes a later step a superset of an earlier one.
void Effect169(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  PrivateRandom gen{I.Handle()};
  uint32_t* d = D.Pixels();
  const uint32_t* s = I.Pixels();
  const size_t n = size_t(W) * size_t(H);
  for (size_t k = 0; k < n; ++k)
    if (gen.Next(100) < Progress) d[k] = s[k];
}

// Random rows, bottom row first.
void Effect170(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  PrivateRandom gen{I.Handle()};
  uint32_t* d = D.Pixels();
  const uint32_t* s = I.Pixels();
  for (int r = 0; r < H; ++r)
    if (gen.Next(100) < Progress)
      std::memcpy(d + size_t(r) * W, s + size_t(r) * W, size_t(W) * sizeof(uint32_t));
}

// Random columns, left to right. The draws are made per column first, then
// the chosen columns are copied row by row.
void Effect171(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  PrivateRandom gen{I.Handle()};
  std::vector<uint8_t> chosen(size_t(W), 0);
  for (int x = 0; x < W; ++x) chosen[size_t(x)] = gen.Next(100) < Progress;
  uint32_t* d = D.Pixels();
  const uint32_t* s = I.Pixels();
  for (int r = 0; r < H; ++r) {
    uint32_t* dr = d + size_t(r) * W;
    const uint32_t* sr = s + size_t(r) * W;
    for (int x = 0; x < W; ++x)
      if (chosen[size_t(x)]) dr[x] = sr[x];
  }
}

// Channel by channel in an order drawn once per transition: blue, green and
// red are indices 0, 1 and 2.
void Effect172(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  PrivateRandom gen{I.Handle()};
  const int first = gen.Next(3);
  int second = gen.Next(3);
  while (second == first) second = gen.Next(3);
  const int third = ~(first | second) & 3;
  const size_t n = size_t(W) * size_t(H);
  if (Progress <= 33)
    ChannelPass(D.Pixels(), I.Pixels(), n, 1u << first, 0, MulDiv(256, Progress, 33));
  else if (Progress <= 66)
    ChannelPass(D.Pixels(), I.Pixels(), n, 1u << second, 1u << first, MulDiv(256, Progress - 33, 33));
  else
    ChannelPass(D.Pixels(), I.Pixels(), n, 1u << third, (1u << first) | (1u << second),
                MulDiv(256, Progress - 66, 33));
}

} // namespace nv
