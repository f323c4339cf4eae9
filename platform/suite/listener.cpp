/*
 * Accepts connections on a Unix stream socket at a file path and hands each one to NewConnection
 * as a QLocalSocket owned by the listener. Accepting runs in batches on the notifier's wake-ups.
 * When descriptors run out, it drops the oldest connection that has sent nothing, or else pauses
 * the notifier until the single-shot retry timer re-enables it. The same timer calls Relisten
 * while no socket is open, and the health timer calls it when the socket file's inode no longer
 * matches the one bound. Close stops both timers before the socket and the connections go.
 */
#include "platform/suite/listener.h"

#include <QDebug>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace nv::suite {

namespace {

constexpr int kRetryMs = 100;
constexpr int kHealthMs = 2000;

// Zero means there is no socket file there. lstat does not follow links, so a link to our socket
// never counts as ours.
quint64 InodeOf(const QByteArray& path) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) return 0;
  return quint64(st.st_ino);
}

// Counts the flag set by any earlier readyRead, the bytes Qt has already read, and the bytes the
// kernel still holds.
bool SentSomething(QLocalSocket* s) {
  if (s->property("nvActive").toBool() || s->bytesAvailable() > 0) return true;
  int pending = 0;
  return ::ioctl(int(s->socketDescriptor()), FIONREAD, &pending) == 0 && pending > 0;
}

}  // namespace

LocalListener::LocalListener(QObject* parent) : QObject(parent) {
  retry_ = new QTimer(this);
  retry_->setSingleShot(true);
  retry_->setInterval(kRetryMs);
  connect(retry_, &QTimer::timeout, this, [this] {
    if (fd_ < 0) {
      Relisten();
    } else if (notifier_) {
      notifier_->setEnabled(true);
      OnReadable();
    }
  });
  health_ = new QTimer(this);
  health_->setInterval(kHealthMs);
  connect(health_, &QTimer::timeout, this, &LocalListener::CheckSocketFile);
}

LocalListener::~LocalListener() { Close(); }

bool LocalListener::Listen(const QString& path, QString* error) {
  Close();
  path_ = path;
  if (!OpenSocket(error)) {
    path_.clear();
    return false;
  }
  health_->start();
  return true;
}

// error must not be null. sun_path needs room for its terminating zero, so a path exactly as long
// as sun_path is refused.
bool LocalListener::OpenSocket(QString* error) {
  const QByteArray p = QFile::encodeName(path_);
  sockaddr_un addr{};
  if (p.isEmpty() || size_t(p.size()) >= sizeof(addr.sun_path)) {
    *error = QStringLiteral("the socket path is too long");
    return false;
  }
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
  // Non-blocking, so accept4 ends each batch with EAGAIN instead of blocking the thread.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  ::unlink(p.constData());
  // The folder is private already; the socket is closed to others as well.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::chmod(p.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return false;
  }
  fd_ = fd;
  // Recorded after bind, so CloseSocket unlinks only this file and CheckSocketFile notices a
  // replacement.
  inode_ = InodeOf(p);
  notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &LocalListener::OnReadable);
  return true;
}

void LocalListener::CloseSocket() {
  delete notifier_;
  notifier_ = nullptr;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    // Only our own file goes; one made since by somebody else stays.
    const QByteArray p = QFile::encodeName(path_);
    if (inode_ != 0 && InodeOf(p) == inode_) ::unlink(p.constData());
  }
  inode_ = 0;
}

void LocalListener::Close() {
  retry_->stop();
  health_->stop();
  CloseSocket();
  for (const QPointer<QLocalSocket>& s : open_)
    if (s) {
      s->abort();
      s->deleteLater();
    }
  open_.clear();
  path_.clear();
}

// Prunes deleted or disconnected sockets as a side effect; DropOldestIdle calls it only for that.
int LocalListener::ConnectionCount() {
  open_.removeIf(
      [](const QPointer<QLocalSocket>& s) { return !s || s->state() == QLocalSocket::UnconnectedState; });
  return int(open_.size());
}

bool LocalListener::DropOldestIdle() {
  ConnectionCount();
  // open_ is in accept order, so the first socket that has sent nothing is the oldest idle one.
  for (qsizetype i = 0; i < open_.size(); ++i) {
    QLocalSocket* victim = open_[i];
    if (SentSomething(victim)) continue;
    open_.removeAt(i);
    victim->abort();
    victim->deleteLater();
    return true;
  }
  return false;
}

void LocalListener::OnReadable() {
  // A bounded batch per wake-up, so a flood cannot hold the UI thread.
  for (int batch = 0; batch < 256 && fd_ >= 0; ++batch) {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      const int e = errno;
      if (e == EAGAIN || e == EWOULDBLOCK) return;
      // An interrupted call, or a connection that failed before it was accepted, leaves the
      // listening socket usable, so the loop tries again.
      if (e == EINTR || e == ECONNABORTED || e == EPROTO) continue;
      if (e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM) {
        if (DropOldestIdle()) continue;
        // Nothing to let go of: wait for descriptors instead of spinning.
        notifier_->setEnabled(false);
        retry_->start();
        return;
      }
      qWarning("suite: accepting on %s failed (%s); listening again", qPrintable(path_), std::strerror(e));
      Relisten();
      return;
    }
    if (ConnectionCount() >= kMaxConnections && !DropOldestIdle()) {
      ::close(fd);  // every place is taken by a sender mid-message
      continue;
    }
    auto* socket = new QLocalSocket(this);
    // On failure the socket does not hold fd, so both are released here.
    if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
      ::close(fd);
      delete socket;
      continue;
    }
    open_.append(socket);
    connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->setProperty("nvActive", true); });
    // With the socket as context, the timer is dropped if the socket is deleted first.
    QTimer::singleShot(kIdleTimeoutMs, socket, [socket] {
      if (!SentSomething(socket)) socket->abort();
    });
    emit NewConnection(socket);
  }
}

void LocalListener::Relisten() {
  if (path_.isEmpty()) return;
  CloseSocket();
  QString error;
  if (OpenSocket(&error)) return;
  qWarning("suite: cannot listen at %s yet: %s", qPrintable(path_), qPrintable(error));
  // The retry timer calls back here while fd_ stays below zero, so listening is retried every 100
  // ms until it succeeds or Close runs.
  retry_->start();
}

void LocalListener::CheckSocketFile() {
  if (fd_ < 0 || path_.isEmpty()) return;
  if (InodeOf(QFile::encodeName(path_)) != inode_) {
    qWarning("suite: the socket %s was removed or replaced; listening again", qPrintable(path_));
    inode_ = 0;  // not ours any more: leave whatever is there to the new listen
    Relisten();
  }
}

}  // namespace nv::suite
