// Draws Zentor's pictures: the picture buttons in their normal, hover and
// pressed states, the header strip, the banner, the idle preview, the empty
// list picture, the node kinds, the format badges and the icon.
//   zentor_art OUTPUT_FOLDER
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
#include <functional>

namespace {

const QColor kAccent(0x1f, 0xb8, 0x9a);  // Zentor's teal
const QColor kInk(0xe6, 0xe9, 0xf0);
// Output folder. main sets it once before any Save call, and Save joins it to each file name with
// a forward slash.
QString gOut;

// Premultiplied ARGB with a transparent default, so rounded corners stay see-through in PNGs.
// Pictures that are later written as JPG pass an opaque fill instead.
QImage Canvas(int w, int h, QColor fill = Qt::transparent) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(fill);
  return img;
}

// Sizes are in pixels rather than points, so text matches the canvas pixels whatever the screen
// DPI. The weight defaults to Bold, and callers pass QFont::Normal for secondary lines.
QFont Font(int px, int weight = QFont::Bold) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(px);
  f.setWeight(QFont::Weight(weight));
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// The extension picks the format: a name ending in .jpg is written as JPG at quality 92, and any
// other name as PNG at the default quality (-1). A failure is reported on stderr and returned as
// false so main can fold it into its exit code without stopping.
bool Save(const QImage& img, const QString& name) {
  const QString path = gOut + "/" + name;
  const bool ok = img.save(path, name.endsWith(".jpg") ? "JPG" : "PNG", name.endsWith(".jpg") ? 92 : -1);
  if (!ok) std::fprintf(stderr, "zentor_art: cannot write %s\n", qPrintable(path));
  return ok;
}

// main casts its loop index 0..2 to this enum and pairs it with the suffixes "1", "2" and "3", so
// the order fixes which file gets which state.
enum State { kNormal, kHover, kPressed };

// A rounded plate with a glyph and, for the big buttons, a caption.
QImage Button(int w, int h, State s, const std::function<void(QPainter&, QRectF, QColor)>& glyph,
              const QString& caption = QString(), double radius = 8) {
  // The plate is drawn first, then the caption, then the glyph in whatever space the caption
  // leaves. The glyph callback gets the painter, its box and a tint colour.
  QImage img = Canvas(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by 1.5 so the 1.2 px border lands on half pixels and stays inside the canvas. For a
  // 67x63 button this gives a 64x60 plate.
  const QRectF r(1.5, 1.5, w - 3, h - 3);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  const QColor top = s == kHover     ? QColor(0x3a, 0x44, 0x52)
                     : s == kPressed ? QColor(0x16, 0x1a, 0x20)
                                     : QColor(0x2a, 0x30, 0x3a);
  // The bottom colour differs only when pressed. The pressed top is darker than its bottom, which
  // reverses the shading of the other two states.
  const QColor bottom = s == kPressed ? QColor(0x22, 0x27, 0x2f) : QColor(0x1a, 0x1e, 0x25);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setPen(QPen(s == kNormal ? QColor(0x3a, 0x40, 0x4c) : kAccent, 1.2));
  p.setBrush(g);
  p.drawRoundedRect(r, radius, radius);
  // The shift comes after the plate, so only the caption and glyph move down 1 px while the
  // outline stays put.
  if (s == kPressed) p.translate(0, 1);
  const QColor ink = s == kNormal ? QColor(0xc8, 0xcd, 0xd8) : QColor(Qt::white);
  QRectF area = r.adjusted(4, 4, -4, -4);
  if (!caption.isEmpty()) {
    // The caption takes a 16 px band that starts 18 px above the plate bottom. For a 63 px button
    // the plate bottom is 61.5, the text runs from 43.5 to 59.5, and the glyph box ends at 42.5.
    const QRectF text(r.left(), r.bottom() - 18, r.width(), 16);
    p.setFont(Font(11));
    p.setPen(ink);
    p.drawText(text, Qt::AlignCenter, caption);
    area.setBottom(text.top() - 1);
  }
  // Minus, Down and StopSquare ignore this colour, so their fills look the same in every state.
  glyph(p, area, s == kNormal ? kAccent : kAccent.lighter(125));
  return img;
}

// Returns a square centred in a, with side equal to the shorter side times scale. For example, a
// 56x37 box at scale 0.8 gives a 29.6 px square.
QRectF Square(QRectF a, double scale = 1.0) {
  const double side = std::min(a.width(), a.height()) * scale;
  return QRectF(a.center().x() - side / 2, a.center().y() - side / 2, side, side);
}

// The bars are 14% of the disc width thick and 56% long, and both are centred on the disc centre.
void Plus(QPainter& p, QRectF a, QColor c) {
  const QRectF q = Square(a, 0.8);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(q);
  p.setBrush(Qt::white);
  const double t = q.width() * 0.14, l = q.width() * 0.56;
  p.drawRoundedRect(QRectF(q.center().x() - l / 2, q.center().y() - t / 2, l, t), 1.5, 1.5);
  p.drawRoundedRect(QRectF(q.center().x() - t / 2, q.center().y() - l / 2, t, l), 1.5, 1.5);
}

void Minus(QPainter& p, QRectF a, QColor) {
  const QRectF q = Square(a, 0.8);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xd9, 0x53, 0x4f));
  p.drawEllipse(q);
  p.setBrush(Qt::white);
  const double t = q.width() * 0.14, l = q.width() * 0.56;
  p.drawRoundedRect(QRectF(q.center().x() - l / 2, q.center().y() - t / 2, l, t), 1.5, 1.5);
}

