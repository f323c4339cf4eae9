// Draws the picture folders Quillet reads beside its executable:
//   pictures/rim/     the border pictures of the editor's border page
//   pictures/adorn/   the adornments of the editor's picture page
//   Template/T<n>.gif the animated previews of the album templates
// Everything is painted here; the template previews run our own transition
// routines between three drawn pictures.
//   quill_gallery <program folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Quill/lists/TemplateTable.h"
#include "Quill/render/effects.h"
#include "platform/base/random.h"
#include "platform/gfx/gifwriter.h"

namespace {

// Count of files that could not be written; main exits with 1 when it is nonzero, after every file
// has been tried.
int gFailures = 0;

// A w x h picture painted by draw on a clear canvas, saved as PNG.
template <typename Draw>
void PaintPng(int w, int h, const QString& file, Draw&& draw) {
  // Cleared to transparent, so anything draw leaves untouched, such as the middle of a border,
  // stays see-through.
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  // The painter is ended before saving so that all of its drawing is finished on the image.
  p.end();
  if (!img.save(file, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    ++gFailures;
  }
}

QPainterPath Star(QPointF c, double outer, double inner, int points) {
  QPainterPath p;
  // Twice as many vertices as points, pi / points apart starting straight up and alternating outer
  // and inner radius; five points give ten vertices 36 degrees apart.
  for (int i = 0; i < points * 2; ++i) {
    const double a = -M_PI / 2 + i * M_PI / points;
    const double r = i % 2 ? inner : outer;
    const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0) p.moveTo(q);
    else p.lineTo(q);
  }
  p.closeSubpath();
  return p;
}

QPainterPath Heart(QPointF c, double s) {
  QPainterPath p;
  // Starts at the bottom tip 0.9 s below c, sweeps up the left lobe to the notch 0.35 s above c,
  // then mirrors the curve back down the right side.
  p.moveTo(c.x(), c.y() + s * 0.9);
  p.cubicTo(c.x() - s * 1.4, c.y() + s * 0.1, c.x() - s * 0.9, c.y() - s * 0.9, c.x(), c.y() - s * 0.35);
  p.cubicTo(c.x() + s * 0.9, c.y() - s * 0.9, c.x() + s * 1.4, c.y() + s * 0.1, c.x(), c.y() + s * 0.9);
  return p;
}

// ------------------------------------------------------------------ borders
// Borders are stretched over the whole slide: 800 x 600 with a clear middle.
constexpr int kRimW = 800, kRimH = 600;

// The slide with a clear hole in it (the odd-even fill leaves the hole out).
QPainterPath Ring(const QRectF& hole, double radius = 0) {
  // The hole must lie inside the 800 x 600 slide; its inset sets the width of each border band.
  QPainterPath ring;
  ring.addRect(0, 0, kRimW, kRimH);
  ring.addRoundedRect(hole, radius, radius);  // a plain rectangle without a radius
  return ring;
}

void GoldFrame(QPainter& p) {
  // A 46 px band on every side with its inner edge rounded by 10 px; the dark line traces that
  // edge, and a light line runs 14 px in from the outside.
  const QPainterPath ring = Ring(QRectF(46, 46, kRimW - 92, kRimH - 92), 10);
  QLinearGradient g(0, 0, kRimW, kRimH);
  g.setColorAt(0, QColor(0xf7, 0xd9, 0x7b));
  g.setColorAt(0.35, QColor(0xb8, 0x86, 0x2b));
  g.setColorAt(0.6, QColor(0xfb, 0xe8, 0xa6));
  g.setColorAt(1, QColor(0x9a, 0x6b, 0x1c));
  p.fillPath(ring, g);
  p.setPen(QPen(QColor(0x6b, 0x46, 0x0c), 3));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(46, 46, kRimW - 92, kRimH - 92), 10, 10);
  p.setPen(QPen(QColor(255, 245, 200, 200), 2));
  p.drawRect(QRectF(14, 14, kRimW - 28, kRimH - 28));
}

