#pragma once
// Exact Euclidean distances on a pixel grid: for every pixel, the nearest of
// a set of seed pixels, by separable lower-envelope passes (one down the
// columns, one along the rows), linear in the grid's size.
#include <cstdint>
#include <functional>

namespace nv {

// A pixel of the grid; X is -1 for none.
struct TGridPoint {
  int32_t X, Y;
};

// For the rows [top, bottom) of a w x h seed map (row-major; a seed where
// the value is not negative, what it stands for is the caller's), the seed
// nearest to each pixel: row(y, nearest) is called once for each of those
// rows with nearest[x] the place (x', y') of a nearest seed, X -1 when the
// map has none. Among seeds at the same distance the one with the least x', then
// the least y', is given, so the answer at a pixel depends only on the
// seeds around it, not on where the map ends. With threads > 1 the rows are
// shared out over threads: row is then called on several threads at once.
void NearestSeedRows(const int32_t* seeds, int w, int h, int top, int bottom, int threads,
                     const std::function<void(int y, const TGridPoint* nearest)>& row);

}  // namespace nv
