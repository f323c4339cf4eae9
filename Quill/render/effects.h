#pragma once
// The transition table and the routines the effect families share.
//
// An effect routine draws one step of a transition: Display holds the old
// picture on entry and the composed frame on return; Image (the new picture)
// is only read. Both are W x H, 32 bits. X and Y come from EffectExtents().
// Progress is 1..99 (callers draw 0 and 100 themselves). A routine keeps no
// state, writes nothing outside Display and its own work surfaces, and never
// divides by X or Y without checking them (at X or Y = 0 it may draw nothing).
//
// Random numbers: styles that must repeat every step draw from a private
// RandomGenerator seeded with Image.Handle() (platform/base/random.h) and
// leave the shared generator alone; the others use nv::Random().
// Scaled copies honour Display's stretch mode, which the caller sets.
//
// Each family lives in its own effects_<family>.cpp and defines its EffectN
// routines declared below. The CMake target globs *.cpp.
#include "platform/gfx/bitmap.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/region.h"
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace nv {

using TEffectProc = void (*)(TBitmap& Display, const TBitmap& Image, int W, int H, int X, int Y,
                             int Progress);

struct TEffect {
  const char* Name;  // UTF-8, trailing blanks kept
  TEffectProc Proc;
};

constexpr int EffectCount = 177;
constexpr int EffectNoneStyle = 177;
// Entry i-1 is style i.
extern const std::array<TEffect, EffectCount> Effects;

// Entry of style number 1..177, nullptr outside.
const TEffect* EffectByNumber(int style);
// First style whose name equals `name` ignoring case, 0 when none.
int EffectStyleByName(const QString& name);
// Style names as the editor lists them: "%.3d - %s".
QString EffectListText(int style);

// The extents for progress P: the longer side grows in whole percent steps,
// the other follows in proportion (square pictures take the width branch).
void EffectExtents(int W, int H, int Progress, int& X, int& Y);

// ---------------------------------------------------------------- routines
void EffectNone(TBitmap& Display, const TBitmap& Image, int W, int H, int X, int Y, int Progress);

// clang-format off
#define NV_DECLARE_EFFECT(n) \
  void Effect##n(TBitmap& Display, const TBitmap& Image, int W, int H, int X, int Y, int Progress);
#define NV_DECLARE_EFFECTS10(t) \
  NV_DECLARE_EFFECT(t##0) NV_DECLARE_EFFECT(t##1) NV_DECLARE_EFFECT(t##2) NV_DECLARE_EFFECT(t##3) \
  NV_DECLARE_EFFECT(t##4) NV_DECLARE_EFFECT(t##5) NV_DECLARE_EFFECT(t##6) NV_DECLARE_EFFECT(t##7) \
  NV_DECLARE_EFFECT(t##8) NV_DECLARE_EFFECT(t##9)
NV_DECLARE_EFFECT(1) NV_DECLARE_EFFECT(2) NV_DECLARE_EFFECT(3) NV_DECLARE_EFFECT(4)
NV_DECLARE_EFFECT(5) NV_DECLARE_EFFECT(6) NV_DECLARE_EFFECT(7) NV_DECLARE_EFFECT(8)
NV_DECLARE_EFFECT(9)
NV_DECLARE_EFFECTS10(1) NV_DECLARE_EFFECTS10(2) NV_DECLARE_EFFECTS10(3) NV_DECLARE_EFFECTS10(4)
NV_DECLARE_EFFECTS10(5) NV_DECLARE_EFFECTS10(6) NV_DECLARE_EFFECTS10(7) NV_DECLARE_EFFECTS10(8)
NV_DECLARE_EFFECTS10(9) NV_DECLARE_EFFECTS10(10) NV_DECLARE_EFFECTS10(11) NV_DECLARE_EFFECTS10(12)
NV_DECLARE_EFFECTS10(13) NV_DECLARE_EFFECTS10(14) NV_DECLARE_EFFECTS10(15) NV_DECLARE_EFFECTS10(16)
NV_DECLARE_EFFECT(170) NV_DECLARE_EFFECT(171) NV_DECLARE_EFFECT(172) NV_DECLARE_EFFECT(173)
NV_DECLARE_EFFECT(174) NV_DECLARE_EFFECT(175) NV_DECLARE_EFFECT(176)
#undef NV_DECLARE_EFFECTS10
#undef NV_DECLARE_EFFECT
    // clang-format on

    // ------------------------------------------------------- shared routines

    // Collects rectangles into one growing block and makes one region of them.
    class TComplexRegion {
 public:
  TComplexRegion() { Clear(); }
  TComplexRegion(const TComplexRegion&) = delete;
  TComplexRegion& operator=(const TComplexRegion&) = delete;

  void Clear();
  // Stored unchanged, also when empty or inverted (those add no area).
  void AddRect(int Left, int Top, int Right, int Bottom);
  // No region when nothing was added. The object stays usable.
  std::optional<TRegion> CreateRegion() const;

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  const TRect& Bounds() const { return bounds_; }
  const TRect* Rects() const { return rects_.data(); }

 private:
  std::vector<TRect> rects_;  // holds Capacity slots
  int capacity_ = 0;
  int count_ = 0;
  TRect bounds_;
};

// Tent-shaped darkening of columns Left..Left+Count-1 (Horizontal) or rows
// Top..Top+Count-1 (Vertical, first ramp value on the bottom row).
void ShadeHorizontal(TBitmap& Bitmap, uint8_t Amount, int Left, int Count);
void ShadeVertical(TBitmap& Bitmap, uint8_t Amount, int Top, int Count);
// Moves the rectangle of Display towards the same rectangle of Image by Percent.
void BlendRect(TBitmap& Display, const TBitmap& Image, int Percent, int Left, int Top, int Width, int Height);
// Draws Source turned counter-clockwise (y up) by Angle radians about
// (CX - 1, CY - 1), rows counted from the bottom, into Dest; destination
// pixels whose source falls outside are left as they were.
void RotateImage(TBitmap& Dest, const TBitmap& Source, int CX, int CY, double Angle);
// Turns Points[0..High] about (CX, CY); on screen a positive angle is clockwise.
void RotatePoints(TPoint* Points, int High, int CX, int CY, double Angle);

// Region builders; no region when nothing was collected.
std::optional<TRegion> CreateBarsRegion(int XExtent, int YExtent, int W, int H, int HorzKind, int VertKind);
// Draws from the shared generator.
std::optional<TRegion> CreateRandomBarsRegion(int XExtent, int YExtent, int W, int H, int HorzKind,
                                              int VertKind);
// Draws from the shared generator.
std::optional<TRegion> CreateSpotsRegion(int XExtent, int YExtent, int W, int H, int HorzKind, int VertKind);
std::optional<TRegion> CreateSweepRegion(int CX, int CY, double Radius, double StartAngle, double EndAngle,
                                         int Count);
std::optional<TRegion> CreatePolyRegion(const std::vector<int>& Coords);

// Clip-and-copy step: copy all of Image onto Display inside the region. No
// region draws nothing.
void ClipAndCopy(TBitmap& Display, const TBitmap& Image, const std::optional<TRegion>& Region);

// Smooth scaled copy of Image (XSrc, YSrc, WSrc, HSrc) into the rectangle
// (XDest, YDest, WDest, HDest) of a transparent WSrc x HSrc surface that is
// then composited over Display at (0, 0). The contexts and the raster
// operation are accepted for the callers' sake and not used.
constexpr uint32_t SRCCOPY = 0x00CC0020;
void DrawDibStretch(TBitmap& Display, const TBitmap& Image, const void* DestContext, int XDest, int YDest,
                    int WDest, int HDest, const void* SrcContext, int XSrc, int YSrc, int WSrc, int HSrc,
                    uint32_t RasterOp);

}  // namespace nv