void FilmStrip(QPainter& p) {
  // Black bars 70 px tall at the top and bottom only; the sides and the middle stay clear.
  p.fillRect(QRect(0, 0, kRimW, 70), QColor(20, 20, 20));
  p.fillRect(QRect(0, kRimH - 70, kRimW, 70), QColor(20, 20, 20));
  p.setBrush(QColor(235, 235, 225));
  p.setPen(Qt::NoPen);
  // Sprocket holes 24 px wide every 44 px from x = 14, the last at x = 762, so each bar has 18.
  for (int x = 14; x < kRimW; x += 44) {
    p.drawRoundedRect(QRectF(x, 18, 24, 32), 4, 4);
    p.drawRoundedRect(QRectF(x, kRimH - 50, 24, 32), 4, 4);
  }
}

void FlowerCorners(QPainter& p) {
  p.fillPath(Ring(QRectF(18, 18, kRimW - 36, kRimH - 36)), QColor(255, 250, 240));
  const QPointF corners[] = {{40, 40}, {kRimW - 40.0, 40}, {40, kRimH - 40.0}, {kRimW - 40.0, kRimH - 40.0}};
  const QColor petals[] = {QColor(0xf0, 0x6f, 0x9a), QColor(0xf9, 0xa8, 0x3b), QColor(0xb0, 0x6c, 0xe0),
                           QColor(0x5b, 0xb8, 0xe8)};
  int n = 0;
  for (const QPointF& c : corners) {
    // The signs point inward from each corner: corners whose x or y is under 100 step right or
    // down, the others step left or up.
    const double sx = c.x() < 100 ? 1 : -1, sy = c.y() < 100 ? 1 : -1;
    for (int k = 0; k < 3; ++k) {
      // One flower in the corner and one along each of its edges.
      const QPointF at = k == 0   ? QPointF(c.x() + 46 * sx, c.y())
                         : k == 2 ? QPointF(c.x(), c.y() + 46 * sy)
                                  : c;
      // k = 0 sits 46 px along the horizontal edge, k = 2 sits 46 px along the vertical edge, and
      // k = 1 sits on the corner itself, larger with a radius of 26 against 17.
      const double r = k == 1 ? 26 : 17;
      p.setPen(Qt::NoPen);
      // The colour index (n + k) % 4 shifts by one per corner, so each corner shows a different
      // trio of the four colours.
      p.setBrush(petals[(n + k) % 4]);
      // Five petals 72 degrees apart on a circle of 0.6 r, each of radius 0.5 r, later covered in
      // the middle by a yellow centre of 0.32 r.
      for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5;
        p.drawEllipse(QPointF(at.x() + r * 0.6 * std::cos(a), at.y() + r * 0.6 * std::sin(a)), r * 0.5,
                      r * 0.5);
      }
      p.setBrush(QColor(0xff, 0xe0, 0x66));
      p.drawEllipse(at, r * 0.32, r * 0.32);
    }
    ++n;
  }
}

