// Draws Quillet's skin pictures into a folder, one PNG (or JPEG) per
// resource name. Everything is painted here; nothing is copied from elsewhere.
//   quill_art <output folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

// Output folder, set once by main before DrawAll; every Save joins it with the resource name.
QString gOut;
// Count of pictures that could not be written; drawing goes on after a failure, and main turns a
// nonzero count into exit status 1.
int gFailures = 0;

// Shared palette: two accents for glyphs and gradients, a warm highlight, and the light ink used
// for text and plain icons.
const QColor kAccent(0x3d, 0xa5, 0xf4);
const QColor kAccent2(0x7c, 0xd9, 0x5a);
const QColor kWarm(0xf5, 0xa6, 0x23);
const QColor kInk(0xe8, 0xee, 0xf4);

// Every drawn picture starts fully transparent, so only what is painted shows.
QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// The extension follows fmt: exactly "JPG" gives .jpg, anything else .png. The quality of 92 is
// handed to Qt's writer whatever the format.
void Save(const QImage& img, const QString& name, const char* fmt = "PNG") {
  const QString file = gOut + "/" + name + (QByteArray(fmt) == "JPG" ? ".jpg" : ".png");
  if (!img.save(file, fmt, 92)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    ++gFailures;
  }
}

// Antialiased shapes and text and smooth scaling; the pictures here turn these on before drawing,
// except the tiles and the checkerboard, which draw only fills and tiny dots.
void Smooth(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Sizes are in pixels, not points, so text takes the same room on any screen; the family is chosen
// for its Chinese glyphs, and Qt falls back to another family when it is missing.
QFont Font(int px, bool bold = false) {
  QFont f(QStringLiteral("Noto Sans CJK SC"));
  f.setPixelSize(px);
  f.setBold(bold);
  return f;
}

// Glyphs shared by the icon sets, drawn into a box of the given size.
// clang-format off
enum Glyph { Picture, Music, Clear, Gear, Share, Layers, Play, Film, Doc, Save1, SaveAll,
             Edit, Sliders, Import, Crop, Star, Lyrics, Pen, Text, Frame, Rot90, Rot270,
             Rot180, FlipH, FlipV };
// clang-format on

void DrawGlyph(QPainter& p, Glyph g, const QRectF& r, const QColor& c) {
  // Stroke width scales with the box but never drops below 1.2 px: a 16 px menu icon gets 1.2
  // instead of 1.14, and the 26 px glyph box of a tool button gets about 1.86.
  const double s = r.width();
  const double lw = std::max(1.2, s / 14.0);
  QPen pen(c, lw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // P maps fractions of the box to pixels, x by width and y by height, so each glyph below is laid
  // out on a unit square; every caller passes a square box.
  auto P = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * r.height()); };
  switch (g) {
    case Picture: {
      p.drawRoundedRect(QRectF(P(0.1, 0.2), P(0.9, 0.82)), s * 0.06, s * 0.06);
      QPainterPath m;
      m.moveTo(P(0.16, 0.76));
      m.lineTo(P(0.4, 0.45));
      m.lineTo(P(0.56, 0.62));
      m.lineTo(P(0.68, 0.5));
      m.lineTo(P(0.84, 0.76));
      m.closeSubpath();
      p.setBrush(c);
      p.drawPath(m);
      p.drawEllipse(P(0.7, 0.33), s * 0.06, s * 0.06);
      break;
    }
    case Music: {
      p.setBrush(c);
      p.drawEllipse(P(0.3, 0.76), s * 0.12, s * 0.09);
      p.drawEllipse(P(0.74, 0.66), s * 0.12, s * 0.09);
      p.setBrush(Qt::NoBrush);
      p.drawLine(P(0.41, 0.76), P(0.41, 0.2));
      p.drawLine(P(0.85, 0.66), P(0.85, 0.1));
      // The beam uses a widened copy of the pen; DrawGlyph sets its pen afresh on every call, so
      // the wider stroke goes no further.
      QPen thick = pen;
      thick.setWidthF(lw * 2.2);
      p.setPen(thick);
      p.drawLine(P(0.41, 0.22), P(0.85, 0.12));
      break;
    }
    case Clear: {
      p.drawLine(P(0.2, 0.26), P(0.8, 0.26));
      p.drawLine(P(0.4, 0.26), P(0.44, 0.14));
      p.drawLine(P(0.44, 0.14), P(0.56, 0.14));
      p.drawLine(P(0.56, 0.14), P(0.6, 0.26));
      QPainterPath b;
      b.moveTo(P(0.27, 0.3));
      b.lineTo(P(0.32, 0.88));
      b.lineTo(P(0.68, 0.88));
      b.lineTo(P(0.73, 0.3));
      p.drawPath(b);
      p.drawLine(P(0.43, 0.42), P(0.44, 0.76));
      p.drawLine(P(0.57, 0.42), P(0.56, 0.76));
      break;
    }
    case Gear: {
      QPainterPath gear;
      const QPointF c0 = P(0.5, 0.5);
      // Sixteen vertices 22.5 degrees apart alternate between radii of 0.4 and 0.3 of the box,
      // giving eight teeth around the hub circle.
      for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        const double rr = (i % 2 ? 0.3 : 0.4) * s;
        const QPointF q(c0.x() + rr * std::cos(a), c0.y() + rr * std::sin(a));
        if (i == 0) gear.moveTo(q);
        else gear.lineTo(q);
      }
      gear.closeSubpath();
      p.drawPath(gear);
      p.drawEllipse(c0, s * 0.12, s * 0.12);
      break;
    }
    case Share: {
      p.setBrush(c);
      p.drawEllipse(P(0.25, 0.5), s * 0.1, s * 0.1);
      p.drawEllipse(P(0.74, 0.24), s * 0.1, s * 0.1);
      p.drawEllipse(P(0.74, 0.76), s * 0.1, s * 0.1);
      p.drawLine(P(0.25, 0.5), P(0.74, 0.24));
      p.drawLine(P(0.25, 0.5), P(0.74, 0.76));
      break;
    }
    case Layers: {
      for (int i = 2; i >= 0; --i) {
        QPainterPath d;
        const double y = 0.3 + i * 0.18;
        d.moveTo(P(0.5, y - 0.16));
        d.lineTo(P(0.9, y));
        d.lineTo(P(0.5, y + 0.16));
        d.lineTo(P(0.1, y));
        d.closeSubpath();
        // Drawn back to front, bottom diamond first, so the solid top layer (i == 0) covers the
        // two translucent ones of alpha 90 below it.
        p.setBrush(i == 0 ? c : QColor(c.red(), c.green(), c.blue(), 90));
        p.drawPath(d);
      }
      break;
    }
    case Play: {
      QPainterPath t;
      t.moveTo(P(0.3, 0.18));
      t.lineTo(P(0.82, 0.5));
      t.lineTo(P(0.3, 0.82));
      t.closeSubpath();
      p.setBrush(c);
      p.drawPath(t);
      break;
    }
    case Film: {
      p.drawRoundedRect(QRectF(P(0.14, 0.12), P(0.86, 0.88)), s * 0.05, s * 0.05);
      p.drawLine(P(0.3, 0.12), P(0.3, 0.88));
      p.drawLine(P(0.7, 0.12), P(0.7, 0.88));
      for (double y : {0.28, 0.5, 0.72}) {
        p.drawLine(P(0.14, y), P(0.3, y));
        p.drawLine(P(0.7, y), P(0.86, y));
      }
      break;
    }
    case Doc:
    case Save1:
    case SaveAll: {
      // Doc draws a folder outline; Save1 and SaveAll draw a disk with a filled label, and SaveAll
      // adds a green bar above it.
      if (g == Doc) {
        QPainterPath f;
        f.moveTo(P(0.1, 0.82));
        f.lineTo(P(0.1, 0.2));
        f.lineTo(P(0.4, 0.2));
        f.lineTo(P(0.48, 0.3));
        f.lineTo(P(0.9, 0.3));
        f.lineTo(P(0.9, 0.82));
        f.closeSubpath();
        p.drawPath(f);
      } else {
        p.drawRoundedRect(QRectF(P(0.14, 0.14), P(0.86, 0.86)), s * 0.06, s * 0.06);
        p.drawRect(QRectF(P(0.3, 0.14), P(0.7, 0.38)));
        p.setBrush(c);
        p.drawRect(QRectF(P(0.28, 0.56), P(0.72, 0.86)));
        if (g == SaveAll) {
          // This pen change reaches only the bar, since the case ends here.
          p.setPen(QPen(kAccent2, lw * 1.4));
          p.drawLine(P(0.6, 0.1), P(0.95, 0.1));
        }
      }
      break;
    }
    case Edit:
    case Pen: {
      QPainterPath pen2;
      pen2.moveTo(P(0.2, 0.8));
      pen2.lineTo(P(0.26, 0.6));
      pen2.lineTo(P(0.68, 0.18));
      pen2.lineTo(P(0.82, 0.32));
      pen2.lineTo(P(0.4, 0.74));
      pen2.closeSubpath();
      p.drawPath(pen2);
      // Edit is the Pen glyph plus an underline.
      if (g == Edit) p.drawLine(P(0.5, 0.86), P(0.86, 0.86));
      break;
    }
    case Sliders: {
      for (int i = 0; i < 3; ++i) {
        const double y = 0.25 + i * 0.25;
        p.drawLine(P(0.12, y), P(0.88, y));
        p.setBrush(c);
        // Knobs sit at 0.3, 0.5 and 0.7, stepping right from the top slider down; the brush is
        // reset so only the knobs are filled.
        p.drawEllipse(P(0.3 + 0.2 * i, y), s * 0.07, s * 0.07);
        p.setBrush(Qt::NoBrush);
      }
      break;
    }
    case Import: {
      p.drawLine(P(0.5, 0.12), P(0.5, 0.62));
      p.drawLine(P(0.32, 0.44), P(0.5, 0.62));
      p.drawLine(P(0.68, 0.44), P(0.5, 0.62));
      p.drawLine(P(0.16, 0.66), P(0.16, 0.86));
      p.drawLine(P(0.16, 0.86), P(0.84, 0.86));
      p.drawLine(P(0.84, 0.86), P(0.84, 0.66));
      break;
    }
    case Crop: {
      p.drawLine(P(0.28, 0.1), P(0.28, 0.72));
      p.drawLine(P(0.28, 0.72), P(0.9, 0.72));
      p.drawLine(P(0.1, 0.28), P(0.72, 0.28));
      p.drawLine(P(0.72, 0.28), P(0.72, 0.9));
      break;
    }
    case Star: {
      QPainterPath st;
      for (int i = 0; i < 10; ++i) {
        // Ten vertices 36 degrees apart, starting straight up and alternating radii of 0.42 and
        // 0.18, make a five-pointed star centred on r.center() rather than placed through P.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = (i % 2 ? 0.18 : 0.42) * s;
        const QPointF q(r.center().x() + rr * std::cos(a), r.center().y() + rr * std::sin(a));
        if (i == 0) st.moveTo(q);
        else st.lineTo(q);
      }
      st.closeSubpath();
      p.setBrush(c);
      p.drawPath(st);
      break;
    }
    case Lyrics: {
      p.setBrush(c);
      p.drawEllipse(P(0.3, 0.74), s * 0.11, s * 0.08);
      p.setBrush(Qt::NoBrush);
      p.drawLine(P(0.4, 0.74), P(0.4, 0.16));
      p.drawLine(P(0.4, 0.16), P(0.6, 0.26));
      p.drawLine(P(0.58, 0.5), P(0.9, 0.5));
      p.drawLine(P(0.58, 0.66), P(0.9, 0.66));
      p.drawLine(P(0.58, 0.82), P(0.82, 0.82));
      break;
    }
    case Text: {
      p.drawLine(P(0.2, 0.18), P(0.8, 0.18));
      p.drawLine(P(0.5, 0.18), P(0.5, 0.84));
      p.drawLine(P(0.38, 0.84), P(0.62, 0.84));
      break;
    }
    case Frame: {
      p.drawRect(QRectF(P(0.12, 0.12), P(0.88, 0.88)));
      p.drawRect(QRectF(P(0.26, 0.26), P(0.74, 0.74)));
      break;
    }
    case Rot90:
    case Rot270:
    case Rot180: {
      const QRectF arc(P(0.2, 0.2), P(0.8, 0.8));
      // Qt arc angles are in sixteenths of a degree, counted counter-clockwise from three o'clock,
      // so 90 * 16 starts at the top and a negative span turns clockwise.
      const int span = g == Rot180 ? 180 : 270;
      const bool cw = g != Rot270;
      p.drawArc(arc, 90 * 16, (cw ? -span : span) * 16);
      // The dot lies on the arc's radius of 0.3 s, and y is subtracted because screen y grows
      // downward. For Rot90, 90 - 270 = -180 degrees puts the tip at the left; for Rot270, 90 +
      // 270 = 360 puts it at the right; for Rot180, 90 - 180 = -90 puts it at the bottom.
      const double end = (90 + (cw ? -span : span)) * M_PI / 180;
      const QPointF tip(arc.center().x() + 0.3 * s * std::cos(end),
                        arc.center().y() - 0.3 * s * std::sin(end));
      p.setBrush(c);
      p.drawEllipse(tip, s * 0.07, s * 0.07);
      break;
    }
    case FlipH:
    case FlipV: {
      // FlipV is the FlipH drawing turned 90 degrees about the box centre; save and restore keep
      // that rotation away from later drawing with the same painter.
      p.save();
      if (g == FlipV) {
        p.translate(r.center());
        p.rotate(90);
        p.translate(-r.center());
      }
      p.drawLine(P(0.5, 0.1), P(0.5, 0.9));
      // A filled triangle left of the mirror line and its outlined mirror image on the right.
      QPainterPath a;
      a.moveTo(P(0.42, 0.22));
      a.lineTo(P(0.12, 0.78));
      a.lineTo(P(0.42, 0.78));
      a.closeSubpath();
      p.setBrush(c);
      p.drawPath(a);
      QPainterPath b;
      b.moveTo(P(0.58, 0.22));
      b.lineTo(P(0.88, 0.78));
      b.lineTo(P(0.58, 0.78));
      b.closeSubpath();
      p.setBrush(Qt::NoBrush);
      p.drawPath(b);
      p.restore();
      break;
    }
  }
}

