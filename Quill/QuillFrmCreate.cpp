// Creation of the main window: the panels in painting order, the window's
// own controls, the connections, the pictures and the settings read.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/lyrics/LyricSettings.h"
#include "platform/base/paths.h"
#include "Quill/ui/HubLink.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillFonts.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/StatusLine.h"
#include "Quill/ui/ToolBand.h"
#include "platform/ui/pngimageview.h"
#include "resources/quill/quillpictures.h"

namespace quill {

// Builds the window's widgets, all parented to the window or its panels, and ends by wiring them
// up. The picture lists are created empty; LoadSkinImages fills them later and dereferences these
// widgets, so it must run after this method.
void TfrmQuill::CreateControls() {
  setObjectName(QStringLiteral("frmQuill"));

  // Seven picture lists, each later given one icon size and a fixed slot order by LoadSkinImages
  // or LoadMenuImages.
  spPngImageList1 = new nv::ui::PngImageList(this);
  spPngImageListMenu = new nv::ui::PngImageList(this);
  spPngImageListTopButton = new nv::ui::PngImageList(this);
  spPngImageListStartButton = new nv::ui::PngImageList(this);
  spPngImageListTurnRigth = new nv::ui::PngImageList(this);
  spPngImageListFormat = new nv::ui::PngImageList(this);
  spPngImageStorageDescription = new nv::ui::PngImageList(this);

  // Creation order is painting order: later panels lie above earlier ones.
  Menus = std::make_unique<TQuillMenus>(this);
  // Events of the menu bar pass through this window's eventFilter.
  Menus->spSkinMainMenuBar1->installEventFilter(this);
  ToolBand = new TToolBand(this);
  PanelList = new TSlideArea(this);
  MusicList = new TMusicList(this);
  PanelFG = new TDropHint(this);
  Panel2 = new TOutputBar(this);
  StatusBar = new TStatusLine(this);

  // Panels the other commands show.
  PanelAD = new QWidget(this);
  PanelWeb = new QWidget(this);
  PanelWeb->hide();
  PanelSaving = new QFrame(this);
  PanelSaving->setFrameShape(QFrame::StyledPanel);
  // The inner frame holds the label; ShowSavingPanel adds the progress gauge to it on first use
  // and places it by the inner frame's size.
  PanelSavingInner = new QFrame(PanelSaving);
  lblSaving = new QLabel(PanelSavingInner);
  PanelSaving->hide();

  // The preview panel exists but is never shown.
  gbRealtimePreview = new QGroupBox(this);
  gbRealtimePreview->hide();
  // Being children of the hidden group box, these seven buttons stay hidden as well.
  // LoadSkinImages gives them their icons in this order.
  btnTurnRigth90 = new QToolButton(gbRealtimePreview);
  btnTurnRigth270 = new QToolButton(gbRealtimePreview);
  btnTurnRigth180 = new QToolButton(gbRealtimePreview);
  btnHoriFlip = new QToolButton(gbRealtimePreview);
  btnVertFlip = new QToolButton(gbRealtimePreview);
  btnAddText = new QToolButton(gbRealtimePreview);
  btnAddEdge = new QToolButton(gbRealtimePreview);
  btnHoriFlip->setCheckable(true);
  btnVertFlip->setCheckable(true);

  // The hidden log collects problems that are not shown to the user, such as a settings read error
  // or a failed window-class registration.
  mmoLog = new QPlainTextEdit(this);
  mmoLog->setReadOnly(true);
  mmoLog->hide();

  // The hub link works on the window's shared state_.
  HubLink = new THubLink(state_, this);
  // The welcome timer fires once, 500 ms after it is started; its timeout is connected in
  // ConnectControls.
  TimerWelcome = new QTimer(this);
  TimerWelcome->setInterval(500);
  TimerWelcome->setSingleShot(true);
  ConnectControls();
}

void TfrmQuill::ConnectControls() {
  const TQuillMenus& m = *Menus;
  // Connects an action's triggered signal to a handler with the window as context, so the
  // connection ends with the window.
  auto on = [this](QAction* a, std::function<void()> f) { connect(a, &QAction::triggered, this, f); };
  // The action is passed as sender. A non-null sender makes menuOpenDocClick ask about unsaved
  // work and show the dialog, and makes SaveProjectAs show its hint and ask for a name.
  on(m.menuOpenDoc, [this] { menuOpenDocClick(Menus->menuOpenDoc); });
  on(m.menuSaveDoc, [this] { menuSaveDocClick(Menus->menuSaveDoc); });
  on(m.menuSaveDoc1, [this] { menuSaveDoc1Click(Menus->menuSaveDoc1); });
  on(m.menuExit, [this] { menuExitClick(); });
  on(m.menuHelpContent, [this] { menuHelpContentClick(); });
  on(m.MenuEaseHelp, [this] { MenuEaseHelpClick(); });
  on(m.menuHomepage, [this] { menuHomepageClick(); });
  on(m.menuAbout, [this] { menuAboutClick(); });
  // The hidden edit-picture items reach the add-video handler, as the
  // double-click on the list does.
  on(m.menuEditImage, [this] { MenuAddVideoFileClick(); });
  on(m.popupMenuEdit, [this] { MenuAddVideoFileClick(); });
  on(m.menuAddLRCFile, [this] { menuAddLRCFileClick(); });
  on(m.popUpmenuLRC, [this] { menuAddLRCFileClick(); });
  // Each template action carries its template number in data(); Init compares the same number with
  // the saved template to check one.
  for (QAction* a : m.menuTemplates) on(a, [this, a] { menuTemplateClick(a->data().toInt()); });
  on(m.menuCheckforupdates, [this] { menuCheckforupdatesClick(); });
  on(m.popmenuLyricsMaker, [this] { StartLyricsMaker(nv::ProgramFolder(), this); });
  connect(m.menuFile, &QMenu::aboutToShow, this, &TfrmQuill::spSkinMainMenuBar1MouseEnter);
  connect(m.spSkinPopupMenu1, &QMenu::aboutToShow, this, &TfrmQuill::spSkinPopupMenu1Popup);

  const TToolBand& band = *ToolBand;
  connect(band.btnOptions, &QToolButton::clicked, this, &TfrmQuill::btnOptionsClick);
  connect(band.btnTemplate, &QToolButton::clicked, this, &TfrmQuill::btnTemplateClick);
  connect(band.btnShare, &QToolButton::clicked, this, &TfrmQuill::btnShareClick);
  connect(band.btnLRCSet, &QToolButton::clicked, this, &TfrmQuill::menuAddLRCFileClick);
  connect(ToolBand, &TToolBand::HelpClicked, this, &TfrmQuill::menuHelpContentClick);

  // The list, making, after-done and extra commands are wired in their own methods;
  // ConnectAfterDone also creates the power-action object on first call.
  ConnectListCommands();
  ConnectMaking();
  ConnectAfterDone();
  ConnectExtras();
  connect(TimerWelcome, &QTimer::timeout, this, &TfrmQuill::TimerWelcomeTimer);
  // The hub is gone: end without questions; the automatic lists stay.
  // The hub is gone: close as the user would, asking about unsaved work; a
  // cancelled close keeps the window without a hub to return to.
  connect(HubLink, &THubLink::HubGone, this, [this] {
    state_.HubWindow = 0;
    close();
  });
}

// Loads every picture and icon into the widgets made by CreateControls. Several lists keep blank
// slots so each named picture stays at a fixed index that the icon tables below refer to.
void TfrmQuill::LoadSkinImages() {
  using nv::res::QuillPicture;
  ImageAlphaBg = QuillPicture("ImageAlphaBg");
  QLabel* help = ToolBand->ImageHelp;
  help->setPixmap(QPixmap::fromImage(QuillPicture("HelpImg")));
  help->adjustSize();
  ToolBand->ImageLogo->setPixmap(QPixmap::fromImage(QuillPicture("HFLogoimage")));
  ToolBand->ImageLogo->adjustSize();
  PanelFG->Image3->setPixmap(QPixmap::fromImage(QuillPicture("FGimage")));
  PanelFG->Image3->adjustSize();

  // Btn1image to Btn7image go into slots 0 to 6, and slot i becomes the icon of the i-th preview
  // button.
  spPngImageListTurnRigth->SetSize(24, 24);
  for (int i = 1; i <= 7; ++i)
    spPngImageListTurnRigth->Add(QuillPicture(QStringLiteral("Btn%1image").arg(i)));
  const QList<QToolButton*> turn{btnTurnRigth90, btnTurnRigth270, btnTurnRigth180, btnHoriFlip,
                                 btnVertFlip,    btnAddText,      btnAddEdge};
  for (int i = 0; i < turn.size(); ++i) turn[i]->setIcon(spPngImageListTurnRigth->Picture(i));

  // Empty slots keep the fixed places of the named pictures.
  QImage blank(16, 16, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  // Slot 0 is a transparent blank and slot 1 the add-audio picture.
  spPngImageList1->SetSize(16, 16);
  spPngImageList1->Add(blank);
  spPngImageList1->Add(QuillPicture("Menu16x16AddAudio"));
  LoadMenuImages(blank);

  spPngImageListTopButton->SetSize(48, 48);
  // Slot 4 is blank, so TopBtn6 and TopBtn7 land at 5 and 6; the icon table below skips index 4.
  const char* top[7] = {"TopBtn1", "TopBtn2", "TopBtn3", "TopBtn4", nullptr, "TopBtn6", "TopBtn7"};
  QImage blank48(48, 48, QImage::Format_ARGB32_Premultiplied);
  blank48.fill(Qt::transparent);
  for (const char* name : top)
    spPngImageListTopButton->Add(name ? QuillPicture(QString::fromLatin1(name)) : blank48);
  const std::pair<QToolButton*, int> topIcons[] = {
      {ToolBand->btnAddImageFile, 0}, {ToolBand->btnAddAudioFile, 1}, {ToolBand->btnRemoveSelected, 2},
      {ToolBand->btnOptions, 3},      {ToolBand->btnShare, 5},        {ToolBand->btnTemplate, 6}};
  for (const auto& [button, index] : topIcons) button->setIcon(spPngImageListTopButton->Picture(index));

  spPngImageListStartButton->SetSize(48, 48);
  spPngImageListStartButton->Add(QuillPicture("StartBtn1"));
  spPngImageListStartButton->Add(QuillPicture("StartBtn2"));
  Panel2->btnStartConvert->setIcon(spPngImageListStartButton->Picture(0));
  Panel2->btnStartPreview->setIcon(spPngImageListStartButton->Picture(1));

  spPngImageStorageDescription->SetSize(16, 16);
  for (int i = 0; i < 4; ++i)
    spPngImageStorageDescription->Add(QuillPicture(QStringLiteral("DescriptionImg%1").arg(i)));

  spPngImageListFormat->SetSize(24, 24);
  for (int i = 0; i < 10; ++i) spPngImageListFormat->Add(QuillPicture(QStringLiteral("Format%1").arg(i)));
  // Each of the 15 profile entries takes one of the 10 format icons, and several entries share
  // one; for example entries 0 and 1 both use Format0. The entries are added with empty text.
  // Clearing first keeps a repeated call from doubling them.
  const int formatIndexes[15] = {0, 0, 8, 8, 9, 9, 9, 1, 2, 2, 3, 4, 7, 5, 6};
  QComboBox* profiles = Panel2->cbxProfile;
  profiles->clear();
  for (int idx : formatIndexes) profiles->addItem(QIcon(spPngImageListFormat->Picture(idx)), QString());

  // The two tiled backgrounds, made once for the whole screen.
  const QSize screen =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1920, 1080);
  ToolBand->ImageHF->setPixmap(
      QPixmap::fromImage(GetFGBackground(QuillPicture("BG1image"), screen.width(), TToolBand::kHeight)));
  // The drop-hint background is the screen height less 200, never below 1 pixel.
  PanelFG->Image1->setPixmap(QPixmap::fromImage(
      GetFGBackground(QuillPicture("BGimage"), screen.width(), std::max(1, screen.height() - 200))));
}

// Fills the 20-slot menu list, where null names become the blank picture so that indexes stay
// fixed, then gives each group of actions the icon at its index. All template actions share slot
// 19.
void TfrmQuill::LoadMenuImages(const QImage& blank) {
  using nv::res::QuillPicture;
  // The menu list: entries at their fixed places, empty slots kept.
  spPngImageListMenu->SetSize(16, 16);
  const char* menuPictures[20] = {"Menu16x16AddImage",
                                  "Menu16x16AddAudio",
                                  nullptr,
                                  "Menu16x16Adorn",
                                  "Menu16x16Start",
                                  nullptr,
                                  nullptr,
                                  "BtnLyricsImage16",
                                  nullptr,
                                  "LRCMakerimage",
                                  "Menu16x16OpenDoc",
                                  "Menu16x16Save",
                                  "Menu16x16Save1",
                                  nullptr,
                                  nullptr,
                                  "Menu16x16Edit_Image",
                                  "Menu16x16Edit_Settings",
                                  "Menu16x16Edit_Inport",
                                  "Menu16x16Edit_Cut",
                                  "Menu16x16Model"};
  for (const char* name : menuPictures)
    spPngImageListMenu->Add(name ? QuillPicture(QString::fromLatin1(name)) : blank);
  const TQuillMenus& m = *Menus;
  const std::pair<QList<QAction*>, int> icons[] = {{{m.menuAddImageFile, m.popupAddimage}, 0},
                                                   {{m.menuAddAudioFile, m.popupAddaudioFiles}, 1},
                                                   {{m.menuStartConverter}, 4},
                                                   {{m.menuAddLRCFile, m.popUpmenuLRC}, 7},
                                                   {{m.popmenuLyricsMaker}, 9},
                                                   {{m.menuOpenDoc}, 10},
                                                   {{m.menuSaveDoc}, 11},
                                                   {{m.menuSaveDoc1}, 12},
                                                   {{m.menuEditImage, m.popupMenuEdit}, 15},
                                                   {m.menuTemplates, 19}};
  for (const auto& [actions, index] : icons) {
    const QIcon icon(spPngImageListMenu->Picture(index));
    for (QAction* a : actions) a->setIcon(icon);
  }
}

// Returns a w by h image tiled with the picture through a textured brush, or plain black when the
// picture is null. Sizes are clamped to at least 1, so a width of 0 gives a 1-pixel-wide image.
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
  ctx.ProgramFolder = state_.ProgramFolder;
  ctx.DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // When Qt reports no documents folder, the home folder stands in.
  if (ctx.DocumentsFolder.isEmpty()) ctx.DocumentsFolder = QDir::homePath();
  ctx.HomeFolder = QDir::homePath();
  ctx.OutputWord = lang::Main_Output;
  ctx.InstalledFonts = InstalledFontNames();
  settings_ = ReadQuillSettings(state_.SettingsFileName, ctx);
  Panel2->edtOutput->setText(settings_.OutputPath);
  for (QAction* a : Menus->menuTemplates) a->setChecked(a->data().toInt() == settings_.Template);
  // A read error goes only to the hidden log, not to a box.
  if (!settings_.ReadError.isEmpty())
    mmoLog->appendPlainText(state_.SettingsFileName + ": " + settings_.ReadError);
  CreateUpdateCheck();  // its hosts are settings
}

// The hub link places the window; the margins it computed are copied into WinLeftSpace and
// WinTopSpace.
void TfrmQuill::PlaceOverHub() {
  HubLink->PlaceOverHub(args_.HubWindow);
  WinLeftSpace = HubLink->Placement().WinLeftSpace;
  WinTopSpace = HubLink->Placement().WinTopSpace;
}

void TfrmQuill::PlaceOver(const QSize& own) {
  HubLink->PlaceOver(own);
  WinLeftSpace = HubLink->Placement().WinLeftSpace;
  WinTopSpace = HubLink->Placement().WinTopSpace;
}

// Serves two requests from other instances: activation through WMActivateMe and opening a document
// through WMOpenDocument. A failure to register is only logged.
void TfrmQuill::ServeSuiteMessages() {
  if (!HubLink->Serve([this] { return WMActivateMe(); },
                      [this](const QString& path) { return WMOpenDocument(path); }))
    mmoLog->appendPlainText(QStringLiteral("The window class could not be registered."));
}

}  // namespace quill
