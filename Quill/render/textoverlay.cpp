#include "Quill/render/textoverlay.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/base/color.h"
#include "platform/gfx/distancefield.h"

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

// The outline drawn in one pass. The strokes of widths 1..N all follow the
// outline, so what they leave at a pixel depends only on the distance d of
// its centre from the outline: stroke k covers it by clamp(k/2 - d + 0.5,
// 0, 1) (its smoothed edge), and the pixel keeps T(d) = prod(1 - a * cover_k)
// of what was under it. The outline is cut into short straight pieces on the
// device; every pixel they cross is a seed that knows one of them, an exact
// distance transform gives every pixel its nearest seed, and the distance
// to that seed's piece and the pieces either side of it (a corner) is the
// pixel's d. T(d) comes from a table; one layer of the halo colour at
// opacity 1 - T is drawn through the painter.

struct Piece {
  double x, y, dx, dy, inverseLength2;
  int32_t before, after;  // the pieces next to it along its contour
};

// The outline's pieces, on the device, no further from its true shape than
// 1/16 pixel.
std::vector<Piece> CutOutline(const QPainterPath& path, const QTransform& toDevice) {
  constexpr double kFine = 8;  // the path is flattened to half a pixel at 8 times the size
  const QTransform fine = toDevice * QTransform::fromScale(kFine, kFine);
  std::vector<Piece> pieces;
  for (const QPolygonF& contour : path.toSubpathPolygons(fine)) {
    const int32_t first = int32_t(pieces.size());
    for (qsizetype i = 1; i < contour.size(); ++i) {
      const QPointF a = contour[i - 1] / kFine, b = contour[i] / kFine;
      const double dx = b.x() - a.x(), dy = b.y() - a.y(), length2 = dx * dx + dy * dy;
      if (length2 == 0) continue;
      const int32_t n = int32_t(pieces.size());
      pieces.push_back({a.x(), a.y(), dx, dy, 1 / length2, n - 1, n + 1});
    }
    if (int32_t(pieces.size()) == first) continue;
    pieces[first].before = int32_t(pieces.size()) - 1;  // contours are closed
    pieces.back().after = first;
  }
  return pieces;
}

// Each pixel of `area` a piece crosses gets its number, the others -1. Steps
// of at most half a pixel along each piece reach every pixel it crosses
// but, at worst, a corner it only grazes.
void MarkSeeds(const std::vector<Piece>& pieces, const QRect& area, std::vector<int32_t>& seeds) {
  seeds.assign(size_t(area.width()) * area.height(), -1);
  for (size_t n = 0; n < pieces.size(); ++n) {
    const Piece& p = pieces[n];
    const double l = std::floor(std::min(p.x, p.x + p.dx)), r = std::floor(std::max(p.x, p.x + p.dx));
    const double t = std::floor(std::min(p.y, p.y + p.dy)), b = std::floor(std::max(p.y, p.y + p.dy));
    if (r < area.left() || l > area.right() || b < area.top() || t > area.bottom()) continue;
    const int steps = int(std::ceil(2 * std::max(std::abs(p.dx), std::abs(p.dy)))) + 1;
    for (int i = 0; i <= steps; ++i) {
      const int x = int(std::floor(p.x + p.dx * i / steps)) - area.x();
      const int y = int(std::floor(p.y + p.dy * i / steps)) - area.y();
      if (x >= 0 && y >= 0 && x < area.width() && y < area.height())
        seeds[size_t(y) * area.width() + x] = int32_t(n);
    }
  }
}

double Distance2(const Piece& p, double x, double y) {
  const double u = std::clamp(((x - p.x) * p.dx + (y - p.y) * p.dy) * p.inverseLength2, 0.0, 1.0);
  const double ex = p.x + u * p.dx - x, ey = p.y + u * p.dy - y;
  return ex * ex + ey * ey;
}

// One halo at a time spreads over the cores; another drawn meanwhile (the
// slides an apply-to-all run draws side by side) keeps to its own thread.
std::atomic<int> haloesDrawing{0};

struct HaloThreads {
  int count = 1;
  explicit HaloThreads(int64_t pixels) {
    if (haloesDrawing.fetch_add(1) == 0 && pixels >= (1 << 18))
      count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  }
  ~HaloThreads() { haloesDrawing.fetch_sub(1); }
};

