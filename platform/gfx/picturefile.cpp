#include "platform/gfx/picturefile.h"

#include <QImageReader>

namespace nv {

namespace {

// The content decides the format, so a picture with a misleading extension
// still reads.
void Prepare(QImageReader& reader) {
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
}

bool TurnedByAQuarter(const QImageReader& reader) {
  return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

}  // namespace

QSize PictureFileSize(const QString& file) {
  QImageReader reader(file);
  Prepare(reader);
  const QSize stored = reader.size();
  return stored.isValid() && TurnedByAQuarter(reader) ? stored.transposed() : stored;
}

QImage ReadPictureFile(const QString& file, QSize scaledTo, QString* error) {
  QImageReader reader(file);
  Prepare(reader);
  // The reader scales the stored pixels and turns them afterwards.
  if (scaledTo.isValid()) reader.setScaledSize(TurnedByAQuarter(reader) ? scaledTo.transposed() : scaledTo);
  QImage image = reader.read();
  if (image.isNull() && error) *error = reader.errorString();
  return image;
}

}  // namespace nv
