#include "platform/suite/runtime.h"

#include <QByteArray>
#include <QDebug>

#include <cerrno>
#include <cstring>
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
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // Another user's folder, or one others may write to, could hand us their
  // sockets; refuse it rather than talk through it.
  if (st.st_uid != ::getuid() || (st.st_mode & 0077) != 0) {
    qWarning("suite: %s is not a private folder of this user", path.constData());
    return false;
  }
  return true;
}

// Without a session's runtime folder: a folder in the user's own cache
// folder, which no other user can make ahead of us (a fixed name in /tmp
// could be taken first and switch single instance off).
QByteArray FallbackFolder() {
  QByteArray cache = qgetenv("XDG_CACHE_HOME");
  if (cache.isEmpty() || cache[0] != '/') {
    const QByteArray home = qgetenv("HOME");
    if (home.isEmpty() || home[0] != '/') {
      qWarning(
          "suite: neither XDG_RUNTIME_DIR, XDG_CACHE_HOME nor HOME names a folder for the suite's locks");
      return {};
    }
    cache = home + "/.cache";
  }
  // The cache folder itself may be shared by the user's programs; only ours is made private.
  if (::mkdir(cache.constData(), 0700) != 0 && errno != EEXIST) {
    qWarning("suite: cannot create %s: %s", cache.constData(), strerror(errno));
    return {};
  }
  if (!EnsurePrivateDir(cache + "/norvane")) return {};
  return cache + "/norvane/run";
}

}  // namespace

QString RuntimeFolder() {
  QByteArray dir = qgetenv("NORVANE_RUNTIME_DIR");
  if (dir.isEmpty()) {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    dir = (!xdg.isEmpty() && xdg[0] == '/') ? xdg + "/norvane" : FallbackFolder();
  }
  while (dir.size() > 1 && dir.endsWith('/')) dir.chop(1);
  if (!EnsurePrivateDir(dir)) return {};
  return QString::fromLocal8Bit(dir);
}

bool IsValidObjectName(const QString& name) {
  if (name.isEmpty() || name.size() > 64 || name[0] == u'.') return false;
  for (QChar c : name) {
    const ushort u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                    u == '-' || u == '.';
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

}  // namespace nv::suite
