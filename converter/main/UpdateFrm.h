#pragma once
// The updater download window: downloads the announced update program in
// parts (resuming what an earlier attempt left), shows the progress and the
// speed once a second, and sets UpdateReady when the verified program is in
// the update folder. GUI thread only.
#include <QDialog>
#include <functional>

#include "converter/core/UpdateDownload.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zentor {

struct TUpdateHost {
  QString UpdateFolder;  // where the parts and the program go
  nv::net::TProxySetting Proxy;
  std::function<void()> OpenProductPage;
  // A Yes/No question; true for Yes. Unset: a message box.
  std::function<bool(const QString& text)> Ask;
};

class TfrmUpdate : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmUpdate(const TUpdateHost& host, QWidget* parent = nullptr);
  ~TfrmUpdate() override;

  QUrl UpdateUrl;
  qint64 UpdateSize = 0;
  int ThreadCount = 5;
  QByteArray UpdateSha256;
  bool ResumeDown = false;
  QString ResumeDownStr;
  bool UpdateReady = false;  // the verified program is in the update folder

  QLabel* Label1 = nullptr;
  QProgressBar* spSkinGauge1 = nullptr;
  QPushButton *btnCancel = nullptr, *btnFinish = nullptr;
  QTimer *Timer1 = nullptr, *Timer2 = nullptr;
  TUpdateDownload* Download = nullptr;

  void StartDownload();
  void Timer1Timer();
  void btnFinishClick();
  void CancelDownload();
  // The progress text of total bytes with d bytes in the last second.
  QString ProgressText(qint64 d) const;

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;

 private:
  void DownloadFinished(bool ready, const QString& message);
  void SetGauge(qint64 total);
  bool Ask(const QString& text);
  TUpdateHost host_;
  bool activated_ = false;
  qint64 gaugeValue_ = 0;
};

}  // namespace zentor
