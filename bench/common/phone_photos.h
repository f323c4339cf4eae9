#pragma once
// Photos as a phone makes them, for the benchmarks that read them: 12
// megapixels of shapes under sensor noise, which is what makes such files
// large and slow to decode; every third one portrait, stored turned with its
// EXIF orientation.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cstdint>

#include "tests/common/oriented_jpeg.h"

// Photo i as it is seen, upright.
inline QImage PhonePhoto(int i, bool portrait) {
  const int w = portrait ? 3000 : 4000, h = portrait ? 4000 : 3000;
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, QColor::fromHsv(i * 37 % 360, 150, 230));
  g.setColorAt(1, QColor::fromHsv((i * 37 + 150) % 360, 200, 70));
  p.fillRect(img.rect(), g);
  p.setPen(Qt::NoPen);
  for (int k = 0; k < 40; ++k) {
    p.setBrush(QColor::fromHsv((i * 53 + k * 29) % 360, 120 + k % 100, 100 + (k * 7) % 150));
    p.drawEllipse(QPointF((k * 977 + i * 131) % w, (k * 613 + i * 71) % h), 80.0 + k * 13, 60.0 + k * 11);
  }
  p.end();
  uint32_t seed = 12345u + uint32_t(i);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int n = int(seed >> 27) - 16;  // -16..15 on every channel alike
      const QRgb c = row[x];
      row[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                    std::clamp(qBlue(c) + n, 0, 255));
    }
  }
  return img;
}

inline QString PhonePhotoName(const QString& dir, int i) {
  return QDir(dir).filePath(QString("photo%1.jpg").arg(i, 2, 10, QChar('0')));
}

// Writes photos 0 to n - 1 into dir (made when missing); false when one
// cannot be written.
inline bool WritePhonePhotos(const QString& dir, int n) {
  QDir().mkpath(dir);
  for (int i = 0; i < n; ++i) {
    const bool portrait = i % 3 == 1;
    if (!fixture::WriteOrientedJpeg(PhonePhotoName(dir, i), PhonePhoto(i, portrait), portrait ? 6 : 1, 92))
      return false;
  }
  return true;
}
