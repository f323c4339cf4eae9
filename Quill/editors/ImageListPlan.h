#pragma once
// The arithmetic of the thumbnail grid, apart from its widgets: columns and
// cell places, the drop position of a dragged thumbnail, the batches of the
// loader threads, and the thumbnails themselves (QImage only, so they are
// made on the loader threads).
#include <QImage>
#include <QList>
#include <QString>

namespace quill {

inline constexpr int kGridCell = 100;  // cell pitch
inline constexpr int kThumbSize = 96;
inline constexpr int kGridMargin = 4;  // left and top of the first thumbnail
inline constexpr int kMaxLoaders = 4;

// Columns of a grid panel `panelWidth` pixels wide (at least one).
int GridColumns(int panelWidth);
// Top-left corner of the thumbnail of slot i.
int SlotLeft(int slot, int columns);
int SlotTop(int slot, int columns);

// Where a thumbnail dragged from slot `selected` lands when its top-left
// corner is at (x, y) of the panel: the slot it is moved to.
int GetNewLocationIndex(int x, int y, int columns, int total, int selected);

// One batch of a load: files from..to (inclusive) of the load, on loader
// slot `slot`.
struct TLoaderBatch {
  int from = 0, to = 0, slot = 0, number = 0;
  bool operator==(const TLoaderBatch&) const = default;
};
// Loader slots and files per batch for a load of n files.
int LoaderSlots(int n);
int LoaderBatchSize(int n);
// The batch that follows batch `number` on its slot; false when the slot is done.
bool NextLoaderBatch(int n, int number, TLoaderBatch* next);
// Every batch of a load, per slot in the order the slot runs them.
QList<QList<TLoaderBatch>> LoaderPlan(int n);

// A thumbnail made from a file.
struct TThumbnail {
  bool Ok = false;
  bool ReaderMissing = false;  // a clip failed for want of the media-information reader
  QImage Image;  // 96 x 96
  QString SizeText;  // "W*H" of the source
};
// A picture: scaled to at most 192 pixels on its longer side while it is
// decoded, its centred square drawn into 96 x 96 over `alphaBg` (for
// transparent pictures), with a dark one-pixel outline.
TThumbnail MakePictureThumbnail(const QString& fileName, const QImage& alphaBg);
// The same from a picture already decoded at its full size (a work picture
// just rendered), without reading its file again.
TThumbnail PictureThumbnail(const QImage& picture, const QImage& alphaBg);
// The centred-square step alone, for a picture already decoded.
QImage SquareThumbnail(const QImage& picture, const QImage& alphaBg);
// A video clip: its first frame with a badge and its duration text.
TThumbnail MakeVideoThumbnail(const QString& fileName, const QImage& badge);

}  // namespace quill
