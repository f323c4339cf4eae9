#include "platform/suite/runtime.h"

#include <QByteArray>
#include <QDebug>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace nv::suite {

namespace {

bool EnsurePrivateDir(const QByteArray& path) {
  if (path.isEmpty() || path[0] != '/') return false;
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    qWarning("suite: cannot create %s: %s", path.constData(), strerror(errno));
    return false;
  }
  struct stat st{};
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // Another user's folder, or one others may write to, could hand us their
  // sockets; refuse it rather than talk through it.
  if (st.st_uid != ::getuid() || (st.st_mode & 0077) != 0) {
    qWarning("suite: %s is not a private folder of this user", path.constData());
    return false;
  }
  return true;
}

} // namespace

QString RuntimeFolder() {
  QByteArray dir = qgetenv("NORVANE_RUNTIME_DIR");
  if (dir.isEmpty()) {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && xdg[0] == '/') {
      dir = xdg + "/norvane";
    } else {
      dir = "/tmp/norvane-" + QByteArray::number(uint(::getuid()));
    }
  }
  while (dir.size() > 1 && dir.endsWith('/')) dir.chop(1);
  if (!EnsurePrivateDir(dir)) return {};
  return QString::fromLocal8Bit(dir);
}

bool IsValidObjectName(const QString& name) {
  if (name.isEmpty() || name.size() > 64 || name[0] == u'.') return false;
  for (QChar c : name) {
    const ushort u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                    u == '_' || u == '-' || u == '.';
    if (!ok) return false;
  }
  return true;
}

QString RuntimePath(const QString& name, const QString& suffix) {
  if (!IsValidObjectName(name)) return {};
  const QString dir = RuntimeFolder();
  if (dir.isEmpty()) return {};
  return dir + u'/' + name + suffix;
}

} // namespace nv::suite
