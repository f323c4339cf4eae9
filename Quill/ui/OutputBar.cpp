/*
 * Creates the output bar's labels, profile list, output edit and buttons, and places them at fixed
 * positions in Layout, where only the output edit stretches with the width.
 */
#include "Quill/ui/OutputBar.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace quill {

TOutputBar::TOutputBar(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground, true);
  setObjectName(QStringLiteral("Panel2"));
  lblImageTime = new QLabel(this);
  lblAudioTime = new QLabel(this);
  lblFormat = new QLabel(this);
  lblRe = new QLabel(this);
  // Plain text, so that file or format names are never read as rich text.
  for (QLabel* l : {lblImageTime, lblAudioTime, lblFormat, lblRe}) l->setTextFormat(Qt::PlainText);
  btnModifyFormat = new QPushButton(this);
  btnModifyFormat->hide();
  lblProfile = new QLabel(this);
  cbxProfile = new QComboBox(this);
  cbxProfile->setIconSize(QSize(24, 24));
  lblOutputForder = new QLabel(this);
  edtOutput = new QLineEdit(this);
  edtOutput->setReadOnly(true);
  btnOpen = new QPushButton(this);
  btnSettings = new QPushButton(this);
  btnSettings->hide();
  Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::VLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  btnStartPreview = new QToolButton(this);
  btnStartConvert = new QToolButton(this);
  for (QToolButton* b : {btnStartPreview, btnStartConvert}) {
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(40, 40));
    b->setCursor(Qt::PointingHandCursor);
  }
}

void TOutputBar::Layout() {
  const int w = width();
  lblImageTime->setGeometry(12, 6, 300, 18);
  lblAudioTime->setGeometry(12, 26, 300, 18);
  lblFormat->setGeometry(320, 6, 200, 18);
  lblRe->setGeometry(320, 26, 200, 18);
  lblProfile->setGeometry(12, 52, 70, 22);
  cbxProfile->setGeometry(82, 50, 150, 26);
  lblOutputForder->setGeometry(246, 52, 70, 22);
  // The separator sits 192 pixels from the right edge. A width of 800 puts it at 608, leaving the
  // edit 608 - 316 - 70 = 222 pixels, and the edit is never narrower than 40.
  const int bevelX = w - 2 * 70 - 5 - 35 - 12;
  edtOutput->setGeometry(316, 50, std::max(40, bevelX - 316 - 70), 26);
  // right() is the edit's last pixel, so the gap before the button is 5 pixels.
  btnOpen->setGeometry(edtOutput->geometry().right() + 6, 50, 58, 26);
  Bevel1->setGeometry(bevelX, 4, 2, kHeight - 8);
  // The start buttons begin 35 pixels past the separator's 2-pixel width, and the second one
  // starts 5 pixels after the first.
  btnStartPreview->move(bevelX + 2 + 35, 6);
  btnStartConvert->move(btnStartPreview->x() + btnStartPreview->width() + 5, 6);
}

}  // namespace quill
