/*
 * Keeps a video crop rectangle inside its frame and, in output-aspect mode, at rate = width /
 * height. CropAfterEdit repairs the rectangle after one field changes, and CropForMode gives the
 * starting rectangle of a newly chosen mode. Both end in Clamp, which bounds the size by the frame
 * first and then the position by the space that is left.
 */
#include "Quill/editors/VideoCrop.h"

#include <algorithm>

namespace quill {

namespace {
// Rounds to the nearest integer, with halves going up, for non-negative values.
int R(double v) { return int(v + 0.5); }

void Clamp(TVideoCrop& c, int frameW, int frameH) {
  c.W = std::clamp(c.W, 0, std::max(frameW, 0));
  c.H = std::clamp(c.H, 0, std::max(frameH, 0));
  c.X = std::clamp(c.X, 0, std::max(frameW - c.W, 0));
  c.Y = std::clamp(c.Y, 0, std::max(frameH - c.H, 0));
}
}  // namespace

TVideoCrop CropAfterEdit(TVideoCrop c, TCropField edited, int frameW, int frameH, double rate, int mode) {
  const bool aspect = mode == vcOutputAspect && rate > 0;
  c.X = std::max(c.X, 0);
  c.Y = std::max(c.Y, 0);
  c.W = std::clamp(c.W, 0, std::max(frameW, 0));
  c.H = std::clamp(c.H, 0, std::max(frameH, 0));
  switch (edited) {
    case TCropField::Width:
      if (c.X + c.W > frameW) c.X = frameW - c.W;
      if (aspect) c.H = R(c.W / rate);
      break;
    case TCropField::X:
      if (c.X + c.W > frameW) c.W = frameW - c.X;
      if (aspect) c.H = R(c.W / rate);
      break;
    case TCropField::Height:
      if (c.Y + c.H > frameH) c.Y = frameH - c.H;
      if (aspect) c.W = R(c.H * rate);
      break;
    case TCropField::Y:
      if (c.Y + c.H > frameH) c.H = frameH - c.Y;
      if (aspect) c.W = R(c.H * rate);
      break;
  }
  // The follower may have grown past the frame: shrink both sides to keep
  // the aspect, in one step.
  if (aspect && c.H > frameH) {
    c.H = frameH;
    c.W = R(c.H * rate);
  }
  // Example: frame 1920x1080, rate 2.0, Height edited to 1080 makes W 2160, which is past the
  // frame, so W becomes 1920 and H 960.
  if (aspect && c.W > frameW) {
    c.W = frameW;
    c.H = R(c.W / rate);
  }
  Clamp(c, frameW, frameH);
  return c;
}

TVideoCrop CropForMode(const TVideoCrop& c, int* mode, int frameW, int frameH, double rate) {
  if (*mode != vcOutputAspect) return c;
  if (rate <= 0 || frameW <= 0 || frameH <= 0) {
    *mode = vcFree;
    return c;
  }
  TVideoCrop r;
  // Example: a 1920x1080 frame at rate 4/3 gives W 1440, H 1080, X 240 and Y 0, a centred
  // full-height box.
  if (rate < double(frameW) / frameH) {  // the video is wider than the output
    r.W = R(rate * frameH);
    r.H = frameH;
    r.Y = 0;
    r.X = R(frameW - r.W) / 2;
  } else {
    r.W = frameW;
    r.H = R(frameW / rate);
    r.Y = R(frameH - r.H) / 2;
    r.X = 0;
  }
  Clamp(r, frameW, frameH);
  return r;
}

}  // namespace quill
