#pragma once
// Slide motion: zoom in, zoom out and pan of a slide picture while it enters
// (transition) and while it is shown (display). Every routine draws one whole
// output frame: it chooses a part of the picture (the source rectangle) and
// draws it into the placement rectangle, where the whole picture would stand.
// Durations are frame counts, so a motion covers the same part of the picture
// at any frame rate.
#include <QImage>
#include <QRectF>
#include <QSize>

#include "platform/gfx/bitmap.h"

namespace quill {

// What the motion routines read of the run: the slide's picture, the frame,
// and the frame counts of the slide's display (n) and transition (E).
struct TMotionContext {
  const QImage* Source = nullptr;  // the slide's prepared picture
  int FrameWidth = 0, FrameHeight = 0;
  int PictureRepeats = 1;  // n
  int EffectRepeats = 1;  // E
  double PERate = 1;  // n / E of the current slide
  bool EnlargeSmallPictures = true;
};

// Where the whole picture stands in the frame.
QRectF PlacementRect(QSize picture, QSize frame, bool enlarge);
// The part of the picture a zoom of crop ratio r shows, held still at the
// point `direction` names (0..8; others act as 0).
QRectF ZoomSource(QSize picture, double r, int direction);
// Crop ratios of the two zoom routines.
double TransitionZoomRatio(bool zoomIn, double count, int repeats, double peRate);
double DisplayZoomRatio(bool zoomIn, double count, int repeats);
// The pan window (90 per cent of the picture) at step `progress`; n and E
// as above. Directions outside 1..8 stand still in the middle.
QRectF PanSource(QSize picture, int n, int e, bool inTransition, int direction, double progress);

// Clears target to black (all bytes zero) and draws the source rectangle of
// image into the destination rectangle, smoothly.
void DrawImagePart(nv::TBitmap& target, const QImage& image, const QRectF& dst, const QRectF& src);

void DrawTransitionZoom(const TMotionContext& c, bool zoomIn, nv::TBitmap& target, double count, int repeats,
                        int direction);
void DrawDisplayZoom(const TMotionContext& c, bool zoomIn, nv::TBitmap& target, double count, int repeats,
                     int direction);
void DrawPanStep(const TMotionContext& c, nv::TBitmap& target, int pictureRepeats, bool inTransition,
                 int direction, double progress);

}  // namespace quill
