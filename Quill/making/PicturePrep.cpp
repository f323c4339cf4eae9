/*
 * Reads the pictures of a run (slides, header and trailer, background, album frame, watermarks,
 * the first frames of video slides) and brings them to the sizes it needs. CapSize sets the cap in
 * whole per cent. ReadCappedPicture decodes a file at that capped size, and GetBitmap and
 * LoadImage apply CapSize again to what they get, so a crop measured on the capped picture lands
 * on the same pixels. A missing or unreadable file adds a message to reports and gives a null
 * image, or a bitmap of the asked size with nothing drawn on it.
 */
#include "Quill/making/PicturePrep.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>

#include "Quill/lists/AlbumSettings.h"
#include "platform/base/numbers.h"
#include "platform/gfx/picturefile.h"
#include "platform/media/decoder.h"

namespace quill {

namespace {

// Landscape pictures are capped by width and portrait ones by height; a square picture is never
// capped.
constexpr int kMaxLandscapeWidth = 4000;
constexpr int kMaxPortraitHeight = 3000;

int EvenNearest(double x) { return int(2 * (nv::BankersRound(x) / 2)); }

void Smooth(QPainter& p) {
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
}

}  // namespace

// Example: 6000 x 4000 is landscape, and Percent falls until 6000 * Percent <= 400000, giving 66.
// The size is then 3960 x 2640; 8000 x 6000 gives 50 and 4000 x 3000.
TCap CapSize(QSize picture) {
  const int W = picture.width(), H = picture.height();
  TCap c;
  // Whole per cent steps, so 8000 pixels cap at exactly one half.
  if (H < W && W > kMaxLandscapeWidth)
    while (int64_t(W) * c.Percent > int64_t(kMaxLandscapeWidth) * 100) --c.Percent;
  else if (W < H && H > kMaxPortraitHeight)
    while (int64_t(H) * c.Percent > int64_t(kMaxPortraitHeight) * 100) --c.Percent;
  // A side of one pixel would round to none: it becomes the smallest even side.
  c.Size = QSize(std::max(EvenNearest(W * c.Scale()), 2), std::max(EvenNearest(H * c.Scale()), 2));
  return c;
}

QString FileReadErrorText(const QString& file) {
  return QStringLiteral("读取文件 %1 出错。可能文件已损坏或不支持此格式！").arg(file);
}

QImage ReadPicture(const QString& file, QStringList* reports) {
  if (file.isEmpty() || !QFileInfo::exists(file)) {
    if (reports) reports->append(OpenMissingMessage(file));
    return {};
  }
  QImage img = nv::ReadPictureFile(file);
  if (img.isNull()) {
    if (reports) reports->append(FileReadErrorText(file));
    return {};
  }
  return img;
}

QImage ReadCappedPicture(const QString& file, QStringList* reports) {
  // A picture beyond the cap is decoded at the capped size: a JPEG decoder
  // scales while it decodes, and the turn of a phone photo then moves a
  // smaller picture.
  const QSize stored = nv::PictureFileSize(file);
  const TCap cap = CapSize(stored);
  // An unreadable size or no cap falls back to the plain read, which reports a missing or
  // unreadable file itself.
  if (!stored.isValid() || cap.Percent >= 100) return ReadPicture(file, reports);
  if (!QFileInfo::exists(file)) {
    if (reports) reports->append(OpenMissingMessage(file));
    return {};
  }
  QImage img = nv::ReadPictureFile(file, cap.Size);
  if (img.isNull() && reports) reports->append(FileReadErrorText(file));
  return img;
}

nv::TBitmap GetBitmap(const QImage& videoFrame, const QString& file, const TCrop& crop, int mode,
                      QSize outputSize, QStringList* reports) {
  // A file read this way is already capped, so the cap below comes out at 100 for it; only a video
  // frame can still be scaled by it here.
  QImage src = videoFrame.isNull() ? ReadCappedPicture(file, reports) : videoFrame;
  nv::TBitmap bmp;
  if (src.isNull()) {
    // An unreadable source still gives a bitmap of the output size, at least 1 x 1.
    bmp.SetSize(std::max(1, outputSize.width()), std::max(1, outputSize.height()));
    return bmp;
  }
  const TCap cap = CapSize(src.size());
  const int W = cap.Size.width(), H = cap.Size.height();
  QRectF dst, from(0, 0, src.width(), src.height());
  if (mode == 0 && !crop.Enabled) {
    bmp.SetSize(W, H);
    dst = QRectF(0, 0, W, H);
  } else if (mode == 0) {
    const int cw = nv::R(crop.W), ch = nv::R(crop.H);
    bmp.SetSize(std::max(1, cw), std::max(1, ch));
    dst = QRectF(0, 0, crop.W, crop.H);
    // The crop is given on the capped picture.
    const double s = cap.Scale();
    // Example: a video frame of 8000 x 6000 has s = 0.5, so a crop X of 100 on the capped picture
    // reads from source x 200.
    from = QRectF(crop.X / s, crop.Y / s, crop.W / s, crop.H / s);
  } else {
    const int v = outputSize.width(), u = outputSize.height();
    bmp.SetSize(v, u);
    // A picture as wide as the output or wider gets bars above and below. Example: 4000 x 3000
    // into 1920 x 1080 takes the other branch, m = 1920 - 1440 = 480, drawn at x 240 and 1440
    // wide.
    if (int64_t(W) * u >= int64_t(v) * H) {
      const int m = nv::R(u - double(v) * H / W);
      dst = QRectF(0, m / 2, v, u - m);
    } else {
      const int m = nv::R(v - double(u) * W / H);
      dst = QRectF(m / 2, 0, v - m, u);
    }
  }
  QPainter p;
  if (bmp.BeginPaint(p)) {
    Smooth(p);
    p.drawImage(dst, src, from);
    p.end();
  }
  return bmp;
}

nv::TBitmap LoadImage(const QString& file, int w, int h, int which, const THeaderOverlays& overlays,
                      QStringList* reports) {
  QImage src = ReadPicture(file, reports);
  nv::TBitmap bmp;
  if (src.isNull()) {
    bmp.SetSize(std::max(1, w), std::max(1, h));
    return bmp;
  }
  const TCap cap = CapSize(src.size());
  // Transparent start, so overlays are drawn at the capped size before the stretch and scale with
  // the picture.
  QImage work(cap.Size, QImage::Format_ARGB32);
  work.fill(0);
  {
    QPainter p(&work);
    Smooth(p);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(cap.Size)), src);
  }
  if (overlays) overlays(work, which);
  // With w < 1 the capped picture with its overlays is returned as it is.
  if (w < 1) return nv::TBitmap::FromQImage(work);
  bmp.SetSize(w, h);
  QPainter p;
  if (bmp.BeginPaint(p)) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode copies the work's pixels, alpha included, instead of blending them over the
    // bitmap.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(0, 0, w, h), work);
    p.end();
  }
  return bmp;
}

