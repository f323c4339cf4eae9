#include "platform/gfx/distancefield.h"

#include <algorithm>
#include <limits>
#include <thread>
#include <vector>

namespace nv {

namespace {

// Runs work(begin, end) over [0, count) cut into up to `threads` contiguous
// bands, each on a thread of its own (the caller's thread takes one).
void InBands(int count, int threads, const std::function<void(int begin, int end)>& work) {
  threads = std::clamp(threads, 1, std::max(count, 1));
  if (threads == 1) {
    if (count > 0) work(0, count);
    return;
  }
  std::vector<std::thread> others;
  others.reserve(threads - 1);
  auto bound = [&](int i) { return int(int64_t(count) * i / threads); };
  for (int i = 1; i < threads; ++i) others.emplace_back(work, bound(i), bound(i + 1));
  work(0, bound(1));
  for (std::thread& t : others) t.join();
}

// The columns pass: for each pixel of the wanted rows, the row of the
// nearest seed in its own column (the upper one of two as near), `none`
// when the column has no seed. Row-major sweeps, so each band of columns
// reads its rows in order.
template <typename Row>
void NearestInColumns(const int32_t* seeds, int w, int h, int top, int bottom, int threads, Row* out) {
  constexpr Row none = std::numeric_limits<Row>::max();
  InBands(w, threads, [&](int x0, int x1) {
    std::vector<Row> seen(x1 - x0, none);
    for (int y = 0; y < bottom; ++y) {
      const int32_t* s = seeds + int64_t(y) * w;
      for (int x = x0; x < x1; ++x)
        if (s[x] >= 0) seen[x - x0] = Row(y);
      if (y >= top) std::copy(seen.begin(), seen.end(), out + int64_t(y - top) * w + x0);
    }
    std::fill(seen.begin(), seen.end(), none);
    for (int y = h - 1; y >= top; --y) {
      const int32_t* s = seeds + int64_t(y) * w;
      for (int x = x0; x < x1; ++x)
        if (s[x] >= 0) seen[x - x0] = Row(y);
      if (y >= bottom) continue;
      Row* o = out + int64_t(y - top) * w;
      for (int x = x0; x < x1; ++x) {
        const Row below = seen[x - x0];
        if (below != none && (o[x] == none || below - y < y - o[x])) o[x] = below;
      }
    }
  });
}

// The rows pass: the lower envelope of the parabolas (x - q)^2 + f(q) over
// the columns q that have a seed, walked left to right. A parabola equal to
// the one before it at a pixel does not take that pixel from it, so the
// leftmost of equally near seeds wins.
template <typename Row>
void NearestInRows(const Row* columns, int w, int top, int bottom, int threads,
                   const std::function<void(int y, const TGridPoint* nearest)>& row) {
  constexpr Row none = std::numeric_limits<Row>::max();
  InBands(bottom - top, threads, [&](int r0, int r1) {
    std::vector<int> v(w);
    std::vector<double> z(w + 1), f(w);
    std::vector<TGridPoint> nearest(w);
    for (int r = r0; r < r1; ++r) {
      const int y = top + r;
      const Row* c = columns + int64_t(r) * w;
      int k = -1;
      for (int q = 0; q < w; ++q) {
        if (c[q] == none) continue;
        const double dy = double(c[q]) - y;
        f[q] = dy * dy;
        double s = 0;
        while (k >= 0) {
          const int p = v[k];
          s = ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p));
          if (s > z[k]) break;
          --k;
        }
        ++k;
        v[k] = q;
        z[k] = k == 0 ? -std::numeric_limits<double>::infinity() : s;
        z[k + 1] = std::numeric_limits<double>::infinity();
      }
      if (k < 0) {
        std::fill(nearest.begin(), nearest.end(), TGridPoint{-1, -1});
      } else {
        for (int x = 0, j = 0; x < w; ++x) {
          while (z[j + 1] < x) ++j;
          nearest[x] = {v[j], int32_t(c[v[j]])};
        }
      }
      row(y, nearest.data());
    }
  });
}

template <typename Row>
void NearestSeeds(const int32_t* seeds, int w, int h, int top, int bottom, int threads,
                  const std::function<void(int y, const TGridPoint* nearest)>& row) {
  std::vector<Row> columns(size_t(bottom - top) * w);
  NearestInColumns(seeds, w, h, top, bottom, threads, columns.data());
  NearestInRows(columns.data(), w, top, bottom, threads, row);
}

}  // namespace

void NearestSeedRows(const int32_t* seeds, int w, int h, int top, int bottom, int threads,
                     const std::function<void(int y, const TGridPoint* nearest)>& row) {
  top = std::max(top, 0), bottom = std::min(bottom, h);
  if (w <= 0 || top >= bottom) return;
  // Row numbers are kept in two bytes where they fit, halving the memory
  // the columns pass hands to the rows pass.
  if (h < std::numeric_limits<uint16_t>::max())
    NearestSeeds<uint16_t>(seeds, w, h, top, bottom, threads, row);
  else NearestSeeds<int32_t>(seeds, w, h, top, bottom, threads, row);
}

}  // namespace nv
