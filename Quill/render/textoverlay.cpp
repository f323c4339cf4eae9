#include "Quill/render/textoverlay.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "platform/base/color.h"

namespace quill {

namespace {

// Outlines wider than the editor allows would only cost time.
constexpr int kMaxStroke = 150;

QColor WithAlpha(nv::TColor c, int alpha) {
  QColor q = nv::TColorToQColor(c);
  q.setAlpha(std::clamp(alpha, 0, 255));
  return q;
}

int Percent255(int percent) { return std::clamp(percent, 0, 100) * 255 / 100; }

// The gradient's end points for the placed text's integer bounds.
QLinearGradient FillGradient(const QRect& b, int direction, bool vertical) {
  const double x = b.x(), y = b.y(), w = b.width(), h = b.height();
  switch (direction) {
    case 1: return QLinearGradient(x, y, x + w, y);
    case 2:
      return vertical ? QLinearGradient(x - w, y, x + 2 * w, y + h)
                      : QLinearGradient(x, y - h, x + w, y + 2 * h);
    case 3:
      return vertical ? QLinearGradient(x - w, y + h, x + 2 * w, y)
                      : QLinearGradient(x, y + 2 * h, x + w, y - h);
    default: return QLinearGradient(x, y, x, y + h);  // 0, and values the editor never writes
  }
}

// The contours of `path` whose control points come near `visible`: one that
// lies wholly outside can neither be seen nor enclose anything seen, and
// stroking it 150 times over costs the most on a big text. The contours kept
// are copied element by element, so what is drawn of them is unchanged.
QPainterPath ContoursNear(const QPainterPath& path, const QRectF& visible) {
  QPainterPath out;
  out.setFillRule(path.fillRule());
  const int n = path.elementCount();
  for (int start = 0, end; start < n; start = end) {
    const QPainterPath::Element first = path.elementAt(start);
    qreal l = first.x, r = first.x, t = first.y, b = first.y;
    for (end = start + 1; end < n && path.elementAt(end).type != QPainterPath::MoveToElement; ++end) {
      const QPainterPath::Element e = path.elementAt(end);
      l = std::min(l, e.x), r = std::max(r, e.x), t = std::min(t, e.y), b = std::max(b, e.y);
    }
    if (r < visible.left() || l > visible.right() || b < visible.top() || t > visible.bottom()) continue;
    out.moveTo(first);
    for (int i = start + 1; i < end; ++i) {
      const QPainterPath::Element e = path.elementAt(i);
      if (e.type == QPainterPath::CurveToElement && i + 2 < end) {
        out.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
        i += 2;
      } else {
        out.lineTo(e);
      }
    }
  }
  return out;
}

}  // namespace

nv::TPoint RotatedBoxSize(double d, double t, double a, const TAngleLimits& l) {
  double w, h;
  if (t >= a) {
    w = std::cos(t - a), h = std::sin(t + a);
  } else if (a <= l.HalfPi) {
    w = std::cos(a - t), h = std::sin(a + t);
  } else if (a <= l.Pi) {
    w = std::cos(l.Pi - a - t), h = std::sin(a - t);
  } else if (a <= l.ThreeHalfPi) {
    w = std::cos(a - t - l.Pi), h = std::sin(a + t - l.Pi);
  } else {
    w = std::cos(l.TwoPi - a - t), h = std::sin(l.TwoPi - a + t);
  }
  return {Rnd(2 * d * w), Rnd(2 * d * h)};
}

nv::TRect RotatedTextBox(int left, int top, int w, int h, int rotate) {
  if (rotate == 0 || w <= 0 || h <= 0) return nv::RectWH(left, top, w, h);
  const double d = std::sqrt((double(w) * w + double(h) * h) / 4);
  const double t = std::atan(double(h) / w);
  const double a = rotate * kTextAngleLimits.Pi / 180;
  const nv::TPoint s = RotatedBoxSize(d, t, a, kTextAngleLimits);
  return nv::RectWH(int(std::trunc(left + 0.5 + w / 2.0 - s.X / 2.0)),
                    int(std::trunc(top + 0.5 + h / 2.0 - s.Y / 2.0)), s.X, s.Y);
}

QPainterPath TextOverlayPath(const QString& text, const QString& fontName, int pixelSize, int fontStyle,
                             bool vertical) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  if (pixelSize <= 0 || text.isEmpty()) return path;
  QFont font(fontName);
  font.setPixelSize(pixelSize);
  font.setBold(fontStyle & 1);
  font.setItalic(fontStyle & 2);
  font.setHintingPreference(QFont::PreferNoHinting);
  const QFontMetricsF fm(font);
  QString unified = text;
  unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  const QStringList lines = unified.split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    if (!vertical) {
      path.addText(QPointF(0, i * fm.lineSpacing()), font, lines[i]);
      continue;
    }
    const double column = i * fm.lineSpacing();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, lines[i]);
    int row = 0;
    for (qsizetype from = 0, to; (to = graphemes.toNextBoundary()) > 0; from = to, ++row) {
      const QString g = lines[i].mid(from, to - from);
      const double x = column + (fm.lineSpacing() - fm.horizontalAdvance(g)) / 2;
      path.addText(QPointF(x, row * double(pixelSize)), font, g);
    }
  }
  return path;
}

