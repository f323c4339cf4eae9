#include "Quill/render/overlaycommon.h"

#include <QFileInfo>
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
  if (!(x > -kMax)) return int(-kMax);
  if (x > kMax) return int(kMax);
  return nv::R(x);
}

QImage LoadOverlayPicture(const QString& storedPath, const TRenderWarn& warn) {
  const QString path = nv::FromStoredPath(storedPath);
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    if (warn) warn(FileMissingWarning(path.isEmpty() ? storedPath : path));
    return {};
  }
  QImage picture = nv::ReadPictureFile(path);
  if (picture.isNull() && warn) warn(FileUnreadableWarning(path));
  return picture;
}

void MakeOpaque(QImage& picture) {
  if (picture.isNull()) return;
  switch (picture.format()) {
    case QImage::Format_RGB32: return;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: break;
    default: picture = picture.convertToFormat(QImage::Format_RGB32); return;
  }
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) row[x] |= 0xFF000000u;
  }
}

}  // namespace quill
