#pragma once
// The task list control: a tree view over the task list model with the
// drawn progress bar, the node pictures, reordering by dragging and files
// dropped from outside.
#include <QStyledItemDelegate>
#include <QTreeView>

namespace zentor {

class TTaskList;

// Column 3 of an active item with a progress of 0-100: a frame, a filled bar
// and the percentage in bold blue.
class TProgressDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  // Column 0 shows the picture of the node's kind.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class TTaskListView : public QTreeView {
  Q_OBJECT
 public:
  explicit TTaskListView(TTaskList* list, QWidget* parent = nullptr);
  TTaskList* List() const { return list_; }

 signals:
  // Local files dropped from outside the list.
  void FilesDropped(const QStringList& files);

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  // Files from outside are copied in, and nothing moves during a run:
  // true when the event is dealt with here.
  bool TakeOutsideDrop(QDropEvent* e);
  TTaskList* list_;
};

// The local files of a drop; empty when it carries none.
QStringList DroppedFiles(const class QMimeData* data);

}  // namespace zentor
