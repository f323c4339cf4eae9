#include "platform/gfx/draw.h"
#include <algorithm>
#include <cstring>

namespace nv {
namespace {

using ll = long long;

// Row y (0 = top) of a picture of width w and height h whose flat memory
// starts with the bottom row.
inline uint32_t* RowOf(uint32_t* base, int w, int h, int y) { return base + size_t(h - 1 - y) * size_t(w); }
inline const uint32_t* RowOf(const uint32_t* base, int w, int h, int y) {
  return base + size_t(h - 1 - y) * size_t(w);
}

// Calls f(y, x0, x1) for every run of destination pixels inside r (already
// cut to the picture) and inside the picture's clip area.
template <class F>
void ForEachSpan(const TBitmap& dst, const TRect& r, F&& f) {
  const TRegion* clip = dst.ClipRegion();
  if (!clip) {
    for (int y = r.Top; y < r.Bottom; ++y) f(y, r.Left, r.Right);
    return;
  }
  for (const TRegion::Band& b : clip->Bands()) {
    if (b.Bottom <= r.Top) continue;
    if (b.Top >= r.Bottom) break;
    const int y0 = std::max(b.Top, r.Top), y1 = std::min(b.Bottom, r.Bottom);
    for (int y = y0; y < y1; ++y)
      for (const TRegion::Span& s : b.Spans) {
        const int x0 = std::max(s.X0, r.Left), x1 = std::min(s.X1, r.Right);
        if (x0 < x1) f(y, x0, x1);
      }
  }
}

// The copy of a picture that reads and writes itself. Transitions do that
// on every frame of a run: the block stays with the thread, so a frame does
// not take a picture-sized block from the system and hand it back.
std::vector<uint32_t>& Scratch() {
  thread_local std::vector<uint32_t> scratch;
  return scratch;
}

// A read-only view of source pixels: either a picture or a private copy of a
// rectangle of it (when the copy reads and writes the same picture). One
// view at a time holds the copy.
struct SourceView {
  const uint32_t* top = nullptr;  // pixel (left, topRow)
  ptrdiff_t stride = 0;  // from one picture row to the next (down)
  int left = 0, topRow = 0;
  const uint32_t* Row(int y) const { return top + (y - topRow) * stride; }  // index with x - left

