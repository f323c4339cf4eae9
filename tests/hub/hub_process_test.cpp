// The hub's start-up rule between real processes.
#include "platform/suite/messages.h"
#include "platform/suite/mutex.h"
#include "platform/suite/runtime.h"
#include "platform/suite/window.h"
#include "../suite/suite_env.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace suite = nv::suite;

namespace {

class HubProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { IsolatedRuntime(); }
  void TearDown() override {
    for (QProcess* p : procs) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
      }
      delete p;
    }
  }
  // fileLimit: the most descriptors the program may have open (0: as we have).
  QProcess* Start(const QString& exe, const QStringList& args = {}, rlim_t fileLimit = 0) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("NORVANE_RUNTIME_DIR"), IsolatedRuntime());
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (fileLimit)
      p->setChildProcessModifier([fileLimit] {
        const rlimit r{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_NOFILE, &r);
      });
    p->start(exe, args);
    EXPECT_TRUE(p->waitForStarted(20000));
    procs << p;
    return p;
  }
  QProcess* StartHub(const QStringList& args = {}, rlim_t fileLimit = 0) {
    return Start(QStringLiteral(HALVIK_EXE), args, fileLimit);
  }
  // Waits while keeping this process's windows answering.
  static bool Ended(QProcess* p) {
    return WaitUntil([p] { return p->state() == QProcess::NotRunning; }, 30000);
  }
  static bool Serves(QProcess* p) {
    return WaitUntil([p] { return suite::FindWindow(suite::kHubWindowClass) == p->processId(); }, 30000);
  }
  QList<QProcess*> procs;
  QTemporaryDir home;
};

// Opens n connections to the window class cls and keeps them open, sending
// nothing; -1 descriptors are those that could not be opened in time.
std::vector<int> IdleConnections(const QString& cls, int n) {
  const QByteArray path = suite::RuntimePath(cls, QStringLiteral(".sock")).toLocal8Bit();
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
  std::vector<int> fds;
  QDeadlineTimer deadline(60000);
  while (int(fds.size()) < n && !deadline.hasExpired()) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      fds.push_back(fd);
      continue;
    }
    ::close(fd);
    ::usleep(1000);  // a full queue: the hub is busy taking the others
  }
  return fds;
}

}  // namespace

TEST_F(HubProcessTest, SecondStartActivatesTheFirstAndEnds) {
  // This test process is the running hub.
  suite::NamedMutex mutex;
  ASSERT_TRUE(mutex.Create(suite::kHubWindowClass));
  suite::WindowClass window;
  ASSERT_TRUE(window.Register(suite::kHubWindowClass));
  QList<QPair<qint32, qint32>> activations;
  window.SetHandler(suite::WM_ACTIVATEME, [&](const suite::WindowMessage& m) {
    activations << qMakePair(m.wParam, m.lParam);
    return qint64(0);
  });
  QProcess* second = StartHub({QStringLiteral("123")});
  ASSERT_TRUE(Ended(second));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0);
  ASSERT_EQ(activations.size(), 1);
  EXPECT_EQ(activations[0], qMakePair(1, 1));
  EXPECT_EQ(suite::FindWindow(suite::kHubWindowClass), QCoreApplication::applicationPid());
}

TEST_F(HubProcessTest, ReloadWaitsForTheFirstWindowThenOwnsTheLock) {
  suite::NamedMutex mutex;
  ASSERT_TRUE(mutex.Create(suite::kHubWindowClass));
  // A bare listener: it counts the second hub's looks for the window.
  QLocalServer first;
  const QString path = suite::RuntimePath(suite::kHubWindowClass, QStringLiteral(".sock"));
  QLocalServer::removeServer(path);
  ASSERT_TRUE(first.listen(path));
  int looks = 0;
  QObject::connect(&first, &QLocalServer::newConnection, [&] {
    while (QLocalSocket* s = first.nextPendingConnection()) {
      ++looks;
      s->deleteLater();
    }
  });
  QProcess* second = StartHub({QStringLiteral("0"), QStringLiteral("/ReLoad")});
  ASSERT_TRUE(WaitUntil([&] { return looks >= 3; }));
  EXPECT_EQ(second->state(), QProcess::Running);

  // The first window goes away, then the first process lets go of the lock.
  first.close();
  mutex.Release();
  ASSERT_TRUE(Serves(second));
  suite::NamedMutex probe;
  EXPECT_FALSE(probe.Create(suite::kHubWindowClass));
  EXPECT_TRUE(probe.AlreadyExists());

  // The hub ends on 0x86B and the lock is free again.
  EXPECT_TRUE(suite::SendMessage(suite::kHubWindowClass, second->processId(), suite::WM_CLOSEWIN, 1, 1));
  ASSERT_TRUE(Ended(second));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(probe.Create(suite::kHubWindowClass));
}

