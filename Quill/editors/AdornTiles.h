#pragma once
// The adornment tiles of the slide editor's picture tab: the PNG pictures of
// an adornment folder as 46 x 46 tiles in a scroll box; a tile grows by two
// pixels on every side under the pointer, and a click hands its file on.
// Each tile keeps its own file, so a picture that cannot be read leaves no
// tile and shifts no other tile against its file.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <functional>

namespace quill {

inline constexpr int kAdornTileSide = 46;
inline constexpr int kAdornPitch = 50;

// Columns of tiles in a box `boxWidth` wide (at least one), and the place of
// tile `index`.
int AdornColumns(int boxWidth);
QRect AdornTileRect(int index, int boxWidth);

// A picture larger than 191 pixels on a side is reduced so that its longer
// side is 192; the tile shows the centred square of that.
QSize AdornThumbnailSize(QSize picture);
QRect AdornTileSquare(QSize thumbnail);
// The tile picture: the square on the face colour with a light edge.
QImage MakeAdornTile(const QImage& picture, const QColor& face);

// The settings and tile boxes of the picture and text tabs scroll five
// pixels a wheel step: down to the end of a range shorter than that at once,
// up not below 0.
void WheelFivePixels(QScrollBar* bar, int angleDeltaY);

class TAdornTiles : public QScrollArea {
 public:
  explicit TAdornTiles(QWidget* parent = nullptr);
  // The folder's *.png files (any case of the extension) in name order; the
  // tiles of those that can be read.
  void LoadAdornments(const QString& folder);
  // The files that have tiles, in tile order.
  const QStringList& Files() const { return files_; }
  QWidget* Tile(int index) const;
  // Places the tiles for the box's width (also on every resize).
  void Relayout();
  std::function<void(const QString& file)> OnClick;
  QColor Face = QColor(0x3a, 0x3a, 0x3a);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  QWidget* grid_;
  QStringList files_;
  QList<QWidget*> tiles_;
};

}  // namespace quill
