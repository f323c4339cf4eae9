#pragma once
// Zentor's main window: the creation sequence, single instance and hub
// messages, the close sequence, menus, pop-ups and picture buttons with their
// enable rules, the task list and the adding of files, the profile choice
// and the file information command.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "converter/core/EncoderPool.h"
#include "converter/core/Profiles.h"
#include "converter/core/RunTexts.h"
#include "converter/core/TaskList.h"
#include "converter/core/UpdateDownload.h"
#include "converter/core/ZentorSettings.h"
#include "platform/desktop/power.h"
#include "platform/suite/window.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QDialog;
class QMessageBox;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace nv {
class TFFLogger;
class TFFPlayer;
class TPlayerView;
}  // namespace nv

namespace nv::ui {
class PngImageList;
class PngImageView;
}  // namespace nv::ui

namespace zentor {

class TTaskListView;
class TProbeJob;
class TScriptNames;
class TSubtitleCopies;
class TfrmAddFile;
class TfrmOption;
struct TAddPath;
struct TAddResult;
class TfrmFinished;
class TfrmProgress;
struct TProbeResult;

// What the window is started with; tests give their own folders.
struct TZentorStartup {
  QStringList Args;  // the command line without the program
  QString ProgramFolder;  // read-only resources, with a trailing "/"
  QString ConfigFolder;  // Options.nvs, with a trailing "/"; empty when it cannot be made
  QString DataFolder;  // Converter.Log, with a trailing "/"; empty when it cannot be made
  QString FolderProblem;  // said once when a folder could not be made
  QString ExecutablePath;  // the profile table is scrambled for this file
  QString DocumentsFolder;  // the output folders go below it; empty: the user's documents
  bool ServeWindowClass = true;
  // The first-run page, the banner and the update check at start; tests
  // without a stand-in server switch them off (the Help menu still works).
  bool OnlineServices = true;
};

class TfrmMain : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmMain(const TZentorStartup& startup, QWidget* parent = nullptr);
  ~TfrmMain() override;
  // The media layer's own words (FFmpeg's) on a failure, for the encoder
  // log, also outside a run; the windows say it in their language.
  void LogMediaWords(const QString& line);
  // The close of a kill or of the session's end: a run is stopped without a
  // question, the rest is as the close button does.
  void Terminate();

  // Process-wide values of the creation sequence.
  QString ProgramFolder, ConfigFolder, DataFolder, OptionsFile, TempFolder, OSVersion, WinBit;
  nv::suite::WindowHandle HubWindow = 0;
  bool Converting = false;
  int CPUThreadsCount = 1;
  TZentorOptions Options;
  int AfterConversionDoneMode = 1;
  TProfileTable Profiles;
  // The installed profile table, and the user's copy that changes go to.
  QString ProfileTableSource, ProfileTableFile;
  QString StartupError;  // shown once the window is up (profile table, folders)
  // Tests answer the window's message boxes here; unset, a box is shown.
  std::function<void(const QString& text)> MessageHook;