void WhiteRounded(QPainter& p) {
  p.fillPath(Ring(QRectF(30, 30, kRimW - 60, kRimH - 60), 60), QColor(250, 250, 250));
  // Eight outlines stepping inward by 1 px, with alpha 40, 35 and so on down to 5, make a soft
  // shadow along the hole's rounded edge.
  for (int i = 0; i < 8; ++i) {
    p.setPen(QPen(QColor(0, 0, 0, 40 - i * 5), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(30 + i, 30 + i, kRimW - 60 - 2 * i, kRimH - 60 - 2 * i), 60 - i, 60 - i);
  }
}

void StarEdge(QPainter& p) {
  QLinearGradient g(0, 0, 0, kRimH);
  g.setColorAt(0, QColor(20, 30, 80, 230));
  g.setColorAt(1, QColor(60, 20, 90, 230));
  QPainterPath ring;
  ring.addRect(0, 0, kRimW, kRimH);
  // The hole is an ellipse with semi-axes of 360 and 270, inset 40 px at the sides and 30 px at
  // the top and bottom.
  ring.addEllipse(QRectF(40, 30, kRimW - 80, kRimH - 60));
  p.fillPath(ring, g);
  // A fixed seed gives the same stars on every run.
  QRandomGenerator rng(7);
  for (int i = 0; i < 70; ++i) {
    const QPointF c(rng.bounded(kRimW), rng.bounded(kRimH));
    // dx and dy measure the star centre against the ellipse's semi-axes. A squared sum under 1.05
    // means the centre is inside the hole or just past its edge, and such stars are skipped, so
    // fewer than 70 may be drawn.
    const double dx = (c.x() - kRimW / 2.0) / (kRimW / 2.0 - 40),
                 dy = (c.y() - kRimH / 2.0) / (kRimH / 2.0 - 30);
    if (dx * dx + dy * dy < 1.05) continue;
    // The outer radius is 3 to 11 px, since bounded(9) returns 0 to 8; the inner radius is 0.45 of
    // it.
    const double s = 3 + rng.bounded(9);
    p.fillPath(Star(c, s, s * 0.45, 5), QColor(255, 240, 160, 220));
  }
}

void HeartEdge(QPainter& p) {
  p.fillPath(Ring(QRectF(40, 40, kRimW - 80, kRimH - 80)), QColor(0xfd, 0xd5, 0xe0));
  // i counts every heart drawn across both loops, so the colours alternate along the whole run.
  int i = 0;
  const auto heart = [&](double x, double y) {
    p.fillPath(Heart(QPointF(x, y), 13), i++ % 2 ? QColor(0xe0, 0x3c, 0x6a) : QColor(0xf2, 0x7f, 0xa0));
  };
  // 20 hearts along the top and the bottom (x = 20 to 780) and 13 down each side (y = 60 to 540),
  // all centred 20 px from the edge inside the 40 px band.
  for (int x = 20; x <= kRimW - 20; x += 40) {
    heart(x, 20);
    heart(x, kRimH - 20);
  }
  for (int y = 60; y <= kRimH - 60; y += 40) {
    heart(20, y);
    heart(kRimW - 20, y);
  }
}

void WoodFrame(QPainter& p) {
  const QPainterPath ring = Ring(QRectF(56, 56, kRimW - 112, kRimH - 112));
  p.fillPath(ring, QColor(0x8b, 0x5a, 0x2b));
  // Clipping to the ring keeps the grain lines, which cross the full width, out of the clear
  // middle.
  p.setClipPath(ring);
  QRandomGenerator rng(3);
  for (int i = 0; i < 90; ++i) {
    const double y = rng.bounded(kRimH);
    // Each grain line gets an alpha of 90 to 169 and a width of 1 or 2, and its two control points
    // wobble by -8 to 7 px around its y.
    p.setPen(QPen(QColor(0x5e, 0x3a, 0x17, 90 + rng.bounded(80)), 1 + rng.bounded(2)));
    QPainterPath grain;
    grain.moveTo(0, y);
    grain.cubicTo(kRimW / 3.0, y + rng.bounded(16) - 8, 2 * kRimW / 3.0, y + rng.bounded(16) - 8, kRimW, y);
    p.drawPath(grain);
  }
  // Clipping is turned off so the inner outline and the four corner mitre lines can be drawn
  // across the band.
  p.setClipping(false);
  p.setPen(QPen(QColor(0x3b, 0x22, 0x0c), 4));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(56, 56, kRimW - 112, kRimH - 112));
  p.drawLine(0, 0, 56, 56);
  p.drawLine(kRimW, 0, kRimW - 56, 56);
  p.drawLine(0, kRimH, 56, kRimH - 56);
  p.drawLine(kRimW, kRimH, kRimW - 56, kRimH - 56);
}

void DrawBorders(const QString& folder) {
  // The file names are UTF-8 literals, hence fromUtf8 below; each entry's function draws one 800 x
  // 600 border.
  const std::pair<const char*, void (*)(QPainter&)> rims[] = {
      {"金色相框", GoldFrame},    {"胶片", FilmStrip}, {"花朵四角", FlowerCorners},
      {"白色圆角", WhiteRounded}, {"星空", StarEdge},  {"心形花边", HeartEdge},
      {"木纹相框", WoodFrame}};
  for (const auto& [name, draw] : rims)
    PaintPng(kRimW, kRimH, folder + "/" + QString::fromUtf8(name) + ".png", draw);
}

