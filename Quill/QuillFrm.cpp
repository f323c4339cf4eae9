#include "Quill/QuillFrm.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "Quill/Languages.h"
#include "Quill/OptionsFrm.h"
#include "Quill/QuillFonts.h"
#include "Quill/QuillDialogs.h"
#include "Quill/SysInfo.h"
#include "platform/base/format.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/desktop/shell.h"
#include "platform/suite/messages.h"
#include "platform/suite/window.h"
#include "platform/ui/pngimageview.h"
#include "resources/quill/quillpictures.h"

namespace quill {
using nv::Format;

int64_t HubWindow = 0;
QString ProgramFolder;
QString DataFolder;
QString SettingsFileName;
QString WorkBaseFolder;
QString OSVersion;
bool NoModalWindow = true;
QString DocumentFileName;
QString PendingDocumentName;
bool ProjectModified = false;
bool OpenedFromInstance = false;
bool SaveSucceeded = true;

namespace {
TfrmQuill::ImageListFactory& Factory() {
  static TfrmQuill::ImageListFactory f;
  return f;
}

constexpr int kDesignWidth = 747;
constexpr int kDesignHeight = 578;
constexpr int kMinWidth = 747;
constexpr int kMinHeight = 555;
constexpr int kMenuHeight = 20;
constexpr int kBandHeight = 80;
constexpr int kMusicHeight = 87;
constexpr int kOutputHeight = 82;
constexpr int kStatusHeight = 22;
// The music list's fixed columns: source, format, duration, LRC, lyric command, remove.
constexpr int kMusicColumnWidths[6] = {190, 65, 70, 0, 90, 25};

QString ThreeLineBreaks() { return QStringLiteral("\n\r\n\r\n\r"); }

QToolButton* BandButton(QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setAutoRaise(true);
  b->setIconSize(QSize(48, 48));
  b->setFixedSize(72, 74);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// Hints stay up ten seconds, for every control of `top` that has one.
void KeepHintsUp(QWidget* top) {
  for (QWidget* w : top->findChildren<QWidget*>()) w->setToolTipDuration(10000);
}

// A tool button hint: title on the first line; "@" is shown as written.
QString HintText(const QString& title, const QString& hint) {
  return title.isEmpty() ? hint : title + QLatin1Char('\n') + hint;
}

// Rows of both list trees are 40 pixels high.
class TRowHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 40);
  }
};

QTreeWidget* MakeTree(QWidget* parent) {
  auto* t = new QTreeWidget(parent);
  t->setItemDelegate(new TRowHeightDelegate(t));
  t->setSelectionMode(QAbstractItemView::ExtendedSelection);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setDragDropMode(QAbstractItemView::InternalMove);
  t->setRootIsDecorated(false);
  t->setUniformRowHeights(true);
  t->setIndentation(0);
  QFont hf(QStringLiteral("Tahoma"));
  hf.setBold(true);
  t->header()->setFont(hf);
  t->header()->setFixedHeight(22);
  t->header()->setStretchLastSection(false);
  return t;
}
}  // namespace

PMyRec NodeData(QTreeWidgetItem* node) {
  auto* n = dynamic_cast<TMyNode*>(node);
  return n ? &n->Data : nullptr;
}

void TfrmQuill::SetImageListFactory(ImageListFactory factory) { Factory() = std::move(factory); }

// ---------------------------------------------------------------- creation

TfrmQuill::TfrmQuill(const TQuillStartup& startup, QWidget* parent)
    : QWidget(parent), serveWindowClass_(startup.ServeWindowClass) {
  args_ = ParseStartArgs(startup.Args);
  dialogs_ = startup.Dialogs;
  ProgramFolder = nv::IncludeTrailingPathDelimiter(startup.ProgramFolder);
  DataFolder = startup.DataFolder;
  folderProblem_ = startup.FolderProblem;
  setAttribute(Qt::WA_DeleteOnClose, false);

  CreateControls();
  // 1. Layout of the first block.
  ApplyCreationLayout();
  // 3. Over the hub.
  PlaceOverHub();
  // 4. Documents start clean.
  NoModalWindow = true;
  ProjectModified = false;
  // 5. A private work folder under the system temporary folder.
  QString workError;
  WorkBaseFolder = nv::MakePrivateWorkFolder(QStringLiteral("quillet"), &workError);
  // Without a data folder the automatic files live for this run only.
  dataInWorkFolder_ = DataFolder.isEmpty() && !WorkBaseFolder.isEmpty();
  if (dataInWorkFolder_) DataFolder = WorkBaseFolder + "data/";
  if (!DataFolder.isEmpty()) DataFolder = nv::IncludeTrailingPathDelimiter(DataFolder);
  // 7. System version; the taskbar progress is the desktop layer's business.
  OSVersion = GetOSVersion();
  // 8. Language texts.
  LoadLanguage(ProgramFolder + "Languages/Quill_CHS.lang");
  // 9. Settings file.
  SettingsFileName = startup.ConfigFolder.isEmpty()
                         ? QString()
                         : nv::IncludeTrailingPathDelimiter(startup.ConfigFolder) +
                               QString::fromLatin1(kSettingsFileName);
  // 10. Texts into the window.
  GetLanguage();
  KeepHintsUp(this);
  Converting = false;
  // 11. The Temp folder of the data folder.
  if (!DataFolder.isEmpty()) QDir().mkpath(DataFolder + "Temp");
  // 12. Settings.
  Init();
  // 13. Pictures and backgrounds.
  LoadSkinImages();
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
  menuCheckforupdates->setVisible(false);
  // 19. Profiles.
  for (int row = 0; row < cbxProfile->count(); ++row) UpdateProfileItem(row, 0);
  if (settings_.ProfileIndex >= 0 && settings_.ProfileIndex < cbxProfile->count())
    cbxProfile->setCurrentIndex(settings_.ProfileIndex);
  UpdateProfileItem(cbxProfile->currentIndex(), 1);
  // 21. Document types.
  RegisterDocumentTypes();

  if (serveWindowClass_) ServeSuiteMessages();
  if (!workError.isEmpty()) mmoLog->appendPlainText(workError);
}

TfrmQuill::~TfrmQuill() {
  // Only the work folder this run made goes; the automatic lists stay.
  if (!WorkBaseFolder.isEmpty()) {
    QDir(WorkBaseFolder + "NVTmp1").removeRecursively();
    if (dataInWorkFolder_) QDir(DataFolder).removeRecursively();
    nv::RemovePrivateWorkFolder(WorkBaseFolder);
  }
}

