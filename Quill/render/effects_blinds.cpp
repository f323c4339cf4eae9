// Blinds, grids and fragments: many repeated shapes on a grid uncover the new
// picture in place.
#include "Quill/render/effects.h"

#include "platform/base/numbers.h"
#include "platform/base/random.h"

#include <algorithm>
#include <utility>

namespace nv {

namespace {

// Union of many shapes, joined pairwise so that the cost stays near linear in
// the number of bands however many shapes there are.
std::optional<TRegion> UnionAll(std::vector<TRegion>& shapes) {
  if (shapes.empty()) return std::nullopt;
  while (shapes.size() > 1) {
    size_t half = (shapes.size() + 1) / 2;
    for (size_t i = 0; i < shapes.size() / 2; ++i)
      shapes[i] = TRegion::Combine(shapes[2 * i], shapes[2 * i + 1], TCombineMode::Or);
    if (shapes.size() % 2) shapes[half - 1] = std::move(shapes.back());
    shapes.resize(half);
  }
  return std::move(shapes.front());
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

} // namespace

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
  ClipAndCopy(D, I, UnionAll(shapes));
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

} // namespace

void Effect146(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int P) { BandsThenColumns(D, I, W, H, X, P, false); }
void Effect147(TBitmap& D, const TBitmap& I, int W, int H, int X, int, int P) { BandsThenColumns(D, I, W, H, X, P, true); }
void Effect148(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int P) { BandsThenRows(D, I, W, H, Y, P, false); }
void Effect149(TBitmap& D, const TBitmap& I, int W, int H, int, int Y, int P) { BandsThenRows(D, I, W, H, Y, P, true); }

// Circle fragments, one per 2c x 2c cell.
void Effect153(TBitmap& D, const TBitmap& I, int W, int H, int, int, int Progress) {
  const int c = std::min(W, H) / 10 + 1, r = MulDiv(3 * c, Progress, 200);
  std::vector<TRegion> shapes;
  for (int L = 0; L < W; L += 2 * c)
    for (int T = 0; T < H; T += 2 * c)
      shapes.push_back(TRegion::Ellipse(L + c - r, T + c - r, L + c + r, T + c + r));
  ClipAndCopy(D, I, UnionAll(shapes));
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
  ClipAndCopy(D, I, UnionAll(shapes));
}

} // namespace nv
