// Zentor: one instance per user; a second start wakes the running one and ends.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <exception>

#include "converter/core/Languages.h"
#include "converter/core/ZentorSettings.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/paths.h"
#include "platform/media/encoder.h"
#include "platform/suite/messages.h"
#include "platform/suite/startup.h"
#include "platform/suite/terminate.h"
#include "platform/ui/dialogplace.h"
#include "platform/ui/qttranslations.h"
#include "platform/ui/skin.h"
#include "resources/converter/zentorpictures.h"

namespace {

// Errors are caught at every event: the user is told, the program goes on
// (or closes when the program files are damaged).
class TZentorApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* e) override {
    try {
      return QApplication::notify(receiver, e);
    } catch (const std::exception& ex) {
      Report(QString::fromLocal8Bit(ex.what()));
    } catch (...) {
      Report(zentor::lang::Messages_UnknownError);
    }
    return false;
  }

 private:
  void Report(const QString& message) {
    bool close = false;
    const QString text = zentor::ExceptionText(message, false, &close);
    QMessageBox box(QMessageBox::Critical, zentor::kApplicationTitle + " - Error", text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    if (close)
      for (QWidget* w : topLevelWidgets())
        if (qobject_cast<zentor::TfrmMain*>(w)) w->close();
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace nv::suite;
  const QStringList args = ArgumentsOf(argc, argv);
  NamedMutex mutex;
  const bool first = ClaimSingleInstance(mutex, args, kConverterWindowClass, 1000, [](WindowHandle running) {
    if (running != 0) SendMessage(kConverterWindowClass, running, WM_ACTIVATEINSTANCE, 1, 1);
  });
  if (!first) return 0;

  TZentorApplication app(argc, argv);
  // A kill or the session's end closes the window as its close does. Taken
  // now, before anything (the sound library) might take them.
  TerminateSignals terminate;
  QApplication::setApplicationName(zentor::kApplicationTitle);
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(nv::res::ZentorPicture("ICOimage"))));
  nv::ui::ApplySuiteSkin(app);
  nv::ui::InstallQtTranslations(app);
  // Every dialog is placed by its frame, caption bar included.
  nv::ui::InstallDialogPlacement(app);

  zentor::TZentorStartup startup;
  startup.Args = args.mid(1);
  startup.ProgramFolder = nv::ProgramFolder();
  const nv::UserFolders folders = nv::MakeUserFolders(QString::fromLatin1(zentor::kProgramName));
  startup.ConfigFolder = folders.Config;
  startup.DataFolder = folders.Data;
  startup.FolderProblem = folders.Problem;
  // Half-written outputs of a run that was killed.
  nv::TFFEncoder::RemoveLeftoverOutputs();
  startup.ExecutablePath = QCoreApplication::applicationFilePath();
  int rc = 0;
  {
    zentor::TfrmMain window(startup);
    terminate.OnSignal([&window] { window.Terminate(); });
    window.show();
    rc = app.exec();
  }
  mutex.Release();
  return rc;
}
