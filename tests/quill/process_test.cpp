// Quillet as real processes: the single instance, the hand-over of a
// document to the running instance, "/ReLoad", the hub watch and starts after
// a crash.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <signal.h>

#include "platform/suite/messages.h"
#include "platform/suite/mutex.h"
#include "platform/suite/window.h"
#include "Quill/document/AutoSave.h"
#include "Quill/document/Document.h"
#include "Quill/ui/ListTrees.h"
#include "Quill/ui/SlideArea.h"
#include "platform/base/ini.h"
#include "platform/storage/compound.h"
#include "quill_test_util.h"

using namespace quilltest;
namespace suite = nv::suite;

namespace {

// A program folder of its own, a home with its XDG folders, and a private
// runtime folder.
struct Install {
  QTemporaryDir dir, runtime, home;
  QString exe;
  QString tmp;  // the system temporary folder of the starts, when set
  Install() {
    exe = dir.path() + "/Quillet";
    QFile::copy(BinFolder() + "Quillet", exe);
    QFile::setPermissions(exe, QFile::permissions(BinFolder() + "Quillet"));
    QDir().mkpath(dir.path() + "/Languages");
    QFile::copy(BinFolder() + "Languages/Quill_CHS.lang", dir.path() + "/Languages/Quill_CHS.lang");
    qputenv("NORVANE_RUNTIME_DIR", runtime.path().toLocal8Bit());
  }
  void Start(QProcess& p, const QStringList& args, bool withHome = true) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("NORVANE_RUNTIME_DIR", runtime.path());
    e.insert("QT_QPA_PLATFORM", "offscreen");
    if (!tmp.isEmpty()) e.insert("TMPDIR", tmp);
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) e.remove(v);
    if (withHome) {
      e.insert("HOME", home.path());
      e.insert("XDG_CONFIG_HOME", home.path() + "/config");
      e.insert("XDG_DATA_HOME", home.path() + "/data");
    }
    p.setProcessEnvironment(e);
    if (withHome) p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(exe, args);
  }
};

bool Ended(QProcess& p, int ms = 30000) {
  return WaitFor([&] { return p.state() == QProcess::NotRunning; }, ms);
}

void Stop(QProcess& p) {
  if (p.state() == QProcess::NotRunning) return;
  p.terminate();
  if (!p.waitForFinished(10000)) p.kill();
  p.waitForFinished(10000);
}

}  // namespace

