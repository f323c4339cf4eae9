#pragma once
// Media and pictures the list tests make for themselves: sound and video
// through the ffmpeg tool from lavfi sources, pictures with QImage.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace quilltest {

// ffmpeg -f lavfi -i <source> <args> <path>; a failure fails the test.
inline void MakeMedia(const QString& path, const QString& source, const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral("ffmpeg"),
          QStringList{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source} + args +
              QStringList{path});
  const bool good = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!good) ADD_FAILURE() << "ffmpeg failed: " << p.readAllStandardError().toStdString();
}

// A tone of `seconds` in the codec of the extension.
inline void MakeTone(const QString& path, int seconds) {
  MakeMedia(path, QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), {});
}

// A picture of the given size with a diagonal gradient, so crops show.
inline bool MakePicture(const QString& path, int w, int h, QColor base = QColor(40, 120, 200)) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(
          x, y,
          QColor((base.red() + x * 255 / w) % 256, (base.green() + y * 255 / h) % 256, base.blue()).rgb());
  return img.save(path);
}

// A file holding exactly `bytes` (a damaged picture, a lyric, a list).
inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace quilltest
