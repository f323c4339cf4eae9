#pragma once
// 32-bit BGRA picture. Each pixel is four bytes: blue, green, red, a fourth
// byte (alpha). Rows follow each other without gaps, and the pixel memory
// walked as one flat array of Width*Height pixels starts with the BOTTOM row,
// each row running left to right. ScanLine(y) hides that for code that thinks
// in picture rows (y = 0 is the top row).
//
// The memory lives in a QImage kept upside down, so a QPainter can draw on it
// through BeginPaint(), which sets the flip for it.
#include <QImage>
#include <cstdint>

class QPainter;

namespace nv {

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool operator==(const TRect&) const = default;
};
// (left, top, width, height) to a rectangle.
constexpr TRect RectWH(int x, int y, int w, int h) { return TRect{x, y, x + w, y + h}; }
TRect Intersect(const TRect& a, const TRect& b);

struct TPoint {
  int X = 0, Y = 0;
  constexpr bool operator==(const TPoint&) const = default;
};

class TRegion;

// How a shrinking nearest-pixel copy treats the source pixels it drops.
enum class TStretchMode {
  BlackOnWhite,  // the default of a new surface: dropped pixels are ANDed in
  ColorOnColor,  // dropped pixels are simply skipped
};

class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height);  // every byte zero
  TBitmap(const TBitmap& other);  // same picture, new handle
  TBitmap& operator=(const TBitmap& other);  // Assign
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;
  ~TBitmap();

  int Width() const { return w_; }
  int Height() const { return h_; }
  bool Empty() const { return w_ <= 0 || h_ <= 0; }
  // A 32-bit number identifying this picture object for its whole life.
  uint32_t Handle() const { return handle_; }

  // Resizes; the content becomes all zero bytes (also when the size is unchanged).
  void SetSize(int width, int height);
  // Takes over size and content of another picture; keeps this handle.
  void Assign(const TBitmap& other);
  // Every pixel becomes `bgra` (0xAARRGGBB as a number, B first in memory).
  void Fill(uint32_t bgra);
  void FillRect(const TRect& r, uint32_t bgra);  // clipped to the picture and the clip area

  // Flat pixel memory, bottom row first; nullptr when empty.
  uint32_t* Pixels();
  const uint32_t* Pixels() const;
  uint8_t* Bits() { return reinterpret_cast<uint8_t*>(Pixels()); }
  const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(Pixels()); }
  // Picture row y (0 = top), left to right. No range check.
  uint32_t* ScanLine(int y) { return Pixels() + size_t(h_ - 1 - y) * size_t(w_); }
  const uint32_t* ScanLine(int y) const { return Pixels() + size_t(h_ - 1 - y) * size_t(w_); }
  uint32_t Pixel(int x, int y) const { return ScanLine(y)[x]; }
  void SetPixel(int x, int y, uint32_t v) { ScanLine(y)[x] = v; }

  TStretchMode StretchMode() const { return stretchMode_; }
  void SetStretchMode(TStretchMode m) { stretchMode_ = m; }

  // Clip area for drawing INTO this picture (block, scaled and smooth copies,
  // FillRect). nullptr removes it. The picture keeps its own copy.
  void SetClipRegion(const TRegion* region);
  void ClearClip() { SetClipRegion(nullptr); }
  const TRegion* ClipRegion() const { return clip_; }

  // Conversions. ToQImage gives an upright ARGB32 copy with the fourth byte
  // as it is stored, or with `opaque` an RGB32 copy for showing. FromQImage converts any format to 32 bits; pictures
  // without alpha keep 0 in the fourth byte, as a 24-bit picture converted to
  // 32 bits does.
  QImage ToQImage(bool opaque = false) const;
  static TBitmap FromQImage(const QImage& image);

  // Drawing with QPainter: begin on the stored (upside-down) memory with a
  // transform that makes y = 0 the top row. The painter must end before the
  // picture is resized or destroyed.
  bool BeginPaint(QPainter& painter);

 private:
  QImage img_;  // row 0 of img_ is picture row h_-1
  int w_ = 0, h_ = 0;
  uint32_t handle_;
  TStretchMode stretchMode_ = TStretchMode::BlackOnWhite;
  TRegion* clip_ = nullptr;
};

}  // namespace nv
