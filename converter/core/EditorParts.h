#pragma once
// The output settings editor's widget-free parts: the trim clip list and its
// markers, the crop rectangle's hit zones and the crop shading the preview
// draws into its pictures.
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace zentor {

// A time field's text read strictly: "HH:MM:SS.mmm" (hours two or more
// digits, a million at most); false for a partly typed text.
bool ReadTimeField(const QString& text, int64_t* us);

// "start-end" of two times, as the clip list and the trimmed items keep them.
QString ClipCaption(int64_t start, int64_t end);
// The two times of a caption; false when either does not read.
bool ReadClipCaption(const QString& caption, int64_t* start, int64_t* end);
// The titles of n clips: "<clip> 1" ... "<clip> n".
QStringList ClipTitles(const QString& clipText, int n);

// Typed times: a start after the end moves one second before it (never
// below 0); an end before the start moves one second after it.
int64_t ClampTypedStart(int64_t start, int64_t end);
int64_t ClampTypedEnd(int64_t start, int64_t end);

// Marker positions on the 459-pixel track under the position slider. With a
// slider maximum of 0 the markers stay home (-1 and 467).
inline constexpr int kTrackLength = 459, kMarkerWidth = 9;
int StartMarkerLeft(int64_t us, int64_t sliderMax);
int EndMarkerLeft(int64_t us, int64_t sliderMax);
// A dragged start marker's left for mouse x (grip = x inside the marker),
// kept one marker width before the end marker.
int DragStartMarker(int x, int grip, int endLeft);
int DragEndMarker(int x, int grip, int startLeft);

// The hit zone (0 none, 1-9) of a point inside a w x h crop rectangle.
int CropHitZone(int x, int y, int w, int h);
inline constexpr int kCropMinSize = 30;
// Applies a drag in zone `zone` at (x, y) inside `r` (local coordinates)
// to the rectangle, kept inside `video` and at least kCropMinSize.
QRect CropDrag(QRect r, int zone, int x, int y, int oldX, int oldY, const QRect& video);
// The crop rectangle on the screen for the four edge values of a
// videoW x videoH picture shown in `video`.
QRect CropScreenRect(const QRect& video, int videoW, int videoH, int top, int bottom, int left, int right);

// The four crop edges of the file, and of the picture as the preview shows
// it turned (rotation 1: 90 degrees clockwise, 2: counter-clockwise). The
// conversion crops the file before it turns the picture.
struct TCropEdges {
  int Top = 0, Bottom = 0, Left = 0, Right = 0;
  bool operator==(const TCropEdges&) const = default;
};
TCropEdges TurnedCropEdges(const TCropEdges& file, int rotation);
TCropEdges FileCropEdges(const TCropEdges& turned, int rotation);
// The edges of a picture shown flipped upside down and/or mirrored (its own
// inverse).
TCropEdges FlippedCropEdges(TCropEdges e, bool vertical, bool mirror);

// Brightness/contrast of an 8-bit plane.
void AdjustPlane(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows,
                 int brightness, int contrast);
void AdjustPlaneInPlace(uint8_t* data, int stride, int width, int rows, int brightness, int contrast);
// Lightens the luma plane outside `r` (video pixels) and draws its frame and
// eight handles; every band is clipped to the picture.
void ShadeCrop(uint8_t* luma, int stride, int width, int height, const QRect& r);
int CropHandleSize(int width);

}  // namespace zentor
