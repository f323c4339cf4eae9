#include "Quill/lyrics/LyricLine.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace quill {

namespace {

QFont LineFont(const QString& family, int size, int style) {
  QFont f(family);
  f.setPixelSize(std::max(size, 1));
  f.setBold(style & 1);
  f.setItalic(style & 2);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

// Adds text with its layout box's top left corner at (x, y), as the line's
// placement rules expect (QPainterPath places text at its base line).
void AddText(QPainterPath& path, qreal x, qreal y, const QFont& font, const QString& text) {
  path.addText(QPointF(x, y + QFontMetricsF(font).ascent()), font, text);
}

struct TBounds {
  int X = 0, Y = 0, W = 0, H = 0;
};
TBounds IntBounds(const QPainterPath& path) {
  const QRectF r = path.boundingRect();
  return {int(r.x()), int(r.y()), int(r.width()), int(r.height())};
}

QColor WithAlpha(nv::TColor c, int alpha) {
  QColor q = nv::TColorToQColor(c);
  q.setAlpha(std::clamp(alpha, 0, 255));
  return q;
}

}  // namespace

QVector<TRubyMark> ParseRubyMarkup(QString& text) {
  QVector<TRubyMark> marks;
  while (true) {
    const qsizetype p = text.indexOf(QLatin1String("(%"));
    if (p < 0) break;
    const qsizetype q = text.indexOf(u')', p + 2);
    if (q < 0) break;
    marks.push_back({int(p), text.mid(p + 2, q - p - 2)});
    text.remove(p, q - p + 1);
  }
  // Marks at the very start or past the end (markup alone) are brought in range.
  for (TRubyMark& m : marks) m.Index = std::clamp(m.Index, 1, int(std::max<qsizetype>(text.size(), 1)));
  return marks;
}

void DrawLyricLine(QPainter& canvas, const QString& lineText, int width, int height,
                   const TLyricLineStyle& st) {
  if (st.FontSize < 1) return;
  QString text = lineText;
  const QVector<TRubyMark> marks = ParseRubyMarkup(text);
  if (text.isEmpty()) return;

  const int fade = st.FadeIn ? std::clamp(st.FadeAlpha, 0, 255) : 255;
  const int alphaValue = std::clamp(st.AlphaValue, 0, 100);
  const int fillAlpha = fade * alphaValue / 100;
  const int outlineAlpha = int(double(fade) / 255.0 * alphaValue * 62.0 / 100.0);

  const QFont font = LineFont(st.FontName, st.FontSize, st.FontStyle);
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  AddText(path, 0, 0, font, text);
  TBounds b = IntBounds(path);
  if (b.W <= 0 || b.H <= 0) return;

  int ox = 0, oy = 0;
  const int lowRow = height - int(std::trunc(b.H * 2.5 + 0.5));
  const int middleRow = (height - b.H) / 2 - b.Y;
  const int centre = (width - b.W) / 2 - b.X, right = width - b.W - 2 * b.X;
  switch (st.Position) {
    case 0: ox = centre, oy = lowRow; break;
    case 1: ox = 0, oy = lowRow; break;
    case 2: ox = right, oy = lowRow; break;
    case 3:
    case 9: ox = centre, oy = middleRow; break;
    case 4: ox = 0, oy = middleRow; break;
    case 5: ox = right, oy = middleRow; break;
    case 6: ox = centre, oy = st.FontSize; break;
    case 7: ox = 0, oy = st.FontSize; break;
    case 8: ox = right, oy = st.FontSize; break;
    default: break;
  }

  path = QPainterPath();
  path.setFillRule(Qt::OddEvenFill);
  AddText(path, ox, oy, font, text);
  b = IntBounds(path);

  const int rubySize = st.FontSize / 3;
  if (rubySize >= 1) {
    const QFont rubyFont = LineFont(st.FontName, rubySize, st.FontStyle);
    for (const TRubyMark& m : marks) {
      QPainterPath scratch;
      AddText(scratch, 0, 0, rubyFont, m.Text);
      const TBounds a = IntBounds(scratch);
      scratch = QPainterPath();
      AddText(scratch, 0, 0, font, text.mid(m.Index - 1, 1));
      const int cW = IntBounds(scratch).W;
      scratch = QPainterPath();
      AddText(scratch, 0, 0, font, text.left(m.Index));
      const TBounds p = IntBounds(scratch);
      AddText(path, ox + p.X + p.W - cW + (cW - a.W) / 2 - a.X, oy - 2 * a.Y - a.H - 5, rubyFont, m.Text);
    }
  }

  QPointF p1(b.X, b.Y), p2(b.X, b.Y + b.H);
  const int tilt = (b.W - b.H) / 2;
  switch (st.Direction) {
    case 1: p2 = QPointF(b.X + b.W, b.Y); break;
    case 2: p1 = QPointF(b.X, b.Y - tilt), p2 = QPointF(b.X + b.W, b.Y + tilt); break;
    case 3: p1 = QPointF(b.X, b.Y + tilt), p2 = QPointF(b.X + b.W, b.Y - tilt); break;
    default: break;  // 0 and anything unknown: top to bottom
  }
  QLinearGradient gradient(p1, p2);
  gradient.setColorAt(0, WithAlpha(st.FromColor, fillAlpha));
  gradient.setColorAt(1, WithAlpha(st.ToColor, fillAlpha));

  canvas.save();
  canvas.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  // The outline passes are translucent and add up: denser towards the text.
  for (int i = 1; i <= st.StrokeWidth; ++i) {
    QPen pen(WithAlpha(st.ShadowColor, outlineAlpha), st.StrokeMode == 0 ? i : st.StrokeWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    canvas.strokePath(path, pen);
  }
  canvas.fillPath(path, gradient);
  canvas.restore();
}

}  // namespace quill
