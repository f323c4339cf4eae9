#include "Quill/lyrics/LyricLine.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>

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

namespace {

// The fill's and the outline passes' opacity (0-255) at fade level fade.
struct TAlphas {
  int Fill = 0, Outline = 0;
};
TAlphas LineAlphas(bool fadeIn, int fadeLevel, int alphaValue) {
  const int fade = fadeIn ? std::clamp(fadeLevel, 0, 255) : 255;
  alphaValue = std::clamp(alphaValue, 0, 100);
  return {fade * alphaValue / 100, int(double(fade) / 255.0 * alphaValue * 62.0 / 100.0)};
}

// Cuts text to at most n characters, never between the halves of a surrogate pair.
void CutTo(QString& text, qsizetype n) {
  if (text.size() <= n) return;
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  text.truncate(n);
}

// Leaves of text (its markup taken out into marks) what a width-wide frame
// can show, the rest elided at the right. A line far longer than any frame
// is cut to a few hundred characters before anything is measured.
void FitToWidth(QString& text, QVector<TRubyMark>& marks, const QFont& font, int width) {
  // No glyph of a usable font is narrower than an eighth of its size.
  const qsizetype cap = qsizetype(std::max(width, 1)) * 8 / std::max(font.pixelSize(), 1) + 64;
  CutTo(text, cap * 16);  // room for the markup of every character shown
  marks = ParseRubyMarkup(text);
  CutTo(text, cap);
  qsizetype shown = text.size();
  const QFontMetricsF metrics(font);
  if (metrics.horizontalAdvance(text) > width) {
    text = metrics.elidedText(text, Qt::ElideRight, width);
    shown = text.endsWith(QChar(0x2026)) ? text.size() - 1 : text.size();
  }
  marks.erase(std::remove_if(marks.begin(), marks.end(), [&](const TRubyMark& m) { return m.Index > shown; }),
              marks.end());
}

// The line's outline path in frame coordinates and the ends of its gradient.
struct TLineLayout {
  QPainterPath Path;
  QPointF From, To;
};

// Lays the line out in the width x height frame; false when nothing is drawn.
bool LayOut(const QString& lineText, int width, int height, const TLyricLineStyle& st, TLineLayout& out) {
  if (st.FontSize < 1) return false;
  const QFont font = LineFont(st.FontName, st.FontSize, st.FontStyle);
  QString text = lineText;
  QVector<TRubyMark> marks;
  FitToWidth(text, marks, font, width);
  if (text.isEmpty()) return false;

  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  AddText(path, 0, 0, font, text);
  TBounds b = IntBounds(path);
  if (b.W <= 0 || b.H <= 0) return false;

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
  out.Path = std::move(path);
  out.From = p1;
  out.To = p2;
  return true;
}

QLinearGradient Gradient(const TLineLayout& l, const TLyricLineStyle& st, int alpha) {
  QLinearGradient gradient(l.From, l.To);
  gradient.setColorAt(0, WithAlpha(st.FromColor, alpha));
  gradient.setColorAt(1, WithAlpha(st.ToColor, alpha));
  return gradient;
}

// The pen of outline pass i (1-based).
QPen PassPen(const TLyricLineStyle& st, int i, int alpha) {
  QPen pen(WithAlpha(st.ShadowColor, alpha), st.StrokeMode == 0 ? i : st.StrokeWidth);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void Prepare(QPainter& p) { p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing); }

}  // namespace

void DrawLyricLine(QPainter& canvas, const QString& lineText, int width, int height,
                   const TLyricLineStyle& st) {
  TLineLayout l;
  if (!LayOut(lineText, width, height, st, l)) return;
  const TAlphas a = LineAlphas(st.FadeIn, st.FadeAlpha, st.AlphaValue);
  canvas.save();
  Prepare(canvas);
  // The outline passes are translucent and add up: denser towards the text.
  for (int i = 1; i <= st.StrokeWidth; ++i) canvas.strokePath(l.Path, PassPen(st, i, a.Outline));
  canvas.fillPath(l.Path, Gradient(l, st, a.Fill));
  canvas.restore();
}

TLyricLineImage::TLyricLineImage(const QString& text, int width, int height, const TLyricLineStyle& st)
    : fadeIn_(st.FadeIn), alphaValue_(st.AlphaValue) {
  TLineLayout l;
  if (!LayOut(text, width, height, st, l)) return;
  // The widest pen reaches half its width past the outline; one more pixel of edge.
  const qreal margin = std::max(st.StrokeWidth, 0) / 2.0 + 2;
  const QRect box = l.Path.boundingRect().adjusted(-margin, -margin, margin, margin).toAlignedRect() &
                    QRect(0, 0, width, height);
  if (box.isEmpty()) return;
  auto render = [&](const std::function<void(QPainter&)>& draw) {
    QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    Prepare(p);
    p.translate(-box.topLeft());
    draw(p);
    return img;
  };
  // Each pass at full strength; Draw lays them on at the opacity of the fade.
  for (int i = 1; i <= st.StrokeWidth; ++i) {
    if (st.StrokeMode != 0 && i > 1) {
      passes_.push_back(passes_.front());  // every solid pass is the same
      continue;
    }
    passes_.push_back(render([&](QPainter& p) { p.strokePath(l.Path, PassPen(st, i, 255)); }));
  }
  fill_ = render([&](QPainter& p) { p.fillPath(l.Path, Gradient(l, st, 255)); });
  at_ = box.topLeft();
}

namespace {

// The painter's opacity that blends an image at alpha (0-255) as a colour of
// that alpha is blended: the raster engine keeps opacity in 256ths and
// scales them down to 255ths, rounding down.
qreal OpacityOf(int alpha) { return std::ceil(alpha * 256.0 / 255.0) / 256.0; }

}  // namespace

void TLyricLineImage::Draw(QPainter& canvas, int fade) const {
  if (IsEmpty()) return;
  const TAlphas a = LineAlphas(fadeIn_, fade, alphaValue_);
  canvas.save();
  if (a.Outline > 0) {
    canvas.setOpacity(OpacityOf(a.Outline));
    for (const QImage& pass : passes_) canvas.drawImage(at_, pass);
  }
  if (a.Fill > 0) {
    canvas.setOpacity(OpacityOf(a.Fill));
    canvas.drawImage(at_, fill_);
  }
  canvas.restore();
}

}  // namespace quill
