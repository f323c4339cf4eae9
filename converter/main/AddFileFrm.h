#pragma once
// The add-file window: while files are added it names the file being probed
// and shows how far the pass has come, and it cannot be closed; afterwards,
// when some files could not be taken, it lists them and waits for OK.
#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace zentor {

class TfrmAddFile : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAddFile(QWidget* parent = nullptr);

  QLabel* llbFile = nullptr;
  QProgressBar* spSkinGauge1 = nullptr;
  QListWidget* lbxErrFile = nullptr;
  QPushButton* btnOk = nullptr;
  // The window may be closed only while this is set (error mode).
  bool CloseAllowed = false;

  // Progress mode: "[AddFile] File" and the path being probed.
  void ShowFile(const QString& path);
  // Error mode: the list and OK instead of the gauge, the label at the top
  // with `heading` (why the listed files failed), closing allowed.
  void SetErrorMode(const QString& heading);
  bool ErrorMode() const { return CloseAllowed; }

 public slots:
  void reject() override;  // Escape: only in error mode

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void btnOkClick();
};

}  // namespace zentor
