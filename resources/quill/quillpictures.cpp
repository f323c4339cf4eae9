/*
 * Loads a picture from the :/quill/ Qt resources; a failed load yields a null QImage.
 */
#include "resources/quill/quillpictures.h"

namespace nv::res {

QImage QuillPicture(const QString& name) {
  QImage img;
  img.load(QStringLiteral(":/quill/") + name);
  return img;
}

}  // namespace nv::res