void TfrmQuill::CreateControls() {
  resize(kDesignWidth, kDesignHeight);
  setMinimumSize(kMinWidth, kMinHeight);
  setObjectName(QStringLiteral("frmQuill"));

  spPngImageList1 = new nv::ui::PngImageList(this);
  spPngImageListMenu = new nv::ui::PngImageList(this);
  spPngImageListTopButton = new nv::ui::PngImageList(this);
  spPngImageListStartButton = new nv::ui::PngImageList(this);
  spPngImageListTurnRigth = new nv::ui::PngImageList(this);
  spPngImageListFormat = new nv::ui::PngImageList(this);
  spPngImageStorageDescription = new nv::ui::PngImageList(this);

  CreateMenus();

  // Tool band.
  ImageHF = new QLabel(this);
  ImageHF->setScaledContents(false);
  btnAddImageFile = BandButton(this);
  btnAddVideoFiles = BandButton(this);
  btnTemplate = BandButton(this);
  btnAddAudioFile = BandButton(this);
  btnRemoveSelected = BandButton(this);
  btnOptions = BandButton(this);
  btnShare = BandButton(this);
  btnLRCSet = BandButton(this);
  btnLRCSet->hide();
  ImageLogo = new QLabel(this);
  ImageHelp = new QLabel(this);
  ImageHelp->setCursor(Qt::PointingHandCursor);
  ImageHelp->installEventFilter(this);

  // Picture area with the place where the thumbnail grid docks.
  PanelList = new QWidget(this);
  PanelList->setObjectName(QStringLiteral("PanelList"));
  PanelShowImage = new QWidget(PanelList);
  PanelShowImage->setObjectName(QStringLiteral("PanelShowImage"));
  PanelShowImage->setContextMenuPolicy(Qt::CustomContextMenu);
  vsttree = MakeTree(PanelList);
  vsttree->hide();  // slides are seen through the thumbnail grid

  // Music list.
  vsttree1 = MakeTree(this);
  vsttree1->setColumnCount(6);
  vsttree1->setContextMenuPolicy(Qt::CustomContextMenu);
  for (int c = 0; c < 6; ++c)
    if (kMusicColumnWidths[c]) vsttree1->setColumnWidth(c, kMusicColumnWidths[c]);
  vsttree1->header()->setMinimumSectionSize(20);
  connect(vsttree1->header(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
    // The source column stays between 100 and 500 pixels.
    if (col == 0 && (size < 100 || size > 500)) {
      vsttree1->setColumnWidth(0, std::clamp(size, 100, 500));
      return;
    }
    if (col != 3) ApplyResizeRules();
  });
  connect(vsttree1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    spSkinPopupMenu1Popup();
    spSkinPopupMenu1->popup(vsttree1->viewport()->mapToGlobal(pos));
  });
  vsttree->setColumnCount(4);
  const int slideWidths[4] = {190, 65, 80, 110};
  for (int c = 0; c < 4; ++c) vsttree->setColumnWidth(c, slideWidths[c]);

  // Drop hint over the lists while they are empty.
  PanelFG = new QFrame(this);
  PanelFG->setObjectName(QStringLiteral("PanelFG"));
  Image1 = new QLabel(PanelFG);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image3 = new QLabel(PanelFG);
  Image3->setAttribute(Qt::WA_TranslucentBackground);

  // Output area.
  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  lblImageTime = new QLabel(Panel2);
  lblAudioTime = new QLabel(Panel2);
  lblFormat = new QLabel(Panel2);
  lblRe = new QLabel(Panel2);
  for (QLabel* l : {lblImageTime, lblAudioTime, lblFormat, lblRe}) l->setTextFormat(Qt::PlainText);
  btnModifyFormat = new QPushButton(Panel2);
  btnModifyFormat->hide();
  lblProfile = new QLabel(Panel2);
  cbxProfile = new QComboBox(Panel2);
  cbxProfile->setIconSize(QSize(24, 24));
  lblOutputForder = new QLabel(Panel2);
  edtOutput = new QLineEdit(Panel2);
  edtOutput->setReadOnly(true);
  btnOpen = new QPushButton(Panel2);
  btnSettings = new QPushButton(Panel2);
  btnSettings->hide();
  Bevel1 = new QFrame(Panel2);
  Bevel1->setFrameShape(QFrame::VLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  btnStartPreview = new QToolButton(Panel2);
  btnStartConvert = new QToolButton(Panel2);
  for (QToolButton* b : {btnStartPreview, btnStartConvert}) {
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(40, 40));
    b->setCursor(Qt::PointingHandCursor);
  }

  // Status bar.
  StatusBar = new QWidget(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  Status1 = new QLabel(StatusBar);
  Status1->setTextFormat(Qt::PlainText);
  spSkinStatusPanel7 = new QLabel(StatusBar);

  // Panels the other commands show.
  PanelAD = new QWidget(this);
  PanelWeb = new QWidget(this);
  PanelWeb->hide();
  PanelSaving = new QFrame(this);
  PanelSaving->setFrameShape(QFrame::StyledPanel);
  PanelSavingInner = new QFrame(PanelSaving);
  lblSaving = new QLabel(PanelSavingInner);
  PanelSaving->hide();
  PanelAddProgress = new QFrame(PanelList);
  PanelAddProgress->setFrameShape(QFrame::StyledPanel);
  btnCancelAdd = new QPushButton(PanelAddProgress);
  PanelAddProgress->hide();

  // The preview panel exists but is never shown.
  gbRealtimePreview = new QGroupBox(this);
  gbRealtimePreview->hide();
  btnTurnRigth90 = new QToolButton(gbRealtimePreview);
  btnTurnRigth270 = new QToolButton(gbRealtimePreview);
  btnTurnRigth180 = new QToolButton(gbRealtimePreview);
  btnHoriFlip = new QToolButton(gbRealtimePreview);
  btnVertFlip = new QToolButton(gbRealtimePreview);
  btnAddText = new QToolButton(gbRealtimePreview);
  btnAddEdge = new QToolButton(gbRealtimePreview);
  btnHoriFlip->setCheckable(true);
  btnVertFlip->setCheckable(true);

  mmoLog = new QPlainTextEdit(this);
  mmoLog->setReadOnly(true);
  mmoLog->hide();

  TimerFindHome = new QTimer(this);
  TimerFindHome->setInterval(1000);
  TimerFindHome->setSingleShot(true);
  connect(TimerFindHome, &QTimer::timeout, this, &TfrmQuill::TimerFindHomeTimer);
  TimerWelcome = new QTimer(this);
  TimerWelcome->setInterval(500);
  TimerWelcome->setSingleShot(true);
  connect(TimerWelcome, &QTimer::timeout, this, &TfrmQuill::TimerWelcomeTimer);

  connect(btnOptions, &QToolButton::clicked, this, &TfrmQuill::btnOptionsClick);
  connect(btnRemoveSelected, &QToolButton::clicked, this, [this] {
    spSkinPopupMenuRemove->popup(btnRemoveSelected->mapToGlobal(QPoint(0, btnRemoveSelected->height())));
  });
  connect(btnAddImageFile, &QToolButton::clicked, this, [this] { NotYetAvailable("add pictures"); });
  connect(btnAddAudioFile, &QToolButton::clicked, this, [this] { NotYetAvailable("add music"); });
  connect(btnTemplate, &QToolButton::clicked, this, [this] {
    menuTemplate->popup(btnTemplate->mapToGlobal(QPoint(0, btnTemplate->height())));
  });
  connect(btnShare, &QToolButton::clicked, this, [this] { NotYetAvailable("share"); });
  connect(btnStartConvert, &QToolButton::clicked, this, [this] { NotYetAvailable("start"); });
  connect(btnStartPreview, &QToolButton::clicked, this, [this] { NotYetAvailable("preview"); });
  connect(btnOpen, &QPushButton::clicked, this, [this] { NotYetAvailable("open output folder"); });
}

