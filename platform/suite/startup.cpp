#include "platform/suite/startup.h"

#include "platform/suite/messages.h"

#include <QDebug>
#include <QThread>

namespace nv::suite {

bool ClaimSingleInstance(NamedMutex& mutex, const QStringList& args, const QString& cls, int reloadSettleMs,
                         const std::function<void(WindowHandle running)>& notifyRunning) {
  if (args.size() > 2 && args[2] == kReloadArgument) {
    while (WindowExists(cls)) QThread::msleep(100);
    QThread::msleep(ulong(reloadSettleMs < 0 ? 0 : reloadSettleMs));
  }
  if (mutex.Create(cls)) return true;
  if (!mutex.AlreadyExists()) {
    // No lock can be made at all (no private runtime folder): run unguarded
    // rather than refuse to start.
    qWarning("suite: running without the single-instance lock for %s", qPrintable(cls));
    return true;
  }
  const WindowHandle running = FindWindow(cls);
  if (running != 0 && notifyRunning) notifyRunning(running);
  return false;
}

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList out;
  for (int i = 0; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
  return out;
}

} // namespace nv::suite
