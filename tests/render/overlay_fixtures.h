#pragma once
// Small pictures and files for the compositor's tests: solid colours, PNG
// files in a temporary folder, the texts of the file messages, a pixel probe.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

#include "Quill/core/Languages.h"
#include "Quill/render/overlaycommon.h"

namespace quill::test {

inline QImage Solid(int w, int h, QColor c, QImage::Format f = QImage::Format_RGB32) {
  QImage img(w, h, f);
  img.fill(c);
  return img;
}

// The fixed message texts are filled with the language.
inline void LoadTexts() {
  static const bool loaded = (LoadLanguage(QString()), true);
  (void)loaded;
}

class PictureFolder {
 public:
  PictureFolder() { LoadTexts(); }
  QString Png(const QString& name, const QImage& img) {
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(img.save(path, "PNG")) << path.toStdString();
    return path;
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

// A sink that keeps what the renderers say.
struct Said {
  QStringList messages;
  TRenderWarn Sink() {
    return [this](const QString& m) { messages << m; };
  }
};

inline ::testing::AssertionResult Near(QRgb got, QColor want, int tol = 2) {
  const int d = std::max({std::abs(qRed(got) - want.red()), std::abs(qGreen(got) - want.green()),
                          std::abs(qBlue(got) - want.blue())});
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << qRed(got) << ", " << qGreen(got) << ", " << qBlue(got) << ") wanted (" << want.red()
         << ", " << want.green() << ", " << want.blue() << ")";
}

// The rectangle of pixels that differ from `background`; empty when none.
inline QRect Changed(const QImage& img, QColor background) {
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (!Near(img.pixel(x, y), background, 0)) r |= QRect(x, y, 1, 1);
  return r;
}

}  // namespace quill::test