void TfrmQuill::CreateMenus() {
  spSkinMainMenuBar1 = new QMenuBar(this);
  spSkinMainMenuBar1->setNativeMenuBar(false);
  spSkinMainMenuBar1->installEventFilter(this);
  auto act = [this](QMenu* m, std::function<void()> f = {}) {
    QAction* a = m->addAction(QString());
    if (f) connect(a, &QAction::triggered, this, f);
    return a;
  };
  auto later = [this](const char* what) { return [this, what] { NotYetAvailable(what); }; };

  menuFile = spSkinMainMenuBar1->addMenu(QString());
  menuAddImageFile = act(menuFile, later("add pictures"));
  menuAddAudioFile = act(menuFile, later("add music"));
  menuFile->addSeparator();
  menuOpenDoc = act(menuFile, [this] { menuOpenDocClick(menuOpenDoc); });
  menuSaveDoc = act(menuFile, [this] { menuSaveDocClick(menuSaveDoc); });
  menuSaveDoc1 = act(menuFile, [this] { menuSaveDoc1Click(menuSaveDoc1); });
  menuFile->addSeparator();
  menuOpenFileLocation = act(menuFile, later("open file location"));
  menuOpenOutputFolder = act(menuFile, later("open output folder"));
  menuFile->addSeparator();
  menuExit = act(menuFile, [this] { menuExitClick(); });
  connect(menuFile, &QMenu::aboutToShow, this, &TfrmQuill::spSkinMainMenuBar1MouseEnter);

  menuEdit = spSkinMainMenuBar1->addMenu(QString());
  menuEditImage = act(menuEdit, later("edit picture"));
  menuAddLRCFile = act(menuEdit, later("lyrics"));
  menuEditImage->setVisible(false);
  menuAddLRCFile->setVisible(false);
  menuRemoveSelectedImage = act(menuEdit, later("remove pictures"));
  menuRemoveSelectedAudio = act(menuEdit, later("remove music"));
  menuEdit->addSeparator();
  menuClearAllImages = act(menuEdit, later("clear pictures"));
  menuClearAllAudios = act(menuEdit, later("clear music"));
  menuClearAll = act(menuEdit, later("clear all"));

  menuTemplate = spSkinMainMenuBar1->addMenu(QString());
  for (int i = 0; i < 14; ++i) {
    QAction* a = act(menuTemplate, later("template"));
    a->setCheckable(true);
    a->setData(i);  // Tag
    menuTemplates << a;
  }

  menuActions = spSkinMainMenuBar1->addMenu(QString());
  menuStartConverter = act(menuActions, later("start"));
  menuStartPreview = act(menuActions, later("preview"));
  menuPause = act(menuActions, later("pause"));
  menuResume = act(menuActions, later("resume"));
  menuPause->setEnabled(false);
  menuResume->setEnabled(false);

  menuHelp = spSkinMainMenuBar1->addMenu(QString());
  menuHelpContent = act(menuHelp, [this] { menuHelpContentClick(); });
  MenuEaseHelp = act(menuHelp, [this] { MenuEaseHelpClick(); });
  menuHomepage = act(menuHelp, [this] { menuHomepageClick(); });
  menuCheckforupdates = act(menuHelp, later("check for updates"));
  menuHelp->addSeparator();
  menuAbout = act(menuHelp, [this] { menuAboutClick(); });

  spSkinPopupMenu1 = new QMenu(this);
  popupAddimage = act(spSkinPopupMenu1, later("add pictures"));
  popupMenuReplace = act(spSkinPopupMenu1, later("replace picture"));
  popupMenuAddVideoFile = act(spSkinPopupMenu1);
  popupMenuAddVideoFile->setVisible(false);
  popupAddaudioFiles = act(spSkinPopupMenu1, later("add music"));
  popupMenuEdit = act(spSkinPopupMenu1, later("edit picture"));
  popUpmenuLRC = act(spSkinPopupMenu1, later("lyrics"));
  popmenuLyricsMaker = act(spSkinPopupMenu1, later("lyric maker"));
  spSkinPopupMenu1->addSeparator();
  popupRemoveSelectedImage = act(spSkinPopupMenu1, later("remove pictures"));
  popupRemoveSelectedAudio = act(spSkinPopupMenu1, later("remove music"));
  popupClearAllImages = act(spSkinPopupMenu1, later("clear pictures"));
  popupClearAllAudios = act(spSkinPopupMenu1, later("clear music"));
  spSkinPopupMenu1->addSeparator();
  popupOpenFileLocation = act(spSkinPopupMenu1, later("open file location"));
  popupOpenFilePath = act(spSkinPopupMenu1, later("open output folder"));
  connect(spSkinPopupMenu1, &QMenu::aboutToShow, this, &TfrmQuill::spSkinPopupMenu1Popup);

  spSkinPopupMenuRemove = new QMenu(this);
  popupmenuRemoveSelectedImage = act(spSkinPopupMenuRemove, later("remove pictures"));
  popupmenuRemoveSelectedAudio = act(spSkinPopupMenuRemove, later("remove music"));
  popupmenuClearAllImages = act(spSkinPopupMenuRemove, later("clear pictures"));
  popupmenuClearAllAudios = act(spSkinPopupMenuRemove, later("clear music"));
  popupmenuClearAll = act(spSkinPopupMenuRemove, later("clear all"));
}

