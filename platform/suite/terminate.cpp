/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the object's thread: the handler writes one byte
 * to a socket pair, a notifier on the other end wakes Drain, and Drain runs the callback or marks
 * it pending until OnSignal supplies one. The published write end marks which object holds the
 * signals.
 */
#include "platform/suite/terminate.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace nv::suite {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

std::atomic<int> gWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

extern "C" void WakeOnSignal(int sig) {
  // errno is restored because write may change it under the interrupted code.
  const int saved = errno;
  const int fd = gWakeFd.load();
  if (fd >= 0) {
    const char b = char(sig);
    // A full socket already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(fd, &b, 1);
  }
  errno = saved;
}

}  // namespace

struct TerminateSignals::Saved {
  struct sigaction Old[kSignalCount];
  bool Taken[kSignalCount] = {};
};

TerminateSignals::TerminateSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  // A second object finds the write end already published and stays inactive; notifier_ stays
  // null, so Active answers false.
  if (gWakeFd.load() >= 0) {
    qWarning("TerminateSignals: another object holds the signals");
    return;
  }
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds_) != 0) {
    qWarning("TerminateSignals: no socket pair: %s", std::strerror(errno));
    fds_[0] = fds_[1] = -1;
    return;
  }
  gWakeFd.store(fds_[1]);
  notifier_ = new QSocketNotifier(qintptr(fds_[0]), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminateSignals::Drain);
  saved_ = new Saved;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction old {};
    if (::sigaction(kSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = WakeOnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // Only signals whose handler was replaced are marked Taken, so the destructor restores exactly
    // those.
    if (::sigaction(kSignals[i], &sa, &saved_->Old[i]) == 0) saved_->Taken[i] = true;
  }
}

TerminateSignals::~TerminateSignals() {
  if (saved_)
    for (int i = 0; i < kSignalCount; ++i)
      if (saved_->Taken[i]) ::sigaction(kSignals[i], &saved_->Old[i], nullptr);
  delete saved_;
  delete notifier_;
  if (fds_[1] >= 0) gWakeFd.store(-1);
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}

void TerminateSignals::OnSignal(std::function<void()> onSignal) {
  onSignal_ = std::move(onSignal);
  if (!pending_ || !onSignal_) return;
  pending_ = false;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (onSignal_) onSignal_();
      },
      Qt::QueuedConnection);
}

void TerminateSignals::Drain() {
  char buf[64];
  bool any = false;
  while (::read(fds_[0], buf, sizeof buf) > 0) any = true;
  if (!any) return;
  if (onSignal_) onSignal_();
  else pending_ = true;
}

}  // namespace nv::suite
