/*
 * Converts between logger levels and libavutil levels, and routes libavutil's log output to every
 * live TFFLogger through one process-wide callback. The callback joins the pieces libavutil emits
 * into whole lines per thread, stamps each with time and level name, and hands it to each active
 * logger whose level admits it. Each logger appends to its own file, opened only while active, in
 * UTF-16LE or UTF-8 depending on how the file begins, and emits OnLog for listeners. Logger state
 * is guarded by the hub's recursive mutex, so a thread that already holds it, such as a slot
 * connected directly to OnLog that calls a getter, can take it again.
 */
#include "platform/media/logger.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QDateTime>
#include <QFile>
#include <QVector>
#include <cstdio>
#include <mutex>
#include <string>

namespace nv {

int AvLogLevel(TLogLevel level) {
  switch (level) {
    case llQuiet: return AV_LOG_QUIET;
    case llPanic: return AV_LOG_PANIC;
    case llFatal: return AV_LOG_FATAL;
    case llError: return AV_LOG_ERROR;
    case llWarning: return AV_LOG_WARNING;
    case llInfo: return AV_LOG_INFO;
    case llVerbose: return AV_LOG_VERBOSE;
    case llDebug: return AV_LOG_DEBUG;
    case llTrace: return AV_LOG_TRACE;
  }
  // Reached only for a value outside the enum.
  return AV_LOG_INFO;
}

TLogLevel LogLevelOfAv(int avLevel) {
  // libavutil levels grow with verbosity, so each test is a threshold: level 20 is above
  // AV_LOG_ERROR (16) and at most AV_LOG_WARNING (24), so it maps to llWarning.
  if (avLevel <= AV_LOG_PANIC) return llPanic;
  if (avLevel <= AV_LOG_FATAL) return llFatal;
  if (avLevel <= AV_LOG_ERROR) return llError;
  if (avLevel <= AV_LOG_WARNING) return llWarning;
  if (avLevel <= AV_LOG_INFO) return llInfo;
  if (avLevel <= AV_LOG_VERBOSE) return llVerbose;
  if (avLevel <= AV_LOG_DEBUG) return llDebug;
  return llTrace;
}

QString LogLevelName(TLogLevel level) {
  static const char* names[] = {"quiet", "panic",   "fatal", "error", "warning",
                                "info",  "verbose", "debug", "trace"};
  int i = int(level);
  // The names follow the enum order; any other index gives "?".
  return QString::fromLatin1(i >= 0 && i < 9 ? names[i] : "?");
}

// The one FFmpeg log callback of the process, fanning out to the loggers.
struct TLoggerHub {
  std::recursive_mutex Lock;
  QVector<TFFLogger*> Loggers;

  static TLoggerHub& Get() {
    static TLoggerHub* hub = new TLoggerHub;  // outlives every logger and thread
    return *hub;
  }

  static void Callback(void* avcl, int level, const char* fmt, va_list vl) {
    // Levels beyond trace are clamped to trace; AV_LOG_QUIET is negative and passes through
    // unchanged.
    if (level > AV_LOG_TRACE && level != AV_LOG_QUIET) level = AV_LOG_TRACE;
    TLoggerHub& hub = Get();
    {
      std::lock_guard<std::recursive_mutex> g(hub.Lock);
      if (hub.Loggers.isEmpty()) {
        // With no logger registered, output goes where libavutil would send it by default.
        av_log_default_callback(avcl, level, fmt, vl);
        return;
      }
    }
    // FFmpeg hands a line over in pieces; collect them per thread.
    thread_local int printPrefix = 1;
    thread_local std::string pending;
    thread_local int pendingLevel = AV_LOG_QUIET;
    char buf[1024];
    va_list copy;
    va_copy(copy, vl);
    int n = av_log_format_line2(avcl, level, fmt, copy, buf, sizeof buf, &printPrefix);
    va_end(copy);
    if (n < 0) return;
    // A line takes the most severe (lowest) level among its pieces: a warning piece followed by an
    // info piece that ends the line is dispatched as a warning.
    if (pending.empty() || level < pendingLevel) pendingLevel = level;
    pending += buf;
    size_t pos;
    while ((pos = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, pos);
      pending.erase(0, pos + 1);
      while (!line.empty() && line.back() == '\r') line.pop_back();
      // Carriage returns are trimmed and empty lines are dropped.
      if (!line.empty()) hub.Dispatch(pendingLevel, line);
    }
    if (pending.size() > 8192) {  // a line that never ends
      // The overlong text goes out as one line without waiting for its '\n'.
      hub.Dispatch(pendingLevel, pending);
      pending.clear();
    }
  }

  static QString Line(TLogLevel level, const QString& text) {
    return QString::fromLatin1("%1 [%2] %3")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
             LogLevelName(level), text);
  }

  void Dispatch(int avLevel, const std::string& text) {
    // Formatting happens before the lock is taken. A logger receives the line only if it is
    // active, not quiet, and the line's level is no more verbose than the logger's.
    TLogLevel lv = LogLevelOfAv(avLevel);
    QString line = Line(lv, QString::fromUtf8(text.data(), int(text.size())));
    QByteArray utf8 = line.toUtf8();
    std::lock_guard<std::recursive_mutex> g(Lock);
    for (TFFLogger* l : Loggers)
      if (l->FActive && avLevel <= AvLogLevel(l->FLevel) && l->FLevel != llQuiet) l->Deliver(lv, line, utf8);
  }

