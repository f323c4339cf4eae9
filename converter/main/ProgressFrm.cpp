/*
 * Runs the progress window over a TRunHost of callbacks. Preview tabs are added by TTabPreviewer
 * objects, which encoders build through the factory InstallTabPreviewers registers. A 500 ms timer
 * shows, places and hides the window as tabs come and go, disables the main window while it shows,
 * and copies the progress of the task shown last into the gauge. Stop, close and tab close reach
 * the host through AskingHost, which counts open questions. RunEnded then frees the window at once
 * only when no question is open; otherwise the last question to return schedules the deletion.
 */
#include "converter/main/ProgressFrm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include "converter/core/Languages.h"
#include "converter/core/RunTexts.h"
#include "platform/base/paths.h"
#include "platform/media/encoder.h"

namespace zentor {

namespace {
// Without the banner row the window is 138 pixels lower.
constexpr int kWidth = 657, kFullHeight = 615, kBannerRow = 138;
}  // namespace

TfrmProgress::TfrmProgress(const TRunHost& host, QWidget* parent) : QDialog(parent), host_(host) {
  setObjectName("frmProgress");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
  // Without the banner the window is 615 - 138 = 477 pixels high; the bottom row of controls is
  // placed from this height.
  const int kHeight = host.BannerHidden ? kFullHeight - kBannerRow : kFullHeight;
  setFixedSize(kWidth, kHeight);
  gbRealtimePreview = new QGroupBox(this);
  gbRealtimePreview->setGeometry(7, 4, 644, 405);
  PageControlFPreview = new QTabWidget(gbRealtimePreview);
  PageControlFPreview->setObjectName("PageControlFPreview");
  PageControlFPreview->setGeometry(6, 18, 632, 381);
  PageControlFPreview->setTabPosition(QTabWidget::South);
  PageControlFPreview->setTabsClosable(true);
  // Hidden until the timer finds at least one tab.
  PageControlFPreview->setVisible(false);
  connect(PageControlFPreview, &QTabWidget::tabCloseRequested, this, &TfrmProgress::PageControlFPreviewClose);
  // Any change of the current tab, a newly added one included, runs TabSheetShow for that page: it
  // captions an unnamed tab and makes it the progress source.
  connect(PageControlFPreview, &QTabWidget::currentChanged, this, [this](int i) {
    if (QWidget* w = PageControlFPreview->widget(i)) TabSheetShow(w);
  });
  spSkinGauge1 = new QProgressBar(this);
  spSkinGauge1->setGeometry(7, 414, 644, 17);
  spSkinGauge1->setRange(0, 100);
  spSkinGauge1->setValue(0);
  // Starts at 0.00%; the timer puts in the host's text once a task reports progress above 0.
  spSkinGauge1->setFormat(QStringLiteral("0.00%"));
  spSkinGauge1->setAlignment(Qt::AlignCenter);
  // The recommendation banner: a click opens its page.
  gbAD = new QGroupBox(this);
  // The banner takes the 138-pixel row less 4 pixels, from y 436 to y 570.
  gbAD->setGeometry(7, 436, 644, kBannerRow - 4);
  gbAD->setVisible(!host.BannerHidden);
  Image1 = new QLabel(gbAD);
  Image1->setGeometry((644 - 310) / 2, 18, 310, 114);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setCursor(Qt::PointingHandCursor);
  // Clicks on the banner picture come through eventFilter to Image1Click.
  Image1->installEventFilter(this);
  if (!host.BannerHidden) {
    // A movie file, when given, is shown instead of the still picture.
    if (!host.BannerMovieFile.isEmpty()) {
      auto* movie = new QMovie(host.BannerMovieFile, QByteArray(), Image1);
      Image1->setMovie(movie);
      movie->start();
    } else {
      Image1->setPixmap(host.BannerPicture);
    }
  }
  lblAfterDone = new QLabel(this);
  lblAfterDone->move(7, kHeight - 36);
  cmbAfterConversionDone = new QComboBox(this);
  btnPauseResume = new QPushButton(this);
  btnPauseResume->setObjectName("btnPauseResume");
  btnPauseResume->setGeometry(kWidth - 200, kHeight - 40, 92, 28);
  btnStop = new QPushButton(this);
  btnStop->setObjectName("btnStop");
  btnStop->setGeometry(kWidth - 100, kHeight - 40, 92, 28);
  connect(btnPauseResume, &QPushButton::clicked, this, &TfrmProgress::btnPauseResumeClick);
  connect(btnStop, &QPushButton::clicked, this, [this] {
    // StopAll may ask the user first, and the run can end under that question; AskingHost accounts
    // for it, and nothing else is touched afterwards.
    if (host_.StopAll) AskingHost(host_.StopAll);
  });
  UpdateLanguage();
  lblAfterDone->adjustSize();
  // Placed after UpdateLanguage has set the label text and adjustSize has measured it, two pixels
  // to the label's right.
  cmbAfterConversionDone->setGeometry(lblAfterDone->x() + lblAfterDone->width() + 2, kHeight - 40, 120, 26);
  // The host's after-done choice is preselected; without that callback the first entry, no action,
  // is chosen.
  cmbAfterConversionDone->setCurrentIndex(host_.AfterDone ? host_.AfterDone() : 0);
  connect(cmbAfterConversionDone, &QComboBox::activated, this, [this](int i) {
    if (host_.SetAfterDone) host_.SetAfterDone(i);
  });
  Timer1 = new QTimer(this);
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, &TfrmProgress::Timer1Timer);
  Timer1->start();
}

