#pragma once
// Zentor's embedded pictures, by resource name ("ADDimage1", "FGimage" ...).
#include <QImage>
#include <QString>

namespace nv::res {

// The picture stored under name; a null image when there is none.
QImage ZentorPicture(const QString& name);

}  // namespace nv::res
