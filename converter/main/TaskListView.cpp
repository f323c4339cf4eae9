/*
 * Shows the task list model as a tree. Its delegate draws a progress bar inside the cell and sets
 * an icon for each item kind. Drops of local files are accepted as copies and reported through
 * FilesDropped. Internal row moves go to the tree's own drag handling, except while the list is
 * converting, when they are refused. DroppedFiles pulls the local paths out of a drag's data, both
 * to accept a drag and to collect the files on drop.
 */
#include "converter/main/TaskListView.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <cmath>

#include "converter/core/TaskList.h"
#include "resources/converter/zentorpictures.h"

namespace zentor {

QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  // Null data or data without URLs gives an empty list, and non-local URLs are skipped.
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& u : data->urls())
    if (u.isLocalFile()) files << u.toLocalFile();
  return files;
}

void TProgressDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  QStyledItemDelegate::paint(p, option, index);
  // Only the progress column gets the bar, drawn over the standard cell.
  if (index.column() != colProgress) return;
  const double progress = index.data(ProgressRole).toDouble();
  // Inactive rows and values outside 0..100 show only the standard cell.
  if (!index.data(ActiveRole).toBool() || progress < 0 || progress > 100) return;
  const QRect c = option.rect;
  const int w = c.width();
  p->save();
  // Colours as the list has always drawn them: frame, bar and percentage.
  p->setPen(QColor(0x07, 0x7E, 0xEB));
  p->setBrush(Qt::NoBrush);
  p->drawRect(QRect(QPoint(c.left() + 1, c.top() + 2), QPoint(c.left() + w - 2, c.top() + 16)));
  // The fill is the inner width w - 6 scaled by progress: in a 100-pixel column at 42.5%, round(94
  // * 0.425) = 40 pixels.
  const int fill = int(std::lround((w - 6) / 100.0 * progress));
  p->fillRect(QRect(QPoint(c.left() + 3, c.top() + 4), QPoint(c.left() + 3 + fill, c.top() + 14)),
              QColor(0x00, 0xBF, 0xBF));
  QFont f = option.font;
  f.setBold(true);
  p->setFont(f);
  p->setPen(QColor(0x00, 0x00, 0xFF));
  const QString text = QString::asprintf("%.2f%%", progress);
  // The text is centred over the bar: a 30-pixel text in a 100-pixel column starts at 3 + (96 -
  // 30) / 2 = 36 pixels from the cell's left.
  const int tw = QFontMetrics(f).horizontalAdvance(text);
  p->drawText(QRect(c.left() + 3 + ((w - 4) - tw) / 2, c.top() + 2, tw + 2, 16),
              Qt::AlignLeft | Qt::AlignVCenter, text);
  p->restore();
}

void TProgressDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.column() != colInput) return;
  // The three icons are built once, on first use. Merged items take the first, trimmed items the
  // third and any other kind the middle one.
  static const QIcon kinds[3] = {QIcon(QPixmap::fromImage(nv::res::ZentorPicture("Node3image"))),
                                 QIcon(QPixmap::fromImage(nv::res::ZentorPicture("Node4image"))),
                                 QIcon(QPixmap::fromImage(nv::res::ZentorPicture("Node6image")))};
  const int k = index.data(KindRole).toInt();
  const int i = k == nkMerged ? 0 : k == nkTrimmed ? 2 : 1;
  option->icon = kinds[i];
  option->features |= QStyleOptionViewItem::HasDecoration;
  option->decorationSize = QSize(16, 16);
}

QSize TProgressDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  // A fixed row height of 20 keeps every row the same height, as setUniformRowHeights expects, and
  // gives room for the 14-pixel bar frame.
  s.setHeight(20);
  return s;
}

TTaskListView::TTaskListView(TTaskList* list, QWidget* parent) : QTreeView(parent), list_(list) {
  setObjectName("vsttree");
  setModel(list);
  setItemDelegate(new TProgressDelegate(this));
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  // Internal drags move rows by default; TakeOutsideDrop turns outside file drops into copies.
  setDefaultDropAction(Qt::MoveAction);
  setRootIsDecorated(true);
  setAllColumnsShowFocus(true);
  setMouseTracking(true);
  setIconSize(QSize(16, 16));
  QHeaderView* h = header();
  h->setStretchLastSection(true);
  h->setSectionsMovable(false);
  QFont hf = h->font();
  hf.setBold(true);
  h->setFont(hf);
  const int widths[] = {120, 65, 90, 100, 100, 65, 100};
  // Initial widths for the columns; kColumnCount must not exceed the seven entries given.
  for (int i = 0; i < kColumnCount; ++i) setColumnWidth(i, widths[i]);
  h->setMinimumSectionSize(40);
  h->setDefaultAlignment(Qt::AlignCenter);
}

bool TTaskListView::TakeOutsideDrop(QDropEvent* e) {
  // Files take precedence: a drag carrying local files is accepted as a copy, even during a run.
  if (!DroppedFiles(e->mimeData()).isEmpty()) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
    return true;
  }
  if (list_->Converting) {
    e->ignore();  // nothing moves during a run
    return true;
  }
  // false hands the event to the tree's own move handling.
  return false;
}

void TTaskListView::dragEnterEvent(QDragEnterEvent* e) {
  if (!TakeOutsideDrop(e)) QTreeView::dragEnterEvent(e);
}

void TTaskListView::dragMoveEvent(QDragMoveEvent* e) {
  if (!TakeOutsideDrop(e)) QTreeView::dragMoveEvent(e);
}

void TTaskListView::dropEvent(QDropEvent* e) {
  // The files are read before TakeOutsideDrop, which only tells whether the drop was taken over. A
  // drop ignored during a run has no files and emits nothing.
  const QStringList files = DroppedFiles(e->mimeData());
  if (!TakeOutsideDrop(e)) QTreeView::dropEvent(e);
  else if (!files.isEmpty()) emit FilesDropped(files);
}

}  // namespace zentor