// --------------------------------------------------------------- adornments
constexpr int kAdorn = 160;

void DrawAdornments(const QString& folder) {
  // Each adornment is a transparent 160 px square, saved under its entry's name; c is its centre
  // at (80, 80).
  const auto make = [&](const char* name, auto&& draw) {
    PaintPng(kAdorn, kAdorn, folder + "/" + QString::fromLatin1(name) + ".png", draw);
  };
  const QPointF c(kAdorn / 2.0, kAdorn / 2.0);
  make("adorn01_heart", [&](QPainter& p) {
    // The gradient centre sits 20 px up and left of the heart's centre, giving a highlight.
    QRadialGradient g(c - QPointF(20, 20), 90);
    g.setColorAt(0, QColor(0xff, 0x9a, 0xb5));
    g.setColorAt(1, QColor(0xd8, 0x1b, 0x4f));
    p.fillPath(Heart(c, 62), g);
  });
  make("adorn02_star", [&](QPainter& p) {
    p.setPen(QPen(QColor(0xc9, 0x8a, 0x00), 4));
    p.setBrush(QColor(0xff, 0xd3, 0x3d));
    p.drawPath(Star(c, 72, 30, 5));
  });
  make("adorn03_flower", [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf4, 0x8f, 0xb1));
    for (int i = 0; i < 6; ++i) {
      const double a = i * M_PI / 3;
      p.drawEllipse(QPointF(c.x() + 38 * std::cos(a), c.y() + 38 * std::sin(a)), 28, 28);
    }
    p.setBrush(QColor(0xff, 0xd5, 0x4f));
    p.drawEllipse(c, 26, 26);
  });
  make("adorn04_sun", [&](QPainter& p) {
    p.setPen(QPen(QColor(0xff, 0xa7, 0x26), 8, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
      const double a = i * M_PI / 6;
      p.drawLine(QPointF(c.x() + 48 * std::cos(a), c.y() + 48 * std::sin(a)),
                 QPointF(c.x() + 72 * std::cos(a), c.y() + 72 * std::sin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xcc, 0x33));
    p.drawEllipse(c, 40, 40);
  });
  make("adorn05_balloons", [&](QPainter& p) {
    const QColor colors[] = {QColor(0xe5, 0x39, 0x35), QColor(0x1e, 0x88, 0xe5), QColor(0x43, 0xa0, 0x47)};
    const QPointF at[] = {{50, 52}, {106, 46}, {80, 78}};
    for (int i = 0; i < 3; ++i) {
      p.setPen(QPen(QColor(90, 90, 90), 2));
      // Each string runs from the bottom of its balloon to a shared knot at (80, 154); the strings
      // come first so the balloons cover their tops.
      p.drawLine(at[i] + QPointF(0, 30), QPointF(80, 154));
      p.setPen(Qt::NoPen);
      p.setBrush(colors[i]);
      p.drawEllipse(at[i], 26, 32);
      p.setBrush(QColor(255, 255, 255, 120));
      // A translucent white spot up and left of each balloon's centre.
      p.drawEllipse(at[i] - QPointF(9, 12), 6, 9);
    }
  });
  make("adorn06_butterfly", [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7e, 0x57, 0xc2));
    p.drawEllipse(QPointF(48, 56), 38, 34);
    p.drawEllipse(QPointF(112, 56), 38, 34);
    p.setBrush(QColor(0xba, 0x68, 0xc8));
    p.drawEllipse(QPointF(56, 110), 26, 24);
    p.drawEllipse(QPointF(104, 110), 26, 24);
    p.setBrush(QColor(40, 30, 30));
    p.drawRoundedRect(QRectF(74, 36, 12, 100), 6, 6);
  });
  make("adorn07_crown", [&](QPainter& p) {
    QPainterPath crown;
    crown.moveTo(20, 120);
    crown.lineTo(28, 48);
    crown.lineTo(56, 84);
    crown.lineTo(80, 36);
    crown.lineTo(104, 84);
    crown.lineTo(132, 48);
    crown.lineTo(140, 120);
    crown.closeSubpath();
    p.setPen(QPen(QColor(0xa6, 0x7c, 0x00), 4));
    p.setBrush(QColor(0xff, 0xc8, 0x2e));
    p.drawPath(crown);
    p.setBrush(QColor(0xe5, 0x39, 0x35));
    p.drawEllipse(QPointF(80, 102), 9, 9);
  });
  make("adorn08_note", [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x32, 0x38));
    p.drawEllipse(QPointF(52, 124), 22, 16);
    p.drawEllipse(QPointF(116, 108), 22, 16);
    p.drawRect(QRectF(68, 30, 8, 96));
    p.drawRect(QRectF(132, 16, 8, 94));
    QPainterPath beam;
    beam.moveTo(68, 30);
    beam.lineTo(140, 14);
    beam.lineTo(140, 34);
    beam.lineTo(68, 50);
    beam.closeSubpath();
    p.drawPath(beam);
  });
  make("adorn09_snowflake", [&](QPainter& p) {
    p.setPen(QPen(QColor(0x4f, 0xc3, 0xf7), 7, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
      const double a = i * M_PI / 3;
      const QPointF tip(c.x() + 70 * std::cos(a), c.y() + 70 * std::sin(a));
      // Each of the six arms is 70 px long, with two 18 px twigs at 44 px that spread 0.8 radians
      // to either side.
      p.drawLine(c, tip);
      const QPointF mid(c.x() + 44 * std::cos(a), c.y() + 44 * std::sin(a));
      p.drawLine(mid, QPointF(mid.x() + 18 * std::cos(a + 0.8), mid.y() + 18 * std::sin(a + 0.8)));
      p.drawLine(mid, QPointF(mid.x() + 18 * std::cos(a - 0.8), mid.y() + 18 * std::sin(a - 0.8)));
    }
  });
  make("adorn10_bow", [&](QPainter& p) {
    p.setPen(QPen(QColor(0xad, 0x14, 0x57), 3));
    p.setBrush(QColor(0xec, 0x40, 0x7a));
    QPainterPath left, right;
    left.moveTo(80, 72);
    left.cubicTo(40, 20, 10, 60, 20, 90);
    left.cubicTo(30, 120, 60, 100, 80, 80);
    right.moveTo(80, 72);
    right.cubicTo(120, 20, 150, 60, 140, 90);
    right.cubicTo(130, 120, 100, 100, 80, 80);
    p.drawPath(left);
    p.drawPath(right);
    p.drawRect(QRectF(66, 94, 10, 50));
    p.drawRect(QRectF(84, 94, 10, 50));
    p.drawEllipse(QPointF(80, 78), 14, 14);
  });
  make("adorn11_cloud", [&](QPainter& p) {
    p.setPen(QPen(QColor(0x90, 0xa4, 0xae), 3));
    p.setBrush(Qt::white);
    QPainterPath a, b, c2, base;
    a.addEllipse(QPointF(56, 92), 34, 28);
    b.addEllipse(QPointF(92, 74), 40, 36);
    c2.addEllipse(QPointF(122, 98), 28, 24);
    base.addRect(QRectF(40, 96, 90, 26));
    // The four shapes are united so the outline runs only around the cloud's outer edge, not
    // across the overlaps.
    p.drawPath(a.united(b).united(c2).united(base));
  });
  make("adorn12_leaf", [&](QPainter& p) {
    QPainterPath leaf;
    leaf.moveTo(24, 136);
    leaf.cubicTo(20, 60, 80, 20, 140, 22);
    leaf.cubicTo(140, 90, 90, 140, 24, 136);
    p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 3));
    p.setBrush(QColor(0x66, 0xbb, 0x6a));
    p.drawPath(leaf);
    // The vein reuses the leaf's pen and comes after the fill, so it shows on top.
    p.drawLine(QPointF(24, 136), QPointF(120, 40));
  });
}

