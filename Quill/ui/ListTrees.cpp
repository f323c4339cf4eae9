/*
 * Helpers shared by the list trees: a factory that gives a tree its row height, header font and
 * in-tree drag behaviour, plus functions to append record nodes and to get a node's record back.
 */
#include "Quill/ui/ListTrees.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

namespace quill {

namespace {
// Rows of both list trees are 40 pixels high.
class TRowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 40);
  }
};
}  // namespace

PMyRec NodeData(QTreeWidgetItem* node) {
  // Items that are not a TMyNode give null; otherwise the pointer refers into the node and is
  // valid only as long as the node lives.
  auto* n = dynamic_cast<TMyNode*>(node);
  return n ? &n->Data : nullptr;
}

TMyNode* AppendNode(QTreeWidget* tree, const TMyRec& rec) {
  auto* node = new TMyNode(rec);
  // Without the drop flag, a row dragged onto another row is placed beside it and never becomes
  // its child, so every node stays top-level.
  node->setFlags(node->flags() & ~Qt::ItemIsDropEnabled);
  tree->addTopLevelItem(node);
  return node;
}

QTreeWidget* MakeListTree(QWidget* parent) {
  auto* t = new QTreeWidget(parent);
  t->setItemDelegate(new TRowHeightDelegate(t));
  t->setSelectionMode(QAbstractItemView::ExtendedSelection);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setDragDropMode(QAbstractItemView::InternalMove);
  t->setRootIsDecorated(false);
  t->setUniformRowHeights(true);
  t->setIndentation(0);
  QFont hf(QStringLiteral("Tahoma"));
  hf.setBold(true);
  t->header()->setFont(hf);
  t->header()->setFixedHeight(22);
  t->header()->setStretchLastSection(false);
  return t;
}

}  // namespace quill