bool DrawTextOverlayItem(QPainter& canvas, const TextOverlayItem& t, double Scale,
                         TTextSelection* selection) {
  const int left = Rnd(t.Left / Scale), top = Rnd(t.Top / Scale);
  const int fontSize = Rnd(t.FontSize / Scale);
  const int strokes = std::min(Rnd(t.StrokeCount / Scale), kMaxStroke);
  const bool vertical = t.TextDirection == 1;

  QPainterPath path = TextOverlayPath(t.Text, t.FontName, fontSize, t.FontStyle, vertical);
  const QRect measured = path.boundingRect().toAlignedRect();
  const int w = measured.width(), h = measured.height();
  if (w <= 0 || h <= 0) return false;  // nothing to draw, nothing to divide by

  if (selection) {
    selection->TextBox = nv::RectWH(left, top, w, h);
    selection->BoundingBox = RotatedTextBox(left, top, w, h, t.Rotate);
  }

  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  if (t.Rotate >= 1) {
    const QPointF centre(left + w / 2.0, top + h / 2.0);
    canvas.translate(centre);
    canvas.rotate(t.Rotate);
    canvas.translate(-centre);
  }
  path.translate(left - measured.x(), top - measured.y());
  const QRect placed = path.boundingRect().toAlignedRect();

  const int alpha = Percent255(t.Alpha);
  QLinearGradient gradient = FillGradient(placed, t.GradientDirection, vertical);
  gradient.setColorAt(0, WithAlpha(t.FromColor, alpha));
  gradient.setColorAt(1, WithAlpha(t.ToColor, alpha));

  if (t.BgEnabled) {
    const QRectF box = path.boundingRect().adjusted(-10, -10, 10, 10);
    const QColor bg = WithAlpha(t.BgColor, Percent255(t.BgAlpha));
    canvas.setBrush(Qt::NoBrush);
    for (int k = 1; k <= std::min(t.BgStrokeCount, kMaxStroke); ++k) {
      canvas.setPen(QPen(bg, k, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
      canvas.drawRect(box);
    }
    canvas.fillRect(box, bg);
  }
  // Only the contours the widest outline can carry onto the canvas are drawn.
  if (const QPaintDevice* device = canvas.device()) {
    const qreal reach = strokes / 2.0 + 2;
    const QRectF visible = canvas.combinedTransform()
                               .inverted()
                               .mapRect(QRectF(0, 0, device->width(), device->height()))
                               .adjusted(-reach, -reach, reach, reach);
    if (!visible.contains(path.controlPointRect())) path = ContoursNear(path, visible);
  }
  // Strokes of growing width overlap into a dark halo, densest at the glyphs.
  const QColor halo(0, 2, 2, std::clamp(t.Alpha, 0, 100) * 62 / 100);
  for (int k = 1; k <= strokes; ++k)
    canvas.strokePath(path, QPen(halo, k, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  canvas.fillPath(path, gradient);
  canvas.restore();
  return true;
}

nv::TRect DrawnTextBox(const TextOverlayItem& t, double Scale) {
  if (!(Scale > 0)) return {};
  const int left = Rnd(t.Left / Scale), top = Rnd(t.Top / Scale);
  const int strokes = std::min(Rnd(t.StrokeCount / Scale), kMaxStroke);
  const QPainterPath path =
      TextOverlayPath(t.Text, t.FontName, Rnd(t.FontSize / Scale), t.FontStyle, t.TextDirection == 1);
  const QRect measured = path.boundingRect().toAlignedRect();
  const int w = measured.width(), h = measured.height();
  if (w <= 0 || h <= 0) return {};
  // The widest outline pass reaches half its width past the glyphs (its
  // round joins no further); a pixel more for the smoothing.
  qreal grow = strokes / 2.0 + 1;
  if (t.BgEnabled) grow = std::max(grow, 10 + std::min(t.BgStrokeCount, kMaxStroke) / 2.0 + 1);
  QRectF drawn = QRectF(left, top, w, h).adjusted(-grow, -grow, grow, grow);
  if (t.Rotate >= 1) {
    QTransform turn;
    turn.translate(left + w / 2.0, top + h / 2.0);
    turn.rotate(t.Rotate);
    turn.translate(-(left + w / 2.0), -(top + h / 2.0));
    drawn = turn.mapRect(drawn);
  }
  const QRect r = drawn.toAlignedRect();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void DrawTextOverlays(QPainter& Canvas, const QString& Texts, double Scale, int SelectedIndex,
                      bool HideSelected, TTextSelection* Selection, const TRenderWarn& warn) {
  if (!(Scale > 0) || !HasDrawnOverlay(Texts)) return;
  QStringList errors;
  for (const auto& d : DrawnTextOverlays(Texts, &errors)) {
    const bool selected = d.DrawnIndex == SelectedIndex;
    if (selected && HideSelected) continue;
    DrawTextOverlayItem(Canvas, d.Value, Scale, selected ? Selection : nullptr);
  }
  if (warn)
    for (const QString& e : errors) warn(e);
}

void DrawTextOverlays(QImage& Target, const QString& Texts, double Scale, int SelectedIndex,
                      bool HideSelected, TTextSelection* Selection, const TRenderWarn& warn) {
  if (Target.isNull() || !HasDrawnOverlay(Texts)) return;
  MakeOpaque(Target);
  QPainter canvas(&Target);
  DrawTextOverlays(canvas, Texts, Scale, SelectedIndex, HideSelected, Selection, warn);
}

}  // namespace quill