  void FromPicture(const TBitmap& b) {
    top = RowOf(b.Pixels(), b.Width(), b.Height(), 0);
    stride = -ptrdiff_t(b.Width());
    left = 0;
    topRow = 0;
  }
  void CopyOf(const TBitmap& b, const TRect& r) {
    std::vector<uint32_t>& own = Scratch();
    own.resize(size_t(r.Width()) * size_t(r.Height()));
    const uint32_t* base = b.Pixels();
    for (int y = r.Top; y < r.Bottom; ++y)
      std::memcpy(own.data() + size_t(y - r.Top) * r.Width(), RowOf(base, b.Width(), b.Height(), y) + r.Left,
                  size_t(r.Width()) * 4);
    top = own.data();
    stride = r.Width();
    left = r.Left;
    topRow = r.Top;
  }
};

// A source or destination extent along one axis after mirroring is taken out:
// `start` is the lowest coordinate, `size` > 0, `mirror` when it runs backwards.
struct Axis {
  ll start, size;
  bool mirror;
};
// A pixel spread into four 16-bit lanes: B at bit 0, R at 16, G at 32, A at 48.
inline uint64_t Expand(uint32_t p) { return (p & 0x00FF00FFu) | (uint64_t(p & 0xFF00FF00u) << 24); }

// Lanes of `sum` times m / 65536, rounded; two lanes per multiplication.
// m = 65536 / count keeps every lane within 0..255 for counts up to 257.
inline uint32_t Average(uint64_t sum, uint32_t m) {
  constexpr uint64_t kLo = 0x0000FFFF0000FFFFull, kHalf = 0x0000800000008000ull;
  const uint64_t bg = (((sum & kLo) * m + kHalf) >> 16) & 0x000000FF000000FFull;
  const uint64_t ra = ((((sum >> 16) & kLo) * m + kHalf) >> 16) & 0x000000FF000000FFull;
  return uint32_t(bg & 0xFF) | uint32_t((bg >> 24) & 0xFF00) | uint32_t((ra & 0xFF) << 16) |
         uint32_t((ra >> 8) & 0xFF000000u);
}

// A picture scaled inside itself when every destination row reads only
// source rows at or below itself (or only ones at or above): the rows are
// drawn in the order that reads each before it is written, every destination
// row composed aside first, instead of copying the whole picture. `andRows`:
// a shrinking copy that ANDs the source pixels falling onto one pixel. False
// (nothing drawn) for any other mapping.
bool InPlaceRows(uint32_t* base, int W, int H, const TRect& d, const std::vector<int>& colLo,
                 const std::vector<int>& colHi, const std::vector<int>& rowLo, const std::vector<int>& rowHi,
                 bool andRows) {
  bool down = true, up = true;  // rows read from below / from above
  for (int y = d.Top; y < d.Bottom; ++y) {
    const size_t r = size_t(y - d.Top);
    down = down && rowLo[r] >= y;
    up = up && (andRows ? rowHi[r] - 1 : rowLo[r]) <= y;
  }
  if (!down && !up) return false;
  const size_t n = size_t(d.Width());
  // Columns taken one to one: whole rows copied and ANDed.
  bool straight = true;
  for (size_t i = 0; i < n && straight; ++i)
    straight = colLo[i] == colLo[0] + int(i) && (!andRows || colHi[i] == colLo[i] + 1);
  std::vector<uint32_t> line(n);
  for (int k = 0; k < d.Height(); ++k) {
    const int y = down ? d.Top + k : d.Bottom - 1 - k;
    const size_t r = size_t(y - d.Top);
    const int last = andRows ? rowHi[r] : rowLo[r] + 1;
    for (int yy = rowLo[r]; yy < last; ++yy) {
      const uint32_t* in = RowOf(base, W, H, yy);
      const bool first = yy == rowLo[r];
      if (straight && first) {
        std::memcpy(line.data(), in + colLo[0], n * 4);
      } else if (straight) {
        for (size_t i = 0; i < n; ++i) line[i] &= in[size_t(colLo[0]) + i];
      } else if (!andRows) {
        for (size_t i = 0; i < n; ++i) line[i] = in[colLo[i]];
      } else {
        // Mostly one or two source pixels a pixel: both ends, then any between.
        for (size_t i = 0; i < n; ++i) {
          const int lo = colLo[i], hi = colHi[i] - 1;
          uint32_t acc = (first ? 0xFFFFFFFFu : line[i]) & in[lo] & in[hi];
          for (int xx = lo + 1; xx < hi; ++xx) acc &= in[xx];
          line[i] = acc;
        }
      }
    }
    std::memcpy(RowOf(base, W, H, y) + d.Left, line.data(), n * 4);
  }
  return true;
}

inline Axis Normal(ll origin, ll size) {
  if (size < 0) return Axis{origin + size + 1, -size, true};
  return Axis{origin, size, false};
}

}  // namespace

TRect BlockCopy(TBitmap& dst, int dx, int dy, int w, int h, const TBitmap& src, int sx, int sy) {
  if (w <= 0 || h <= 0 || src.Empty() || dst.Empty()) return TRect{};
  ll sl = sx, st = sy, dl = dx, dt = dy, ww = w, hh = h;
  // cut to the source picture
  if (sl < 0) {
    dl -= sl;
    ww += sl;
    sl = 0;
  }
  if (st < 0) {
    dt -= st;
    hh += st;
    st = 0;
  }
  ww = std::min(ww, ll(src.Width()) - sl);
  hh = std::min(hh, ll(src.Height()) - st);
  // cut to the destination picture
  if (dl < 0) {
    sl -= dl;
    ww += dl;
    dl = 0;
  }
  if (dt < 0) {
    st -= dt;
    hh += dt;
    dt = 0;
  }
  ww = std::min(ww, ll(dst.Width()) - dl);
  hh = std::min(hh, ll(dst.Height()) - dt);
  if (ww <= 0 || hh <= 0) return TRect{};
  const TRect d{int(dl), int(dt), int(dl + ww), int(dt + hh)};
  const int ox = int(sl - dl), oy = int(st - dt);  // source = destination + offset
  const bool same = &dst == &src;
  if (same && !dst.ClipRegion()) {
    // memmove per row, rows in an order that never overwrites unread ones
    uint32_t* base = dst.Pixels();
    const int W = dst.Width(), H = dst.Height();
    auto one = [&](int y) {
      std::memmove(RowOf(base, W, H, y) + d.Left, RowOf(base, W, H, y + oy) + d.Left + ox, size_t(ww) * 4);
    };
    if (oy < 0)
      for (int y = d.Bottom - 1; y >= d.Top; --y) one(y);
    else
      for (int y = d.Top; y < d.Bottom; ++y) one(y);
    return d;
  }
  SourceView v;
  if (same) v.CopyOf(src, TRect{d.Left + ox, d.Top + oy, d.Right + ox, d.Bottom + oy});
  else v.FromPicture(src);
  uint32_t* base = dst.Pixels();
  const int W = dst.Width(), H = dst.Height();
  ForEachSpan(dst, d, [&](int y, int x0, int x1) {
    std::memcpy(RowOf(base, W, H, y) + x0, v.Row(y + oy) + (x0 + ox - v.left), size_t(x1 - x0) * 4);
  });
  return d;
}

TRect ScaledCopy(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw,
                 int sh) {
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0 || src.Empty() || dst.Empty()) return TRect{};
  Axis dX = Normal(dx, dw), dY = Normal(dy, dh);
  Axis sX = Normal(sx, sw), sY = Normal(sy, sh);
  // the source rectangle is cut to the source picture
  {
    ll l = std::max<ll>(sX.start, 0), r = std::min<ll>(sX.start + sX.size, src.Width());
    ll t = std::max<ll>(sY.start, 0), b = std::min<ll>(sY.start + sY.size, src.Height());
    if (r <= l || b <= t) return TRect{};
    sX.start = l;
    sX.size = r - l;
    sY.start = t;
    sY.size = b - t;
  }
  const bool mirrorX = dX.mirror != sX.mirror, mirrorY = dY.mirror != sY.mirror;
  const ll cl = std::max<ll>(dX.start, 0), cr = std::min<ll>(dX.start + dX.size, dst.Width());
  const ll ct = std::max<ll>(dY.start, 0), cb = std::min<ll>(dY.start + dY.size, dst.Height());
  if (cr <= cl || cb <= ct) return TRect{};
  const TRect d{int(cl), int(ct), int(cr), int(cb)};
  const bool andMode = dst.StretchMode() == TStretchMode::BlackOnWhite;

