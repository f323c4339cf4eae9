#pragma once
// Saving a file whole: the bytes go to a new file in the same folder, which is
// written unbuffered, flushed to the disk and checked before it is renamed
// over the old one. A write that fails (a full disk, a size limit, an I/O
// error) answers false and leaves the old file exactly as it was.
#include <QByteArray>
#include <QString>

namespace nv {

bool SaveFileWhole(const QString& path, const QByteArray& data, QString* error = nullptr);

}  // namespace nv
