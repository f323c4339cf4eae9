// The log of the media libraries written to a file with levels.
#include "platform/media/logger.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

using namespace nv;

namespace {

// ReadAll gives an empty array when the file cannot be opened, so a log that was never written
// reads as holding nothing and the contains checks still run.
QByteArray ReadAll(const QString& f) {
  QFile file(f);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only lines logged while the logger is active, and at or above the level set at that moment,
// reach the file. At llError an error passes and info does not; after switching to llDebug a debug
// line passes and a trace line does not.
TEST(Logger, WritesTheLevelsItIsSetTo) {
  QTemporaryDir dir;
  const QString f = dir.filePath(QStringLiteral("log.txt"));
  TFFLogger log;
  log.SetLogFile(f);
  log.SetLogLevel(llError);
  // The file and level are already set, but the logger is not yet active, so this line must stay
  // out of the file.
  av_log(nullptr, AV_LOG_ERROR, "before active\n");
  log.SetActive(true);
  av_log(nullptr, AV_LOG_ERROR, "an error %d\n", 42);
  av_log(nullptr, AV_LOG_INFO, "some info\n");
  // The level is changed while the logger is active and applies from the next call on.
  log.SetLogLevel(llDebug);
  av_log(nullptr, AV_LOG_DEBUG, "a debug line\n");
  av_log(nullptr, AV_LOG_TRACE, "a trace line\n");
  // A piece without a trailing newline is held until a later piece ends the line, so the two
  // warnings become one "[warning] in pieces" line.
  av_log(nullptr, AV_LOG_WARNING, "in ");
  av_log(nullptr, AV_LOG_WARNING, "pieces\n");
  log.SetActive(false);
  av_log(nullptr, AV_LOG_ERROR, "after inactive\n");

  const QByteArray text = ReadAll(f);
  EXPECT_FALSE(text.contains("before active"));
  EXPECT_TRUE(text.contains("[error] an error 42"));
  EXPECT_FALSE(text.contains("some info"));
  EXPECT_TRUE(text.contains("[debug] a debug line"));
  EXPECT_FALSE(text.contains("a trace line"));
  EXPECT_TRUE(text.contains("[warning] in pieces\n"));
  EXPECT_FALSE(text.contains("after inactive"));
  // Three lines are expected: the error, the debug line and the joined warning.
  EXPECT_EQ(text.count('\n'), 3);
}

// The file starts with the UTF-16LE byte order mark FF FE and then holds the header as UTF-16
// units, which is head.size() * 2 bytes. After logging, the mark must still come first, the old
// header must still be there, and the new line must be appended in UTF-16 with a CR LF ending.
TEST(Logger, AppendsAndKeepsTheFileEncoding) {
  QTemporaryDir dir;
  // a file that starts as a UTF-16LE settings file gets UTF-16LE lines
  const QString f = dir.filePath(QStringLiteral("~nv.tmp"));
  QFile file(f);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QString head = QStringLiteral("[Log]\r\nID=,Version: 1\r\n");
  file.write("\xFF\xFE");
  file.write(reinterpret_cast<const char*>(head.utf16()), head.size() * 2);
  file.close();

  TFFLogger log;
  log.SetLogLevel(llInfo);
  log.SetLogFile(f);
  log.SetActive(true);
  // The static Write sends a line without going through av_log; the level and active checks still
  // decide whether it is written.
  TFFLogger::Write(llInfo, QStringLiteral("Stream mapping ünïcode"));
  log.SetActive(false);

  QByteArray raw = ReadAll(f);
  ASSERT_TRUE(raw.startsWith("\xFF\xFE"));
  // (raw.size() - 2) / 2 is the number of UTF-16 units after the two-byte mark.
  QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
  EXPECT_TRUE(text.startsWith(head));
  EXPECT_TRUE(text.contains(QStringLiteral("[info] Stream mapping ünïcode\r\n"))) << text.toStdString();
}

// Both loggers are active at once and each sees every av_log line, filtered by its own level. Four
// threads each log 50 lines, with verbose on even i and error on odd i. DirectConnection runs the
// slot on the logging thread itself, which is why the counters are atomic.
TEST(Logger, SignalsLinesFromOtherThreadsAndSeveralLoggers) {
  QTemporaryDir dir;
  TFFLogger errors, all;
  errors.SetLogLevel(llError);
  errors.SetLogFile(dir.filePath(QStringLiteral("errors.log")));
  all.SetLogLevel(llVerbose);
  all.SetLogFile(dir.filePath(QStringLiteral("all.log")));
  errors.SetActive(true);
  all.SetActive(true);
  std::atomic<int> signalled{0}, badLevel{0};
  QObject::connect(
      &all, &TFFLogger::OnLog, &all,
      [&](int level, const QString& line) {
        ++signalled;
        if ((level != llError && level != llVerbose) || !line.contains(QStringLiteral(" line "))) ++badLevel;
      },
      Qt::DirectConnection);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i)
        av_log(nullptr, i % 2 ? AV_LOG_ERROR : AV_LOG_VERBOSE, "thread %d line %d\n", t, i);
    });
  for (auto& th : threads) th.join();
  errors.SetActive(false);
  all.SetActive(false);

  // 4 threads × 50 lines = 200, and the verbose level of "all" lets every one of them through.
  EXPECT_EQ(signalled.load(), 200);  // emitted on the logging threads
  EXPECT_EQ(badLevel.load(), 0);
  EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("all.log"))).count('\n'), 200);
  const QByteArray e = ReadAll(dir.filePath(QStringLiteral("errors.log")));
  // Only odd i logs an error: 25 per thread × 4 = 100 lines, and no verbose ones.
  EXPECT_EQ(e.count('\n'), 100);
  EXPECT_FALSE(e.contains("[verbose]"));
}

// With no file set, an active logger only emits the signal. A new file takes only the lines logged
// after it is set. A path in a folder that does not exist loses the line without failing, and
// LogFile still reports that path.
TEST(Logger, FileCanChangeAndBeMissing) {
  QTemporaryDir dir;
  TFFLogger log;
  log.SetLogLevel(llInfo);
  log.SetActive(true);  // no file: only the signal
  av_log(nullptr, AV_LOG_INFO, "nowhere\n");
  log.SetLogFile(dir.filePath(QStringLiteral("a.log")));
  av_log(nullptr, AV_LOG_INFO, "to a\n");
  log.SetLogFile(dir.filePath(QStringLiteral("b.log")));
  av_log(nullptr, AV_LOG_INFO, "to b\n");
  log.SetLogFile(dir.filePath(QStringLiteral("no/such/folder/c.log")));
  av_log(nullptr, AV_LOG_INFO, "lost\n");
  EXPECT_EQ(log.LogFile(), dir.filePath(QStringLiteral("no/such/folder/c.log")));
  log.SetActive(false);
  EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("a.log"))).contains("to a"));
  EXPECT_FALSE(ReadAll(dir.filePath(QStringLiteral("a.log"))).contains("to b"));
  EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("b.log"))).contains("to b"));
}

// Each level must survive the trip to the av level and back; llQuiet is checked in one direction
// only.
TEST(Logger, LevelTable) {
  for (TLogLevel l : {llPanic, llFatal, llError, llWarning, llInfo, llVerbose, llDebug, llTrace})
    EXPECT_EQ(LogLevelOfAv(AvLogLevel(l)), l);
  EXPECT_EQ(AvLogLevel(llQuiet), AV_LOG_QUIET);
}

}  // namespace
