// The main window's controls, menus and texts.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

#include "converter/core/Languages.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/ui/pngimageview.h"
#include "resources/converter/zentorpictures.h"

namespace zentor {

using nv::ui::PngImageList;
using nv::ui::PngImageView;

namespace {
constexpr int kMenuHeight = 24;
constexpr int kClientWidth = 786, kClientHeight = 456;
}  // namespace

// Places every control at fixed coordinates inside a fixed-size window, so any moved control needs
// its neighbours checked by hand. It must run before CreateMenus, which connects to btnAdd,
// btnAddDown, btnRemove, vsttree and List. Picture buttons get no pictures and no size here.
void TfrmMain::CreateControls() {
  // The window is the client area plus the menu bar above it: 786 by 456 + 24 = 480.
  setFixedSize(kClientWidth, kClientHeight + kMenuHeight);
  const int top = kMenuHeight;
  TntImage1 = new QLabel(this);
  TntImage1->setGeometry(0, top, kClientWidth, 70);
  spPngImageListAddMerge = new PngImageList(this);
  spPngImageListTopButtons = new PngImageList(this);
  spPngImageListTopButton = new PngImageList(this);
  spPngImageListStart = new PngImageList(this);
  spPngImageListPRS = new PngImageList(this);
  // Each picture button gets an object name, a position and the hand cursor. Its size is left to
  // the view itself.
  auto button = [this](const char* name, int x, int y) {
    auto* b = new PngImageView(this);
    b->setObjectName(name);
    b->move(x, y);
    b->setCursor(Qt::PointingHandCursor);
    return b;
  };
  btnAdd = button("btnAdd", 8, top + 4);
  // btnAddDown sits just right of btnAdd. Its click opens popupMenuAdd under btnAdd's left edge
  // (see CreateMenus).
  btnAddDown = button("btnAddDown", 75, top + 4);
  btnRemove = button("btnRemove", 96, top + 4);
  btnEdit = button("btnEdit", 172, top + 4);
  btnMerge = button("btnMerge", 248, top + 4);
  btnMergeDown = button("btnMergeDown", 315, top + 4);
  btnOptions = button("btnOptions", 336, top + 4);
  ImageBanner = new QLabel(this);
  ImageBanner->setGeometry(528, top + 4, 250, 63);

  // The list, with the drop panel in its place while it is empty.
  List = new TTaskList(this);
  // The view shows the rows of List. Its rectangle, 530 by 252 starting at (6, top + 76), is also
  // the drop panel's rectangle below.
  vsttree = new TTaskListView(List, this);
  vsttree->setGeometry(6, top + 76, 530, 252);
  PanelFGimage = new QLabel(this);
  PanelFGimage->setObjectName("PanelFGimage");
  // The panel copies the view's geometry only after the view's setGeometry above, so the two
  // overlap exactly. Moving this step earlier would leave the panel at the view's default
  // geometry.
  PanelFGimage->setGeometry(vsttree->geometry());
  PanelFGimage->setAlignment(Qt::AlignCenter);
  PanelFGimage->setStyleSheet("background: black;");
  PanelFGimage->setScaledContents(false);
  // chkAll is a child of the header, so it sits in the header's first cell at (4, 3) and starts
  // checked.
  chkAll = new QCheckBox(vsttree->header());
  chkAll->setObjectName("chkAll");
  chkAll->setChecked(true);
  chkAll->move(4, 3);

  gbPreview = new QGroupBox(this);
  gbPreview->setGeometry(544, top + 76, 236, 210);
  ImagePreview = new QLabel(gbPreview);
  ImagePreview->setGeometry(8, 18, 220, 165);
  // The tool buttons show glyphs rather than pictures. They share one row at y = 185 inside the
  // group box, 54 px apart (8, 62, 116, 170).
  auto tool = [this](const char* name, const char* text, int x) {
    auto* b = new QToolButton(gbPreview);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(text));
    b->setGeometry(x, 185, 50, 22);
    return b;
  };
  btnPlay = tool("btnPlay", "▶", 8);
  btnStopPlay = tool("btnStopPlay", "■", 62);
  btnSnapShot = tool("btnSnapShot", "◉", 116);
  btnSnapshotFolder = tool("btnSnapshotFolder", "…", 170);

