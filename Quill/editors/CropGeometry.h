#pragma once
// The slide editor's arithmetic, apart from its widgets: the preview panel's
// place, the crop box on the preview (its four modes, eight handles, minimum
// size, the Shift aspect lock, moving), the crop of a turned picture mapped
// onto the file, the show-mode list against a slide's motion fields, and the
// two times in seconds against the record's microseconds.
//
// Boxes are in preview pixels; crop values (TCropValues) in working-picture
// pixels. No function divides by a size or a scale of 0: a picture that has
// not loaded yet gives an empty box, never a crash.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>

namespace quill {

// The program's rounding: truncation toward zero of v + 0.5.
int RoundHalf(double v);

// The preview panel inside an area of `area` for a working picture of
// `picture`: the picture's own size centred when it fits, else fitted to the
// area's width or height. An empty picture fills the area.
QRect PreviewPanelRect(QSize picture, QSize area);

// The crop modes of the crop tab, in the order of its list.
enum TCropMode { cmOutputAspect = 0, cmPictureAspect = 1, cmSquare = 2, cmFree = 3 };

inline constexpr int kMinCropBox = 15;  // preview pixels
inline constexpr int kHandleHit = 6;  // side of a handle's hit square

struct TCropBox {
  int L = 0, T = 0, R = 0, B = 0;
  int Width() const { return R - L; }
  int Height() const { return B - T; }
  bool Contains(QPoint p) const { return p.x() >= L && p.x() < R && p.y() >= T && p.y() < B; }
  bool operator==(const TCropBox&) const = default;
};

// Handle centres in the order top-left, middle-left, bottom-left,
// bottom-middle, bottom-right, middle-right, top-right, top-middle.
std::array<QPoint, 8> FramePoints(const TCropBox& box);
// The first handle whose hit square (top-left at centre - 3, right and
// bottom edges excluded) holds p; -1 none.
int HandleAt(const TCropBox& box, QPoint p);

// What a resize step needs besides the box.
struct TCropDrag {
  int Mode = cmFree;
  bool AspectLock = false;  // Shift held: the working picture's aspect in any mode
  double OutputRate = 0;  // output width / height
  QSize Picture;  // the working picture (as shown, after turning)
  QSize Preview;  // the preview bitmap, the box's bounds
};
// One step of dragging handle `handle` by (dx, dy): the box follows the
// mode's rule, then keeps its minimum size on the side that moves, then
// stays inside the preview (a square stays square). Answers the step the
// pointer counts as taken (the aspect lock constrains it).
QPoint ResizeCropBox(TCropBox& box, int handle, int dx, int dy, const TCropDrag& drag);

// Moves the box by (dx, dy) and pushes it back inside `preview` whole,
// keeping its size.
void MoveCropBox(TCropBox& box, int dx, int dy, QSize preview);

// The four crop edits, working-picture pixels.
struct TCropValues {
  double X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const TCropValues&) const = default;
};

// Typed crop edits kept on a picture of `picture` as a dragged box is: the
// size at most the picture's, then the position moved back so that the
// whole box lies on it.
TCropValues KeepCropOnPicture(const TCropValues& v, QSize picture);

// The crop box a mode starts with, and the edits that go with it.
void InitCropFrame(int mode, QSize preview, QSize picture, double outputRate, double previewScale,
                   TCropBox* box, TCropValues* values);
// Box <-> edits through the preview scale (working pixels per preview pixel).
TCropBox CropBoxFromValues(const TCropValues& v, double previewScale);
TCropValues CropValuesFromBox(const TCropBox& box, double previewScale);

// A crop given on the picture turned clockwise by `rotation` (0, 90, 180,
// 270) mapped onto the unturned picture of size `source`, where a slide's
// crop is taken before its turn; and back. Other angles pass unchanged.
TCropValues CropToSource(const TCropValues& shown, int rotation, QSize source);
TCropValues CropFromSource(const TCropValues& crop, int rotation, QSize source);

// The 27 show modes: 0 static, 1-9 push, 10-18 pull, 19-26 pan.
inline constexpr int kShowModeCount = 27;
// The list item of a slide's motion. Directions out of range are clamped
// (push and pull 0-8, pan 1-8); an unknown motion is static.
int ShowModeIndex(int pushPullLen, int lenDirection);
// Writes item `index` into the motion fields; the static item keeps the
// direction as it was.
void ShowModeToRecord(int index, uint8_t& pushPullLen, uint8_t& lenDirection);

// Display and transition times: seconds in the edits, microseconds in the
// record (rounded to the nearest).
int64_t SecondsToMicro(double seconds);
double MicroToSeconds(int64_t micro);

}  // namespace quill
