// The main window's merge commands (the Merge button, its drop-down menu and
// the list's merge sub-menu) and the enabling of the merge, subtitle and
// audio controls.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include "converter/core/Languages.h"
#include "converter/core/MergeTrim.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/ui/pngimageview.h"

namespace zentor {

using nv::ui::PngImageView;

void TfrmMain::ConnectMerge() {
  // The drop-down menu must already hold at least two actions: the first merges the selection, the
  // second merges all files. A new sub-menu on pupmenuMerge repeats both commands.
  const QList<QAction*> drop = popupMenuMerge->actions();
  popupMenuMergeTheSeletedFiles = drop[0];
  popupMenuMergeAllFiles = drop[1];
  auto* sub = new QMenu(this);
  popupMenuMergetheseletedfiles1 = sub->addAction(lang::Main_MergeSel);
  popupMenuMergeallfiles1 = sub->addAction(lang::Main_MergeAll);
  pupmenuMerge->setMenu(sub);
  for (QAction* a : {popupMenuMergeTheSeletedFiles, popupMenuMergetheseletedfiles1})
    connect(a, &QAction::triggered, this, &TfrmMain::popupMenuMergeTheSeletedFilesClick);
  for (QAction* a : {popupMenuMergeAllFiles, popupMenuMergeallfiles1})
    connect(a, &QAction::triggered, this, &TfrmMain::popupMenuMergeAllFilesClick);
  // A click on the button merges the selection. The arrow opens the drop-down directly under the
  // Merge button.
  connect(btnMerge, &PngImageView::Click, this, &TfrmMain::popupMenuMergeTheSeletedFilesClick);
  connect(btnMergeDown, &PngImageView::Click, this,
          [this] { popupMenuMerge->popup(btnMerge->mapToGlobal(QPoint(0, btnMerge->height()))); });
  // The merge commands are here now: no longer marked as coming later.
  for (QAction* a : {pupmenuMerge, popupMenuMergeTheSeletedFiles, popupMenuMergeAllFiles}) {
    a->setProperty("later", false);
    a->setToolTip(QString());
    a->setStatusTip(QString());
    a->setEnabled(true);
  }
  for (PngImageView* b : {btnMerge, btnMergeDown}) {
    b->setProperty("later", false);
    b->setToolTip(lang::Hint_MergeHint);
  }
}

void TfrmMain::MergeWarning(const QString& text) {
  ShowError(text);
  // After the error, focus returns to the tree.
  vsttree->setFocus();
}

namespace {

// Joins the parts into a new merged item, which becomes the one selected.
void Merge(TfrmMain& w, const std::vector<TTaskNode*>& parts) {
  // The merge takes the current combo profile and the current output path. MergeCount is
  // incremented on every call, also when MergeItems returns null.
  const TMergeProfile profile{w.SelectedProfileCell(), w.cbxProfile1->currentIndex(),
                              w.cbxProfile2->currentIndex()};
  w.List->OutputFolder = w.edOutPath->text();
  TTaskNode* merged = MergeItems(*w.List, parts, profile, ++w.MergeCount, lang::Main_MergeTitle);
  if (!merged) return;
  const QModelIndex i = w.List->IndexOf(merged);
  w.vsttree->selectionModel()->setCurrentIndex(
      i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Scrolls to the bottom first, then scrolls the merged item itself into view.
  w.vsttree->verticalScrollBar()->setValue(w.vsttree->verticalScrollBar()->maximum());
  w.vsttree->scrollTo(i);
  w.vsttree->setFocus();
  w.UpdateCommands();
}

}  // namespace

void TfrmMain::popupMenuMergeTheSeletedFilesClick() {
  if (Converting) return;
  const std::vector<TTaskNode*> sel = SelectedNodes();
  // Fewer than two selected items gives one warning. Otherwise CheckCanMerge decides between
  // merging and the cannot-merge warning.
  if (sel.size() < 2) MergeWarning(lang::Dialog_MergeMore1);
  else if (CheckCanMerge(*List, sel)) Merge(*this, sel);
  else MergeWarning(lang::Dialog_CannotMerge);
}

void TfrmMain::popupMenuMergeAllFilesClick() {
  if (Converting) return;
  std::vector<TTaskNode*> files;
  for (int i = 0; i < List->TopCount(); ++i)
    if (TTaskNode* n = List->Top(i); n->Rec.ImageIndex == nkFile && !n->Rec.Merged) files.push_back(n);
  if (files.size() > 1) Merge(*this, files);
  else MergeWarning(lang::Dialog_MergeLess2);
}

void TfrmMain::UpdateMergeSubtitleCommands() {
  const std::vector<TTaskNode*> sel = SelectedNodes();
  // CanMerge records whether the selection can be merged. The merge controls, however, only need
  // two or more lines and no run, so a click can still end in a warning.
  CanMerge = CheckCanMerge(*List, sel);
  const bool merge = List->GetLineCount() >= 2 && !Converting;
  SetCommandEnabled(btnMerge, merge);
  SetCommandEnabled(btnMergeDown, merge);
  pupmenuMerge->setEnabled(merge);
  // Adding a subtitle needs exactly one selected file item and no run.
  SetCommandEnabled(btnAddSubtitieFile, sel.size() == 1 && sel[0]->Rec.ImageIndex == nkFile && !Converting);
  cboAudio->setEnabled(cboAudio->count() > 0 && !Converting);
}

}  // namespace zentor
