#pragma once
// Quillet's embedded pictures, by resource name ("TopBtn1", "FGimage" ...).
#include <QImage>
#include <QString>

namespace nv::res {

// The picture stored under name; a null image when there is none.
QImage QuillPicture(const QString& name);

}  // namespace nv::res