TfrmProgress::~TfrmProgress() {
  // An ended run gave the main window back already; a new run may hold it.
  if (!ended_) EnableMain(true);
}

bool TfrmProgress::AskingHost(const std::function<void()>& call) {
  // Counts nested questions, so RunEnded can tell whether a handler of this window is still inside
  // a host call.
  ++asking_;
  call();
  --asking_;
  // While the run goes on, the caller may continue. Once it has ended, only the outermost return
  // schedules the deletion; inner ones just return false.
  if (!ended_) return true;
  if (asking_ == 0) deleteLater();
  return false;
}

bool TfrmProgress::RunEnded() {
  // With UserClosed cleared, the close below skips the stop path in closeEvent and only re-enables
  // the main window; ended_ then keeps the destructor from doing it again.
  UserClosed = false;
  Timer1->stop();
  hide();
  close();
  ended_ = true;
  // True when no question is open, so the caller may free the window now; otherwise AskingHost
  // does it later.
  return asking_ == 0;
}

bool TfrmProgress::eventFilter(QObject* o, QEvent* e) {
  if (o == Image1 && e->type() == QEvent::MouseButtonRelease) Image1Click();
  return QDialog::eventFilter(o, e);
}

void TfrmProgress::Image1Click() {
  if (host_.OpenBannerPage) host_.OpenBannerPage();
}

void TfrmProgress::UpdateLanguage() {
  setWindowTitle(lang::RunProgress_Title);
  // An empty caption falls back to the product heading.
  gbAD->setTitle(host_.BannerCaption.isEmpty() ? lang::RunProgress_Product : host_.BannerCaption);
  btnStop->setText(lang::RunProgress_Stop);
  btnPauseResume->setText(host_.Paused && host_.Paused() ? lang::Main_Menu_Actions_Resume
                                                         : lang::Main_Menu_Actions_Pause);
  lblAfterDone->setText(lang::Options_AfterConDone + " : ");
  // The after-done list is rebuilt in the current language in the index order the host uses, and
  // the chosen entry is kept. On the first call the combo is empty, its index is -1, and nothing
  // is restored.
  const int keep = cmbAfterConversionDone->currentIndex();
  cmbAfterConversionDone->clear();
  for (const QString* t : {&lang::Options_NoAction, &lang::Options_OpenFolder, &lang::Options_Exit,
                           &lang::Options_Shutdown, &lang::Options_Hibernate, &lang::Options_Standby})
    cmbAfterConversionDone->addItem(*t);
  if (keep >= 0) cmbAfterConversionDone->setCurrentIndex(keep);
}

void TfrmProgress::EnableMain(bool enabled) {
  if (host_.MainWindow) host_.MainWindow->setEnabled(enabled);
}

// Placed by its frame, title bar included. Until the window system has
// framed this window the main window's frame stands for its margins.
void TfrmProgress::Place() {
  QWidget* m = host_.MainWindow;
  if (!m) return;
  QMargins margins;
  if (const QWindow* h = windowHandle()) margins = h->frameMargins();
  if (margins.isNull() && m->windowHandle()) margins = m->windowHandle()->frameMargins();
  const QScreen* s = m->screen();
  const QPoint at =
      ProgressWindowPlace(m->frameGeometry(), size().grownBy(margins), s ? s->availableGeometry() : QRect());
  // Moves only when the place differs, so a repeated Place with the same result leaves the window
  // where it is.
  if (at != frameGeometry().topLeft()) move(at);
}

void TfrmProgress::Timer1Timer() {
  const bool tabs = PageControlFPreview->count() > 0;
  PageControlFPreview->setVisible(tabs);
  if (tabs) {
    // On the first tab, or when the window was hidden since, the main window is disabled and this
    // window is placed, shown and brought forward. frameChecked_ is reset so one more placing
    // follows once the frame is known.
    if (!placed_ || !isVisible()) {
      placed_ = true;
      frameChecked_ = false;
      EnableMain(false);
      Place();
      show();
      raise();
      activateWindow();
    } else if (!frameChecked_) {
      // The window system frames the window after it is shown: the frame
      // first known then decides, once, so the user may move it freely later.
      frameChecked_ = true;
      Place();
    }
  } else if (Showed) {
    hide();
    placed_ = false;
    EnableMain(true);
  }
  if (!host_.GetTaskProgress) return;
  QString t;
  // The host fills t with the gauge text for the output file shown last. A result of 0 or less
  // leaves the gauge unchanged; 42.6 sets the 0..100 bar to 43 with the host's text.
  const double x = host_.GetTaskProgress(&t, CurentProgressFile);
  if (x > 0) {
    spSkinGauge1->setFormat(t);
    spSkinGauge1->setValue(qRound(x));
  }
}

