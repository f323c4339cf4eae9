/*
 * Builds and combines pixel regions held as bands of rows, each with sorted spans. The shape
 * constructors rasterise one row at a time, turning real edges into whole pixels by their centres
 * with CentreSpan and passing each row to AppendBand, which drops empty rows and extends the
 * previous band when the next row has the same spans. Combine walks both band lists top to bottom,
 * cutting strips at every band edge, and CombineSpans merges the two span lists of each strip
 * under the chosen mode. Bounds, Contains and operator== read the bands as stored, relying on
 * their order.
 */
#include "platform/gfx/region.h"
#include <algorithm>
#include <climits>
#include <cmath>

namespace nv {
namespace {

// Rows a rasterised shape may cover; far beyond any picture, small enough that
// a stray coordinate cannot make a shape take forever.
constexpr int kRowLimit = 1 << 20;

// Compares only the spans' columns; rows are compared by the callers.
bool SameSpans(const std::vector<TRegion::Span>& a, const std::vector<TRegion::Span>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].X0 != b[i].X0 || a[i].X1 != b[i].X1) return false;
  return true;
}

// Empty rows are dropped and a row joining the last band with the same spans extends it, so runs
// of equal rows become one band.
void AppendBand(std::vector<TRegion::Band>& bands, int top, int bottom, std::vector<TRegion::Span>&& spans) {
  if (spans.empty() || bottom <= top) return;
  if (!bands.empty() && bands.back().Bottom == top && SameSpans(bands.back().Spans, spans)) {
    bands.back().Bottom = bottom;
    return;
  }
  bands.push_back(TRegion::Band{top, bottom, std::move(spans)});
}

// Sorts and merges overlapping or touching intervals in place.
void Normalize(std::vector<TRegion::Span>& s) {
  // Empty and inverted spans go first; then after sorting by X0 a span starting at or before the
  // end of the kept one is absorbed, so touching spans merge too: [0, 3) and [3, 5) become [0, 5).
  s.erase(std::remove_if(s.begin(), s.end(), [](const TRegion::Span& v) { return v.X1 <= v.X0; }), s.end());
  if (s.size() < 2) return;
  std::sort(s.begin(), s.end(), [](const TRegion::Span& a, const TRegion::Span& b) { return a.X0 < b.X0; });
  size_t o = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i].X0 <= s[o].X1) s[o].X1 = std::max(s[o].X1, s[i].X1);
    else s[++o] = s[i];
  }
  s.resize(o + 1);
}

bool Apply(TCombineMode m, bool a, bool b) {
  switch (m) {
    case TCombineMode::And: return a && b;
    case TCombineMode::Or: return a || b;
    case TCombineMode::Xor: return a != b;
    case TCombineMode::Diff: return a && !b;
    case TCombineMode::Copy: return a;
  }
  return false;
}

// A null list means that region has no band in this strip and counts as empty. The sweep visits
// every span boundary in order; crossing one toggles whether x is inside that list, and output
// spans open and close where the mode's answer changes. E.g. A = [0, 4), B = [2, 6), Xor: opens at
// 0, closes at 2, opens at 4, closes at 6, giving [0, 2) and [4, 6).
std::vector<TRegion::Span> CombineSpans(const std::vector<TRegion::Span>* a,
                                        const std::vector<TRegion::Span>* b, TCombineMode m) {
  static const std::vector<TRegion::Span> none;
  const auto& A = a ? *a : none;
  const auto& B = b ? *b : none;
  std::vector<TRegion::Span> out;
  size_t pa = 0, pb = 0;  // boundary indices: 2*i is X0 of span i, 2*i+1 is X1
  const size_t na = A.size() * 2, nb = B.size() * 2;
  auto at = [](const std::vector<TRegion::Span>& s, size_t p) { return p & 1 ? s[p / 2].X1 : s[p / 2].X0; };
  bool inA = false, inB = false, inOut = false;
  int start = 0;
  while (pa < na || pb < nb) {
    int x = INT_MAX;
    if (pa < na) x = std::min(x, at(A, pa));
    if (pb < nb) x = std::min(x, at(B, pb));
    // When both lists have a boundary at the same x both are crossed before the mode is evaluated,
    // so no empty span is produced there.
    if (pa < na && at(A, pa) == x) {
      inA = !inA;
      ++pa;
    }
    if (pb < nb && at(B, pb) == x) {
      inB = !inB;
      ++pb;
    }
    bool now = Apply(m, inA, inB);
    if (now != inOut) {
      if (now) start = x;
      else if (!out.empty() && out.back().X1 == start) out.back().X1 = x;
      else out.push_back({start, x});
      inOut = now;
    }
  }
  return out;
}

