#pragma once
// Quillet's main window: it creates the panels, connects them and keeps the
// window's command and message handlers, which hand their work to the units
// that do it. Start-up order, first activation, closing and the suite
// messages stay here because they tie the units together.
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Quill/core/MyRec.h"
#include "Quill/core/QuillSettings.h"
#include "Quill/core/QuillStart.h"
#include "Quill/core/QuillState.h"
#include "Quill/document/Document.h"
#include "Quill/lists/AlbumSettings.h"
#include "Quill/lists/SlideOps.h"
#include "Quill/ui/FileChooser.h"
#include "Quill/ui/ListTrees.h"
#include "Quill/ui/AfterDone.h"
#include "Quill/ui/QuillPrompts.h"
#include "platform/base/random.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QToolButton;

namespace nv::ui {
class PngImageList;
}
namespace nv::desktop {
class TTaskbarProgress;
}

namespace quill {

class TDropHint;
class TfrmEdit;
class TfrmImageList;
class TQuillEditHost;
class IEditHost;
struct TSlideEdits;
class THubLink;
struct TOutputSession;
class TMakingControl;
class TMusicList;
class TOutputBar;
class TQuillMenus;
class TSlideArea;
class TStatusLine;
class TToolBand;
class TUpdateCheck;

// What the window is started with. Tests give their own folders and dialogs.
struct TQuillStartup {
  QStringList Args;  // the command line without the program
  QString ProgramFolder;  // read-only resources (Languages/), trailing "/"
  QString ConfigFolder;  // the settings file, trailing "/"; empty: settings are not kept
  QString DataFolder;  // Temp/ and automatic files, trailing "/"; empty: a work folder
  QString FolderProblem;  // said once when a folder could not be made
  IQuillDialogs* Dialogs = nullptr;  // nullptr: the real windows
  IQuillFiles* Files = nullptr;  // nullptr: the real open-file dialogs
  bool ServeWindowClass = true;  // answer the suite messages
};

class TfrmQuill : public QWidget, private ICloseQuestions {
  Q_OBJECT
 public:
  explicit TfrmQuill(const TQuillStartup& startup, QWidget* parent = nullptr);
  ~TfrmQuill() override;
  // The close of a kill or of the session's end: nothing is asked, a making
  // run is stopped first, and what the next start restores from stays.
  void Terminate();

  void SetPrompts(IQuillPrompts* prompts) { prompts_ = prompts; }
  // The system's power requests of the after-done actions; without them a
  // power action is reported as unavailable.
  void SetPowerActions(std::shared_ptr<IPowerActions> power) { power_ = std::move(power); }

  // The session state the units share.
  TQuillState& State() { return state_; }

  // Settings helpers used throughout the program.
  void SaveOptionsToINI(const QString& key, const QString& value);
  // A settings write failed: logged, and the user is told once a run.
  void SettingsNotSaved(const QString& error);
  void ShowHintDialog(const QString& title, const QString& texts, const QString& section, const QString& key);
  int ShowSelectDialog(const QString& caption, const QString& desTexts, const QString& item1,
                       const QString& item2, const QString& item3, const QString& section, const QString& key,
                       int defaultItem, int itemCount);

  int GetCPUCount() const;
  void GetLanguage();

  // First activation; runs once (also reached from the first show).
  void FormActivate();
  // The suite messages.
  qint64 WMActivateMe();
  qint64 WMOpenDocument(const QString& path);
  // Starts in-place editing of column 4 of music node `row`.
  void WMEditMusicNode(int row);

  // Appends a node to a list through the record builders (identifier,
  // template); d holds what the adding command gathered.
  QTreeWidgetItem* AddNodeToList(const TMyRec& d, int tmpl);
  QTreeWidgetItem* AddMusicNodeToList(const TMyRec& d);
  void vsttreeGetText(QTreeWidgetItem* node, int column, QString& text) const;

  // Adding (QuillFrmAdd.cpp).
  void btnAddImageFileClick();
  void btnAddAudioFileClick();
  void btnCancelAddClick() { CancelAdd = true; }
  void MenuAddVideoFileClick() {}
  // The steps after the dialogs: also taken by files dropped on the window.
  // video: the files are clips that become video slides (no command of the
  // window adds clips; a clip batch is taken as the grid hands it over).
  void AddImageFiles(const QStringList& files, bool video = false);
  std::vector<TMyRec> ProbeVideoFiles(const QStringList& files, QStringList& warnings);
  void AddAudioFiles(const QStringList& files);
  void AddImagesToList(int fromId, bool isVideoFile, const QStringList& failed);
  // Names the files a load of the grid could not take.
  void ReportUnloadedFiles(const QStringList& failed);
  // Files from a file manager: pictures to the slides, the rest to the music.
  void DropFiles(const QStringList& files);

