// Draws Halvik's pictures: the logo, the separator, the three panels behind
// the module buttons, the module buttons in their normal, hover and pressed
// states, the home button and the application icon.
//   halvik_art OUTPUT_FOLDER
#include <QCoreApplication>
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

const QColor kCobalt(0x3b, 0x7b, 0xea);
const QColor kText(0xe6, 0xe9, 0xf0);
const QColor kMuted(0x8c, 0x93, 0xa3);

// Unlike the converter's Canvas, there is no fill parameter. Every picture here is saved as PNG
// with a transparent background.
QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// Hinting is turned off so glyph outlines scale exactly at the requested pixel size instead of
// snapping to the pixel grid.
QFont Font(int pixelSize, int weight = QFont::Normal, const char* family = "DejaVu Sans") {
  QFont f(QString::fromLatin1(family));
  f.setPixelSize(pixelSize);
  f.setWeight(QFont::Weight(weight));
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// The hub emblem: three satellites joined to a centre.
void DrawEmblem(QPainter& p, QPointF c, double r, const QColor& node) {
  // save/restore keeps the pen and brush changes from reaching the caller. The satellites sit at
  // -90°, 30° and 150°, so the first points straight up. For r = 25 the orbit is 15.5, the centre
  // dot 5, each satellite 3.75, and the spokes 2.25 wide.
  p.save();
  const double orbit = r * 0.62;
  QPointF pts[3];
  for (int i = 0; i < 3; ++i) {
    const double a = (-90.0 + 120.0 * i) * M_PI / 180.0;
    pts[i] = c + QPointF(std::cos(a) * orbit, std::sin(a) * orbit);
  }
  // Spokes are drawn before the dots so the dots cover the line ends.
  p.setPen(QPen(QColor(255, 255, 255, 200), r * 0.09, Qt::SolidLine, Qt::RoundCap));
  for (const QPointF& q : pts) p.drawLine(c, q);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(c, r * 0.2, r * 0.2);
  p.setBrush(node);
  for (const QPointF& q : pts) p.drawEllipse(q, r * 0.15, r * 0.15);
  p.restore();
}

void DrawBadge(QPainter& p, QRectF box, const QColor& top, const QColor& bottom) {
  QLinearGradient g(box.topLeft(), box.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(QPen(QColor(255, 255, 255, 60), 1));
  p.setBrush(g);
  p.drawEllipse(box);
}

QImage Logo() {
  QImage img = Canvas(324, 71);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // A 55 px badge centred at (33.5, 35.5). The emblem radius of 25 keeps the satellites inside it.
  const QRectF badge(6, 8, 55, 55);
  DrawBadge(p, badge, kCobalt.lighter(125), kCobalt.darker(160));
  DrawEmblem(p, badge.center(), 25, QColor(0xbf, 0xd6, 0xff));
  p.setFont(Font(34, QFont::Bold));
  p.setPen(kText);
  p.drawText(QRectF(74, 4, 250, 42), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Norvane"));
  // 2.2 px of absolute letter spacing widens the tagline without changing its font size.
  QFont small = Font(12, QFont::DemiBold);
  small.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
  p.setFont(small);
  p.setPen(kCobalt.lighter(130));
  p.drawText(QRectF(76, 44, 248, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("VIDEO SUITE · COBALT"));
  return img;
}

// Three 1 px rows, dark then cobalt then faint white. Each fades to transparent over the first and
// last 15% of the 756 px width.
QImage Bevel() {
  QImage img = Canvas(756, 3);
  QPainter p(&img);
  auto line = [&](int y, QColor c) {
    QLinearGradient g(0, 0, 756, 0);
    QColor clear = c;
    clear.setAlpha(0);
    g.setColorAt(0, clear);
    g.setColorAt(0.15, c);
    g.setColorAt(0.85, c);
    g.setColorAt(1, clear);
    p.fillRect(QRect(0, y, 756, 1), g);
  };
  line(0, QColor(0, 0, 0, 200));
  line(1, QColor(0x3b, 0x7b, 0xea, 170));
  line(2, QColor(255, 255, 255, 30));
  return img;
}

// Layers are painted in order: the shaded plate, an accent halo, a top highlight, then text bands
// at fixed heights. The name sits at y 170..202, the upper-cased kind at 202..222, a divider at
// 230.5, and the word-wrapped description in a 188x56 box.
QImage Panel(const QString& name, const QString& kind, const QString& about, const QColor& accent) {
  QImage img = Canvas(228, 305);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF r(0.5, 0.5, 227, 304);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, QColor(0x2a, 0x2e, 0x38));
  g.setColorAt(0.55, QColor(0x1c, 0x1f, 0x26));
  g.setColorAt(1, QColor(0x14, 0x16, 0x1b));
  p.setPen(QPen(QColor(0x3a, 0x3f, 0x4c), 1));
  p.setBrush(g);
  p.drawRoundedRect(r, 10, 10);
  // Soft light behind the button.
  QRadialGradient halo(QPointF(114, 88), 100);
  QColor a = accent;
  a.setAlpha(70);
  halo.setColorAt(0, a);
  halo.setColorAt(1, QColor(0, 0, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(halo);
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 10, 10);
  // Top edge highlight.
  p.setPen(QPen(QColor(255, 255, 255, 35), 1));
  // The y of 1.5 puts the 1 px line on a pixel centre so it stays one row sharp.
  p.drawLine(QPointF(12, 1.5), QPointF(216, 1.5));

  p.setPen(kText);
  p.setFont(Font(22, QFont::Bold));
  p.drawText(QRectF(0, 170, 228, 32), Qt::AlignHCenter | Qt::AlignVCenter, name);
  p.setPen(accent.lighter(135));
  QFont kf = Font(12, QFont::DemiBold);
  kf.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  p.setFont(kf);
  p.drawText(QRectF(0, 202, 228, 20), Qt::AlignHCenter | Qt::AlignVCenter, kind.toUpper());
  p.setPen(QPen(QColor(255, 255, 255, 25), 1));
  p.drawLine(QPointF(44, 230.5), QPointF(184, 230.5));
  p.setPen(kMuted);
  p.setFont(Font(12));
  p.drawText(QRectF(20, 238, 188, 56), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, about);
  return img;
}

enum State { kNormal, kHover, kPressed };

// The round glossy face shared by the three module buttons.
void ButtonFace(QPainter& p, const QColor& base, State s) {
  // Everything is centred at (68, 68) on the 136 px canvas. The hover glow is clear out to 78% of
  // 68 (about 53 px) and fades outward from there, so it shows only as a ring outside the 58 px
  // rim.
  const QPointF c(68, 68);
  if (s == kHover) {
    QRadialGradient glow(c, 68);
    QColor g = base.lighter(150);
    g.setAlpha(150);
    glow.setColorAt(0.78, g);
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, 68, 68);
  }
  // Dark rim.
  QLinearGradient rim(0, 8, 0, 128);
  rim.setColorAt(0, QColor(0x4a, 0x50, 0x5e));
  rim.setColorAt(1, QColor(0x0d, 0x0f, 0x13));
  p.setPen(Qt::NoPen);
  p.setBrush(rim);
  p.drawEllipse(c, 58, 58);
  // Hover lightens and pressed darkens the base. The pressed gradient also runs dark to light,
  // which flips the shading to look sunken.
  const QColor face = s == kHover ? base.lighter(118) : s == kPressed ? base.darker(135) : base;
  QLinearGradient fg(0, 14, 0, 122);
  fg.setColorAt(0, s == kPressed ? face.darker(115) : face.lighter(135));
  fg.setColorAt(1, s == kPressed ? face.lighter(105) : face.darker(170));
  p.setBrush(fg);
  p.drawEllipse(c, 52, 52);
  // Pressed faces get an inner shadow from 80% of the radius to the edge instead of the gloss.
  if (s != kPressed) {
    // Gloss on the upper half.
    QLinearGradient gl(0, 18, 0, 70);
    gl.setColorAt(0, QColor(255, 255, 255, 95));
    gl.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gl);
    p.drawEllipse(QRectF(30, 19, 76, 46));
  } else {
    QRadialGradient inner(c, 52);
    inner.setColorAt(0.8, QColor(0, 0, 0, 0));
    inner.setColorAt(1, QColor(0, 0, 0, 110));
    p.setBrush(inner);
    p.drawEllipse(c, 52, 52);
  }
}

// Coordinates are absolute for the 136 px canvas. The odd-even rule punches 4 sprocket holes along
// each edge of the frame. The two 120° arcs on a 38 px radius end near 150° and 330°, where the
// two arrowheads are drawn.
void GlyphVideo(QPainter& p) {
  // A film frame with a play mark and a turning arrow.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 235));
  QPainterPath film;
  film.addRoundedRect(QRectF(40, 48, 56, 40), 5, 5);
  for (int i = 0; i < 4; ++i) {
    film.addRect(QRectF(44 + i * 13, 51, 7, 5));
    film.addRect(QRectF(44 + i * 13, 80, 7, 5));
  }
  film.setFillRule(Qt::OddEvenFill);
  p.drawPath(film);
  p.setBrush(QColor(0x16, 0x2a, 0x52));
  QPolygonF play;
  play << QPointF(62, 61) << QPointF(62, 75) << QPointF(75, 68);
  p.drawPolygon(play);
  p.setPen(QPen(QColor(255, 255, 255, 220), 4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(30, 30, 76, 76), 30 * 16, 120 * 16);
  p.drawArc(QRectF(30, 30, 76, 76), 210 * 16, 120 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 220));
  QPolygonF a1, a2;
  a1 << QPointF(34, 46) << QPointF(46, 42) << QPointF(38, 34);
  a2 << QPointF(102, 90) << QPointF(90, 94) << QPointF(98, 102);
  p.drawPolygon(a1);
  p.drawPolygon(a2);
}

void GlyphDisc(QPainter& p) {
  const QPointF c(68, 68);
  // The conical sheen starts at 30° and holds two translucent colour bands, near 0.08–0.16 and
  // 0.58 of the turn. The rest of the turn stays transparent.
  QRadialGradient disc(c, 34);
  disc.setColorAt(0, QColor(255, 255, 255, 250));
  disc.setColorAt(1, QColor(0xd8, 0xe6, 0xf5, 240));
  p.setPen(QPen(QColor(255, 255, 255, 140), 1));
  p.setBrush(disc);
  p.drawEllipse(c, 34, 34);
  // Rainbow sheen.
  QConicalGradient sheen(c, 30);
  sheen.setColorAt(0, QColor(120, 200, 255, 0));
  sheen.setColorAt(0.08, QColor(120, 200, 255, 120));
  sheen.setColorAt(0.16, QColor(200, 140, 255, 90));
  sheen.setColorAt(0.24, QColor(120, 200, 255, 0));
  sheen.setColorAt(0.5, QColor(120, 255, 200, 0));
  sheen.setColorAt(0.58, QColor(120, 255, 220, 110));
  sheen.setColorAt(0.68, QColor(120, 200, 255, 0));
  sheen.setColorAt(1, QColor(120, 200, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sheen);
  p.drawEllipse(c, 33, 33);
  p.setPen(QPen(QColor(0x16, 0x2a, 0x52, 70), 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 24, 24);
  p.drawEllipse(c, 16, 16);
  p.setPen(QPen(QColor(0x16, 0x2a, 0x52, 160), 2));
  p.setBrush(QColor(0x2a, 0x8f, 0x8a));
  p.drawEllipse(c, 10, 10);
  // The centre hole is filled near-black rather than left transparent.
  p.setBrush(QColor(0x10, 0x14, 0x1a));
  p.setPen(Qt::NoPen);
  p.drawEllipse(c, 4, 4);
}

void GlyphSlides(QPainter& p) {
  // A tilted photo with a note in front.
  p.save();
  p.translate(62, 66);
  p.rotate(-9);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 240));
  p.drawRoundedRect(QRectF(-30, -24, 58, 46), 3, 3);
  p.setBrush(QColor(0x52, 0x33, 0x8f));
  p.drawRect(QRectF(-25, -19, 48, 32));
  p.setBrush(QColor(0xff, 0xd2, 0x6a));
  p.drawEllipse(QPointF(12, -10), 5, 5);
  p.setBrush(QColor(0xb9, 0x9b, 0xf0));
  QPolygonF hills;
  hills << QPointF(-25, 13) << QPointF(-12, -4) << QPointF(-2, 6) << QPointF(6, -1) << QPointF(23, 13);
  p.drawPolygon(hills);
  p.restore();
  // Note.
  p.setPen(Qt::NoPen);
  // A dark ellipse 2 px down and right of the note head acts as its shadow.
  p.setBrush(QColor(0x16, 0x12, 0x2a, 120));
  p.drawEllipse(QPointF(85, 93), 10, 8);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(83, 91), 9.5, 7.5);
  p.drawRect(QRectF(89, 58, 4, 34));
  QPainterPath flag;
  flag.moveTo(89, 58);
  flag.cubicTo(100, 62, 106, 68, 101, 80);
  flag.cubicTo(102, 71, 97, 68, 93, 67);
  flag.closeSubpath();
  p.drawPath(flag);
}

// The glyph functions draw at fixed coordinates, so they only fit this 136x136 canvas. The face is
// painted before the 2 px shift, so pressing moves only the glyph.
QImage ModuleButton(const QColor& base, State s, void (*glyph)(QPainter&)) {
  QImage img = Canvas(136, 136);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  ButtonFace(p, base, s);
  if (s == kPressed) p.translate(0, 2);
  glyph(p);
  return img;
}

// The normal state draws no plate, only the house and label on transparency. Hover gets a cobalt
// outline, and pressed gets a darker plate with a 1 px shift.
QImage HomeButton(State s) {
  QImage img = Canvas(72, 63);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF r(1.5, 1.5, 69, 60);
  if (s != kNormal) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, s == kHover ? QColor(0x33, 0x3a, 0x4a) : QColor(0x14, 0x17, 0x1d));
    g.setColorAt(1, s == kHover ? QColor(0x20, 0x25, 0x30) : QColor(0x1d, 0x21, 0x29));
    p.setPen(QPen(s == kHover ? kCobalt : QColor(0x2c, 0x30, 0x3a), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);
  }
  if (s == kPressed) p.translate(0, 1);
  const QColor ink = s == kNormal ? QColor(0xc8, 0xcd, 0xd8) : QColor(Qt::white);
  // A house with a globe window: the product's web page.
  QPainterPath house;
  house.moveTo(36, 9);
  house.lineTo(54, 25);
  house.lineTo(50, 25);
  house.lineTo(50, 41);
  house.lineTo(22, 41);
  house.lineTo(22, 25);
  house.lineTo(18, 25);
  house.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPath(house);
  p.setBrush(s == kNormal ? kCobalt.darker(110) : kCobalt.lighter(115));
  p.drawEllipse(QPointF(36, 31), 6.5, 6.5);
  p.setPen(QPen(ink, 1));
  p.setBrush(Qt::NoBrush);
  // A narrow ellipse and a horizontal line form the globe's meridian and equator.
  p.drawEllipse(QPointF(36, 31), 2.8, 6.5);
  p.drawLine(QPointF(29.5, 31), QPointF(42.5, 31));
  p.setPen(ink);
  p.setFont(Font(11, QFont::DemiBold));
  p.drawText(QRectF(0, 43, 72, 16), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Website"));
  return img;
}

QImage AppIcon() {
  QImage img = Canvas(256, 256);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(8, 8, 240, 240);
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, kCobalt.lighter(130));
  g.setColorAt(1, QColor(0x10, 0x22, 0x4a));
  p.setPen(QPen(QColor(255, 255, 255, 50), 3));
  p.setBrush(g);
  p.drawRoundedRect(r, 52, 52);
  QLinearGradient gl(0, 8, 0, 128);
  gl.setColorAt(0, QColor(255, 255, 255, 70));
  gl.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(gl);
  p.drawRoundedRect(QRectF(14, 14, 228, 110), 46, 46);
  // With r = 100 the orbit is 62 px, so the emblem fits inside the 240 px rounded square, with its
  // centre set 8 px below the middle.
  DrawEmblem(p, QPointF(128, 136), 100, QColor(0xbf, 0xd6, 0xff));
  return img;
}

}  // namespace

