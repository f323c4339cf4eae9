/*
 * Pure arithmetic for the crop editor: placing the preview panel, the crop box in preview pixels
 * with its eight handles, resize and move steps, box-to-value conversion through the preview
 * scale, the mapping of a turned picture's crop onto the file, the show-mode list against a
 * slide's motion fields, and seconds against microseconds. No function keeps state; ResizeCropBox
 * and MoveCropBox change the box they are given in place, the others answer new values. Values
 * from CropValuesFromBox are in the turned picture's frame, which CropToSource maps to the
 * unturned file.
 */
#include "Quill/editors/CropGeometry.h"

#include <algorithm>
#include <cmath>

namespace quill {

// Negative values round up: 2.5 gives 3, but -2.7 gives -2.
int RoundHalf(double v) { return int(std::trunc(v + 0.5)); }

namespace {

// Rounds toward zero to an even number: 7 gives 6, -7 gives -6.
int Even(int v) { return (v / 2) * 2; }

// Working picture height / width; a square when the picture is unknown.
double PictureRatio(QSize p) {
  // Height over width, the inverse of the output rate's width over height.
  return p.width() > 0 && p.height() > 0 ? double(p.height()) / p.width() : 1.0;
}

}  // namespace

QRect PreviewPanelRect(QSize picture, QSize area) {
  const int W = picture.width(), H = picture.height(), CW = area.width(), CH = area.height();
  // Non-positive sizes fill the area; a negative area is clamped to 0.
  if (W <= 0 || H <= 0 || CW <= 0 || CH <= 0) return QRect(0, 0, std::max(CW, 0), std::max(CH, 0));
  if (W <= CW && H <= CH) return QRect((CW - W) / 2, (CH - H) / 2, W, H);
  // Wider than the area: full width, height cut by d. Picture 800x400 in 300x300 gives d =
  // trunc(300.5 - 150) = 150 and rect (0, 75, 300, 150).
  if (double(W) / H >= double(CW) / CH) {
    const int d = int(std::trunc(CH + 0.5 - double(CW) * H / W));
    return QRect(0, d / 2, CW, CH - d);
  }
  const int d = int(std::trunc(CW + 0.5 - double(CH) * W / H));
  return QRect(d / 2, 0, CW - d, CH);
}

std::array<QPoint, 8> FramePoints(const TCropBox& b) {
  const int mx = b.L + (b.R - b.L) / 2, my = b.T + (b.B - b.T) / 2;
  return {QPoint(b.L, b.T), QPoint(b.L, my), QPoint(b.L, b.B), QPoint(mx, b.B),
          QPoint(b.R, b.B), QPoint(b.R, my), QPoint(b.R, b.T), QPoint(mx, b.T)};
}

int HandleAt(const TCropBox& box, QPoint p) {
  const auto points = FramePoints(box);
  for (int i = 0; i < 8; ++i) {
    const QPoint c = points[size_t(i)];
    // The hit square spans centre - 3 to centre + 2 inclusive on each axis; the first handle in
    // FramePoints' order wins.
    if (p.x() >= c.x() - 3 && p.x() < c.x() - 3 + kHandleHit && p.y() >= c.y() - 3 &&
        p.y() < c.y() - 3 + kHandleHit)
      return i;
  }
  return -1;
}

QPoint ResizeCropBox(TCropBox& b, int handle, int dx, int dy, const TCropDrag& d) {
  QPoint taken(dx, dy);
  const int W0 = d.Picture.width(), H0 = d.Picture.height();
  // The lock uses the working picture's aspect, not the output rate, whatever the mode.
  if (d.AspectLock) {
    const double k = PictureRatio(d.Picture);
    // dy / k as dy * width / height, in integers before the division.
    const int dxFromDy = H0 > 0 ? RoundHalf(double(int64_t(dy) * W0) / H0) : dy;
    const int dyFromDx = RoundHalf(dx * k);
    // Handles 0, 1, 2, 4 and 5 are driven by dx, handles 3, 6 and 7 by dy. In cases 1, 2, 6 and 7
    // the derived edge is subtracted, so dragging the left edge outward (dx < 0) grows the bottom.
    switch (handle) {
      case 0:
        b.L += dx;
        b.T += dyFromDx;
        taken = {dx, dyFromDx};
        break;
      case 1:
      case 2:
        b.L += dx;
        b.B -= dyFromDx;
        taken = {dx, dyFromDx};
        break;
      case 3:
        b.R += dxFromDy;
        b.B += dy;
        taken = {dxFromDy, dy};
        break;
      case 4:
      case 5:
        b.R += dx;
        b.B += dyFromDx;
        taken = {dx, dyFromDx};
        break;
      case 6:
      case 7:
        b.R -= dxFromDy;
        b.T += dy;
        taken = {dxFromDy, dy};
        break;
      default: return {0, 0};
    }
  } else if (d.Mode == cmSquare) {
    // One coordinate drives both edges, so width and height change by the same amount: handle 4
    // with dx = 5 moves R and B by 5.
    switch (handle) {
      case 0:
        b.L += dx;
        b.T += dx;
        break;
      case 1:
      case 2:
        b.L += dx;
        b.B -= dx;
        break;
      case 3:
        b.R += dy;
        b.B += dy;
        break;
      case 4:
      case 5:
        b.R += dx;
        b.B += dx;
        break;
      case 6:
        b.R += dx;
        b.T -= dx;
        break;
      case 7:
        b.T += dy;
        b.R -= dy;
        break;
      default: return {0, 0};
    }
  } else if (d.Mode == cmOutputAspect || d.Mode == cmPictureAspect) {
    // Height follows width (width follows height for the middle of the top
    // and bottom edges) at the mode's aspect.
    const double hPerW = d.Mode == cmOutputAspect
                             ? (d.OutputRate > 0 ? 1.0 / d.OutputRate : PictureRatio(d.Picture))
                             : PictureRatio(d.Picture);
    // At OutputRate 16/9, hPerW is 0.5625, so a box 160 wide gets B = T + 90.
    switch (handle) {
      case 0:
      case 1:
      case 2:
        b.L += dx;
        b.B = b.T + RoundHalf(b.Width() * hPerW);
        break;
      case 4:
      case 5:
      case 6:
        b.R += dx;
        b.B = b.T + RoundHalf(b.Width() * hPerW);
        break;
      case 3:
        b.B += dy;
        b.R = b.L + RoundHalf(b.Height() / hPerW);
        break;
      case 7:
        b.T += dy;
        b.R = b.L + RoundHalf(b.Height() / hPerW);
        break;
      default: return {0, 0};
    }
  } else {
    // Free mode: each handle moves only its own edges.
    switch (handle) {
      case 0:
        b.L += dx;
        b.T += dy;
        break;
      case 1: b.L += dx; break;
      case 2:
        b.L += dx;
        b.B += dy;
        break;
      case 3: b.B += dy; break;
      case 4:
        b.R += dx;
        b.B += dy;
        break;
      case 5: b.R += dx; break;
      case 6:
        b.R += dx;
        b.T += dy;
        break;
      case 7: b.T += dy; break;
      default: return {0, 0};
    }
  }

  // The minimum size, kept on the side the handle moves.
  const int m = kMinCropBox;
  // Handles 0, 1 and 7 push the top and left back, 2 the left, 6 the top; the rest grow the bottom
  // and right.
  switch (handle) {
    case 0:
    case 1:
    case 7:
      if (b.T + m > b.B) b.T = b.B - m;
      if (b.L + m > b.R) b.L = b.R - m;
      break;
    case 2:
      if (b.Height() < m) b.B = b.T + m;
      if (b.Width() < m) b.L = b.R - m;
      break;
    case 6:
      if (b.Height() < m) b.T = b.B - m;
      if (b.Width() < m) b.R = b.L + m;
      break;
    default:
      if (b.Height() < m) b.B = b.T + m;
      if (b.Width() < m) b.R = b.L + m;
      break;
  }
  // Clamped to the preview's top-left after the minimum is enforced.
  b.L = std::max(b.L, 0);
  b.T = std::max(b.T, 0);

  const int PW = d.Preview.width(), PH = d.Preview.height();
  // The lock overrides square mode, so squareness is enforced only without it.
  const bool square = d.Mode == cmSquare && !d.AspectLock;
  const auto fitBottom = [&] {
    if (b.B > PH) b.B = PH;
    else if (square && b.Width() < b.Height()) b.B = b.T + b.Width();
  };
  fitBottom();
  // A square 100 wide at L = 250 in a 300-wide preview has R cut to 300, and fitBottom then trims
  // B to T + 50.
  if (b.R > PW) b.R = PW;
  else if (square && b.Height() < b.Width()) b.R = b.L + b.Height();
  // A square clipped at the right edge takes its height down with it.
  if (square) fitBottom();
  // The answer is the step before clamping, even when the clamps changed the box.
  return taken;
}

void MoveCropBox(TCropBox& b, int dx, int dy, QSize preview) {
  const int w = b.Width(), h = b.Height();
  b.L += dx;
  b.T += dy;
  // Overflow right and bottom is pulled back first and then left and top are clamped at 0, so a
  // box larger than the preview sits at 0 and overhangs right and bottom.
  if (b.L + w > preview.width()) b.L = preview.width() - w;
  if (b.T + h > preview.height()) b.T = preview.height() - h;
  b.L = std::max(b.L, 0);
  b.T = std::max(b.T, 0);
  b.R = b.L + w;
  b.B = b.T + h;
}

void InitCropFrame(int mode, QSize preview, QSize picture, double a, double scale, TCropBox* box,
                   TCropValues* v) {
  const int PW = preview.width(), PH = preview.height();
  const double W0 = picture.width(), H0 = picture.height();
  // A rate of 0 or less falls back to the picture's width over height.
  if (a <= 0) a = H0 > 0 ? W0 / H0 : 1.0;
  if (mode == cmSquare) {
    *box = PW >= PH ? TCropBox{(PW - PH) / 2, 0, (PW - PH) / 2 + PH, PH}
                    : TCropBox{0, (PH - PW) / 2, PW, (PH - PW) / 2 + PW};
    *v = H0 < W0 ? TCropValues{(W0 - H0) / 2, 0, H0, H0} : TCropValues{0, (H0 - W0) / 2, W0, W0};
  } else if (mode == cmOutputAspect) {
    // Preview 400x200 at a = 1.5: w = 300, left = 50, box {50, 0, 350, 200}; a 1200x600 picture
    // gets {150, 0, 900, 600}.
    if (PH > 0 && double(PW) / PH >= a) {
      const int w = RoundHalf(PH * a), left = (PW - w) / 2;
      *box = {left, 0, left + Even(w), Even(PH)};
      const double w0 = RoundHalf(H0 * a);
      *v = {(W0 - w0) / 2, 0, w0, H0};
    } else {
      const int h = RoundHalf(PW / a), top = (PH - h) / 2;
      *box = {0, top, Even(PW), top + Even(h)};
      const double h0 = RoundHalf(W0 / a);
      *v = {0, (H0 - h0) / 2, W0, h0};
    }
  } else {
    // Picture-aspect and free modes start from a 10% margin and an 80% box; the position goes
    // through the scale, the size is 80% of the picture.
    const int left = RoundHalf(0.1 * PW), top = RoundHalf(0.1 * PH);
    *box = {left, top, left + Even(RoundHalf(0.8 * PW)), top + Even(RoundHalf(0.8 * PH))};
    *v = {left * scale, top * scale, 0.8 * W0, 0.8 * H0};
  }
}

TCropValues KeepCropOnPicture(const TCropValues& v, QSize picture) {
  if (picture.isEmpty()) return v;
  TCropValues out = v;
  // Size first, then position: on a picture 100 wide, X = 80 and W = 50 keep W and move X to 50.
  out.W = std::clamp(v.W, 0.0, double(picture.width()));
  out.H = std::clamp(v.H, 0.0, double(picture.height()));
  out.X = std::clamp(v.X, 0.0, picture.width() - out.W);
  out.Y = std::clamp(v.Y, 0.0, picture.height() - out.H);
  return out;
}

TCropBox CropBoxFromValues(const TCropValues& v, double scale) {
  if (scale <= 0) return {};
  // Right and bottom are the rounded left plus the rounded size, so the width is exactly
  // RoundHalf(W / scale).
  const int l = RoundHalf(v.X / scale), t = RoundHalf(v.Y / scale);
  return {l, t, l + RoundHalf(v.W / scale), t + RoundHalf(v.H / scale)};
}

TCropValues CropValuesFromBox(const TCropBox& b, double scale) {
  return {b.L * scale, b.T * scale, b.Width() * scale, b.Height() * scale};
}

// Turning clockwise by 90 puts source (x, y) at shown (Hs - 1 - y, x); by
// 270 at (y, Ws - 1 - x).
TCropValues CropToSource(const TCropValues& s, int rotation, QSize source) {
  const double Ws = source.width(), Hs = source.height();
  switch (rotation) {
    // Source 400x300 turned by 90 and shown crop {0, 0, 100, 50} give {0, 200, 50, 100}.
    case 90: return {s.Y, Hs - s.X - s.W, s.H, s.W};
    case 180: return {Ws - s.W - s.X, Hs - s.H - s.Y, s.W, s.H};
    case 270: return {Ws - s.Y - s.H, s.X, s.H, s.W};
    default: return s;
  }
}

TCropValues CropFromSource(const TCropValues& c, int rotation, QSize source) {
  const double Ws = source.width(), Hs = source.height();
  switch (rotation) {
    // The exact inverse of CropToSource for each angle: feeding one's answer to the other gives
    // back the input.
    case 90: return {Hs - c.Y - c.H, c.X, c.H, c.W};
    case 180: return {Ws - c.W - c.X, Hs - c.H - c.Y, c.W, c.H};
    case 270: return {c.Y, Ws - c.X - c.W, c.H, c.W};
    default: return c;
  }
}

int ShowModeIndex(int pushPullLen, int lenDirection) {
  switch (pushPullLen) {
    // Record value 1 maps to 10-18, 2 to 1-9, 3 to 19-26; pan's direction starts at 1, so (3, 0)
    // gives 19.
    case 1: return 10 + std::clamp(lenDirection, 0, 8);
    case 2: return 1 + std::clamp(lenDirection, 0, 8);
    case 3: return 18 + std::clamp(lenDirection, 1, 8);
    default: return 0;
  }
}

void ShowModeToRecord(int index, uint8_t& pushPullLen, uint8_t& lenDirection) {
  // Out-of-range indexes are clamped, so ShowModeIndex of the written fields gives back the
  // clamped index, e.g. 19 writes (3, 1).
  index = std::clamp(index, 0, kShowModeCount - 1);
  if (index == 0) {
    pushPullLen = 0;
  } else if (index <= 9) {
    pushPullLen = 2;
    lenDirection = uint8_t(index - 1);
  } else if (index <= 18) {
    pushPullLen = 1;
    lenDirection = uint8_t(index - 10);
  } else {
    pushPullLen = 3;
    lenDirection = uint8_t(index - 18);
  }
}

// Rounded to the nearest microsecond, half away from zero: 1.5 s gives 1500000.
int64_t SecondsToMicro(double seconds) { return std::llround(seconds * 1000000.0); }
// The reverse is exact division with no rounding.
double MicroToSeconds(int64_t micro) { return micro / 1000000.0; }

}  // namespace quill
