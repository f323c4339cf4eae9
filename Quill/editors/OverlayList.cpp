/*
 * Reads and writes the slide editor's overlay list strings and the stored items inside them.
 * Fields splits the part of an item after its payload marker into '&'-separated fields and parses
 * each one with a fallback value and a clamp. ReadTextValues and ReadPictureValues build on
 * Fields, and WriteTextValues and WritePictureValues join the fields back in the same order.
 * TOverlayList keeps its rows in the reverse of string order: Load prepends each item and String
 * walks the rows backwards, so the order survives a Load followed by a String.
 */
#include "Quill/editors/OverlayList.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <utility>

#include "Quill/render/overlaystrings.h"

namespace quill {

namespace {

// Fields of a stored item, read one by one with their defaults.
class Fields {
 public:
  // With no marker the item has no fields, so every getter returns its default. QStringList::value
  // gives an empty string for an index past the end, and that fails the number parse in the same
  // way.
  explicit Fields(const QString& item) {
    const qsizetype at = item.indexOf(kOverlayPayloadEnd);
    if (at >= 0) fields_ = item.mid(at + kOverlayPayloadEnd.size()).split(u'&');
  }
  int Count() const { return int(fields_.size()); }
  QString Raw(int i) const { return fields_.value(i); }
  int Int(int i, int def) const {
    bool ok = false;
    const int v = fields_.value(i).trimmed().toInt(&ok);
    return ok ? v : def;
  }
  // A number the editor's control can hold: clamped to its range.
  int Int(int i, int def, TRange r) const { return std::clamp(Int(i, def), r.Min, r.Max); }
  double Number(int i, double def, TRange r) const {
    bool ok = false;
    const double v = fields_.value(i).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return def;
    return std::clamp(v, double(r.Min), double(r.Max));
  }
  nv::TColor Color(int i, nv::TColor def) const {
    bool ok = false;
    const qlonglong v = fields_.value(i).trimmed().toLongLong(&ok);
    // The number is cut to its low 32 bits, so -1 becomes 0xFFFFFFFF and larger values wrap.
    return ok ? nv::TColor(uint32_t(uint64_t(v))) : def;
  }

