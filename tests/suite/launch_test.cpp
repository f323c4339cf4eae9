/*
 * Tests StartProcess by launching the suite_child program in its report mode: the child writes its
 * arguments, current folder, session and extra descriptors to a report file, then waits for a
 * ".gate" file before it exits. Most tests wait for the report, check it, and open the gate to let
 * the child end, then watch whether the end callback runs and on which thread. Cases cover a
 * program path with blanks, a missing or non-executable program, a named mutex held at launch, a
 * receiver destroyed before the end, and SIGCHLD set to be ignored.
 */
#include "platform/suite/launch.h"
#include "platform/suite/mutex.h"
#include "suite_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

using namespace nv::suite;

namespace {

// The child writes the report to FILE.tmp and renames it, so once the file exists it is complete;
// an unreadable file gives an empty list, and the final newline leaves an empty last element.
QStringList ReadReport(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLocal8Bit(f.readAll()).split(u'\n');
}

// Only the file's existence matters: the child polls for it every 20 ms, up to 3000 times, and
// exits as soon as it appears.
void OpenGate(const QString& report) {
  QFile g(report + QStringLiteral(".gate"));
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(SuiteLaunch, ArgumentVectorFolderSessionAndEnd) {
  QTemporaryDir dir;
  const QString program = dir.path() + QStringLiteral("/a folder with blanks/child prog");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(program).path()));
  ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_CHILD), program));
  const QString report = dir.path() + QStringLiteral("/report");
  QObject receiver;
  int ended = 0;
  bool onReceiverThread = false;
  qint64 pid = 0;
  // Arguments pass untouched: blanks, quotes and shell characters are plain text.
  const QStringList args{program, QStringLiteral("report"), report, QStringLiteral("a \"b\" $HOME;`x`")};
  ASSERT_TRUE(StartProcess(
      program, args, &receiver,
      [&] {
        ++ended;
        onReceiverThread = QThread::currentThread() == receiver.thread();
      },
      &pid));
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(report); }));
  const QStringList lines = ReadReport(report);
  // The report holds argv[0], "report", the file, the odd argument, then the cwd, sid/pid and
  // extrafds lines, so seven lines at least.
  ASSERT_GE(lines.size(), 7);
  EXPECT_EQ(lines[0], program);
  EXPECT_EQ(lines[3], QStringLiteral("a \"b\" $HOME;`x`"));
  // The child starts in the test's own current folder, not in the program's folder.
  EXPECT_EQ(lines[4], QStringLiteral("cwd=") + QDir::currentPath());
  // Its own session, so it outlives us and our terminal's signals.
  EXPECT_EQ(lines[5], QStringLiteral("sid=%1 pid=%1").arg(pid));
  // The child counts open descriptors from 3 to 255; none may leak from this process.
  EXPECT_EQ(lines[6], QStringLiteral("extrafds=0"));
  // No end yet: the child is still blocked waiting for the gate.
  EXPECT_EQ(ended, 0);
  OpenGate(report);
  ASSERT_TRUE(WaitUntil([&] { return ended == 1; }));
  EXPECT_TRUE(onReceiverThread);
}

TEST(SuiteLaunch, MissingProgramStartsNothing) {
  QTemporaryDir dir;
  QObject receiver;
  int ended = 0;
  const QString missing = dir.path() + QStringLiteral("/Dormex");
  EXPECT_FALSE(StartProcess(missing, {missing, QStringLiteral("1")}, &receiver, [&] { ++ended; }));
  QFile notExecutable(dir.path() + QStringLiteral("/plain"));
  ASSERT_TRUE(notExecutable.open(QIODevice::WriteOnly));
  notExecutable.write("#!/bin/sh\necho hi\n");
  notExecutable.close();
  EXPECT_FALSE(StartProcess(notExecutable.fileName(), {}, &receiver, [&] { ++ended; }));
  // Lets any queued end call run, so a wrongly posted one would show up in ended.
  QCoreApplication::processEvents();
  EXPECT_EQ(ended, 0);
}

TEST(SuiteLaunch, StartedProgramDoesNotInheritTheLock) {
  // Keeps the mutex lock file in this binary's private temporary runtime folder.
  IsolatedRuntime();
  QTemporaryDir dir;
  const QString report = dir.path() + QStringLiteral("/report");
  const QString name = QStringLiteral("NvInherit_Class");
  auto owner = std::make_unique<NamedMutex>();
  ASSERT_TRUE(owner->Create(name));
  int ended = 0;
  QObject receiver;
  ASSERT_TRUE(StartProcess(QStringLiteral(SUITE_CHILD),
                           {QStringLiteral("suite_child"), QStringLiteral("report"), report}, &receiver,
                           [&] { ++ended; }));
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(report); }));
  // The new Create succeeds only if the running child did not inherit and keep the lock.
  owner.reset();  // the child still runs
  NamedMutex next;
  EXPECT_TRUE(next.Create(name));
  OpenGate(report);
  ASSERT_TRUE(WaitUntil([&] { return ended == 1; }));
}

TEST(SuiteLaunch, ReceiverGoneBeforeTheEnd) {
  QTemporaryDir dir;
  const QString report = dir.path() + QStringLiteral("/report");
  int ended = 0;
  qint64 pid = 0;
  {
    QObject receiver;
    ASSERT_TRUE(StartProcess(
        QStringLiteral(SUITE_CHILD), {QStringLiteral("x"), QStringLiteral("report"), report}, &receiver,
        [&] { ++ended; }, &pid));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(report); }));
  }
  OpenGate(report);
  // The process is reaped by its wait thread; the call to the gone receiver is not made.
  ASSERT_TRUE(WaitUntil([&] { return ::kill(pid_t(pid), 0) != 0; }));
  // The queued call runs after events posted before it, so a misdirected end call would already
  // have bumped ended.
  QObject witness;
  int later = 0;
  QMetaObject::invokeMethod(
      &witness, [&] { ++later; }, Qt::QueuedConnection);
  ASSERT_TRUE(WaitUntil([&] { return later == 1; }));
  EXPECT_EQ(ended, 0);
}

TEST(SuiteLaunch, EndIsSeenAlsoWhenChildSignalsWereIgnoredByOurStarter) {
  // A launcher may hand us "ignore SIGCHLD", which would reap the child behind the wait.
  struct sigaction saved {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &saved), 0);
  QTemporaryDir dir;
  const QString report = dir.path() + QStringLiteral("/report");
  QObject receiver;
  int ended = 0;
  const bool started =
      StartProcess(QStringLiteral(SUITE_CHILD), {QStringLiteral("x"), QStringLiteral("report"), report},
                   &receiver, [&] { ++ended; });
  EXPECT_TRUE(started);
  if (started) {
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(report); }));
    OpenGate(report);
    EXPECT_TRUE(WaitUntil([&] { return ended == 1; }));
  }
  ::sigaction(SIGCHLD, &saved, nullptr);
}
