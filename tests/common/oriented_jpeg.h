#pragma once
// Photos as cameras and phones write them: the pixels as the sensor saw them
// and an EXIF orientation tag (1..8) that says how to turn them to be seen
// upright.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTransform>
#include <cstdlib>
#include <string>

namespace fixture {

// The stored pixels of a picture that shows `upright` once `orientation` is
// applied (the inverse of the tag's turn or mirror).
inline QImage SensorPixels(const QImage& upright, int orientation) {
  const auto turned = [&](int degrees) { return upright.transformed(QTransform().rotate(degrees)); };
  switch (orientation) {
    case 2: return upright.mirrored(true, false);
    case 3: return turned(180);
    case 4: return upright.mirrored(false, true);
    case 5: return turned(90).mirrored(true, false);  // transposed
    case 6: return turned(270);
    case 7: return turned(90).mirrored(false, true);  // transposed the other way
    case 8: return turned(90);
    default: return upright;
  }
}

// The JPEG bytes of `pixels` with an APP1 EXIF block holding only the
// orientation tag, right after the start marker.
inline QByteArray JpegWithOrientation(const QImage& pixels, int orientation, int quality = 95) {
  QByteArray jpeg;
  QBuffer buf(&jpeg);
  buf.open(QIODevice::WriteOnly);
  if (!pixels.save(&buf, "JPG", quality) || jpeg.size() < 2) return {};
  // "Exif\0\0", then a little-endian TIFF header and one IFD of one entry:
  // tag 0x0112, type SHORT, count 1, the value.
  const unsigned char tiff[] = {'I',  'I',  0x2A, 0, 8, 0, 0, 0,  // header, IFD at 8
                                1,    0,  // one entry
                                0x12, 0x01, 3,    0, 1, 0, 0, 0, static_cast<unsigned char>(orientation),
                                0,    0,    0,    0, 0, 0, 0};  // no next IFD
  QByteArray body("Exif\0\0", 6);
  body.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
  const int length = int(body.size()) + 2;
  QByteArray app1;
  app1.append(char(0xFF))
      .append(char(0xE1))
      .append(char(length >> 8))
      .append(char(length & 0xFF))
      .append(body);
  return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Writes a photo of `upright` as stored with `orientation`.
inline bool WriteOrientedJpeg(const QString& path, const QImage& upright, int orientation, int quality = 95) {
  const QByteArray bytes = JpegWithOrientation(SensorPixels(upright, orientation), orientation, quality);
  QFile f(path);
  return !bytes.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         f.write(bytes) == bytes.size();
}

// A picture of four coloured quarters: red top left, green top right, blue
// bottom left, yellow bottom right; every turn or mirror shows in it.
inline QImage Quarters(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool right = 2 * x >= w, bottom = 2 * y >= h;
      img.setPixel(x, y,
                   bottom ? (right ? qRgb(255, 255, 0) : qRgb(0, 0, 255))
                          : (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0)));
    }
  return img;
}

// "" when the middle of each quarter of `rect` in img has its colour of
// Quarters (within JPEG's losses), else which quarter differs.
inline std::string QuartersUpright(const QImage& img, QRect rect = QRect()) {
  if (rect.isNull()) rect = img.rect();
  const QRgb want[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
  const char* names[] = {"top left", "top right", "bottom left", "bottom right"};
  for (int q = 0; q < 4; ++q) {
    const int x = rect.x() + rect.width() * (q % 2 ? 3 : 1) / 4,
              y = rect.y() + rect.height() * (q / 2 ? 3 : 1) / 4;
    const QRgb got = img.pixel(x, y);
    if (std::abs(qRed(got) - qRed(want[q])) > 60 || std::abs(qGreen(got) - qGreen(want[q])) > 60 ||
        std::abs(qBlue(got) - qBlue(want[q])) > 60)
      return std::string(names[q]) + " is " + QColor(got).name().toStdString();
  }
  return {};
}

}  // namespace fixture