void TfrmProgress::TabSheetShow(QObject* sender) {
  auto* tab = qobject_cast<QWidget*>(sender);
  // Only a widget that is a page of this tab control counts.
  const int i = tab ? PageControlFPreview->indexOf(tab) : -1;
  if (i < 0) return;
  // A tab is captioned once, when first shown with no text: the trimmed task word and a running
  // number, so the third tab captioned gets 3.
  if (PageControlFPreview->tabText(i).isEmpty())
    PageControlFPreview->setTabText(i,
                                    lang::RunProgress_Task.trimmed() + " " + QString::number(++CurentIndex));
  // The tab's tooltip holds the task's output file. It becomes the progress source, and its file
  // name titles the preview group.
  CurentProgressFile = tab->toolTip();
  gbRealtimePreview->setTitle(nv::ExtractFileName(CurentProgressFile));
  // Refreshes the gauge and visibility at once instead of waiting up to 500 ms.
  Timer1Timer();
}

void TfrmProgress::PageControlFPreviewClose(int index) {
  // The tab goes when its task's preview object is freed, which the task's
  // end may do while the question is open: the task is known by its output
  // file, and looked up again after the answer.
  const QPointer<QWidget> tab = PageControlFPreview->widget(index);
  if (!tab) return;
  const QString file = tab->toolTip();
  bool yes = true;
  // Without an Ask callback the stop goes ahead unasked. If the run ended during the question,
  // this returns at once without touching any member.
  if (host_.Ask && !AskingHost([&] { yes = host_.Ask(lang::Dialog_StopSelect); })) return;
  if (!yes || !tab) return;  // no, or the task ended by itself
  // -1 when no item writes that file any more.
  const int id = host_.GetTaskId ? host_.GetTaskId(file) : -1;
  if (id == -1) return;
  // The finished window gets a line only when the host reports the task as stopped.
  if (host_.StopTask && host_.StopTask(id) && host_.AddStoppedLine) host_.AddStoppedLine(file);
}

void TfrmProgress::btnPauseResumeClick() {
  if (host_.PauseResume) host_.PauseResume();
  // The caption follows the host's state after the toggle: Resume while paused, Pause otherwise.
  btnPauseResume->setText(host_.Paused && host_.Paused() ? lang::Main_Menu_Actions_Resume
                                                         : lang::Main_Menu_Actions_Pause);
}

void TfrmProgress::closeEvent(QCloseEvent* e) {
  if (UserClosed) {
    // Closing the window means stopping the run (the stop asks first).
    if (host_.StopAll && !AskingHost(host_.StopAll)) {
      e->accept();  // the run ended under the question
      return;
    }
    // The window closes only if the user really stopped the whole run. A declined stop keeps it
    // open and the main window disabled.
    const bool stopped = host_.UserStoppedAll && host_.UserStoppedAll();
    EnableMain(stopped);
    if (!stopped) {
      e->ignore();
      return;
    }
  }
  // Closes that come from RunEnded, with UserClosed cleared, always go through and re-enable the
  // main window.
  EnableMain(true);
  e->accept();
}

// Deleting the tab widget also removes its page from the tab control; when the tab is already gone
// the QPointer is null and the delete does nothing.
TTabPreviewer::~TTabPreviewer() { delete tab_.data(); }

void TTabPreviewer::ShowFrame() {
  // With the page control gone or not a tab control, frames are dropped.
  auto* pages = qobject_cast<QTabWidget*>(FPagectrl.data());
  if (!pages) return;
  if (!tab_) {
    tab_ = new QWidget;
    // TabSheetShow and the tab-close path both look the task up by this output file.
    tab_->setToolTip(Ffn);  // the tab's hint: the task's output file
    image_ = new QLabel(tab_);
    image_->setAlignment(Qt::AlignCenter);
    image_->setStyleSheet("background: black;");
    const int i = pages->addTab(tab_, QString());
    // The picture area is the tab control less the tab bar's height and a 6-pixel margin: a
    // 632x381 control with a 22-pixel bar gives 626x353.
    image_->setGeometry(0, 0, pages->width() - 6, pages->height() - pages->tabBar()->sizeHint().height() - 6);
    pages->setCurrentIndex(i);  // the new tab is shown at once
    if (FTabSheetShowEvent) FTabSheetShowEvent(tab_);
  }
  // Each frame is scaled to the label keeping its aspect ratio; a null image leaves the last frame
  // in place.
  if (image_ && !FBitmap.isNull())
    image_->setPixmap(
        QPixmap::fromImage(FBitmap.scaled(image_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TTabPreviewer::FreeTabSheet() {
  delete tab_.data();
  tab_ = nullptr;
}

void InstallTabPreviewers() {
  // Registers a factory with the encoder that builds a TTabPreviewer from the page control, the
  // output file name and the show callback.
  nv::TFFEncoder::SetPreviewerFactory(
      [](QObject* pageCtrl, const QString& fileName, nv::TTabSheetShowHide show) -> nv::TPreviewer* {
        return new TTabPreviewer(pageCtrl, fileName, std::move(show));
      });
}

}  // namespace zentor
