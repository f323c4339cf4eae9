/*
 * Builds and runs the main converter window. The constructor calls FormCreate, which places the
 * window at the hub's corner and sets up folders, language texts, the work folder, options,
 * pictures, online services and the profile table, adding every problem to StartupError. The first
 * show schedules FormActivate, which asks the hub to hide and shows StartupError once. Picture
 * buttons use image lists indexed by Tag, and SetCommandEnabled keeps commands marked "later"
 * disabled and dimmed. Closing runs closeEvent, then FormCloseQuery, then FinishClose; a
 * conversion still running puts off the close until the run has ended.
 */
#include "converter/main/ZentorFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "converter/core/CodecEnvironment.h"
#include "converter/core/Languages.h"
#include "converter/core/ProbeJob.h"
#include "converter/core/ScriptWriter.h"
#include "converter/core/Subtitles.h"
#include "converter/main/AddFileFrm.h"
#include "converter/main/ProgressFrm.h"
#include "converter/main/TaskListView.h"
#include "platform/base/format.h"
#include "platform/media/player.h"
#include "platform/base/paths.h"
#include "platform/desktop/shell.h"
#include "platform/media/logger.h"
#include "platform/suite/messages.h"
#include "platform/ui/pngimageview.h"
#include "platform/ui/filedialog.h"
#include "resources/converter/zentorpictures.h"