// Rotating by -45° with y pointing down turns the +x axis toward the upper right. The body spans
// -len/2 to len/4 and the tip spans len/4 to len/2, so the point faces up-right. save/restore
// keeps the transform from leaking to the caller.
void Pencil(QPainter& p, QRectF a, QColor c) {
  const QRectF q = Square(a, 0.8);
  p.save();
  p.translate(q.center());
  p.rotate(-45);
  const double w = q.width() * 0.22, len = q.width() * 0.8;
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRect(QRectF(-len / 2, -w / 2, len * 0.75, w));
  p.setBrush(QColor(0xf0, 0xd0, 0x90));
  QPainterPath tip;
  tip.moveTo(len * 0.25, -w / 2);
  tip.lineTo(len / 2, 0);
  tip.lineTo(len * 0.25, w / 2);
  tip.closeSubpath();
  p.drawPath(tip);
  p.restore();
}

// The 16 vertices sit 22.5° apart and alternate between the outer radius and 72% of it, which
// gives 8 teeth. The odd-even rule turns the centre circle, at 32% of the outer radius, into a
// hole.
void Gear(QPainter& p, QRectF a, QColor c) {
  const QRectF q = Square(a, 0.8);
  const QPointF m = q.center();
  const double ro = q.width() / 2, ri = ro * 0.72;
  QPainterPath g;
  for (int i = 0; i < 16; ++i) {
    const double ang = i * M_PI / 8;
    const double r = (i % 2) ? ri : ro;
    const QPointF pt = m + QPointF(std::cos(ang) * r, std::sin(ang) * r);
    if (i == 0) g.moveTo(pt);
    else g.lineTo(pt);
  }
  g.closeSubpath();
  g.addEllipse(m, ro * 0.32, ro * 0.32);
  g.setFillRule(Qt::OddEvenFill);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPath(g);
}

