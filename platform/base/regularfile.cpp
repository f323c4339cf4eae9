/*
 * Opens a path with open(2) without blocking, checks that same descriptor with fstat, then hands
 * it to QFile. ReadRegularFile builds on that open and reads through ReadUpTo. PathKind and
 * NotAFileMessage only stat the path and map its kind to a caller's text.
 */
#include "platform/base/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/base/format.h"

namespace nv {

TRegularFile OpenRegularFile(QFile& file, const QString& path, qint64 maxBytes) {
  if (path.isEmpty()) return TRegularFile::Missing;
  // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return TRegularFile::Missing;
  struct stat st {};
  // fstat on the open descriptor checks the file that will be read, not whatever the path names a
  // moment later.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return TRegularFile::NotRegular;
  }
  if (st.st_size > maxBytes) {
    ::close(fd);
    return TRegularFile::TooLarge;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Blocking reads come back once the file is known to be regular; if F_GETFL fails the flag
  // simply stays set.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.setFileName(path);
  // With AutoCloseHandle, QFile closes the descriptor from here on; only a failed open leaves it
  // for the close below.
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
    data = ReadUpTo(f, maxBytes + 1);
    if (data.size() > maxBytes) {
      data.clear();
      r = TRegularFile::TooLarge;
    }
  }
  if (result) *result = r;
  return data;
}

QByteArray ReadUpTo(QIODevice& in, qint64 most) {
  QByteArray data;
  if (most <= 0) return data;
  const qint64 held = in.isSequential() ? in.bytesAvailable() : in.size() - in.pos();
  // The first buffer is what the device holds plus one, capped at most: a 10-byte file with most 1
  // MB gets 11 bytes, so the second read returns 0 inside that room. A negative holding gives a
  // 1-byte buffer.
  data.resize(qsizetype(std::min(most, std::max<qint64>(held, 0) + 1)));
  qint64 got = 0;
  while (got < most) {
    // Full: the file has grown since it was measured.
    if (got == data.size()) data.resize(qsizetype(std::min(most, got * 2)));
    const qint64 n = in.read(data.data() + got, data.size() - got);
    if (n <= 0) break;
    got += n;
  }
  // The buffer shrinks to the bytes actually read.
  data.resize(qsizetype(got));
  return data;
}

QString RegularFileProblem(TRegularFile result) {
  return RegularFileProblem(
      result, {QStringLiteral("it cannot be opened"), QStringLiteral("it is not a regular file"),
               QStringLiteral("it is too large")});
}

QString RegularFileProblem(TRegularFile result, const TRegularFileTexts& texts) {
  switch (result) {
    case TRegularFile::Opened: return {};
    case TRegularFile::Missing: return texts.Missing;
    case TRegularFile::NotRegular: return texts.NotRegular;
    case TRegularFile::TooLarge: return texts.TooLarge;
  }
  // Reached only by a value outside the four named results.
  return {};
}

TPathKind PathKind(const QString& path) {
  struct stat st {};
  // stat follows links, so a link is judged by what it points to.
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return TPathKind::Missing;
  if (S_ISREG(st.st_mode)) return TPathKind::File;
  if (S_ISDIR(st.st_mode)) return TPathKind::Folder;
  if (S_ISFIFO(st.st_mode)) return TPathKind::Fifo;
  if (S_ISSOCK(st.st_mode)) return TPathKind::Socket;
  // Character and block devices, and any other kind stat reports, all count as Device.
  return TPathKind::Device;  // character or block device
}

QString NotAFileMessage(const QString& path, const TNotAFileTexts& texts) {
  const QString* text = nullptr;
  switch (PathKind(path)) {
    case TPathKind::File: return {};
    case TPathKind::Missing: text = &texts.Missing; break;
    case TPathKind::Folder: text = &texts.Folder; break;
    case TPathKind::Device: text = &texts.Device; break;
    case TPathKind::Fifo: text = &texts.Fifo; break;
    case TPathKind::Socket: text = &texts.Socket; break;
  }
  // Format fills the path into the chosen text.
  return Format(*text, {path});
}

}  // namespace nv