// A glyph alone on a transparent square of size pixels, in ink unless a colour is given.
QImage Icon(Glyph g, int size, const QColor& c = kInk) {
  QImage img = Canvas(size, size);
  QPainter p(&img);
  Smooth(p);
  DrawGlyph(p, g, QRectF(0, 0, size, size), c);
  return img;
}

// A large tool-button picture: a rounded glossy tile with the glyph.
QImage TopButton(Glyph g, const QColor& tint) {
  // The tile is inset by 2.5 px so its 1 px outline covers whole pixels and stays inside the 48 px
  // canvas; the glyph box keeps an 11 px margin.
  const int s = 48;
  QImage img = Canvas(s, s);
  QPainter p(&img);
  Smooth(p);
  QLinearGradient lg(0, 0, 0, s);
  lg.setColorAt(0, tint.lighter(135));
  lg.setColorAt(1, tint.darker(150));
  p.setPen(QPen(QColor(255, 255, 255, 70), 1));
  p.setBrush(lg);
  p.drawRoundedRect(QRectF(2.5, 2.5, s - 5, s - 5), 10, 10);
  DrawGlyph(p, g, QRectF(11, 11, s - 22, s - 22), Qt::white);
  return img;
}

QImage StartButton(Glyph g, const QColor& tint) {
  const int s = 48;
  QImage img = Canvas(s, s);
  QPainter p(&img);
  Smooth(p);
  // The radial highlight is centred up and left of the middle, at (19.2, 16.8), with a radius of
  // 28.8, so the disc looks lit from above.
  QRadialGradient rg(QPointF(s * 0.4, s * 0.35), s * 0.6);
  rg.setColorAt(0, tint.lighter(150));
  rg.setColorAt(1, tint.darker(140));
  p.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
  p.setBrush(rg);
  p.drawEllipse(QRectF(2, 2, s - 4, s - 4));
  DrawGlyph(p, g, QRectF(13, 13, s - 26, s - 26), Qt::white);
  return img;
}

