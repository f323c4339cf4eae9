#pragma once
// Overlay list strings: a slide's (or the watermark's, a header's ...) text
// overlays or picture overlays, each kept as ONE string. Every reader and
// writer of that format goes through here: the renderers, the editors, the
// list files and documents, the output overlays.
//
//   item   = "|%|" tick "&" payload "|&|" field ("&" field)*
//   tick   = "1" drawn, "0" kept in the list but not drawn
//   string = item* (no separator, nothing before or after)
//
// The payload (the text, or the picture's path) runs to the first "|&|" of
// its item and may hold "&"; nothing may hold "|%|", and the format has no
// escape, so the editors refuse texts and paths for which
// IsStorableOverlayPayload fails.
//
// The writer emits the list from its last entry to its first; a reader that
// rebuilds the list puts each item it reads at the top. The renderers draw in
// string order and number the drawn items from 0 (the drawn index), so the
// first list entry ends up on top.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/base/color.h"

namespace quill {

inline constexpr QLatin1String kOverlayHeadText("|%|");
inline constexpr QLatin1String kOverlayPayloadEnd("|&|");
inline constexpr QLatin1String kOverlayDrawnHead("|%|1&");

// The raw parts of one item, as stored. Join() gives the item back unchanged.
struct TOverlayItemParts {
  QString Head;  // the five characters "|%|1&" or "|%|0&" (whatever the item holds there)
  QString Payload;  // the text or the picture's path
  QString Fields;  // everything after "|&|": the fields joined by "&"

  bool Drawn() const { return Head == kOverlayDrawnHead; }
  QString Join() const { return Head + Payload + kOverlayPayloadEnd + Fields; }
};

// The items of an overlay list string, each from its "|%|" to the next; text
// before the first item is no item.
QStringList SplitOverlayItems(const QString& overlays);
// One item of SplitOverlayItems in its parts; nothing when it is too short to
// have a head or has no "|&|" after it.
std::optional<TOverlayItemParts> SplitOverlayItem(const QString& item);

// False for a text, path or field the format cannot hold ("|%|" or "|&|").
bool IsStorableOverlayPayload(const QString& text);

// The ranges of the editor's overlay controls. A stored item is clamped to
// them when it is read (here, and in the editor's own reader), so a
// document's value beyond them is never scaled as it stands.
struct TRange {
  int Min, Max;
};
inline constexpr TRange kOverlayPositionRange{-100000, 100000};
inline constexpr TRange kStretchRange{1, 1000};  // percent of the picture's size
inline constexpr TRange kPercentRange{0, 100};
inline constexpr TRange kTurnRange{0, 360};
inline constexpr TRange kFrameWidthRange{0, 10000};
inline constexpr TRange kFontSizeRange{5, 999};
inline constexpr TRange kStrokeRange{0, 150};

// A text overlay, fields in stored order, with the defaults that shortened
// items take.
struct TextOverlayItem {
  bool Ticked = true;
  QString Text;
  int Left = 0;
  int Top = 0;
  QString FontName;
  int FontSize = 0;  // em size in pixels
  int StrokeCount = 0;  // width of the soft dark outline
  nv::TColor FromColor = 0;  // gradient start
  nv::TColor ToColor = 0;  // gradient end
  int FontStyle = 0;  // 0 regular, 1 bold, 2 italic, 3 bold italic
  int GradientDirection = 0;  // 0 down, 1 right, 2 to bottom right, 3 to top right
  int Alpha = 100;  // percent, 0 transparent
  int TextDirection = 0;  // 0 horizontal, 1 vertical
  int Rotate = 0;  // degrees clockwise about the text's centre
  bool BgEnabled = false;
  nv::TColor BgColor = 0;
  int BgStrokeCount = 4;
  int BgAlpha = 50;
  bool operator==(const TextOverlayItem&) const = default;
};

// A picture overlay.
struct PictureOverlayItem {
  bool Ticked = true;
  QString FileName;
  int Left = 0;
  int Top = 0;
  int HPercent = 100;  // drawn width in percent of the picture's own
  int VPercent = 100;
  int Alpha = 100;
  int Rotate = 0;
  int Flip = 0;  // 0 none, 1 left to right, 2 upside down
  int Shape = 8;  // 0 rectangle ... 8 parallelogram
  int FrameWidth = 20;
  nv::TColor FrameColor = 0xFFFFFF;
  bool operator==(const PictureOverlayItem&) const = default;
};

// Reads one item's fields. A required field that is missing or not a whole
// number fails, with *error naming it; the optional fields fall back to their
// defaults when they are missing, empty or not a number.
bool ReadTextOverlayItem(const TOverlayItemParts& parts, TextOverlayItem* item, QString* error);
bool ReadPictureOverlayItem(const TOverlayItemParts& parts, PictureOverlayItem* item, QString* error);

// One item with all its fields (16 for a text, 10 for a picture).
QString WriteTextOverlayItem(const TextOverlayItem& item);
QString WritePictureOverlayItem(const PictureOverlayItem& item);

// Whole lists in the editor's list order (entry 0 first), ticked or not.
// Reading skips an item it cannot read and adds the reason to *errors.
QString WriteTextOverlays(const QList<TextOverlayItem>& list);
QString WritePictureOverlays(const QList<PictureOverlayItem>& list);
QList<TextOverlayItem> ReadTextOverlays(const QString& overlays, QStringList* errors = nullptr);
QList<PictureOverlayItem> ReadPictureOverlays(const QString& overlays, QStringList* errors = nullptr);

// What the renderers draw: the ticked items in string order with their drawn
// index. An item that cannot be read is left out with the reason in *errors;
// it keeps its index, so the items after it keep theirs.
template <typename Item>
struct TDrawnOverlay {
  int DrawnIndex = 0;
  Item Value;
};
QList<TDrawnOverlay<TextOverlayItem>> DrawnTextOverlays(const QString& overlays,
                                                        QStringList* errors = nullptr);
QList<TDrawnOverlay<PictureOverlayItem>> DrawnPictureOverlays(const QString& overlays,
                                                              QStringList* errors = nullptr);

// True when the string holds at least one item that is drawn.
bool HasDrawnOverlay(const QString& overlays);

}  // namespace quill
