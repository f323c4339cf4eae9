#include "Quill/QuillFrm.h"

#include "Quill/core/UpdateCheck.h"

#include <algorithm>
#include <utility>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "Quill/core/Languages.h"
#include "platform/base/ini.h"
#include "Quill/core/SysInfo.h"
#include "Quill/core/UpdateCheck.h"
#include "Quill/document/AutoSave.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/ui/HubLink.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OptionsFrm.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/render/picshow.h"
#include "Quill/ui/QuillDialogs.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "platform/base/format.h"
#include "platform/base/paths.h"
#include "platform/ui/pngimageview.h"
#include "resources/quill/quillpictures.h"

namespace quill {
using nv::Format;

namespace {
// Hints stay up ten seconds, for every control of `top` that has one.
void KeepHintsUp(QWidget* top) {
  for (QWidget* w : top->findChildren<QWidget*>()) w->setToolTipDuration(10000);
}
}  // namespace

// ---------------------------------------------------------------- creation

TfrmQuill::TfrmQuill(const TQuillStartup& startup, QWidget* parent)
    : QWidget(parent), serveWindowClass_(startup.ServeWindowClass) {
  args_ = ParseStartArgs(startup.Args);
  dialogs_ = startup.Dialogs;
  files_ = startup.Files;
  rng_.SetSeed(uint32_t(QDateTime::currentMSecsSinceEpoch()));
  state_.ProgramFolder = nv::IncludeTrailingPathDelimiter(startup.ProgramFolder);
  state_.DataFolder = startup.DataFolder;
  folderProblem_ = startup.FolderProblem;
  setAttribute(Qt::WA_DeleteOnClose, false);

  CreateControls();
  // 1. Layout of the first block.
  ApplyCreationLayout();
  // 3. Over the hub.
  PlaceOverHub();
  // 4. Documents start clean.
  state_.NoModalWindow = true;
  state_.ProjectModified = false;
  // 5. A private work folder under the system temporary folder. After a run
  // that ended badly, the pictures of a complete document it had opened are
  // in its folder and the automatic files name them: that folder is taken
  // over, or making ours would remove it with the other leftovers.
  QString workError;
  const QString workPrefix = QStringLiteral("quillet");
  if (!state_.DataFolder.isEmpty())
    state_.WorkBaseFolder = TAutoSaveList::TakeOverWorkFolder(state_.DataFolder, workPrefix);
  if (state_.WorkBaseFolder.isEmpty())
    state_.WorkBaseFolder = nv::MakePrivateWorkFolder(workPrefix, &workError);
  else nv::RemoveStaleWorkFolders(workPrefix);
  // Without a data folder the automatic files live for this run only.
  dataInWorkFolder_ = state_.DataFolder.isEmpty() && !state_.WorkBaseFolder.isEmpty();
  if (dataInWorkFolder_) state_.DataFolder = state_.WorkBaseFolder + "data/";
  if (!state_.DataFolder.isEmpty()) state_.DataFolder = nv::IncludeTrailingPathDelimiter(state_.DataFolder);
  // 7. System version; the taskbar progress is the desktop layer's business.
  state_.OSVersion = GetOSVersion();
  // 8. Language texts.
  LoadLanguage(state_.ProgramFolder + "Languages/Quill_CHS.lang");
  // 9. Settings file.
  state_.SettingsFileName =
      startup.ConfigFolder.isEmpty()
          ? QString()
          : nv::IncludeTrailingPathDelimiter(startup.ConfigFolder) + QString::fromLatin1(kSettingsFileName);
  // 10. Texts into the window.
  GetLanguage();
  KeepHintsUp(this);
  Converting = false;
  // 11. The Temp folder of the data folder.
  if (!state_.DataFolder.isEmpty()) QDir().mkpath(state_.DataFolder + "Temp");
  // 12. Settings.
  Init();
  // 13. Pictures and backgrounds.
  LoadSkinImages();
  CreateImageList();
  // 14. Lists and identifiers start empty.
  picIds_.Reset();
  musicIds_.Reset();
  // 15. Titles.
  QApplication::setApplicationDisplayName(QString());
  setWindowTitle(QString::fromLatin1(kApplicationTitle));
  // 16. Remaining layout.
  ApplyLayoutAfterSettings();
  // 17. Working pictures and the processor count.
  const QSize none(0, 0);
  fJpeg_ = QImage();
  fSource_ = QImage();
  fDestination_ = QImage(none, QImage::Format_ARGB32);
  fTarget_ = QImage(none, QImage::Format_ARGB32);
  textTargetBmp_ = QImage(none, QImage::Format_ARGB32);
  textSourceBmp_ = QImage(none, QImage::Format_ARGB32);
  textBgBmp_ = QImage(none, QImage::Format_ARGB32);
  lvFrame_ = QImage();
  CPUCount = GetCPUCount();
  // 18. The update check runs only from its timer.
  Menus->menuCheckforupdates->setVisible(false);
  // 19. Profiles.
  StartOutputProfiles();
  // 21. Document types.
  RegisterDocumentTypes();

  if (serveWindowClass_) ServeSuiteMessages();
  if (!workError.isEmpty()) mmoLog->appendPlainText(workError);
}

TfrmQuill::~TfrmQuill() {
  TAutoSaveList::WaitAll();  // an autosave still writing reads nothing of ours, but its files must be whole
  // The work folder this run made goes with all it holds (opened and saved
  // documents, and the automatic lists when they had no other place).
  // After a kill it stays, as after a crash: the automatic files may name
  // pictures in it; the next start takes it over or clears it.
  if (!state_.WorkBaseFolder.isEmpty() && !keepRecovery_)
    nv::RemovePrivateWorkFolderAndContents(state_.WorkBaseFolder);
}

// ---------------------------------------------------------------- activation

void TfrmQuill::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The hub's rectangle includes its frame; once ours is known, centre with it.
  if (!activated_ && frameGeometry().size() != size()) PlaceOver(frameGeometry().size());
  // Some platforms never report an activation (offscreen, some Wayland
  // compositors): the first show stands in for it.
  if (!activated_) QTimer::singleShot(0, this, &TfrmQuill::FormActivate);
}