  // Three rows below the list: audio and subtitle, then profile, then output. Each row is about 30
  // px below the one before it.
  const int row1 = top + 336, row2 = top + 366, row3 = top + 398;
  lblAudio = new QLabel(this);
  lblAudio->setGeometry(6, row1, 60, 24);
  cboAudio = new QComboBox(this);
  cboAudio->setGeometry(70, row1, 180, 24);
  lblSubtitle = new QLabel(this);
  // Each control on this row is placed from the right edge of the one before it. The subtitle
  // label starts at 70 + 180 + 5 = 255, and the add-subtitle button at 255 + 60 + 5 = 320.
  lblSubtitle->setGeometry(cboAudio->x() + cboAudio->width() + 5, row1, 60, 24);
  btnAddSubtitieFile = new QPushButton(this);
  btnAddSubtitieFile->setGeometry(lblSubtitle->x() + lblSubtitle->width() + 5, row1, 100, 24);
  cboSubtitle = new QComboBox(this);
  // The subtitle combo takes the button's exact rectangle and starts hidden, so the two occupy one
  // place.
  cboSubtitle->setGeometry(btnAddSubtitieFile->geometry());
  cboSubtitle->hide();

  lblProfile = new QLabel(this);
  lblProfile->setGeometry(6, row2, 70, 26);
  cbxProfile1 = new QComboBox(this);
  cbxProfile1->setObjectName("cbxProfile1");
  cbxProfile1->setGeometry(80, row2, 150, 26);
  cbxProfile1->setIconSize(QSize(24, 24));
  cbxProfile2 = new QComboBox(this);
  cbxProfile2->setObjectName("cbxProfile2");
  cbxProfile2->setGeometry(235, row2, 236, 26);
  cbxProfile2->setIconSize(QSize(24, 24));
  btnSettings = new QPushButton(this);
  btnSettings->setGeometry(476, row2, 60, 26);

  lblOutput = new QLabel(this);
  lblOutput->setGeometry(6, row3, 70, 26);
  edOutPath = new QLineEdit(this);
  edOutPath->setObjectName("edOutPath");
  // The path is read-only. The trailing folder action, which calls edOutPathButtonClick, is the
  // only way to change it from this field.
  edOutPath->setReadOnly(true);
  edOutPath->setGeometry(80, row3, 391, 26);
  QAction* choose =
      edOutPath->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
  connect(choose, &QAction::triggered, this, &TfrmMain::edOutPathButtonClick);
  btnOpenFolder = new QPushButton(this);
  btnOpenFolder->setGeometry(476, row3, 60, 26);
  connect(btnOpenFolder, &QPushButton::clicked, this, &TfrmMain::btnOpenFolderClick);

  // The run buttons stand right of the profile and output rows, under the preview group.
  btnStart = button("btnStart", 570, top + 330);
  btnPauseResume = button("btnPauseResume", 680, top + 336);
  btnStop = button("btnStop", 680, top + 378);
}