TEST_F(HubProcessTest, ACrashedHubBlocksNoNewStart) {
  QProcess* first = StartHub();
  ASSERT_TRUE(Serves(first));
  // The running hub refuses what it does not handle.
  EXPECT_FALSE(suite::SendMessage(suite::kHubWindowClass, first->processId(), 0x805, 0, 0));
  ::kill(pid_t(first->processId()), SIGKILL);
  ASSERT_TRUE(Ended(first));
  QProcess* next = StartHub();
  ASSERT_TRUE(Serves(next));
  // A second start beside it opens nothing and ends.
  QProcess* extra = StartHub();
  ASSERT_TRUE(Ended(extra));
  EXPECT_EQ(extra->exitCode(), 0);
  EXPECT_EQ(suite::FindWindow(suite::kHubWindowClass), next->processId());
  QRect r;
  EXPECT_TRUE(suite::GetWindowRect(suite::kHubWindowClass, next->processId(), &r));
  // The frame included.
  EXPECT_GE(r.width(), 786);
  EXPECT_GE(r.height(), 456);
  EXPECT_TRUE(suite::SendMessage(suite::kHubWindowClass, next->processId(), suite::WM_CLOSEWIN, 1, 1));
  ASSERT_TRUE(Ended(next));
  EXPECT_EQ(next->exitCode(), 0);
}

// A flood of connections that send nothing, at a hub that may have only a few
// descriptors: it keeps listening, messages still reach it, and the Quillet
// it started does not take it for gone.
TEST_F(HubProcessTest, FloodOfIdleConnectionsLeavesTheHubListening) {
  QProcess* hub = StartHub({}, 64);
  ASSERT_TRUE(Serves(hub));
  QProcess* quillet = Start(QStringLiteral(QUILLET_EXE), {QString::number(hub->processId())});
  ASSERT_TRUE(
      WaitUntil([&] { return suite::FindWindow(suite::kQuilletWindowClass) == quillet->processId(); }));

  const std::vector<int> flood = IdleConnections(suite::kHubWindowClass, 1100);
  EXPECT_EQ(flood.size(), 1100u);
  EXPECT_TRUE(suite::SendMessage(suite::kHubWindowClass, hub->processId(), suite::WM_ACTIVATEME, 1, 1));
  // Quillet looks for its hub every second; give it a few looks.
  for (int look = 0; look < 3; ++look) {
    QTest::qWait(1000);
    EXPECT_EQ(quillet->state(), QProcess::Running) << "look " << look;
    EXPECT_EQ(suite::FindWindow(suite::kHubWindowClass), hub->processId());
  }
  for (int fd : flood) ::close(fd);
  EXPECT_TRUE(suite::SendMessage(suite::kHubWindowClass, hub->processId(), suite::WM_ACTIVATEME, 1, 1));

  // The hub ends; Quillet, with nothing unsaved, closes after it.
  EXPECT_TRUE(suite::SendMessage(suite::kHubWindowClass, hub->processId(), suite::WM_CLOSEWIN, 1, 1));
  ASSERT_TRUE(Ended(hub));
  ASSERT_TRUE(Ended(quillet));
  EXPECT_EQ(quillet->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(quillet->exitCode(), 0);
}

// A kill or the session's end closes the hub as its close button does.
TEST_F(HubProcessTest, ATerminateSignalClosesItNormally) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    QProcess* hub = StartHub();
    ASSERT_TRUE(Serves(hub));
    ::kill(pid_t(hub->processId()), sig);
    ASSERT_TRUE(Ended(hub));
    EXPECT_EQ(hub->exitStatus(), QProcess::NormalExit) << sig;
    EXPECT_EQ(hub->exitCode(), 0);
  }
}