bool TfrmQuill::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && !activated_) FormActivate();
  return QWidget::event(e);
}

void TfrmQuill::FormActivate() {
  if (activated_) return;
  activated_ = true;
  // 1.
  hasSelectedResolution = true;
  UpdateStatus(0);
  // 2. Dock the thumbnail grid.
  CreateImageList();
  // 3. Hub handshake.
  state_.PendingDocumentName.clear();
  HubLink->HandShake();
  // 4 - 6. Restore the last lists or open the document of the command line.
  const QString lastPad = state_.DataFolder + "Temp/Last.pad";
  const QString lastImage = state_.DataFolder + "lastimage.lif";
  const QString lastMusic = state_.DataFolder + "lastMusic.lif";
  TRestoreInput in;
  in.LastPadExists = QFileInfo::exists(lastPad);
  in.LastImageExists = QFileInfo::exists(lastImage);
  in.LastMusicExists = QFileInfo::exists(lastMusic);
  in.AutoSaveLoadList = settings_.AutoSaveLoadList;
  in.HasArg = args_.HasArg;
  in.ArgIsFile = args_.HasArg && QFileInfo(args_.FirstArg).isFile();
  const TRestoreDecision d = DecideRestore(in);
  lastRestore_ = d.Action;
  hasSelectedResolution = d.HasSelectedResolution;
  switch (d.Action) {
    case TRestoreAction::OpenArgument:
      state_.PendingDocumentName = args_.FirstArg;
      if (menuOpenDocClick(nullptr)) state_.DocumentFileName = args_.FirstArg;
      break;
    case TRestoreAction::RestoreLastPad:
      state_.PendingDocumentName = lastPad;
      if (menuOpenDocClick(nullptr)) state_.DocumentFileName = settings_.LastFileName;
      break;
    case TRestoreAction::RestoreLists:
      if (AutoLoadLastImage(lastImage, 0, 0) != 2) AutoLoadLastImage(lastMusic, 1, 0);
      break;
    case TRestoreAction::DeleteAutoFiles:
      for (const QString& f : {lastPad, lastImage, lastMusic}) QFile::remove(f);
      break;
    case TRestoreAction::None:
    case TRestoreAction::IgnoreArgument: break;
  }
  if (d.Welcome) TimerWelcome->start();
  // 7. Small screens.
  const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
  if (scr && scr->size().height() < 720)
    Prompts().Warning(Format(lang::Dialog_SmallScreen, QStringLiteral("\n\r\n\r")));
  SettingsNotSaved(settings_.SaveError);
  if (!folderProblem_.isEmpty() && !settingsErrorShown_) {
    settingsErrorShown_ = true;
    Prompts().Warning(folderProblem_);
  }
  if (!settings_.ReadError.isEmpty() && !settingsErrorShown_) {
    settingsErrorShown_ = true;
    Prompts().Warning(lang::Dialog_FileError + QStringLiteral("\n") + state_.SettingsFileName + ": " +
                      settings_.ReadError);
  }
}