void TfrmQuill::GetLanguage() {
  using namespace lang;
  const QString pad(3, QLatin1Char(' '));
  menuFile->setTitle(pad + Menu_File + pad);
  menuEdit->setTitle(pad + Menu_Edit + pad);
  menuActions->setTitle(pad + Menu_Actions + pad);
  menuHelp->setTitle(pad + Menu_Help + pad);
  menuAddImageFile->setText(Menu_AddImageFile);
  menuAddAudioFile->setText(Menu_AddAudioFile);
  menuOpenFileLocation->setText(Menu_OpenFileLocation);
  menuOpenOutputFolder->setText(Menu_OpenOutputFolder);
  menuExit->setText(Menu_Exit);
  menuRemoveSelectedImage->setText(Menu_RemoveSelectedImage);
  menuRemoveSelectedAudio->setText(Menu_RemoveSelectedAudio);
  menuClearAll->setText(Menu_ClearAll);
  menuClearAllImages->setText(Menu_ClearAllImages);
  menuClearAllAudios->setText(Menu_ClearAllAudios);
  menuStartConverter->setText(Menu_StartConverter);
  menuStartPreview->setText(Menu_StartPreview);
  menuPause->setText(Menu_Pause);
  menuResume->setText(Menu_Resume);
  menuHelpContent->setText(Menu_HelpContent);
  menuHomepage->setText(Menu_Homepage);
  menuCheckforupdates->setText(Menu_Checkforupdates);
  menuAbout->setText(Menu_About);
  MenuEaseHelp->setText(QStringLiteral("简易教程"));

  popupAddimage->setText(Menu_AddImageFile);
  popupAddaudioFiles->setText(Menu_AddAudioFile);
  popupOpenFilePath->setText(Menu_OpenOutputFolder);
  popupRemoveSelectedImage->setText(Menu_RemoveSelectedImage);
  popupRemoveSelectedAudio->setText(Menu_RemoveSelectedAudio);
  popupmenuRemoveSelectedImage->setText(Menu_RemoveSelectedImage);
  popupmenuRemoveSelectedAudio->setText(Menu_RemoveSelectedAudio);
  popupmenuClearAll->setText(Menu_ClearAll);
  popupOpenFileLocation->setText(Menu_OpenFileLocation);
  popupMenuAddVideoFile->setText(Menu_AddVideoFile);
  popupmenuClearAllImages->setText(Menu_ClearAllImages);
  popupClearAllImages->setText(Menu_ClearAllImages);
  popupmenuClearAllAudios->setText(Menu_ClearAllAudios);
  popupClearAllAudios->setText(Menu_ClearAllAudios);

  menuOpenDoc->setText(fxOpenDoc);
  menuSaveDoc->setText(fxSaveDoc);
  menuSaveDoc1->setText(fxSaveDoc1);
  popupMenuReplace->setText(fxReplaceImage + "(&R)");
  popupMenuEdit->setText(ToolBar_EditImage + "(&E)");
  menuEditImage->setText(ToolBar_EditImage + "(&E)");
  popmenuLyricsMaker->setText(LRC_Make);
  popUpmenuLRC->setText(ToolBar_LRCSet + "(&L)");
  menuAddLRCFile->setText(ToolBar_LRCSet + "(&L)");

  menuTemplate->setTitle(fxTemplateMenu);
  for (int i = 0; i < menuTemplates.size(); ++i) menuTemplates[i]->setText(TemplateName(i));

  auto tool = [](QToolButton* b, const QString& caption, const QString& title, const QString& hint) {
    b->setText(caption);
    b->setToolTip(HintText(title, hint));
  };
  tool(btnAddImageFile, ToolBar_AddImageFile, ToolBar_AddImageFile, ToolBar_AddImageFileHint);
  tool(btnAddAudioFile, ToolBar_AddAudioFile, ToolBar_AddAudioFile, ToolBar_AddAudioFileHint);
  tool(btnAddVideoFiles, ToolBar_AddVideoFile, ToolBar_AddVideoFile, ToolBar_AddVideoFileHint);
  tool(btnRemoveSelected, ToolBar_RemoveSelected, ToolBar_RemoveSelected, ToolBar_RemoveSelectedHint);
  tool(btnOptions, ToolBar_Options, ToolBar_Options, ToolBar_OptionsHint);
  tool(btnStartPreview, ToolBar_StartPreview, ToolBar_StartPreview, Menu_SPHint);
  tool(btnStartConvert, ToolBar_StartConvert, ToolBar_StartConvert, Menu_SCHint1);
  tool(btnLRCSet, ToolBar_LRCSet, ToolBar_LRCSet, ToolBar_LRCSetHint);
  tool(btnTemplate, fxTemplateButton, fxTemplateHintTitle, fxTemplateHint);
  tool(btnShare, fxShareButton, QString(), QString());

  btnVertFlip->setToolTip(Editfrm_Vertical);
  btnHoriFlip->setToolTip(Editfrm_Horizontal);
  btnTurnRigth90->setToolTip(Editfrm_TurnRight);
  btnTurnRigth270->setToolTip(Editfrm_TurnLeft);
  btnTurnRigth180->setToolTip(Editfrm_180);
  btnAddText->setToolTip(Editfrm_AddTextHint);
  btnAddEdge->setToolTip(Editfrm_AddEdgeHint);
  ImageHelp->setToolTip(fxHelpImageHint);

  vsttree->setHeaderLabels({List_Columns00, List_Columns01, List_Columns02, List_Columns03});
  vsttree1->setHeaderLabels(
      {List_Columns10, List_Columns11, List_Columns12, List_Columns13, fxOperateColumn, "*"});

  Status1->setText(Status_Ready);
  gbRealtimePreview->setTitle(Main_Preview);
  btnCancelAdd->setText(Main_Cancel);
  btnSettings->setText(Main_Settings);
  lblProfile->setText(Selectfrm_Formats);
  lblOutputForder->setText(Main_OutputFolder);
  btnOpen->setText(Main_OPen);
  lblSaving->setText(fxSaving);
  btnModifyFormat->setText(fxModifyFormat);
  lblImageTime->setText(fxInputImageTime + QStringLiteral("：00:00:00 ") + Format(fxImageCount, 0));
  lblAudioTime->setText(fxInputAudioTime + QStringLiteral("：00:00:00 ") + Format(fxAudioCount, 0));
  lblFormat->setText(fxOutputFormat + QStringLiteral("："));
  lblRe->setText(fxOutputResolution + QStringLiteral("："));
}

void TfrmQuill::ApplyCreationLayout() {
  // Width 747; output area 82 high; the advert panel is hidden and its room
  // goes to the lists; window height 578.
  resize(kDesignWidth, kDesignHeight);
  PanelAD->hide();
  btnStartPreview->setFixedSize(70, 70);
  btnStartConvert->setFixedSize(70, 70);
}

void TfrmQuill::ApplyLayoutAfterSettings() {
  // The add-video button is hidden; the buttons right of it close up.
  btnAddVideoFiles->hide();
  spSkinStatusPanel7->hide();
  PanelWeb->move(2 * width(), PanelWeb->y());
  ApplyResizeRules();
}