  // For destination index m (0 = lowest coordinate), the source range it takes.
  auto mapAxis = [](const Axis& dA, const Axis& sA, bool mirror, ll from, ll to, bool ranges,
                    std::vector<int>& lo, std::vector<int>& hi) {
    const ll D = dA.size, S = sA.size;
    lo.resize(size_t(to - from));
    hi.resize(size_t(to - from));
    for (ll c = from; c < to; ++c) {
      ll m = c - dA.start;
      if (mirror) m = D - 1 - m;
      ll a, b;
      if (ranges && S > D) {  // shrinking: all source pixels that fall onto m
        a = (m * S + D - 1) / D;
        b = ((m + 1) * S + D - 1) / D;
      } else {
        a = ((2 * m + 1) * S) / (2 * D);
        b = a + 1;
      }
      lo[size_t(c - from)] = int(sA.start + a);
      hi[size_t(c - from)] = int(sA.start + b);
    }
  };
  std::vector<int> colLo, colHi, rowLo, rowHi;
  mapAxis(dX, sX, mirrorX, cl, cr, andMode, colLo, colHi);
  mapAxis(dY, sY, mirrorY, ct, cb, andMode, rowLo, rowHi);

  uint32_t* base = dst.Pixels();
  const int W = dst.Width(), H = dst.Height();
  const bool anyAnd = andMode && (sX.size > dX.size || sY.size > dY.size);
  if (&dst == &src && !dst.ClipRegion() && InPlaceRows(base, W, H, d, colLo, colHi, rowLo, rowHi, anyAnd))
    return d;