  // The list and its commands (public for the tests).
  TTaskList* List = nullptr;
  TTaskListView* vsttree = nullptr;
  QLabel* PanelFGimage = nullptr;
  QCheckBox* chkAll = nullptr;
  QComboBox *cbxProfile1 = nullptr, *cbxProfile2 = nullptr, *cboAudio = nullptr, *cboSubtitle = nullptr;
  QLineEdit* edOutPath = nullptr;
  QPushButton *btnSettings = nullptr, *btnOpenFolder = nullptr, *btnAddSubtitieFile = nullptr;
  nv::ui::PngImageView *btnAdd = nullptr, *btnAddDown = nullptr, *btnRemove = nullptr, *btnEdit = nullptr,
                       *btnMerge = nullptr, *btnMergeDown = nullptr, *btnOptions = nullptr,
                       *btnStart = nullptr, *btnPauseResume = nullptr, *btnStop = nullptr;
  QMenuBar* spSkinMainMenuBar1 = nullptr;
  QMenu *menuFile = nullptr, *menuEditM = nullptr, *menuActions = nullptr, *menuHelp = nullptr;
  QMenu *spSkinPopupMenu1 = nullptr, *popupMenuAdd = nullptr, *popupMenuMerge = nullptr,
        *popupAutoCropPad = nullptr, *menuAfterDone = nullptr;
  QAction *menuAddFiles = nullptr, *menuAddfolder2 = nullptr, *menuAddfolder1 = nullptr,
          *menuMainOpenOutputFolder = nullptr, *menuMainFileinformation = nullptr, *MainMenuExit = nullptr,
          *menuEdit = nullptr, *menuMainRemove = nullptr, *menuMainClear = nullptr, *menuStart = nullptr,
          *menuMailnStopAll = nullptr, *menuMainStopSelected = nullptr, *menuPause = nullptr,
          *menuHelpcontent = nullptr, *menuCheckforupdates = nullptr, *menuProductPage = nullptr,
          *menuAbout = nullptr;
  QAction *pupmenuAddfiles = nullptr, *pupmenuAddfolder2 = nullptr, *pupmenuAddfolder1 = nullptr,
          *pupmenuEdit = nullptr, *pupmenuRemove = nullptr, *pupmenuClear = nullptr, *popupStart = nullptr,
          *popupStopAll = nullptr, *popupStopSelected = nullptr, *popupPauseResume = nullptr,
          *pupmenuMerge = nullptr, *popupAutoCropPadNone = nullptr, *popupAutoPad = nullptr,
          *popupAutoCrop = nullptr, *menuOpenfolder = nullptr, *popmenuFileinformation = nullptr;
  QAction *pupmenuAddfiles1 = nullptr, *pupmenuAddfolder4 = nullptr, *pupmenuAddfolder3 = nullptr;
  QList<QAction*> menuAfterDoneItems;
  // Merging (ZentorMerge.cpp): the items of popupMenuMerge and of the list's
  // merge sub-menu.
  QAction *popupMenuMergeTheSeletedFiles = nullptr, *popupMenuMergeAllFiles = nullptr,
          *popupMenuMergetheseletedfiles1 = nullptr, *popupMenuMergeallfiles1 = nullptr;
  int MergeCount = 0;  // merges of this program run
  bool CanMerge = false;
  void popupMenuMergeTheSeletedFilesClick();
  void popupMenuMergeAllFilesClick();
  // Subtitles and audio tracks (ZentorSubtitles.cpp).
  QMenu* popupmenuAddSubtitle = nullptr;
  QAction *PopUpMenuAddSubtitleFile = nullptr, *PopUpMenuDeleteSubtitle = nullptr,
          *popupMenuDisableIntSub = nullptr, *popupmenuUseInternalDecoder = nullptr;
  // Hide the subtitles embedded in Matroska inputs (kept in the settings file).
  bool HideOwnSubtitle = false;
  void PopUpMenuAddSubtitleFileClick();
  void PopUpMenuDeleteSubtitleClick();
  void btnAddSubtitieFileShowTrackMenu();
  void popupMenuDisableIntSubClick();
  void FillAudioTrackCombo(const QStringList& tracks, int index);
  // The box's entry applied to the selected file items (the user's choice, or
  // again by a command after an item's subtitle changed).
  void cboAudioChange();

  // The adding pass (ZentorAdd.cpp): files are probed and checked off the
  // GUI thread while the add-file window shows the progress; the files that
  // could not be taken are listed in it afterwards. AddFiles: the Add file(s)
  // command's paths (a folder adds every file below it); AddFolder: the Add
  // folder commands; DropFiles: paths dropped on the window or the drop panel,
  // or dragged into the list (onList), a folder adding its own files only.
  // The commands need an existing output folder (but for a drag into the
  // list); drops are ignored during a run. A pass asked for while another
  // runs follows it.
  void AddFiles(const QStringList& files);
  void AddFolder(const QString& folder, bool recursive);
  void DropFiles(const QStringList& paths, bool onList);
  bool AddingFiles() const;
  // The error list of the last pass: each path with the reason.
  QStringList FailedFiles() const { return failedFiles_; }
  // PathExists: the output folder exists; else says so and answers false.
  bool PathExists();
  TTaskNode* LastAddNode = nullptr;
  TfrmAddFile* frmAddFile = nullptr;  // exists during a pass
  // Tests run the open dialogs here (answering QDialog::Accepted or
  // Rejected); unset, they are shown.
  std::function<int(QDialog& dialog)> DialogHook;
  // Tests answer the folder choices of the dialogs here (the folder, or ""
  // for cancel); unset, the folder dialog is shown.
  std::function<QString(const QString& title, const QString& start)> ChooseFolderHook;
  // The program options dialog (ZentorDialogs.cpp), on its first page or on
  // the page with the folders (1).
  void btnOptionsClick(int page);
  // The profile editor (ZentorDialogs.cpp).
  void btnSettingsClick();
  // Edit: the output settings editor for the first selected item.
  void btnEditClick();
  // The editor opened on its subtitle tab for the selected item.
  void EditSubtitle();
  TfrmOption* frmOption = nullptr;
  void menuAboutClick();
  // The selected items, top-level first.
  std::vector<TTaskNode*> SelectedNodes() const;
  // Commands.
  void menuMainRemoveClick();
  void menuMainClearClick();
  void popmenuFileinformationClick();
  void btnOpenFolderClick();
  void edOutPathButtonClick();
  void popupAutoCropPadNoneClick(int tag);
  // The profile cell the combos select ("" when there is none).
  QString SelectedProfileCell() const;
  // Runs every enable rule again from the list, the selection and the run state.
  void UpdateCommands();

