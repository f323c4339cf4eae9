#pragma once
// GIF files written by ourselves (Qt reads GIF but does not write it): one
// picture, its colours reduced to a fixed 252-colour palette with error
// diffusion, LZW-compressed.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace nv {

QByteArray GifBytes(const QImage& image);
// False with *error when the file cannot be written.
bool SaveGif(const QImage& image, const QString& fileName, QString* error = nullptr);

}  // namespace nv
