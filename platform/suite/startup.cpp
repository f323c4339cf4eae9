/*
 * Decides at start-up whether this process may make its window: an optional wait for a reloading
 * instance, then the named mutex, then a hand-over to the running window.
 */
#include "platform/suite/startup.h"

#include "platform/suite/messages.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QThread>

namespace nv::suite {

bool ClaimSingleInstance(NamedMutex& mutex, const QStringList& args, const QString& cls, int reloadSettleMs,
                         const std::function<void(WindowHandle running)>& notifyRunning, int reloadWaitMs) {
  if (args.size() > 2 && args[2] == kReloadArgument) {
    // A negative wait becomes zero, so the loop checks the window once and stops.
    QDeadlineTimer deadline(reloadWaitMs < 0 ? 0 : reloadWaitMs);
    bool gone = false;
    while (!(gone = !WindowExists(cls)) && !deadline.hasExpired()) QThread::msleep(100);
    if (gone) {
      QThread::msleep(ulong(reloadSettleMs < 0 ? 0 : reloadSettleMs));
    } else {
      // The seconds are rounded up: 15000 ms prints 15, 1500 ms prints 2.
      qWarning(
          "suite: the running window of %s did not close within %d s, so this start stops waiting "
          "for it and leaves it running",
          qPrintable(cls), (reloadWaitMs + 999) / 1000);
    }
  }
  if (mutex.Create(cls)) return true;
  if (!mutex.AlreadyExists()) {
    // No lock can be made at all (no private runtime folder): run unguarded
    // rather than refuse to start.
    qWarning(
        "suite: single instance is off for %s: there is no private folder for its lock, so a second "
        "copy may start beside this one",
        qPrintable(cls));
    return true;
  }
  const WindowHandle running = FindWindow(cls);
  // When FindWindow finds no window it returns 0, which skips the callback; this start still
  // answers false.
  if (running != 0 && notifyRunning) notifyRunning(running);
  return false;
}

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList out;
  for (int i = 0; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
  return out;
}

}  // namespace nv::suite
