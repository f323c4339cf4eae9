#pragma once
// Quillet's main window: start-up order, placement over the hub, the hub
// handshake and watch, restoring the last lists, closing, the suite
// messages, the layout, menus and the two list trees.
#include <QImage>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <memory>

#include "Quill/MyRec.h"
#include "Quill/QuillSettings.h"
#include "Quill/QuillStart.h"

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace nv::suite {
class WindowClass;
struct WindowMessage;
}  // namespace nv::suite
namespace nv::ui {
class PngImageList;
}

namespace quill {

// Globals of the main window's unit.
extern int64_t HubWindow;
extern QString ProgramFolder;     // with a trailing "/"
extern QString DataFolder;        // writable: Temp/, automatic lists
extern QString SettingsFileName;
extern QString WorkBaseFolder;    // private work folder, with a trailing "/"
extern QString OSVersion;
extern bool NoModalWindow;
// Document state.
extern QString DocumentFileName;
extern QString PendingDocumentName;
extern bool ProjectModified;
extern bool OpenedFromInstance;
extern bool SaveSucceeded;

inline constexpr const char* kApplicationTitle = "Quillet";
inline constexpr const char* kProductSite = "https://www.norvane.example";
inline constexpr const char* kServiceHost = "https://service.norvane.example";
inline constexpr const char* kFallbackServiceHost = "https://service2.norvane.example";

// A list node with its record; deleting the node releases the record.
class TMyNode : public QTreeWidgetItem {
 public:
  explicit TMyNode(const TMyRec& rec) : Data(rec) {}
  TMyRec Data;
};
PMyRec NodeData(QTreeWidgetItem* node);

// What the window is started with. Tests give their own folders and dialogs.
struct TQuillStartup {
  QStringList Args;           // the command line without the program
  QString ProgramFolder;      // read-only resources (Languages/), trailing "/"
  QString ConfigFolder;       // the settings file, trailing "/"; empty: settings are not kept
  QString DataFolder;         // Temp/ and automatic files, trailing "/"; empty: a work folder
  QString FolderProblem;      // said once when a folder could not be made
  IQuillDialogs* Dialogs = nullptr;  // nullptr: the real windows
  bool ServeWindowClass = true;      // answer the suite messages
};

// The answers the closing questions and messages need; the real ones are
// message boxes with the application title.
class IQuillPrompts {
 public:
  virtual ~IQuillPrompts() = default;
  virtual TAnswer Ask(const QString& text, bool withCancel) = 0;
  virtual void Warning(const QString& text) = 0;
  virtual void Error(const QString& text) = 0;
};

class TfrmQuill : public QWidget, private ICloseQuestions {
  Q_OBJECT
 public:
  explicit TfrmQuill(const TQuillStartup& startup, QWidget* parent = nullptr);
  ~TfrmQuill() override;

  // The thumbnail grid of the editors docks into PanelShowImage; its maker
  // is registered by the editors when they are linked in.
  using ImageListFactory = std::function<QWidget*(TfrmQuill*)>;
  static void SetImageListFactory(ImageListFactory factory);

  void SetPrompts(IQuillPrompts* prompts) { prompts_ = prompts; }

  // Settings helpers used throughout the program.
  void SaveOptionsToINI(const QString& key, const QString& value);
  // A settings write failed: logged, and the user is told once a run.
  void SettingsNotSaved(const QString& error);
  void ShowHintDialog(const QString& title, const QString& texts, const QString& section,
                      const QString& key);
  int ShowSelectDialog(const QString& caption, const QString& desTexts, const QString& item1,
                       const QString& item2, const QString& item3, const QString& section,
                       const QString& key, int defaultItem, int itemCount);

  int GetCPUCount() const;
  void GetLanguage();

  // First activation; runs once (also reached from the first show).
  void FormActivate();
  // The suite messages.
  qint64 WMActivateMe();
  qint64 WMOpenDocument(const QString& path);
  // Starts in-place editing of column 4 of music node `row`.
  void WMEditMusicNode(int row);

  // Appends a node to a list; identifiers are given here.
  QTreeWidgetItem* AddSlideNode(TMyRec rec);
  QTreeWidgetItem* AddMusicNode(TMyRec rec);
  void vsttreeGetText(QTreeWidgetItem* node, int column, QString& text) const;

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
  void menuExitClick();
  void MenuEaseHelpClick();
  void btnOptionsClick();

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
  bool HubStarted() const { return hubStarted_; }
  bool HubWatchActive() const;
  bool WelcomePending() const;
  TRestoreAction LastRestoreAction() const { return lastRestore_; }
  QString HelpAddress() const;
  QString HomepageAddress() const;
  QString OpenedAddress() const { return openedAddress_; }

