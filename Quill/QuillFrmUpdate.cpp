// The main window's side of the update check: the timer the options dialog
// arms, the hidden menu item it clicks, and what is done with the reply.
// Everything here runs on the GUI thread (the request runs on its event
// loop).
#include <QAction>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/core/UpdateCheck.h"
#include "Quill/ui/QuillMenus.h"
#include "platform/desktop/shell.h"
#include "platform/suite/site.h"

namespace quill {

void TfrmQuill::CreateUpdateCheck() {
  TimerUpdate = new QTimer(this);
  TimerUpdate->setSingleShot(true);
  TimerUpdate->setInterval(1000);
  TimerUpdate->setProperty("Tag", 0);
  connect(TimerUpdate, &QTimer::timeout, this, &TfrmQuill::TimerUpdateTimer);
  updateCheck_ = new TUpdateCheck(ReadUpdateHosts(state_.SettingsFileName), state_.OSVersion, this);
  connect(updateCheck_, &TUpdateCheck::Finished, this, [this](const TQuillUpdateReply& r, bool secure) {
    Menus->menuCheckforupdates->setEnabled(true);
    TimerUpdate->setProperty("Tag", 0);
    if (!r.Valid) return;  // both hosts failed: nothing is said
    // The download page stays for the home page command.
    Menus->menuHomepage->setToolTip(r.PageHint);
    if (!r.Newer) return;
    if (settings_.AutoUpdateChecked) {
      Prompts().Information(lang::Dialog_FindNewVer);
      menuHomepageClick();
    }
    // Only a verified https reply may end the program, and only through
    // the normal close, which asks about unsaved work.
    if (r.CloseProgram && secure) QTimer::singleShot(0, this, &QWidget::close);
  });
}

void TfrmQuill::TimerUpdateTimer() {
  TimerUpdate->stop();
  TimerUpdate->setProperty("Tag", 1);
  Menus->menuCheckforupdates->trigger();
}

void TfrmQuill::menuCheckforupdatesClick() {
  Menus->menuCheckforupdates->setEnabled(false);
  TimerUpdate->stop();
  updateCheck_->Start();
}

// The help and home pages follow the update check: its host, its download page.
QString TfrmQuill::HelpAddress() const {
  // The fallback host once the update check switched to it.
  const QString host = updateCheck_ ? updateCheck_->CurrentHost() : QString::fromLatin1(kServiceHost);
  return (host + "/help/help.php?id=201").toLower();
}

QString TfrmQuill::HomepageAddress() const {
  const QString stored = Menus->menuHomepage->toolTip();
  // A download page stored by the update check wins, when it is a web address.
  if (stored.startsWith(QLatin1String("https://")) || stored.startsWith(QLatin1String("http://")))
    return stored.toLower();
  return (QString::fromLatin1(nv::suite::kProductSite) + "/mtv.html").toLower();
}

void TfrmQuill::OpenAddress(const QString& address) {
  openedAddress_ = address;
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;  // nowhere to show it
  nv::desktop::ShellOpen(QUrl(address));
}

}  // namespace quill
