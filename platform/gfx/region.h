#pragma once
// Regions: sets of whole pixels kept as horizontal bands of sorted, disjoint
// spans (the banded form window systems use). Shapes are rasterised at pixel
// centres: a pixel is inside when its centre (x + 0.5, y + 0.5) is inside
// the outline. Rectangles are left, top, right, bottom with right and bottom
// exclusive; an empty or inverted rectangle adds nothing.
#include "platform/gfx/bitmap.h"
#include <vector>

namespace nv {

enum class TCombineMode { And, Or, Xor, Diff, Copy };
enum class TPolyFill { Alternate, Winding };

class TRegion {
 public:
  struct Span {
    int X0, X1;
  };
  struct Band {
    int Top, Bottom;  // rows Top..Bottom-1
    std::vector<Span> Spans;  // sorted, disjoint, non-touching
  };

  TRegion() = default;  // empty
  static TRegion FromRect(int left, int top, int right, int bottom);
  static TRegion FromRect(const TRect& r) { return FromRect(r.Left, r.Top, r.Right, r.Bottom); }
  // Union of all rectangles (they may overlap); empty ones are skipped.
  static TRegion FromRects(const TRect* rects, size_t count);
  // Ellipse inscribed in the rectangle.
  static TRegion Ellipse(int left, int top, int right, int bottom);
  // Rectangle with corners rounded by an ellipse of cornerW x cornerH.
  static TRegion RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH);
  // Polygon; the outline closes itself. Fewer than three points: empty.
  static TRegion Polygon(const TPoint* points, size_t count, TPolyFill fill = TPolyFill::Winding);
  static TRegion Combine(const TRegion& a, const TRegion& b, TCombineMode mode);

  bool IsEmpty() const { return bands_.empty(); }
  TRect Bounds() const;  // all zero when empty
  bool Contains(int x, int y) const;
  long long Area() const;
  void Offset(int dx, int dy);
  const std::vector<Band>& Bands() const { return bands_; }
  bool operator==(const TRegion& o) const;

  // Builds from rows of spans (row y, sorted disjoint spans); used by the
  // rasterisers. Adjacent equal rows are merged.
  static TRegion FromRows(int firstRow, const std::vector<std::vector<Span>>& rows);

 private:
  std::vector<Band> bands_;  // sorted by Top, disjoint, no empty band
};

}  // namespace nv