  // Controls (names of the window).
  QMenuBar* spSkinMainMenuBar1 = nullptr;
  QMenu *menuFile = nullptr, *menuEdit = nullptr, *menuActions = nullptr, *menuHelp = nullptr,
        *menuTemplate = nullptr;
  QAction *menuAddImageFile = nullptr, *menuAddAudioFile = nullptr, *menuOpenDoc = nullptr,
          *menuSaveDoc = nullptr, *menuSaveDoc1 = nullptr, *menuOpenFileLocation = nullptr,
          *menuOpenOutputFolder = nullptr, *menuExit = nullptr;
  QAction *menuEditImage = nullptr, *menuAddLRCFile = nullptr, *menuRemoveSelectedImage = nullptr,
          *menuRemoveSelectedAudio = nullptr, *menuClearAllImages = nullptr,
          *menuClearAllAudios = nullptr, *menuClearAll = nullptr;
  QAction *menuStartConverter = nullptr, *menuStartPreview = nullptr, *menuPause = nullptr,
          *menuResume = nullptr;
  QAction *menuHelpContent = nullptr, *MenuEaseHelp = nullptr, *menuHomepage = nullptr,
          *menuCheckforupdates = nullptr, *menuAbout = nullptr;
  QList<QAction*> menuTemplates;  // menuTemplate0 .. menuTemplate13, Tag = index
  QMenu* spSkinPopupMenu1 = nullptr;
  QAction *popupAddimage = nullptr, *popupMenuReplace = nullptr, *popupMenuAddVideoFile = nullptr,
          *popupAddaudioFiles = nullptr, *popupMenuEdit = nullptr, *popUpmenuLRC = nullptr,
          *popmenuLyricsMaker = nullptr, *popupRemoveSelectedImage = nullptr,
          *popupRemoveSelectedAudio = nullptr, *popupClearAllImages = nullptr,
          *popupClearAllAudios = nullptr, *popupOpenFileLocation = nullptr,
          *popupOpenFilePath = nullptr;
  QMenu* spSkinPopupMenuRemove = nullptr;
  QAction *popupmenuRemoveSelectedImage = nullptr, *popupmenuRemoveSelectedAudio = nullptr,
          *popupmenuClearAllImages = nullptr, *popupmenuClearAllAudios = nullptr,
          *popupmenuClearAll = nullptr;

  QLabel *ImageHF = nullptr, *ImageLogo = nullptr, *ImageHelp = nullptr;
  QToolButton *btnAddImageFile = nullptr, *btnAddVideoFiles = nullptr, *btnTemplate = nullptr,
              *btnAddAudioFile = nullptr, *btnRemoveSelected = nullptr, *btnOptions = nullptr,
              *btnShare = nullptr, *btnLRCSet = nullptr;
  QWidget *PanelList = nullptr, *PanelShowImage = nullptr;
  QFrame* PanelFG = nullptr;
  QLabel *Image1 = nullptr, *Image3 = nullptr;
  QTreeWidget *vsttree = nullptr, *vsttree1 = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel *lblImageTime = nullptr, *lblAudioTime = nullptr, *lblFormat = nullptr, *lblRe = nullptr,
         *lblProfile = nullptr, *lblOutputForder = nullptr;
  QFrame* Bevel1 = nullptr;
  QPushButton* btnModifyFormat = nullptr;
  QComboBox* cbxProfile = nullptr;
  QLineEdit* edtOutput = nullptr;
  QPushButton *btnOpen = nullptr, *btnSettings = nullptr;
  QToolButton *btnStartPreview = nullptr, *btnStartConvert = nullptr;
  QWidget* StatusBar = nullptr;
  QLabel *Status1 = nullptr, *spSkinStatusPanel7 = nullptr;
  QWidget *PanelAD = nullptr, *PanelWeb = nullptr;
  QFrame *PanelSaving = nullptr, *PanelSavingInner = nullptr;
  QLabel* lblSaving = nullptr;
  QFrame* PanelAddProgress = nullptr;
  QPushButton* btnCancelAdd = nullptr;
  QGroupBox* gbRealtimePreview = nullptr;
  QToolButton *btnTurnRigth90 = nullptr, *btnTurnRigth270 = nullptr, *btnTurnRigth180 = nullptr,
              *btnHoriFlip = nullptr, *btnVertFlip = nullptr, *btnAddText = nullptr,
              *btnAddEdge = nullptr;
  QPlainTextEdit* mmoLog = nullptr;
  QTimer *TimerFindHome = nullptr, *TimerWelcome = nullptr;
  QWidget* frmImageList = nullptr;  // the docked thumbnail grid, when there is one
  QImage ImageAlphaBg;              // transparency background of the thumbnails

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
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Creation blocks.
  void CreateControls();
  void CreateMenus();
  void ApplyCreationLayout();
  void ApplyLayoutAfterSettings();
  void LoadSkinImages();
  void PlaceOverHub();
  void PlaceOver(const QSize& own);
  void Init();
  void ServeSuiteMessages();
  void RegisterDocumentTypes();

  // Timers.
  void TimerFindHomeTimer();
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
  bool AutoLoadLastImage(int imageAudio, int loadMode);
  void UpdateStatus(int mode);
  void UpdateProfileItem(int row, int mode);
  void NotYetAvailable(const QString& command);

  int ImageSelectedID() const;
  bool ListsHaveItems() const;
  void UpdateDropHint();
  void OpenAddress(const QString& address);
  IQuillDialogs& Dialogs();
  IQuillPrompts& Prompts();

  TQuillSettings settings_;
  TStartArgs args_;
  TPlacement placement_;
  QRect hubRect_;
  bool hubStarted_ = false;
  bool activated_ = false;
  bool closing_ = false;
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
  nv::suite::WindowClass* windowClass_ = nullptr;
  QImage fJpeg_, fSource_, fDestination_, fTarget_, textTargetBmp_, textSourceBmp_, textBgBmp_,
      lvFrame_;
  bool serveWindowClass_ = true;
};

}  // namespace quill