  SourceView v;
  if (&dst == &src)
    v.CopyOf(src, TRect{int(sX.start), int(sY.start), int(sX.start + sX.size), int(sY.start + sY.size)});
  else v.FromPicture(src);
  const int vl = v.left;
  if (!anyAnd) {
    ForEachSpan(dst, d, [&](int y, int x0, int x1) {
      uint32_t* out = RowOf(base, W, H, y);
      const uint32_t* in = v.Row(rowLo[size_t(y - d.Top)]);
      const int* cols = colLo.data() + (x0 - d.Left);
      for (int x = x0; x < x1; ++x) out[x] = in[*cols++ - vl];
    });
    return d;
  }
  // AND is associative: combine each source row across its column ranges,
  // then the rows of one destination row.
  const size_t n = size_t(d.Width());
  std::vector<uint32_t> line(n);
  int lineY = -1, lineLo = -1, lineHi = -1;
  ForEachSpan(dst, d, [&](int y, int x0, int x1) {
    const size_t ry = size_t(y - d.Top);
    if (y != lineY && (rowLo[ry] != lineLo || rowHi[ry] != lineHi)) {
      std::fill(line.begin(), line.end(), 0xFFFFFFFFu);
      for (int yy = rowLo[ry]; yy < rowHi[ry]; ++yy) {
        const uint32_t* in = v.Row(yy);
        for (size_t i = 0; i < n; ++i) {
          uint32_t acc = line[i];
          for (int xx = colLo[i]; xx < colHi[i]; ++xx) acc &= in[xx - vl];
          line[i] = acc;
        }
      }
      lineLo = rowLo[ry];
      lineHi = rowHi[ry];
    }
    lineY = y;
    std::memcpy(RowOf(base, W, H, y) + x0, line.data() + (x0 - d.Left), size_t(x1 - x0) * 4);
  });
  return d;
}

