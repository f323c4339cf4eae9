/*
 * Implements the named mutex as an exclusive, non-blocking flock on a per-user lock file;
 * TryLockFile and UnlockFile also serve window registration. Create first drops any lock this
 * object holds, so Owned and AlreadyExists describe only the latest attempt.
 */
#include "platform/suite/mutex.h"

#include "platform/suite/runtime.h"

#include <QDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace nv::suite {

int TryLockFile(const QString& path, bool* busy) {
  *busy = false;
  if (path.isEmpty()) return -1;
  const QByteArray p = path.toLocal8Bit();
  // O_NOFOLLOW refuses a symbolic link planted at the lock path.
  const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    qWarning("suite: cannot open lock %s: %s", p.constData(), strerror(errno));
    return -1;
  }
  int rc;
  do {
    // A signal interrupting flock retries it; LOCK_NB turns a held lock into EWOULDBLOCK instead
    // of a wait.
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    *busy = (errno == EWOULDBLOCK);
    if (!*busy) qWarning("suite: cannot lock %s: %s", p.constData(), strerror(errno));
    ::close(fd);
    return -1;
  }
  return fd;
}

void UnlockFile(int fd) {
  if (fd < 0) return;
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

NamedMutex::~NamedMutex() { Release(); }

bool NamedMutex::Create(const QString& name) {
  Release();
  alreadyExists_ = false;
  bool busy = false;
  fd_ = TryLockFile(RuntimePath(name, QStringLiteral(".lock")), &busy);
  alreadyExists_ = busy;
  return fd_ >= 0;
}

void NamedMutex::Release() {
  UnlockFile(fd_);
  fd_ = -1;
}

}  // namespace nv::suite
