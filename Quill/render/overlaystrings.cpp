/*
 * Parses and writes overlay list strings. SplitOverlayItems cuts a string at each "|%|", and
 * SplitOverlayItem cuts one item into head, payload and fields. FieldReader turns the
 * "&"-separated fields into whole numbers and colours, writing a message into the caller's error
 * string when a required field fails. The two item readers clamp what they read to the editor's
 * ranges. ReadAll rebuilds the editor's list order by prepending, while ReadDrawn keeps string
 * order and numbers drawn items for the renderers. The writers emit every field, so a written item
 * reads back without falling back to defaults.
 */
#include "Quill/render/overlaystrings.h"

#include <QStringView>
#include <algorithm>
#include <array>

namespace quill {

namespace {

// The head has a fixed length: "|%|1&" and "|%|0&" are 5 characters each, so the payload starts at
// index 5.
constexpr qsizetype kHeadSize = 5;  // "|%|" tick "&"

// clang-format off
constexpr std::array<const char*, 16> kTextFieldNames = {
    "Left", "Top", "FontName", "FontSize", "StrokeCount", "FromColor", "ToColor", "FontStyle",
    "GradientDirection", "Alpha", "TextDirection", "Rotate", "BgEnabled", "BgColor", "BgStrokeCount",
    "BgAlpha"};
// Indexed by field position, for error messages only. The shortest forms each reader checks stay
// inside its table: a text item with 8 fields names index 8, "GradientDirection".
constexpr std::array<const char*, 10> kPictureFieldNames = {
    "Left", "Top", "HPercent", "VPercent", "Alpha", "Rotate", "Flip", "Shape", "FrameWidth", "FrameColor"};
// clang-format on

void Clamp(int& v, TRange r) { v = std::clamp(v, r.Min, r.Max); }
// A size below its control's least is kept down to 0: it draws small or
// nothing, as it always has.
void ClampSize(int& v, TRange r) { v = std::clamp(v, 0, r.Max); }

// Reads the fields of one item in order. A required field must be a whole
// number; an optional one keeps the default it has when it is not.
class FieldReader {
 public:
  // payload_ refers to parts.Payload, so the reader must not outlive the parts it was built from.
  // Fields are split on every "&" with empty parts kept, so "3&&4" has three fields and the middle
  // one is empty.
  FieldReader(const TOverlayItemParts& parts, const char* const* names, QString* error)
      : fields_(parts.Fields.split(u'&')), payload_(parts.Payload), names_(names), error_(error) {}

  int Count() const { return int(fields_.size()); }
  const QString& Raw(int i) const { return fields_[i]; }

  // Fails on empty text and on anything toInt rejects, such as "12px" or a value beyond int. On
  // failure *out is left untouched.
  bool Required(int i, int* out) {
    bool ok = false;
    const int v = fields_[i].toInt(&ok);
    if (!ok) return Fail(i);
    *out = v;
    return true;
  }
  // Colours are read as 64-bit numbers and used as their low 32 bits.
  bool RequiredColor(int i, nv::TColor* out) {
    bool ok = false;
    // Keeping only the low 32 bits makes "-1" and "4294967295" both give 0xFFFFFFFF.
    const qlonglong v = fields_[i].toLongLong(&ok);
    if (!ok) return Fail(i);
    *out = nv::TColor(uint32_t(uint64_t(v)));
    return true;
  }
  // A field of exactly one digit.
  bool RequiredDigit(int i, int* out) {
    // The length is checked before parsing, so "12" or "05" fails here even though each is a
    // number.
    if (fields_[i].size() != 1) return Fail(i);
    return Required(i, out);
  }
  // The first character of the field is the value; the rest is not read.
  bool RequiredFirstDigit(int i, int* out) {
    // For "1abc" the value is 1. An empty field gives an empty first character and fails.
    const QString first = fields_[i].left(1);
    bool ok = false;
    const int v = first.toInt(&ok);
    if (!ok) return Fail(i);
    *out = v;
    return true;
  }
  void Optional(int i, int* out) const {
    // When the field is past the end, empty or not a number, the default already in *out stays.
    if (i >= Count()) return;
    bool ok = false;
    const int v = fields_[i].toInt(&ok);
    if (ok) *out = v;
  }
  void OptionalColor(int i, nv::TColor* out) const {
    if (i >= Count()) return;
    bool ok = false;
    const qlonglong v = fields_[i].toLongLong(&ok);
    if (ok) *out = nv::TColor(uint32_t(uint64_t(v)));
  }
  // Callers pass the field count as i, so the message names the first absent field. It returns
  // false so a caller can return its result directly.
  bool Missing(int i) {
    if (error_)
      *error_ = QStringLiteral("The overlay \"%1\" is left out: it ends before its field %2.")
                    .arg(Shown(), QLatin1String(names_[i]));
    return false;
  }

