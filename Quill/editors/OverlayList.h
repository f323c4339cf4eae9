#pragma once
// The slide editor's text and picture overlay lists without their widgets:
// the rows of a list string (caption, tick, stored item), the selection and
// its drawn index, and the values of one stored item as the editor's
// controls show them. The string is read and written through the
// compositor's overlay string format (Quill/render/overlaystrings.h).
//
// Row 0 is the top of the list and the LAST item of the string: the string
// holds the rows from the last to the first, and the renderer draws them in
// string order, so row 0 lies over the others.
#include <QList>
#include <QString>

#include "Quill/render/overlaystrings.h"
#include "platform/base/color.h"

namespace quill {

struct TOverlayRow {
  QString Caption;  // the text, or the picture's file name
  bool Ticked = true;  // drawn
  QString Item;  // payload "|&|" fields, as stored
};

class TOverlayList {
 public:
  explicit TOverlayList(bool pictures) : pictures_(pictures) {}

  // Rows from a list string; the first ticked row is selected (none when
  // nothing is ticked).
  void Load(const QString& overlays);
  QString String() const;

  int Count() const { return int(rows_.size()); }
  const TOverlayRow& Row(int row) const { return rows_[row]; }
  int Selected() const { return selected_; }
  void Select(int row) { selected_ = row >= 0 && row < Count() ? row : -1; }
  // The selected row among the ticked rows in string order (the renderer's
  // numbering); -1 when nothing or an unticked row is selected.
  int DrawnIndex() const;
  bool AnyTicked() const;

  // A ticked row at the top, selected.
  void Insert(const QString& item);
  // Removes the row; the selection is cleared.
  void Remove(int row);
  // Swaps the row with its neighbour up (-1) or down (+1); the selection
  // moves with it. False at the ends.
  bool Move(int row, int delta);
  void SetTicked(int row, bool ticked);
  // The row's stored item (its caption follows).
  void SetItem(int row, const QString& item);

  // The caption of a stored item: the text, or the picture's file name
  // (Windows paths too).
  QString CaptionOf(const QString& item) const;

 private:
  bool pictures_;
  QList<TOverlayRow> rows_;
  int selected_ = -1;
};

// The message for a text or file name holding "|%|" or "|&|", which the
// list string cannot store.
QString OverlaySeparatorRefusal();

// The payload of a stored item (before its "|&|").
QString OverlayPayload(const QString& item);

// A text overlay as the text tab's controls hold it.
struct TTextValues {
  QString Text;
  double Left = 10, Top = 10;
  QString FontName;
  double FontSize = 40;
  int StrokeCount = 3;
  nv::TColor FromColor = 65280, ToColor = 65535;
  int FontStyle = 1, GradientDirection = 0, Alpha = 100, TextDirection = 0, Rotate = 0;
  bool BgEnabled = false;
  nv::TColor BgColor = 0;
  int BgStrokeCount = 4, BgAlpha = 50;
};

// Reads a stored text item into v. The item may end after GradientDirection
// (Alpha 100), Alpha, TextDirection (Rotate 0) or Rotate (the background
// stays as v had it); fields the item does not hold keep v's values, a
// field that is not a number takes its default, and numbers are clamped to
// their controls' ranges.
void ReadTextValues(const QString& item, TTextValues& v);
// The stored item with all 16 fields (positions and sizes as whole numbers).
QString WriteTextValues(const TTextValues& v);

// A picture overlay as the picture tabs' controls hold it.
struct TPictureValues {
  QString FileName;
  double Left = 10, Top = 10;
  int HPercent = 100, VPercent = 100, Alpha = 100, Rotate = 0, Flip = 0, Shape = 0, FrameWidth = 0;
  nv::TColor FrameColor = 16777215;
};

// Reads a stored picture item of 4, 5, 7 or 10 fields into v: four fields
// take opacity 100, no turn, no flip, the tab's shape and frame width and a
// white frame; five read the opacity, seven also the turn and the flip; the
// rest keep v's values. A field that is not a number takes its default.
void ReadPictureValues(const QString& item, TPictureValues& v, int tabShape, int tabFrameWidth);
QString WritePictureValues(const TPictureValues& v);

// The shape and frame width a new or empty selection takes: the ellipse
// with a 6-pixel frame on the picture-in-picture tab, else the plain square.
inline int TabShape(bool pictureInPicture) { return pictureInPicture ? 1 : 0; }
inline int TabFrameWidth(bool pictureInPicture) { return pictureInPicture ? 6 : 0; }

// The next position of an added overlay: 5 % of the picture further on,
// back to 5 % once that would reach 95 %.
double NextOverlayPosition(double current, int pictureSide);

}  // namespace quill
