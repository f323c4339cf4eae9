/*
 * Runs the update download dialog. On first show it builds a TUpdateDownload from the public
 * UpdateUrl, UpdateSize, ThreadCount and UpdateSha256 fields, so these must be set before the
 * window is shown. Once a second it polls the received byte count to move the gauge and print the
 * speed. The download's Finished signal replaces the gauge and Cancel button with a message and
 * the Finish button. A program already complete skips the download and closes the window after 100
 * ms. Cancel, Escape and the close box ask a Yes/No question, and a confirmed cancel removes any
 * finished program.
 */
#include "converter/main/UpdateFrm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "converter/core/Languages.h"
#include "platform/base/format.h"

namespace zentor {

namespace {
// SetGauge scales bytes to this range: 250,000 of 1,000,000 bytes gives 250.
constexpr int kGaugeSteps = 1000;  // the gauge counts thousandths of the size
}

// Cancel and Finish share one place, and only one is visible at a time. Timer1 polls the progress.
// Timer2 accepts the dialog 100 ms after an already complete download is found.
TfrmUpdate::TfrmUpdate(const TUpdateHost& host, QWidget* parent) : QDialog(parent), host_(host) {
  setObjectName("frmUpdate");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(420, 130);
  setWindowTitle(QApplication::applicationName() + " - " + lang::Update_Caption);
  Label1 = new QLabel(this);
  Label1->setWordWrap(true);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setGeometry(12, 8, 396, 52);
  spSkinGauge1 = new QProgressBar(this);
  spSkinGauge1->setGeometry(12, 62, 396, 18);
  spSkinGauge1->setRange(0, kGaugeSteps);
  spSkinGauge1->setValue(0);
  btnCancel = new QPushButton(lang::Saveas_Cancel, this);
  btnCancel->setGeometry(318, 92, 90, 28);
  btnFinish = new QPushButton(lang::Saveas_OK, this);
  btnFinish->setGeometry(318, 92, 90, 28);
  btnFinish->hide();
  connect(btnCancel, &QPushButton::clicked, this, &TfrmUpdate::CancelDownload);
  connect(btnFinish, &QPushButton::clicked, this, &TfrmUpdate::btnFinishClick);
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TfrmUpdate::Timer1Timer);
  Timer2 = new QTimer(this);
  Timer2->setInterval(100);
  Timer2->setSingleShot(true);
  connect(Timer2, &QTimer::timeout, this, &QDialog::accept);
}

// A download still running when the dialog goes is cancelled.
TfrmUpdate::~TfrmUpdate() {
  if (Download) Download->Cancel();
}

// activated_ starts the download on the first show only. The zero-delay call lets the window
// appear before StartDownload runs.
void TfrmUpdate::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!activated_) {
    activated_ = true;
    QTimer::singleShot(0, this, &TfrmUpdate::StartDownload);
  }
}

void TfrmUpdate::StartDownload() {
  Label1->setText(lang::Update_downloading);
  TUpdateSource src{UpdateUrl, UpdateSize, ThreadCount, UpdateSha256};
  Download = new TUpdateDownload(src, host_.UpdateFolder, this);
  Download->SetProxy(host_.Proxy);
  if (Download->AlreadyComplete()) {
    // The verified program is already there: the window closes by itself,
    // and parts of an earlier attempt have nothing left to give.
    TUpdateDownload::RemoveParts(host_.UpdateFolder);
    Timer1->stop();
    btnCancel->hide();
    UpdateReady = true;
    spSkinGauge1->setValue(kGaugeSteps);
    Timer2->start();
    return;
  }
  // Finished is connected before Start, so a start that fails reports its error through the same
  // DownloadFinished path as a failed download.
  connect(Download, &TUpdateDownload::Finished, this, &TfrmUpdate::DownloadFinished);
  QString err;
  if (!Download->Start(&err)) {
    DownloadFinished(false, err);
    return;
  }
  ResumeDown = Download->Resuming();
  ResumeDownStr = ResumeDown ? lang::Update_Resume : QString();
  // The gauge starts from the bytes an earlier attempt kept, and the first speed is measured from
  // there rather than from zero.
  gaugeValue_ = Download->Received();
  SetGauge(gaugeValue_);
  Label1->setText(ProgressText(0));
  Timer1->start();
}

// Timer1 fires every second, so d is the bytes per second.
QString TfrmUpdate::ProgressText(qint64 d) const {
  return lang::Update_downloading + nv::Format("  - %s [ %s ]", ResumeDownStr, SpeedText(d));
}

// gaugeValue_ keeps this total so the next tick can take the difference. A size of 0 leaves the
// gauge at 0 instead of dividing by it.
void TfrmUpdate::SetGauge(qint64 total) {
  gaugeValue_ = total;
  spSkinGauge1->setValue(UpdateSize > 0 ? int(total * kGaugeSteps / UpdateSize) : 0);
}

// If the last total was 2,000,000 and now 2,500,000 are received, the label shows 500,000 for that
// second.
void TfrmUpdate::Timer1Timer() {
  if (!Download) return;
  const qint64 total = Download->Received();
  Label1->setText(ProgressText(total - gaugeValue_));
  SetGauge(total);
}

// When ready is false, the message is the error text shown to the user. btnFinishClick then offers
// the product page.
void TfrmUpdate::DownloadFinished(bool ready, const QString& message) {
  Timer1->stop();
  UpdateReady = ready;
  spSkinGauge1->hide();
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setGeometry(12, 8, 396, 72);
  Label1->setText(ready ? lang::Update_Finished : message);
  btnFinish->show();
  btnCancel->hide();
}

void TfrmUpdate::btnFinishClick() {
  if (!UpdateReady && host_.OpenProductPage) host_.OpenProductPage();
  accept();
}

bool TfrmUpdate::Ask(const QString& text) {
  if (host_.Ask) return host_.Ask(text);
  return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

// Answering No leaves the download running. Disconnecting keeps a late Finished from rebuilding
// the window. QDialog::reject is called directly, because the override below would come back here.
void TfrmUpdate::CancelDownload() {
  if (!Ask(lang::Update_Confirmation)) return;
  Timer1->stop();
  if (Download) {
    Download->Cancel();
    disconnect(Download, nullptr, this, nullptr);
  }
  // The download may have ended while the question was open: a confirmed
  // cancel keeps no program and starts nothing.
  if (UpdateReady) {
    UpdateReady = false;
    QFile::remove(TUpdateDownload::ProgramFileName(host_.UpdateFolder));
  }
  if (Ask(nv::Format(lang::Update_HomePageDownload, QStringLiteral("\n\n"))) && host_.OpenProductPage)
    host_.OpenProductPage();
  QDialog::reject();
}

// btnCancel is visible only while a download runs, so after it ends Escape simply closes with
// accept.
void TfrmUpdate::reject() {
  // Escape and the window's close ask like Cancel while the download runs.
  if (btnCancel->isVisible()) CancelDownload();
  else accept();
}

}  // namespace zentor
