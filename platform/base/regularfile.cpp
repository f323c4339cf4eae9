#include "platform/base/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nv {

TRegularFile OpenRegularFile(QFile& file, const QString& path, qint64 maxBytes) {
  if (path.isEmpty()) return TRegularFile::Missing;
  // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return TRegularFile::Missing;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return TRegularFile::NotRegular;
  }
  if (st.st_size > maxBytes) {
    ::close(fd);
    return TRegularFile::TooLarge;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.setFileName(path);
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return TRegularFile::Missing;
  }
  return TRegularFile::Opened;
}

QByteArray ReadRegularFile(const QString& path, qint64 maxBytes, TRegularFile* result) {
  QFile f;
  TRegularFile r = OpenRegularFile(f, path, maxBytes);
  QByteArray data;
  if (r == TRegularFile::Opened) {
    // The file may grow after the check: never read past the limit.
    data = f.read(maxBytes + 1);
    if (data.size() > maxBytes) {
      data.clear();
      r = TRegularFile::TooLarge;
    }
  }
  if (result) *result = r;
  return data;
}

QString RegularFileProblem(TRegularFile result) {
  switch (result) {
    case TRegularFile::Opened: return {};
    case TRegularFile::Missing: return QStringLiteral("it cannot be opened");
    case TRegularFile::NotRegular: return QStringLiteral("it is not a regular file");
    case TRegularFile::TooLarge: return QStringLiteral("it is too large");
  }
  return {};
}

}  // namespace nv
