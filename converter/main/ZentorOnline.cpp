// The main window's online services: the update check (at start and from
// the Help menu) with its one fallback host, the updater window, the
// recommendation banner, the web pages, the first-run page and the start of
// the downloaded update at close. Requests run on the GUI thread's event
// loop (no worker threads); every handler here runs on the GUI thread.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "converter/core/Languages.h"
#include "converter/main/UpdateFrm.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/format.h"
#include "platform/base/savefile.h"
#include "platform/desktop/shell.h"
#include "platform/suite/launch.h"
#include "platform/suite/messages.h"
#include "platform/suite/window.h"

namespace zentor {

namespace {
constexpr int kRequestTimeoutMs = 30000;
constexpr qint64 kMaxReplyBytes = 64 * 1024;
constexpr qint64 kMaxBannerBytes = 4 * 1024 * 1024;
}  // namespace

void TfrmMain::StartOnlineServices() {
  Hosts = ReadServiceHosts(OptionsFile);
  UpdateFolder = DataFolder + "update/";
  Http = new nv::net::THttpClient(this);
  UpdateRequestTemplate = Hosts.UpdateHost;
  BannerPageTemplate = BannerPageUrl(Hosts.WebSite, kProgramVersion, OSVersion);
  if (!startup_.OnlineServices) return;
  // The first run of the program opens the install page.
  const TFirstRun first = CheckFirstRun(OptionsFile, QDate::currentDate());
  RanToday = first.RanToday;
  if (first.FirstRun) OpenWebPage(InstallPageUrl(Hosts.ClientHost));
  Proxy = ReadProxySettings(OptionsFile);
  Http->SetProxy(Proxy);
  BannerCaption.clear();
  StartBannerDownload();
  TimerUpdate = new QTimer(this);
  TimerUpdate->setSingleShot(true);
  TimerUpdate->setInterval(100);
  connect(TimerUpdate, &QTimer::timeout, this, &TfrmMain::TimerUpdateTimer);
  TimerUpdate->start();
}

void TfrmMain::TimerUpdateTimer() {
  AutomaticCheck = true;
  menuCheckforupdatesClick();
}

void TfrmMain::menuCheckforupdatesClick() {
  menuCheckforupdates->setEnabled(false);
  if (TimerUpdate) TimerUpdate->stop();
  nv::net::TGetRequest req;
  req.Url = UpdateRequestUrl(UpdateRequestTemplate, kProgramVersion, OSVersion, RanToday);
  req.TimeoutMs = kRequestTimeoutMs;
  req.DeadlineMs = kRequestTimeoutMs;
  req.MaxBytes = kMaxReplyBytes;
  if (!nv::net::IsServiceAddress(req.Url)) {
    CheckUpdateTerminate(false);
    return;
  }
  Http->Get(req, [this](const nv::net::TGetResult& r) {
    if (r.Ok) UpdateReply = QString::fromUtf8(r.Body);
    CheckUpdateTerminate(r.Ok);
  });
}

void TfrmMain::CheckUpdateTerminate(bool answered) {
  const QString caption = kApplicationTitle + " - " + lang::Dialog_Update;
  // A failed request is a failure, also when an earlier reply is kept.
  const TUpdateReply r = answered ? ParseUpdateReply(UpdateReply, kProgramVersion) : TUpdateReply{};
  const bool failed = !r.Valid || (r.Newer && !r.Error.isEmpty());
  if (!failed) {
    if (!r.Newer) {
      if (!AutomaticCheck) ShowInformation(lang::Dialog_LasterVer, caption);
      // Nothing newer: an earlier update and its unfinished parts are spent.
      QFile::remove(TUpdateDownload::ProgramFileName(UpdateFolder));
      TUpdateDownload::RemoveParts(UpdateFolder);
      QDir().rmdir(UpdateFolder);
    } else if (Ask(nv::Format(lang::Dialog_NewVer, kApplicationTitle), caption)) {
      TUpdateHost host;
      host.UpdateFolder = UpdateFolder;
      host.Proxy = Proxy;
      host.OpenProductPage = [this] { menuProductPageClick(); };
      if (QuestionHook) host.Ask = QuestionHook;
      TfrmUpdate w(host, this);
      w.ThreadCount = r.ThreadCount;
      w.UpdateUrl = r.Url;
      w.UpdateSize = r.Size;
      w.UpdateSha256 = r.Sha256;
      RunDialog(w);
      if (w.UpdateReady) {
        UpdateReady = true;
        UpdateSource = {r.Url, r.Size, r.ThreadCount, r.Sha256};
      }
    }
    menuCheckforupdates->setEnabled(true);
    AutomaticCheck = false;
    // The reply may ask the program to end: through the normal close.
    if (UpdateReady || r.CloseProgram) QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  if (!AutomaticCheck) {
    // A reply that came but announces an update that cannot be checked is
    // no network error.
    if (r.Valid && r.Newer) ShowError(lang::Messages_UpdateNotVerified.arg(r.Error));
    else ShowError(nv::Format(lang::Dialog_NetworkErr, QStringLiteral("\n\n")));
  }
  if (!FallbackUsed) {
    FallbackUsed = true;
    UpdateRequestTemplate = Hosts.UpdateHost2;
    AutomaticCheck = true;
    menuCheckforupdatesClick();
    return;
  }
  AutomaticCheck = false;
  menuCheckforupdates->setEnabled(true);
}

void TfrmMain::ShowInformation(const QString& text, const QString& caption) {
  if (MessageHook) {
    MessageHook(text);
    return;
  }
  QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, this);
  box.exec();
}

void TfrmMain::StartBannerDownload() {
  nv::net::TGetRequest req;
  req.Url = BannerRequestUrl(Hosts.WebSite, kProgramVersion, OSVersion);
  req.TimeoutMs = kRequestTimeoutMs;
  req.MaxBytes = kMaxReplyBytes;
  req.UserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
  req.Referer = (Hosts.WebSite + "/").toUtf8();
  if (!nv::net::IsServiceAddress(req.Url)) return;
  Http->Get(req, [this](const nv::net::TGetResult& r) {
    if (!r.Ok) return;  // banner failures are silent
    const TBannerReply b = ParseBannerReply(r.Body);
    if (b.NoBanner) return;
    BannerCaption = b.Caption;
    BannerHidden = b.Hidden;
    if (b.Hidden || b.FileName.isEmpty() || DataFolder.isEmpty()) return;
    // A folder of its own: a banner's name never meets the program's files.
    const QString folder = DataFolder + "banner/";
    if (!QDir().mkpath(folder)) return;
    const QString file = folder + b.FileName;
    if (QFile::exists(file)) {
      DownAdImageTerminate(file);
      return;
    }
    nv::net::TGetRequest pic;
    pic.Url = b.PictureUrl;
    pic.TimeoutMs = kRequestTimeoutMs;
    pic.MaxBytes = kMaxBannerBytes;
    Http->Get(pic, [this, file](const nv::net::TGetResult& p) {
      if (p.Ok && nv::SaveFileWhole(file, p.Body)) DownAdImageTerminate(file);
    });
  });
}

void TfrmMain::DownAdImageTerminate(const QString& file) {
  const QImage picture(file);
  if (picture.isNull()) return;
  BannerFile = file;
  // The main window's strip shows it whole; the progress window at its size.
  ImageBanner->setPixmap(
      QPixmap::fromImage(picture.scaled(ImageBanner->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  ImageBanner->setProperty("Tag", file.toLower().contains(".gif") ? 101 : 100);
}

void TfrmMain::OpenWebPage(const QUrl& url) {
  if (!nv::net::IsWebAddress(url)) return;
  if (OpenUrlHook) {
    OpenUrlHook(url);
    return;
  }
  nv::desktop::ShellOpen(url);
}

void TfrmMain::menuProductPageClick() { OpenWebPage(ProductPageUrl(Hosts.WebSite)); }

void TfrmMain::menuHelpcontentClick() { OpenWebPage(HelpContentUrl(Hosts.WebSite)); }

void TfrmMain::StartDownloadedUpdate() {
  if (!UpdateReady) return;
  UpdateReady = false;
  const QString program = TUpdateDownload::ProgramFileName(UpdateFolder);
  // Checked again: the file may have changed since it was downloaded.
  QString err;
  if (!TUpdateDownload::VerifyProgram(program, UpdateSource, &err)) {
    QFile::remove(program);
    ShowError(err + lang::Messages_UpdateNotStarted);
    return;
  }
  if (HubWindow != 0)
    nv::suite::SendMessage(nv::suite::kHubWindowClass, HubWindow, nv::suite::WM_CLOSEWIN, 1, 1, nullptr,
                           2000);
  if (!nv::suite::StartProcess(program, {program, "/SILENT", "/NOCANCEL", "/DIR=" + ProgramFolder}, this, {}))
    ShowError(lang::Messages_UpdateProgramNotStarted + program);
}

}  // namespace zentor
