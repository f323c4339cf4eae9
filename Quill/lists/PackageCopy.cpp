/*
 * Copies media files into a package folder for lists saved in SaveMode 1, and checks that files
 * exist for lists saved with paths as they are. TPackager::File handles single file keys and
 * TPackager::Overlay handles overlay strings. Both go through Copy, which picks a name with
 * StoredName and GetUniqueCopyName and keeps the first failed copy in error_. Missing files are
 * appended to reports_ when it is set.
 */
#include "Quill/lists/PackageCopy.h"

#include <QFile>
#include <QFileInfo>

#include "Quill/core/Languages.h"
#include "Quill/lists/AlbumSettings.h"
#include "platform/base/paths.h"

namespace quill {

namespace {

constexpr int64_t kDefaultBlock = 67108864;
// Names inside a document's storage hold at most 31 characters.
constexpr int kMaxStoredName = 31;

// The file name cut to the stored-name limit, its extension kept.
QString StoredName(const QString& name, int reserve) {
  // A name that fits is kept. A longer one keeps its extension (cut to 8 characters) and shortens
  // the base. For example, a 36-character base plus ".jpg" becomes the first 27 base characters
  // plus ".jpg", 31 in all. At least one base character always stays.
  if (name.size() + reserve <= kMaxStoredName) return name;
  const QString ext = nv::ExtractFileExt(name).left(8);
  const QString base = name.left(name.size() - nv::ExtractFileExt(name).size());
  return base.left(std::max(1, kMaxStoredName - reserve - int(ext.size()))) + ext;
}

}  // namespace

bool Exists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

bool SameFileContent(const QString& a, const QString& b, int64_t blockSize) {
  // A block size of zero or below means 64 MiB.
  if (blockSize <= 0) blockSize = kDefaultBlock;
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  // Files of different sizes are rejected before any bytes are read.
  if (fa.size() != fb.size()) return false;
  bool any = false;
  for (;;) {
    const QByteArray ba = fa.read(blockSize), bb = fb.read(blockSize);
    if (fa.error() != QFileDevice::NoError || fb.error() != QFileDevice::NoError) return false;
    if (ba != bb) return false;
    // Both files have ended with equal blocks. any is still false only when the first read was
    // empty, so two empty files compare as different.
    if (ba.isEmpty()) return any;
    any = true;
  }
}

QString GetUniqueCopyName(const QString& source, const QString& target) {
  if (!QFileInfo::exists(target)) return target;
  // Returning source means no copy is needed, because target already holds the same bytes.
  if (SameFileContent(source, target)) return source;
  const QString folder = nv::ExtractFilePath(target);
  const QString ext = nv::ExtractFileExt(target);
  QString base = nv::ExtractFileName(target);
  base.remove(base.indexOf(ext), ext.size());
  for (int n = 1;; ++n) {
    const QString suffix = "_" + QString::number(n);
    // The cut falls on the base, so the number and the extension stay.
    const int room = std::max(1, kMaxStoredName - int(suffix.size() + ext.size()));
    const QString candidate = folder + base.left(room) + suffix + ext;
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}

QString TPackager::Copy(const QString& path) {
  const QString target = folder_ + StoredName(nv::ExtractFileName(path), 0);
  const QString name = GetUniqueCopyName(path, target);
  // The source itself: target already holds its bytes (and may carry a
  // shortened name).
  if (name == path) return nv::ExtractFileName(target);
  // The same file under another spelling of its path is not copied onto itself. QFile::copy does
  // not overwrite, so anything at name is removed first.
  if (QFileInfo(name).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) {
    QFile::remove(name);
    if (!QFile::copy(path, name)) {
      // Only the first failure is kept, and the empty return tells the caller that no copy exists.
      if (error_.isEmpty()) error_ = lang::Messages_NotCopied.arg(path, name);
      return {};
    }
  }
  return nv::ExtractFileName(name);
}

QString TPackager::File(const QString& path) {
  // An empty path is passed through without a check or a report.
  if (path.isEmpty()) return path;
  const QString local = nv::FromStoredPath(path);
  if (!Exists(local)) {
    if (reports_) reports_->append(SaveMissingMessage(path));
    // A missing file is reported and its stored text kept, in either mode.
    return path;
  }
  if (mode_ != 1) return path;
  const QString name = Copy(local);
  // If the copy fails, the original path is stored and Error() carries the failure.
  return name.isEmpty() ? path : name;
}

QString TPackager::Overlay(const QString& images) {
  // Outside SaveMode 1 the overlay string is returned unchanged, without checking its files.
  if (mode_ != 1 || images.isEmpty()) return images;
  QString out;
  for (const QString& text : SplitOverlayItems(images)) {
    std::optional<TOverlayItemParts> item = SplitOverlayItem(text);
    // An item that cannot be split is dropped from the output.
    if (!item) continue;
    const QString path = nv::FromStoredPath(item->Payload);
    if (!Exists(path)) {
      if (reports_) reports_->append(SaveMissingMessage(path));
      continue;
    }
    const QString name = Copy(path);
    // An item whose copy failed is dropped; the failure is already in error_.
    if (name.isEmpty()) continue;
    item->Payload = "|Z:|" + name;
    out += item->Join();
  }
  return out;
}

}  // namespace quill
