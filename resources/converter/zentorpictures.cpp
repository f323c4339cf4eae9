/*
 * Loads a named picture from the Qt resource prefix :/zentor/, returning whatever QImage::load
 * leaves behind.
 */
#include "resources/converter/zentorpictures.h"

namespace nv::res {

QImage ZentorPicture(const QString& name) {
  QImage img;
  img.load(QStringLiteral(":/zentor/") + name);
  return img;
}

}  // namespace nv::res
