#pragma once
// Copies between 32-bit pictures. All copies move whole pixels (four bytes),
// clip the source rectangle to the source picture and the destination to the
// destination picture and its clip area, and never touch memory outside
// either. They answer the destination rectangle they covered after cutting
// (before the clip area). When source and destination are the same picture, the whole source
// rectangle is read before anything is written.
#include "platform/gfx/bitmap.h"
#include "platform/gfx/region.h"
#include <vector>

namespace nv {

// Block copy of the w x h rectangle at (sx, sy) of src to (dx, dy) of dst.
TRect BlockCopy(TBitmap& dst, int dx, int dy, int w, int h, const TBitmap& src, int sx, int sy);

// Nearest-pixel scaled copy of the source rectangle (sx, sy, sw, sh) into the
// destination rectangle (dx, dy, dw, dh). A negative width or height mirrors:
// origin x with width -w covers columns x-w+1..x, and destination column x-k
// reads the k-th column of the source rectangle (same for heights and for
// negative source sizes). The source rectangle is first cut to the source
// picture; an empty source draws nothing. In TStretchMode::BlackOnWhite of
// dst, a shrinking copy ANDs together all source pixels that fall onto one
// destination pixel; in ColorOnColor it takes the nearest one. Enlarging
// copies are the same in both modes.
TRect ScaledCopy(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw,
                 int sh);

// Smooth scaled copy (area average when shrinking, nearest pixel when
// enlarging) of src (sx, sy, sw, sh) into dst (dx, dy, dw, dh), restricted to
// `limit` of dst (the extent of the surface being drawn). Non-positive sizes
// draw nothing.
TRect SmoothStretch(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw,
                    int sh, const TRect& limit);

// Copies src onto dst only inside the region (both pictures assumed aligned at
// (0, 0)); the region is cut to both pictures.
void ClipCopy(TBitmap& dst, const TBitmap& src, const TRegion& region);

// A transparent work surface: drawn pixels replace the target's on
// Composite(), untouched ones leave it alone. What counts as drawn is where
// the surface was drawn, never the fourth byte (pictures converted from
// 24 bits carry 0 there).
class TWorkSurface {
 public:
  TWorkSurface(int width, int height);
  TBitmap& Bitmap() { return bmp_; }
  int Width() const { return bmp_.Width(); }
  int Height() const { return bmp_.Height(); }

  void BlockCopyFrom(int dx, int dy, int w, int h, const TBitmap& src, int sx, int sy);
  void ScaledCopyFrom(int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw, int sh);
  void SmoothStretchFrom(int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw, int sh);
  // For pixel-level drawing into Bitmap(): mark what was drawn.
  void MarkDrawn(const TRect& r);
  void MarkPixel(int x, int y);

  // Drawn pixels of the surface replace those of target at (0, 0).
  void Composite(TBitmap& target) const;

 private:
  TBitmap bmp_;
  std::vector<TRect> drawn_;  // clipped rectangles that were drawn
  std::vector<uint8_t> mask_;  // per-pixel marks, only when MarkPixel was used
};

}  // namespace nv