bool TfrmQuill::WelcomePending() const { return TimerWelcome->isActive(); }
bool TfrmQuill::HubWatchActive() const { return HubLink->WatchActive(); }
bool TfrmQuill::HubStarted() const { return HubLink->HubStarted(); }

void TfrmQuill::TimerWelcomeTimer() {
  TimerWelcome->stop();
  const QString breaks = QStringLiteral("\n\r\n\r\n\r");
  ShowHintDialog(QString::fromLatin1(kApplicationTitle) + " - " + lang::fxWelcomeTitle,
                 Format(lang::fxWelcome, breaks), QStringLiteral("Hint"), QStringLiteral("Welcome"));
}

void TfrmQuill::MenuEaseHelpClick() {
  resize(772, 620);
  TimerWelcome->start();
}

// ---------------------------------------------------------------- messages

qint64 TfrmQuill::WMActivateMe() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  return 1;
}

void TfrmQuill::WMEditMusicNode(int row) {
  QTreeWidget* music = MusicList->vsttree1;
  QTreeWidgetItem* node = music->topLevelItem(row);
  if (!node) return;
  music->setCurrentItem(node, 4);
  music->editItem(node, 4);
}

// ---------------------------------------------------------------- lists

QTreeWidgetItem* TfrmQuill::AddNodeToList(const TMyRec& d, int tmpl) {
  int pictures = 0;
  for (const TMyRec* r : Slides()) pictures += r->isVideo ? 0 : 1;
  return AppendNode(PanelList->vsttree, BuildSlideRec(d, picIds_, tmpl, pictures, rng_));
}

QTreeWidgetItem* TfrmQuill::AddMusicNodeToList(const TMyRec& d) {
  const TMyRec rec = BuildMusicRec(d, musicIds_);
  QTreeWidgetItem* node = MusicList->AddNode(rec, spPngImageList1->Picture(rec.ImageIndex));
  ApplyResizeRules();
  return node;
}

void TfrmQuill::vsttreeGetText(QTreeWidgetItem* node, int column, QString& text) const {
  text = TMusicList::CellText(node, column);
}

bool TfrmQuill::ListsHaveItems() const {
  return PanelList->vsttree->topLevelItemCount() > 0 || MusicList->vsttree1->topLevelItemCount() > 0;
}

void TfrmQuill::UpdateDropHint() { PanelFG->setVisible(!ListsHaveItems()); }

int TfrmQuill::ImageSelectedID() const { return PanelList->ImageSelectedID(); }

// ---------------------------------------------------------------- menus

