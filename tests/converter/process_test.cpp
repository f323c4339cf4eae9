// Zentor as real processes: a second start wakes the first and ends; the
// hub's converter button opens Zentor over the hub, which hides until
// Zentor ends.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <signal.h>

#include "../suite/suite_env.h"
#include "zentor_fixtures.h"
#include "hub/HomeUnit.h"
#include "platform/suite/messages.h"
#include "platform/suite/mutex.h"
#include "platform/suite/window.h"
#include "platform/ui/pngimageview.h"

namespace suite = nv::suite;
using zentortest::WaitFor;

namespace {

const QString kBin = QStringLiteral(NORVANE_BINARY_DIR "/bin/");

// A program folder of its own with the executable, its table and texts.
struct Install {
  QTemporaryDir dir, home, temp;
  QByteArray oldTemp = qgetenv("TMPDIR"), oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME"),
             oldData = qgetenv("XDG_DATA_HOME");
  Install() {
    IsolatedRuntime();
    // Zentor's work folders land here, also when a test ends it with a signal.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    for (const char* f : {"Zentor", "NVVCD_CHS.nvd", "Languages/CHS.lang"}) {
      QDir().mkpath(QFileInfo(dir.path() + "/" + f).path());
      QFile::copy(kBin + f, dir.path() + "/" + f);
    }
    QFile::setPermissions(dir.path() + "/Zentor", QFile::permissions(kBin + "Zentor"));
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    // The online services ask nothing outside this machine (port 9 refuses).
    const QString options = home.path() + "/.config/norvane/Zentor/Options.nvs";
    QDir().mkpath(QFileInfo(options).path());
    QFile f(options);
    if (f.open(QIODevice::WriteOnly))
      f.write(
          "[Online]\nUpdateHost=http://127.0.0.1:9\nUpdateHost2=http://127.0.0.1:9\n"
          "WebSite=http://127.0.0.1:9\nClientHost=http://127.0.0.1:9\n");
  }
  ~Install() {
    qputenv("HOME", oldHome);
    for (auto [name, old] :
         {std::pair{"XDG_CONFIG_HOME", &oldConfig}, std::pair{"XDG_DATA_HOME", &oldData}}) {
      if (old->isEmpty()) qunsetenv(name);
      else qputenv(name, *old);
    }
    if (oldTemp.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", oldTemp);
  }
  void Start(QProcess& p, const QStringList& args) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("HOME", home.path());
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(dir.path() + "/Zentor", args);
  }
};

void Stop(QProcess& p) {
  if (p.state() == QProcess::NotRunning) return;
  p.terminate();
  if (!p.waitForFinished(10000)) p.kill();
  p.waitForFinished(10000);
}

}  // namespace

TEST(ZentorProcess, SecondStartWakesTheRunningInstance) {
  Install in;
  {
    // This test process plays the running instance.
    suite::NamedMutex mutex;
    ASSERT_TRUE(mutex.Create(suite::kConverterWindowClass));
    suite::WindowClass running;
    QList<suite::WindowMessage> got;
    running.SetHandler(suite::WM_ACTIVATEINSTANCE, [&](const suite::WindowMessage& m) {
      got << m;
      return qint64(1);
    });
    ASSERT_TRUE(running.Register(suite::kConverterWindowClass));
    QProcess second;
    in.Start(second, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    const qint64 pid = second.processId();
    ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].wParam, 1);
    EXPECT_EQ(got[0].lParam, 1);
    EXPECT_EQ(got[0].senderPid, pid);
  }
  // Two real instances: the second ends, the first stays and answers.
  QProcess first;
  in.Start(first, {});
  ASSERT_TRUE(WaitFor([&] { return suite::FindWindow(suite::kConverterWindowClass) == first.processId(); }));
  QProcess second;
  in.Start(second, {});
  ASSERT_TRUE(WaitFor([&] { return second.state() == QProcess::NotRunning; }));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  qint64 result = 0;
  EXPECT_TRUE(suite::SendMessage(suite::kConverterWindowClass, first.processId(), suite::WM_ACTIVATEINSTANCE,
                                 1, 1, &result));
  EXPECT_EQ(result, 1);
  Stop(first);
}

TEST(ZentorProcess, TheHubsConverterButtonOpensZentorOverTheHub) {
  Install in;
  hub::TfrmHome home(in.dir.path());
  home.show();
  ASSERT_TRUE(WaitFor(
      [&] { return suite::FindWindow(suite::kHubWindowClass) == QCoreApplication::applicationPid(); }));
  const QRect hubRect = home.frameGeometry();
  emit home.btnVideoConverter->Click();
  qint64 pid = 0;
  ASSERT_TRUE(WaitFor([&] { return (pid = suite::FindWindow(suite::kConverterWindowClass, 500)) != 0; }));
  // The hub hides once Zentor's window is up.
  ASSERT_TRUE(WaitFor([&] { return !home.isVisible(); }));
  QRect own;
  ASSERT_TRUE(WaitFor([&] { return suite::GetWindowRect(suite::kConverterWindowClass, pid, &own, 1000); }));
  EXPECT_EQ(own.left(), std::max(0, hubRect.left()));
  EXPECT_EQ(own.top(), std::max(0, hubRect.top()));
  // Settings go to the user's config folder, never beside the program.
  EXPECT_TRUE(QFileInfo::exists(in.home.path() + "/.config/norvane/Zentor/Options.nvs"));
  EXPECT_FALSE(QFileInfo::exists(in.dir.path() + "/Options.nvs"));
  // When Zentor ends, the hub shows itself again.
  ::kill(pid_t(pid), SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return home.isVisible(); }));
}

// A kill or the session's end closes Zentor as its close button does: a
// normal end, with its work folder gone and its lock free.
TEST(ZentorProcess, ATerminateSignalClosesItAsItsCloseDoes) {
  Install in;
  QProcess z;
  in.Start(z, {});
  ASSERT_TRUE(WaitFor([&] { return suite::FindWindow(suite::kConverterWindowClass) == z.processId(); }));
  const auto work = [&] { return QDir(in.temp.path(), "zentor-*", QDir::NoSort, QDir::Dirs).entryList(); };
  EXPECT_EQ(work().size(), 1) << "a work folder while it runs";
  ::kill(pid_t(z.processId()), SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return z.state() == QProcess::NotRunning; }));
  EXPECT_EQ(z.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(z.exitCode(), 0);
  EXPECT_TRUE(work().isEmpty());
  suite::NamedMutex mutex;
  EXPECT_TRUE(mutex.Create(suite::kConverterWindowClass));
}