// A small badge with a format text ("MP4", "DVD" ...).
QImage FormatBadge(const QString& text, const QColor& tint) {
  QImage img = Canvas(24, 24);
  QPainter p(&img);
  Smooth(p);
  p.setPen(Qt::NoPen);
  p.setBrush(tint);
  p.drawRoundedRect(QRectF(1, 3, 22, 18), 4, 4);
  p.setPen(Qt::white);
  // Texts longer than three characters drop to 6 px to fit the 22 px badge; the ten formats drawn
  // below all have three and get 8 px.
  QFont f = Font(text.size() > 3 ? 6 : 8, true);
  p.setFont(f);
  p.drawText(QRectF(0, 3, 24, 18), Qt::AlignCenter, text);
  return img;
}

QImage Tile(int w, int h, const QColor& top, const QColor& bottom, bool dots) {
  // Not cleared first, because the gradient fill below covers every pixel.
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  QLinearGradient lg(0, 0, 0, h);
  lg.setColorAt(0, top);
  lg.setColorAt(1, bottom);
  p.fillRect(img.rect(), lg);
  if (dots) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 10));
    // Dots every 16 px, with alternate rows shifted by 8: y = 4 starts at x = 4, and y = 20 (row
    // 1) starts at x = 12. The pattern repeats every 16 px across and 32 px down, both of which
    // divide 64, so the edges match when the tile is repeated.
    for (int y = 4; y < h; y += 16)
      for (int x = 4 + (y / 16 % 2) * 8; x < w; x += 16) p.drawEllipse(QPointF(x, y), 1.2, 1.2);
  }
  return img;
}