// Pixels whose centre lies in [xa, xb).
inline bool CentreSpan(double xa, double xb, int& x0, int& x1) {
  // Pixel x counts when x + 0.5 lies in [xa, xb), i.e. ceil(xa - 0.5) <= x < ceil(xb - 0.5); e.g.
  // [1.2, 3.7) gives pixels 1 to 3. Clamping to half the int range keeps the casts defined for
  // huge or infinite edges.
  double a = std::ceil(xa - 0.5), b = std::ceil(xb - 0.5);
  a = std::clamp(a, double(INT_MIN / 2), double(INT_MAX / 2));
  b = std::clamp(b, double(INT_MIN / 2), double(INT_MAX / 2));
  x0 = int(a);
  x1 = int(b);
  return x1 > x0;
}

}  // namespace

TRegion TRegion::FromRect(int left, int top, int right, int bottom) {
  TRegion r;
  if (right > left && bottom > top) r.bands_.push_back(Band{top, bottom, {Span{left, right}}});
  return r;
}

TRegion TRegion::FromRects(const TRect* rects, size_t count) {
  TRegion out;
  std::vector<TRect> v;
  v.reserve(count);
  for (size_t i = 0; i < count; ++i)
    if (!rects[i].IsEmpty()) v.push_back(rects[i]);
  if (v.empty()) return out;
  std::vector<int> ys;
  ys.reserve(v.size() * 2);
  for (const TRect& r : v) {
    ys.push_back(r.Top);
    ys.push_back(r.Bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // After sorting by Top, rectangles join the active list in order as the sweep passes their top
  // edge.
  std::sort(v.begin(), v.end(), [](const TRect& a, const TRect& b) { return a.Top < b.Top; });
  std::vector<const TRect*> active;
  std::vector<Span> spans;
  size_t next = 0;
  // Between two consecutive distinct edges no rectangle starts or ends, so the active set and its
  // union hold for the whole strip. E.g. (0, 0, 4, 2) and (2, 1, 6, 3) give [0, 4) for row 0, [0,
  // 6) for row 1 and [2, 6) for row 2.
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const int y0 = ys[k], y1 = ys[k + 1];
    while (next < v.size() && v[next].Top <= y0) active.push_back(&v[next++]);
    active.erase(
        std::remove_if(active.begin(), active.end(), [y0](const TRect* r) { return r->Bottom <= y0; }),
        active.end());
    if (active.empty()) continue;
    spans.clear();
    for (const TRect* r : active) spans.push_back({r->Left, r->Right});
    Normalize(spans);
    AppendBand(out.bands_, y0, y1, std::vector<Span>(spans));
  }
  return out;
}

TRegion TRegion::FromRows(int firstRow, const std::vector<std::vector<Span>>& rows) {
  TRegion out;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].empty()) continue;
    int y = firstRow + int(i);
    AppendBand(out.bands_, y, y + 1, std::vector<Span>(rows[i]));
  }
  return out;
}

TRegion TRegion::Ellipse(int left, int top, int right, int bottom) {
  TRegion out;
  if (right <= left || bottom <= top) return out;
  // Doubles keep left + right and the sizes from overflowing int for far-apart coordinates.
  const double cx = (double(left) + right) / 2, cy = (double(top) + bottom) / 2;
  const double a = (double(right) - left) / 2, b = (double(bottom) - top) / 2;
  const int y0 = std::max(top, -kRowLimit), y1 = std::min(bottom, kRowLimit);
  for (int y = y0; y < y1; ++y) {
    // The half-width of the ellipse at the row's centre; e.g. in (0, 0, 4, 4), row 0 has centre
    // 0.5, dy = -0.75 and dx ≈ 1.32, so CentreSpan keeps pixels 1 and 2.
    double dy = (y + 0.5 - cy) / b;
    double q = 1.0 - dy * dy;
    if (q <= 0) continue;
    double dx = a * std::sqrt(q);
    int x0, x1;
    if (!CentreSpan(cx - dx, cx + dx, x0, x1)) continue;
    x0 = std::max(x0, left);
    x1 = std::min(x1, right);
    if (x1 > x0) AppendBand(out.bands_, y, y + 1, {Span{x0, x1}});
  }
  return out;
}

