#pragma once
// Pictures for the effect tests: every pixel encodes its own position and the
// picture it belongs to, so a test reads where each frame pixel came from.
#include "Quill/render/effects.h"

#include <functional>

namespace nv::test {

constexpr uint32_t kNewTag = 0x80000000u;

inline uint32_t Code(int x, int y, bool isNew) {
  return (isNew ? kNewTag : 0u) | (uint32_t(y) << 12) | uint32_t(x);
}

inline TBitmap CodedPicture(int w, int h, bool isNew) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Code(x, y, isNew));
  return b;
}

inline TBitmap SolidPicture(int w, int h, uint32_t value) {
  TBitmap b(w, h);
  b.Fill(value);
  return b;
}

// One drawn step of a style, with the extents the callers compute.
inline void DrawStyle(int style, TBitmap& display, const TBitmap& image, int progress) {
  int X = 0, Y = 0;
  EffectExtents(image.Width(), image.Height(), progress, X, Y);
  display.SetStretchMode(TStretchMode::ColorOnColor);
  Effects[size_t(style - 1)].Proc(display, image, image.Width(), image.Height(), X, Y, progress);
}

// A frame of a style between two coded pictures of w x h.
struct Frame {
  TBitmap Old, New, Shown;
  Frame(int style, int w, int h, int progress)
      : Old(CodedPicture(w, h, false)), New(CodedPicture(w, h, true)), Shown(Old) {
    DrawStyle(style, Shown, New, progress);
  }
  // The pixel shows the new picture in place.
  bool IsNew(int x, int y) const { return Shown.Pixel(x, y) == Code(x, y, true); }
  bool IsOld(int x, int y) const { return Shown.Pixel(x, y) == Code(x, y, false); }
};

}  // namespace nv::test
