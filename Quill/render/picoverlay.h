#pragma once
// The picture overlay renderer: the drawn items of a picture overlay list
// string, each picture loaded from its file, scaled by its percentages,
// mirrored, turned about its centre, clipped to one of nine shapes, framed
// and blended at its opacity. Positions and sizes are pixels of the
// full-size picture; Scale (full-size pixels per target pixel) shrinks them
// for a preview.
//
// All inputs and outputs pass through the parameters; the renderer runs on
// its caller's thread and draws only through the painter it is given.
#include <QImage>
#include <QPainterPath>
#include <QString>

#include "Quill/render/overlaycommon.h"
#include "Quill/render/overlaystrings.h"
#include "platform/gfx/bitmap.h"

class QPainter;

namespace quill {

// The editor's selected picture, filled when that item is drawn (also while
// it is hidden for dragging).
struct TPictureSelection {
  int SourceWidth = 0, SourceHeight = 0;  // the picture's own size
  nv::TRect PictureBox;  // unrotated drawn rectangle, target pixels
  nv::TRect BoundingBox;  // around the turned picture, target pixels
};

// The shapes of the editor's list, in its order.
enum TOverlayShape {
  osRectangle,  // "方形"
  osEllipse,  // "椭圆形"
  osCircle,  // "圆形"
  osStar,  // "星形"
  osPentagon,  // "五边形"
  osHexagon,  // "六边形"
  osDiamond,  // "菱形"
  osTrapezoid,  // "梯形"
  osParallelogram,  // "平行四边形"
};
// The outline of `shape` in the drawn rectangle (l, t, w, h); its fill is
// the clip of the picture. Values outside the list give the rectangle.
QPainterPath OverlayShapePath(int shape, int l, int t, int w, int h);

// The drawn size of a pictureWidth x pictureHeight picture at full scale.
nv::TPoint OverlayDrawnSize(int pictureWidth, int pictureHeight, int hPercent, int vPercent);

// The drawn items of Pictures in string order. SelectedIndex is the drawn
// index of the editor's selected picture (-1 none); HideSelected leaves out
// its picture and frame. A missing or unreadable file is reported once per
// call and its item skipped; so is an item that cannot be read. The painter
// must be on an opaque picture (MakeOpaque).
void DrawPictureOverlays(QPainter& Target, const QString& Pictures, double Scale = 1.0,
                         int SelectedIndex = -1, bool HideSelected = false,
                         TPictureSelection* Selection = nullptr, const TRenderWarn& warn = {});
// The same on a picture, made opaque first.
void DrawPictureOverlays(QImage& Target, const QString& Pictures, double Scale = 1.0, int SelectedIndex = -1,
                         bool HideSelected = false, TPictureSelection* Selection = nullptr,
                         const TRenderWarn& warn = {});

// One item with its picture already loaded (the output overlays load theirs
// once per run). `hidden` draws neither picture nor frame.
void DrawPictureOverlayItem(QPainter& target, const PictureOverlayItem& item, const QImage& picture,
                            double Scale, bool hidden = false, TPictureSelection* selection = nullptr);

}  // namespace quill
