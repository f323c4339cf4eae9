/*
 * Computes zlib's CRC-32 of memory and of files. Crc32 and FileCrc32 both feed Crc32Update, which
 * chains crc32() calls so that one running value can span many buffers.
 */
#include "platform/base/crc32.h"

#include <QFile>
#include <zlib.h>

namespace nv {

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
  const auto* p = static_cast<const Bytef*>(data);
  uLong c = crc;
  // crc32() takes a uInt length: feed large buffers in pieces.
  while (size > 0) {
    // At most 2^30 bytes go into each call so the length fits uInt; chaining the calls yields the
    // CRC of the whole buffer.
    uInt n = size > (1u << 30) ? (1u << 30) : uInt(size);
    c = ::crc32(c, p, n);
    p += n;
    size -= n;
  }
  return uint32_t(c);
}

uint32_t Crc32(const QByteArray& data) { return Crc32Update(0, data.constData(), size_t(data.size())); }

bool FileCrc32(const QString& path, uint32_t* crc, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
    return false;
  }
  uint32_t c = 0;
  QByteArray buf(1 << 16, Qt::Uninitialized);
  for (;;) {
    qint64 n = f.read(buf.data(), buf.size());
    if (n < 0) {
      // A read error after earlier chunks still fails, so no partial CRC comes out.
      if (error) *error = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
      return false;
    }
    if (n == 0) break;
    c = Crc32Update(c, buf.constData(), size_t(n));
  }
  if (crc) *crc = c;
  return true;
}

}  // namespace nv