void TfrmQuill::LoadSkinImages() {
  using nv::res::QuillPicture;
  ImageAlphaBg = QuillPicture("ImageAlphaBg");
  ImageHelp->setPixmap(QPixmap::fromImage(QuillPicture("HelpImg")));
  ImageHelp->adjustSize();
  ImageLogo->setPixmap(QPixmap::fromImage(QuillPicture("HFLogoimage")));
  ImageLogo->adjustSize();
  Image3->setPixmap(QPixmap::fromImage(QuillPicture("FGimage")));
  Image3->adjustSize();

  spPngImageListTurnRigth->SetSize(24, 24);
  for (int i = 1; i <= 7; ++i) spPngImageListTurnRigth->Add(QuillPicture(QStringLiteral("Btn%1image").arg(i)));
  const QList<QToolButton*> turn{btnTurnRigth90, btnTurnRigth270, btnTurnRigth180, btnHoriFlip,
                                 btnVertFlip,    btnAddText,      btnAddEdge};
  for (int i = 0; i < turn.size(); ++i) turn[i]->setIcon(spPngImageListTurnRigth->Picture(i));

  // Empty slots keep the fixed places of the named pictures.
  QImage blank(16, 16, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  spPngImageList1->SetSize(16, 16);
  spPngImageList1->Add(blank);
  spPngImageList1->Add(QuillPicture("Menu16x16AddAudio"));

  // The menu list: entries at their fixed places, empty slots kept.
  spPngImageListMenu->SetSize(16, 16);
  const char* menuPictures[20] = {"Menu16x16AddImage", "Menu16x16AddAudio", nullptr,
                                  "Menu16x16Adorn", "Menu16x16Start", nullptr, nullptr,
                                  "BtnLyricsImage16", nullptr, "LRCMakerimage", "Menu16x16OpenDoc",
                                  "Menu16x16Save", "Menu16x16Save1", nullptr, nullptr,
                                  "Menu16x16Edit_Image", "Menu16x16Edit_Settings",
                                  "Menu16x16Edit_Inport", "Menu16x16Edit_Cut", "Menu16x16Model"};
  for (const char* name : menuPictures)
    spPngImageListMenu->Add(name ? QuillPicture(QString::fromLatin1(name)) : blank);
  const QIcon mAddImage(spPngImageListMenu->Picture(0)), mAddAudio(spPngImageListMenu->Picture(1)),
      mStart(spPngImageListMenu->Picture(4)), mLyrics(spPngImageListMenu->Picture(7)),
      mMaker(spPngImageListMenu->Picture(9)), mOpen(spPngImageListMenu->Picture(10)),
      mSave(spPngImageListMenu->Picture(11)), mSave1(spPngImageListMenu->Picture(12)),
      mEdit(spPngImageListMenu->Picture(15)), mModel(spPngImageListMenu->Picture(19));
  menuAddImageFile->setIcon(mAddImage);
  popupAddimage->setIcon(mAddImage);
  menuAddAudioFile->setIcon(mAddAudio);
  popupAddaudioFiles->setIcon(mAddAudio);
  menuStartConverter->setIcon(mStart);
  menuAddLRCFile->setIcon(mLyrics);
  popUpmenuLRC->setIcon(mLyrics);
  popmenuLyricsMaker->setIcon(mMaker);
  menuOpenDoc->setIcon(mOpen);
  menuSaveDoc->setIcon(mSave);
  menuSaveDoc1->setIcon(mSave1);
  menuEditImage->setIcon(mEdit);
  popupMenuEdit->setIcon(mEdit);
  for (QAction* a : menuTemplates) a->setIcon(mModel);

  spPngImageListTopButton->SetSize(48, 48);
  const char* top[7] = {"TopBtn1", "TopBtn2", "TopBtn3", "TopBtn4", nullptr, "TopBtn6", "TopBtn7"};
  QImage blank48(48, 48, QImage::Format_ARGB32_Premultiplied);
  blank48.fill(Qt::transparent);
  for (const char* name : top)
    spPngImageListTopButton->Add(name ? QuillPicture(QString::fromLatin1(name)) : blank48);
  btnAddImageFile->setIcon(spPngImageListTopButton->Picture(0));
  btnAddAudioFile->setIcon(spPngImageListTopButton->Picture(1));
  btnRemoveSelected->setIcon(spPngImageListTopButton->Picture(2));
  btnOptions->setIcon(spPngImageListTopButton->Picture(3));
  btnShare->setIcon(spPngImageListTopButton->Picture(5));
  btnTemplate->setIcon(spPngImageListTopButton->Picture(6));

  spPngImageListStartButton->SetSize(48, 48);
  spPngImageListStartButton->Add(QuillPicture("StartBtn1"));
  spPngImageListStartButton->Add(QuillPicture("StartBtn2"));
  btnStartConvert->setIcon(spPngImageListStartButton->Picture(0));
  btnStartPreview->setIcon(spPngImageListStartButton->Picture(1));

  spPngImageStorageDescription->SetSize(16, 16);
  for (int i = 0; i < 4; ++i)
    spPngImageStorageDescription->Add(QuillPicture(QStringLiteral("DescriptionImg%1").arg(i)));

  spPngImageListFormat->SetSize(24, 24);
  for (int i = 0; i < 10; ++i) spPngImageListFormat->Add(QuillPicture(QStringLiteral("Format%1").arg(i)));
  const int formatIndexes[15] = {0, 0, 8, 8, 9, 9, 9, 1, 2, 2, 3, 4, 7, 5, 6};
  cbxProfile->clear();
  for (int idx : formatIndexes) cbxProfile->addItem(QIcon(spPngImageListFormat->Picture(idx)), QString());

  // The two tiled backgrounds, made once for the whole screen.
  const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                        : QSize(1920, 1080);
  ImageHF->setPixmap(QPixmap::fromImage(GetFGBackground(QuillPicture("BG1image"), screen.width(), kBandHeight)));
  Image1->setPixmap(QPixmap::fromImage(
      GetFGBackground(QuillPicture("BGimage"), screen.width(), std::max(1, screen.height() - 200))));
}

QImage TfrmQuill::GetFGBackground(const QImage& tile, int w, int h) {
  QImage out(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
  out.fill(Qt::black);
  if (!tile.isNull()) {
    QPainter p(&out);
    p.fillRect(out.rect(), QBrush(tile));
  }
  return out;
}

void TfrmQuill::Init() {
  TSettingsContext ctx;
  ctx.ProgramFolder = ProgramFolder;
  ctx.DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (ctx.DocumentsFolder.isEmpty()) ctx.DocumentsFolder = QDir::homePath();
  ctx.HomeFolder = QDir::homePath();
  ctx.OutputWord = lang::Main_Output;
  ctx.InstalledFonts = InstalledFontNames();
  settings_ = ReadQuillSettings(SettingsFileName, ctx);
  edtOutput->setText(settings_.OutputPath);
  for (QAction* a : menuTemplates) a->setChecked(a->data().toInt() == settings_.Template);
  if (!settings_.ReadError.isEmpty())
    mmoLog->appendPlainText(SettingsFileName + ": " + settings_.ReadError);
}

void TfrmQuill::PlaceOverHub() {
  HubWindow = args_.HubWindow;
  QRect hub;
  if (HubWindow != 0 && nv::suite::GetWindowRect(nv::suite::kHubWindowClass, HubWindow, &hub))
    hubStarted_ = true;  // the argument names a live hub: it started us
  hubRect_ = hub;
  PlaceOver(size());
}

void TfrmQuill::PlaceOver(const QSize& own) {
  placement_ = quill::PlaceOverHub(hubRect_, own.width(), own.height());
  WinLeftSpace = placement_.WinLeftSpace;
  WinTopSpace = placement_.WinTopSpace;
  move(placement_.Left, placement_.Top);
}

void TfrmQuill::ServeSuiteMessages() {
  windowClass_ = new nv::suite::WindowClass(this);
  windowClass_->SetHandler(nv::suite::WM_ACTIVATEINSTANCE,
                           [this](const nv::suite::WindowMessage&) { return WMActivateMe(); });
  windowClass_->SetHandler(nv::suite::WM_OPENDOCUMENT, [this](const nv::suite::WindowMessage& m) {
    return WMOpenDocument(m.text);
  });
  windowClass_->SetRectProvider([this] { return frameGeometry(); });
  if (!windowClass_->Register(nv::suite::kQuilletWindowClass))
    mmoLog->appendPlainText(QStringLiteral("The window class could not be registered."));
}

void TfrmQuill::RegisterDocumentTypes() {
  // The document file types are registered by the desktop integration.
}

// ---------------------------------------------------------------- layout

void TfrmQuill::ApplyResizeRules() {
  const int w = width();
  const int h = height();
  const int menuH = std::max(kMenuHeight, spSkinMainMenuBar1->sizeHint().height());
  spSkinMainMenuBar1->setGeometry(0, 0, w, menuH);
  ImageHF->setGeometry(0, menuH, w, kBandHeight);
  // Tool band: the visible buttons side by side.
  int x = 8;
  for (QToolButton* b : {btnAddImageFile, btnAddVideoFiles, btnTemplate, btnAddAudioFile,
                         btnRemoveSelected, btnOptions, btnShare}) {
    if (b->isHidden()) continue;
    b->move(x, menuH + 3);
    x += b->width() + 2;
  }
  // 7. The logo keeps 10 pixels from the right edge.
  ImageLogo->move(w - ImageLogo->width() - 10, menuH + 40);
  ImageHelp->move(w - ImageHelp->width() - 10, menuH + 8);

  const int listTop = menuH + kBandHeight;
  const int statusTop = h - kStatusHeight;
  const int outputTop = statusTop - kOutputHeight;
  const int musicTop = outputTop - kMusicHeight;
  PanelList->setGeometry(0, listTop, w, std::max(0, musicTop - listTop));
  PanelShowImage->setGeometry(0, 0, PanelList->width(), PanelList->height());
  vsttree->setGeometry(PanelShowImage->geometry());
  if (frmImageList) frmImageList->setGeometry(0, 0, PanelShowImage->width(), PanelShowImage->height());
  vsttree1->setGeometry(0, musicTop, w, kMusicHeight);
  Panel2->setGeometry(0, outputTop, w, kOutputHeight);
  StatusBar->setGeometry(0, statusTop, w, kStatusHeight);
  Status1->setGeometry(6, 0, w - 12, kStatusHeight);

  // Output area: durations and format on the left, the two big buttons right
  // of the separator.
  lblImageTime->setGeometry(12, 6, 300, 18);
  lblAudioTime->setGeometry(12, 26, 300, 18);
  lblFormat->setGeometry(320, 6, 200, 18);
  lblRe->setGeometry(320, 26, 200, 18);
  lblProfile->setGeometry(12, 52, 70, 22);
  cbxProfile->setGeometry(82, 50, 150, 26);
  lblOutputForder->setGeometry(246, 52, 70, 22);
  const int bevelX = w - 2 * 70 - 5 - 35 - 12;
  edtOutput->setGeometry(316, 50, std::max(40, bevelX - 316 - 70), 26);
  btnOpen->setGeometry(edtOutput->geometry().right() + 6, 50, 58, 26);
  Bevel1->setGeometry(bevelX, 4, 2, kOutputHeight - 8);
  btnStartPreview->move(bevelX + 2 + 35, 6);
  btnStartConvert->move(btnStartPreview->x() + btnStartPreview->width() + 5, 6);

  // 1, 2. The drop hint covers the picture area and the music list.
  PanelFG->setGeometry(PanelList->x(), PanelList->y(), PanelList->width(),
                       PanelList->height() + vsttree1->height() + 2);
  Image1->setGeometry(0, 0, PanelFG->width(), PanelFG->height());
  Image3->move((Image1->width() - Image3->width()) / 2, (Image1->height() - Image3->height()) / 2);
  // 3. The saving panel's inner panel.
  PanelSaving->setGeometry((w - 300) / 2, listTop + 60, 300, 60);
  PanelSavingInner->setGeometry(4, 4, PanelSaving->width() - 9, PanelSaving->height() - 8);
  lblSaving->setGeometry(8, 0, PanelSavingInner->width() - 16, PanelSavingInner->height());
  // 4. The LRC column takes what the others leave.
  int others = 25;
  for (int c : {0, 1, 2, 4, 5}) others += vsttree1->columnWidth(c);
  {
    const QSignalBlocker block(vsttree1->header());
    vsttree1->setColumnWidth(3, std::max(20, vsttree1->width() - others));
  }
  // 6. The add progress panel.
  const int pw = PanelList->width();
  PanelAddProgress->setGeometry(nv::R(pw * 0.2), (PanelList->height() - 60) / 2, nv::R(pw * 0.6), 60);
  btnCancelAdd->setGeometry(PanelAddProgress->width() - 84, 18, 75, 25);
}

void TfrmQuill::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // 5. Never smaller than the design minimum.
  if (width() < kMinWidth || height() < kMinHeight) {
    resize(std::max(width(), kMinWidth), std::max(height(), kMinHeight));
    return;
  }
  ApplyResizeRules();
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
  if (!frmImageList && Factory()) {
    frmImageList = Factory()(this);
    if (frmImageList) {
      frmImageList->hide();
      frmImageList->setParent(PanelShowImage);
      frmImageList->setWindowFlags(Qt::Widget);
      frmImageList->setGeometry(0, 0, PanelShowImage->width(), PanelShowImage->height());
      KeepHintsUp(frmImageList);
      frmImageList->show();
    }
  }
  // 3. Hub handshake.
  PendingDocumentName.clear();
  if (hubStarted_) {
    TimerFindHome->start();
    nv::suite::SendMessage(nv::suite::kHubWindowClass, HubWindow, nv::suite::WM_HIDEWIN, 1, 1);
  }
  // 4 - 6. Restore the last lists or open the document of the command line.
  const QString lastPad = DataFolder + "Temp/Last.pad";
  const QString lastImage = DataFolder + "lastimage.lif";
  const QString lastMusic = DataFolder + "lastMusic.lif";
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
      PendingDocumentName = args_.FirstArg;
      if (menuOpenDocClick(nullptr)) DocumentFileName = args_.FirstArg;
      break;
    case TRestoreAction::RestoreLastPad:
      PendingDocumentName = lastPad;
      if (menuOpenDocClick(nullptr)) DocumentFileName = settings_.LastFileName;
      break;
    case TRestoreAction::RestoreLists:
      AutoLoadLastImage(0, 0);
      AutoLoadLastImage(1, 0);
      break;
    case TRestoreAction::DeleteAutoFiles:
      for (const QString& f : {lastPad, lastImage, lastMusic}) QFile::remove(f);
      break;
    case TRestoreAction::None:
    case TRestoreAction::IgnoreArgument:
      break;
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
    Prompts().Warning(lang::Dialog_FileError + QStringLiteral("\n") + SettingsFileName + ": " +
                      settings_.ReadError);
  }
}