  // The run (ZentorRun.cpp). Tests put a fake encoder factory and power
  // control here, and answer Yes/No questions through QuestionHook.
  std::unique_ptr<TEncoderFactory> EncoderFactory;
  std::unique_ptr<nv::desktop::IPowerControl> PowerControl;
  std::function<bool(const QString& text)> QuestionHook;
  TEncoderPool* Pool = nullptr;
  QPointer<TfrmProgress> frmProgress;
  QPointer<TfrmFinished> frmFinished;
  bool UserStopedAll = false;
  void btnStartClick();
  void StartConvertList();
  void btnPauseResumeClick();
  void menuMailnStopAllClick();
  void menuMainStopSelectedClick();
  void SetAfterConverterDone(int index);
  // The progress text and percentage of the checked item writing ofn (0 when none).
  double GetTaskProgress(QString* t, const QString& ofn) const;
  int GetTaskId(const QString& ofn) const;  // -1 when no checked item writes ofn
  bool UpdateStopSelectedEnable();

  // Online services (ZentorOnline.cpp). Tests see the opened web pages
  // through OpenUrlHook.
  TServiceHosts Hosts;
  nv::net::TProxySetting Proxy;
  nv::net::THttpClient* Http = nullptr;
  QTimer* TimerUpdate = nullptr;
  QString UpdateRequestTemplate, UpdateReply, UpdateFolder;
  int RanToday = 0;
  bool FallbackUsed = false, AutomaticCheck = false;
  QString BannerCaption, BannerFile;
  bool BannerHidden = false;
  QUrl BannerPageTemplate;
  bool UpdateReady = false;  // the verified update program waits in UpdateFolder
  TUpdateSource UpdateSource;
  std::function<void(const QUrl& url)> OpenUrlHook;
  void menuCheckforupdatesClick();
  void menuProductPageClick();
  void menuHelpcontentClick();
  void OpenWebPage(const QUrl& url);

