/*
 * Pure helpers for the clip editor. They parse and format time fields and "start-end" captions,
 * clamp typed times, and place and drag the start and end markers on the track. They also find
 * which part of the crop rectangle the pointer hits and drag it, map crop edges through rotation
 * and flips, and change brightness and contrast of 8-bit planes to shade the area outside the
 * crop. No state is shared: each function works only on its arguments and returns a value or
 * writes the buffer it is given.
 */
#include "converter/core/EditorParts.h"

#include <QRegularExpression>
#include <algorithm>

#include "converter/core/Probe.h"

namespace zentor {

bool ReadTimeField(const QString& text, int64_t* us) {
  // Hours need at least two digits, minutes and seconds exactly two, and milliseconds three.
  // "01:02:03.004" gives (62*60+3)*1000000+4000 = 3723004000 µs.
  static const QRegularExpression re(QStringLiteral("^(\\d{2,}):(\\d{2}):(\\d{2})\\.(\\d{3})$"));
  const auto m = re.match(text.trimmed());
  if (!m.hasMatch() || m.captured(2).toInt() > 59 || m.captured(3).toInt() > 59) return false;
  // Hours far past any file read as a million, which the fields bring back
  // to the file's length; more digits would not fit the number.
  constexpr int64_t kManyHours = 1000000;
  const QString h = m.captured(1);
  // Hours with more than 7 digits are set to kManyHours before they are converted, so toLongLong
  // never sees a value that overflows. "12345678:00:00.000" reads as 1000000 hours.
  const int64_t hours = h.size() > 7 ? kManyHours : std::min<int64_t>(h.toLongLong(), kManyHours);
  *us = ((hours * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) * 1000000 +
        m.captured(4).toInt() * 1000;
  return true;
}

QString ClipCaption(int64_t start, int64_t end) {
  return FormatTimestamp(start) + '-' + FormatTimestamp(end);
}

bool ReadClipCaption(const QString& caption, int64_t* start, int64_t* end) {
  const int dash = caption.indexOf('-');
  if (dash < 0) return false;
  // Splits at the first '-'. When the end half fails to parse, *start has already been written.
  return ReadTimeField(caption.left(dash), start) && ReadTimeField(caption.mid(dash + 1), end);
}

QStringList ClipTitles(const QString& clipText, int n) {
  QStringList out;
  // n of 0 or less gives an empty list; ("Clip", 2) gives "Clip 1", "Clip 2".
  for (int i = 1; i <= n; ++i) out << clipText + ' ' + QString::number(i);
  return out;
}

// An end before the start pulls the start to one second before the end, never below 0. Start 5 s
// with end 3 s gives 2 s; an end of 0.5 s gives 0.
int64_t ClampTypedStart(int64_t start, int64_t end) {
  return end < start ? std::max<int64_t>(0, end - 1000000) : start;
}
int64_t ClampTypedEnd(int64_t start, int64_t end) { return end < start ? start + 1000000 : end; }

static int MarkerBase(int64_t us, int64_t sliderMax) {
  // Integer division drops the sub-second part before scaling. The position is the seconds' share
  // of sliderMax times kTrackLength, rounded, plus 3.
  const double seconds = double(us / 1000000);
  return int(std::lround(seconds / double(sliderMax) * kTrackLength + 3));
}
int StartMarkerLeft(int64_t us, int64_t sliderMax) {
  // A sliderMax of zero or less skips the division and returns fixed ends of the track: -1 for the
  // start marker and 467 for the end marker.
  return sliderMax <= 0 ? -1 : MarkerBase(us, sliderMax) - 4;
}
int EndMarkerLeft(int64_t us, int64_t sliderMax) {
  return sliderMax <= 0 ? 467 : MarkerBase(us, sliderMax) + 5;
}

int DragStartMarker(int x, int grip, int endLeft) {
  // x below 4 parks the marker at -1 and x past 472 at 458. Otherwise the marker follows x minus
  // the grip offset, and any result below 3 becomes -1. The marker always stays kMarkerWidth left
  // of the end marker, so x=100, grip=2, endLeft=300 gives 98.
  int left = x < 4 ? -1 : x <= 472 ? x - grip : 458;
  left = std::min(left, 458);
  if (left < 3) left = -1;
  return std::min(left, endLeft - kMarkerWidth);
}

int DragEndMarker(int x, int grip, int startLeft) {
  int left = x < 4 ? 8 : x <= 472 ? x - grip : 467;
  left = std::clamp(left, 8, 467);
  // The start-marker rule is applied last, so it wins over the 8..467 clamp.
  return std::max(left, startLeft + kMarkerWidth);
}

// Zones run clockwise from the top-left corner: 1 top-left, 2 top, 3 top-right, 4 right, 5
// bottom-right, 6 bottom, 7 bottom-left, 8 left. The inside is 9 and outside is 0. Edge bands are
// about 7 px wide, and on small rectangles the later tests win where bands overlap.
int CropHitZone(int x, int y, int w, int h) {
  auto row = [&](int top, int mid, int bottom) {
    int z = 0;
    if (y >= 0 && y <= 6) z = top;
    if (y >= 7 && y <= h - 7) z = mid;
    if (y >= h - 6 && y <= h) z = bottom;
    return z;
  };
  if (x >= 0 && x <= 6) return row(1, 8, 7);
  if (x >= 7 && x <= w - 7) return row(2, 9, 6);
  if (x >= w - 6 && x <= w) return row(3, 4, 5);
  return 0;
}

// A left or top edge outside the view moves the rectangle inward and keeps its size; a right or
// bottom edge outside the view is cut, which shrinks the rectangle.
static QRect ClampInto(QRect r, const QRect& v) {
  if (r.left() < v.left()) r.moveLeft(v.left());
  if (r.top() < v.top()) r.moveTop(v.top());
  if (r.right() > v.right()) r.setRight(v.right());
  if (r.bottom() > v.bottom()) r.setBottom(v.bottom());
  return r;
}

// x and y are the pointer's position relative to the rectangle's top-left. Top and left edges move
// by that offset only while more than kCropMinSize would remain. Right and bottom edges set the
// width or height to x or y, never less than kCropMinSize.
QRect CropDrag(QRect r, int zone, int x, int y, int oldX, int oldY, const QRect& video) {
  const int m = kCropMinSize;
  r = ClampInto(r, video);
  const int W = r.width(), H = r.height();
  auto topPart = [&] {
    if (H - y > m) r.setTop(r.top() + y);
  };
  auto leftPart = [&] {
    if (W - x > m) r.setLeft(r.left() + x);
  };
  switch (zone) {
    case 9: {
      const int nl = r.left() + x - oldX, nt = r.top() + y - oldY;
      // Zone 9 moves the whole rectangle by the pointer's change since oldX/oldY. The max pins a
      // rectangle wider or taller than the video to the video's left or top.
      r.moveLeft(std::clamp(nl, video.left(), std::max(video.left(), video.right() + 1 - W)));
      r.moveTop(std::clamp(nt, video.top(), std::max(video.top(), video.bottom() + 1 - H)));
      return r;
    }
    case 1:
      topPart();
      leftPart();
      break;
    case 2: topPart(); break;
    case 3:
      topPart();
      r.setWidth(std::max(x, m));
      break;
    case 4: r.setWidth(std::max(x, m)); break;
    case 5:
      r.setHeight(std::max(y, m));
      r.setWidth(std::max(x, m));
      break;
    case 6: r.setHeight(std::max(y, m)); break;
    case 7:
      leftPart();
      r.setHeight(std::max(y, m));
      break;
    case 8: leftPart(); break;
    default: break;
  }
  return ClampInto(r, video);
}

// Maps crop margins in video pixels onto the screen rectangle. For a 1920-wide video shown 960
// wide with left=right=200, the rectangle starts 100 px in and is (1920-400)*960/1920 = 760 px
// wide. The 64-bit products keep large sizes from overflowing.
QRect CropScreenRect(const QRect& video, int videoW, int videoH, int top, int bottom, int left, int right) {
  if (videoW <= 0 || videoH <= 0) return video;
  const int64_t sw = video.width(), sh = video.height();
  return QRect(video.left() + int(sw * left / videoW), video.top() + int(sh * top / videoH),
               int(std::max<int64_t>(0, (int64_t(videoW) - left - right) * sw / videoW)),
               int(std::max<int64_t>(0, (int64_t(videoH) - top - bottom) * sh / videoH)));
}

TCropEdges TurnedCropEdges(const TCropEdges& f, int rotation) {
  if (rotation == 1) return {f.Left, f.Right, f.Bottom, f.Top};  // the file's left is on top
  if (rotation == 2) return {f.Right, f.Left, f.Top, f.Bottom};  // its top is on the left
  // Rotation values other than 1 and 2 return the edges unchanged.
  return f;
}

TCropEdges FileCropEdges(const TCropEdges& t, int rotation) {
  if (rotation == 1) return {t.Right, t.Left, t.Top, t.Bottom};
  if (rotation == 2) return {t.Left, t.Right, t.Bottom, t.Top};
  return t;
}

TCropEdges FlippedCropEdges(TCropEdges e, bool vertical, bool mirror) {
  // Each swap undoes itself, so flipping twice restores the edges.
  if (vertical) std::swap(e.Top, e.Bottom);
  if (mirror) std::swap(e.Left, e.Right);
  return e;
}

void AdjustPlane(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int width, int rows,
                 int brightness, int contrast) {
  // gain is 16.16 fixed point: contrast 0 gives 65536 (×1), 100 gives ×2 and -100 gives 0. With
  // contrast 0, brightness 30 gives an offset of 332-128-128 = +76 and brightness 60 gives +152.
  const int gain = ((contrast + 100) << 16) / 100;
  const int offset = (brightness + 100) * 511 / 200 - 128 - (gain >> 9);
  for (int r = 0; r < rows; ++r) {
    const uint8_t* s = src + int64_t(r) * srcStride;
    uint8_t* d = dst + int64_t(r) * dstStride;
    // Each result is clamped to 0..255. Row offsets are computed in 64 bits so large strides
    // cannot overflow.
    for (int c = 0; c < width; ++c) d[c] = uint8_t(std::clamp(((s[c] * gain) >> 16) + offset, 0, 255));
  }
}

void AdjustPlaneInPlace(uint8_t* data, int stride, int width, int rows, int brightness, int contrast) {
  // Source and destination are the same buffer. Each byte is read before it is written within the
  // same step, so the in-place pass gives the same result as a copy.
  AdjustPlane(data, stride, data, stride, width, rows, brightness, contrast);
}

// For example, a width of 1200 gives 10, 800 gives 8, 700 gives 6 and 600 gives 4.
int CropHandleSize(int width) { return width > 1000 ? 10 : width >= 800 ? 8 : width > 600 ? 6 : 4; }

void ShadeCrop(uint8_t* luma, int stride, int width, int height, const QRect& r) {
  // R and B lie one past the rectangle, and an empty rectangle leaves the picture untouched.
  const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
  if (!(L < R && T < B)) return;
  // Columns c0..c1-1 of rows r0..r1-1, clipped to the picture.
  auto band = [&](int c0, int r0, int c1, int r1, int brightness) {
    c0 = std::max(c0, 0), r0 = std::max(r0, 0), c1 = std::min(c1, width), r1 = std::min(r1, height);
    if (c0 >= c1 || r0 >= r1) return;
    AdjustPlaneInPlace(luma + int64_t(r0) * stride + c0, stride, c1 - c0, r1 - r0, brightness, 0);
  };
  // Outside the crop is lightened at brightness 30 (+76), a 3 px frame just inside it at 60, and
  // the eight handles at 70. The centre handle is skipped. band clips to the picture, so handles
  // that fall off it draw nothing.
  band(0, 0, width, T, 30);
  band(0, T, L, height, 30);
  band(L, B, width, height, 30);
  band(R, T, width, B, 30);
  band(L, T, R, T + 3, 60);
  band(L, T + 3, L + 3, B, 60);
  band(L + 3, B - 3, R, B, 60);
  band(R - 3, T + 3, R, B - 3, 60);
  const int m = CropHandleSize(width);
  // The middle handles are offset by a fixed 6 px whatever the handle size m.
  const int mid = L + (R - L) / 2 - 6, centre = T + (B - T) / 2 - 6;
  const int xs[3] = {L + 3, mid, R - m - 3}, ys[3] = {T + 3, centre, B - m - 3};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!(i == 1 && j == 1)) band(xs[i], ys[j], xs[i] + m, ys[j] + m, 70);
}

}  // namespace zentor