bool TfrmQuill::WelcomePending() const { return TimerWelcome->isActive(); }
bool TfrmQuill::HubWatchActive() const { return TimerFindHome->isActive(); }

void TfrmQuill::TimerWelcomeTimer() {
  TimerWelcome->stop();
  const QString breaks = ThreeLineBreaks();
  ShowHintDialog(QString::fromLatin1(kApplicationTitle) + " - " + lang::fxWelcomeTitle,
                 Format(lang::fxWelcome, breaks), QStringLiteral("Hint"), QStringLiteral("Welcome"));
}

void TfrmQuill::MenuEaseHelpClick() {
  resize(772, 620);
  TimerWelcome->start();
}

void TfrmQuill::TimerFindHomeTimer() {
  TimerFindHome->stop();
  if (nv::suite::WindowExists(nv::suite::kHubWindowClass)) {
    TimerFindHome->start();
    return;
  }
  // The hub is gone: close as the user would, asking about unsaved work; a
  // cancelled close keeps the window without a hub to return to.
  HubWindow = 0;
  close();
}

// ---------------------------------------------------------------- messages

qint64 TfrmQuill::WMActivateMe() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  return 1;
}

qint64 TfrmQuill::WMOpenDocument(const QString& path) {
  qint64 opened = 0;
  if (NoModalWindow) {
    PendingDocumentName = path;
    if (path.isEmpty() || !QFileInfo(path).isFile()) return 0;
    emit DocumentHandedOver(path);
    OpenedFromInstance = true;
    const bool ok = menuOpenDocClick(nullptr);
    OpenedFromInstance = false;
    if (ok) DocumentFileName = path;
    opened = 1;
  }
  raise();
  activateWindow();
  return opened;
}

