#include "platform/suite/launch.h"

#include <QDebug>
#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace nv::suite {

namespace {

// Lives on the receiver's thread as its child; the wait thread posts to it
// only while it exists, so a receiver that is gone never gets a late call.
class Relay : public QObject {
 public:
  // lock is held while the wait thread posts to the relay and while the relay
  // goes, so a post never reaches a relay being destroyed. relay is atomic as
  // well, so that the thread sanitizer sees its hand-over between the threads
  // (it missed the destructor's lock when Qt deleted the relay).
  struct Shared {
    std::mutex lock;
    std::atomic<Relay*> relay{nullptr};
  };
  Relay(QObject* receiver, std::shared_ptr<Shared> shared) : QObject(receiver), shared_(std::move(shared)) {
    shared_->relay = this;
  }
  ~Relay() override {
    std::lock_guard<std::mutex> g(shared_->lock);
    shared_->relay = nullptr;
  }

 private:
  std::shared_ptr<Shared> shared_;
};

void WaitForChild(pid_t pid, std::shared_ptr<Relay::Shared> shared, std::function<void()> onEnded) {
  int status = 0;
  pid_t rc;
  do {
    rc = ::waitpid(pid, &status, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc != pid) return;  // the wait failed: nothing is shown
  std::lock_guard<std::mutex> g(shared->lock);
  if (Relay* relay = shared->relay) {
    QMetaObject::invokeMethod(
        relay,
        [relay, onEnded = std::move(onEnded)] {
          relay->deleteLater();
          if (onEnded) onEnded();
        },
        Qt::QueuedConnection);
  }
}

// An "ignore SIGCHLD" inherited from whoever started us makes the kernel reap
// children by itself, and the wait would never see its process end.
void KeepChildrenWaitable() {
  struct sigaction sa {};
  if (::sigaction(SIGCHLD, nullptr, &sa) != 0) return;
  const bool ignored = sa.sa_handler == SIG_IGN;
  const bool noWait = !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == SIG_DFL && (sa.sa_flags & SA_NOCLDWAIT);
  if (!ignored && !noWait) return;
  struct sigaction def {};
  def.sa_handler = SIG_DFL;
  sigemptyset(&def.sa_mask);
  ::sigaction(SIGCHLD, &def, nullptr);
}

}  // namespace

bool StartProcess(const QString& program, const QStringList& args, QObject* receiver,
                  std::function<void()> onEnded, qint64* pid) {
  if (program.isEmpty()) return false;
  KeepChildrenWaitable();
  const QByteArray path = program.toLocal8Bit();
  std::vector<QByteArray> store;
  if (args.isEmpty()) {
    store.push_back(path);
  } else {
    for (const QString& a : args) store.push_back(a.toLocal8Bit());
  }
  std::vector<char*> argv;
  for (QByteArray& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_init(&actions);
  // Own session: a signal to our terminal or process group does not end it.
  short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  posix_spawnattr_setflags(&attr, flags);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // No inherited handles beyond the standard three (our locks must stay ours).
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  pid_t child = 0;
  const int rc = ::posix_spawn(&child, path.constData(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;

  if (pid) *pid = child;
  auto shared = std::make_shared<Relay::Shared>();
  if (receiver) new Relay(receiver, shared);
  std::thread(WaitForChild, child, shared, std::move(onEnded)).detach();
  return true;
}

}  // namespace nv::suite
