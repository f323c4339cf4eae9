#pragma once
// The music list of the main window: a tree of six fixed columns (source,
// format, duration, LRC, lyric command, remove) whose LRC column takes the
// width the others leave. Rows are reordered by dragging inside the list.
#include <QColor>
#include <QIcon>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace quill {

struct TMyRec;

class TMusicList : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 87;
  static constexpr int kLyricColumn = 4;
  static constexpr int kRemoveColumn = 5;

  explicit TMusicList(QWidget* parent);
  void Layout();
  // The pictures of the lyric command (without and with a lyric file) and
  // of the remove command.
  void SetCommandIcons(const QIcon& addLyrics, const QIcon& setLyrics, const QIcon& remove);
  // Appends a node for `rec` with its cell texts, icons, colours and hints.
  QTreeWidgetItem* AddNode(const TMyRec& rec, const QIcon& icon);
  // Texts, icons, colours and hints of every node again (after a change of
  // order or of a record).
  void RefreshNodes();
  // The text of a music node's cell; slides and empty cells give "".
  static QString CellText(QTreeWidgetItem* node, int column);
  // The colour of the lyric command's text (Windows colour values).
  static uint32_t LyricColumnColor(bool hasLyrics, bool selectedAndFocused);
  // That colour as shown on background (the list's or the selection's):
  // made lighter (on a dark skin) or darker until it reads well.
  static QColor LyricCommandColor(bool hasLyrics, bool selectedAndFocused, const QColor& background);
  // Rows moves are refused while this is set (a making run is active).
  bool Locked = false;

  QTreeWidget* vsttree1;

 signals:
  // A click on the lyric command's text (column 4) or the remove icon (5).
  void CommandClicked(QTreeWidgetItem* node, int column);
  // The order of the rows changed by a drag.
  void Reordered();
  // The pointer moved over the list.
  void PointerOver();
  // Files dragged in from outside (a file manager) were dropped on the list.
  void FilesDropped(const QStringList& files);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void RefreshNode(QTreeWidgetItem* node);
  QIcon addLyrics_, setLyrics_, remove_;
};

}  // namespace quill