void TfrmQuill::WMEditMusicNode(int row) {
  QTreeWidgetItem* node = vsttree1->topLevelItem(row);
  if (!node) return;
  vsttree1->setCurrentItem(node, 4);
  vsttree1->editItem(node, 4);
}

// ---------------------------------------------------------------- lists

QTreeWidgetItem* TfrmQuill::AddSlideNode(TMyRec rec) {
  rec.Id = picIds_.Next();
  auto* node = new TMyNode(rec);
  node->setFlags(node->flags() & ~Qt::ItemIsDropEnabled);
  vsttree->addTopLevelItem(node);
  ProjectModified = true;
  UpdateDropHint();
  return node;
}

QTreeWidgetItem* TfrmQuill::AddMusicNode(TMyRec rec) {
  rec.Id = musicIds_.Next();
  auto* node = new TMyNode(rec);
  node->setFlags(node->flags() & ~Qt::ItemIsDropEnabled);
  vsttree1->addTopLevelItem(node);
  for (int c = 0; c < 5; ++c) {
    QString text;
    vsttreeGetText(node, c, text);
    node->setText(c, text);
  }
  node->setIcon(0, spPngImageList1->Picture(rec.ImageIndex));
  ProjectModified = true;
  UpdateDropHint();
  ApplyResizeRules();
  return node;
}

void TfrmQuill::vsttreeGetText(QTreeWidgetItem* node, int column, QString& text) const {
  text.clear();
  const PMyRec r = NodeData(node);
  if (!r || !IsMusicId(r->Id)) return;
  const int index = node->treeWidget() ? node->treeWidget()->indexOfTopLevelItem(node) : 0;
  switch (column) {
    case 0: text = Format(QStringLiteral("%d.%s"), index + 1, r->Text); break;
    case 1: {
      const int p = r->MusicFormat.indexOf(QLatin1Char('('));
      text = p < 0 ? QString() : r->MusicFormat.left(p).trimmed().toUpper();
      break;
    }
    case 3: text = QFileInfo(r->LrcFileName).fileName(); break;
    case 4: text = r->LrcFileName.isEmpty() ? lang::fxAddLyrics : lang::fxSetLyrics; break;
    default: break;
  }
}

bool TfrmQuill::ListsHaveItems() const {
  return vsttree->topLevelItemCount() > 0 || vsttree1->topLevelItemCount() > 0;
}

void TfrmQuill::UpdateDropHint() { PanelFG->setVisible(!ListsHaveItems()); }

int TfrmQuill::ImageSelectedID() const {
  if (!frmImageList) return -1;
  bool ok = false;
  const int id = frmImageList->property("ImageSelectedID").toInt(&ok);
  return ok ? id : -1;
}

// ---------------------------------------------------------------- menus

void TfrmQuill::spSkinMainMenuBar1MouseEnter() {
  const bool items = ListsHaveItems();
  menuSaveDoc->setEnabled(items && !nv::ExtractFileExt(DocumentFileName).toLower().contains("padx"));
  menuOpenFileLocation->setEnabled(!vsttree->selectedItems().isEmpty() ||
                                   !vsttree1->selectedItems().isEmpty());
  menuSaveDoc1->setEnabled(items);
}

void TfrmQuill::spSkinPopupMenu1Popup() {
  const int sel = ImageSelectedID();
  bool picture = false;
  if (sel >= 0) {
    const PMyRec r = NodeData(vsttree->topLevelItem(sel));
    picture = r && !r->isVideo;
  }
  popupMenuReplace->setVisible(picture);
}

