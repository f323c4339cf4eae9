// The task list of the main window: selection and checks, the enable rules,
// Remove and Clear, the profile combos and the file information command.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "converter/core/Languages.h"
#include "converter/core/ProbeJob.h"
#include "converter/main/FileInfoFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/paths.h"
#include "platform/ui/pngimageview.h"
#include "resources/converter/zentorpictures.h"

namespace zentor {

// Seeds the list's output folder from the path edit, then wires the list, view and combo signals
// to the window. Any StateChanged refreshes both the empty-list picture and the enabled state of
// every command.
void TfrmMain::ConnectList() {
  List->OutputFolder = edOutPath->text();
  connect(List, &TTaskList::StateChanged, this, [this] {
    UpdateListVisibility();
    UpdateCommands();
  });
  connect(List, &TTaskList::Refused, this, [this](const QString& text) {
    // Shown once the editor has closed.
    QTimer::singleShot(0, this, [this, text] { ShowError(text); });
  });
  connect(vsttree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { vsttreeSelectionChanged(); });
  connect(vsttree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    // Moving the focus off the item being previewed (PlayID), or to no item at all, stops the
    // preview.
    const TTaskNode* focused = FocusedNode();
    if (!focused || focused->Rec.Id != PlayID) StopPreview();
  });
  connect(vsttree, &TTaskListView::FilesDropped, this, [this](const QStringList& f) { DropFiles(f, true); });
  // A click on the output name of the one selected, checked item renames it in place.
  connect(vsttree, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    // Renaming needs the output column and exactly one selected row; whether that cell may be
    // edited is decided by the model's flags.
    if (i.column() != colOutput || SelectedNodes().size() != 1) return;
    if (List->flags(i) & Qt::ItemIsEditable) vsttree->edit(i);
  });
  connect(chkAll, &QCheckBox::clicked, this, [this](bool checked) { List->SetAllChecked(checked); });
  // Choosing a category refills the profile combo, which resets it to its first entry, and then
  // applies that first profile to the selection as if it had been chosen.
  connect(cbxProfile1, &QComboBox::activated, this, [this](int i) {
    FillProfiles(i);
    cbxProfile2Change();
  });
  connect(cbxProfile2, &QComboBox::activated, this, [this](int) { cbxProfile2Change(); });
  ConnectAddPass();
}

void TfrmMain::LoadProfileCombos(int category, int profile) {
  cbxProfile1->clear();
  for (const TProfileCategory& c : Profiles.Categories)
    cbxProfile1->addItem(
        QIcon(QPixmap::fromImage(nv::res::ZentorPicture(QStringLiteral("Format%1").arg(c.ImageIndex)))),
        c.Caption);
  if (Profiles.Categories.isEmpty()) return;
  // Out-of-range indices fall back to 0: for example, category 5 with three categories selects
  // category 0. With no categories the profile combo is left as it was.
  const int c = category >= 0 && category < Profiles.Categories.size() ? category : 0;
  cbxProfile1->setCurrentIndex(c);
  FillProfiles(c);
  const int n = int(Profiles.Categories[c].Profiles.size());
  cbxProfile2->setCurrentIndex(profile >= 0 && profile < n ? profile : 0);
}

void TfrmMain::FillProfiles(int category) {
  cbxProfile2->clear();
  if (category < 0 || category >= Profiles.Categories.size()) return;
  for (const TProfileItem& p : Profiles.Categories[category].Profiles) {
    // The title is the third "||"-separated field of the cell: "a||b||c||d" gives "c", and a cell
    // with fewer fields gives an empty title.
    const QString title = p.Cell.section("||", 2, 2);
    cbxProfile2->addItem(
        QIcon(QPixmap::fromImage(nv::res::ZentorPicture(QStringLiteral("Format%1").arg(p.ImageIndex)))),
        title);
  }
  if (cbxProfile2->count() > 0) cbxProfile2->setCurrentIndex(0);
}

QString TfrmMain::SelectedProfileCell() const {
  return Profiles.Cell(cbxProfile1->currentIndex(), cbxProfile2->currentIndex());
}

