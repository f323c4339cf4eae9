#pragma once
// The progress window of a making run: the encoder's preview of the frames
// being made, a gauge with the progress line, and Pause and Stop. It only
// shows what the run reports and hands the user's commands to its owner; the
// first activation starts the run.
#include <QDialog>
#include <QImage>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quill {

// The page control that receives the encoder's preview tab: created on the
// first frame, each frame fitted into it.
class TPreviewPages : public QWidget {
  Q_OBJECT
 public:
  explicit TPreviewPages(QWidget* parent);
  void ShowFrame(const QImage& frame);  // GUI thread
  void FreeTabSheet();
  QWidget* TabSheet() const { return tabSheet_; }
  QLabel* Image() const { return image_; }
  int FramesShown() const { return shown_; }

 private:
  QWidget* tabSheet_ = nullptr;
  QLabel* image_ = nullptr;
  int shown_ = 0;
};

class TPregressFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TPregressFrm(QWidget* mainWindow);
  // Fits the preview holder to the frame's shape.
  void SetFrameSize(int w, int h);
  void SetProgress(double percent, const QString& line);
  void GetLanguage();

  // true: closing the window asks to stop making; the end of a run clears it
  // before it closes the window itself.
  bool UseCloseWindow = true;
  // What the window asks of its owner.
  std::function<void()> OnStart;  // at the first activation
  std::function<void()> OnStopRequest;  // Stop or a close: the owner asks the user
  std::function<bool()> UserStopped;  // the stop was confirmed
  std::function<bool()> IsPaused;
  std::function<void(bool pause)> OnPause;

  QWidget *spSkinPanel1, *Panel1, *Panel2;
  TPreviewPages* PageControlFPreview;
  QProgressBar* spSkinGauge1;
  QPushButton *btnPause, *btnOK;

  void btnPauseClick();
  void btnOKClick();
  void reject() override;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool activated_ = false;
};

// Makes the encoder put its preview into a TPreviewPages named as a task's
// page control. Once per program.
void InstallProgressPreviewer();

}  // namespace quill
