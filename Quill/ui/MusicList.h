#pragma once
// The music list of the main window: a tree of six fixed columns (source,
// format, duration, LRC, lyric command, remove) whose LRC column takes the
// width the others leave.
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QIcon;

namespace quill {

struct TMyRec;

class TMusicList : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 87;

  explicit TMusicList(QWidget* parent);
  void Layout();
  // Appends a node for `rec` with its cell texts and icon.
  QTreeWidgetItem* AddNode(const TMyRec& rec, const QIcon& icon);
  // The text of a music node's cell; slides and empty cells give "".
  static QString CellText(QTreeWidgetItem* node, int column);

  QTreeWidget* vsttree1;
};

}  // namespace quill
