#include "platform/base/savefile.h"

#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace nv {

bool SaveFileWhole(const QString& path, const QByteArray& data, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
    return false;
  };
  if (path.isEmpty()) return fail(QStringLiteral("no file name"));
  QSaveFile f(path);
  // Unbuffered, so a write error shows at the write and not only at a close
  // whose result nobody sees.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(f.errorString());
  if (f.write(data) != data.size() || !f.flush()) {
    const QString why = f.errorString();
    f.cancelWriting();
    return fail(why);
  }
  // Some file systems report a full disk only when the data reaches it.
  if (::fsync(f.handle()) != 0 && errno != EINVAL && errno != EROFS) {
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    f.cancelWriting();
    return fail(why);
  }
  if (!f.commit()) return fail(f.errorString());
  if (error) error->clear();
  return true;
}

}  // namespace nv
