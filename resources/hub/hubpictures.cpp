/*
 * Loads the PNG picture stored under name in the :/hub/ resources.
 */
#include "resources/hub/hubpictures.h"

namespace nv::res {

QImage HubPicture(const QString& name) {
  QImage img;
  img.load(QStringLiteral(":/hub/") + name, "PNG");
  return img;
}

}  // namespace nv::res