// ---------------------------------------------------------- template previews
constexpr int kPrevW = 240, kPrevH = 180;

// Three small scenes the previews move between.
QImage Scene(int n) {
  // Not cleared first, because every branch below covers the whole 240 x 180 picture; any n other
  // than 0 and 1 gives the flowers.
  QImage img(kPrevW, kPrevH, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  if (n == 0) {  // hills under the sun
    QLinearGradient sky(0, 0, 0, kPrevH);
    sky.setColorAt(0, QColor(0x4f, 0x9d, 0xea));
    sky.setColorAt(1, QColor(0xbf, 0xe3, 0xff));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd5, 0x4f));
    p.drawEllipse(QPointF(186, 44), 22, 22);
    p.setBrush(QColor(0x4c, 0xaf, 0x50));
    p.drawEllipse(QPointF(60, 200), 140, 80);
    p.setBrush(QColor(0x38, 0x8e, 0x3c));
    p.drawEllipse(QPointF(200, 210), 130, 80);
  } else if (n == 1) {  // sea at sunset
    QLinearGradient sky(0, 0, 0, 110);
    sky.setColorAt(0, QColor(0x6a, 0x1b, 0x9a));
    sky.setColorAt(1, QColor(0xff, 0x8a, 0x65));
    p.fillRect(QRect(0, 0, kPrevW, 110), sky);
    p.fillRect(QRect(0, 110, kPrevW, kPrevH - 110), QColor(0x1a, 0x23, 0x7e));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xb3, 0x00));
    p.drawEllipse(QPointF(120, 110), 30, 30);
    // Repainting the sea after the sun hides the sun's lower half, so it sits on the horizon at y
    // = 110.
    p.fillRect(QRect(0, 110, kPrevW, kPrevH - 110), QColor(0x1a, 0x23, 0x7e));
    p.setPen(QPen(QColor(0xff, 0xcc, 0x80), 2));
    // The reflection lines widen with depth, with a half-width of y - 100: 18 px at y = 118 and 78
    // px at y = 178.
    for (int y = 118; y < kPrevH; y += 10) p.drawLine(120 - (y - 100), y, 120 + (y - 100), y);
  } else {  // flowers
    p.fillRect(img.rect(), QColor(0xf1, 0xf8, 0xe9));
    p.setPen(Qt::NoPen);
    const QColor colors[] = {QColor(0xe9, 0x1e, 0x63), QColor(0xff, 0x98, 0x00), QColor(0x9c, 0x27, 0xb0)};
    for (int i = 0; i < 3; ++i) {
      // Flowers at x = 50, 120 and 190, the middle one lower at y = 110, each on a 4 px stem down
      // to the bottom edge.
      const QPointF c(50 + i * 70, 80 + (i % 2) * 30);
      p.fillRect(QRectF(c.x() - 2, c.y(), 4, kPrevH - c.y()), QColor(0x43, 0xa0, 0x47));
      p.setBrush(colors[i]);
      for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        p.drawEllipse(QPointF(c.x() + 16 * std::cos(a), c.y() + 16 * std::sin(a)), 12, 12);
      }
      p.setBrush(QColor(0xff, 0xeb, 0x3b));
      p.drawEllipse(c, 10, 10);
    }
  }
  return img;
}

