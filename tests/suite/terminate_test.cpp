// A terminating signal ends a program of the suite as its close does, also
// once the sound device has been opened.
#include "platform/suite/terminate.h"
#include "suite_env.h"
#include "tests/common/tool_process.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>
#include <csignal>

using nv::suite::TerminateSignals;

namespace {

void (*Disposition(int sig))(int) {
  struct sigaction sa {};
  ::sigaction(sig, nullptr, &sa);
  return sa.sa_handler;
}

}  // namespace

// Each signal, with and without the suite's own handling, in a process that
// has played sound: the sound library must take none of them.
TEST(SuiteTerminate, ASignalEndsAProgramThatHasPlayedSound) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
  for (const bool own : {false, true}) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(testing::Message() << "signal " << sig << (own ? " handled" : " default"));
      ToolProcess child;
      child.setProcessEnvironment(env);
      const QStringList args = own ? QStringList{"sound", "close"} : QStringList{"sound"};
      ASSERT_TRUE(child.start(QStringLiteral(SUITE_CHILD), args));
      ASSERT_TRUE(child.waitForReadyRead(20000));
      ASSERT_EQ(child.readLine().trimmed(), QByteArray("sound"));
      ::kill(pid_t(child.processId()), sig);
      ASSERT_TRUE(child.waitForFinished(20000)) << "the signal was swallowed";
      if (own) {
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_EQ(child.readAllStandardOutput().trimmed(), QByteArray("closing"));
      } else {
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
      }
    }
  }
}

// The signals are taken before the window exists and its close is set once
// it does: a signal in between is not lost.
TEST(SuiteTerminate, ASignalBeforeTheHandlerIsKeptAndTheSignalsAreGivenBack) {
  const auto oldTerm = Disposition(SIGTERM);
  const auto oldHup = ::signal(SIGHUP, SIG_IGN);  // as under nohup
  {
    int calls = 0;
    QThread* thread = nullptr;
    TerminateSignals handling;
    ASSERT_TRUE(handling.Active());
    EXPECT_EQ(Disposition(SIGHUP), SIG_IGN);
    EXPECT_NE(Disposition(SIGINT), SIG_DFL);
    ::raise(SIGTERM);
    ::raise(SIGINT);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    handling.OnSignal([&] {
      ++calls;
      thread = QThread::currentThread();
    });
    EXPECT_TRUE(WaitUntil([&] { return calls > 0; }));
    EXPECT_EQ(thread, QThread::currentThread());
    ::raise(SIGTERM);
    EXPECT_TRUE(WaitUntil([&] { return calls > 1; }));
    // A second object cannot take them meanwhile.
    EXPECT_FALSE(TerminateSignals([] {}).Active());
  }
  EXPECT_EQ(Disposition(SIGTERM), oldTerm);
  EXPECT_EQ(Disposition(SIGHUP), SIG_IGN);
  ::signal(SIGHUP, oldHup);
}
