// Halvik: the suite's hub.
#include "hub/HomeUnit.h"

#include "platform/suite/messages.h"
#include "platform/suite/startup.h"
#include "platform/suite/terminate.h"
#include "platform/ui/qttranslations.h"
#include "platform/ui/skin.h"
#include "resources/hub/hubpictures.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char** argv) {
  namespace suite = nv::suite;
  // Decided before any window exists: a second hub only wakes the first.
  suite::NamedMutex mutex;
  const bool first = suite::ClaimSingleInstance(
      mutex, suite::ArgumentsOf(argc, argv), suite::kHubWindowClass, 1000, [](suite::WindowHandle running) {
        suite::SendMessage(suite::kHubWindowClass, running, suite::WM_ACTIVATEME, 1, 1);
      });
  if (!first) return 0;

  QApplication app(argc, argv);
  // A kill or the session's end closes the window as its close does.
  suite::TerminateSignals terminate;
  QApplication::setApplicationName(QStringLiteral("Halvik"));
  QApplication::setApplicationDisplayName(QString::fromLatin1(hub::kHubCaption));
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(nv::res::HubPicture(QStringLiteral("ICOimage")))));
  nv::ui::ApplySuiteSkin(app);
  nv::ui::InstallQtTranslations(app);

  int rc;
  {
    hub::TfrmHome frmHome;
    terminate.OnSignal([&frmHome] { frmHome.close(); });
    frmHome.show();
    rc = app.exec();
  }
  mutex.Release();
  return rc;
}
