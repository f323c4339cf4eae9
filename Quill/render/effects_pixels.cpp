// Pixel blends, rotations and pixelation: styles that work on the pixels
// themselves. The blends walk both pictures as one flat array, bottom row
// first, in a single pass with integer arithmetic.
#include "Quill/render/effects.h"

#include "platform/base/numbers.h"
#include "platform/base/random.h"

#include <cstring>
#include <numbers>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nv {

namespace {

// The flat walks need both pictures to be exactly W x H.
inline bool SameSize(const TBitmap& D, const TBitmap& I, int W, int H) {
  return W > 0 && H > 0 && D.Width() == W && D.Height() == H && I.Width() == W && I.Height() == H;
}

// Moves each byte d of a pixel towards the new picture's byte i by the weight
// of its lane (blue, green, red, fourth byte; 0..256): d + ((i - d) * w >> 8)
// with an arithmetic shift, which equals (d * (256 - w) + i * w) >> 8. A lane
// weight of 0 keeps the byte, 256 takes the new one.
void BlendLanes(uint32_t* d, const uint32_t* s, size_t n, const uint16_t (&w)[4]) {
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i wi = _mm_setr_epi16(short(w[0]), short(w[1]), short(w[2]), short(w[3]), short(w[0]),
                                    short(w[1]), short(w[2]), short(w[3]));
  const __m128i wd = _mm_sub_epi16(_mm_set1_epi16(256), wi);
  const __m128i zero = _mm_setzero_si128();
  for (; k + 4 <= n; k += 4) {
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), wd),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), wi)),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), wd),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), wi)),
                                      8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; k < n; ++k) {
    uint32_t out = 0;
    for (unsigned c = 0; c < 4; ++c) {
      const uint32_t db = (d[k] >> (8 * c)) & 0xFFu, ib = (s[k] >> (8 * c)) & 0xFFu;
      out |= ((db * (256u - w[c]) + ib * w[c]) >> 8) << (8 * c);
    }
    d[k] = out;
  }
}

// The generator's multiplier, for the dissolve's jump-ahead lanes.
constexpr uint32_t kRandMul = 134775813u;

// Random(100) < p holds exactly when the new state is below ceil(p * 2^32 / 100).
inline uint64_t StateLimit(int p) {
  const uint64_t scaled = uint64_t(uint32_t(p)) << 32;
  return scaled / 100 + (scaled % 100 != 0);
}

// The new picture swinging into place about a corner. Rotating straight into
// Display gives the same frame as a transparent surface composited over it:
// the rotation never reads its destination and leaves uncovered pixels alone.
void Swing(TBitmap& D, const TBitmap& I, int W, int H, int CX, int CY, bool positive, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  const long double turn = static_cast<long double>(100 - Progress) * std::numbers::pi_v<long double> / 200;
  RotateImage(D, I, CX, CY, double(positive ? turn : -turn));
}

}  // namespace

// Fade: blue, green and red of every pixel move towards the new picture.
void Effect119(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  const uint16_t w = uint16_t(MulDiv(256, Progress, 100));
  const uint16_t lanes[4] = {w, w, w, 0};
  BlendLanes(D.Pixels(), I.Pixels(), size_t(W) * size_t(H), lanes);
}

void Effect120(TBitmap& D, const TBitmap& I, int W, int H, int, int, int P) {
  Swing(D, I, W, H, -1, -1, true, P);
}
void Effect121(TBitmap& D, const TBitmap& I, int W, int H, int, int, int P) {
  Swing(D, I, W, H, -1, H, false, P);
}
void Effect122(TBitmap& D, const TBitmap& I, int W, int H, int, int, int P) {
  Swing(D, I, W, H, W, -1, false, P);
}
void Effect123(TBitmap& D, const TBitmap& I, int W, int H, int, int, int P) {
  Swing(D, I, W, H, W, H, true, P);
}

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
// Eight interleaved copies of the sequence, each jumping eight states at a
// time, make the same draws without one long chain of multiplications.
void Effect169(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  uint32_t* d = D.Pixels();
  const uint32_t* s = I.Pixels();
  const size_t n = size_t(W) * size_t(H);
  const uint64_t limit = StateLimit(Progress);
  uint32_t mul8 = 1, add8 = 0;  // eight steps of state * kRandMul + 1 at once
  for (int i = 0; i < 8; ++i) {
    mul8 *= kRandMul;
    add8 = add8 * kRandMul + 1u;
  }
  uint32_t lane[8];
  uint32_t state = I.Handle();
  for (int j = 0; j < 8; ++j) lane[j] = state = state * kRandMul + 1u;
  size_t k = 0;
  for (; k + 8 <= n; k += 8)
    for (int j = 0; j < 8; ++j) {
      const uint32_t mask = uint64_t(lane[j]) < limit ? ~0u : 0u;
      d[k + j] = (s[k + j] & mask) | (d[k + j] & ~mask);
      lane[j] = lane[j] * mul8 + add8;
    }
  // The lanes now hold the states of pixels k .. k + 7.
  for (int j = 0; k < n; ++k, ++j)
    if (uint64_t(lane[j]) < limit) d[k] = s[k];
}

// Random rows, bottom row first.
void Effect170(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  RandomGenerator gen(I.Handle());
  uint32_t* d = D.Pixels();
  const uint32_t* s = I.Pixels();
  for (int r = 0; r < H; ++r)
    if (gen.Random(100) < Progress)
      std::memcpy(d + size_t(r) * W, s + size_t(r) * W, size_t(W) * sizeof(uint32_t));
}

// Random columns, left to right. The draws are made per column first, then
// the chosen columns are copied row by row.
void Effect171(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  RandomGenerator gen(I.Handle());
  std::vector<uint32_t> mask(size_t(W), 0);
  for (int x = 0; x < W; ++x) mask[size_t(x)] = gen.Random(100) < Progress ? ~0u : 0u;
  uint32_t* d = D.Pixels();
  const uint32_t* s = I.Pixels();
  for (int r = 0; r < H; ++r) {
    uint32_t* dr = d + size_t(r) * W;
    const uint32_t* sr = s + size_t(r) * W;
    for (int x = 0; x < W; ++x) dr[x] = (sr[x] & mask[size_t(x)]) | (dr[x] & ~mask[size_t(x)]);
  }
}

// Channel by channel in an order drawn once per transition: blue, green and
// red are indices 0, 1 and 2.
void Effect172(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  if (!SameSize(D, I, W, H)) return;
  RandomGenerator gen(I.Handle());
  const int first = gen.Random(3);
  int second = gen.Random(3);
  while (second == first) second = gen.Random(3);
  const int third = ~(first | second) & 3;
  uint16_t lanes[4] = {0, 0, 0, 0};  // the fourth byte is never changed
  if (Progress <= 33) {
    lanes[first] = uint16_t(MulDiv(256, Progress, 33));
  } else if (Progress <= 66) {
    lanes[first] = 256;
    lanes[second] = uint16_t(MulDiv(256, Progress - 33, 33));
  } else {
    lanes[first] = lanes[second] = 256;
    lanes[third] = uint16_t(MulDiv(256, Progress - 66, 33));
  }
  BlendLanes(D.Pixels(), I.Pixels(), size_t(W) * size_t(H), lanes);
}

}  // namespace nv