TRect SmoothStretch(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw,
                    int sh, const TRect& limit) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || src.Empty() || dst.Empty()) return TRect{};
  // cut the source to the picture
  ll sl = std::max<ll>(sx, 0), sr = std::min<ll>(ll(sx) + sw, src.Width());
  ll st = std::max<ll>(sy, 0), sb = std::min<ll>(ll(sy) + sh, src.Height());
  if (sr <= sl || sb <= st) return TRect{};
  const ll S_w = sr - sl, S_h = sb - st;
  TRect lim = Intersect(limit, TRect{0, 0, dst.Width(), dst.Height()});
  const ll cl = std::max<ll>({ll(dx), ll(lim.Left)}), cr = std::min<ll>(ll(dx) + dw, lim.Right);
  const ll ct = std::max<ll>({ll(dy), ll(lim.Top)}), cb = std::min<ll>(ll(dy) + dh, lim.Bottom);
  if (cr <= cl || cb <= ct || lim.IsEmpty()) return TRect{};
  const TRect d{int(cl), int(ct), int(cr), int(cb)};

  // Source range of destination index m: area when shrinking, nearest when enlarging.
  auto range = [](ll m, ll D, ll S, ll& a, ll& b) {
    if (S > D) {
      a = m * S / D;
      b = (m + 1) * S / D;
    } else {
      a = (2 * m + 1) * S / (2 * D);
      b = a + 1;
    }
  };
  const size_t n = size_t(d.Width());
  std::vector<int> c0(n), c1(n);
  for (size_t i = 0; i < n; ++i) {
    ll a, b;
    range(ll(d.Left) + ll(i) - dx, dw, S_w, a, b);
    c0[i] = int(sl + a);
    c1[i] = int(sl + b);
  }
  const uint32_t* sbase = src.Pixels();
  const int SW = src.Width(), SH = src.Height();
  std::vector<uint32_t> copy;
  if (&dst == &src) {  // read the whole source before writing
    copy.assign(sbase, sbase + size_t(SW) * SH);
    sbase = copy.data();
  }
  int maxCols = 1;
  for (size_t i = 0; i < n; ++i) maxCols = std::max(maxCols, c1[i] - c0[i]);
  const int maxRows = S_h > dh ? int((S_h + dh - 1) / dh) + 1 : 1;
  // Sums of up to 257 pixels fit 16-bit lanes (B, R, G, A) of one 64-bit word.
  const bool packedCols = maxCols <= 257;
  const bool packedAll = maxCols * maxRows <= 257;
  std::vector<uint64_t> hsum(n), acc64(n);
  std::vector<uint32_t> acc32(packedAll ? 0 : n * 4);
  std::vector<uint32_t> line(n);
  uint16_t mtab[258];
  for (int c = 1; c <= 257; ++c) mtab[c] = uint16_t(std::min(65535, (65536 + c / 2) / c));
  mtab[0] = 0;
  int cachedRow = -1;
  auto reduceRow = [&](int row) {  // horizontal sums of one source row (packed lanes)
    if (row == cachedRow) return;
    cachedRow = row;
    const uint32_t* in = RowOf(sbase, SW, SH, row);
    for (size_t i = 0; i < n; ++i) {
      uint64_t sum = 0;
      for (int x = c0[i]; x < c1[i]; ++x) sum += Expand(in[x]);
      hsum[i] = sum;
    }
  };
  uint32_t* dbase = dst.Pixels();
  const int DW = dst.Width(), DH = dst.Height();
  for (int y = d.Top; y < d.Bottom; ++y) {
    ll a, b;
    range(ll(y) - dy, dh, S_h, a, b);
    const int r0 = int(st + a), r1 = int(st + b);
    if (r1 - r0 == 1 && maxCols == 1) {
      // nearest in both directions: straight copy of the mapped pixels
      const uint32_t* in = RowOf(sbase, SW, SH, r0);
      for (size_t i = 0; i < n; ++i) line[i] = in[c0[i]];
    } else if (packedAll) {
      if (r1 - r0 == 1) {
        reduceRow(r0);
        std::copy(hsum.begin(), hsum.end(), acc64.begin());
      } else {
        std::fill(acc64.begin(), acc64.end(), 0);
        for (int row = r0; row < r1; ++row) {
          reduceRow(row);
          for (size_t i = 0; i < n; ++i) acc64[i] += hsum[i];
        }
      }
      const int rows = r1 - r0;
      for (size_t i = 0; i < n; ++i) line[i] = Average(acc64[i], mtab[rows * (c1[i] - c0[i])]);
    } else {
      std::fill(acc32.begin(), acc32.end(), 0u);
      for (int row = r0; row < r1; ++row) {
        const uint32_t* in = RowOf(sbase, SW, SH, row);
        for (size_t i = 0; i < n; ++i) {
          uint32_t* o = &acc32[i * 4];
          if (packedCols) {
            uint64_t sum = 0;
            for (int x = c0[i]; x < c1[i]; ++x) sum += Expand(in[x]);
            o[0] += uint32_t(sum & 0xFFFF);
            o[1] += uint32_t((sum >> 32) & 0xFFFF);
            o[2] += uint32_t((sum >> 16) & 0xFFFF);
            o[3] += uint32_t(sum >> 48);
          } else {
            for (int x = c0[i]; x < c1[i]; ++x) {
              const uint32_t p = in[x];
              o[0] += p & 0xFF;
              o[1] += (p >> 8) & 0xFF;
              o[2] += (p >> 16) & 0xFF;
              o[3] += p >> 24;
            }
          }
        }
      }
      const uint64_t rows = uint64_t(r1 - r0);
      for (size_t i = 0; i < n; ++i) {
        const uint64_t cnt = rows * uint64_t(c1[i] - c0[i]);
        const uint64_t rc = ((uint64_t(1) << 32) + cnt / 2) / cnt;
        uint32_t px = 0;
        for (int ch = 0; ch < 4; ++ch) {
          uint64_t v = (uint64_t(acc32[i * 4 + size_t(ch)]) * rc + (uint64_t(1) << 31)) >> 32;
          if (v > 255) v = 255;
          px |= uint32_t(v) << (8 * ch);
        }
        line[i] = px;
      }
    }
    uint32_t* out = RowOf(dbase, DW, DH, y);
    if (!dst.ClipRegion()) {
      std::memcpy(out + d.Left, line.data(), n * 4);
    } else {
      ForEachSpan(dst, TRect{d.Left, y, d.Right, y + 1}, [&](int, int x0, int x1) {
        std::memcpy(out + x0, line.data() + (x0 - d.Left), size_t(x1 - x0) * 4);
      });
    }
  }
  return d;
}