  // List commands (QuillFrmLists.cpp).
  void RemoveSelectedImages();
  void RemoveSelectedAudios();
  void RemoveImageFromList(int id);
  void ClearLists(QObject* sender);
  void menuClearAllAudiosClick();
  void menuClearAllImagesClick();
  void ResetAlbumSettings();
  void ReplaceSlidePicture(int index);
  void ChangeListItem(int selectedId, int insertedId);
  void popupOpenFileLocationClick();
  void UpdateStatus(int mode);
  int GetPictruePara();
  int GetMusicPara(int mode);
  // Renders a slide's edits into its work picture (or drops an old one when
  // it has none); problems are added to *reports.
  bool RenderSlideEdits(TMyRec& r, QStringList* reports);
  // The work pictures of the edited slides of a list that was read, made
  // side by side while the adding gauge moves, with their thumbnails.
  void RenderReadSlides(TRecList& items, QStringList* reports);
  // The same, said to the user, with the thumbnail at index reloaded.
  bool showPreviewPic(TMyRec& r, int index);
  // The slide editor (QuillFrmEdit.cpp): opened for a request of the grid
  // (slide, description texts, album frame); nullptr when it is not opened.
  TfrmEdit* EditImages(int id);
  TfrmEdit* Editor() const { return editor_; }
  // The editor's values written into slide `index` (the editor renders a
  // photo slide's work picture afterwards).
  bool WriteEditorResult(int index, const TSlideEdits& edits, int mode);
  // The hint and output-size word before the description texts open.
  void PrepareDescriptionEdit(const TMyRec& r);
  // A picture for a slide's picture-in-picture overlay, from the folder the
  // last one came from ("DOD"); empty when cancelled.
  QString ChooseOverlayPicture(const QString& filter);
  bool CheckSlideFiles(int index = -1);
  bool CheckMusicFiles(int index = -1);
  bool AutoChangeVideoDuration(bool add);
  void UpdatePopupMenu();
  void UpdatePopupMenuInList(bool grid);
  void btnRemoveSelectedClick();
  void btnHoriFlipClick(int tag);
  void vsttree1CommandClick(QTreeWidgetItem* node, int column);
  // Appends the items of list file fn to the picture list (imageAudio 0)
  // or the music list (1); LoadMode 1 finds the files beside fn. Answers 1
  // when a picture list is refused for its version, 2 when it names a file
  // that is not a picture (both lists are then cleared; QuillFrmListFiles.cpp).
  int AutoLoadLastImage(const QString& fn, int imageAudio, int loadMode);
  void RefuseNonPictureList();
  TListReadContext ListReadContext(bool pictures, int loadMode);
  int ShowListRead(const TListReadResult& r, bool pictures);
  static QString ReportText(const QStringList& reports);
  // The records of a list, in list order.
  TRecPtrs Slides() const;
  TRecPtrs Musics() const;
  // The list index of the slide with that identifier; -1 when it has gone.
  // Slides are known by identity across a box or dialog: a load that ends
  // in its event loop may remove slides.
  int SlideIndexOf(const QString& id) const;

  // Album templates (QuillFrmTemplates.cpp): the menu command of template
  // `tag` (true when it was applied), its question, the check mark and the
  // stored current template, and the template dialog.
  bool menuTemplateClick(int tag);
  bool ChangeTemplate(const QString& name);
  void UpdateTemplateChecked(int id);
  void btnTemplateClick();

  // Menu states.
  void spSkinMainMenuBar1MouseEnter();
  void spSkinPopupMenu1Popup();

  // Layout.
  void ApplyResizeRules();
  static QImage GetFGBackground(const QImage& tile, int w, int h);

  // Commands of this window.
  void menuHelpContentClick();
  void menuHomepageClick();
  void menuAboutClick();
  // The share dialog: shown when mode is not 0 (then without its check
  // box), or when section/key of the settings holds no value; a ticked box
  // stores "1" there.
  void ShowShareDialog(const QString& title, const QString& section, const QString& key, int mode);
  void btnShareClick();
  void menuExitClick();
  // The update check (QuillFrmUpdate.cpp): armed by the options dialog,
  // the timer fires once a second later and clicks the hidden menu item.
  void TimerUpdateTimer();
  // The video slide dialog for slide `index` (QuillFrmVideo.cpp); true when
  // it was confirmed and the slide changed.
  bool EditVideo(int index);
  void menuCheckforupdatesClick();
  QTimer* TimerUpdate = nullptr;
  void MenuEaseHelpClick();
  void btnOptionsClick();

