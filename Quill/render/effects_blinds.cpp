// Blinds, grids and fragments: many repeated shapes on a grid uncover the new
// picture in place.
#include "Quill/render/effects.h"

#include "platform/base/numbers.h"
#include "platform/base/random.h"

#include <algorithm>
#include <vector>

namespace nv {

namespace {

// Union of many shapes, cut to the picture: every shape's spans are gathered
// row by row and each row is merged once, which costs one pass over the
// shapes however many overlap. Only the picture's rows matter to the copy.
std::optional<TRegion> UnionAll(const std::vector<TRegion>& shapes, int W, int H) {
  if (shapes.empty() || W <= 0 || H <= 0) return std::nullopt;
  std::vector<std::vector<TRegion::Span>> rows(static_cast<size_t>(H));
  for (const TRegion& shape : shapes)
    for (const TRegion::Band& band : shape.Bands())
      for (int y = std::max(band.Top, 0); y < std::min(band.Bottom, H); ++y)
        for (const TRegion::Span& sp : band.Spans) {
          const int x0 = std::max(sp.X0, 0), x1 = std::min(sp.X1, W);
          if (x1 > x0) rows[size_t(y)].push_back({x0, x1});
        }
  for (auto& row : rows) {
    if (row.size() < 2) continue;
    std::sort(row.begin(), row.end(),
              [](const TRegion::Span& a, const TRegion::Span& b) { return a.X0 < b.X0; });
    size_t o = 0;
    for (size_t i = 1; i < row.size(); ++i) {
      if (row[i].X0 <= row[o].X1) row[o].X1 = std::max(row[o].X1, row[i].X1);
      else row[++o] = row[i];
    }
    row.resize(o + 1);
  }
  return TRegion::FromRows(0, rows);
}

inline void RevealRects(TBitmap& D, const TBitmap& I, const TComplexRegion& rgn) {
  ClipAndCopy(D, I, rgn.CreateRegion());
}

// Slats repeating at the period of the extent, growing from one side of each
// period (139-142) or bands plus such bars (146-149).
void ColumnBars(TComplexRegion& rgn, int W, int H, int period, int c, bool fromRight) {
  if (fromRight)
    for (int R = W; R > 0; R -= period) rgn.AddRect(R - c, 0, R, H);
  else
    for (int L = 0; L < W; L += period) rgn.AddRect(L, 0, L + c, H);
}

void RowBars(TComplexRegion& rgn, int W, int H, int period, int c, bool fromBottom) {
  if (fromBottom)
    for (int B = H; B > 0; B -= period) rgn.AddRect(0, B - c, W, B);
  else
    for (int T = 0; T < H; T += period) rgn.AddRect(0, T, W, T + c);
}

}  // namespace

// Triangle fragments pointing downwards, one per 2cw x 2ch cell.
void Effect118(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  const int cw = W / 10 + 1, ch = H / 10 + 1;
  const int dx = MulDiv(cw, Progress, 50), dy = MulDiv(ch, Progress, 50);
  std::vector<TRegion> shapes;
  for (int x = cw; x - cw < W; x += 2 * cw)
    for (int t = 0; t < H + ch; t += 2 * ch) {
      const int y = t + ch;
      const TPoint tri[3] = {{x - dx, y - dy}, {x, y + dy}, {x + dx, y - dy}};
      shapes.push_back(TRegion::Polygon(tri, 3, TPolyFill::Winding));
    }
  ClipAndCopy(D, I, UnionAll(shapes, W, H));
}

// Random squares; the private sequence makes every step of one transition
// draw the same numbers, so a square once shown stays shown.
void Effect128(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  const int s = 2 * (std::min(W, H) / 50 + 1);
  RandomGenerator gen(I.Handle());
  TComplexRegion rgn;
  for (int L = 0; L < W; L += s)
    for (int T = 0; T < H; T += s)
      if (gen.Random(100) < Progress) rgn.AddRect(L, T, L + s, T + s);
  RevealRects(D, I, rgn);
}

void Effect137(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  const int s = W / 40 + 1, a = MulDiv(s, Progress, 100);
  TComplexRegion rgn;
  for (int L = 0; L < W; L += 2 * s) rgn.AddRect(L + s - a, 0, L + s + a, H);
  RevealRects(D, I, rgn);
}

void Effect138(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  const int s = H / 40 + 1, a = MulDiv(s, Progress, 100);
  TComplexRegion rgn;
  for (int T = 0; T < H; T += 2 * s) rgn.AddRect(0, T + s - a, W, T + s + a);
  RevealRects(D, I, rgn);
}

void Effect139(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int Progress) {
  if (X <= 0) return;
  TComplexRegion rgn;
  ColumnBars(rgn, W, H, X, MulDiv(X, Progress, 100), false);
  RevealRects(D, I, rgn);
}

void Effect140(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int Progress) {
  if (X <= 0) return;
  TComplexRegion rgn;
  ColumnBars(rgn, W, H, X, MulDiv(X, Progress, 100), true);
  RevealRects(D, I, rgn);
}

void Effect141(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int Progress) {
  if (Y <= 0) return;
  TComplexRegion rgn;
  RowBars(rgn, W, H, Y, MulDiv(Y, Progress, 100), false);
  RevealRects(D, I, rgn);
}

void Effect142(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int Progress) {
  if (Y <= 0) return;
  TComplexRegion rgn;
  RowBars(rgn, W, H, Y, MulDiv(Y, Progress, 100), true);
  RevealRects(D, I, rgn);
}

void Effect143(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  const int c = std::min(W, H) / 10 + 1, a = MulDiv(c, Progress, 100);
  TComplexRegion rgn;
  for (int L = 0; L < W; L += 2 * c)
    for (int T = 0; T < H; T += 2 * c) rgn.AddRect(L + c - a, T + c - a, L + c + a, T + c + a);
  RevealRects(D, I, rgn);
}

namespace {

// Horizontal bands at a period of 3n, then column bars (146, 147).
void BandsThenColumns(TBitmap& D, const TBitmap& I, int W, int H, int X, int Progress, bool fromRight) {
  const int n = H / 20;
  if (X <= 0 || n == 0) return;
  const int a = MulDiv(n, Progress, 100);
  TComplexRegion rgn;
  for (int b = -n; b < H; b += 3 * n) rgn.AddRect(0, b - a, W, b + a);
  ColumnBars(rgn, W, H, X, MulDiv(X, Progress, 100), fromRight);
  RevealRects(D, I, rgn);
}

// Vertical bands at a period of 3n, then row bars (148, 149).
void BandsThenRows(TBitmap& D, const TBitmap& I, int W, int H, int Y, int Progress, bool fromBottom) {
  const int n = W / 20;
  if (n == 0 || Y <= 0) return;
  const int a = MulDiv(n, Progress, 100);
  TComplexRegion rgn;
  for (int b = -n; b < W; b += 3 * n) rgn.AddRect(b - a, 0, b + a, H);
  RowBars(rgn, W, H, Y, MulDiv(Y, Progress, 100), fromBottom);
  RevealRects(D, I, rgn);
}

}  // namespace

void Effect146(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int P) {
  BandsThenColumns(D, I, W, H, X, P, false);
}
void Effect147(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int P) {
  BandsThenColumns(D, I, W, H, X, P, true);
}
void Effect148(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int P) {
  BandsThenRows(D, I, W, H, Y, P, false);
}
void Effect149(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int P) {
  BandsThenRows(D, I, W, H, Y, P, true);
}

// Circle fragments, one per 2c x 2c cell.
void Effect153(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  const int c = std::min(W, H) / 10 + 1, r = MulDiv(3 * c, Progress, 200);
  std::vector<TRegion> shapes;
  for (int L = 0; L < W; L += 2 * c)
    for (int T = 0; T < H; T += 2 * c)
      shapes.push_back(TRegion::Ellipse(L + c - r, T + c - r, L + c + r, T + c + r));
  ClipAndCopy(D, I, UnionAll(shapes, W, H));
}

// Diamond fragments, one per 2c x 2c cell.
void Effect164(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  const int c = std::min(W, H) / 10 + 1, d = MulDiv(c, Progress, 50);
  std::vector<TRegion> shapes;
  for (int x = c; x - c < W; x += 2 * c)
    for (int y = c; y - c < H; y += 2 * c) {
      const TPoint dia[4] = {{x - d, y}, {x, y - d}, {x + d, y}, {x, y + d}};
      shapes.push_back(TRegion::Polygon(dia, 4, TPolyFill::Winding));
    }
  ClipAndCopy(D, I, UnionAll(shapes, W, H));
}

}  // namespace nv
