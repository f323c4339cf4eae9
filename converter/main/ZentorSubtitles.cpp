// The main window's subtitle button with its menu (add and delete an
// external subtitle, hide the subtitles inside Matroska inputs) and the
// audio-track box.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "converter/core/CodecEnvironment.h"
#include "converter/core/Languages.h"
#include "converter/core/SubtitleStyle.h"
#include "converter/core/Subtitles.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/media/player.h"
#include "platform/script/script.h"
#include "platform/ui/filedialog.h"

namespace zentor {

namespace {

// A plain system message box with the error icon; tests answer it through
// the window's message hook.
void SystemError(TfrmMain* w, const QString& title, const QString& text) {
  if (w->MessageHook) w->MessageHook(text);
  else QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok, w).exec();
}

}  // namespace

void TfrmMain::ConnectSubtitles() {
  popupmenuAddSubtitle = new QMenu(this);
  popupmenuAddSubtitle->setObjectName("popupmenuAddSubtitle");
  PopUpMenuAddSubtitleFile = popupmenuAddSubtitle->addAction(lang::Main_SeletePluginSubtitle);
  PopUpMenuDeleteSubtitle = popupmenuAddSubtitle->addAction(lang::Main_DeletePluginSubtitle);
  popupmenuAddSubtitle->addSeparator();
  popupMenuDisableIntSub = popupmenuAddSubtitle->addAction(lang::Main_DisableIntSub);
  popupMenuDisableIntSub->setCheckable(true);
  popupMenuDisableIntSub->setVisible(false);
  // The decoder choice is not offered on this system: the item stays hidden.
  popupmenuUseInternalDecoder = popupmenuAddSubtitle->addAction(QString());
  popupmenuUseInternalDecoder->setVisible(false);
  connect(PopUpMenuAddSubtitleFile, &QAction::triggered, this, &TfrmMain::PopUpMenuAddSubtitleFileClick);
  connect(PopUpMenuDeleteSubtitle, &QAction::triggered, this, &TfrmMain::PopUpMenuDeleteSubtitleClick);
  connect(popupMenuDisableIntSub, &QAction::triggered, this, &TfrmMain::popupMenuDisableIntSubClick);
  connect(popupmenuAddSubtitle, &QMenu::aboutToShow, this, &TfrmMain::btnAddSubtitieFileShowTrackMenu);
  btnAddSubtitieFile->setMenu(popupmenuAddSubtitle);
  // Only the user's choice in the box acts; filling it in code does not.
  connect(cboAudio, &QComboBox::activated, this, [this](int) { cboAudioChange(); });
  for (QWidget* w : std::initializer_list<QWidget*>{btnAddSubtitieFile, cboAudio}) {
    w->setProperty("later", false);
    w->setToolTip(QString());
  }
  HideOwnSubtitle = isDisableMKVInterSub(OptionsFile);
  nv::SetScriptDrawsOwnSubtitles(!HideOwnSubtitle);
}

TTaskNode* TfrmMain::FocusedFileNode() const {
  const std::vector<TTaskNode*> sel = SelectedNodes();
  TTaskNode* n = sel.size() == 1 ? sel[0] : List->Node(vsttree->currentIndex());
  return n && n->Rec.ImageIndex == nkFile && n->Rec.OutFileSet ? n : nullptr;
}