  // Output profiles and the output folder (QuillFrmOutput.cpp).
  void cbxProfileChange(int index);
  void btnSettingsClick(QObject* sender);
  void btnOpenClick(QObject* sender);
  void menuOpenOutputFolderClick();
  // What the output dialogs work on; it refers to this window.
  TOutputSession OutputSession();
  // The making run (QuillFrmMaking.cpp).
  void btnStartConvertClick();
  void menuStartConverterClick();
  void menuPauseClick();
  void menuResumeClick();
  void StopConverter();
  void Preview() {}  // the output choice dialog's hidden button
  // The lyric-settings command (QuillFrmLyrics.cpp).
  void menuAddLRCFileClick();
  TMakingControl* Making() const { return making_; }
  // The album extras dialog and the taskbar progress (QuillFrmExtras.cpp).
  void btnStartPreviewClick();
  // Shows the album extras dialog modally on a page (-1: the first).
  void ShowAlbumExtras(int page);
  // Taskbar progress: usable when the desktop has a launcher to tell.
  bool TaskbarUsable() const;
  // Id 1 indeterminate, 2 normal, 3 error, 4 paused, other none; answers
  // the taskbar state passed.
  int SetProgressState(int id);
  void SetTaskbarProgress(int percent);
  void SetTaskbar(std::unique_ptr<nv::desktop::TTaskbarProgress> taskbar);

  // State read by tests and by the other parts of the program.
  const TQuillSettings& Settings() const { return settings_; }
  TQuillSettings& MutableSettings() { return settings_; }
  TPicPram PicPram;
  int WinLeftSpace = 0, WinTopSpace = 0;
  int CPUCount = 1;
  bool Converting = false;
  bool hasSelectedResolution = false;
  bool Opening = false;
  bool CancelAdd = false;
  bool CanEditImage = false;
  TListTotals Totals;  // counts and lengths of the last scans
  QStringList AudioFileStr;  // the music files of the last scan
  TAlbumSettings Album;
  QString PreviewPicId;
  TfrmImageList* frmImageList = nullptr;  // the thumbnail grid
  bool HubStarted() const;
  bool HubWatchActive() const;
  bool WelcomePending() const;
  TRestoreAction LastRestoreAction() const { return lastRestore_; }
  QString HelpAddress() const;
  QString HomepageAddress() const;
  // The update check's hosts (read from the settings at creation).
  TUpdateCheck* UpdateCheck() const { return updateCheck_; }
  QString OpenedAddress() const { return openedAddress_; }

  // The panels, each owning its controls (the names of the window).
  std::unique_ptr<TQuillMenus> Menus;
  TToolBand* ToolBand = nullptr;
  TSlideArea* PanelList = nullptr;
  TMusicList* MusicList = nullptr;
  TDropHint* PanelFG = nullptr;
  TOutputBar* Panel2 = nullptr;
  TStatusLine* StatusBar = nullptr;
  THubLink* HubLink = nullptr;
  // Controls of the window itself.
  QWidget *PanelAD = nullptr, *PanelWeb = nullptr;
  QFrame *PanelSaving = nullptr, *PanelSavingInner = nullptr;
  QLabel* lblSaving = nullptr;
  QGroupBox* gbRealtimePreview = nullptr;
  QToolButton *btnTurnRigth90 = nullptr, *btnTurnRigth270 = nullptr, *btnTurnRigth180 = nullptr,
              *btnHoriFlip = nullptr, *btnVertFlip = nullptr, *btnAddText = nullptr, *btnAddEdge = nullptr;
  QPlainTextEdit* mmoLog = nullptr;
  QTimer* TimerWelcome = nullptr;
  QImage ImageAlphaBg;  // transparency background of the thumbnails

  // Documents (QuillFrmDocument.cpp). The album values the picture list
  // carries; the autosave the making run starts.
  void StartAutoSave();
  TDocumentContent CurrentContent() const;
  TAlbumSettings AlbumWithOutputChoice() const;
  int64_t UnpackedBytes = 0;
  QTimer* TimerOpenFileProcess = nullptr;
  QProgressBar* gaugeSaving = nullptr;

  // Picture lists of the window.
  nv::ui::PngImageList *spPngImageList1 = nullptr, *spPngImageListMenu = nullptr,
                       *spPngImageListTopButton = nullptr, *spPngImageListStartButton = nullptr,
                       *spPngImageListTurnRigth = nullptr, *spPngImageListFormat = nullptr,
                       *spPngImageStorageDescription = nullptr;