namespace zentor {

namespace suite = nv::suite;
using nv::ui::PngImageList;
using nv::ui::PngImageView;

namespace {

// Examples: "5.15.0-91" gives "5.15", "6.1-rc" gives "6.1", and "7", with no dot, gives an empty
// string.
QString MajorMinor(const QString& release) {
  const QStringList p = release.split('.');
  return p.size() >= 2 ? p[0] + "." + p[1].section('-', 0, 0) : QString();
}

}  // namespace

TfrmMain::TfrmMain(const TZentorStartup& startup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      startup_(startup) {
  setObjectName("frmMain");
  // The whole window takes drops, and dragEnterEvent accepts only those carrying local files.
  setAcceptDrops(true);
  FormCreate(startup);
}

// The player is detached before it stops, so stopping reports nothing to a window being destroyed.
// frmProgress is a guarded pointer, and its data may be null.
TfrmMain::~TfrmMain() {
  // The player's events are detached before the window goes.
  if (FFPlayer) {
    FFPlayer->disconnect(this);
    FFPlayer->Stop(true);
  }
  if (probeJob_) probeJob_->Cancel();
  delete frmAddFile;  // it has no owner
  // The run's progress window has no owner widget: it goes with this window.
  delete frmProgress.data();
  delete Pool;
}

void TfrmMain::FormCreate(const TZentorStartup& startup) {
  // 1. Placed at the hub's left and top.
  HubWindow = startup.Args.isEmpty() ? 0 : suite::ParseWindowHandle(startup.Args.first());
  QRect hub;
  if (HubWindow != 0 && suite::GetWindowRect(suite::kHubWindowClass, HubWindow, &hub, 2000))
    move(std::max(0, hub.left()), std::max(0, hub.top()));
  else move(0, 0);
  // 2. Folders.
  ProgramFolder = nv::IncludeTrailingPathDelimiter(startup.ProgramFolder);
  // Empty folders stay empty here; below, they fall back to the work folder.
  ConfigFolder =
      startup.ConfigFolder.isEmpty() ? QString() : nv::IncludeTrailingPathDelimiter(startup.ConfigFolder);
  DataFolder =
      startup.DataFolder.isEmpty() ? QString() : nv::IncludeTrailingPathDelimiter(startup.DataFolder);
  if (!startup.FolderProblem.isEmpty()) StartupError += startup.FolderProblem + "\n";
  // The text comes from the build's architecture, so "x86_64" gives "64 bit".
  WinBit = QSysInfo::buildCpuArchitecture().contains("64") ? "64 bit" : "32 bit";
  // 6. Language texts.
  LoadLanguageStrings(LanguageFileName(ProgramFolder));
  // 7. The private work folder.
  QString err;
  // On failure TempFolder stays empty. If no settings folder was given either, OptionsFile is then
  // empty as well.
  TempFolder = MakeTempFolder(&err);
  if (TempFolder.isEmpty()) StartupError += lang::Messages_WorkFolderNotMade + err + "\n";
  // 8, 9.
  // Without a settings or data folder the files live in the work folder for
  // this run only, never in the current folder.
  if (ConfigFolder.isEmpty()) ConfigFolder = TempFolder;
  if (DataFolder.isEmpty()) DataFolder = TempFolder;
  OptionsFile = ConfigFolder.isEmpty() ? QString() : ConfigFolder + kOptionsFileName;
  OSVersion = MajorMinor(QSysInfo::kernelVersion());
  // 13. The window's controls and pictures.
  CreateControls();
  CreatePreview();
  CreateMenus();
  InitInterface();
  UpdateLanguage();
  // 14.
  Initialize();
  // 11, 15, 18, 20: first run, proxy, banner, update check.
  StartOnlineServices();
  // 16. The profile table paired with this executable. The user's copy in the
  // settings folder (with the user profiles and the saved defaults) comes
  // first; one this program cannot read is put aside, never mixed with.
  ProfileTableSource = ProgramFolder + kProfileTableFileName;
  ProfileTableFile = ConfigFolder + kProfileTableFileName;
  // The key depends on the executable path and is passed to each table load.
  const uint32_t tableKey = ProgramTableKey(startup.ExecutablePath);
  // The user's copy is tried first. An unreadable or empty one replaces any earlier ".unreadable"
  // file. Once renamed it no longer exists, so the check that follows loads the program folder's
  // copy instead.
  if (QFileInfo::exists(ProfileTableFile)) {
    Profiles = LoadProfileTable(ProfileTableFile, tableKey);
    if (!Profiles.Error.isEmpty() || Profiles.Categories.isEmpty()) {
      const QString aside = ProfileTableFile + ".unreadable";
      QFile::remove(aside);
      QFile::rename(ProfileTableFile, aside);
      StartupError += nv::Format(lang::ProfileTable_SetAside, ProfileTableFile, aside) + "\n";
      if (!Profiles.Error.isEmpty()) StartupError += Profiles.Error + "\n";
    }
  }
  if (!QFileInfo::exists(ProfileTableFile)) Profiles = LoadProfileTable(ProfileTableSource, tableKey);
  if (!Profiles.Error.isEmpty()) StartupError += Profiles.Error + "\n";
  for (const QString& refused : Profiles.Refused) StartupError += refused + "\n";
  // The missing-table message is added only when no categories loaded and no other error explains
  // why.
  if (Profiles.Categories.isEmpty() && Profiles.Error.isEmpty())
    StartupError += lang::Messages_ProfileTableMissing.arg(ProgramFolder + kProfileTableFileName) + "\n";
  // The codec environment: each missing part is reported with its message.
  QStringList cells;
  // Every profile cell is gathered so the codec check covers each profile the table offers.
  for (const TProfileCategory& c : Profiles.Categories)
    for (const TProfileItem& p : c.Profiles) cells << p.Cell;
  for (const QString& line : CheckCodecEnvironment(cells)) StartupError += line + "\n";
  // Options was filled by Initialize above, so the remembered profile indexes are known here.
  LoadProfileCombos(Options.profile1, Options.profile2);
  // The Connect calls need the controls, menus and combos created above.
  ConnectList();
  ConnectRun();
  ConnectMerge();
  ConnectSubtitles();
  ConnectDialogs();
  ConnectEdit();
  // 19.
  QApplication::setApplicationName(kApplicationTitle);
  setWindowTitle(kApplicationTitle + QString::fromUtf8("  -  视频转换"));
  // The suite window class is registered only when the startup asks for it.
  if (startup.ServeWindowClass) ServeSuiteMessages();
  UpdateListVisibility();
  UpdateCommands();
}

void TfrmMain::Initialize() {
  // Options are read after CreateOptionsFileIfMissing, so a first run reads the newly made file.
  // The thread count is clamped to at least 1.
  EditDefaults() = ReadEditDefaults(OptionsFile);
  CPUThreadsCount = std::max(1, QThread::idealThreadCount());
  QString err;
  if (!CreateOptionsFileIfMissing(OptionsFile, &err))
    StartupError += lang::Messages_SettingsNotKept.arg(OptionsFile, err) + "\n";
  TOptionsContext ctx;
  ctx.CPUThreadsCount = CPUThreadsCount;
  // A documents folder given at startup overrides the standard location, and the trailing
  // delimiter is removed either way.
  ctx.DocumentsFolder = nv::ExcludeTrailingPathDelimiter(
      startup_.DocumentsFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                         : startup_.DocumentsFolder);
  ctx.HomeFolder = QDir::homePath();
  ctx.OutPutDir = lang::Main_OutPutDir;
  ctx.SnapshotDir = lang::Main_SnapshotDir;
  Options = ReadOptions(OptionsFile, ctx);
  TSubtitleDefaults& sd = SubtitleDefaults();
  sd.FontSize = Options.SubTitleFontSize;
  sd.Encoding = Options.SubtitleEncoding;
  sd.MarginV = Options.SubTitleMarginV;
  sd.PrimaryColour = Options.SubTitleColorValue;
  sd.OutlineColour = Options.SubTitleOutlineColorValue;
  AfterConversionDoneMode = Options.AfterDone;
  // Each after-done menu item carries its mode in data, and only the matching one is checked.
  for (QAction* a : menuAfterDoneItems) a->setChecked(a->data().toInt() == AfterConversionDoneMode);
  edOutPath->setText(Options.VideoOPP);
  // 11. The encoder log, written by runs, exported at close.
  if (!TempFolder.isEmpty()) {
    const QString log = EncoderLogFileName(TempFolder);
    if (PrepareEncoderLog(log, OSVersion, WinBit)) {
      FFLogger1 = new nv::TFFLogger(this);
      FFLogger1->SetLogFile(log);
      FFLogger1->SetActive(false);
    }
  }
}

// Tag is the normal picture. The mouse handlers use Tag+1 for hover and Tag+2 for pressed.
void TfrmMain::SetPictureButton(PngImageView* b, PngImageList* list, int tag, const QString& hint) {
  b->SetImageList(list);
  b->Tag = tag;
  b->SetImageIndex(tag);
  b->setToolTip(hint);
}

// Each button has three pictures in its list: normal, hover and pressed. Add and Merge share one
// list at tags 0 and 3. In the PRS list, pause is 0-2, resume 3-5 and stop 6-8.
void TfrmMain::InitInterface() {
  auto load = [](PngImageList* l, std::initializer_list<const char*> names) {
    for (const char* n : names) l->Add(nv::res::ZentorPicture(QString::fromLatin1(n)));
  };
  spPngImageListAddMerge->SetSize(67, 63);
  load(spPngImageListAddMerge,
       {"ADDimage1", "ADDimage2", "ADDimage3", "Mergeimage1", "Mergeimage2", "Mergeimage3"});
  spPngImageListTopButtons->SetSize(72, 63);
  load(spPngImageListTopButtons, {"Deleteimage1", "Deleteimage2", "Deleteimage3", "EDITimage1", "EDITimage2",
                                  "EDITimage3", "OPTimage1", "OPTimage2", "OPTimage3"});
  spPngImageListTopButton->SetSize(15, 63);
  load(spPngImageListTopButton, {"Downimage1", "Downimage2", "Downimage3"});
  spPngImageListStart->SetSize(84, 84);
  load(spPngImageListStart, {"Start1image", "Start2image", "Start3image"});
  spPngImageListPRS->SetSize(89, 33);
  load(spPngImageListPRS, {"Pause1image", "Pause2image", "Pause3image", "Resume1image", "Resume2image",
                           "Resume3image", "Stop1image", "Stop2image", "Stop3image"});
  SetPictureButton(btnAdd, spPngImageListAddMerge, 0, lang::Hint_AddFilesHint);
  SetPictureButton(btnMerge, spPngImageListAddMerge, 3, lang::Hint_MergeHint);
  SetPictureButton(btnRemove, spPngImageListTopButtons, 0, lang::Hint_RemoveHint);
  SetPictureButton(btnEdit, spPngImageListTopButtons, 3, lang::Hint_EditHint);
  SetPictureButton(btnOptions, spPngImageListTopButtons, 6, lang::Hint_OptionsHint);
  SetPictureButton(btnAddDown, spPngImageListTopButton, 0, lang::Hint_AddFilesHint);
  SetPictureButton(btnMergeDown, spPngImageListTopButton, 0, lang::Hint_MergeHint);
  SetPictureButton(btnStart, spPngImageListStart, 0, lang::Hint_StartHint);
  SetPictureButton(btnPauseResume, spPngImageListPRS, 0, lang::Hint_PauseHint);
  SetPictureButton(btnStop, spPngImageListPRS, 6, lang::Hint_StopHint);
  TntImage1->setPixmap(QPixmap::fromImage(nv::res::ZentorPicture("HFimage")));
  ImageBanner->setPixmap(QPixmap::fromImage(nv::res::ZentorPicture("ADimage")));
  ImagePreview->setPixmap(QPixmap::fromImage(nv::res::ZentorPicture("Previewimage")));
  PanelFGimage->setPixmap(QPixmap::fromImage(nv::res::ZentorPicture("FGimage")));
  for (PngImageView* b : {btnAdd, btnAddDown, btnRemove, btnEdit, btnMerge, btnMergeDown, btnOptions})
    ConnectTopButton(b);
  // Start uses pressed 2, hover 1 and released 0. Pause/Resume gets only the leave handler, which
  // restores Tag.
  ConnectRunButton(btnStart, 2, 1, 0);
  ConnectRunButton(btnStop, 8, 7, 8);
  ConnectRunButton(btnPauseResume, -1, -1, -1);
  // Commands whose features come later: disabled, and the tooltip says so.
  for (PngImageView* b : {btnEdit, btnMerge, btnMergeDown, btnOptions, btnStart, btnPauseResume, btnStop})
    MarkLater(b);
  // The list type is named because the three widgets have different types, and a braced list could
  // not deduce one.
  for (QWidget* w : std::initializer_list<QWidget*>{btnSettings, btnAddSubtitieFile, cboAudio}) MarkLater(w);
}

// The note is added after any existing hint. The "later" property makes SetCommandEnabled refuse
// to enable the widget later.
void TfrmMain::MarkLater(QWidget* w) {
  w->setToolTip(w->toolTip().isEmpty() ? lang::Messages_LaterFeature
                                       : w->toolTip() + "\n" + lang::Messages_LaterFeature);
  w->setProperty("later", true);
  SetCommandEnabled(w, false);
}

void TfrmMain::MarkLater(QAction* a) {
  a->setToolTip(lang::Messages_LaterFeature);
  a->setStatusTip(lang::Messages_LaterFeature);
  a->setProperty("later", true);
  a->setEnabled(false);
}

// The dim effect is created at the first disable and removed on enable. Passing nullptr to
// setGraphicsEffect deletes the old effect, so repeated calls add no extra effects.
void TfrmMain::SetCommandEnabled(QWidget* w, bool enabled) {
  if (w->property("later").toBool()) enabled = false;
  w->setEnabled(enabled);
  if (qobject_cast<PngImageView*>(w)) {
    // Picture buttons show a dimmed picture while disabled.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!enabled && !effect) {
      effect = new QGraphicsOpacityEffect(w);
      effect->setOpacity(0.35);
      w->setGraphicsEffect(effect);
    } else if (enabled && effect) {
      w->setGraphicsEffect(nullptr);
    }
  }
}

// Add pairs with AddDown, and Merge with MergeDown. Hovering either half lights both, and release
// or leave restores both; only the pressed half shows Tag+2.
void TfrmMain::ConnectTopButton(PngImageView* b) {
  // Both halves of a pair light up and go back together.
  auto partner = [this, b]() -> PngImageView* {
    if (b == btnAdd) return btnAddDown;
    if (b == btnAddDown) return btnAdd;
    if (b == btnMerge) return btnMergeDown;
    if (b == btnMergeDown) return btnMerge;
    return nullptr;
  };
  connect(b, &PngImageView::MouseDown, this, [b](Qt::MouseButton button, QPoint) {
    if (button == Qt::LeftButton) b->SetImageIndex(b->Tag + 2);
  });
  connect(b, &PngImageView::MouseMove, this, [b, partner](QPoint) {
    if (b->ImageIndex() == b->Tag) b->SetImageIndex(b->Tag + 1);
    if (PngImageView* o = partner(); o && o->ImageIndex() == o->Tag) o->SetImageIndex(o->Tag + 1);
  });
  auto normal = [b, partner] {
    if (b->ImageIndex() != b->Tag) b->SetImageIndex(b->Tag);
    if (PngImageView* o = partner(); o && o->ImageIndex() != o->Tag) o->SetImageIndex(o->Tag);
  };
  connect(b, &PngImageView::MouseUp, this, [normal](Qt::MouseButton, QPoint) { normal(); });
  connect(b, &PngImageView::MouseLeave, this, normal);
}

// A negative down index installs only the leave handler.
void TfrmMain::ConnectRunButton(PngImageView* b, int down, int hover, int up) {
  if (down >= 0) {
    connect(b, &PngImageView::MouseDown, this, [b, down](Qt::MouseButton button, QPoint) {
      if (button == Qt::LeftButton) b->SetImageIndex(down);
    });
    connect(b, &PngImageView::MouseMove, this, [b, hover](QPoint) {
      if (b->ImageIndex() == b->Tag) b->SetImageIndex(hover);
    });
    connect(b, &PngImageView::MouseUp, this, [b, up](Qt::MouseButton, QPoint) { b->SetImageIndex(up); });
  }
  connect(b, &PngImageView::MouseLeave, this, [b] {
    if (b->ImageIndex() != b->Tag) b->SetImageIndex(b->Tag);
  });
}

// Registering lets other suite programs send WM_ACTIVATEINSTANCE and read this window's frame. A
// failed registration is only logged.
void TfrmMain::ServeSuiteMessages() {
  windowClass_ = new suite::WindowClass(this);
  windowClass_->SetHandler(suite::WM_ACTIVATEINSTANCE,
                           [this](const suite::WindowMessage&) { return WMActivateMe(); });
  windowClass_->SetRectProvider([this] { return frameGeometry(); });
  if (!windowClass_->Register(suite::kConverterWindowClass))
    qWarning("Zentor: the window class %s is not served", qPrintable(suite::kConverterWindowClass));
}

// A minimized window is restored before it is raised. The reply of 1 goes back to the sender.
qint64 TfrmMain::WMActivateMe() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  return 1;
}