void TfrmQuill::spSkinMainMenuBar1MouseEnter() {
  const bool items = ListsHaveItems();
  const QString ext = nv::ExtractFileExt(state_.DocumentFileName).toLower();
  Menus->menuSaveDoc->setEnabled(items && !ext.contains("padx"));
  Menus->menuOpenFileLocation->setEnabled((frmImageList && !frmImageList->SelectedSlots().isEmpty()) ||
                                          !MusicList->vsttree1->selectedItems().isEmpty());
  Menus->menuSaveDoc1->setEnabled(items);
}

void TfrmQuill::spSkinPopupMenu1Popup() {
  const int sel = ImageSelectedID();
  bool picture = false;
  if (sel >= 0) {
    const PMyRec r = NodeData(PanelList->vsttree->topLevelItem(sel));
    picture = r && !r->isVideo;
  }
  Menus->popupMenuReplace->setVisible(picture);
}

bool TfrmQuill::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Menus->spSkinMainMenuBar1 && e->type() == QEvent::Enter) spSkinMainMenuBar1MouseEnter();
  if (watched == PanelList->PanelAddProgress) AddPanelShownOrHidden(e->type());
  return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- commands

void TfrmQuill::menuHelpContentClick() { OpenAddress(HelpAddress()); }
void TfrmQuill::menuHomepageClick() { OpenAddress(HomepageAddress()); }

void TfrmQuill::menuAboutClick() {
  TSplashForm splash(nv::res::QuillPicture("QDimage"), this);
  splash.PicShow->hide();
  splash.exec();
}

void TfrmQuill::ShowShareDialog(const QString& title, const QString& section, const QString& key, int mode) {
  nv::IniFileDirect ini(state_.SettingsFileName);
  // An unreadable settings file holds no value: the dialog is shown.
  if (mode == 0 && !state_.SettingsFileName.isEmpty() && ini.ValueExists(section, key)) return;
  TfrmShare dlg(this);
  dlg.chbNoShowAgain->setVisible(mode == 0);
  dlg.setWindowTitle(title);
  dlg.OpenPage = [this](const QUrl& url) { OpenAddress(url.toString(QUrl::FullyEncoded)); };
  dlg.exec();
  if (mode == 0 && dlg.chbNoShowAgain->isChecked() && !state_.SettingsFileName.isEmpty() &&
      !ini.WriteString(section, key, QStringLiteral("1")))
    SettingsNotSaved(ini.LastError());
}

void TfrmQuill::btnShareClick() {
  ShowShareDialog(QString::fromLatin1(kApplicationTitle) + QString::fromUtf8(" - 分享"),
                  QStringLiteral("Share"), QStringLiteral("Showed"), 1);
}

void TfrmQuill::menuExitClick() { close(); }

void TfrmQuill::btnOptionsClick() {
  QLineEdit* output = Panel2->edtOutput;
  TfrmOptions dlg(settings_, state_.SettingsFileName, Prompts(), this);
  dlg.edtOutput->setText(settings_.OutputPath);
  connect(&dlg, &TfrmOptions::OutputFolderChanged, output, &QLineEdit::setText);
  // Confirmed with the auto-update box ticked: one check a second later.
  connect(&dlg, &TfrmOptions::AutoUpdateChanged, this, [this](bool on) {
    if (on) TimerUpdate->start();
    else TimerUpdate->stop();
  });
  dlg.exec();
  output->setText(settings_.OutputPath);
}

int TfrmQuill::GetCPUCount() const { return quill::GetCPUCount(); }

IQuillDialogs& TfrmQuill::Dialogs() {
  if (dialogs_) return *dialogs_;
  if (!ownDialogs_) ownDialogs_ = std::make_unique<TQuillDialogs>(this);
  return *ownDialogs_;
}

IQuillFiles& TfrmQuill::Files() {
  if (files_) return *files_;
  if (!ownFiles_)
    ownFiles_ = std::make_unique<TFileDialogs>(this, [this](const QString& text) { Prompts().Error(text); });
  return *ownFiles_;
}