 signals:
  // A document was handed over by a second instance (after the checks).
  void DocumentHandedOver(const QString& path);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Creation blocks (QuillFrmCreate.cpp).
  void CreateControls();
  void ConnectControls();
  void ApplyCreationLayout();
  void ApplyLayoutAfterSettings();
  void LoadSkinImages();
  void LoadMenuImages(const QImage& blank);
  void PlaceOverHub();
  void PlaceOver(const QSize& own);
  void Init();
  void ServeSuiteMessages();
  void CreateImageList();
  void ConnectListCommands();
  void RegisterDocumentTypes();
  void ConnectMaking();
  void ConnectAfterDone();
  void ConnectExtras();
  void AddPanelShownOrHidden(QEvent::Type type);
  friend class TMakingControl;
  friend class TLyricsHost;
  friend class TQuillEditHost;

  // Timers.
  void TimerWelcomeTimer();

  // Closing.
  bool FormCloseQuery();
  void FormClose();
  TAnswer AskStopConversion() override;
  TAnswer AskSaveModified(const QString& documentName) override;
  TAnswer AskSaveLists() override;
  bool SaveDocument(bool complete) override;
  bool SaveDocumentAs() override;
  bool SaveWhileClosing(const std::function<bool()>& save);

  // Commands other parts of the program provide; until they are linked in
  // these do nothing and report that nothing was done.
  bool menuOpenDocClick(QObject* sender);
  bool menuSaveDocClick(QObject* sender);
  bool menuSaveDoc1Click(QObject* sender);
  bool SaveProjectAs(QObject* sender, bool complete);
  bool AskToSaveBeforeOpen();
  QString AskDocumentName(bool save, bool complete);
  void ShowOpenedDocument(const QString& path, const TDocumentOpenResult& r);
  void ShowSavingPanel(const QString& text, bool visible);
  void TimerOpenFileProcessTimer();
  void UpdateProfileItem(int row, int mode);
  void StartOutputProfiles();
  void ConnectOutput();
  void UpdateOutputSize();
  void SelectStoredProfile(const TAlbumSettings& album);
  void ShowFormatLabels(const QString& title, const QString& sizeText);

  int ImageSelectedID() const;
  bool ListsHaveItems() const;
  void UpdateDropHint();
  void OpenAddress(const QString& address);
  IQuillDialogs& Dialogs();
  IQuillPrompts& Prompts();
  IQuillFiles& Files();
  // Add commands and the clear-all item, enabled together.
  void EnableAddCommands(bool on);
  void EnableStartCommands();
  static QString PictureDialogFilter();
  QString OutputWidthText() const;
  void RefreshGridDescriptions();
  void ClearImageList();

  TQuillState state_;
  TQuillSettings settings_;
  TStartArgs args_;
  bool activated_ = false;
  bool closing_ = false;
  bool terminating_ = false;
  bool keepRecovery_ = false;  // a kill's close leaves what the next start restores from
  bool saveRunning_ = false;
  bool settingsErrorShown_ = false;
  bool dataInWorkFolder_ = false;
  bool settingsSaveTold_ = false;
  QString folderProblem_;
  TRestoreAction lastRestore_ = TRestoreAction::None;
  TIdCounter picIds_{kPictureIdPrefix};
  TIdCounter musicIds_{kMusicIdPrefix};
  QString openedAddress_;
  IQuillDialogs* dialogs_ = nullptr;
  IQuillPrompts* prompts_ = nullptr;
  std::unique_ptr<IQuillDialogs> ownDialogs_;
  std::unique_ptr<IQuillPrompts> ownPrompts_;
  IQuillFiles* files_ = nullptr;
  std::unique_ptr<IQuillFiles> ownFiles_;
  TfrmEdit* editor_ = nullptr;  // the open slide editor
  std::shared_ptr<IEditHost> editHost_;
  nv::RandomGenerator rng_;  // template draws for new slides
  QImage fJpeg_, fSource_, fDestination_, fTarget_, textTargetBmp_, textSourceBmp_, textBgBmp_, lvFrame_;
  bool serveWindowClass_ = true;
  bool documentBusy_ = false;  // an open or save runs and processes events
  bool ListsCanBeReplaced() const;
  void DeferDocument(const QString& path);
  void OpenHandedDocument(const QString& path);
  QString deferredDocument_;  // handed over while a box was waiting
  QTimer* deferTimer_ = nullptr;
  QString unpackFolder_;  // files of the open complete document
  TMakingControl* making_ = nullptr;  // a child of the window
  std::shared_ptr<IPowerActions> power_;
  TUpdateCheck* updateCheck_ = nullptr;
  void CreateUpdateCheck();
  std::shared_ptr<nv::desktop::TTaskbarProgress> taskbar_;  // shared: its type stays out of this header
};

}  // namespace quill