  void Add(TFFLogger* l) {
    std::lock_guard<std::recursive_mutex> g(Lock);
    static std::once_flag once;
    // The callback is installed on the first Add, so libavutil keeps its default output until the
    // first logger exists.
    std::call_once(once, [] { av_log_set_callback(&TLoggerHub::Callback); });
    if (!Loggers.contains(l)) Loggers.push_back(l);
  }
  void Remove(TFFLogger* l) {
    std::lock_guard<std::recursive_mutex> g(Lock);
    Loggers.removeAll(l);
  }
};

TFFLogger::TFFLogger(QObject* parent) : QObject(parent) { TLoggerHub::Get().Add(this); }

TFFLogger::~TFFLogger() {
  // Once Remove returns, Dispatch, which delivers under the same lock, can no longer reach this
  // logger, so the file can be closed.
  TLoggerHub::Get().Remove(this);
  CloseFile();
}

void TFFLogger::SetLogFile(const QString& fileName) {
  std::lock_guard<std::recursive_mutex> g(TLoggerHub::Get().Lock);
  if (fileName == FLogFile) return;
  CloseFile();
  FLogFile = fileName;
  // While the logger is inactive, only the name is stored; activation opens the file.
  if (FActive) OpenFile();
}

QString TFFLogger::LogFile() const {
  std::lock_guard<std::recursive_mutex> g(TLoggerHub::Get().Lock);
  return FLogFile;
}

void TFFLogger::SetLogLevel(TLogLevel level) {
  std::lock_guard<std::recursive_mutex> g(TLoggerHub::Get().Lock);
  FLevel = level;
  // libavutil drops nothing before the callback, but some code asks the level
  // before it formats costly messages.
  if (FActive && AvLogLevel(level) > av_log_get_level()) av_log_set_level(AvLogLevel(level));
}

TLogLevel TFFLogger::LogLevel() const {
  std::lock_guard<std::recursive_mutex> g(TLoggerHub::Get().Lock);
  return FLevel;
}

void TFFLogger::SetActive(bool active) {
  std::lock_guard<std::recursive_mutex> g(TLoggerHub::Get().Lock);
  if (active == FActive) return;
  FActive = active;
  if (active) {
    OpenFile();
    // The global level is only raised, never lowered, because other loggers may still need a more
    // verbose one.
    if (AvLogLevel(FLevel) > av_log_get_level()) av_log_set_level(AvLogLevel(FLevel));
  } else {
    CloseFile();
  }
}

bool TFFLogger::Active() const {
  std::lock_guard<std::recursive_mutex> g(TLoggerHub::Get().Lock);
  return FActive;
}

void TFFLogger::Write(TLogLevel level, const QString& text) {
  // This goes through the callback, so it reaches every active logger, or the default output when
  // none is registered.
  av_log(nullptr, AvLogLevel(level), "%s\n", text.toUtf8().constData());
}

void TFFLogger::Note(TLogLevel level, const QString& text) {
  std::lock_guard<std::recursive_mutex> g(TLoggerHub::Get().Lock);
  const bool wasOpen = FFile != nullptr;
  // An inactive logger has no open file, so it is opened just for this line and closed again
  // afterwards.
  if (!wasOpen) OpenFile();
  const QString line = TLoggerHub::Line(level, text);
  Deliver(level, line, line.toUtf8());
  if (!wasOpen) CloseFile();
}

void TFFLogger::OpenFile() {
  CloseFile();
  if (FLogFile.isEmpty()) return;
  QByteArray path = QFile::encodeName(FLogFile);
  // In append mode every write lands at the end; the read access is there so the byte-order mark
  // can be checked.
  FILE* f = std::fopen(path.constData(), "ab+");
  if (!f) return;
  FUtf16 = false;
  if (std::fseek(f, 0, SEEK_SET) == 0) {
    unsigned char bom[2] = {0, 0};
    if (std::fread(bom, 1, 2, f) == 2 && bom[0] == 0xFF && bom[1] == 0xFE) FUtf16 = true;
  }
  std::fseek(f, 0, SEEK_END);
  FFile = f;
}

void TFFLogger::CloseFile() {
  if (FFile) std::fclose(static_cast<FILE*>(FFile));
  FFile = nullptr;
}

void TFFLogger::Deliver(TLogLevel level, const QString& line, const QByteArray& utf8) {
  if (FFile) {
    FILE* f = static_cast<FILE*>(FFile);
    // For UTF-16LE, each QChar is written low byte first, and the line ends with CRLF.
    if (FUtf16) {
      QString l = line + QLatin1String("\r\n");
      QByteArray bytes;
      bytes.reserve(l.size() * 2);
      for (QChar c : l) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
      }
      std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    } else {
      std::fwrite(utf8.constData(), 1, size_t(utf8.size()), f);
      std::fputc('\n', f);
    }
    // Each line is flushed, so the file is complete up to the last message.
    std::fflush(f);
  }
  // The signal is emitted even when there is no file.
  emit OnLog(int(level), line);
}

}  // namespace nv
