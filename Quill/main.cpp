// Quillet: one instance per user; a second start hands its document to the
// running one and ends.
#include <QApplication>
#include <QIcon>

#include "Quill/ui/QuillFonts.h"
#include "Quill/QuillFrm.h"
#include "platform/base/paths.h"
#include "platform/media/encoder.h"
#include "platform/suite/messages.h"
#include "platform/suite/startup.h"
#include "platform/suite/terminate.h"
#include "platform/suite/window.h"
#include "platform/ui/dialogplace.h"
#include "platform/ui/qttranslations.h"
#include "platform/ui/skin.h"
#include "resources/quill/quillpictures.h"

int main(int argc, char** argv) {
  using namespace nv::suite;
  const QStringList args = ArgumentsOf(argc, argv);
  NamedMutex mutex;
  const bool first =
      ClaimSingleInstance(mutex, args, kQuilletWindowClass, 1500, [&args](WindowHandle running) {
        if (running == 0) return;
        SendMessage(kQuilletWindowClass, running, WM_ACTIVATEINSTANCE, 1, 1);
        if (args.size() >= 2)
          SendMessageText(kQuilletWindowClass, running, WM_OPENDOCUMENT, 0, 0, args.at(1));
      });
  if (!first) return 0;

  quill::UseFontAliases(nv::ProgramFolder());
  QApplication app(argc, argv);
  // A kill or the session's end closes the window as its close does. Taken
  // now, before anything (the sound library) might take them.
  TerminateSignals terminate;
  QApplication::setApplicationName(QString::fromLatin1(quill::kApplicationTitle));
  // The launcher entry and the window belong to the desktop file the program registers.
  QGuiApplication::setDesktopFileName(QStringLiteral("norvane-quillet"));
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(nv::res::QuillPicture("ICOimage"))));
  nv::ui::ApplySuiteSkin(app);
  nv::ui::InstallQtTranslations(app);
  // Every dialog is placed by its frame, caption bar included.
  nv::ui::InstallDialogPlacement(app);

  quill::TQuillStartup startup;
  startup.Args = args.mid(1);
  startup.ProgramFolder = nv::ProgramFolder();
  const nv::UserFolders folders = nv::MakeUserFolders(QStringLiteral("Quillet"));
  startup.ConfigFolder = folders.Config;
  startup.DataFolder = folders.Data;
  startup.FolderProblem = folders.Problem;
  // Half-written outputs of a run that was killed.
  nv::TFFEncoder::RemoveLeftoverOutputs();
  int rc = 0;
  {
    quill::TfrmQuill window(startup);
    terminate.OnSignal([&window] { window.Terminate(); });
    window.show();
    window.activateWindow();
    rc = app.exec();
  }
  mutex.Release();
  return rc;
}
