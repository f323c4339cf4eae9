#pragma once
// Zentor's main window for a test: its own settings and documents folders,
// message boxes and the add-file window's error list answered and recorded.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLocalServer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "converter/core/Languages.h"
#include "converter/main/AddFileFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/format.h"
#include "zentor_fixtures.h"

namespace zentortest {

inline const QString kBin = QStringLiteral(NORVANE_BINARY_DIR "/bin/");

inline void Shot(QWidget* w, const QString& name) {
  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR "/screenshots"));
  w->grab().save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/") + name);
}

// Selects the items as the user's clicks would; the last one gets the focus.
inline void Select(zentor::TfrmMain& w, const std::vector<zentor::TTaskNode*>& nodes) {
  QItemSelectionModel* m = w.vsttree->selectionModel();
  m->clearSelection();
  for (zentor::TTaskNode* n : nodes)
    m->select(w.List->IndexOf(n), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  if (!nodes.empty()) m->setCurrentIndex(w.List->IndexOf(nodes.back()), QItemSelectionModel::NoUpdate);
}

// A FIFO with no writer, a listening socket and a device, each named with
// the extension given, and the refusal each is due.
struct NoFiles {
  QTemporaryDir dir;
  QLocalServer server;
  std::vector<std::pair<QString, QString>> cases;
  explicit NoFiles(const QString& ext) {
    const QString fifo = dir.filePath("pipe" + ext), socket = dir.filePath("socket" + ext);
    EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(server.listen(socket));
    cases = {{fifo, nv::Format(zentor::lang::Dialog_NotAFileFifo, {fifo})},
             {"/dev/null", nv::Format(zentor::lang::Dialog_NotAFileDevice, {"/dev/null"})},
             {socket, nv::Format(zentor::lang::Dialog_NotAFileSocket, {socket})}};
  }
};

struct Window {
  QTemporaryDir data, docs;
  std::unique_ptr<zentor::TfrmMain> w;
  QStringList messages;
  // The lists the add-file window showed in its error mode, each answered
  // with OK, and the heading above each.
  QList<QStringList> errorLists;
  QStringList errorHeadings;
  QString errorShot;  // a screenshot of the next error list, when set
  QTimer answer;
  // settings: writes into the settings file before the window starts.
  explicit Window(const QString& programFolder = kBin, const QStringList& args = {},
                  const std::function<void(const QString& optionsFile)>& settings = {}) {
    if (settings) settings(data.path() + "/" + zentor::kOptionsFileName);
    zentor::TZentorStartup s;
    s.Args = args;
    s.ProgramFolder = programFolder;
    s.ConfigFolder = data.path() + "/";
    s.DataFolder = data.path() + "/";
    s.ExecutablePath = kBin + "Zentor";
    s.ServeWindowClass = false;
    s.OnlineServices = false;
    s.DocumentsFolder = docs.path();
    w = std::make_unique<zentor::TfrmMain>(s);
    w->MessageHook = [this](const QString& text) { messages << text; };
    w->show();
    // Runs inside the error list's own event loop.
    QObject::connect(&answer, &QTimer::timeout, [this] {
      zentor::TfrmAddFile* f = w->frmAddFile;
      if (!f || !f->isVisible() || !f->ErrorMode()) return;
      QStringList lines;
      for (int i = 0; i < f->lbxErrFile->count(); ++i) lines << f->lbxErrFile->item(i)->text();
      errorLists << lines;
      errorHeadings << f->llbFile->text();
      if (!errorShot.isEmpty()) Shot(f, errorShot);
      errorShot.clear();
      f->btnOk->click();
    });
    answer.start(20);
  }
  // Waits for the pass that is running (and the ones queued behind it).
  void Wait() {
    ASSERT_TRUE(WaitFor([&] { return !w->AddingFiles(); }, 240000));
    QCoreApplication::processEvents();
  }
  void Add(const QStringList& files) {
    w->AddFiles(files);
    Wait();
  }
};

}  // namespace zentortest