 private:
  QStringList fields_;
};

// Truncates toward zero: 12.9 writes "12" and -3.7 writes "-3".
QString Whole(double v) { return QString::number(qint64(std::trunc(v))); }

}  // namespace

QString OverlaySeparatorRefusal() {
  return QStringLiteral("文字和文件名中不能含有“|%|”或“|&|”，请修改后再添加。");
}

// An item without the marker is all payload.
QString OverlayPayload(const QString& item) {
  const qsizetype at = item.indexOf(kOverlayPayloadEnd);
  return at < 0 ? item : item.left(at);
}

QString TOverlayList::CaptionOf(const QString& item) const {
  const QString payload = OverlayPayload(item);
  if (!pictures_) return payload;
  // lastIndexOf gives -1 when there is no separator, so mid(0) keeps the whole name. For example,
  // "C:\pics\a.jpg" gives "a.jpg".
  const qsizetype slash = std::max(payload.lastIndexOf(u'/'), payload.lastIndexOf(u'\\'));
  return payload.mid(slash + 1);
}

void TOverlayList::Load(const QString& overlays) {
  rows_.clear();
  selected_ = -1;
  // For example, "|%|1&Hi|&|10&20" is ticked and has the stored item "Hi|&|10&20". Prepending puts
  // the last item of the string at row 0.
  for (const QString& text : SplitOverlayItems(overlays)) {
    // "|%|" flag "&" stored item
    const QString item = text.mid(5);
    rows_.prepend({CaptionOf(item), text.mid(3, 1) == u"1", item});
  }
  for (int i = 0; i < Count() && selected_ < 0; ++i)
    if (rows_[i].Ticked) selected_ = i;
}

QString TOverlayList::String() const {
  QString out;
  // Walks the rows from the bottom so that string order comes back: rows [C, B, A] write A, B, C.
  for (int i = Count() - 1; i >= 0; --i)
    out += kOverlayHeadText + QChar(rows_[i].Ticked ? u'1' : u'0') + QChar(u'&') + rows_[i].Item;
  return out;
}

int TOverlayList::DrawnIndex() const {
  if (selected_ < 0 || !rows_[selected_].Ticked) return -1;
  int n = 0;
  // Counts the ticked rows from the selection down to the last row, which are the selection and
  // the rows before it in the string. Rows [ticked, unticked, ticked, ticked] with row 2 selected
  // give n = 2, so the index is 1, since row 3 is drawn first.
  for (int i = selected_; i < Count(); ++i) n += rows_[i].Ticked ? 1 : 0;
  return n - 1;
}

bool TOverlayList::AnyTicked() const {
  for (const TOverlayRow& r : rows_)
    if (r.Ticked) return true;
  return false;
}

void TOverlayList::Insert(const QString& item) {
  rows_.prepend({CaptionOf(item), true, item});
  selected_ = 0;
}

void TOverlayList::Remove(int row) {
  if (row < 0 || row >= Count()) return;
  rows_.removeAt(row);
  // Any removal clears the selection, even when the removed row was not the selected one.
  selected_ = -1;
}

bool TOverlayList::Move(int row, int delta) {
  const int to = row + delta;
  if (row < 0 || row >= Count() || to < 0 || to >= Count()) return false;
  std::swap(rows_[row], rows_[to]);
  // When one of the swapped rows is the selection, the selected index follows that row.
  if (selected_ == row) selected_ = to;
  else if (selected_ == to) selected_ = row;
  return true;
}

void TOverlayList::SetTicked(int row, bool ticked) {
  if (row >= 0 && row < Count()) rows_[row].Ticked = ticked;
}

void TOverlayList::SetItem(int row, const QString& item) {
  if (row < 0 || row >= Count()) return;
  rows_[row].Item = item;
  rows_[row].Caption = CaptionOf(item);
}

void ReadTextValues(const QString& item, TTextValues& v) {
  const Fields f(item);
  const int n = f.Count();
  v.Text = OverlayPayload(item);
  const TTextValues d;  // the defaults
  // Left, top and font size are clamped doubles. The font name is taken raw.
  if (n > 0) v.Left = f.Number(0, d.Left, kOverlayPositionRange);
  if (n > 1) v.Top = f.Number(1, d.Top, kOverlayPositionRange);
  if (n > 2) v.FontName = f.Raw(2);
  if (n > 3) v.FontSize = f.Number(3, d.FontSize, kFontSizeRange);
  if (n > 4) v.StrokeCount = f.Int(4, d.StrokeCount, kStrokeRange);
  if (n > 5) v.FromColor = f.Color(5, d.FromColor);
  if (n > 6) v.ToColor = f.Color(6, d.ToColor);
  if (n > 7) v.FontStyle = f.Int(7, d.FontStyle);
  if (n > 8) v.GradientDirection = f.Int(8, d.GradientDirection);
  // An item with fewer than ten fields takes full opacity instead of keeping v's Alpha.
  v.Alpha = n > 9 ? f.Int(9, d.Alpha, kPercentRange) : 100;
  if (n > 10) v.TextDirection = f.Int(10, d.TextDirection);
  if (n > 11) v.Rotate = f.Int(11, d.Rotate, kTurnRange);
  else if (n == 11) v.Rotate = 0;
  // The four background fields are read only as a full set. An item of 12 to 15 fields leaves them
  // as v had them.
  if (n >= 16) {
    v.BgEnabled = f.Raw(12) == u"1";
    v.BgColor = f.Color(13, d.BgColor);
    v.BgStrokeCount = f.Int(14, d.BgStrokeCount, kStrokeRange);
    v.BgAlpha = f.Int(15, d.BgAlpha, kPercentRange);
  }
}

QString WriteTextValues(const TTextValues& v) {
  const QStringList fields = {Whole(v.Left),
                              Whole(v.Top),
                              v.FontName,
                              Whole(v.FontSize),
                              QString::number(v.StrokeCount),
                              QString::number(v.FromColor),
                              QString::number(v.ToColor),
                              QString::number(v.FontStyle),
                              QString::number(v.GradientDirection),
                              QString::number(v.Alpha),
                              QString::number(v.TextDirection),
                              QString::number(v.Rotate),
                              v.BgEnabled ? QStringLiteral("1") : QStringLiteral("0"),
                              QString::number(v.BgColor),
                              QString::number(v.BgStrokeCount),
                              QString::number(v.BgAlpha)};
  return v.Text + kOverlayPayloadEnd + fields.join(u'&');
}

void ReadPictureValues(const QString& item, TPictureValues& v, int tabShape, int tabFrameWidth) {
  const Fields f(item);
  const int n = f.Count();
  v.FileName = OverlayPayload(item);
  // These four fields are read whatever n is, so an item with no fields gets 10, 10, 100 and 100.
  v.Left = f.Number(0, 10, kOverlayPositionRange);
  v.Top = f.Number(1, 10, kOverlayPositionRange);
  v.HPercent = f.Int(2, 100, kStretchRange);
  v.VPercent = f.Int(3, 100, kStretchRange);
  // With four or fewer fields, the tab's shape and frame width and the fixed defaults replace v's
  // values.
  if (n <= 4) {
    v.Alpha = 100;
    v.Rotate = 0;
    v.Flip = 0;
    v.Shape = tabShape;
    v.FrameWidth = tabFrameWidth;
    v.FrameColor = 16777215;
    return;
  }
  v.Alpha = f.Int(4, 100, kPercentRange);
  if (n > 5) v.Rotate = f.Int(5, 0, kTurnRange);
  // Flip and shape are not clamped to any range.
  if (n > 6) v.Flip = f.Int(6, 0);
  if (n > 7) v.Shape = f.Int(7, 0);
  if (n > 8) v.FrameWidth = f.Int(8, 0, kFrameWidthRange);
  if (n > 9) v.FrameColor = f.Color(9, 16777215);
}

QString WritePictureValues(const TPictureValues& v) {
  const QStringList fields = {Whole(v.Left),
                              Whole(v.Top),
                              QString::number(v.HPercent),
                              QString::number(v.VPercent),
                              QString::number(v.Alpha),
                              QString::number(v.Rotate),
                              QString::number(v.Flip),
                              QString::number(v.Shape),
                              QString::number(v.FrameWidth),
                              QString::number(v.FrameColor)};
  return v.FileName + kOverlayPayloadEnd + fields.join(u'&');
}

double NextOverlayPosition(double current, int pictureSide) {
  const double step = 0.05 * pictureSide;
  // For example, with side 1000 the step is 50: 880 moves to 930, while 900 would reach 950, which
  // is not below 95 %, so it returns 50.
  return 0.95 * pictureSide > current + step ? current + step : step;
}

}  // namespace quill
