#pragma once
// Shared helpers of the Quillet window and process tests.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "Quill/QuillFrm.h"
#include "Quill/core/QuillSettings.h"
#include "Quill/ui/QuillPrompts.h"
#include "platform/suite/messages.h"
#include "platform/suite/window.h"
#include "tests/common/wait_for.h"

namespace quilltest {

using nvtest::WaitFor;

inline QString BinFolder() { return QStringLiteral(NORVANE_BINARY_DIR "/bin/"); }

// Dialogs that answer from a script and count what was asked.
struct FakeDialogs : quill::IQuillDialogs {
  int hints = 0, selects = 0;
  bool tick = false;
  QString lastTitle, lastText;
  bool ShowHint(const QString& title, const QString& text) override {
    ++hints;
    lastTitle = title;
    lastText = text;
    return tick;
  }
  quill::TSelectAnswer ShowSelect(const quill::TSelectRequest&) override {
    ++selects;
    return {0, false};
  }
  // The template dialog confirms this template (-1: cancelled).
  int templateChoice = -1, templateDialogs = 0;
  int ChooseTemplate(int, const QString&) override {
    ++templateDialogs;
    return templateChoice;
  }
  // The document file dialogs answer with these names (empty: cancelled).
  QString saveAs, openName, lastFilter, lastName;
  QString GetSaveDocumentName(const QString&, const QString& name, const QString& filter) override {
    lastName = name;
    lastFilter = filter;
    return saveAs;
  }
  QString GetOpenDocumentName(const QString&, const QString& filter) override {
    lastFilter = filter;
    return openName;
  }
};

struct FakePrompts : quill::IQuillPrompts {
  QList<quill::TAnswer> answers;  // handed out in order; No when empty
  QStringList asked, warnings, errors, infos;
  quill::TAnswer Ask(const QString& text, bool) override {
    asked << text;
    return answers.isEmpty() ? quill::TAnswer::No : answers.takeFirst();
  }
  void Warning(const QString& text) override { warnings << text; }
  void Error(const QString& text) override { errors << text; }
  void Information(const QString& text) override { infos << text; }
};

// Open-file dialogs that answer from a script and keep the titles asked.
struct ScriptedFiles : quill::IQuillFiles {
  QList<QStringList> answers;  // handed out in order; nothing chosen when empty
  QStringList titles;
  QStringList OpenFiles(const QString& title, const QString&, const QString&, bool) override {
    titles << title;
    return answers.isEmpty() ? QStringList() : answers.takeFirst();
  }
};

// A hub window served from its own thread, so the window under test can
// send to it synchronously from the test's thread.
class FakeHub {
 public:
  explicit FakeHub(const QRect& rect) : rect_(rect) {
    thread_.start();
    QMetaObject::invokeMethod(
        &anchor_, [this] { Start(); }, Qt::BlockingQueuedConnection);
  }
  ~FakeHub() { Stop(); }
  void Stop() {
    if (!thread_.isRunning()) return;
    QMetaObject::invokeMethod(
        &anchor_,
        [this] {
          delete cls_;
          cls_ = nullptr;
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  bool Registered() const { return registered_; }
  QList<nv::suite::WindowMessage> Messages() {
    QMutexLocker l(&mutex_);
    return messages_;
  }

 private:
  struct Anchor : QObject {};
  void Start() {
    cls_ = new nv::suite::WindowClass();
    auto record = [this](const nv::suite::WindowMessage& m) {
      QMutexLocker l(&mutex_);
      messages_ << m;
      return qint64(1);
    };
    for (int id : {nv::suite::WM_HIDEWIN, nv::suite::WM_SHOWWIN}) cls_->SetHandler(id, record);
    cls_->SetRectProvider([this] { return rect_; });
    registered_ = cls_->Register(nv::suite::kHubWindowClass);
  }
  QRect rect_;
  QThread thread_;
  Anchor anchor_;
  int dummy_ = [this] {
    anchor_.moveToThread(&thread_);
    return 0;
  }();
  nv::suite::WindowClass* cls_ = nullptr;
  bool registered_ = false;
  QMutex mutex_;
  QList<nv::suite::WindowMessage> messages_;
};

// Folders of its own for a window under test: runtime, settings and data,
// and a home with its configuration folder. The open-file dialogs answer
// from `files` when the start-up is given them.
struct WindowEnv {
  QTemporaryDir runtime, data, home;
  FakeDialogs dialogs;
  FakePrompts prompts;
  ScriptedFiles files;
  WindowEnv() {
    qputenv("NORVANE_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
  }
  quill::TQuillStartup Startup(const QStringList& args = {}, bool serve = false) {
    quill::TQuillStartup s;
    s.Args = args;
    s.ProgramFolder = BinFolder();
    s.ConfigFolder = data.path() + "/";
    s.DataFolder = data.path() + "/";
    s.Dialogs = &dialogs;
    s.ServeWindowClass = serve;
    return s;
  }
  quill::TQuillStartup ScriptedStartup() {
    quill::TQuillStartup s = Startup();
    s.Files = &files;
    return s;
  }
};

}  // namespace quilltest