// Draws the halo of `strokes` strokes around path (whose glyphs lie in box)
// in one pass and keeps in path only the contours that can show. False,
// drawing nothing, where the painter's device or transform does not allow
// it (not a picture in memory, or a transform that is not a turn and an
// even scale): the caller then strokes as before.
bool DrawHaloAtOnce(QPainter& canvas, QPainterPath& path, const QRectF& box, int strokes, QColor halo) {
  const QPaintDevice* device = canvas.device();
  const QPaintEngine* engine = canvas.paintEngine();
  if (!device || !engine || engine->type() != QPaintEngine::Raster || device->devicePixelRatio() != 1 ||
      device->width() <= 0 || device->height() <= 0)
    return false;
  const QTransform m = canvas.combinedTransform();
  const double sx = std::hypot(m.m11(), m.m12()), sy = std::hypot(m.m21(), m.m22());
  if (m.type() > QTransform::TxRotate || !(sx > 0) || std::abs(sx - sy) > 1e-9 * sx ||
      std::abs(m.m11() * m.m21() + m.m12() * m.m22()) > 1e-9 * sx * sy)
    return false;
  const double scale = sx;
  const double reach = scale * strokes / 2 + 0.5;  // where the widest stroke's smoothed edge ends

  // The pixels the strokes can reach (the box DrawnTextBox promises), on the
  // device and in the clip.
  const double grow = strokes / 2.0 + 1 / scale;
  QRect out = m.mapRect(box.adjusted(-grow, -grow, grow, grow)).toAlignedRect() &
              QRect(0, 0, device->width(), device->height());
  if (canvas.hasClipping()) out &= m.mapRect(canvas.clipBoundingRect()).toAlignedRect();
  if (out.isEmpty()) return true;
  // Every seed that can be the nearest to one of them; outline out of sight
  // counts.
  const int margin = int(std::ceil(reach)) + 3;
  const QRectF near =
      m.inverted().mapRect(QRectF(out.adjusted(-margin, -margin, margin, margin))).adjusted(-1, -1, 1, 1);
  if (!near.contains(path.controlPointRect())) path = ContoursNear(path, near);
  const std::vector<Piece> pieces = CutOutline(path, m);

  // What the strokes leave of the picture by distance, in 1/kSteps px, as
  // the halo at opacity 1 - T. The painter's opacity applied to each stroke,
  // so it goes into a, not onto the layer. The colour is what each stroke
  // laid down: the halo premultiplied by its own faint alpha, whose few
  // levels of green and blue round away.
  constexpr int kSteps = 64;
  const double a = halo.alphaF() * canvas.opacity();
  const QRgb stroke = qPremultiply(halo.rgba());
  std::vector<QRgb> layerAt(size_t(std::ceil(reach * kSteps)) + 1);
  for (size_t i = 0; i < layerAt.size(); ++i) {
    const double d = double(i) / kSteps;
    double t = 1;
    for (int k = 1; k <= strokes; ++k) t *= 1 - a * std::clamp(scale * k / 2 - d + 0.5, 0.0, 1.0);
    const double opacity = 1 - t, per = opacity / halo.alphaF();
    layerAt[i] = qRgba(int(std::lround(qRed(stroke) * per)), int(std::lround(qGreen(stroke) * per)),
                       int(std::lround(qBlue(stroke) * per)), int(std::lround(255 * opacity)));
  }
  // A piece lies within 0.71 px of its seed's centre: no seed further off
  // than this has a piece the strokes reach.
  const double far = (reach + 1) * (reach + 1);

  // Bands of about 4 million pixels keep the memory bounded on big pictures;
  // a pixel's seeds lie within the margin, so the bands join seamlessly.
  HaloThreads threads(int64_t(out.width()) * out.height());
  const int bandRows = std::max(64, (1 << 22) / std::max(out.width(), 1));
  std::vector<int32_t> seeds;
  canvas.save();
  canvas.resetTransform();
  canvas.setOpacity(1);
  for (int y0 = out.top(); y0 <= out.bottom(); y0 += bandRows) {
    const QRect band(out.left(), y0, out.width(), std::min(bandRows, out.bottom() + 1 - y0));
    const QRect area = band.adjusted(-margin, -margin, margin, margin);
    const int w = area.width(), h = area.height();
    MarkSeeds(pieces, area, seeds);
    QImage layer(band.size(), QImage::Format_ARGB32_Premultiplied);
    uchar* const bits = layer.bits();  // rows written on several threads: no detaching per row
    nv::NearestSeedRows(seeds.data(), w, h, margin, margin + band.height(), threads.count,
                        [&](int y, const nv::TGridPoint* nearest) {
                          QRgb* o = reinterpret_cast<QRgb*>(bits + (y - margin) * layer.bytesPerLine());
                          const double cy = area.y() + y + 0.5;
                          for (int x = margin; x < margin + band.width(); ++x) {
                            QRgb& px = o[x - margin];
                            px = 0;
                            const nv::TGridPoint n = nearest[x];
                            if (n.X < 0) continue;
                            const double ox = x - n.X, oy = y - n.Y;
                            if (ox * ox + oy * oy > far) continue;
                            const double cx = area.x() + x + 0.5;
                            const Piece& p = pieces[seeds[size_t(n.Y) * w + n.X]];
                            const double d2 =
                                std::min({Distance2(p, cx, cy), Distance2(pieces[p.before], cx, cy),
                                          Distance2(pieces[p.after], cx, cy)});
                            const size_t i = size_t(std::lround(std::sqrt(d2) * kSteps));
                            if (i < layerAt.size()) px = layerAt[i];
                          }
                        });
    canvas.drawImage(band.topLeft(), layer);
  }
  canvas.restore();
  return true;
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
  // Strokes of growing width overlap into a dark halo, densest at the glyphs.
  const QColor halo(0, 2, 2, std::clamp(t.Alpha, 0, 100) * 62 / 100);
  if (strokes <= 0 || halo.alpha() == 0 ||
      !DrawHaloAtOnce(canvas, path, QRectF(left, top, w, h), strokes, halo)) {
    // Only the contours the widest outline can carry onto the canvas are drawn.
    if (const QPaintDevice* device = canvas.device()) {
      const qreal reach = strokes / 2.0 + 2;
      const QRectF visible = canvas.combinedTransform()
                                 .inverted()
                                 .mapRect(QRectF(0, 0, device->width(), device->height()))
                                 .adjusted(-reach, -reach, reach, reach);
      if (!visible.contains(path.controlPointRect())) path = ContoursNear(path, visible);
    }
    for (int k = 1; k <= strokes; ++k)
      canvas.strokePath(path, QPen(halo, k, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  }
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
