#pragma once
// GIF files written by ourselves (Qt reads GIF but does not write it): one
// picture or an animation, its colours reduced to a fixed 252-colour palette
// (a picture with error diffusion, an animation's frames to their nearest
// colours), LZW-compressed.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace nv {

QByteArray GifBytes(const QImage& image);
// False with *error when the file cannot be written.
bool SaveGif(const QImage& image, const QString& fileName, QString* error = nullptr);

// An animation that loops for ever, each frame shown for its delay (in
// hundredths of a second) over the one before; every frame is drawn at the
// first one's size.
struct TGifFrame {
  QImage Image;
  int DelayCs = 10;
};
QByteArray GifAnimationBytes(const std::vector<TGifFrame>& frames);
bool SaveGifAnimation(const std::vector<TGifFrame>& frames, const QString& fileName,
                      QString* error = nullptr);

}  // namespace nv
