// The main window's Edit command: the output settings editor for the first
// selected item, and the trimmed item its clip list makes.
#include <QAction>
#include <QCheckBox>
#include <QListWidget>

#include "converter/core/Languages.h"
#include "converter/core/MergeTrim.h"
#include "converter/core/Subtitles.h"
#include "converter/dialogs/OptionFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/ui/pngimageview.h"

namespace zentor {

using nv::ui::PngImageView;

// The button, both Edit actions and a double-click all lead to btnEditClick. Setting "later" to
// false lets SetCommandEnabled enable them. A double-click cannot be disabled, so it checks
// EditCommandEnabled itself.
void TfrmMain::ConnectEdit() {
  btnEdit->setProperty("later", false);
  btnEdit->setToolTip(lang::Hint_EditHint);
  connect(btnEdit, &PngImageView::Click, this, &TfrmMain::btnEditClick);
  for (QAction* a : {menuEdit, pupmenuEdit}) {
    a->setProperty("later", false);
    a->setToolTip(QString());
    a->setStatusTip(QString());
    connect(a, &QAction::triggered, this, &TfrmMain::btnEditClick);
  }
  connect(vsttree, &QAbstractItemView::doubleClicked, this, [this] {
    if (EditCommandEnabled()) btnEditClick();
  });
}

// EditEnable decides from the number of selected items, whether a run is going, and whether an add
// pass is still probing files.
bool TfrmMain::EditCommandEnabled() const {
  TListState s;
  s.Selected = int(SelectedNodes().size());
  s.Converting = Converting;
  return EditEnable(!AddingFiles(), s);
}

void TfrmMain::btnEditClick() {
  // The check is repeated here because menu and button triggers may arrive after the state has
  // changed. Only the first selected item is edited, and an item without output settings is left
  // alone.
  if (!EditCommandEnabled()) return;
  TTaskNode* node = SelectedNodes()[0];
  if (!node->Rec.OutFileSet) return;
  StopPreview();
  // One editor is created and reused, so its hooks and context are set again on every edit.
  if (!frmOption) frmOption = new TfrmOption(this);
  TfrmOption& d = *frmOption;
  d.MessageHook = MessageHook;
  d.DialogHook = DialogHook;
  d.LogLine = [this](const QString& line) { LogMediaWords(line); };
  d.OptionsFile = OptionsFile;
  // The preview script: the run's folders and the preview's subtitle copies.
  if (!previewCopies_) previewCopies_ = std::make_unique<TSubtitleCopies>(TempFolder);
  TSubtitleCopies* copies = previewCopies_.get();
  d.PreviewContext.ProgramFolder = ProgramFolder;
  d.PreviewContext.TempFolder = TempFolder;
  d.PreviewContext.SetStyleFile = [copies](const TOutFileSet& s, int mode) {
    return copies->SetStyleFile(s, mode);
  };
  d.HideOwnSubtitle = HideOwnSubtitle;
  d.EditApplyToAll = [this](const TOutFileSet& from) {
    List->EditApplyToAll(from);
    vsttree->viewport()->update();
  };
  TMyRec& rec = node->Rec;
  TOutFileSet& o = *rec.OutFileSet;
  d.chbMergeOneFile->setVisible(true);
  d.SetClips({});
  d.OpFileName = rec.InputFileName;
  // A merged item is named by its caption, and merging again is not offered.
  if (rec.ImageIndex == nkMerged) {
    d.OpFileName = rec.Caption;
    d.chbMergeOneFile->setVisible(false);
  }
  // A trimmed item brings back its clip list, and its check type shows whether the clips were
  // merged into one file.
  if (rec.ImageIndex == nkTrimmed) {
    o.FileName = rec.InputFileName;
    d.SetClips(rec.InputFileNameList);
    d.chbMergeOneFile->setChecked(rec.CheckType == TCheckType::CheckBox);
  } else {
    d.chbMergeOneFile->setChecked(false);
  }
  d.EditFileIndex = uint8_t(rec.ImageIndex);
  d.InitOptions(o);
  // With clips, the item is made or kept trimmed. An accepted dialog with no clips turns a trimmed
  // item back into a plain one. The clips are cleared afterwards so the reused editor does not
  // carry them to the next item.
  if (RunDialog(d) == QDialog::Accepted) {
    const QStringList clips = d.ClipCaptions();
    if (!clips.isEmpty()) {
      rec.InputFileNameList = clips;
      TTrimTexts texts;
      texts.Trim = lang::OutputSettings_Trim;
      texts.Clip = lang::OutputSettings_Clip;
      texts.MergeClips = lang::OutputSettings_MergeClips;
      SetTrimItemInList(*List, node, d.chbMergeOneFile->isChecked(), texts);
    } else if (rec.ImageIndex == nkTrimmed) {
      ResetTrimItem(*List, node);
    }
    d.SetClips({});
    vsttree->viewport()->update();
  }
  UpdateCommands();
}

// The tag holds only for this modal edit and is reset so a plain Edit on the shared editor does
// not inherit it.
void TfrmMain::EditSubtitle() {
  if (!frmOption) frmOption = new TfrmOption(this);
  frmOption->SubtitleTag = 1;
  btnEditClick();
  frmOption->SubtitleTag = 0;
}

}  // namespace zentor
