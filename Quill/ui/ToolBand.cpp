/*
 * Builds the picture band: eight tool buttons of one fixed size, of which btnLRCSet starts hidden,
 * plus a background label and the logo and help pictures. Layout places everything by hand, so it
 * must run again after a resize or after a button is shown or hidden. Clicks on the help picture
 * are caught by an event filter and passed on as HelpClicked.
 */
#include "Quill/ui/ToolBand.h"

#include <QEvent>
#include <QLabel>
#include <QToolButton>

namespace quill {

namespace {
QToolButton* BandButton(QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setAutoRaise(true);
  b->setIconSize(QSize(48, 48));
  b->setFixedSize(72, 74);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}
}  // namespace

TToolBand::TToolBand(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground, true);
  ImageHF = new QLabel(this);
  ImageHF->setScaledContents(false);
  btnAddImageFile = BandButton(this);
  btnAddVideoFiles = BandButton(this);
  btnTemplate = BandButton(this);
  btnAddAudioFile = BandButton(this);
  btnRemoveSelected = BandButton(this);
  btnOptions = BandButton(this);
  btnShare = BandButton(this);
  btnLRCSet = BandButton(this);
  btnLRCSet->hide();
  ImageLogo = new QLabel(this);
  ImageHelp = new QLabel(this);
  ImageHelp->setCursor(Qt::PointingHandCursor);
  ImageHelp->installEventFilter(this);
}

// btnLRCSet is left out, so Layout never places it.
QList<QToolButton*> TToolBand::Buttons() const {
  return {btnAddImageFile,   btnAddVideoFiles, btnTemplate, btnAddAudioFile,
          btnRemoveSelected, btnOptions,       btnShare};
}

void TToolBand::Layout() {
  const int w = width();
  ImageHF->setGeometry(0, 0, w, kHeight);
  int x = 8;
  for (QToolButton* b : Buttons()) {
    if (b->isHidden()) continue;
    b->move(x, 3);
    // With 72-pixel buttons and a 2-pixel gap, the buttons sit at 8, 82, 156 and so on. Hidden
    // buttons take no slot.
    x += b->width() + 2;
  }
  ImageLogo->move(w - ImageLogo->width() - 10, 40);
  ImageHelp->move(w - ImageHelp->width() - 10, 8);
}

bool TToolBand::eventFilter(QObject* watched, QEvent* e) {
  // The release is only reported. The event still goes on to the base filter, so the label handles
  // it as usual.
  if (watched == ImageHelp && e->type() == QEvent::MouseButtonRelease) emit HelpClicked();
  return QWidget::eventFilter(watched, e);
}

}  // namespace quill