void DrawAll() {
  // Transparency background of the thumbnails: a grey checkerboard.
  {
    // Two white 8 px squares on grey make a 16 px checkerboard that repeats without seams.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(0xcc, 0xcc, 0xcc));
    QPainter p(&img);
    p.fillRect(0, 0, 8, 8, QColor(0xff, 0xff, 0xff));
    p.fillRect(8, 8, 8, 8, QColor(0xff, 0xff, 0xff));
    Save(img, "ImageAlphaBg");
  }
  // Help link picture: a round question mark and a short label.
  {
    QImage img = Canvas(132, 24);
    QPainter p(&img);
    Smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setPen(Qt::white);
    p.setFont(Font(14, true));
    p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
    p.setPen(kInk);
    p.setFont(Font(12));
    p.drawText(QRectF(28, 0, 104, 24), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("在线教程"));
    Save(img, "HelpImg");
  }
  // A solid tile, with equal top and bottom colours, carrying the faint dot pattern.
  Save(Tile(64, 64, QColor(0x24, 0x29, 0x30), QColor(0x24, 0x29, 0x30), true), "BGimage");
  // An 8 px wide vertical gradient strip without dots.
  Save(Tile(8, 80, QColor(0x3a, 0x42, 0x4e), QColor(0x1c, 0x20, 0x26), false), "BG1image");
  // Product logo: a quill over a film frame, and the name.
  {
    QImage img = Canvas(176, 36);
    QPainter p(&img);
    Smooth(p);
    QLinearGradient lg(0, 0, 36, 36);
    lg.setColorAt(0, kAccent);
    lg.setColorAt(1, kAccent2);
    p.setPen(Qt::NoPen);
    p.setBrush(lg);
    p.drawRoundedRect(QRectF(1, 1, 34, 34), 8, 8);
    QPainterPath quill;
    quill.moveTo(9, 28);
    // Two cubic curves run from the lower-left point to the upper-right tip and back with
    // different bulges, and close into a feather over the gradient square.
    quill.cubicTo(12, 16, 20, 8, 29, 6);
    quill.cubicTo(26, 14, 20, 22, 12, 25);
    quill.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(quill);
    p.setPen(kInk);
    p.setFont(Font(22, true));
    p.drawText(QRectF(42, 0, 134, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Quillet"));
    Save(img, "HFLogoimage");
  }
  // Drop hint: a dashed card with pictures and a note.
  {
    QImage img = Canvas(320, 170);
    QPainter p(&img);
    Smooth(p);
    // A translucent dashed outline and a nearly clear fill, so the card only tints whatever lies
    // behind it.
    p.setPen(QPen(QColor(255, 255, 255, 90), 2, Qt::DashLine));
    p.setBrush(QColor(255, 255, 255, 14));
    p.drawRoundedRect(QRectF(3, 3, 314, 164), 14, 14);
    DrawGlyph(p, Picture, QRectF(96, 22, 64, 64), kAccent);
    DrawGlyph(p, Music, QRectF(164, 26, 56, 56), kAccent2);
    p.setPen(kInk);
    p.setFont(Font(15, true));
    p.drawText(QRectF(0, 96, 320, 26), Qt::AlignCenter, QStringLiteral("把图片和音乐拖放到这里"));
    p.setPen(QColor(0xa8, 0xb3, 0xc0));
    p.setFont(Font(12));
    p.drawText(QRectF(0, 124, 320, 22), Qt::AlignCenter,
               QStringLiteral("或点击上方的“添加图片”、“添加音乐”"));
    Save(img, "FGimage");
  }
  // Preview panel buttons.
  const Glyph btn[] = {Rot90, Rot270, Rot180, FlipH, FlipV, Text, Frame};
  // File numbers start at 1: Btn1image is Rot90 and Btn7image is Frame.
  for (int i = 0; i < 7; ++i) Save(Icon(btn[i], 24), QStringLiteral("Btn%1image").arg(i + 1));
  // Menu pictures.
  Save(Icon(Picture, 16, kAccent), "Menu16x16AddImage");
  Save(Icon(Music, 16, kAccent2), "Menu16x16AddAudio");
  Save(Icon(Star, 16, kWarm), "Menu16x16Adorn");
  Save(Icon(Play, 16, kAccent2), "Menu16x16Start");
  Save(Icon(Lyrics, 16, kWarm), "BtnLyricsImage16");
  Save(Icon(Pen, 16, kWarm), "LRCMakerimage");
  Save(Icon(Doc, 16, kWarm), "Menu16x16OpenDoc");
  Save(Icon(Save1, 16, kAccent), "Menu16x16Save");
  Save(Icon(SaveAll, 16, kAccent), "Menu16x16Save1");
  Save(Icon(Edit, 16, kInk), "Menu16x16Edit_Image");
  Save(Icon(Sliders, 16, kInk), "Menu16x16Edit_Settings");
  Save(Icon(Import, 16, kInk), "Menu16x16Edit_Inport");
  Save(Icon(Crop, 16, kInk), "Menu16x16Edit_Cut");
  Save(Icon(Layers, 16, kInk), "Menu16x16Model");
  // Tool band buttons (5 is the hidden add-video button's place).
  Save(TopButton(Picture, QColor(0x2f, 0x80, 0xd0)), "TopBtn1");
  Save(TopButton(Music, QColor(0x3c, 0xa0, 0x50)), "TopBtn2");
  Save(TopButton(Clear, QColor(0xc0, 0x50, 0x40)), "TopBtn3");
  Save(TopButton(Gear, QColor(0x6a, 0x70, 0x80)), "TopBtn4");
  Save(TopButton(Share, QColor(0xd0, 0x80, 0x20)), "TopBtn6");
  Save(TopButton(Layers, QColor(0x80, 0x50, 0xc0)), "TopBtn7");
  Save(StartButton(Film, QColor(0xe0, 0x60, 0x30)), "StartBtn1");
  Save(StartButton(Play, QColor(0x30, 0x90, 0xe0)), "StartBtn2");
  // Description marks of the thumbnails.
  const Glyph desc[] = {Text, Edit, Picture, Frame};
  // descColor pairs with desc by index; these file names count from 0.
  const QColor descColor[] = {kWarm, kAccent, kAccent2, kInk};
  for (int i = 0; i < 4; ++i)
    Save(Icon(desc[i], 16, descColor[i]), QStringLiteral("DescriptionImg%1").arg(i));
  // Profile pictures, in the order the profile list uses them (pads 8, phones 9).
  const char* fmt[] = {"MP4", "3GP", "VOB", "VCD", "FLV", "AVI", "WMV", "SWF", "PAD", "PHN"};
  // One colour per badge text, paired by index, for Format0 to Format9.
  const QColor fmtColor[] = {QColor(0x2f, 0x80, 0xd0), QColor(0x3c, 0xa0, 0x50), QColor(0x80, 0x50, 0xc0),
                             QColor(0x60, 0x60, 0x60), QColor(0xc0, 0x50, 0x40), QColor(0x20, 0x90, 0x90),
                             QColor(0xa0, 0x70, 0x20), QColor(0x50, 0x60, 0xb0), QColor(0xb0, 0x30, 0x70),
                             QColor(0x70, 0x90, 0x30)};
  for (int i = 0; i < 10; ++i)
    Save(FormatBadge(QString::fromLatin1(fmt[i]), fmtColor[i]), QStringLiteral("Format%1").arg(i));
  // Program icon.
  {
    // The logo's quill, scaled up onto a 64 px rounded gradient square.
    QImage img = Canvas(64, 64);
    QPainter p(&img);
    Smooth(p);
    QLinearGradient lg(0, 0, 64, 64);
    lg.setColorAt(0, kAccent);
    lg.setColorAt(1, kAccent2);
    p.setPen(Qt::NoPen);
    p.setBrush(lg);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    QPainterPath quill;
    quill.moveTo(16, 50);
    quill.cubicTo(22, 28, 36, 14, 52, 10);
    quill.cubicTo(46, 26, 36, 40, 22, 45);
    quill.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(quill);
    Save(img, "ICOimage");
  }
  // About box picture (469 x 250, JPEG).
  {
    // RGB32 has no alpha, as JPEG keeps none; the gradient fill covers every pixel.
    QImage img(469, 250, QImage::Format_RGB32);
    QPainter p(&img);
    Smooth(p);
    QLinearGradient lg(0, 0, 469, 250);
    lg.setColorAt(0, QColor(0x1b, 0x2a, 0x3d));
    lg.setColorAt(1, QColor(0x12, 0x3d, 0x3a));
    p.fillRect(img.rect(), lg);
    // Five tilted cards fanned on the right. Their centres step 26 px right and alternate between
    // y = 70 and y = 100, their angles run from -12 to 16 degrees in 7 degree steps, and their
    // hues run from 190 to 310.
    for (int i = 0; i < 5; ++i) {
      p.save();
      p.translate(300 + i * 26, 70 + (i % 2) * 30);
      p.rotate(-12 + i * 7);
      p.setPen(QPen(QColor(255, 255, 255, 160), 2));
      p.setBrush(QColor::fromHsv((190 + i * 30) % 360, 120, 200));
      p.drawRoundedRect(QRectF(-34, -26, 68, 52), 4, 4);
      p.restore();
    }
    p.setPen(Qt::white);
    p.setFont(Font(34, true));
    p.drawText(QRectF(30, 60, 300, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillet"));
    p.setFont(Font(15));
    p.setPen(QColor(0xcf, 0xe3, 0xf0));
    p.drawText(QRectF(30, 112, 300, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("图片 + 音乐 + 歌词 = 视频电子相册"));
    p.setFont(Font(11));
    p.setPen(QColor(0x9f, 0xb3, 0xc3));
    p.drawText(QRectF(30, 206, 420, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Norvane video suite"));
    // The only picture written as JPEG.
    Save(img, "QDimage", "JPG");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // fonts for the few texts drawn
  if (argc < 2) {
    std::fprintf(stderr, "usage: quill_art <output folder>\n");
    return 2;
  }
  // Local 8-bit decoding matches the way the shell passed the path.
  gOut = QString::fromLocal8Bit(argv[1]);
  // mkpath also makes missing parent folders and succeeds when the folder already exists.
  if (!QDir().mkpath(gOut)) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }
  DrawAll();
  // Every picture is attempted; the exit code only reports whether any write failed.
  return gFailures ? 1 : 0;
}