void TfrmMain::cbxProfile2Change() {
  // Does nothing while converting or when the list has no top-level items.
  if (Converting || List->TopCount() == 0) return;
  const QString cell = SelectedProfileCell();
  for (TTaskNode* n : SelectedNodes()) {
    // Merged items and items without output settings are skipped. For the rest, the combo indices
    // are stored with the cell so vsttreeSelectionChanged can restore both combos later.
    if (n->Rec.Merged || !n->Rec.OutFileSet) continue;
    TOutFileSet& o = *n->Rec.OutFileSet;
    o.ProfileStr = cell;
    o.cbxProfile1ItemIndex = cbxProfile1->currentIndex();
    o.cbxProfile2ItemIndex = cbxProfile2->currentIndex();
    List->ApplyProfile(n);
  }
}

std::vector<TTaskNode*> TfrmMain::SelectedNodes() const {
  std::vector<TTaskNode*> out;
  QModelIndexList rows = vsttree->selectionModel()->selectedRows(0);
  // Sorts into tree order: rows are grouped by their top-level row, a top-level row comes before
  // its children, and children are ordered by row. A selection of child 1 of row 2, then row 0,
  // then row 2 becomes row 0, row 2, child 1.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
    const QModelIndex pa = a.parent().isValid() ? a.parent() : a, pb = b.parent().isValid() ? b.parent() : b;
    if (pa.row() != pb.row()) return pa.row() < pb.row();
    return a.parent().isValid() < b.parent().isValid() || (a.parent().isValid() && a.row() < b.row());
  });
  // Indexes that map to no node are dropped.
  for (const QModelIndex& i : rows)
    if (TTaskNode* n = List->Node(i)) out.push_back(n);
  return out;
}

void TfrmMain::vsttreeSelectionChanged() {
  const std::vector<TTaskNode*> sel = SelectedNodes();
  if (sel.size() == 1 && !sel[0]->Rec.Merged && sel[0]->Rec.OutFileSet) {
    // The combos show the item's profile; choosing there applies it.
    const TOutFileSet& o = *sel[0]->Rec.OutFileSet;
    // A stored category is applied only when it is in range. The profile combo is refilled only
    // when the category changes, because FillProfiles resets it to entry 0. Setting indices from
    // code does not emit activated, so the profile is not applied again.
    if (o.cbxProfile1ItemIndex >= 0 && o.cbxProfile1ItemIndex < cbxProfile1->count()) {
      if (cbxProfile1->currentIndex() != o.cbxProfile1ItemIndex) {
        cbxProfile1->setCurrentIndex(o.cbxProfile1ItemIndex);
        FillProfiles(o.cbxProfile1ItemIndex);
      }
      if (o.cbxProfile2ItemIndex >= 0 && o.cbxProfile2ItemIndex < cbxProfile2->count())
        cbxProfile2->setCurrentIndex(o.cbxProfile2ItemIndex);
    }
  }
  // The audio combo is cleared on every selection change and refilled only for a single, unmerged
  // file item.
  cboAudio->clear();
  if (sel.size() == 1 && sel[0]->Rec.ImageIndex == nkFile && !sel[0]->Rec.Merged)
    FillAudioTrackCombo(sel[0]->Rec.AudioList, sel[0]->Rec.AudioIndex);
  // The preview plays the focused item only.
  if (!Converting) PreviewOpenDVD();
  const TTaskNode* focused = FocusedNode();
  if (!focused || focused->Rec.Id != PlayID) StopPreview();
  UpdateCommands();
}

