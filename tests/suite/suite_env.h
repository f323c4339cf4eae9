#pragma once
// Every suite test binary keeps its locks and sockets in its own folder.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

inline const QString& IsolatedRuntime() {
  static QTemporaryDir dir(QStringLiteral("/tmp/nvrt-XXXXXX"));
  static const bool set = [] {
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("NORVANE_RUNTIME_DIR", dir.path().toLocal8Bit());
    return true;
  }();
  (void)set;
  static const QString path = dir.path();
  return path;
}

// Runs the event loop until pred holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 20000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}
