#include "Quill/ui/ProgressFrm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "Quill/core/Languages.h"
#include "Quill/making/RunProgress.h"
#include "platform/media/encoder.h"

namespace quill {

TPreviewPages::TPreviewPages(QWidget* parent) : QWidget(parent) {
  // Takes no clicks; a disabled widget would paint the frames greyed out.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void TPreviewPages::ShowFrame(const QImage& frame) {
  if (!tabSheet_) {
    tabSheet_ = new QWidget(this);
    tabSheet_->setGeometry(rect());
    tabSheet_->setAutoFillBackground(true);
    QPalette pal = tabSheet_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    tabSheet_->setPalette(pal);
    image_ = new QLabel(tabSheet_);
    image_->setScaledContents(true);
    tabSheet_->show();
    show();
  }
  const QRect r = PreviewImageRect(frame.width(), frame.height(), tabSheet_->width(), tabSheet_->height());
  image_->setGeometry(r);
  image_->setPixmap(QPixmap::fromImage(frame));
  ++shown_;
}

void TPreviewPages::FreeTabSheet() {
  delete tabSheet_;
  tabSheet_ = nullptr;
  image_ = nullptr;
  hide();
}

namespace {

// The encoder's previewer for the progress window: frames arrive on the GUI
// thread (newest first) and go to the page control the task names.
class TProgressPreviewer : public nv::TPreviewer {
 public:
  using nv::TPreviewer::TPreviewer;

 protected:
  void ShowFrame() override {
    if (auto* pages = qobject_cast<TPreviewPages*>(FPagectrl.data())) pages->ShowFrame(FBitmap);
    nv::TPreviewer::ShowFrame();
  }
  void FreeTabSheet() override {
    if (auto* pages = qobject_cast<TPreviewPages*>(FPagectrl.data())) pages->FreeTabSheet();
  }
};

}  // namespace

void InstallProgressPreviewer() {
  nv::TFFEncoder::SetPreviewerFactory(
      [](QObject* pageCtrl, const QString& fileName, nv::TTabSheetShowHide show) {
        return new TProgressPreviewer(pageCtrl, fileName, std::move(show));
      });
}

TPregressFrm::TPregressFrm(QWidget* mainWindow) : QDialog(mainWindow) {
  setObjectName(QStringLiteral("PregressFrm"));
  setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  setFixedSize(662, 440);
  spSkinPanel1 = new QWidget(this);
  spSkinPanel1->setGeometry(10, 10, 642, 362);
  Panel1 = new QWidget(spSkinPanel1);
  Panel1->setGeometry(1, 1, 640, 360);
  Panel1->setAutoFillBackground(true);
  QPalette black = Panel1->palette();
  black.setColor(QPalette::Window, Qt::black);
  Panel1->setPalette(black);
  Panel2 = new QWidget(Panel1);
  Panel2->setGeometry(80, 0, 480, 360);
  Panel2->setAutoFillBackground(true);
  Panel2->setPalette(black);
  PageControlFPreview = new TPreviewPages(Panel2);
  PageControlFPreview->setGeometry(Panel2->rect());
  spSkinGauge1 = new QProgressBar(this);
  spSkinGauge1->setGeometry(10, 378, 642, 22);
  spSkinGauge1->setRange(0, 100);
  spSkinGauge1->setTextVisible(true);
  btnPause = new QPushButton(this);
  btnPause->setGeometry(472, 406, 85, 26);
  btnOK = new QPushButton(this);
  btnOK->setGeometry(567, 406, 85, 26);
  connect(btnPause, &QPushButton::clicked, this, &TPregressFrm::btnPauseClick);
  connect(btnOK, &QPushButton::clicked, this, &TPregressFrm::btnOKClick);
  GetLanguage();
  SetProgress(0, QString());
  if (mainWindow) {
    const QRect m = mainWindow->geometry();
    move(m.center() - rect().center());
  }
}

void TPregressFrm::GetLanguage() {
  setWindowTitle(lang::Progress_Caption);
  btnOK->setText(lang::ToolBar_StopConvert);
  btnPause->setText(lang::Menu_Pause);
}

void TPregressFrm::SetFrameSize(int w, int h) {
  Panel2->setGeometry(PreviewPanelRect(w, h));
  PageControlFPreview->setGeometry(Panel2->rect());
}

void TPregressFrm::SetProgress(double percent, const QString& line) {
  spSkinGauge1->setValue(int(percent));
  // The gauge shows the line as it is: no percent sign of its own.
  spSkinGauge1->setFormat(line);
}

void TPregressFrm::btnPauseClick() {
  if (!IsPaused || !OnPause) return;
  if (IsPaused()) {
    OnPause(false);
    btnPause->setText(lang::Menu_Pause);
  } else {
    OnPause(true);
    btnPause->setText(lang::Menu_Resume);
  }
}

void TPregressFrm::btnOKClick() {
  if (OnStopRequest) OnStopRequest();
}

bool TPregressFrm::event(QEvent* e) {
  // The first activation starts making; a window that is shown but never
  // activated (no window manager) starts from its first show.
  if (!activated_ && (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)) {
    activated_ = true;
    QTimer::singleShot(0, this, [this] {
      if (OnStart) OnStart();
    });
  }
  return QDialog::event(e);
}

// Escape asks like the close box does, instead of hiding a running run's window.
void TPregressFrm::reject() { close(); }

void TPregressFrm::closeEvent(QCloseEvent* e) {
  if (!UseCloseWindow) {
    e->accept();
    return;
  }
  // The stop question runs a nested event loop; the run may end in it and
  // its end frees this window.
  const QPointer<TPregressFrm> self(this);
  if (OnStopRequest) OnStopRequest();
  if (!self) return;
  if (UserStopped && UserStopped()) e->accept();
  else e->ignore();
}

}  // namespace quill