  // The preview group (ZentorPreview.cpp): plays the focused item, seeks with
  // the slider, saves snapshots in the snapshot folder (Options.ImgOPP).
  nv::TFFPlayer* FFPlayer = nullptr;
  nv::TPlayerView* PanelDisplay = nullptr;
  QLabel* ImagePreview = nullptr;  // the cover with the idle and waiting pictures
  QLabel* Label1 = nullptr;  // position / duration, or why a file does not play
  QSlider* spSkinSlider1 = nullptr;
  QToolButton *btnPlay = nullptr, *btnStopPlay = nullptr, *btnSnapShot = nullptr,
              *btnSnapshotFolder = nullptr;
  QMenu* pupmenuSnapshop = nullptr;
  QAction *pupmenuOpenfolder = nullptr, *pupmenuSeletimgfolder = nullptr;
  bool PreviewOpenning = false, PreviewOpened = false, PreviewStoped = false, UserMove = false;
  int64_t FDuration = 0;  // µs
  QString PlayID;  // Id of the item being played
  QString LastSnapshot;  // the file the last snapshot went to
  // Tests see the folder the open command would show; unset, it is opened.
  std::function<void(const QString& folder)> OpenFolderHook;
  void btnPlayClick();
  void btnStopPlayClick();
  // Stops the preview whenever the played item may have become invalid.
  void StopPreview();
  void btnSnapShotClick();
  void pupmenuOpenfolderClick();
  void pupmenuSeletimgfolderClick();
  void ChooseSnapshotFolder(const QString& chosen);
  void PreviewOpenDVD();
  // The slider's value moved by the user: the player seeks there.
  void PreviewSeekTo(int value);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  // Creation sequence and lifecycle (ZentorFrm.cpp).
  void FormCreate(const TZentorStartup& startup);
  void Initialize();
  void InitInterface();
  void CreateMenus();
  void CreateControls();
  void UpdateLanguage();
  void ServeSuiteMessages();
  qint64 WMActivateMe();
  void FormActivate();
  bool FormCloseQuery();
  void FinishClose();  // the close after the run has stopped: work files, hub
  void SetPictureButton(nv::ui::PngImageView* b, nv::ui::PngImageList* list, int tag, const QString& hint);
  void ConnectTopButton(nv::ui::PngImageView* b);
  void ConnectRunButton(nv::ui::PngImageView* b, int down, int hover, int up);
  void SetCommandEnabled(QWidget* w, bool enabled);
  void MarkLater(QAction* a);
  void MarkLater(QWidget* w);
  void ShowError(const QString& text);
  void ShowInformation(const QString& text, const QString& caption);
  void StartOnlineServices();
  void TimerUpdateTimer();
  void CheckUpdateTerminate(bool answered);
  void StartBannerDownload();
  void DownAdImageTerminate(const QString& file);
  void StartDownloadedUpdate();  // at close, when UpdateReady
  // List, profiles and adding (ZentorList.cpp).
  void ConnectList();
  // Fills the combos from Profiles and selects that category and profile.
  void LoadProfileCombos(int category, int profile);
  void FillProfiles(int category);
  void cbxProfile2Change();
  void vsttreeSelectionChanged();
  // The adding pass (ZentorAdd.cpp).
  void ConnectAddPass();
  void StartAddPass(const QList<TAddPath>& paths, bool drop);
  void OnProbing(const QString& file);
  void OnFolderListed(const QString& folder, int files);
  void OnProbed(const QString& file, const std::shared_ptr<TAddResult>& r);
  void OnProbeFinished(bool cancelled);
  void AddFilesDialog();
  void AddFolderDialog(bool recursive);
  int RunDialog(QDialog& dialog);
  void UpdateListVisibility();
  // Merging, subtitles and audio tracks (ZentorMerge.cpp, ZentorSubtitles.cpp).
  void ConnectMerge();
  void ConnectSubtitles();
  void UpdateMergeSubtitleCommands();
  TTaskNode* FocusedFileNode() const;
  // The warning box of these commands; the list gets the focus afterwards.
  void MergeWarning(const QString& text);
  // The dialogs (ZentorDialogs.cpp).
  void ConnectDialogs();
  // The Edit command and its editor (ZentorEdit.cpp).
  void ConnectEdit();
  bool EditCommandEnabled() const;
  // The run (ZentorRun.cpp).
  void ConnectRun();
  void UpdateRunCommands();
  void OnRunEnded(const TRunSummary& s);
  void RunAfterDone(TAfterDone action);
  void AddStoppedLine(const QString& name);
  // A Yes/No question. One about the run (aboutRun) is withdrawn, as No,
  // when the run ends under it; any question counts as No when its owner
  // goes while it is open.
  bool Ask(const QString& text, const QString& caption, bool aboutRun = false);
  QWidget* BoxOwner();  // the window a box or question of the run belongs to
  void ShowTaskException(const QString& message);
  void ShowErrorList(const QStringList& lines, bool modal);
  // The preview (ZentorPreview.cpp).
  void CreatePreview();
  void UpdatePreviewLanguage();
  void UpdatePreviewCommands();
  void SetPlayPicture(bool pause);
  void ShowIdlePicture();
  bool PlayRule() const;
  TTaskNode* FocusedNode() const;
  QString PreviewFileName(TTaskNode* n, QString* error);
  void ApplyAudioChoiceToPreview();
  void FFPlayerFileOpen(qint64 duration, int frameWidth, int frameHeight);
  void FFPlayerPosition(qint64 us);
  void FFPlayerState(int state);
  void FFPlayerOpenFailed(const QString& message);
  void ShowPreviewFailure(const QString& message);

  TZentorStartup startup_;
  QPointer<nv::suite::WindowClass> windowClass_;
  QPointer<QMessageBox> runQuestion_;  // the open question about the run
  nv::TFFLogger* FFLogger1 = nullptr;
  nv::ui::PngImageList *spPngImageListAddMerge = nullptr, *spPngImageListTopButtons = nullptr,
                       *spPngImageListTopButton = nullptr, *spPngImageListStart = nullptr,
                       *spPngImageListPRS = nullptr;
  QLabel *TntImage1 = nullptr, *ImageBanner = nullptr;
  QLabel *lblProfile = nullptr, *lblOutput = nullptr, *lblAudio = nullptr, *lblSubtitle = nullptr;
  QGroupBox* gbPreview = nullptr;
  TProbeJob* probeJob_ = nullptr;
  QStringList failedFiles_;
  bool settingsRefused_ = false;  // a failed file of the pass was read, its settings refused
  bool readerMissingSaid_ = false;  // the pass's error list says the information reader is missing
  std::vector<std::function<void()>> pendingPasses_;  // asked for while a pass ran
  bool dropPass_ = false;  // the running pass came from a drop
  bool activated_ = false;
  bool closing_ = false;
  bool closeAfterRun_ = false;  // closed during a run: the close ends with the run
  bool terminating_ = false;  // no question and no box stops the close
  QTimer* waitTimer_ = nullptr;  // turns the waiting picture
  int waitPhase_ = 0;
  bool soundChecked_ = false;
  std::unique_ptr<TScriptNames> previewNames_;
  std::unique_ptr<TSubtitleCopies> previewCopies_;
};

}  // namespace zentor
