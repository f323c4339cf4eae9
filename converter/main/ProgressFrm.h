#pragma once
// The run progress window: one preview tab per running task (made by the
// tasks' preview objects), the progress of the task whose tab was shown
// last, the after-done choice, and pause and stop for the whole run. While
// it shows tabs the main window is disabled. GUI thread only.
#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <functional>

#include "platform/media/preview.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace zentor {

// What the window asks of the main window and the run.
struct TRunHost {
  QWidget* MainWindow = nullptr;
  std::function<void()> PauseResume;  // btnPauseResumeClick
  std::function<bool()> Paused;
  std::function<void()> StopAll;  // menuMailnStopAllClick: asks first
  std::function<bool()> UserStoppedAll;
  std::function<int()> AfterDone;
  std::function<void(int)> SetAfterDone;  // SetAfterConverterDone and the mode
  std::function<double(QString* text, const QString& outputFile)> GetTaskProgress;
  std::function<int(const QString& outputFile)> GetTaskId;  // -1: no item writes it
  std::function<bool(int taskId)> StopTask;  // waits for the encoder
  std::function<void(const QString& name)> AddStoppedLine;  // to the finished window
  std::function<bool(const QString& text)> Ask;  // a Yes/No question; true for Yes
  // The recommendation banner: hidden, its caption (empty: the default
  // heading), its picture (a GIF file is played instead) and its page.
  bool BannerHidden = false;
  QString BannerCaption;
  QPixmap BannerPicture;
  QString BannerMovieFile;
  std::function<void()> OpenBannerPage;
};

class TfrmProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProgress(const TRunHost& host, QWidget* parent = nullptr);
  ~TfrmProgress() override;
  void UpdateLanguage();
  // The tab-show handler the preview objects call when their tab is shown.
  void TabSheetShow(QObject* sender);
  void Timer1Timer();
  void PageControlFPreviewClose(int index);
  void btnPauseResumeClick();
  void Image1Click();
  // The run has ended: the window closes. true when it may be freed now;
  // false while a question of its own is open (a nested event loop runs
  // under one of its handlers): it then frees itself once that is back.
  bool RunEnded();

  bool UserClosed = true;  // closing the window stops the run; the run clears it at its end
  bool Showed = false;  // the first task has started
  QString CurentProgressFile;
  int CurentIndex = 0;

  QGroupBox* gbRealtimePreview = nullptr;
  QTabWidget* PageControlFPreview = nullptr;
  QProgressBar* spSkinGauge1 = nullptr;
  QGroupBox* gbAD = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* lblAfterDone = nullptr;
  QComboBox* cmbAfterConversionDone = nullptr;
  QPushButton *btnPauseResume = nullptr, *btnStop = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void EnableMain(bool enabled);
  void Place();
  // Calls the host with a question of this window open; false when the run
  // ended meanwhile (the window is on its way out: touch nothing more).
  bool AskingHost(const std::function<void()>& call);
  TRunHost host_;
  int asking_ = 0;
  bool ended_ = false;
  bool placed_ = false;
  bool frameChecked_ = false;  // placed again once the real frame is known
};

// The preview object of a task whose encoder has a TfrmProgress page
// control: its frames go to a tab of their own, captioned by the window.
// Created on the encoder's worker (no widget there); the tab is made on the
// GUI thread with the first frame and goes with the object.
class TTabPreviewer : public nv::TPreviewer {
  Q_OBJECT
 public:
  using nv::TPreviewer::TPreviewer;
  ~TTabPreviewer() override;
  QWidget* TabSheet() const { return tab_; }

 protected:
  void ShowFrame() override;
  void FreeTabSheet() override;

 private:
  QPointer<QWidget> tab_;
  QPointer<QLabel> image_;
};

// Makes TTabPreviewer objects for every encoder of the process.
void InstallTabPreviewers();

}  // namespace zentor
