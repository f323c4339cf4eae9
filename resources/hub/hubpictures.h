#pragma once
// Halvik's embedded pictures, by resource name ("Logoimage", "Bg1image" ...).
#include <QImage>
#include <QString>

namespace nv::res {

// The PNG picture stored under name; a null image when there is none.
QImage HubPicture(const QString& name);

}  // namespace nv::res