// Builds the menu bar, the list's context menu and the add and merge pop-ups. Every caption is
// left empty until UpdateLanguage fills it.
void TfrmMain::CreateMenus() {
  spSkinMainMenuBar1 = new QMenuBar(this);
  spSkinMainMenuBar1->setNativeMenuBar(false);
  spSkinMainMenuBar1->setGeometry(0, 0, kClientWidth, kMenuHeight);
  // Adds an action with an empty caption. It is connected only when a function is given; the
  // actions created without one are wired elsewhere.
  auto act = [this](QMenu* m, std::function<void()> f = {}) {
    QAction* a = m->addAction(QString());
    if (f) connect(a, &QAction::triggered, this, f);
    return a;
  };
  // Returns the slot for one folder command: false adds the folder's own files, true also adds
  // every folder below it.
  auto addFolder = [this](bool recursive) { return [this, recursive] { AddFolderDialog(recursive); }; };
  menuFile = spSkinMainMenuBar1->addMenu(QString());
  menuAddFiles = act(menuFile, [this] { AddFilesDialog(); });
  menuAddfolder2 = act(menuFile, addFolder(false));
  menuAddfolder1 = act(menuFile, addFolder(true));
  menuFile->addSeparator();
  menuMainOpenOutputFolder = act(menuFile, [this] { btnOpenFolderClick(); });
  menuMainFileinformation = act(menuFile, [this] { popmenuFileinformationClick(); });
  menuFile->addSeparator();
  MainMenuExit = act(menuFile, [this] { close(); });

  menuEditM = spSkinMainMenuBar1->addMenu(QString());
  menuEdit = act(menuEditM);
  menuEditM->addSeparator();
  menuMainRemove = act(menuEditM, [this] { menuMainRemoveClick(); });
  menuMainClear = act(menuEditM, [this] { menuMainClearClick(); });

  menuActions = spSkinMainMenuBar1->addMenu(QString());
  menuStart = act(menuActions);
  menuMailnStopAll = act(menuActions);
  menuMainStopSelected = act(menuActions);
  menuPause = act(menuActions);
  menuActions->addSeparator();
  menuAfterDone = menuActions->addMenu(QString());
  // An action group is exclusive by default, so only one after-done item can be checked. Item i
  // stores i both in its data and in AfterConversionDoneMode. That index must match the order of
  // the after[] texts in UpdateLanguage.
  auto* group = new QActionGroup(this);
  for (int i = 0; i < 6; ++i) {
    QAction* a = menuAfterDone->addAction(QString());
    a->setCheckable(true);
    a->setData(i);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, i] { AfterConversionDoneMode = i; });
    menuAfterDoneItems << a;
  }

  menuHelp = spSkinMainMenuBar1->addMenu(QString());
  menuHelpcontent = act(menuHelp, [this] { menuHelpcontentClick(); });
  menuCheckforupdates = act(menuHelp, [this] { menuCheckforupdatesClick(); });
  menuProductPage = act(menuHelp, [this] { menuProductPageClick(); });
  menuHelp->addSeparator();
  menuAbout = act(menuHelp, [this] { menuAboutClick(); });

  spSkinPopupMenu1 = new QMenu(this);
  pupmenuAddfiles = act(spSkinPopupMenu1, [this] { AddFilesDialog(); });
  pupmenuAddfolder2 = act(spSkinPopupMenu1, addFolder(false));
  pupmenuAddfolder1 = act(spSkinPopupMenu1, addFolder(true));
  spSkinPopupMenu1->addSeparator();
  pupmenuEdit = act(spSkinPopupMenu1);
  spSkinPopupMenu1->addSeparator();
  pupmenuRemove = act(spSkinPopupMenu1, [this] { menuMainRemoveClick(); });
  pupmenuClear = act(spSkinPopupMenu1, [this] { menuMainClearClick(); });
  spSkinPopupMenu1->addSeparator();
  popupStart = act(spSkinPopupMenu1);
  popupStopAll = act(spSkinPopupMenu1);
  popupStopSelected = act(spSkinPopupMenu1);
  popupPauseResume = act(spSkinPopupMenu1);
  spSkinPopupMenu1->addSeparator();
  pupmenuMerge = act(spSkinPopupMenu1);
  popupAutoCropPad = spSkinPopupMenu1->addMenu(QString());
  auto* padGroup = new QActionGroup(this);
  // Tags 0, 1 and 2 (none, pad, crop) are the values of AutoPadBlackBarOrCropLeftRight that the
  // context-menu handler below checks against.
  for (int tag = 0; tag < 3; ++tag) {
    QAction* a = popupAutoCropPad->addAction(QString());
    a->setCheckable(true);
    padGroup->addAction(a);
    connect(a, &QAction::triggered, this, [this, tag] { popupAutoCropPadNoneClick(tag); });
    (tag == 0 ? popupAutoCropPadNone : tag == 1 ? popupAutoPad : popupAutoCrop) = a;
  }
  spSkinPopupMenu1->addSeparator();
  menuOpenfolder = act(spSkinPopupMenu1, [this] { btnOpenFolderClick(); });
  popmenuFileinformation = act(spSkinPopupMenu1, [this] { popmenuFileinformationClick(); });

  popupMenuAdd = new QMenu(this);
  pupmenuAddfiles1 = act(popupMenuAdd, [this] { AddFilesDialog(); });
  pupmenuAddfolder4 = act(popupMenuAdd, addFolder(false));
  pupmenuAddfolder3 = act(popupMenuAdd, addFolder(true));
  // The two merge items are created unnamed. UpdateLanguage reaches them by position: index 0 is
  // the selected files, index 1 is all files.
  popupMenuMerge = new QMenu(this);
  popupMenuMerge->addAction(QString());
  popupMenuMerge->addAction(QString());

  // These menus show their actions' tooltips, which QMenu hides by default.
  for (QMenu* m :
       {menuFile, menuEditM, menuActions, menuHelp, spSkinPopupMenu1, popupMenuAdd, popupMenuMerge})
    m->setToolTipsVisible(true);
  // The actions created above without a handler, and both merge items, go through MarkLater.
  for (QAction* a : {menuEdit, pupmenuEdit, menuStart, popupStart, menuMailnStopAll, popupStopAll,
                     menuMainStopSelected, popupStopSelected, menuPause, popupPauseResume, pupmenuMerge})
    MarkLater(a);
  for (QAction* a : popupMenuMerge->actions()) MarkLater(a);

  connect(btnAdd, &PngImageView::Click, this, [this] { AddFilesDialog(); });
  connect(btnAddDown, &PngImageView::Click, this,
          [this] { popupMenuAdd->popup(btnAdd->mapToGlobal(QPoint(0, btnAdd->height()))); });
  connect(btnRemove, &PngImageView::Click, this, [this] { menuMainRemoveClick(); });
  vsttree->setContextMenuPolicy(Qt::CustomContextMenu);
  // pos is in viewport coordinates, which indexAt expects. It is mapped from the viewport to
  // global coordinates for the pop-up. The crop/pad sub-menu is enabled only when the row under
  // the cursor has output settings. A value outside 0..2 leaves all three of its items unchecked.
  // With no row under the cursor, the sub-menu is disabled and the menu still opens.
  connect(vsttree, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
    TTaskNode* n = List->Node(vsttree->indexAt(pos));
    const bool has = n && n->Rec.OutFileSet;
    popupAutoCropPad->setEnabled(has);
    if (has) {
      const int v = n->Rec.OutFileSet->AutoPadBlackBarOrCropLeftRight;
      popupAutoCropPadNone->setChecked(v == 0);
      popupAutoPad->setChecked(v == 1);
      popupAutoCrop->setChecked(v == 2);
    }
    spSkinPopupMenu1->popup(vsttree->viewport()->mapToGlobal(pos));
  });
}

