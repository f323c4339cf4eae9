#pragma once
// FFmpeg's log written to a file (and handed to listeners) with a level.
// Several loggers may be alive; each one gets the messages at or above its
// own level while it is active. Messages come from any thread.
#include <QObject>
#include <QString>

namespace nv {

enum TLogLevel { llQuiet, llPanic, llFatal, llError, llWarning, llInfo, llVerbose, llDebug, llTrace };

// The libavutil level of a logger level and back.
int AvLogLevel(TLogLevel level);
TLogLevel LogLevelOfAv(int avLevel);
QString LogLevelName(TLogLevel level);

class TFFLogger : public QObject {
  Q_OBJECT
 public:
  explicit TFFLogger(QObject* parent = nullptr);
  ~TFFLogger() override;

  // The file lines are appended to; empty = no file. A file that starts with
  // a UTF-16LE byte-order mark gets UTF-16LE lines, any other one UTF-8.
  void SetLogFile(const QString& fileName);
  QString LogFile() const;

  void SetLogLevel(TLogLevel level);
  TLogLevel LogLevel() const;

  // An inactive logger writes nothing and holds no file open.
  void SetActive(bool active);
  bool Active() const;

  // Writes a line of our own through FFmpeg's log, so every logger sees it.
  static void Write(TLogLevel level, const QString& text);
  // Writes a line of our own to this logger's file and listeners, active or
  // not (what happens outside a run: a file the program refused).
  void Note(TLogLevel level, const QString& text);

 signals:
  // One complete log line (without line end), emitted on the thread that
  // logged it; connect queued to touch widgets.
  void OnLog(int level, const QString& line);

 private:
  friend struct TLoggerHub;
  void Deliver(TLogLevel level, const QString& line, const QByteArray& utf8);
  void OpenFile();
  void CloseFile();

  QString FLogFile;
  TLogLevel FLevel = llInfo;
  bool FActive = false;
  void* FFile = nullptr;  // FILE*
  bool FUtf16 = false;
};

}  // namespace nv