void TfrmMain::UpdateCommands() {
  TListState s;
  // A snapshot of the list drives every enable rule. The add commands pass true and ignore adding,
  // while edit, remove and clear are disabled while files are being added.
  s.Selected = int(SelectedNodes().size());
  s.Nodes = List->TopCount();
  s.Checked = List->CheckedCount();
  s.Converting = Converting;
  const bool adding = AddingFiles();
  const bool add = AddEnable(true, s);
  SetCommandEnabled(btnAdd, add);
  SetCommandEnabled(btnAddDown, add);
  SetCommandEnabled(btnOptions, !Converting);
  SetCommandEnabled(btnSettings, !Converting);
  for (QAction* a : {menuAddFiles, menuAddfolder2, menuAddfolder1, pupmenuAddfiles, pupmenuAddfolder2,
                     pupmenuAddfolder1, pupmenuAddfiles1, pupmenuAddfolder4, pupmenuAddfolder3})
    a->setEnabled(add);
  // The file information items follow the edit rule (one item, no run).
  const bool info =
      EditEnable(true, s) && !SelectedNodes().empty() && SelectedNodes()[0]->Rec.ImageIndex == nkFile;
  const bool edit = EditEnable(!adding, s);
  SetCommandEnabled(btnEdit, edit);
  menuEdit->setEnabled(edit);
  pupmenuEdit->setEnabled(edit);
  // Unlike Edit, file information passes true to EditEnable, so it stays available while adding.
  // It also needs the first selected item to be a file.
  menuMainFileinformation->setEnabled(info);
  popmenuFileinformation->setEnabled(info);
  const bool remove = RemoveEnable(!adding, s);
  SetCommandEnabled(btnRemove, remove);
  menuMainRemove->setEnabled(remove);
  pupmenuRemove->setEnabled(remove);
  const bool clear = ClearEnable(!adding, s);
  menuMainClear->setEnabled(clear);
  pupmenuClear->setEnabled(clear);
  // While the box has focus it is left alone, so a click in progress is not overwritten.
  if (!chkAll->hasFocus()) chkAll->setChecked(List->isCheckedAllRootNode());
  UpdateRunCommands();
  UpdateMergeSubtitleCommands();
  UpdatePreviewCommands();
}

void TfrmMain::UpdateListVisibility() {
  // The tree and the placeholder picture are never shown together: the picture appears only when
  // the list has no top-level items.
  const bool any = List->TopCount() > 0;
  vsttree->setVisible(any);
  PanelFGimage->setVisible(!any);
}

void TfrmMain::menuMainRemoveClick() {
  if (Converting || AddingFiles()) return;
  // The preview is stopped before the nodes are removed. The audio combo is cleared only if the
  // list ends up empty.
  StopPreview();
  List->RemoveNodes(SelectedNodes());
  if (List->TopCount() == 0) cboAudio->clear();
  UpdateListVisibility();
  UpdateCommands();
}

void TfrmMain::menuMainClearClick() {
  if (Converting || AddingFiles()) return;
  StopPreview();
  List->Clear();
  cboAudio->clear();
  UpdateListVisibility();
  // The emptied list starts with the box ticked. UpdateCommands may then reset it from
  // isCheckedAllRootNode unless the box has focus.
  chkAll->setChecked(true);
  UpdateCommands();
}

void TfrmMain::popupAutoCropPadNoneClick(int tag) {
  // Acts on the current item, not the selection. Tag 0 means none, 1 pad and 2 crop; the tag is
  // stored as given, and any other value unchecks all three entries.
  TTaskNode* n = List->Node(vsttree->currentIndex());
  if (!n || !n->Rec.OutFileSet) return;
  n->Rec.OutFileSet->AutoPadBlackBarOrCropLeftRight = uint8_t(tag);
  popupAutoCropPadNone->setChecked(tag == 0);
  popupAutoPad->setChecked(tag == 1);
  popupAutoCrop->setChecked(tag == 2);
}

void TfrmMain::popmenuFileinformationClick() {
  const std::vector<TTaskNode*> sel = SelectedNodes();
  if (sel.empty()) return;
  TTaskNode* n = sel[0];
  QList<TInfoSection> sections;
  QString error;
  // Only the file path can report an error. Trimmed items pass their frame rate, or 0 without
  // output settings. Any other kind leaves the sections empty, so no window opens.
  if (n->Rec.ImageIndex == nkFile) sections = MediaInfoSections(n->Rec.InputFileName, &error);
  else if (n->Rec.ImageIndex == nkTrimmed)
    sections = DecoderInfoSections(n->Rec.InputFileName,
                                   n->Rec.OutFileSet ? n->Rec.OutFileSet->IFP_VideoFrameRate : 0);
  if (!error.isEmpty()) {
    ShowError(error);
    return;
  }
  if (sections.isEmpty()) return;
  auto* w = new TfrmFileInfo(this);
  w->SetSections(sections);
  // The window is parented to the main window. It opens modal for trimmed items and modeless for
  // every other kind.
  if (n->Rec.ImageIndex == nkTrimmed) w->exec();
  else w->show();
}

}  // namespace zentor