// Delayed by a zero timer so the window is on screen before FormActivate raises it or shows the
// error box.
void TfrmMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!activated_) {
    activated_ = true;
    QTimer::singleShot(0, this, [this] { FormActivate(); });
  }
}

void TfrmMain::changeEvent(QEvent* e) { QWidget::changeEvent(e); }

void TfrmMain::FormActivate() {
  raise();
  activateWindow();
  if (HubWindow != 0)
    suite::SendMessage(suite::kHubWindowClass, HubWindow, suite::WM_HIDEWIN, 1, 1, nullptr, 2000);
  // Each problem was added with a trailing newline, and trimming removes the last one.
  if (!StartupError.isEmpty()) ShowError(StartupError.trimmed());
}

// When MessageHook is set it replaces the box entirely.
void TfrmMain::ShowError(const QString& text) {
  if (MessageHook) {
    MessageHook(text);
    return;
  }
  QMessageBox box(QMessageBox::Warning, lang::Dialog_CaptionError, text, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);  // texts name files
  box.exec();
}

bool TfrmMain::FormCloseQuery() {
  // 1. The encoder log goes to "Converter.Log" in the data folder.
  if (FFLogger1) {
    const QString log = FFLogger1->LogFile();
    FFLogger1->SetActive(false);
    FFLogger1->SetLogFile(QString());
    QString err;
    if (QFileInfo::exists(log) && !ExportConverterLog(log, DataFolder + "Converter.Log", &err)) {
      // Nobody answers a box while the session ends.
      if (terminating_) qWarning("Converter.Log: %s", qUtf8Printable(err));
      else ShowError(QStringLiteral("Converter.Log: %1").arg(err));
    }
    FFLogger1->SetLogFile(log);
  }
  // 2. A run in progress is asked about.
  // A run that ended under the question leaves nothing to ask about: the close goes on.
  if (Converting && !terminating_ && !Ask(lang::Dialog_BeforeExit, lang::Dialog_Exit, true) && Converting)
    return false;
  // 4. The remembered profile.
  if (cbxProfile1->currentIndex() >= 0 && cbxProfile2->currentIndex() >= 0) {
    WriteOptionInteger(OptionsFile, "profile1", cbxProfile1->currentIndex());
    WriteOptionInteger(OptionsFile, "profile2", cbxProfile2->currentIndex());
  }
  // 5. Workers stop.
  if (probeJob_) probeJob_->Cancel();
  // Returning false keeps the window open. closeAfterRun_ makes closeEvent ignore further requests
  // until then, and the disabled window takes no input meanwhile.
  if (Converting && Pool) {
    // Every encoder is stopped; the close goes on once the run has ended
    // (OnRunEnded), when nothing uses the work files any more.
    closeAfterRun_ = true;
    UserStopedAll = true;
    if (frmProgress) frmProgress->hide();
    setEnabled(false);
    Pool->StopAll();
    return false;
  }
  FinishClose();
  return true;
}

