/*
 * Builds a fixed-size, stay-on-top information window that frees itself on close. A single-column
 * tree without a header fills it, above a right-aligned OK button that closes it. SetSections
 * rebuilds the tree from scratch, with one top-level node per section and that section's lines as
 * children, then expands everything. On the first show only, the tree is scrolled to the top and
 * the window is centred on its owner.
 */
#include "converter/main/FileInfoFrm.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "converter/core/Languages.h"

namespace zentor {

TfrmFileInfo::TfrmFileInfo(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint) {
  setObjectName("frmFileInfo");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(lang::FileInfo_Caption);
  setFixedSize(490, 411);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(8, 8, 8, 8);
  TreeView1 = new QTreeWidget(this);
  TreeView1->setHeaderHidden(true);
  TreeView1->setColumnCount(1);
  TreeView1->setRootIsDecorated(true);
  // Columns size to their contents and do not stretch, so a long line widens the column and brings
  // a horizontal scroll bar rather than being cut.
  TreeView1->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TreeView1->header()->setStretchLastSection(false);
  v->addWidget(TreeView1, 1);
  btnOK = new QPushButton(lang::Settings_OK, this);
  btnOK->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(btnOK);
  v->addLayout(row);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmFileInfo::SetSections(const QList<TInfoSection>& sections) {
  TreeView1->clear();
  for (const TInfoSection& s : sections) {
    auto* top = new QTreeWidgetItem(TreeView1, QStringList(s.Title));
    for (const QString& line : s.Lines) new QTreeWidgetItem(top, QStringList(line));
  }
  TreeView1->expandAll();
}

void TfrmFileInfo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // activated_ makes the scroll reset and the centring happen once, so later shows keep whatever
  // position the user gave the window.
  if (activated_) return;
  activated_ = true;
  TreeView1->verticalScrollBar()->setValue(0);
  // The top-left is the owner's centre minus half this window's size.
  if (QWidget* o = parentWidget()) move(o->geometry().center() - rect().center());
}

}  // namespace zentor