// Two strokes meet at the centre and a third runs right to an arrowhead. The arrowhead offsets (4,
// 6 and 10 px) are fixed rather than scaled, so they assume a glyph box at least that large.
void Merge(QPainter& p, QRectF a, QColor c) {
  const QRectF q = Square(a, 0.8);
  p.setPen(QPen(c, q.width() * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const double x0 = q.left(), x1 = q.center().x(), x2 = q.right(), y0 = q.top() + q.height() * 0.2,
               y1 = q.center().y(), y2 = q.bottom() - q.height() * 0.2;
  p.drawLine(QPointF(x0, y0), QPointF(x1, y1));
  p.drawLine(QPointF(x0, y2), QPointF(x1, y1));
  p.drawLine(QPointF(x1, y1), QPointF(x2 - 4, y1));
  p.drawLine(QPointF(x2 - 10, y1 - 6), QPointF(x2 - 4, y1));
  p.drawLine(QPointF(x2 - 10, y1 + 6), QPointF(x2 - 4, y1));
}

// A fixed 8x5 px triangle at the box centre, in kInk. It ignores both the tint and the box size,
// which suits the 15 px wide drop-down button.
void Down(QPainter& p, QRectF a, QColor) {
  QPainterPath t;
  const QPointF c = a.center();
  t.moveTo(c + QPointF(-4, -2));
  t.lineTo(c + QPointF(4, -2));
  t.lineTo(c + QPointF(0, 3));
  t.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawPath(t);
}

// The triangle fills a square at 62% of the box, with its left edge inset 15% so the point reaches
// the right side.
void Play(QPainter& p, QRectF a, QColor c) {
  const QRectF q = Square(a, 0.62);
  QPainterPath t;
  t.moveTo(q.left() + q.width() * 0.15, q.top());
  t.lineTo(q.right(), q.center().y());
  t.lineTo(q.left() + q.width() * 0.15, q.bottom());
  t.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPath(t);
}

// Each bar is 25% of the square wide, placed at 15% and 60%, which leaves a 20% gap between them.
void PauseBars(QPainter& p, QRectF a, QColor c) {
  const QRectF q = Square(a, 0.7);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRect(QRectF(q.left() + q.width() * 0.15, q.top(), q.width() * 0.25, q.height()));
  p.drawRect(QRectF(q.left() + q.width() * 0.6, q.top(), q.width() * 0.25, q.height()));
}

void StopSquare(QPainter& p, QRectF a, QColor) {
  const QRectF q = Square(a, 0.6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xd9, 0x53, 0x4f));
  p.drawRoundedRect(q, 2, 2);
}

// The big round start button.
QImage StartButton(State s) {
  // Fixed 84x84 canvas. The gradient centre (42, 30) sits above the middle so the top reads
  // lighter. The state only changes the base colour: hover is 20% lighter and pressed is darker.
  QImage img = Canvas(84, 84);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient g(QPointF(42, 30), 50);
  const QColor base = s == kPressed ? kAccent.darker(130) : s == kHover ? kAccent.lighter(120) : kAccent;
  g.setColorAt(0, base.lighter(130));
  g.setColorAt(1, base.darker(150));
  p.setPen(QPen(QColor(0x10, 0x14, 0x18), 2));
  p.setBrush(g);
  p.drawEllipse(QRectF(3, 3, 78, 78));
  if (s == kPressed) p.translate(0, 1);
  // Play squares this 40x32 box at 62%, so the triangle is about 19.8 px on a side and sits above
  // the label band at y 52..68.
  Play(p, QRectF(24, 18, 40, 32), Qt::white);
  p.setPen(Qt::white);
  p.setFont(Font(12));
  p.drawText(QRectF(0, 52, 84, 16), Qt::AlignCenter, QStringLiteral("START"));
  return img;
}

// Zentor's emblem: two arrows turning one format into another.
void Emblem(QPainter& p, QRectF r) {
  // The corner radius is 22% of the width. The two 150° arcs start at 30° and at 210° (Qt counts
  // in 1/16°, counter-clockwise), which leaves 30° gaps between them.
  p.setPen(Qt::NoPen);
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, kAccent.lighter(120));
  g.setColorAt(1, kAccent.darker(160));
  p.setBrush(g);
  p.drawRoundedRect(r, r.width() * 0.22, r.width() * 0.22);
  p.setPen(QPen(Qt::white, r.width() * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QRectF a = r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22);
  p.drawArc(a, 30 * 16, 150 * 16);
  p.drawArc(a, 210 * 16, 150 * 16);
  const double s = r.width() * 0.1;
  // e1 is the arc's point at 30°, where the first arc starts. y is subtracted because screen y
  // grows downward. e2 is the opposite point at 210°. Each gets two strokes s = 10% of the width
  // long.
  const QPointF e1(a.center().x() + a.width() / 2 * std::cos(M_PI / 6),
                   a.center().y() - a.height() / 2 * std::sin(M_PI / 6));
  p.drawLine(e1, e1 + QPointF(-s, -s * 0.2));
  p.drawLine(e1, e1 + QPointF(s * 0.3, -s));
  const QPointF e2(a.center().x() - a.width() / 2 * std::cos(M_PI / 6),
                   a.center().y() + a.height() / 2 * std::sin(M_PI / 6));
  p.drawLine(e2, e2 + QPointF(s, s * 0.2));
  p.drawLine(e2, e2 + QPointF(-s * 0.3, s));
}

// main derives the badge count from this array's length, and each index becomes both the file
// number FormatN.png and the badge hue.
const char* kFormatLabels[] = {"MP4", "AVI", "MKV",  "FLV", "WMV",  "MOV", "WEBM", "OGV",  "MPG", "HD",
                               "TS",  "DEV", "iPod", "And", "PSP",  "3GP", "DVD",  "SVCD", "VCD", "MP3",
                               "M4A", "WAV", "WMA",  "OGG", "FLAC", "AC3", "AMR",  "OPUS"};

QImage FormatBadge(int i) {
  QImage img = Canvas(24, 24);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The hue steps 47° per index, wrapping at 360. For example, index 8 gives 376 % 360 = 16.
  const QColor c = QColor::fromHsv((i * 47) % 360, 150, 200);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(QRectF(1, 3, 22, 18), 4, 4);
  p.setPen(Qt::white);
  const QString t = QString::fromLatin1(kFormatLabels[i]);
  // Labels longer than 3 characters drop to 6 px so they fit the 22 px wide badge.
  p.setFont(Font(t.size() > 3 ? 6 : 8));
  p.drawText(QRectF(1, 3, 22, 18), Qt::AlignCenter, t);
  return img;
}

// Only 3 and 6 have their own drawings. Every other value, including the 4 that main asks for,
// falls through to the film frame.
QImage NodeKind(int kind) {
  QImage img = Canvas(16, 16);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1));
  if (kind == 3) {  // merged: two stacked frames
    p.setBrush(kAccent.darker(140));
    p.drawRect(QRectF(4.5, 1.5, 10, 8));
    p.setBrush(kAccent);
    p.drawRect(QRectF(1.5, 6.5, 10, 8));
  } else if (kind == 6) {  // trimmed: a strip with a cut
    p.setBrush(QColor(0xe0, 0x9a, 0x3a));
    p.drawRect(QRectF(1.5, 4.5, 13, 7));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawLine(QPointF(8, 2), QPointF(8, 14));
  } else {  // a film frame
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath t;
    t.moveTo(6.5, 5.5);
    t.lineTo(10.5, 8);
    t.lineTo(6.5, 10.5);
    t.closeSubpath();
    p.drawPath(t);
  }
  return img;
}

}  // namespace