void TfrmMain::PopUpMenuAddSubtitleFileClick() {
  TTaskNode* n = FocusedFileNode();
  if (!n || Converting) return;
  // Every track kept: the burnt-in subtitle cannot go with them.
  if (IsKeepAllAudioEntry(cboAudio->currentIndex(), cboAudio->count())) {
    SystemError(this, kApplicationTitle, lang::Dialog_KeepMulAudio);
    return;
  }
  QFileDialog d(this, lang::OutputSettings_OpenSubtitleFile);
  nv::ui::PrepareFileDialog(d, Options.LastOpenPath);
  d.setFileMode(QFileDialog::ExistingFile);
  d.setNameFilters(SubtitleOpenFilters());
  if (RunDialog(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  const QString file = d.selectedFiles().first();
  // The list may have changed while the dialog was open.
  if (n != FocusedFileNode() || Converting) return;
  const QString refusal = SubtitleFileRefusal(file);
  if (!refusal.isEmpty()) {
    ShowError(refusal);
    return;
  }
  // Any file name is taken: the subtitle is copied or named in UTF-8 scripts,
  // so the Windows code-page limit on non-ASCII names does not apply here.
  TOutFileSet& o = *n->Rec.OutFileSet;
  o.SubtitleEnabled = true;
  o.SubtitleFile = file;
  o.MyExtOptions.clear();
  List->NodeChanged(n);
  // The editor shows the subtitle's style for the item.
  const std::vector<TTaskNode*> sel = SelectedNodes();
  if (sel.size() == 1 && sel[0] == n) EditSubtitle();
}

void TfrmMain::PopUpMenuDeleteSubtitleClick() {
  TTaskNode* n = FocusedFileNode();
  if (!n || Converting) return;
  TOutFileSet& o = *n->Rec.OutFileSet;
  o.SubtitleEnabled = false;
  o.SubtitleFile.clear();
  List->NodeChanged(n);
  // The audio map text depends on the subtitle.
  cboAudioChange();
}

void TfrmMain::btnAddSubtitieFileShowTrackMenu() {
  const TTaskNode* n = FocusedFileNode();
  const bool own = n && n->Rec.OutFileSet->IFP_IsMKVVideo && n->Rec.OutFileSet->AVSFile.SubTitleCount > 0;
  popupMenuDisableIntSub->setVisible(own);
  popupMenuDisableIntSub->setChecked(HideOwnSubtitle);
}

void TfrmMain::popupMenuDisableIntSubClick() {
  const TTaskNode* n = FocusedFileNode();
  if (!n || !n->Rec.OutFileSet->IFP_IsMKVVideo || n->Rec.OutFileSet->AVSFile.SubTitleCount <= 0) {
    popupMenuDisableIntSub->setChecked(HideOwnSubtitle);
    return;
  }
  HideOwnSubtitle = popupMenuDisableIntSub->isChecked();
  nv::SetScriptDrawsOwnSubtitles(!HideOwnSubtitle);
  if (!DisableMKVInterSub(OptionsFile, HideOwnSubtitle))
    ShowError(QStringLiteral("The setting cannot be kept in %1.").arg(OptionsFile));
}

void TfrmMain::FillAudioTrackCombo(const QStringList& tracks, int index) {
  cboAudio->clear();
  cboAudio->addItems(
      AudioTrackEntries(tracks, lang::Main_NoAudio, lang::Main_KeepOriginal, lang::Main_DisableAudio));
  cboAudio->setCurrentIndex(index > 0 && index < cboAudio->count() ? index : 0);
  cboAudio->setEnabled(!Converting);
}

void TfrmMain::cboAudioChange() {
  // The items' settings are read by the run: nothing changes while one lasts.
  if (Converting || cboAudio->count() == 0) return;
  QStringList entries;
  for (int i = 0; i < cboAudio->count(); ++i) entries << cboAudio->itemText(i);
  const int entry = cboAudio->currentIndex();
  for (TTaskNode* n : SelectedNodes()) {
    if (n->Rec.ImageIndex != nkFile || n->Rec.Merged || !n->Rec.OutFileSet) continue;
    TMyRec& r = n->Rec;
    TOutFileSet& o = *r.OutFileSet;
    if (o.SubtitleEnabled && IsKeepAllAudioEntry(entry, int(entries.size()))) {
      SystemError(this, kApplicationTitle, lang::Dialog_KeepMulAudio1);
      r.AudioIndex = 0;
      o.MyExtOptions.clear();
      cboAudio->setCurrentIndex(0);
      continue;
    }
    const TAudioMap m = GetAudioMapOptions(o.ProfileStr, o.SubtitleEnabled, entry, entries);
    o.IFP_AudioTrackIndex = m.trackIndex;
    if (m.channels >= 0) o.IFP_InputChannels = uint8_t(m.channels);
    o.MyExtOptions = m.options;
    r.AudioIndex = entry;
    if (!m.refusal.isEmpty()) {
      ShowError(m.refusal == QLatin1String("NotSupMulAudio") ? lang::Dialog_NotSupMulAudio
                                                             : lang::Dialog_CanNotDisAudio);
      r.AudioIndex = 0;
      cboAudio->setCurrentIndex(0);
    }
    List->NodeChanged(n);
  }
  // The preview plays the chosen track (or none).
  const TTaskNode* focused = FocusedNode();
  if (FFPlayer->Opened() && focused && focused->Rec.Id == PlayID) ApplyAudioChoiceToPreview();
}

}  // namespace zentor
