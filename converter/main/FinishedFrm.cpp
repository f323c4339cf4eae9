#include "converter/main/FinishedFrm.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "converter/core/Languages.h"

namespace zentor {

TfrmFinished::TfrmFinished(QWidget* owner) : QDialog(owner) {
  setObjectName("frmFinished");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  resize(431, 181);
  llbFile = new QLabel(this);
  llbFile->setTextFormat(Qt::PlainText);
  llbFile->setGeometry(15, 8, 401, 20);
  lbxErrFile = new QListWidget(this);
  lbxErrFile->setObjectName("lbxErrFile");
  btnOk = new QPushButton(this);
  btnOk->setObjectName("btnOk");
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  UpdateLanguage();
}

void TfrmFinished::UpdateLanguage() {
  setWindowTitle(lang::Finished_Caption);
  llbFile->setText(lang::Finished_Title);
  btnOk->setText(lang::Finished_OK);
}

void TfrmFinished::AddStoppedLine(const QString& name) {
  // File names are shown as they are: a list item never reads rich text.
  lbxErrFile->addItem(
      QStringLiteral("%1. %2 -- %3").arg(lbxErrFile->count() + 1).arg(name, lang::Finished_UserStop));
}

QStringList TfrmFinished::Lines() const {
  QStringList l;
  for (int i = 0; i < lbxErrFile->count(); ++i) l << lbxErrFile->item(i)->text();
  return l;
}

void TfrmFinished::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // The list grows with the window; the button stays at the bottom.
  lbxErrFile->setGeometry(15, 32, width() - 30, height() - 84);
  btnOk->setGeometry((width() - 90) / 2, height() - 42, 90, 28);
}

}  // namespace zentor