// Puts the current language's texts on the controls and menus. The preview's texts are set first,
// even when the rest is skipped.
void TfrmMain::UpdateLanguage() {
  using namespace lang;
  UpdatePreviewLanguage();
  if (Main_Menu_File.isEmpty()) return;  // a file without texts keeps the built-in captions
  lblProfile->setText(Main_Profile);
  lblOutput->setText(Main_Output);
  btnSettings->setText(Main_Settings);
  btnOpenFolder->setText(Main_Open);
  lblAudio->setText(Main_Audio);
  lblSubtitle->setText(Main_Subtitle);
  btnAddSubtitieFile->setText(Main_AddSubtitle);
  pupmenuMerge->setText(Main_Merge);
  // This relies on CreateMenus having added exactly two merge actions; fewer would index out of
  // range.
  const QList<QAction*> merge = popupMenuMerge->actions();
  merge[0]->setText(Main_MergeSel);
  merge[1]->setText(Main_MergeAll);
  popmenuFileinformation->setText(FileInfo_Caption);
  menuMainFileinformation->setText(FileInfo_Caption);
  gbPreview->setTitle(Main_Preview);
  menuOpenfolder->setText(Main_Open_output_folder);
  menuMainOpenOutputFolder->setText(Main_Open_output_folder);
  // The spaces pad the menu-bar titles. The File title has two spaces on each side, and the other
  // titles have three after.
  menuFile->setTitle("  " + Main_Menu_File + "  ");
  for (QAction* a : {menuAddFiles, pupmenuAddfiles1, pupmenuAddfiles}) a->setText(Main_Menu_File_AddFiles);
  for (QAction* a : {menuAddfolder2, pupmenuAddfolder4, pupmenuAddfolder2})
    a->setText(Main_Menu_File_AddFolder1);
  for (QAction* a : {menuAddfolder1, pupmenuAddfolder3, pupmenuAddfolder1})
    a->setText(Main_Menu_File_AddFolder2);
  MainMenuExit->setText(Main_Menu_File_Exit);
  menuEditM->setTitle("  " + Main_Menu_Edit + "   ");
  menuActions->setTitle("  " + Main_Menu_Actions + "   ");
  menuHelp->setTitle("  " + Main_Menu_Help + "   ");
  menuEdit->setText(Main_Menu_Edit_Edit);
  pupmenuEdit->setText(Main_Menu_Edit_Edit);
  menuMainRemove->setText(Main_Menu_Edit_Remove);
  pupmenuRemove->setText(Main_Menu_Edit_Remove);
  menuMainClear->setText(Main_Menu_Edit_Clear);
  pupmenuClear->setText(Main_Menu_Edit_Clear);
  menuStart->setText(Main_Menu_Actions_Start);
  popupStart->setText(Main_Menu_Actions_Start);
  menuMailnStopAll->setText(Main_Menu_Actions_StopAll);
  popupStopAll->setText(Main_Menu_Actions_StopAll);
  menuMainStopSelected->setText(Main_Menu_Actions_StopSel);
  popupStopSelected->setText(Main_Menu_Actions_StopSel);
  menuPause->setText(Main_Menu_Actions_Pause);
  popupPauseResume->setText(Main_Menu_Actions_Pause);
  menuAfterDone->setTitle(Options_AfterConDone);
  // The order follows the after-done indices 0 to 5 set in CreateMenus. For example, item 1 is
  // Options_OpenFolder, which is the default AfterConversionDoneMode.
  const QString* after[] = {&Options_NoAction, &Options_OpenFolder, &Options_Exit,
                            &Options_Shutdown, &Options_Hibernate,  &Options_Standby};
  for (int i = 0; i < 6; ++i) menuAfterDoneItems[i]->setText(*after[i]);
  menuHelpcontent->setText(Main_Menu_Help_Content);
  menuCheckforupdates->setText(Main_Menu_Help_Updates);
  menuProductPage->setText(Main_Menu_Help_Page);
  menuAbout->setText(Main_Menu_Help_About);
  cbxProfile1->setToolTip(Hint_ProfileHint);
  cbxProfile2->setToolTip(Hint_ProfileHint);
  edOutPath->setToolTip(Hint_OutputHint);
  btnOpenFolder->setToolTip(Hint_OpenHint);
  popupAutoCropPad->setTitle(Main_CropAndPad);
  popupAutoCropPadNone->setText(OutputSettings_AspChanged1);
  popupAutoPad->setText(OutputSettings_AspChanged2);
  popupAutoCrop->setText(OutputSettings_AspChanged3);
  // Announcing a change to every column makes the view read the header texts again, now in the new
  // language.
  List->headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

}  // namespace zentor