 private:
  bool Fail(int i) {
    if (error_)
      *error_ = QStringLiteral("The overlay \"%1\" is left out: its field %2 (\"%3\") is not a whole number.")
                    .arg(Shown(), QLatin1String(names_[i]), fields_[i].left(20));
    return false;
  }
  // A long payload is cut to 57 characters plus "...", 60 in all.
  QString Shown() const { return payload_.size() > 60 ? payload_.left(57) + "..." : payload_; }

  QStringList fields_;
  const QString& payload_;
  const char* const* names_;
  QString* error_;
};

QString Head(bool ticked) { return kOverlayHeadText + QChar(ticked ? u'1' : u'0') + QChar(u'&'); }

QString Num(qint64 v) { return QString::number(v); }

template <typename Item, typename ReadFn>
QList<Item> ReadAll(const QString& overlays, QStringList* errors, ReadFn read) {
  QList<Item> list;
  for (const QString& text : SplitOverlayItems(overlays)) {
    // This message covers the case where SplitOverlayItem fails; a reader that fails overwrites it
    // with its own reason.
    QString error = QStringLiteral("An overlay item without \"|&|\" is left out.");
    Item item;
    const std::optional<TOverlayItemParts> parts = SplitOverlayItem(text);
    if (parts && read(*parts, &item, &error)) list.prepend(item);  // the string starts with the last entry
    else if (errors) errors->append(error);
  }
  return list;
}

template <typename Item, typename ReadFn>
QList<TDrawnOverlay<Item>> ReadDrawn(const QString& overlays, QStringList* errors, ReadFn read) {
  QList<TDrawnOverlay<Item>> drawn;
  int index = -1;
  for (const QString& text : SplitOverlayItems(overlays)) {
    // Undrawn items are skipped before counting, so the index counts only drawn items. It is
    // raised before parsing, so a failed item still uses up its index.
    if (!text.startsWith(kOverlayDrawnHead)) continue;
    ++index;
    QString error = QStringLiteral("An overlay item without \"|&|\" is left out.");
    TDrawnOverlay<Item> d;
    d.DrawnIndex = index;
    const std::optional<TOverlayItemParts> parts = SplitOverlayItem(text);
    if (parts && read(*parts, &d.Value, &error)) drawn.append(d);
    else if (errors) errors->append(error);
  }
  return drawn;
}

}  // namespace

// Example: "x|%|0&a|&|1|%|1&b|&|2" gives "|%|0&a|&|1" and "|%|1&b|&|2". The leading "x" is
// dropped, and a string with no "|%|" gives an empty list.
QStringList SplitOverlayItems(const QString& overlays) {
  const QLatin1String head = kOverlayHeadText;
  QStringList items;
  qsizetype pos = overlays.indexOf(head);
  while (pos >= 0) {
    const qsizetype next = overlays.indexOf(head, pos + head.size());
    items.append(overlays.mid(pos, next < 0 ? -1 : next - pos));
    pos = next;
  }
  return items;
}

std::optional<TOverlayItemParts> SplitOverlayItem(const QString& item) {
  const QLatin1String end = kOverlayPayloadEnd;
  if (item.size() < kHeadSize) return std::nullopt;
  // The search starts after the head, so "|%|1&Hi|&|3&4" splits into "|%|1&", "Hi" and "3&4". An
  // empty payload finds the end at 5 and is accepted.
  const qsizetype at = item.indexOf(end, kHeadSize);
  if (at < 0) return std::nullopt;
  return TOverlayItemParts{item.left(kHeadSize), item.mid(kHeadSize, at - kHeadSize),
                           item.mid(at + end.size())};
}

bool IsStorableOverlayPayload(const QString& text) {
  // Stored, the payload is followed by "|&|": an end of "|&" or "|%" would
  // end it early or start a new item.
  const QString stored = text + kOverlayPayloadEnd;
  // Example: "a|&" becomes "a|&|&|", whose first "|&|" is at 1, not 3, so it is refused.
  return !stored.contains(kOverlayHeadText) && stored.indexOf(kOverlayPayloadEnd) == text.size();
}

bool ReadTextOverlayItem(const TOverlayItemParts& parts, TextOverlayItem* item, QString* error) {
  FieldReader f(parts, kTextFieldNames.data(), error);
  // Shortened items end after GradientDirection at the earliest.
  if (f.Count() < 9) return f.Missing(f.Count());
  TextOverlayItem t;
  t.Text = parts.Payload;
  t.FontName = f.Raw(2);
  // The || chain stops at the first failing field, so *error names that field.
  if (!f.Required(0, &t.Left) || !f.Required(1, &t.Top) || !f.Required(3, &t.FontSize) ||
      !f.Required(4, &t.StrokeCount) || !f.RequiredColor(5, &t.FromColor) ||
      !f.RequiredColor(6, &t.ToColor) || !f.RequiredFirstDigit(7, &t.FontStyle) ||
      !f.RequiredDigit(8, &t.GradientDirection))
    return false;
  f.Optional(9, &t.Alpha);
  // TextDirection is checked only when present; when present, it must be a single digit or the
  // whole item is dropped.
  if (f.Count() > 10 && !f.RequiredDigit(10, &t.TextDirection)) return false;
  f.Optional(11, &t.Rotate);
  // Only exactly "1" turns the background on.
  if (f.Count() > 12) t.BgEnabled = f.Raw(12) == u"1";
  f.OptionalColor(13, &t.BgColor);
  f.Optional(14, &t.BgStrokeCount);
  f.Optional(15, &t.BgAlpha);
  // Clamping comes after every field is read: Left 250000 becomes 100000, and FontSize -3 becomes
  // 0.
  Clamp(t.Left, kOverlayPositionRange);
  Clamp(t.Top, kOverlayPositionRange);
  ClampSize(t.FontSize, kFontSizeRange);
  Clamp(t.StrokeCount, kStrokeRange);
  Clamp(t.Alpha, kPercentRange);
  Clamp(t.Rotate, kTurnRange);
  Clamp(t.BgStrokeCount, kStrokeRange);
  Clamp(t.BgAlpha, kPercentRange);
  // Ticked only when the head is exactly "|%|1&"; any other fourth character reads as unticked.
  t.Ticked = parts.Drawn();
  *item = t;
  return true;
}

bool ReadPictureOverlayItem(const TOverlayItemParts& parts, PictureOverlayItem* item, QString* error) {
  FieldReader f(parts, kPictureFieldNames.data(), error);
  // With fewer than four fields the item fails, naming the first absent field: three fields name
  // "VPercent".
  if (f.Count() < 4) return f.Missing(f.Count());
  PictureOverlayItem p;
  p.FileName = parts.Payload;
  if (!f.Required(0, &p.Left) || !f.Required(1, &p.Top) || !f.Required(2, &p.HPercent) ||
      !f.Required(3, &p.VPercent))
    return false;
  // The form that ends after Alpha was written with a number there.
  if (f.Count() == 5 && !f.Required(4, &p.Alpha)) return false;
  // With five fields, Alpha has already passed as required; with six or more, a bad Alpha keeps
  // 100.
  f.Optional(4, &p.Alpha);
  f.Optional(5, &p.Rotate);
  f.Optional(6, &p.Flip);
  f.Optional(7, &p.Shape);
  f.Optional(8, &p.FrameWidth);
  f.OptionalColor(9, &p.FrameColor);
  Clamp(p.Left, kOverlayPositionRange);
  Clamp(p.Top, kOverlayPositionRange);
  ClampSize(p.HPercent, kStretchRange);
  ClampSize(p.VPercent, kStretchRange);
  Clamp(p.Alpha, kPercentRange);
  Clamp(p.Rotate, kTurnRange);
  Clamp(p.FrameWidth, kFrameWidthRange);
  p.Ticked = parts.Drawn();
  *item = p;
  return true;
}

QString WriteTextOverlayItem(const TextOverlayItem& t) {
  const QStringList fields = {Num(t.Left),
                              Num(t.Top),
                              t.FontName,
                              Num(t.FontSize),
                              Num(t.StrokeCount),
                              Num(t.FromColor),
                              Num(t.ToColor),
                              Num(t.FontStyle),
                              Num(t.GradientDirection),
                              Num(t.Alpha),
                              Num(t.TextDirection),
                              Num(t.Rotate),
                              t.BgEnabled ? QStringLiteral("1") : QStringLiteral("0"),
                              Num(t.BgColor),
                              Num(t.BgStrokeCount),
                              Num(t.BgAlpha)};
  // Nothing escapes the payload, so a text holding "|&|" would end early when read back.
  return Head(t.Ticked) + t.Text + kOverlayPayloadEnd + fields.join(u'&');
}

QString WritePictureOverlayItem(const PictureOverlayItem& p) {
  const QStringList fields = {Num(p.Left),       Num(p.Top),       Num(p.HPercent), Num(p.VPercent),
                              Num(p.Alpha),      Num(p.Rotate),    Num(p.Flip),     Num(p.Shape),
                              Num(p.FrameWidth), Num(p.FrameColor)};
  return Head(p.Ticked) + p.FileName + kOverlayPayloadEnd + fields.join(u'&');
}

QString WriteTextOverlays(const QList<TextOverlayItem>& list) {
  QString out;
  // Reversed so the first list entry comes last in the string; ReadAll's prepend puts it back at
  // the front.
  for (auto it = list.crbegin(); it != list.crend(); ++it) out += WriteTextOverlayItem(*it);
  return out;
}

QString WritePictureOverlays(const QList<PictureOverlayItem>& list) {
  QString out;
  for (auto it = list.crbegin(); it != list.crend(); ++it) out += WritePictureOverlayItem(*it);
  return out;
}

QList<TextOverlayItem> ReadTextOverlays(const QString& overlays, QStringList* errors) {
  return ReadAll<TextOverlayItem>(overlays, errors, ReadTextOverlayItem);
}

QList<PictureOverlayItem> ReadPictureOverlays(const QString& overlays, QStringList* errors) {
  return ReadAll<PictureOverlayItem>(overlays, errors, ReadPictureOverlayItem);
}

QList<TDrawnOverlay<TextOverlayItem>> DrawnTextOverlays(const QString& overlays, QStringList* errors) {
  // Drawn lists keep string order, so the last list entry is drawn first, under the others.
  return ReadDrawn<TextOverlayItem>(overlays, errors, ReadTextOverlayItem);
}

QList<TDrawnOverlay<PictureOverlayItem>> DrawnPictureOverlays(const QString& overlays, QStringList* errors) {
  return ReadDrawn<PictureOverlayItem>(overlays, errors, ReadPictureOverlayItem);
}

// A plain substring test: it is true even when the drawn item it finds cannot be read.
bool HasDrawnOverlay(const QString& overlays) { return overlays.contains(kOverlayDrawnHead); }

}  // namespace quill