// The QGuiApplication must exist before QFont and text drawing are used. Exit codes are 2 for a
// missing argument, 1 if the folder can't be made or any file fails to save, and 0 otherwise.
int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: zentor_art OUTPUT_FOLDER\n");
    return 2;
  }
  gOut = QString::fromLocal8Bit(argv[1]);
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(gOut)) return 1;
  bool ok = true;
  const char* states[] = {"1", "2", "3"};
  // Every button is rendered in all three states. Because failures only clear ok through &=, one
  // bad write never stops the remaining files.
  for (int s = 0; s < 3; ++s) {
    const State st = State(s);
    ok &= Save(Button(67, 63, st, Plus, QStringLiteral("Add")),
               QStringLiteral("ADDimage%1.png").arg(states[s]));
    ok &= Save(Button(67, 63, st, Merge, QStringLiteral("Merge")),
               QStringLiteral("Mergeimage%1.png").arg(states[s]));
    ok &= Save(Button(72, 63, st, Minus, QStringLiteral("Remove")),
               QStringLiteral("Deleteimage%1.png").arg(states[s]));
    ok &= Save(Button(72, 63, st, Pencil, QStringLiteral("Edit")),
               QStringLiteral("EDITimage%1.png").arg(states[s]));
    ok &= Save(Button(72, 63, st, Gear, QStringLiteral("Options")),
               QStringLiteral("OPTimage%1.png").arg(states[s]));
    ok &= Save(Button(15, 63, st, Down, QString(), 4), QStringLiteral("Downimage%1.png").arg(states[s]));
    // This file name puts the state digit before "image", unlike the other buttons.
    ok &= Save(StartButton(st), QStringLiteral("Start%1image.png").arg(states[s]));
    ok &=
        Save(Button(89, 33, st, PauseBars, QString(), 6), QStringLiteral("Pause%1image.png").arg(states[s]));
    ok &= Save(Button(89, 33, st, Play, QString(), 6), QStringLiteral("Resume%1image.png").arg(states[s]));
    ok &=
        Save(Button(89, 33, st, StopSquare, QString(), 6), QStringLiteral("Stop%1image.png").arg(states[s]));
  }
  {  // header strip behind the picture buttons
    // The gradient covers the opaque fill entirely. The image is converted to RGB32 before saving
    // because JPG stores no alpha.
    QImage img = Canvas(786, 70, QColor(0x1b, 0x1f, 0x26));
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 70);
    g.setColorAt(0, QColor(0x26, 0x2c, 0x36));
    g.setColorAt(1, QColor(0x15, 0x18, 0x1e));
    p.fillRect(img.rect(), g);
    // A 2 px accent rule on the last two rows, 68 and 69.
    p.fillRect(QRect(0, 68, 786, 2), kAccent.darker(150));
    ok &= Save(img.convertToFormat(QImage::Format_RGB32), "HFimage.jpg");
  }
  {  // banner
    QImage img = Canvas(250, 63);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Emblem(p, QRectF(6, 6, 51, 51));
    p.setPen(kInk);
    p.setFont(Font(22));
    p.drawText(QRectF(66, 6, 180, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zentor"));
    p.setPen(QColor(0x8c, 0x93, 0xa3));
    p.setFont(Font(11, QFont::Normal));
    p.drawText(QRectF(66, 34, 180, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Video & audio converter"));
    ok &= Save(img, "ADimage.png");
  }
  {  // idle preview
    QImage img = Canvas(220, 165, QColor(0x0c, 0x0e, 0x12));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2c, 0x32, 0x3c), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(70, 52, 80, 60), 8, 8);
    Play(p, QRectF(90, 64, 40, 36), QColor(0x2c, 0x32, 0x3c));
    ok &= Save(img, "Previewimage.png");
  }
  {  // empty list: drop files here
    QImage img = Canvas(420, 220, QColor(0, 0, 0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3a, 0x40, 0x4c), 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(20, 20, 380, 180), 14, 14);
    Emblem(p, QRectF(180, 44, 60, 60));
    p.setPen(kInk);
    p.setFont(Font(16));
    p.drawText(QRectF(20, 118, 380, 30), Qt::AlignCenter, QStringLiteral("Drop video and audio files here"));
    p.setPen(QColor(0x8c, 0x93, 0xa3));
    p.setFont(Font(12, QFont::Normal));
    // fromUtf8 is used because this literal holds non-Latin text.
    p.drawText(QRectF(20, 150, 380, 24), Qt::AlignCenter, QString::fromUtf8("拖放视频或音频文件到这里"));
    ok &= Save(img.convertToFormat(QImage::Format_RGB32), "FGimage.jpg");
  }
  {
    QImage img = Canvas(64, 64);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Emblem(p, QRectF(2, 2, 60, 60));
    ok &= Save(img, "ICOimage.png");
  }
  {  // About window: the emblem over a dark teal gradient, with room for the texts
    // The fill is replaced by a full-canvas diagonal gradient. The faint lines start at x = -250
    // so that strokes starting left of the canvas still cross it, each rising 250 px over 250 px
    // to the top edge.
    QImage img = Canvas(469, 250, QColor(0x10, 0x14, 0x1a));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 469, 250);
    g.setColorAt(0, QColor(0x13, 0x4e, 0x48));
    g.setColorAt(1, QColor(0x10, 0x14, 0x1a));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 24), 1));
    for (int x = -250; x < 469; x += 18) p.drawLine(QPointF(x, 250), QPointF(x + 250, 0));
    Emblem(p, QRectF(330, 34, 110, 110));
    p.setPen(kInk);
    p.setFont(Font(40));
    p.drawText(QRectF(30, 40, 290, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zentor"));
    p.setPen(QColor(0xb5, 0xd8, 0xd0));
    p.setFont(Font(15, QFont::Normal));
    p.drawText(QRectF(30, 100, 290, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("视频转换 · Video converter"));
    p.fillRect(QRectF(30, 140, 80, 3), kAccent);
    ok &= Save(img.convertToFormat(QImage::Format_RGB32), "QDimage.jpg");
  }
  // Kind 4 has no branch of its own in NodeKind and gets the film frame.
  for (int k : {3, 4, 6}) ok &= Save(NodeKind(k), QStringLiteral("Node%1image.png").arg(k));
  // With the 28 labels this writes Format0.png through Format27.png.
  for (int i = 0; i < int(sizeof(kFormatLabels) / sizeof(kFormatLabels[0])); ++i)
    ok &= Save(FormatBadge(i), QStringLiteral("Format%1.png").arg(i));
  return ok ? 0 : 1;
}