// The preview is stopped before the work folder is deleted. The hub is shown at this window's
// position.
void TfrmMain::FinishClose() {
  // The preview stops and no longer reports to the window.
  if (FFPlayer) {
    FFPlayer->disconnect(this);
    FFPlayer->Stop(true);
  }
  // 6. The work folder goes.
  if (!TempFolder.isEmpty()) QDir(TempFolder).removeRecursively();
  // 7. A downloaded update takes over.
  StartDownloadedUpdate();
  // 8. The hub comes back where this window was.
  if (HubWindow != 0)
    suite::SendMessage(suite::kHubWindowClass, HubWindow, suite::WM_SHOWWIN, x(), y(), nullptr, 2000);
}

// terminating_ makes FormCloseQuery skip the run question and log export errors instead of showing
// a box.
void TfrmMain::Terminate() {
  terminating_ = true;
  close();
}

// After one accepted close, closing_ lets later close events through without asking again, and the
// window class is unregistered only once.
void TfrmMain::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->accept();
    return;
  }
  if (closeAfterRun_) {  // already waiting for the run to end
    e->ignore();
    return;
  }
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  closing_ = true;
  if (windowClass_) windowClass_->Unregister();
  e->accept();
}

void TfrmMain::btnOpenFolderClick() {
  const QString folder = edOutPath->text();
  // Opening is attempted only for an existing folder.
  if (!QFileInfo(folder).isDir()) {
    ShowError(lang::Dialog_InvalidDir);
    return;
  }
  // The folder is fine; what is missing is a program of the desktop to show it.
  if (!nv::desktop::ShellOpen(QUrl::fromLocalFile(folder)))
    ShowError(lang::Messages_NoFolderProgram + "\n" + QDir::toNativeSeparators(folder));
}

void TfrmMain::edOutPathButtonClick() {
  const QString chosen = nv::ui::ChooseFolder(this, lang::Main_SelectOutputDialogTitle, edOutPath->text());
  if (chosen.isEmpty()) return;
  if (!QFileInfo(chosen).isDir()) {
    ShowError(lang::Dialog_InvalidDir);
    return;
  }
  // The field and the list keep a trailing delimiter; the options file stores the folder without
  // one.
  edOutPath->setText(nv::IncludeTrailingPathDelimiter(chosen));
  List->OutputFolder = edOutPath->text();
  WriteOptionString(OptionsFile, "VideoOPP", nv::ExcludeTrailingPathDelimiter(chosen));
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* e) {
  if (!DroppedFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* e) {
  const QStringList files = DroppedFiles(e->mimeData());
  if (files.isEmpty()) return;
  e->acceptProposedAction();
  // onList is false, so DropFiles checks the output folder first, as Add does.
  DropFiles(files, false);
}

}  // namespace zentor
