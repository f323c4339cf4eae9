#pragma once
// Picture files read the way they are meant to be seen. Cameras and phones
// store a photo as the sensor saw it and record in it how to turn it (the
// EXIF orientation); every reader of a picture file goes through here, so a
// photo taken with the phone held upright is portrait everywhere.
#include <QImage>
#include <QSize>
#include <QString>

namespace nv {

// The size of the picture as it is seen (width and height swapped for a
// photo stored turned by a quarter), read without decoding its pixels;
// invalid when the reader cannot tell it.
QSize PictureFileSize(const QString& file);

// Decodes a picture file upright. With `scaledTo` valid the picture comes at
// that size (as seen); large JPEG files are then decoded at a reduced scale,
// which is much faster. Null, with the reader's reason in *error, when the
// file cannot be read. Safe on any thread.
QImage ReadPictureFile(const QString& file, QSize scaledTo = QSize(), QString* error = nullptr);

}  // namespace nv
