// Routines the effect families share: the rectangle collector, region
// builders, shading ramps, blending and rotation.
#include "Quill/render/effects.h"
#include "platform/base/numbers.h"
#include "platform/base/random.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace nv {

// ------------------------------------------------------------ TComplexRegion

void TComplexRegion::Clear() {
  // Clearing releases the storage as well, and capacity_ must return to 0 with it because AddRect
  // grows rects_ only when count_ reaches capacity_.
  rects_.clear();
  rects_.shrink_to_fit();
  capacity_ = 0;
  count_ = 0;
  // the largest value and its negative, so a first rectangle sets all four
  bounds_ = TRect{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
}

// Stores the rectangle as given, so Right and Bottom are edges, and widens the running bounds.
void TComplexRegion::AddRect(int Left, int Top, int Right, int Bottom) {
  // Storage grows in blocks of 500: the 501st rectangle resizes rects_ to 1000 entries, which
  // keeps rects_.size() equal to capacity_.
  if (count_ == capacity_) {
    capacity_ += 500;
    rects_.resize(size_t(capacity_));
  }
  rects_[size_t(count_)] = TRect{Left, Top, Right, Bottom};
  ++count_;
  bounds_.Left = std::min(bounds_.Left, Left);
  bounds_.Top = std::min(bounds_.Top, Top);
  bounds_.Right = std::max(bounds_.Right, Right);
  bounds_.Bottom = std::max(bounds_.Bottom, Bottom);
}

std::optional<TRegion> TComplexRegion::CreateRegion() const {
  // capacity_ stays 0 until the first AddRect after Clear, so a collector with no rectangles gives
  // no region and ClipAndCopy then draws nothing.
  if (capacity_ == 0) return std::nullopt;
  // Only the first count_ entries are filled; the rest of the block is left out.
  return TRegion::FromRects(rects_.data(), size_t(count_));
}

// ------------------------------------------------------------------ shading

namespace {
inline uint8_t AddClamped(uint8_t v, int d) {
  // Adds in int and clamps, so 250 + 10 gives 255 and 5 - 20 gives 0.
  int r = int(v) + d;
  return uint8_t(r < 0 ? 0 : (r > 255 ? 255 : r));
}
inline void ShadePixel(uint32_t& px, int d) {
  // Only the first three bytes in memory change; the fourth byte is kept.
  uint8_t* p = reinterpret_cast<uint8_t*>(&px);
  p[0] = AddClamped(p[0], d);
  p[1] = AddClamped(p[1], d);
  p[2] = AddClamped(p[2], d);
}
}  // namespace

void ShadeHorizontal(TBitmap& Bitmap, uint8_t Amount, int Left, int Count) {
  // Both guards also keep the divisions below from dividing by zero: half is 0 when Count < 2, and
  // half / Amount needs Amount > 0.
  if (Count < 2 || Amount == 0 || Bitmap.Empty()) return;
  const int half = Count / 2;
  std::vector<int> ramp(static_cast<size_t>(Count));
  int v = -int(Amount);
  // Steep ramp, stepping Amount / half per column up to the middle and back: Count 10 and Amount
  // 20 give -20, -16, -12, -8, -4, 0, -4, -8, -12, -16.
  if (Amount > half) {
    int d = Amount / half;
    for (int i = 1; i <= Count; ++i) {
      ramp[size_t(i - 1)] = v;
      v += d;
      if (i == half) d = -d;
    }
  } else {
    // Gentle ramp, one unit every half / Amount columns: Count 10 and Amount 2 give -2, -2, -1,
    // -1, 0, 0, -1, -1, -2, -2.
    const int every = half / Amount;
    int next = every;
    for (int i = 1; i <= Count; ++i) {
      ramp[size_t(i - 1)] = v;
      if (i == next) {
        next += every;
        if (i < half) ++v;
        else --v;
      }
    }
  }
  const int W = Bitmap.Width(), H = Bitmap.Height();
  const int c0 = std::max(Left, 0);
  // The sum is taken in long long so that a large Left + Count cannot overflow before it is cut to
  // the width.
  const int c1 = int(std::min<long long>((long long)Left + Count, W));
  if (c0 >= c1) return;
  uint32_t* px = Bitmap.Pixels();
  for (int row = 0; row < H; ++row) {
    uint32_t* line = px + size_t(row) * size_t(W);
    // The ramp is indexed from Left, so columns cut off at the left edge skip their entries and
    // the rest stay aligned.
    for (int x = c0; x < c1; ++x) ShadePixel(line[x], ramp[size_t(x - Left)]);
  }
}

// Applies the same kind of ramp to whole rows; the step turns after row half, so Count 10 and
// Amount 20 give -20, -16, -12, -8, -4, -8, -12, -16, -20, -24 from the bottom row up.
void ShadeVertical(TBitmap& Bitmap, uint8_t Amount, int Top, int Count) {
  if (Count < 2 || Amount == 0 || Bitmap.Empty()) return;
  const int half = Count / 2;
  int every, delta;
  if (Amount > half) {
    every = 1;
    delta = Amount / half;
  } else {
    every = half / Amount;
    delta = 1;
  }
  int v = -int(Amount);
  int next = every;
  const int W = Bitmap.Width(), H = Bitmap.Height();
  for (int i = 1; i <= Count; ++i) {
    const long long y = (long long)Top + Count - i;  // bottom row of the band first
    // Rows outside the bitmap still advance the ramp, so the shading stays tied to the band's
    // position.
    if (y >= 0 && y < H) {
      uint32_t* line = Bitmap.ScanLine(int(y));
      for (int x = 0; x < W; ++x) ShadePixel(line[x], v);
    }
    if (i == next) {
      if (i < half) v += delta;
      else v -= delta;
      next += every;
    }
  }
}

// ---------------------------------------------------------------- blending

void BlendRect(TBitmap& Display, const TBitmap& Image, int Percent, int Left, int Top, int Width,
               int Height) {
  // Percent maps to a weight out of 256: 50 gives 128.
  const int weight = MulDiv(256, Percent, 100);
  TRect r = Intersect(RectWH(Left, Top, Width, Height), TRect{0, 0, Display.Width(), Display.Height()});
  // The rectangle is cut to both bitmaps, so neither scan line is read past its end.
  r = Intersect(r, TRect{0, 0, Image.Width(), Image.Height()});
  if (r.IsEmpty()) return;
  for (int y = r.Bottom - 1; y >= r.Top; --y) {
    uint8_t* d = reinterpret_cast<uint8_t*>(Display.ScanLine(y) + r.Left);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(Image.ScanLine(y) + r.Left);
    // Each pixel is 4 bytes and only the first three move, by (s - d) * weight >> 8: d = 200, s =
    // 100 and weight 128 give 200 - 50 = 150.
    for (int x = 0; x < r.Width(); ++x, d += 4, s += 4)
      for (int c = 0; c < 3; ++c) d[c] = uint8_t(d[c] + (((int(s[c]) - int(d[c])) * weight) >> 8));
  }
}

// ---------------------------------------------------------------- rotation

void RotateImage(TBitmap& Dest, const TBitmap& Source, int CX, int CY, double Angle) {
  const int W = Source.Width(), H = Source.Height();
  if (W <= 0 || H <= 0 || Dest.Width() != W || Dest.Height() != H) return;
  // Sine and cosine of the reverse angle in 16.16 fixed point: each destination pixel looks up its
  // source, so the turned picture has no holes between mapped pixels.
  const int32_t s = int32_t(std::trunc(std::sin(-Angle) * 65536.0));
  const int32_t c = int32_t(std::trunc(std::cos(-Angle) * 65536.0));
  const uint32_t* src = Source.Pixels();
  uint32_t* dst = Dest.Pixels();
  // 32-bit products that wrap, as the fixed-point arithmetic does
  const uint32_t us = uint32_t(s), uc = uint32_t(c);
  for (int m = H - 1; m >= 0; --m) {  // top row first
    // v and u0 are offsets from the centre; as unsigned values the products wrap instead of
    // overflowing a signed int.
    const uint32_t v = uint32_t(m + 1 - CY);
    const uint32_t u0 = uint32_t(W - 1 + 1 - CX);
    uint32_t a = u0 * uc - v * us;  // for the rightmost column; steps back by c
    uint32_t b = u0 * us + v * uc;
    uint32_t* out = dst + size_t(m) * size_t(W);
    for (int x = W - 1; x >= 0; --x, a -= uc, b -= us) {
      // Shifting the signed value right by 16 drops the fraction, rounding towards minus infinity.
      const int sx = CX + (int32_t(a) >> 16);
      const int sm = CY + (int32_t(b) >> 16);
      // The unsigned compare also rejects negative coordinates; a pixel whose source lies outside
      // keeps what Dest already held.
      if (unsigned(sx) < unsigned(W) && unsigned(sm) < unsigned(H))
        out[x] = src[size_t(sm) * size_t(W) + size_t(sx)];
    }
  }
}

// High is the last index, not a count. Positive angles turn clockwise on screen, where y grows
// downwards, and each result is rounded with BankersRound and written back in place.
void RotatePoints(TPoint* Points, int High, int CX, int CY, double Angle) {
  if (!Points) return;
  const double cs = std::cos(Angle), sn = std::sin(Angle);
  for (int i = 0; i <= High; ++i) {
    const double dx = double(Points[i].X) - CX, dy = double(Points[i].Y) - CY;
    Points[i].X = int(BankersRound(CX + (dx * cs - dy * sn)));
    Points[i].Y = int(BankersRound(CY + (dx * sn + dy * cs)));
  }
}

// ----------------------------------------------------------- region builders

std::optional<TRegion> CreateBarsRegion(int XExtent, int YExtent, int W, int H, int HorzKind, int VertKind) {
  TComplexRegion rgn;
  // Bar thickness: 640 by 480 gives 480 / 50 + 1 = 10, and the + 1 keeps it at 1 or more for
  // pictures under 50 pixels.
  const int bar = std::min(W, H) / 50 + 1;
  if (bar <= 0) return std::nullopt;
  // Phase one, with the extent up to W: even bars (tops 0, 2 bar, ...) grow by XExtent from the
  // side the kind names, and kind 3 adds odd bars on the left and even ones on the right.
  if (XExtent <= W) {
    // Running to H + bar covers a last partial bar; long long keeps the bound from overflowing.
    for (long long b = 0; b < (long long)H + bar; b += 2 * bar) {
      const int t = int(b);
      switch (HorzKind) {
        case 1:
        case 5: rgn.AddRect(W - XExtent, t, W, t + bar); break;
        case 2:
        case 4: rgn.AddRect(0, t, XExtent, t + bar); break;
        case 3:
          rgn.AddRect(0, t + bar, XExtent, t + 2 * bar);
          rgn.AddRect(W - XExtent, t, W, t + bar);
          break;
        default: break;
      }
    }
  } else {
    // Phase two, with the extent past W: the odd bars grow by XExtent - W, kinds 1 and 4 from the
    // right and 2 and 5 from the left.
    for (long long b = bar; b < (long long)H + bar; b += 2 * bar) {
      const int t = int(b);
      switch (HorzKind) {
        case 1:
        case 4: rgn.AddRect(2 * W - XExtent, t, W, t + bar); break;
        case 2:
        case 5: rgn.AddRect(0, t, XExtent - W, t + bar); break;
        default: break;
      }
      // The even bar above is added whole for any kind, since phase one has already completed it.
      rgn.AddRect(0, t - bar, W, t);
    }
  }
  // Columns follow the same scheme, with bottom in place of right and top in place of left.
  if (YExtent <= H) {
    for (long long cc = 0; cc < (long long)W + bar; cc += 2 * bar) {
      const int c = int(cc);
      switch (VertKind) {
        case 1:
        case 5: rgn.AddRect(c, H - YExtent, c + bar, H); break;
        case 2:
        case 4: rgn.AddRect(c, 0, c + bar, YExtent); break;
        case 3:
          rgn.AddRect(c, H - YExtent, c + bar, H);
          rgn.AddRect(c + bar, 0, c + 2 * bar, YExtent);
          break;
        default: break;
      }
    }
  } else {
    for (long long cc = bar; cc < (long long)W + bar; cc += 2 * bar) {
      const int c = int(cc);
      switch (VertKind) {
        case 1:
        case 4: rgn.AddRect(c, 2 * H - YExtent, c + bar, H); break;
        case 2:
        case 5: rgn.AddRect(c, 0, c + bar, YExtent - H); break;
        default: break;
      }
      rgn.AddRect(c - bar, 0, c, H);
    }
  }
  // All rectangles go into one collector, so bars and columns form a single region.
  return rgn.CreateRegion();
}

std::optional<TRegion> CreateRandomBarsRegion(int XExtent, int YExtent, int W, int H, int HorzKind,
                                              int VertKind) {
  TComplexRegion rgn;
  // Finer bars than CreateBarsRegion: 480 / 200 + 1 = 3.
  const int bar = std::min(W, H) / 200 + 1;
  if (bar <= 0) return std::nullopt;
  // Each bar is bar + H % bar rows tall, so neighbouring bars overlap by H % bar rows.
  const int extraH = H % bar, extraW = W % bar, halfW = W / 2, halfH = H / 2;
  if (HorzKind != 0) {
    // While the bars are still moving, their ends jitter by up to a tenth of the width; once
    // XExtent reaches W the jitter is 0 and the edge is straight.
    const int jitter = XExtent < W ? W / 10 : 0;
    for (long long tt = 0; tt < H; tt += bar) {
      const int top = int(tt);
      // A fresh draw from the shared generator for each bar.
      const int len = Random(2 * jitter) - jitter + XExtent;
      const int bottom = top + bar + extraH;
      // Kind 1 grows from the right, 2 from the left, 3 outwards from the middle column in halves,
      // and any other kind from both edges with half the length each.
      switch (HorzKind) {
        case 1: rgn.AddRect(W - len, top, W, bottom); break;
        case 2: rgn.AddRect(0, top, len, bottom); break;
        case 3:
          rgn.AddRect(halfW - len / 2, top, halfW, bottom);
          rgn.AddRect(halfW, top, halfW + len / 2, bottom);
          break;
        default:
          rgn.AddRect(W - len / 2, top, W, bottom);
          rgn.AddRect(0, top, len / 2, bottom);
          break;
      }
    }
  }
  if (VertKind != 0) {
    const int jitter = YExtent < H ? H / 10 : 0;
    for (long long ll = 0; ll < W; ll += bar) {
      const int left = int(ll);
      const int len = Random(2 * jitter) - jitter + YExtent;
      const int right = left + bar + extraW;
      // The same kinds for columns: 1 from the bottom, 2 from the top, 3 from the middle row, and
      // others from both edges.
      switch (VertKind) {
        case 1: rgn.AddRect(left, H - len, right, H); break;
        case 2: rgn.AddRect(left, 0, right, len); break;
        case 3:
          rgn.AddRect(left, halfH - len / 2, right, halfH);
          rgn.AddRect(left, halfH, right, halfH + len / 2);
          break;
        default:
          rgn.AddRect(left, H - len / 2, right, H);
          rgn.AddRect(left, 0, right, len / 2);
          break;
      }
    }
  }
  return rgn.CreateRegion();
}

std::optional<TRegion> CreateSpotsRegion(int XExtent, int YExtent, int W, int H, int HorzKind, int VertKind) {
  TComplexRegion rgn;
  // A cell k cells out is kept when Random(k) is at most 1 within threshold cells of the solid
  // edge, or 0 beyond that.
  auto spotTest = [](int k, int threshold) { return Random(k) <= (k <= threshold ? 1 : 0); };
  if (HorzKind != 0) {
    // The scattered cells fill a zone a tenth of the width ahead of the edge; when XExtent reaches
    // W the zone is 0, n is 0 and only the solid part remains.
    const int zone = XExtent < W ? W / 10 : 0;
    // W = 640 gives zone 64, spot 3, step 1, n = 21 cells and threshold 192 / 12 = 16.
    const int spot = std::max(zone / 20, 2);
    // Rows advance by half a cell, so neighbouring rows of cells overlap.
    const int step = spot / 2;
    const int n = zone / spot;
    const int threshold = (3 * zone) / (4 * spot);
    for (long long tt = 0; tt < H; tt += step) {
      const int top = int(tt);
      // Kind 1 grows solid from the right with cells scattered to its left; any other kind grows
      // from the left with cells to its right.
      if (HorzKind == 1) {
        rgn.AddRect(W - XExtent, top, W, top + spot);
        for (int k = n; k >= 1; --k)
          if (spotTest(k, threshold))
            rgn.AddRect(W - XExtent - k * spot, top, W - XExtent - (k - 1) * spot, top + spot);
      } else {
        rgn.AddRect(0, top, XExtent, top + spot);
        for (int k = n; k >= 1; --k)
          if (spotTest(k, threshold))
            rgn.AddRect(XExtent + (k - 1) * spot, top, XExtent + k * spot, top + spot);
      }
    }
  }
  if (VertKind != 0) {
    const int zone = YExtent < H ? H / 10 : 0;
    const int spot = std::max(zone / 20, 2);
    const int step = spot / 2;
    const int n = zone / spot;
    const int threshold = (3 * zone) / (4 * spot);
    for (long long cc = 0; cc < W; cc += step) {
      const int left = int(cc);
      // Vertically, kind 1 grows from the bottom with cells above its edge, and any other kind
      // from the top with cells below.
      if (VertKind == 1) {
        rgn.AddRect(left, H - YExtent, left + spot, H);
        for (int k = n; k >= 1; --k)
          if (spotTest(k, threshold))
            rgn.AddRect(left, H - YExtent - k * spot, left + spot, H - YExtent - (k - 1) * spot);
      } else {
        rgn.AddRect(left, 0, left + spot, YExtent);
        for (int k = n; k >= 1; --k)
          if (spotTest(k, threshold))
            rgn.AddRect(left, YExtent + (k - 1) * spot, left + spot, YExtent + k * spot);
      }
    }
  }
  return rgn.CreateRegion();
}

std::optional<TRegion> CreateSweepRegion(int CX, int CY, double Radius, double StartAngle, double EndAngle,
                                         int Count) {
  std::vector<TPoint> pts;
  // Room for the centre and Count points.
  pts.reserve(size_t(std::max(Count, 0)) + 1);
  pts.push_back(TPoint{CX, CY});
  for (int k = 0; k < Count; ++k) {
    // Point k lies k / Count of the way from StartAngle to EndAngle, for k from 0 to Count - 1;
    // with Count 0 only the centre is added.
    const double a = StartAngle + k * (EndAngle - StartAngle) / Count;
    pts.push_back(
        TPoint{int(BankersRound(CX + Radius * std::cos(a))), int(BankersRound(CY + Radius * std::sin(a)))});
  }
  return TRegion::Polygon(pts.data(), pts.size(), TPolyFill::Winding);
}

std::optional<TRegion> CreatePolyRegion(const std::vector<int>& Coords) {
  // Coords holds x, y pairs; an odd trailing value is left out.
  std::vector<TPoint> pts(Coords.size() / 2);
  for (size_t i = 0; i < pts.size(); ++i) pts[i] = TPoint{Coords[2 * i], Coords[2 * i + 1]};
  return TRegion::Polygon(pts.data(), pts.size(), TPolyFill::Winding);
}

// ---------------------------------------------------------------- drawing

void ClipAndCopy(TBitmap& Display, const TBitmap& Image, const std::optional<TRegion>& Region) {
  // An empty optional, from a builder that collected nothing, draws nothing.
  if (Region) ClipCopy(Display, Image, *Region);
}

void DrawDibStretch(TBitmap& Display, const TBitmap& Image, const void*, int XDest, int YDest, int WDest,
                    int HDest, const void*, int XSrc, int YSrc, int WSrc, int HSrc, uint32_t) {
  // An empty source gives nothing to draw.
  if (WSrc <= 0 || HSrc <= 0) return;
  // The surface is WSrc x HSrc and composited at (0, 0): drawing straight onto
  // Display limited to that rectangle gives the same frame.
  SmoothStretch(Display, XDest, YDest, WDest, HDest, Image, XSrc, YSrc, WSrc, HSrc, TRect{0, 0, WSrc, HSrc});
}

}  // namespace nv
