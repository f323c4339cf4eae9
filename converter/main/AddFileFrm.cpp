/*
 * Runs the add-file window in two modes. Progress mode holds from construction: the label names
 * the file being probed above a text-less gauge, and every close is refused. Error mode follows
 * SetErrorMode: the gauge goes, the failure list and OK appear, and closing is allowed. The title
 * bar is built without a close button, and reject and closeEvent both check CloseAllowed, so
 * Escape or a close request does nothing until error mode.
 */
#include "converter/main/AddFileFrm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "converter/core/Languages.h"

namespace zentor {

TfrmAddFile::TfrmAddFile(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName("frmAddFile");
  setWindowTitle(lang::AddFile_Title);
  setFixedSize(434, 168);
  llbFile = new QLabel(lang::AddFile_File, this);
  // Plain text, so a path containing markup characters is shown as it is.
  llbFile->setTextFormat(Qt::PlainText);
  llbFile->setGeometry(17, 44, 400, 36);
  llbFile->setWordWrap(true);
  llbFile->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  spSkinGauge1 = new QProgressBar(this);
  spSkinGauge1->setGeometry(17, 88, 400, 15);
  spSkinGauge1->setTextVisible(false);
  // Range 0..1 at value 0: the bar starts empty.
  spSkinGauge1->setRange(0, 1);
  spSkinGauge1->setValue(0);
  lbxErrFile = new QListWidget(this);
  lbxErrFile->setGeometry(17, 28, 401, 94);
  lbxErrFile->hide();
  btnOk = new QPushButton(lang::AddFile_OK, this);
  btnOk->setGeometry(176, 132, 82, 26);
  btnOk->hide();
  connect(btnOk, &QPushButton::clicked, this, &TfrmAddFile::btnOkClick);
}

void TfrmAddFile::ShowFile(const QString& path) { llbFile->setText(lang::AddFile_File + path); }

void TfrmAddFile::SetErrorMode(const QString& heading) {
  lbxErrFile->show();
  btnOk->show();
  spSkinGauge1->hide();
  llbFile->setWordWrap(false);
  // In error mode the label becomes one line at the top, ending at y 24, above the list that
  // starts at y 28.
  llbFile->setGeometry(17, 2, 400, 22);
  llbFile->setText(heading);
  CloseAllowed = true;
}

void TfrmAddFile::btnOkClick() {
  // The list is emptied before closing, so it is empty if the window is shown again.
  lbxErrFile->clear();
  close();
}

void TfrmAddFile::reject() {
  // Escape reaches reject(); it is ignored until CloseAllowed is set.
  if (CloseAllowed) QDialog::reject();
}

void TfrmAddFile::closeEvent(QCloseEvent* e) {
  if (!CloseAllowed) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

}  // namespace zentor