bool LoadBGImage(const QString& file, int w, int h, nv::TBitmap& bg, QStringList* reports) {
  // Sized before the read, so a failed read still leaves a bitmap of w x h.
  bg.SetSize(w, h);
  const QImage src = ReadPicture(file, reports);
  if (src.isNull()) return false;
  QPainter p;
  if (bg.BeginPaint(p)) {
    Smooth(p);
    p.drawImage(QRectF(0, 0, w, h), src);
    p.end();
  }
  return true;
}

bool LoadFrameImage(const QString& file, QImage& frame, QStringList* reports) {
  frame = QImage();
  if (file.isEmpty()) return false;
  frame = ReadPicture(file, reports);
  return !frame.isNull();
}

QString LoadLogoImages(const QString& logoImages, std::vector<QImage>& images, QStringList* reports) {
  images.clear();
  QString kept;
  for (const QString& item : SplitOverlayItems(logoImages)) {
    // "|%|1&" + file + "|&|" + fields; only ticked items are drawn.
    if (!item.startsWith(QLatin1String("|%|1&"))) continue;
    // Skips the five-character prefix just checked.
    const QString rest = item.mid(5);
    const int end = rest.indexOf(QLatin1String("|&|"));
    const QString file = end < 0 ? rest : rest.left(end);
    QImage img = ReadPicture(file, reports);
    if (img.isNull()) continue;
    images.push_back(std::move(img));
    // Only items whose picture loaded are kept, so DrawLogos can pair drawn item i with picture i.
    kept += item;
  }
  return kept;
}

QImage ShapeVideoFrame(const QImage& frame, const TVideoLook& look) {
  if (frame.isNull()) return {};
  QImage img = frame.convertToFormat(QImage::Format_ARGB32);
  // Stored pixels need not be square: the display height follows the aspect.
  if (look.Aspect > 0) {
    // Example: 720 x 576 stored with an aspect of 16/9 gives a display height of 405.
    const int dh = std::max(1, nv::R(img.width() / look.Aspect));
    if (dh != img.height())
      img = img.scaled(img.width(), dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  const TCrop& c = look.Crop;
  if (c.Enabled && c.W > 0 && c.H > 0) {
    // The crop is clipped to the picture; if nothing is left, the whole picture is kept.
    const QRect r = QRect(nv::R(c.X), nv::R(c.Y), nv::R(c.W), nv::R(c.H)).intersected(img.rect());
    if (!r.isEmpty()) img = img.copy(r);
  }
  // Indexed by Turn, so 1 rotates 90 degrees, 2 rotates 270 and 3 rotates 180.
  static const int kDegrees[4] = {0, 90, 270, 180};
  if (look.Turn >= 1 && look.Turn <= 3) img = img.transformed(QTransform().rotate(kDegrees[look.Turn]));
  return img;
}

QImage VideoSlidePicture(const QString& file, const TVideoLook& look, QString* error) {
  QImage frame;
  if (!nv::GetVideoFirstFrame(frame, file) || frame.isNull()) {
    if (error) *error = FileReadErrorText(file);
    return {};
  }
  return ShapeVideoFrame(frame, look);
}

}  // namespace quill