TRegion TRegion::RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) {
  if (right <= left || bottom <= top) return TRegion();
  if (cornerW <= 0 || cornerH <= 0) return FromRect(left, top, right, bottom);
  // The corner ellipse's semi-axes, each limited to half the rectangle's size.
  const double a = std::min(double(cornerW), double(right) - left) / 2;
  const double b = std::min(double(cornerH), double(bottom) - top) / 2;
  TRegion out;
  const int y0 = std::max(top, -kRowLimit), y1 = std::min(bottom, kRowLimit);
  for (int y = y0; y < y1; ++y) {
    const double yc = y + 0.5;
    double inset = 0;
    double d = 0;
    // Only rows whose centre lies within b of the top or bottom edge are inset; the rows between
    // span the full width.
    if (yc < top + b) d = (top + b - yc) / b;
    else if (yc > bottom - b) d = (yc - (bottom - b)) / b;
    if (d > 0) {
      double q = 1.0 - d * d;
      // The row centre lies beyond the corner ellipse, so the row is empty.
      if (q <= 0) continue;
      inset = a - a * std::sqrt(q);
    }
    int x0, x1;
    if (!CentreSpan(left + inset, right - inset, x0, x1)) continue;
    x0 = std::max(x0, left);
    x1 = std::min(x1, right);
    if (x1 > x0) AppendBand(out.bands_, y, y + 1, {Span{x0, x1}});
  }
  return out;
}

TRegion TRegion::Polygon(const TPoint* points, size_t count, TPolyFill fill) {
  TRegion out;
  if (count < 3) return out;
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
    int yTop, yEnd;
  };
  std::vector<Edge> edges;
  int minY = INT_MAX, maxY = INT_MIN;
  for (size_t i = 0; i < count; ++i) {
    const TPoint& p = points[i];
    const TPoint& q = points[(i + 1) % count];
    // Horizontal edges are skipped as a row centre never crosses one; dir is +1 for edges going
    // down and -1 for edges going up, for the winding count.
    if (p.Y == q.Y) continue;
    Edge e{double(p.X), double(p.Y), double(q.X), double(q.Y), q.Y > p.Y ? 1 : -1, 0, 0};
    int lo = std::min(p.Y, q.Y), hi = std::max(p.Y, q.Y);
    // rows whose centre y + 0.5 lies in [lo, hi)
    e.yTop = lo;
    e.yEnd = hi;
    minY = std::min(minY, lo);
    maxY = std::max(maxY, hi);
    edges.push_back(e);
  }
  if (edges.empty()) return out;
  minY = std::max(minY, -kRowLimit);
  maxY = std::min(maxY, kRowLimit);
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> xs;
  std::vector<Span> spans;
  size_t next = 0;
  for (int y = minY; y < maxY; ++y) {
    const double yc = y + 0.5;
    while (next < edges.size() && edges[next].yTop <= y) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->yEnd <= y; }),
                 active.end());
    xs.clear();
    for (const Edge* e : active) {
      double lo = std::min(e->y0, e->y1), hi = std::max(e->y0, e->y1);
      if (yc < lo || yc >= hi) continue;
      // The edge's x where it crosses the row centre, by linear interpolation along the edge.
      double x = e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
      xs.push_back({x, e->dir});
    }
    if (xs.size() < 2) continue;
    std::sort(xs.begin(), xs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    spans.clear();
    int wind = 0;
    // Each gap between consecutive crossings is filled when the count after the left crossing says
    // inside: a nonzero sum of directions for Winding, an odd number of crossings for Alternate.
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += fill == TPolyFill::Winding ? xs[i].second : 1;
      bool inside = fill == TPolyFill::Winding ? wind != 0 : (wind & 1) != 0;
      if (!inside) continue;
      int x0, x1;
      if (CentreSpan(xs[i].first, xs[i + 1].first, x0, x1)) spans.push_back({x0, x1});
    }
    Normalize(spans);
    AppendBand(out.bands_, y, y + 1, std::vector<Span>(spans));
  }
  return out;
}

