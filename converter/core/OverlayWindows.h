#pragma once
// The text and picture overlays of an item: their time windows, the values
// the drawing hooks take from the item's settings (the same for the
// conversion and the settings editor's preview), the picture file, and the
// mapping between video pixels and the overlay rectangles over the preview.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

#include "converter/core/EditorParts.h"
#include "platform/media/encoder.h"

namespace zentor {

class TOutFileSet;

// An overlay shows on frames strictly inside its window: not at its start,
// not at its end.
inline bool InOverlayWindow(int64_t start, int64_t end, int64_t pts) { return start < pts && pts < end; }

// The overlay values of item o for the hooks; `picture` is the item's
// overlay picture, decoded (null: no picture is drawn).
void OverlayFieldsOf(const TOutFileSet& o, const QImage& picture, nv::TOverlayFields* f);

// The overlays are placed on the editor's preview: on the item's picture
// flipped and turned as the output will be, uncropped, at the file's times.
// The part of that picture an output frame shows: what the crop leaves, with
// the bars added around it, in the preview's pixels (width x height: the
// item's picture before it is turned; rotation 1 and 2 turn it a quarter).
QRect OverlayOutputView(int width, int height, const TCropEdges& crop, const TCropEdges& bars, bool vflip,
                        bool hflip, int rotation);
// The file times an output shows, for overlay windows typed as file times:
// a cut from `cutStart` on, or the clips (start, end) a trim script joins
// (as it rounds them to frames of `fps`); none for the whole file.
struct TClipTimes {
  int64_t Start = 0, End = 0;
  double Fps = 0;
};
std::vector<nv::TOverlayFields::TTimeSpan> OverlayTimeSpans(bool cut, int64_t cutStart,
                                                            const std::vector<TClipTimes>& joined);
// The placed time an output frame at `pts` shows.
int64_t OverlayPlacedTime(const nv::TOverlayFields& f, int64_t pts);

// Reads a picture file for the overlay: its bytes and the picture they
// decode to; false with *error (naming the file) when they decode to none.
bool ReadOverlayPicture(const QString& file, QByteArray* bytes, QImage* picture, QString* error);

// Video pixels and the preview: `video` is where the picture lies on the
// screen, `frame` the picture's size in pixels.
// The screen point of the video pixel (x, y), halves to the even neighbour.
QPoint OverlayScreenPos(const QRect& video, QSize frame, int x, int y);
// The video pixel of a screen point, halves to the even neighbour; outside
// the picture it is negative or beyond the frame.
QPoint OverlayVideoPos(const QRect& video, QSize frame, QPoint screen);
// The screen size of something `size` video pixels large (truncated).
QSize OverlayScreenSize(const QRect& video, QSize frame, QSize size);

}  // namespace zentor