// Exit codes are 2 for a missing argument and 1 if the folder can't be created or any file fails
// to write.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: halvik_art OUTPUT_FOLDER\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "halvik_art: cannot create %s\n", argv[1]);
    return 1;
  }
  const QColor videoBlue = kCobalt;
  const QColor discTeal(0x1f, 0x9a, 0x93);
  const QColor slideViolet(0x7a, 0x4c, 0xd6);
  struct Item {
    const char* name;
    QImage image;
  };
  // Every picture is rendered here, as the array is built, before any file is written.
  const Item items[] = {
      {"Logoimage", Logo()},
      {"BevelImage", Bevel()},
      {"Bg1image", Panel(QStringLiteral("Zentor"), QStringLiteral("Video Converter"),
                         QStringLiteral("Convert many video and audio files at once."), videoBlue)},
      {"Bg2image", Panel(QStringLiteral("Dormex"), QStringLiteral("DVD Ripper"),
                         QStringLiteral("Copy DVD titles to video files."), discTeal)},
      {"Bg3image", Panel(QStringLiteral("Quillet"), QStringLiteral("Slideshow Maker"),
                         QStringLiteral("Pictures, music and lyrics into one video."), slideViolet)},
      {"Videoimage1", ModuleButton(videoBlue, kNormal, GlyphVideo)},
      {"Videoimage2", ModuleButton(videoBlue, kHover, GlyphVideo)},
      {"Videoimage3", ModuleButton(videoBlue, kPressed, GlyphVideo)},
      {"DVDimage1", ModuleButton(discTeal, kNormal, GlyphDisc)},
      {"DVDimage2", ModuleButton(discTeal, kHover, GlyphDisc)},
      {"DVDimage3", ModuleButton(discTeal, kPressed, GlyphDisc)},
      {"MTVimage1", ModuleButton(slideViolet, kNormal, GlyphSlides)},
      {"MTVimage2", ModuleButton(slideViolet, kHover, GlyphSlides)},
      {"MTVimage3", ModuleButton(slideViolet, kPressed, GlyphSlides)},
      {"Homeimage1", HomeButton(kNormal)},
      {"Homeimage2", HomeButton(kHover)},
      {"Homeimage3", HomeButton(kPressed)},
      {"ICOimage", AppIcon()},
  };
  for (const Item& it : items) {
    const QString path = out + QLatin1Char('/') + QLatin1String(it.name) + QStringLiteral(".png");
    // The first failed write stops the run, so the pictures after it are not written.
    if (!it.image.save(path, "PNG")) {
      std::fprintf(stderr, "halvik_art: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