IQuillPrompts& TfrmQuill::Prompts() {
  if (prompts_) return *prompts_;
  if (!ownPrompts_) ownPrompts_ = std::make_unique<TMessagePrompts>(this);
  return *ownPrompts_;
}

// ---------------------------------------------------------------- closing

TAnswer TfrmQuill::AskSaveModified(const QString& documentName) {
  return Prompts().Ask(Format(lang::fxDocumentModified, documentName), true);
}

TAnswer TfrmQuill::AskSaveLists() { return Prompts().Ask(lang::fxSaveListsQuestion, true); }

// A save asked for while closing: the window is disabled and a second close
// refused until it ends; the close goes on only when it succeeded.
bool TfrmQuill::SaveWhileClosing(const std::function<bool()>& save) {
  state_.SaveSucceeded = true;
  setEnabled(false);
  saveRunning_ = true;
  const bool ok = save();
  saveRunning_ = false;
  setEnabled(true);
  return ok && state_.SaveSucceeded;
}

bool TfrmQuill::SaveDocument(bool complete) {
  return SaveWhileClosing([&] { return complete ? menuSaveDoc1Click(nullptr) : menuSaveDocClick(nullptr); });
}

bool TfrmQuill::SaveDocumentAs() {
  return SaveWhileClosing([&] { return menuSaveDocClick(Menus->menuSaveDoc); });
}

bool TfrmQuill::FormCloseQuery() {
  TCloseState s;
  s.SaveRunning = saveRunning_;
  s.Converting = Converting;
  s.DocumentFileName = state_.DocumentFileName;
  s.ProjectModified = state_.ProjectModified;
  s.ListsHaveItems = ListsHaveItems();
  return CloseQuery(s, *this);
}

void TfrmQuill::FormClose() {
  const QString data = state_.DataFolder;
  // An autosave still writing would put the files back after they are removed.
  TAutoSaveList::WaitAll();
  // 5. A normal end: the automatic files are no longer needed. A kill's
  // close leaves them, and the work pictures they may name, as a crash does.
  const QStringList automatic = {data + "lastimage.lif", data + "lastMusic.lif", data + "Temp/Last.pad"};
  keepRecovery_ =
      terminating_ && !dataInWorkFolder_ &&
      std::any_of(automatic.begin(), automatic.end(), [](const QString& f) { return QFileInfo::exists(f); });
  if (!keepRecovery_) {
    SaveOptionsToINI("NonNormalExit", "0");
    SaveOptionsToINI("LastFileName", QString());
    for (const QString& f : automatic) QFile::remove(f);
  }
  HubLink->StopWatch();
  TimerWelcome->stop();
  // 7. Working pictures.
  fJpeg_ = fSource_ = fDestination_ = fTarget_ = QImage();
  textTargetBmp_ = textSourceBmp_ = textBgBmp_ = lvFrame_ = QImage();
  // 8.
  if (Panel2->cbxProfile->currentIndex() >= 0)
    SaveOptionsToINI("ProfileIndex", QString::number(Panel2->cbxProfile->currentIndex()));
  // 9. Work pictures of this program.
  if (!keepRecovery_) {
    QDirIterator it(data + "Temp", {"*.jpg", "*.bmp", "*.png"}, QDir::Files);
    while (it.hasNext()) QFile::remove(it.next());
    if (!state_.WorkBaseFolder.isEmpty()) QDir(state_.WorkBaseFolder + kUnpackFolderName).removeRecursively();
    QDir().rmdir(data + "Temp/NVTmp2");
  }
  ImageAlphaBg = QImage();
  // 10. The hub comes back where this window was.
  HubLink->HandBack(x(), y());
}

void TfrmQuill::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->accept();
    return;
  }
  if (!terminating_ && !FormCloseQuery()) {
    e->ignore();
    return;
  }
  closing_ = true;
  FormClose();
  e->accept();
}

}  // namespace quill