TRegion TRegion::Combine(const TRegion& a, const TRegion& b, TCombineMode mode) {
  // Copy answers a unchanged, whatever b holds.
  if (mode == TCombineMode::Copy) return a;
  TRegion out;
  const auto& A = a.bands_;
  const auto& B = b.bands_;
  size_t ia = 0, ib = 0;
  if (A.empty() && B.empty()) return out;
  int y = INT_MAX;
  if (!A.empty()) y = std::min(y, A[0].Top);
  if (!B.empty()) y = std::min(y, B[0].Top);
  // y is the top of the next strip; bands wholly above it are passed, and the strip ends at the
  // nearest band edge of either region. A strip where neither region has a band is skipped, and an
  // empty result is dropped by AppendBand.
  for (;;) {
    while (ia < A.size() && A[ia].Bottom <= y) ++ia;
    while (ib < B.size() && B[ib].Bottom <= y) ++ib;
    if (ia == A.size() && ib == B.size()) break;
    int next = INT_MAX;
    const std::vector<Span>* sa = nullptr;
    const std::vector<Span>* sb = nullptr;
    if (ia < A.size()) {
      if (A[ia].Top <= y) {
        sa = &A[ia].Spans;
        next = std::min(next, A[ia].Bottom);
      } else next = std::min(next, A[ia].Top);
    }
    if (ib < B.size()) {
      if (B[ib].Top <= y) {
        sb = &B[ib].Spans;
        next = std::min(next, B[ib].Bottom);
      } else next = std::min(next, B[ib].Top);
    }
    if (sa || sb) AppendBand(out.bands_, y, next, CombineSpans(sa, sb, mode));
    y = next;
  }
  return out;
}

TRect TRegion::Bounds() const {
  if (bands_.empty()) return TRect{};
  // Bands are sorted, so the first and last give the top and bottom, and each band's sorted spans
  // give its extremes.
  TRect r{INT_MAX, bands_.front().Top, INT_MIN, bands_.back().Bottom};
  for (const Band& b : bands_) {
    r.Left = std::min(r.Left, b.Spans.front().X0);
    r.Right = std::max(r.Right, b.Spans.back().X1);
  }
  return r;
}

bool TRegion::Contains(int x, int y) const {
  for (const Band& b : bands_) {
    // Bands are sorted by Top, so once y lies above a band no later band can hold it.
    if (y < b.Top) return false;
    if (y >= b.Bottom) continue;
    for (const Span& s : b.Spans)
      if (x >= s.X0 && x < s.X1) return true;
    return false;
  }
  return false;
}

long long TRegion::Area() const {
  long long a = 0;
  for (const Band& b : bands_)
    for (const Span& s : b.Spans)
      a += ((long long)b.Bottom - b.Top) * ((long long)s.X1 - s.X0);  // widths beyond int
  return a;
}

void TRegion::Offset(int dx, int dy) {
  for (Band& b : bands_) {
    b.Top += dy;
    b.Bottom += dy;
    for (Span& s : b.Spans) {
      s.X0 += dx;
      s.X1 += dx;
    }
  }
}

// Compares the stored bands one by one, so regions are equal only when their bands and spans match
// exactly.
bool TRegion::operator==(const TRegion& o) const {
  if (bands_.size() != o.bands_.size()) return false;
  for (size_t i = 0; i < bands_.size(); ++i)
    if (bands_[i].Top != o.bands_[i].Top || bands_[i].Bottom != o.bands_[i].Bottom ||
        !SameSpans(bands_[i].Spans, o.bands_[i].Spans))
      return false;
  return true;
}

}  // namespace nv
