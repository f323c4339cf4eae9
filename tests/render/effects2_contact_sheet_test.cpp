// Writes every transition style at 50 % between two distinct pictures onto
// one labelled sheet, so a person can look at all of them at once.
#include "Quill/render/effects.h"
#include "platform/base/random.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace nv;

namespace {

constexpr int kW = 120, kH = 90;

// Old: a cool gradient with a sun and horizontal bands. New: warm diagonal
// stripes with a dark square. Both busy enough to tell apart at a glance.
QImage OldPicture() {
  QImage img(kW, kH, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, kH);
  g.setColorAt(0, QColor(30, 60, 160));
  g.setColorAt(1, QColor(120, 200, 255));
  p.fillRect(img.rect(), g);
  for (int y = 10; y < kH; y += 20) p.fillRect(0, y, kW, 4, QColor(20, 40, 90));
  p.setBrush(QColor(255, 220, 40));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPoint(30, 30), 16, 16);
  return img;
}

QImage NewPicture() {
  QImage img(kW, kH, QImage::Format_RGB32);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      img.setPixel(x, y, ((x + y) / 8) % 2 ? qRgb(240, 120, 30) : qRgb(250, 200, 80));
  QPainter p(&img);
  p.fillRect(70, 40, 36, 36, QColor(90, 20, 40));
  return img;
}

}  // namespace

TEST(TransitionContactSheet, AllStylesAtHalfway) {
  const TBitmap oldPic = TBitmap::FromQImage(OldPicture());
  const TBitmap newPic = TBitmap::FromQImage(NewPicture());
  constexpr int cols = 15, label = 16, gap = 4;
  const int rows = (EffectCount + cols - 1) / cols;
  const int cellW = kW + gap, cellH = kH + label + gap;
  QImage sheet(cols * cellW + gap, rows * cellH + gap, QImage::Format_RGB32);
  sheet.fill(QColor(40, 40, 40));
  QPainter p(&sheet);
  QFont font = p.font();
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(Qt::white);

  RandSeed(2024);  // the ripple styles draw from the shared generator
  int differsFromBoth = 0;
  for (int style = 1; style <= EffectCount; ++style) {
    TBitmap frame(oldPic);
    int X, Y;
    EffectExtents(kW, kH, 50, X, Y);
    frame.SetStretchMode(TStretchMode::ColorOnColor);
    Effects[size_t(style - 1)].Proc(frame, newPic, kW, kH, X, Y, 50);
    const QImage shown = frame.ToQImage().convertToFormat(QImage::Format_RGB32);
    if (shown != OldPicture() && shown != NewPicture()) ++differsFromBoth;
    const int cx = gap + ((style - 1) % cols) * cellW, cy = gap + ((style - 1) / cols) * cellH;
    p.drawText(QRect(cx, cy, kW, label), Qt::AlignLeft | Qt::AlignVCenter, QString::asprintf("%03d", style));
    p.drawImage(cx, cy + label, shown);
  }
  p.end();
  // Only the plain cut shows one of the two pictures whole at 50 %.
  EXPECT_EQ(differsFromBoth, EffectCount - 1);

  const QString dir = QStringLiteral(NORVANE_BINARY_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString file = dir + "/transitions_contact.png";
  ASSERT_TRUE(sheet.save(file));
  EXPECT_FALSE(QImage(file).isNull());
}
