#pragma once
// The picture area of the main window (`PanelList`): the place where the
// thumbnail grid docks, the hidden slide tree behind it, and the progress
// panel of the adding commands. Beside it the drop hint (`PanelFG`) that
// covers the picture area and the music list while both lists are empty.
#include <QFrame>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace quill {

class TSlideArea : public QWidget {
  Q_OBJECT
 public:
  explicit TSlideArea(QWidget* parent);
  void Layout();
  // Puts the thumbnail grid into PanelShowImage, filling it.
  void DockImageList(QWidget* grid);
  // The grid's selected slide row, -1 without a grid or a selection.
  int ImageSelectedID() const;

  QWidget* PanelShowImage;
  QTreeWidget* vsttree;  // slides are seen through the thumbnail grid
  QFrame* PanelAddProgress;
  QLabel* lblAddFiles;
  QProgressBar* spSkinGauge2;
  QPushButton* btnCancelAdd;
  QWidget* frmImageList = nullptr;  // the docked thumbnail grid, when there is one
};

class TDropHint : public QFrame {
  Q_OBJECT
 public:
  explicit TDropHint(QWidget* parent);
  // Covers `area` and `below` (the music list) and 2 pixels more.
  void Cover(const QWidget* area, const QWidget* below);

  QLabel* Image1;  // tiled background
  QLabel* Image3;  // the centred hint picture
};

}  // namespace quill
