#include "resources/quill/quillpictures.h"

#include <QFile>

namespace nv::res {

QImage QuillPicture(const QString& name) {
  // The resources live in a static library: make sure they are registered.
  static const bool registered = [] {
    Q_INIT_RESOURCE(quill_pictures);
    return true;
  }();
  (void)registered;
  QImage img;
  img.load(QStringLiteral(":/quill/") + name);
  return img;
}

} // namespace nv::res