void ClipCopy(TBitmap& dst, const TBitmap& src, const TRegion& region) {
  if (dst.Empty() || src.Empty() || region.IsEmpty()) return;
  const TRect lim{0, 0, std::min(dst.Width(), src.Width()), std::min(dst.Height(), src.Height())};
  const uint32_t* sbase = src.Pixels();
  uint32_t* dbase = dst.Pixels();
  const int SW = src.Width(), SH = src.Height(), DW = dst.Width(), DH = dst.Height();
  for (const TRegion::Band& b : region.Bands()) {
    if (b.Bottom <= lim.Top) continue;
    if (b.Top >= lim.Bottom) break;
    const int y0 = std::max(b.Top, lim.Top), y1 = std::min(b.Bottom, lim.Bottom);
    for (const TRegion::Span& s : b.Spans) {
      const int x0 = std::max(s.X0, lim.Left), x1 = std::min(s.X1, lim.Right);
      if (x0 >= x1) continue;
      for (int y = y0; y < y1; ++y)
        std::memcpy(RowOf(dbase, DW, DH, y) + x0, RowOf(sbase, SW, SH, y) + x0, size_t(x1 - x0) * 4);
    }
  }
}

TWorkSurface::TWorkSurface(int width, int height) : bmp_(width, height) {}

void TWorkSurface::BlockCopyFrom(int dx, int dy, int w, int h, const TBitmap& src, int sx, int sy) {
  MarkDrawn(BlockCopy(bmp_, dx, dy, w, h, src, sx, sy));
}

void TWorkSurface::ScaledCopyFrom(int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw,
                                  int sh) {
  MarkDrawn(ScaledCopy(bmp_, dx, dy, dw, dh, src, sx, sy, sw, sh));
}

void TWorkSurface::SmoothStretchFrom(int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy,
                                     int sw, int sh) {
  MarkDrawn(
      SmoothStretch(bmp_, dx, dy, dw, dh, src, sx, sy, sw, sh, TRect{0, 0, bmp_.Width(), bmp_.Height()}));
}

void TWorkSurface::MarkDrawn(const TRect& r) {
  TRect c = Intersect(r, TRect{0, 0, bmp_.Width(), bmp_.Height()});
  if (!c.IsEmpty()) drawn_.push_back(c);
}

void TWorkSurface::MarkPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= bmp_.Width() || y >= bmp_.Height()) return;
  if (mask_.empty()) mask_.assign(size_t(bmp_.Width()) * size_t(bmp_.Height()), 0);
  mask_[size_t(y) * size_t(bmp_.Width()) + size_t(x)] = 1;
}

void TWorkSurface::Composite(TBitmap& target) const {
  if (bmp_.Empty() || target.Empty()) return;
  const TRect lim{0, 0, std::min(bmp_.Width(), target.Width()), std::min(bmp_.Height(), target.Height())};
  const uint32_t* sbase = bmp_.Pixels();
  uint32_t* dbase = target.Pixels();
  const int SW = bmp_.Width(), SH = bmp_.Height(), DW = target.Width(), DH = target.Height();
  for (const TRect& r0 : drawn_) {
    const TRect r = Intersect(r0, lim);
    if (r.IsEmpty()) continue;
    ForEachSpan(target, r, [&](int y, int x0, int x1) {
      std::memcpy(RowOf(dbase, DW, DH, y) + x0, RowOf(sbase, SW, SH, y) + x0, size_t(x1 - x0) * 4);
    });
  }
  if (mask_.empty()) return;
  for (int y = 0; y < lim.Bottom; ++y) {
    const uint8_t* m = mask_.data() + size_t(y) * size_t(SW);
    const uint32_t* in = RowOf(sbase, SW, SH, y);
    uint32_t* out = RowOf(dbase, DW, DH, y);
    const TRegion* clip = target.ClipRegion();
    for (int x = 0; x < lim.Right; ++x)
      if (m[x] && (!clip || clip->Contains(x, y))) out[x] = in[x];
  }
}

}  // namespace nv
