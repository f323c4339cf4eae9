#include "hub/HomeUnit.h"

#include "platform/desktop/shell.h"
#include "platform/suite/launch.h"
#include "platform/suite/messages.h"
#include "platform/suite/site.h"
#include "resources/hub/hubpictures.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <QUrl>

#include <algorithm>

namespace hub {

using nv::ui::PngImageView;
namespace suite = nv::suite;

namespace {

// How often a shown window is looked at for its frame, 50 ms apart.
constexpr int kFrameWaits = 40;

// Module executables beside the hub.
const QString kConverterFile = QStringLiteral("Zentor");
const QString kRipperFile = QStringLiteral("Dormex");
const QString kSlideshowFile = QStringLiteral("Quillet");

QString WithTrailingSeparator(QString folder) {
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

void LoadInto(QLabel* image, const QString& name) {
  const QImage picture = nv::res::HubPicture(name);
  image->setPixmap(QPixmap::fromImage(picture));
  image->resize(picture.size());  // sized to its picture
}

}  // namespace

TfrmHome::TfrmHome(const QString& programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmHome"));
  setFixedSize(786, 456);
  frameWait_ = new QTimer(this);
  frameWait_->setSingleShot(true);
  frameWait_->setInterval(50);
  connect(frameWait_, &QTimer::timeout, this, &TfrmHome::PlaceFrameOnceFramed);
  CreateParams();
  FormCreate(programFolder);
  if (QScreen* s = screen()) {
    const QRect desk = s->availableGeometry();
    move(desk.x() + (desk.width() - width()) / 2, desk.y() + (desk.height() - height()) / 2);
  }
}

TfrmHome::~TfrmHome() = default;

void TfrmHome::CreateParams() {
  windowClass_ = new suite::WindowClass(this);
  windowClass_->SetHandler(suite::WM_ACTIVATEME, [this](const suite::WindowMessage&) {
    WMActivateMe();
    return qint64(0);
  });
  windowClass_->SetHandler(suite::WM_HIDEWIN, [this](const suite::WindowMessage&) {
    WMHideWin();
    return qint64(0);
  });
  windowClass_->SetHandler(suite::WM_SHOWWIN, [this](const suite::WindowMessage& m) {
    WMShowWin(m.wParam, m.lParam);
    return qint64(0);
  });
  windowClass_->SetHandler(suite::WM_CLOSEWIN, [this](const suite::WindowMessage&) {
    WMCloseWin();
    return qint64(0);
  });
  windowClass_->SetRectProvider([this] { return frameGeometry(); });
  if (!windowClass_->Register(suite::kHubWindowClass))
    qWarning("Halvik: the window class %s is not served", qPrintable(suite::kHubWindowClass));
}

bool TfrmHome::WindowClassRegistered() const { return windowClass_ && windowClass_->IsRegistered(); }

void TfrmHome::FormCreate(const QString& programFolder) {
  ProgramFolder = WithTrailingSeparator(programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                : QDir(programFolder).absolutePath());
  setWindowTitle(QString::fromLatin1(kHubCaption));

  // Creation order is painting order: the panels lie below their buttons.
  ImageLoge = new QLabel(this);
  BevelImage = new QLabel(this);
  BtnBGImage1 = new QLabel(this);
  BtnBGImage2 = new QLabel(this);
  BtnBGImage3 = new QLabel(this);
  spPngImageListLargeBtn = new nv::ui::PngImageList(this);
  spPngImageListSmallBtn = new nv::ui::PngImageList(this);
  spPngImageListSmallBtn->SetSize(72, 63);
  btnVideoConverter = new PngImageView(this);
  btnDVDConverter = new PngImageView(this);
  btnMTVConverter = new PngImageView(this);
  btnHome = new PngImageView(this);
  btnVideoConverter->Tag = 0;
  btnDVDConverter->Tag = 3;
  btnMTVConverter->Tag = 6;
  btnHome->Tag = 0;  // index of "Homeimage1" in the small list
  for (PngImageView* b : {btnVideoConverter, btnDVDConverter, btnMTVConverter, btnHome}) {
    b->setCursor(Qt::PointingHandCursor);
    WireButton(b);
  }
  connect(btnVideoConverter, &PngImageView::Click, this, &TfrmHome::btnVideoConverterClick);
  connect(btnDVDConverter, &PngImageView::Click, this, &TfrmHome::btnDVDConverterClick);
  connect(btnMTVConverter, &PngImageView::Click, this, &TfrmHome::btnMTVConverterClick);
  connect(btnHome, &PngImageView::Click, this, &TfrmHome::btnHomeClick);

  Label2 = new QLabel(QString::fromUtf8("当前版本：4.00.509"), this);
  Label1 = new QLabel(QStringLiteral("© Norvane. All rights reserved."), this);
  for (QLabel* l : {Label1, Label2}) {
    l->setTextFormat(Qt::PlainText);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setProperty("muted", true);
    l->adjustSize();
  }
  Label2->move(647, 431);
  Label1->move(439, 431);

  SetupImages();
}

void TfrmHome::SetupImages() {
  LoadInto(ImageLoge, QStringLiteral("Logoimage"));
  LoadInto(BtnBGImage1, QStringLiteral("Bg1image"));
  LoadInto(BtnBGImage2, QStringLiteral("Bg2image"));
  LoadInto(BtnBGImage3, QStringLiteral("Bg3image"));
  LoadInto(BevelImage, QStringLiteral("BevelImage"));

  spPngImageListSmallBtn->Clear();
  for (const char* n : {"Homeimage1", "Homeimage2", "Homeimage3"})
    spPngImageListSmallBtn->Add(nv::res::HubPicture(QString::fromLatin1(n)));
  btnHome->SetImageList(spPngImageListSmallBtn);
  btnHome->SetImageIndex(btnHome->Tag);

  btnHome->move(689, 17);
  ImageLoge->move(24, 9);
  BevelImage->move(34, 89);
  BtnBGImage1->move(38, 110);
  BtnBGImage2->move(BtnBGImage1->x() + BtnBGImage1->width() + 17, 110);
  BtnBGImage3->move(BtnBGImage2->x() + BtnBGImage2->width() + 17, 110);

  spPngImageListLargeBtn->SetSize(136, 136);
  btnVideoConverter->move(BtnBGImage1->x() + 45, 130);
  btnDVDConverter->move(BtnBGImage2->x() + 45, 130);
  btnMTVConverter->move(BtnBGImage3->x() + 45, 130);

  spPngImageListLargeBtn->Clear();
  for (const char* n : {"Videoimage1", "Videoimage2", "Videoimage3", "DVDimage1", "DVDimage2", "DVDimage3",
                        "MTVimage1", "MTVimage2", "MTVimage3"})
    spPngImageListLargeBtn->Add(nv::res::HubPicture(QString::fromLatin1(n)));
  for (PngImageView* b : {btnVideoConverter, btnDVDConverter, btnMTVConverter}) {
    b->SetImageList(spPngImageListLargeBtn);
    b->SetImageIndex(b->Tag);
  }
}

void TfrmHome::WireButton(PngImageView* b) {
  connect(b, &PngImageView::MouseMove, this, [this, b] { btnHomeMouseMove(b); });
  connect(b, &PngImageView::MouseDown, this,
          [this, b](Qt::MouseButton button) { btnHomeMouseDown(b, button); });
  connect(b, &PngImageView::MouseUp, this, [this, b](Qt::MouseButton button) { btnHomeMouseUp(b, button); });
  connect(b, &PngImageView::MouseLeave, this, [this, b] { btnHomeMouseLeave(b); });
}

void TfrmHome::btnHomeMouseMove(PngImageView* sender) {
  // Any other index stays: a pressed button stays pressed while moving.
  if (sender->ImageIndex() == sender->Tag) sender->SetImageIndex(sender->Tag + 1);
}

void TfrmHome::btnHomeMouseDown(PngImageView* sender, Qt::MouseButton button) {
  if (button == Qt::LeftButton) sender->SetImageIndex(sender->Tag + 2);
}

void TfrmHome::btnHomeMouseUp(PngImageView* sender, Qt::MouseButton) { sender->SetImageIndex(sender->Tag); }

void TfrmHome::btnHomeMouseLeave(PngImageView* sender) {
  if (sender->ImageIndex() != sender->Tag) sender->SetImageIndex(sender->Tag);
}

bool TfrmHome::StartModule(const QString& file) {
  const QString program = ProgramFolder + file;
  const QStringList args{program, QString::number(QCoreApplication::applicationPid())};
  // A module that cannot be started changes nothing and says nothing.
  return suite::StartProcess(program, args, this, [this] { ShowAfterModule(); });
}

void TfrmHome::btnVideoConverterClick() { StartModule(kConverterFile); }
void TfrmHome::btnDVDConverterClick() { StartModule(kRipperFile); }
void TfrmHome::btnMTVConverterClick() { StartModule(kSlideshowFile); }

void TfrmHome::btnHomeClick() {
  const QString address =
      (QString::fromLatin1(suite::kProductSite) + u'/' + QString::fromLatin1(kProductPage)).toLower();
  nv::desktop::ShellOpen(QUrl(address));  // the desktop's answer is not needed
}

void TfrmHome::ShowAfterModule() {
  show();
  raise();
  activateWindow();
  emit ModuleEnded();
}

void TfrmHome::WMActivateMe() {
  // A hidden hub stays hidden: a module is up.
  if (!isVisible()) return;
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

void TfrmHome::WMHideWin() {
  FrameMargins();  // the frame goes with the window: its margins are kept
  hide();
}

QMargins TfrmHome::FrameMargins() {
  if (const QWindow* h = windowHandle(); h && isVisible() && !h->frameMargins().isNull())
    knownMargins_ = h->frameMargins();
  return knownMargins_;
}

void TfrmHome::WMShowWin(qint32 left, qint32 top) {
  // Only moves, and only to where the whole window, caption bar included,
  // stays on the desktop; the hub shows itself when the module's process ends.
  QRect desk(0, 0, width(), height());
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
    desk = s->availableVirtualGeometry();
  // Placed by its frame. A hidden window has none (the window system takes
  // it away), so the margins it last had stand in until it is framed again.
  const QMargins m = FrameMargins();
  const QSize frame = size().grownBy(m);
  // Negative places become 0 as they always did, large ones the far edge.
  const qint64 minLeft = std::max(0, desk.left()), minTop = std::max(0, desk.top());
  const qint64 maxLeft = std::max<qint64>(minLeft, qint64(desk.left()) + desk.width() - frame.width());
  const qint64 maxTop = std::max<qint64>(minTop, qint64(desk.top()) + desk.height() - frame.height());
  const QPoint at(int(std::clamp<qint64>(left, minLeft, maxLeft)),
                  int(std::clamp<qint64>(top, minTop, maxTop)));
  // The inner area, placed directly: a hidden window's own idea of its
  // frame is the nothing it has now.
  setGeometry(QRect(at + QPoint(m.left(), m.top()), size()));
  pendingFrameAt_ = at;
  frameWaits_ = 0;
  PlaceFrameOnceFramed();
}

void TfrmHome::PlaceFrameOnceFramed() {
  if (!pendingFrameAt_ || !isVisible()) return;
  const QWindow* h = windowHandle();
  if (!h || h->frameMargins().isNull()) {
    // The window system frames a shown window a moment later; one without
    // frames leaves it as placed.
    if (frameWaits_++ < kFrameWaits) frameWait_->start();
    else pendingFrameAt_.reset();
    return;
  }
  // Once, with the frame it was given, so the user may move it freely later.
  const QPoint at = *pendingFrameAt_;
  pendingFrameAt_.reset();
  frameWait_->stop();
  FrameMargins();
  if (frameGeometry().topLeft() != at) move(at);
}

void TfrmHome::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  PlaceFrameOnceFramed();
}

void TfrmHome::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  PlaceFrameOnceFramed();
}

void TfrmHome::WMCloseWin() { QCoreApplication::quit(); }

void TfrmHome::closeEvent(QCloseEvent* e) {
  // Closing asks nothing; started modules keep running.
  e->accept();
  QCoreApplication::quit();
}

}  // namespace hub