bool TfrmQuill::eventFilter(QObject* watched, QEvent* e) {
  if (watched == spSkinMainMenuBar1 && e->type() == QEvent::Enter) spSkinMainMenuBar1MouseEnter();
  if (watched == ImageHelp && e->type() == QEvent::MouseButtonRelease) menuHelpContentClick();
  return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- commands

QString TfrmQuill::HelpAddress() const {
  return (QString::fromLatin1(kServiceHost) + "/help/help.php?id=201").toLower();
}

QString TfrmQuill::HomepageAddress() const {
  const QString stored = menuHomepage->toolTip();
  // A download page stored by the update check wins, when it is a web address.
  if (stored.startsWith(QLatin1String("https://")) || stored.startsWith(QLatin1String("http://")))
    return stored.toLower();
  return (QString::fromLatin1(kProductSite) + "/mtv.html").toLower();
}

void TfrmQuill::OpenAddress(const QString& address) {
  openedAddress_ = address;
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;  // nowhere to show it
  nv::desktop::ShellOpen(QUrl(address));
}

void TfrmQuill::menuHelpContentClick() { OpenAddress(HelpAddress()); }
void TfrmQuill::menuHomepageClick() { OpenAddress(HomepageAddress()); }

void TfrmQuill::menuAboutClick() {
  TSplashForm splash(nv::res::QuillPicture("QDimage"), this);
  splash.exec();
}

void TfrmQuill::menuExitClick() { close(); }

void TfrmQuill::btnOptionsClick() {
  TfrmOptions dlg(settings_, SettingsFileName, Prompts(), this);
  dlg.edtOutput->setText(settings_.OutputPath);
  connect(&dlg, &TfrmOptions::OutputFolderChanged, edtOutput, &QLineEdit::setText);
  dlg.exec();
  edtOutput->setText(settings_.OutputPath);
}

void TfrmQuill::SaveOptionsToINI(const QString& key, const QString& value) {
  QString error;
  if (!SaveOption(SettingsFileName, key, value, &error)) SettingsNotSaved(error);
}

void TfrmQuill::SettingsNotSaved(const QString& error) {
  if (error.isEmpty()) return;
  mmoLog->appendPlainText(SettingsFileName + ": " + error);
  // Told once a run; without a settings folder the user heard it at the start.
  if (settingsSaveTold_ || !folderProblem_.isEmpty()) return;
  settingsSaveTold_ = true;
  Prompts().Warning(lang::Dialog_FileError + QStringLiteral("\n") + SettingsFileName + ": " + error);
}

void TfrmQuill::ShowHintDialog(const QString& title, const QString& texts, const QString& section,
                               const QString& key) {
  QString error;
  quill::ShowHintDialog(SettingsFileName, Dialogs(), title, texts, section, key, &error);
  SettingsNotSaved(error);
}

int TfrmQuill::ShowSelectDialog(const QString& caption, const QString& desTexts,
                                const QString& item1, const QString& item2, const QString& item3,
                                const QString& section, const QString& key, int defaultItem,
                                int itemCount) {
  TSelectRequest r{caption, desTexts, item1, item2, item3, defaultItem, itemCount};
  QString error;
  const int answer = quill::ShowSelectDialog(SettingsFileName, Dialogs(), r, section, key, &error);
  SettingsNotSaved(error);
  return answer;
}

int TfrmQuill::GetCPUCount() const { return quill::GetCPUCount(); }

IQuillDialogs& TfrmQuill::Dialogs() {
  if (dialogs_) return *dialogs_;
  if (!ownDialogs_) ownDialogs_ = std::make_unique<TQuillDialogs>(this);
  return *ownDialogs_;
}

IQuillPrompts& TfrmQuill::Prompts() {
  if (prompts_) return *prompts_;
  if (!ownPrompts_) ownPrompts_ = std::make_unique<TMessagePrompts>(this);
  return *ownPrompts_;
}

// Commands of other parts of the program. Until they are linked in they do
// nothing and answer that nothing was done.
bool TfrmQuill::menuOpenDocClick(QObject*) { NotYetAvailable("open document"); return false; }
bool TfrmQuill::menuSaveDocClick(QObject*) { NotYetAvailable("save document"); return false; }
bool TfrmQuill::menuSaveDoc1Click(QObject*) { NotYetAvailable("save complete document"); return false; }
bool TfrmQuill::AutoLoadLastImage(int, int) { NotYetAvailable("restore lists"); return false; }
void TfrmQuill::UpdateStatus(int) {}
void TfrmQuill::UpdateProfileItem(int, int) {}
void TfrmQuill::NotYetAvailable(const QString& command) {
  mmoLog->appendPlainText(QStringLiteral("Not available in this build: ") + command);
}

// ---------------------------------------------------------------- closing

TAnswer TfrmQuill::AskStopConversion() {
  return Prompts().Ask(lang::Dialog_StopCurConver, false);
}

TAnswer TfrmQuill::AskSaveModified(const QString& documentName) {
  return Prompts().Ask(Format(lang::fxDocumentModified, documentName), true);
}

TAnswer TfrmQuill::AskSaveLists() { return Prompts().Ask(lang::fxSaveListsQuestion, true); }

// A save asked for while closing: the window is disabled and a second close
// refused until it ends; the close goes on only when it succeeded.
bool TfrmQuill::SaveWhileClosing(const std::function<bool()>& save) {
  SaveSucceeded = true;
  setEnabled(false);
  saveRunning_ = true;
  const bool ok = save();
  saveRunning_ = false;
  setEnabled(true);
  return ok && SaveSucceeded;
}

bool TfrmQuill::SaveDocument(bool complete) {
  return SaveWhileClosing(
      [&] { return complete ? menuSaveDoc1Click(nullptr) : menuSaveDocClick(nullptr); });
}

bool TfrmQuill::SaveDocumentAs() {
  return SaveWhileClosing([&] { return menuSaveDocClick(menuSaveDoc); });
}

bool TfrmQuill::FormCloseQuery() {
  TCloseState s;
  s.SaveRunning = saveRunning_;
  s.Converting = Converting;
  s.DocumentFileName = DocumentFileName;
  s.ProjectModified = ProjectModified;
  s.ListsHaveItems = ListsHaveItems();
  return CloseQuery(s, *this);
}

void TfrmQuill::FormClose() {
  // 5. A normal end: the automatic files are no longer needed.
  SaveOptionsToINI("NonNormalExit", "0");
  SaveOptionsToINI("LastFileName", QString());
  for (const QString& f : {DataFolder + "lastimage.lif", DataFolder + "lastMusic.lif",
                           DataFolder + "Temp/Last.pad"})
    QFile::remove(f);
  TimerFindHome->stop();
  TimerWelcome->stop();
  // 7. Working pictures.
  fJpeg_ = fSource_ = fDestination_ = fTarget_ = QImage();
  textTargetBmp_ = textSourceBmp_ = textBgBmp_ = lvFrame_ = QImage();
  // 8.
  if (cbxProfile->currentIndex() >= 0)
    SaveOptionsToINI("ProfileIndex", QString::number(cbxProfile->currentIndex()));
  // 9. Work pictures of this program.
  QDirIterator it(DataFolder + "Temp", {"*.jpg", "*.bmp", "*.png"}, QDir::Files);
  while (it.hasNext()) QFile::remove(it.next());
  if (!WorkBaseFolder.isEmpty()) QDir(WorkBaseFolder + "NVTmp1").removeRecursively();
  QDir().rmdir(DataFolder + "Temp/NVTmp2");
  ImageAlphaBg = QImage();
  // 10. The hub comes back where this window was.
  if (HubWindow != 0) {
    const QPoint hub = HubPositionOnClose(x(), y(), placement_);
    nv::suite::SendMessage(nv::suite::kHubWindowClass, HubWindow, nv::suite::WM_SHOWWIN, hub.x(),
                           hub.y(), nullptr, 2000);
  }
}

void TfrmQuill::closeEvent(QCloseEvent* e) {
  if (closing_) {
    e->accept();
    return;
  }
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  closing_ = true;
  FormClose();
  e->accept();
}

}  // namespace quill
