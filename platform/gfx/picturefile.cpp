#include "platform/gfx/picturefile.h"

#include <QImageReader>

#include "platform/base/regularfile.h"

namespace nv {

namespace {

// The content decides the format, so a picture with a misleading extension
// still reads.
void Prepare(QImageReader& reader) {
  // Qt refuses to decode a picture of more than 128 MB, which a photo of
  // 6000 x 6000 pixels already is; users' photos are read whole and made
  // smaller afterwards. Beyond 1 GB a file is still refused.
  static const bool largePictures = [] {
    QImageReader::setAllocationLimit(1024);
    return true;
  }();
  (void)largePictures;
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
}

// Pictures come from users and stored documents: a device or FIFO named as a
// picture is refused before anything reads it.
constexpr qint64 kMaxPictureFileBytes = 1LL << 30;

bool TurnedByAQuarter(const QImageReader& reader) {
  return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

}  // namespace

QSize PictureFileSize(const QString& file) {
  QFile f;
  if (OpenRegularFile(f, file, kMaxPictureFileBytes) != TRegularFile::Opened) return {};
  QImageReader reader(&f);
  Prepare(reader);
  const QSize stored = reader.size();
  return stored.isValid() && TurnedByAQuarter(reader) ? stored.transposed() : stored;
}

QImage ReadPictureFile(const QString& file, QSize scaledTo, QString* error) {
  QFile f;
  const TRegularFile opened = OpenRegularFile(f, file, kMaxPictureFileBytes);
  if (opened != TRegularFile::Opened) {
    if (error) *error = RegularFileProblem(opened);
    return {};
  }
  QImageReader reader(&f);
  Prepare(reader);
  // The reader scales the stored pixels and turns them afterwards.
  if (scaledTo.isValid()) reader.setScaledSize(TurnedByAQuarter(reader) ? scaledTo.transposed() : scaledTo);
  QImage image = reader.read();
  if (image.isNull() && error) *error = reader.errorString();
  return image;
}

}  // namespace nv