TEST(QuillProcess, SecondStartHandsItsDocumentToTheRunningInstance) {
  Install in;
  ASSERT_TRUE(QFileInfo::exists(in.exe));
  // This test process plays the running instance.
  suite::NamedMutex mutex;
  ASSERT_TRUE(mutex.Create(suite::kQuilletWindowClass));
  suite::WindowClass running;
  QList<suite::WindowMessage> got;
  for (int id : {suite::WM_ACTIVATEINSTANCE, suite::WM_OPENDOCUMENT})
    running.SetHandler(id, [&](const suite::WindowMessage& m) {
      got << m;
      return qint64(1);
    });
  ASSERT_TRUE(running.Register(suite::kQuilletWindowClass));

  const QString doc = in.home.path() + QString::fromUtf8("/相册 one.pad");
  struct Case {
    QStringList args;
    int messages;
  } cases[] = {{{doc}, 2}, {{}, 1}};
  for (const Case& c : cases) {
    got.clear();
    QProcess second;
    in.Start(second, c.args);
    ASSERT_TRUE(second.waitForStarted(10000));
    const qint64 pid = second.processId();
    ASSERT_TRUE(Ended(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_EQ(got.size(), c.messages);
    EXPECT_EQ(got[0].msg, suite::WM_ACTIVATEINSTANCE);
    EXPECT_EQ(got[0].wParam, 1);
    EXPECT_EQ(got[0].lParam, 1);
    EXPECT_EQ(got[0].senderPid, pid);
    if (c.messages == 2) {
      EXPECT_EQ(got[1].msg, suite::WM_OPENDOCUMENT);
      EXPECT_EQ(got[1].text, doc);
    }
  }
  // No settings were written by the second starts.
  EXPECT_FALSE(QFileInfo::exists(in.dir.path() + "/Settings.nvs"));
}

TEST(QuillProcess, RunningInstanceTakesTheDocumentAndReloadWaits) {
  Install in;
  QProcess first;
  in.Start(first, {});
  ASSERT_TRUE(WaitFor([&] { return suite::FindWindow(suite::kQuilletWindowClass) == first.processId(); }));
  // Settings and data in the XDG folders, nothing beside the program.
  EXPECT_TRUE(QFileInfo::exists(in.home.path() + "/config/norvane/Quillet/Settings.nvs"));
  EXPECT_TRUE(QFileInfo(in.home.path() + "/data/norvane/Quillet/Temp").isDir());
  EXPECT_EQ(QDir(in.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList({"Languages", "Quillet"}));

  const QString doc = in.home.path() + "/album.pad";
  ASSERT_TRUE(quill::SaveProjectDocument({}, doc, false, in.home.path() + "/pack").Ok);  // an empty document
  QProcess second;
  in.Start(second, {doc});
  ASSERT_TRUE(Ended(second));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  // The running instance accepts an existing document and refuses a missing one.
  qint64 result = -1;
  ASSERT_TRUE(suite::SendMessageText(suite::kQuilletWindowClass, first.processId(), suite::WM_OPENDOCUMENT, 0,
                                     0, doc, &result));
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(suite::SendMessageText(suite::kQuilletWindowClass, first.processId(), suite::WM_OPENDOCUMENT, 0,
                                     0, doc + ".gone", &result));
  EXPECT_EQ(result, 0);

  // "/ReLoad": the new one waits for the old window to go, then starts.
  QProcess reload;
  in.Start(reload, {"4242", "/ReLoad"});
  ASSERT_TRUE(reload.waitForStarted(10000));
  Stop(first);
  ASSERT_TRUE(WaitFor([&] { return suite::FindWindow(suite::kQuilletWindowClass) == reload.processId(); }));
  EXPECT_EQ(reload.state(), QProcess::Running);
  Stop(reload);
}

TEST(QuillProcess, EndsWhenTheHubThatStartedItGoes) {
  Install in;
  suite::WindowClass hub;
  QList<suite::WindowMessage> got;
  for (int id : {suite::WM_HIDEWIN, suite::WM_SHOWWIN})
    hub.SetHandler(id, [&](const suite::WindowMessage& m) {
      got << m;
      return qint64(1);
    });
  hub.SetRectProvider([] { return QRect(100, 50, 786, 456); });
  ASSERT_TRUE(hub.Register(suite::kHubWindowClass));

  QProcess q;
  in.Start(q, {QString::number(QCoreApplication::applicationPid())});
  ASSERT_TRUE(WaitFor([&] { return !got.isEmpty(); }));
  EXPECT_EQ(got[0].msg, suite::WM_HIDEWIN);
  EXPECT_EQ(got[0].senderPid, q.processId());
  hub.Unregister();
  ASSERT_TRUE(Ended(q));
  EXPECT_EQ(q.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(q.exitCode(), 0);
}

TEST(QuillProcess, OpensOverTheRealHub) {
  const QString halvik = BinFolder() + "Halvik";
  if (!QFileInfo::exists(halvik)) GTEST_SKIP() << "the hub is not built";
  Install in;
  QProcess hub;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("NORVANE_RUNTIME_DIR", in.runtime.path());
  e.insert("QT_QPA_PLATFORM", "offscreen");
  hub.setProcessEnvironment(e);
  hub.start(halvik, {});
  ASSERT_TRUE(hub.waitForStarted(10000));
  ASSERT_TRUE(WaitFor([&] { return suite::FindWindow(suite::kHubWindowClass) == hub.processId(); }));
  QRect hubRect;
  ASSERT_TRUE(suite::GetWindowRect(suite::kHubWindowClass, hub.processId(), &hubRect));

  // Started the way the hub starts it: the hub's handle as first argument.
  QProcess q;
  in.Start(q, {QString::number(hub.processId())});
  ASSERT_TRUE(q.waitForStarted(10000));
  ASSERT_TRUE(WaitFor([&] { return suite::FindWindow(suite::kQuilletWindowClass) == q.processId(); }));
  QRect own;
  ASSERT_TRUE(WaitFor([&] {
    return suite::GetWindowRect(suite::kQuilletWindowClass, q.processId(), &own) && own.width() > 0;
  }));
  EXPECT_EQ(own.left(), std::max(0, hubRect.left() + (hubRect.width() - own.width()) / 2));
  EXPECT_EQ(own.top(), std::max(0, hubRect.top() + (hubRect.height() - own.height()) / 2));
  // The hub goes: Quillet follows on its own.
  Stop(hub);
  ASSERT_TRUE(Ended(q));
  EXPECT_EQ(q.exitCode(), 0);
}

TEST(QuillProcess, WithoutAHomeItRunsAndSaysSettingsWillNotBeKept) {
  Install in;
  QProcess q;
  in.Start(q, {}, false);
  ASSERT_TRUE(WaitFor([&] { return suite::FindWindow(suite::kQuilletWindowClass) == q.processId(); }));
  Stop(q);
  const QString err = QString::fromLocal8Bit(q.readAllStandardError());
  EXPECT_EQ(err.count("settings will not be kept"), 1) << err.toStdString();
  EXPECT_EQ(QDir(in.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList({"Languages", "Quillet"}));
}

// A complete document opened, a run started, the program killed, and again:
// each start keeps the pictures the automatic files name, and the third
// restores the slides without a word.
TEST(QuillProcess, TwoCrashesInARowKeepTheCompleteDocumentsPictures) {
  Install in;
  QTemporaryDir tmp;
  in.tmp = tmp.path();
  const QString data = in.home.path() + "/data/norvane/Quillet/";
  const QString config = in.home.path() + "/config/norvane/Quillet/";
  // B.padx as the program saves it; afterwards only the document holds the pictures.
  const QString media = in.home.path() + "/media/";
  QDir().mkpath(media);
  quill::TDocumentContent saved;
  for (const char* name : {"pic1.png", "pic2.png"}) {
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    ASSERT_TRUE(img.save(media + name));
    saved.Pictures << quill::NewSlideRec(media + name, QString());
    saved.Pictures.last().Id = quill::kPictureIdPrefix + QString::number(saved.Pictures.size());
  }
  const QString padx = in.home.path() + "/B.padx";
  ASSERT_TRUE(quill::SaveProjectDocument(saved, padx, true, in.home.path() + "/pack").Ok);
  ASSERT_TRUE(QDir(media).removeRecursively());

  // Started with the document: it is unpacked into the instance's work folder.
  QProcess first;
  in.Start(first, {padx});
  ASSERT_TRUE(
      WaitFor([&] { return nv::suite::FindWindow(nv::suite::kQuilletWindowClass) == first.processId(); }));
  QString error;
  const auto doc = nv::storage::CompoundReader::Open(padx, &error);
  ASSERT_TRUE(doc) << error.toStdString();
  QString unpacked;
  ASSERT_TRUE(WaitFor([&] {
    QDirIterator it(tmp.path(), {"image.lif"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    if (!it.hasNext()) return false;
    unpacked = QFileInfo(it.next()).path() + "/";
    for (const nv::storage::CompoundEntry& e : doc->Entries())
      if (QFileInfo(unpacked + e.Name).size() != e.Size) return false;
    return true;
  }));
  // A run starts (it saves the lists the window shows) and the program is killed.
  quill::TListReadContext cx;
  cx.LoadMode = 1;
  const quill::TListReadResult shown = quill::ReadListFile(unpacked + quill::kImageListName, cx);
  ASSERT_EQ(shown.Items.size(), 2) << shown.Error.toStdString();
  first.kill();
  ASSERT_TRUE(Ended(first));
  quill::TDocumentContent run;
  run.Pictures = shown.Items;
  run.Album = shown.Album;
  quill::TAutoSaveList::Start(run, data);
  quill::TAutoSaveList::WaitAll();
  nv::IniFileDirect settings(config + quill::kSettingsFileName);
  settings.WriteString(quill::kOptionsSection, "NonNormalExit", "1");
  settings.WriteString(quill::kOptionsSection, "LastFileName", padx);

  // The next start restores them and is killed too; the pictures stay.
  QProcess second;
  in.Start(second, {});
  ASSERT_TRUE(
      WaitFor([&] { return nv::suite::FindWindow(nv::suite::kQuilletWindowClass) == second.processId(); }));
  for (const quill::TMyRec& r : run.Pictures)
    EXPECT_TRUE(QFileInfo(r.OriginalImageFileName).isFile()) << r.OriginalImageFileName.toStdString();
  second.kill();
  ASSERT_TRUE(Ended(second));
  ASSERT_TRUE(QFileInfo::exists(data + "Temp/Last.pad"));

  // The third start, here, restores the slides.
  const QByteArray savedTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", tmp.path().toLocal8Bit());
  {
    FakeDialogs dialogs;
    FakePrompts prompts;
    quill::TQuillStartup s;
    s.ProgramFolder = BinFolder();
    s.ConfigFolder = config;
    s.DataFolder = data;
    s.Dialogs = &dialogs;
    s.ServeWindowClass = false;
    quill::TfrmQuill w(s);
    w.SetPrompts(&prompts);
    w.FormActivate();
    EXPECT_EQ(w.LastRestoreAction(), quill::TRestoreAction::RestoreLastPad);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    QTreeWidget* tree = w.PanelList->vsttree;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      const QString f = quill::NodeData(tree->topLevelItem(i))->OriginalImageFileName;
      EXPECT_TRUE(QFileInfo(f).isFile()) << f.toStdString();
      EXPECT_TRUE(f.startsWith(w.State().WorkBaseFolder)) << f.toStdString();
    }
    EXPECT_EQ(w.State().DocumentFileName, padx);
    w.close();
  }
  savedTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTmp);
  // A normal close leaves no work folder behind.
  EXPECT_TRUE(QDir(tmp.path()).entryList({"quillet-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// A kill or the session's end closes Quillet without a question: a normal
// end, and with nothing to restore, no work folder left behind.
TEST(QuillProcess, ATerminateSignalClosesItNormally) {
  Install in;
  QTemporaryDir tmp;
  in.tmp = tmp.path();
  QProcess q;
  in.Start(q, {});
  ASSERT_TRUE(WaitFor([&] { return suite::FindWindow(suite::kQuilletWindowClass) == q.processId(); }));
  ::kill(pid_t(q.processId()), SIGTERM);
  ASSERT_TRUE(Ended(q));
  EXPECT_EQ(q.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(q.exitCode(), 0);
  EXPECT_TRUE(QDir(tmp.path()).entryList({"quillet-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}
