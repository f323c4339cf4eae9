/*
 * Builds the adornment tiles and lays them out in a scroll box. MakeAdornTile shrinks a picture
 * with AdornThumbnailSize, cuts its centred square with AdornTileSquare and paints it on the face
 * colour. LoadAdornments makes one TAdornTile per readable PNG, keeping files_ and tiles_ in step,
 * and Relayout places them on the grid with AdornTileRect. Each tile reports its own file through
 * the owner's OnClick.
 */
#include "Quill/editors/AdornTiles.h"

#include <QDir>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace quill {

namespace {

// One tile: its picture stretched over it; it grows under the pointer.
class TAdornTile : public QWidget {
 public:
  // The tile keeps a reference to its owner and is a child of the owner's grid widget.
  TAdornTile(const QImage& picture, QString file, TAdornTiles& owner, QWidget* parent)
      : QWidget(parent), picture_(picture), file_(std::move(file)), owner_(owner) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("点击添加到图片中"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), picture_);
  }
  // Entering widens the tile by two pixels on each side, from 46 to 50 around the same centre;
  // leaving takes the same two pixels back.
  void enterEvent(QEnterEvent*) override { setGeometry(geometry().adjusted(-2, -2, 2, 2)); }
  void leaveEvent(QEvent*) override { setGeometry(geometry().adjusted(2, 2, -2, -2)); }
  // Taken here: a press on a tile is no click on the tab's background.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  // A click counts only when the left button is released inside the tile, so moving off before the
  // release cancels it; nothing happens without an OnClick.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && owner_.OnClick)
      owner_.OnClick(file_);
  }

 private:
  QImage picture_;
  QString file_;
  TAdornTiles& owner_;
};

// Rounds half up for non-negative values, e.g. 143.5 to 144.
int Round(double v) { return int(v + 0.5); }

}  // namespace

// The first 10 pixels are margin and each column takes a 50 pixel pitch: a box 215 wide gives (215
// - 10) / 50 = 4 columns, and one narrower than 60 still gets 1.
int AdornColumns(int boxWidth) { return std::max((boxWidth - 10) / kAdornPitch, 1); }

QRect AdornTileRect(int index, int boxWidth) {
  const int c = AdornColumns(boxWidth);
  // Tiles fill rows from left to right: with 4 columns, index 5 sits in column 1 of row 1, so its
  // rect starts at (60, 60) and is 46 square.
  return {(index % c) * kAdornPitch + 10, (index / c) * kAdornPitch + 10, kAdornTileSide, kAdornTileSide};
}

QSize AdornThumbnailSize(QSize picture) {
  const int w = picture.width(), h = picture.height();
  // A picture of at most 191 on both sides keeps its size; otherwise the longer side becomes 192,
  // e.g. 400 x 300 gives 192 x 144.
  if (w <= 191 && h <= 191) return picture;
  return w >= h ? QSize(192, Round(h * 192.0 / w)) : QSize(Round(w * 192.0 / h), 192);
}

QRect AdornTileSquare(QSize thumbnail) {
  const int w = thumbnail.width(), h = thumbnail.height();
  const int side = std::min(w, h);
  // The square is cut from the middle of the longer side: for 192 x 144 it is (24, 0, 144, 144).
  return w >= h ? QRect((w - h) / 2, 0, side, side) : QRect(0, (h - w) / 2, side, side);
}

QImage MakeAdornTile(const QImage& picture, const QColor& face) {
  QImage tile(kAdornTileSide, kAdornTileSide, QImage::Format_ARGB32_Premultiplied);
  tile.fill(face);
  const QSize thumb = AdornThumbnailSize(picture.size());
  const QImage small = picture.scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPainter p(&tile);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The square is stretched over the whole tile, so a small picture is enlarged.
  p.drawImage(QRect(0, 0, kAdornTileSide, kAdornTileSide), small, AdornTileSquare(thumb));
  p.setPen(QColor(255, 255, 255, 200));
  // The light edge is drawn on the last pixel row and column inside the tile.
  p.drawRect(0, 0, kAdornTileSide - 1, kAdornTileSide - 1);
  return tile;
}

TAdornTiles::TAdornTiles(QWidget* parent) : QScrollArea(parent), grid_(new QWidget) {
  setObjectName(QStringLiteral("spSkinScrollBoxAdorn"));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidget(grid_);
  // Not resizable: Relayout sets the grid's size itself, using the viewport's width and the height
  // of the rows in use.
  setWidgetResizable(false);
  setMinimumHeight(138);
}

void TAdornTiles::LoadAdornments(const QString& folder) {
  // The old tiles are deleted before the new folder is read, so the lists never mix two folders.
  qDeleteAll(tiles_);
  tiles_.clear();
  files_.clear();
  const QDir dir(folder);
  // Name filters of QDir match without regard to case.
  for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
    const QString file = dir.filePath(name);
    QImageReader reader(file);
    const QImage picture = reader.read();
    // An unreadable picture adds neither a file nor a tile, which keeps files_ and tiles_ matched
    // index for index.
    if (picture.isNull()) continue;
    files_ << file;
    tiles_ << new TAdornTile(MakeAdornTile(picture, Face), file, *this, grid_);
  }
  Relayout();
  // The tiles are shown after they are placed, because children added to a grid that is already
  // shown would otherwise stay hidden.
  for (QWidget* t : tiles_) t->show();
}

// QList::value gives nullptr for an index out of range.
QWidget* TAdornTiles::Tile(int index) const { return tiles_.value(index); }

void TAdornTiles::Relayout() {
  const int width = viewport()->width();
  for (int i = 0; i < tiles_.size(); ++i) tiles_[i]->setGeometry(AdornTileRect(i, width));
  // The grid ends one pitch below the top of the last tile. Nine tiles in 4 columns put the last
  // one at y 110 and make the grid 160 tall; no tiles give a height of 0.
  const int height = tiles_.isEmpty() ? 0 : tiles_.last()->y() + kAdornPitch;
  grid_->resize(width, height);
}

void TAdornTiles::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  Relayout();
}

void WheelFivePixels(QScrollBar* bar, int angleDeltaY) {
  // Down adds 5 and relies on setValue keeping the value within the range; a range under 5 jumps
  // straight to its end. A delta of 0 does nothing.
  if (angleDeltaY < 0) bar->setValue(bar->maximum() >= 5 ? bar->value() + 5 : bar->maximum());
  else if (angleDeltaY > 0) bar->setValue(std::max(bar->value() - 5, 0));
}

void TAdornTiles::wheelEvent(QWheelEvent* e) {
  WheelFivePixels(verticalScrollBar(), e->angleDelta().y());
  // Accepted so the wheel does not also reach the parent.
  e->accept();
}

}  // namespace quill
