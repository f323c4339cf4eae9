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

#include <gtest/gtest.h>
#include <signal.h>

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
  QProcess* StartHub(const QStringList& args = {}) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("NORVANE_RUNTIME_DIR"), IsolatedRuntime());
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(HALVIK_EXE), args);
    EXPECT_TRUE(p->waitForStarted(20000));
    procs << p;
    return p;
  }
  // Waits while keeping this process's windows answering.
  static bool Ended(QProcess* p) {
    return WaitUntil([p] { return p->state() == QProcess::NotRunning; }, 30000);
  }
  static bool Serves(QProcess* p) {
    return WaitUntil([p] { return suite::FindWindow(suite::kHubWindowClass) == p->processId(); }, 30000);
  }
  QList<QProcess*> procs;
};

} // namespace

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
