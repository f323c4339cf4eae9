// Layout of the main window: the design sizes and the rules applied on
// every resize. Each panel places its own controls.
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>
#include <algorithm>

#include "Quill/QuillFrm.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/StatusLine.h"
#include "Quill/ui/ToolBand.h"

namespace quill {

namespace {
constexpr int kDesignWidth = 747;
constexpr int kDesignHeight = 578;
constexpr int kMinWidth = 747;
constexpr int kMinHeight = 555;
constexpr int kMenuHeight = 20;
}  // namespace

void TfrmQuill::ApplyCreationLayout() {
  // Width 747; output area 82 high; the advert panel is hidden and its room
  // goes to the lists; window height 578.
  setMinimumSize(kMinWidth, kMinHeight);
  resize(kDesignWidth, kDesignHeight);
  PanelAD->hide();
  Panel2->btnStartPreview->setFixedSize(70, 70);
  Panel2->btnStartConvert->setFixedSize(70, 70);
}

void TfrmQuill::ApplyLayoutAfterSettings() {
  // The add-video button is hidden; the buttons right of it close up.
  ToolBand->btnAddVideoFiles->hide();
  StatusBar->spSkinStatusPanel7->hide();
  PanelWeb->move(2 * width(), PanelWeb->y());
  ApplyResizeRules();
}

void TfrmQuill::ApplyResizeRules() {
  const int w = width();
  const int h = height();
  QMenuBar* menuBar = Menus->spSkinMainMenuBar1;
  const int menuH = std::max(kMenuHeight, menuBar->sizeHint().height());
  menuBar->setGeometry(0, 0, w, menuH);
  ToolBand->setGeometry(0, menuH, w, TToolBand::kHeight);
  ToolBand->Layout();

  const int listTop = menuH + TToolBand::kHeight;
  const int statusTop = h - TStatusLine::kHeight;
  const int outputTop = statusTop - TOutputBar::kHeight;
  // Height beyond the design goes to both lists, two fifths of it to the
  // music list, so a taller window shows more songs as well as more pictures.
  const int musicHeight = TMusicList::kHeight + std::max(0, h - kDesignHeight) * 2 / 5;
  const int musicTop = outputTop - musicHeight;
  PanelList->setGeometry(0, listTop, w, std::max(0, musicTop - listTop));
  PanelList->Layout();
  MusicList->setGeometry(0, musicTop, w, musicHeight);
  MusicList->Layout();
  Panel2->setGeometry(0, outputTop, w, TOutputBar::kHeight);
  Panel2->Layout();
  StatusBar->setGeometry(0, statusTop, w, TStatusLine::kHeight);
  StatusBar->Layout();

  // The drop hint covers the picture area and the music list.
  PanelFG->Cover(PanelList, MusicList);
  // The saving panel's inner panel.
  PanelSaving->setGeometry((w - 300) / 2, listTop + 60, 300, 60);
  PanelSavingInner->setGeometry(4, 4, PanelSaving->width() - 9, PanelSaving->height() - 8);
  lblSaving->setGeometry(8, 0, PanelSavingInner->width() - 16, PanelSavingInner->height());
}

void TfrmQuill::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Never smaller than the design minimum.
  if (width() < kMinWidth || height() < kMinHeight) {
    resize(std::max(width(), kMinWidth), std::max(height(), kMinHeight));
    return;
  }
  ApplyResizeRules();
}

}  // namespace quill
