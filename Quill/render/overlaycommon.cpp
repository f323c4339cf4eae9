/*
 * Shared helpers for overlay drawing: a warning filter that passes each distinct message once,
 * rounding bounded to a quarter of the int range, and picture loading through a small locked cache
 * of recently read files. LoadOverlayPicture checks that the file exists, then consults the cache,
 * then reads and stores the picture; failed reads are reported and not stored.
 */
#include "Quill/render/overlaycommon.h"

#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QSet>
#include <cmath>
#include <limits>
#include <memory>

#include "Quill/core/Languages.h"
#include "platform/base/format.h"
#include "platform/base/numbers.h"
#include "platform/gfx/picturefile.h"
#include "platform/base/paths.h"

namespace quill {

TRenderWarn WarnOnce(TRenderWarn sink) {
  struct Seen {
    QMutex lock;  // guards shown
    QSet<QString> shown;
  };
  // The set is shared by every copy of the returned function, so the copies filter as one; the
  // sink is called after the lock is released.
  auto seen = std::make_shared<Seen>();
  return [seen, sink = std::move(sink)](const QString& message) {
    {
      QMutexLocker hold(&seen->lock);
      if (seen->shown.contains(message)) return;
      seen->shown.insert(message);
    }
    if (sink) sink(message);
  };
}

QString FileMissingWarning(const QString& path) { return nv::Format(lang::fxFileNotFound, path); }

QString FileUnreadableWarning(const QString& path) { return nv::Format(lang::fxFileReadError, path); }

int Rnd(double x) {
  // Beyond these the geometry means nothing; keep the conversion defined.
  constexpr double kMax = std::numeric_limits<int>::max() / 4;
  // Written as !(x > -kMax) so that NaN also takes this branch and yields -kMax.
  if (!(x > -kMax)) return int(-kMax);
  if (x > kMax) return int(kMax);
  return nv::R(x);
}

namespace {

// The pictures read last. An editor draws the same border and overlays again
// at every change of a control; a file that changed is read again.
class TRecentPictures {
 public:
  QImage Find(const QFileInfo& f) {
    QMutexLocker hold(&lock_);
    for (qsizetype i = 0; i < items_.size(); ++i)
      if (items_[i].Path == f.absoluteFilePath() && items_[i].Stamp == f.lastModified() &&
          items_[i].Bytes == f.size()) {
        items_.move(i, 0);
        return items_[0].Picture;
      }
    return {};
  }
  void Keep(const QFileInfo& f, const QImage& picture) {
    QMutexLocker hold(&lock_);
    items_.prepend({f.absoluteFilePath(), f.lastModified(), f.size(), picture});
    qint64 total = 0;
    for (qsizetype i = 0; i < items_.size(); ++i) {
      total += items_[i].Picture.sizeInBytes();
      // At most eight entries survive, and the list is cut where the running total first passes
      // 128 MiB, though the newest entry always stays; with 100 MiB newest and 40 MiB next, the
      // second is dropped.
      if (i >= kMostPictures || (i > 0 && total > kMostBytes)) {
        items_.resize(i);
        break;
      }
    }
  }

 private:
  static constexpr qsizetype kMostPictures = 8;
  static constexpr qint64 kMostBytes = 128ll << 20;
  struct Item {
    QString Path;
    QDateTime Stamp;
    qint64 Bytes;
    QImage Picture;
  };
  QMutex lock_;  // guards items_
  QList<Item> items_;  // most recently used first
};

TRecentPictures& RecentPictures() {
  static TRecentPictures recent;
  return recent;
}

}  // namespace

QImage LoadOverlayPicture(const QString& storedPath, const TRenderWarn& warn) {
  const QString path = nv::FromStoredPath(storedPath);
  const QFileInfo file(path);
  // Existence is checked before the cache, so a deleted file is reported missing even while its
  // picture is cached.
  if (path.isEmpty() || !file.isFile()) {
    if (warn) warn(FileMissingWarning(path.isEmpty() ? storedPath : path));
    return {};
  }
  QImage picture = RecentPictures().Find(file);
  if (!picture.isNull()) return picture;
  picture = nv::ReadPictureFile(path);
  if (picture.isNull()) {
    if (warn) warn(FileUnreadableWarning(path));
    return picture;
  }
  RecentPictures().Keep(file, picture);
  return picture;
}

void MakeOpaque(QImage& picture) {
  if (picture.isNull()) return;
  switch (picture.format()) {
    case QImage::Format_RGB32: return;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: break;
    // RGB32 is already opaque, and the ARGB forms get their alpha byte set to 255 in place with
    // their colour bytes left as stored.
    default: picture = picture.convertToFormat(QImage::Format_RGB32); return;
  }
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) row[x] |= 0xFF000000u;
  }
}

}  // namespace quill
