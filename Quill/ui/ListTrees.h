#pragma once
// What the two list trees share: the node that carries a record, and the
// look of the trees (40-pixel rows, 22-pixel bold headers, rows dragged
// within the tree only).
#include <QTreeWidget>

#include "Quill/core/MyRec.h"

namespace quill {

// A list node with its record; deleting the node releases the record.
class TMyNode : public QTreeWidgetItem {
 public:
  explicit TMyNode(const TMyRec& rec) : Data(rec) {}
  TMyRec Data;
};
PMyRec NodeData(QTreeWidgetItem* node);

// Appends a node holding `rec` to `tree`; nodes never take drops themselves.
TMyNode* AppendNode(QTreeWidget* tree, const TMyRec& rec);

QTreeWidget* MakeListTree(QWidget* parent);

}  // namespace quill
