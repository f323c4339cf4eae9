#pragma once
// Waiting for a state in a test, with the event loop running.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace nvtest {

// Runs the event loop until cond holds or the generous time-out passes.
inline bool WaitFor(const std::function<bool()>& cond, int ms = 20000) {
  QDeadlineTimer deadline(ms);
  while (!cond()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace nvtest
