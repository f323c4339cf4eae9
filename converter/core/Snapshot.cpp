/*
 * Turns the preview's picture into a snapshot file and converts between playback positions and
 * slider values. SnapshotFormat clamps the stored index so the extension and the writer agree.
 * SaveSnapshot encodes into memory and passes the bytes to SaveFileWhole, except GIF, which has
 * its own writer. The slider pair uses 128-bit intermediates, so a long duration times the maximum
 * cannot overflow.
 */
#include "converter/core/Snapshot.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <algorithm>

#include "converter/core/Languages.h"
#include "platform/base/savefile.h"
#include "platform/gfx/gifwriter.h"

namespace zentor {

// Any index outside 0..4, 5 included, becomes 3, so both tables below are always indexed in
// bounds.
int SnapshotFormat(int imageFormats) { return imageFormats >= 0 && imageFormats <= 4 ? imageFormats : 3; }

QString SnapshotExtension(int imageFormats) {
  static const char* const kExt[] = {".bmp", ".jpg", ".gif", ".png", ".tiff"};
  return QString::fromLatin1(kExt[SnapshotFormat(imageFormats)]);
}

QString GetSaveImageFile(const QString& folder, const QString& inputFileName, const QString& caption,
                         const QString& ext) {
  const QFileInfo in(inputFileName);
  const QString base = folder + (!inputFileName.isEmpty() && in.exists() ? in.completeBaseName() : caption);
  QString name = base + ext;
  // Example: with "clip.png" and "clip_1.png" present, the loop ends at "clip_2.png"; the name is
  // only tested, not created.
  for (int n = 1; QFileInfo::exists(name); ++n) name = base + QLatin1Char('_') + QString::number(n) + ext;
  return name;
}

bool SaveSnapshot(const QImage& picture, const QString& fileName, int imageFormats, QString* error) {
  if (picture.isNull() || picture.width() <= 0) {
    if (error) *error = lang::Messages_NoPictureToSave;
    return false;
  }
  const int fmt = SnapshotFormat(imageFormats);
  // GIF leaves here because its entry in the writer table below is empty.
  if (fmt == 2) return nv::SaveGif(picture, fileName, error);
  static const char* const kWriter[] = {"bmp", "jpeg", "", "png", "tiff"};
  // Made in memory and saved whole: a full disk shows as a failure, never
  // as a cut picture under the name.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter w(&buffer, kWriter[fmt]);
  if (fmt == 1) w.setQuality(90);
  if (!w.write(picture.convertToFormat(QImage::Format_RGB32))) {
    if (error) *error = QStringLiteral("%1: %2").arg(fileName, w.errorString());
    return false;
  }
  return nv::SaveFileWhole(fileName, bytes, error);
}

int SliderValue(int64_t position, int64_t duration, int maximum) {
  if (position < 0 || duration <= 0 || maximum <= 0) return 0;
  // A position past the duration is clamped, so the value never exceeds maximum.
  const __int128 v = __int128(maximum) * std::min(position, duration) / duration;
  return int(v);
}

int64_t SliderPosition(int value, int maximum, int64_t duration) {
  if (maximum <= 0 || duration <= 0) return -1;
  return int64_t(__int128(duration) * std::clamp(value, 0, maximum) / maximum);
}

}  // namespace zentor