// The scene with its show motion at t (0..1): kind 0 still, 1 pull (zoom
// out), 2 push (zoom in), 3 pan.
QImage Moved(const QImage& scene, int kind, double t) {
  if (kind == 0) return scene;
  // Pull goes from 1.25 down to 1.0 as t rises, push goes from 1.0 up to 1.25, and pan holds 1.2.
  const double zoom = kind == 1 ? 1.25 - 0.25 * t : kind == 2 ? 1.0 + 0.25 * t : 1.2;
  // The source rectangle is the scene shrunk by the zoom, then stretched back to full size; at
  // zoom 1.25 it is 192 x 144 at (24, 18).
  const double w = kPrevW / zoom, h = kPrevH / zoom;
  // Pan slides that rectangle left to right; at zoom 1.2 it is 200 px wide, so x runs from 0 to
  // 40.
  const double x = kind == 3 ? (kPrevW - w) * t : (kPrevW - w) / 2;
  const double y = (kPrevH - h) / 2;
  QImage out(kPrevW, kPrevH, QImage::Format_RGB32);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(0, 0, kPrevW, kPrevH), scene, QRectF(x, y, w, h));
  return out;
}

// Each template's preview: three scenes in its motion, joined by its
// transitions (in turn, or any style when it lists none).
void DrawTemplatePreviews(const QString& folder) {
  // The three scenes are drawn once and shared by every template.
  const QImage scenes[3] = {Scene(0), Scene(1), Scene(2)};
  for (int tag = 0; tag < quill::kTemplateCount; ++tag) {
    const quill::TTemplateRow& row = quill::kTemplates[tag];
    // Seeding by tag makes each template's motions and random transitions the same on every build.
    QRandomGenerator rng(uint32_t(tag) + 11);
    std::vector<nv::TGifFrame> gif;
    int kinds[3];
    // Static templates stay still, PullPush ones pick pull or push per scene, and any other motion
    // may also pan.
    for (int& k : kinds)
      k = row.motion == quill::TMotion::Static     ? 0
          : row.motion == quill::TMotion::PullPush ? 1 + int(rng.bounded(2))
                                                   : 1 + int(rng.bounded(3));
    for (int s = 0; s < 3; ++s) {
      // Four motion frames per scene, at t = 0, 0.25, 0.5 and 0.75, each with delay 18.
      for (int f = 0; f < 4; ++f) gif.push_back({Moved(scenes[s], kinds[s], f / 4.0), 18});
      // With no listed transitions, a style from 1 to nv::EffectCount is picked at random;
      // otherwise scene s uses entry s modulo the list length, cycling when fewer than three are
      // listed.
      const int style = row.transitionCount == 0 ? 1 + int(rng.bounded(nv::EffectCount))
                                                 : row.transitions[s % row.transitionCount];
      const QImage from = Moved(scenes[s], kinds[s], 1.0);
      // The third scene's transition leads back into the first, so the animation joins up when it
      // repeats.
      const QImage to = Moved(scenes[(s + 1) % 3], kinds[(s + 1) % 3], 0.0);
      const nv::TBitmap image = nv::TBitmap::FromQImage(to);
      for (int step = 1; step <= 7; ++step) {
        // Integer division gives progress 12, 25, 37, 50, 62, 75 and 87 for steps 1 to 7.
        const int progress = step * 100 / 8;
        // Each step starts from a fresh copy of the outgoing picture, so the effect draws its
        // progress from scratch rather than on top of the previous step.
        nv::TBitmap display = nv::TBitmap::FromQImage(from);
        display.SetStretchMode(nv::TStretchMode::ColorOnColor);
        int x = 0, y = 0;
        nv::EffectExtents(kPrevW, kPrevH, progress, x, y);
        // A style number with no effect leaves the frame as the outgoing picture.
        if (const nv::TEffect* e = nv::EffectByNumber(style))
          e->Proc(display, image, kPrevW, kPrevH, x, y, progress);
        // Transition frames get half the delay of motion frames, 9 against 18; each GIF holds 3 ×
        // (4 + 7) = 33 frames.
        gif.push_back({display.ToQImage(true), 9});
      }
    }
    const QString file = folder + QStringLiteral("/T%1.gif").arg(tag);
    QString error;
    // A failed write is reported and counted, and the next template is still drawn.
    if (!nv::SaveGifAnimation(gif, file, &error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      ++gFailures;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: quill_gallery <program folder>\n");
    return 2;
  }
  const QString top = QString::fromLocal8Bit(argv[1]);
  const QString rim = top + "/pictures/rim", adorn = top + "/pictures/adorn", tmpl = top + "/Template";
  // All three folders are made before any drawing, so a folder that cannot be made stops the run
  // before anything is written.
  for (const QString& d : {rim, adorn, tmpl})
    if (!QDir().mkpath(d)) {
      std::fprintf(stderr, "cannot make %s\n", qPrintable(d));
      return 1;
    }
  nv::RandSeed(1);  // the styles that draw at random draw the same each build
  DrawBorders(rim);
  DrawAdornments(adorn);
  DrawTemplatePreviews(tmpl);
  return gFailures ? 1 : 0;
}
