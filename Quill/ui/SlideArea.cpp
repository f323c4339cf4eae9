/*
 * Lays out the slide panel: an image area, a hidden list tree over the same rectangle, a grid
 * widget docked into the image area, and a centred progress panel for adding files. Nothing here
 * repositions itself on resize, so Layout must be called whenever the panel's size changes.
 * TDropHint is a frame that covers a given area and the widget below it, centring its top picture.
 */
#include "Quill/ui/SlideArea.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "Quill/ui/ListTrees.h"
#include "platform/base/numbers.h"

namespace quill {

TSlideArea::TSlideArea(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground, true);
  setObjectName(QStringLiteral("PanelList"));
  PanelShowImage = new QWidget(this);
  PanelShowImage->setObjectName(QStringLiteral("PanelShowImage"));
  PanelShowImage->setContextMenuPolicy(Qt::CustomContextMenu);
  vsttree = MakeListTree(this);
  vsttree->hide();
  vsttree->setColumnCount(4);
  const int widths[4] = {190, 65, 80, 110};
  for (int c = 0; c < 4; ++c) vsttree->setColumnWidth(c, widths[c]);
  PanelAddProgress = new QFrame(this);
  PanelAddProgress->setFrameShape(QFrame::StyledPanel);
  lblAddFiles = new QLabel(PanelAddProgress);
  lblAddFiles->setTextFormat(Qt::PlainText);
  spSkinGauge2 = new QProgressBar(PanelAddProgress);
  spSkinGauge2->setTextVisible(false);
  btnCancelAdd = new QPushButton(PanelAddProgress);
  PanelAddProgress->hide();
}

void TSlideArea::Layout() {
  PanelShowImage->setGeometry(0, 0, width(), height());
  // The tree shares the image area's rectangle; which of the two is visible is left to the caller.
  vsttree->setGeometry(PanelShowImage->geometry());
  if (frmImageList) frmImageList->setGeometry(0, 0, PanelShowImage->width(), PanelShowImage->height());
  // The add progress panel: the middle three fifths.
  const int pw = width();
  // A width of 500 gives x 100 and width 300; the panel is 60 high and centred vertically.
  PanelAddProgress->setGeometry(nv::R(pw * 0.2), (height() - 60) / 2, nv::R(pw * 0.6), 60);
  // The children use the panel's new width, so the panel must be placed first: at 300 wide the
  // cancel button sits at x 216.
  btnCancelAdd->setGeometry(PanelAddProgress->width() - 84, 18, 75, 25);
  lblAddFiles->setGeometry(10, 6, PanelAddProgress->width() - 100, 18);
  spSkinGauge2->setGeometry(10, 30, PanelAddProgress->width() - 100, 14);
}

void TSlideArea::DockImageList(QWidget* grid) {
  frmImageList = grid;
  // The grid stays hidden after docking until something shows it; the widget flag makes it an
  // embedded child rather than a window.
  grid->hide();
  grid->setParent(PanelShowImage);
  grid->setWindowFlags(Qt::Widget);
  grid->setGeometry(0, 0, PanelShowImage->width(), PanelShowImage->height());
}

int TSlideArea::ImageSelectedID() const {
  if (!frmImageList) return -1;
  bool ok = false;
  // Read from a dynamic property; the result is -1 when no grid is docked or when the property is
  // missing or not a number.
  const int id = frmImageList->property("ImageSelectedID").toInt(&ok);
  return ok ? id : -1;
}

TDropHint::TDropHint(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PanelFG"));
  Image1 = new QLabel(this);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image3 = new QLabel(this);
  Image3->setAttribute(Qt::WA_TranslucentBackground);
}

void TDropHint::Cover(const QWidget* area, const QWidget* below) {
  // Covers the area's rectangle plus the height of the widget below and 2 more pixels, starting at
  // the area's position.
  setGeometry(area->x(), area->y(), area->width(), area->height() + below->height() + 2);
  Image1->setGeometry(0, 0, width(), height());
  // Centres Image3 on Image1 by their current sizes, so Image3 must be sized before Cover is
  // called.
  Image3->move((Image1->width() - Image3->width()) / 2, (Image1->height() - Image3->height()) / 2);
}

}  // namespace quill
