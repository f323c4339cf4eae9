#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "Quill/lyrics/LyricLine.h"

using namespace quill;

namespace {

const QString kFont = QStringLiteral("Noto Sans CJK SC");

TEST(RubyMarkup, Table) {
  struct {
    const char* in;
    const char* text;
    QVector<TRubyMark> marks;
  } cases[] = {
      {"中(%zhong)国(%guo)", "中国", {{1, "zhong"}, {2, "guo"}}},
      {"plain line", "plain line", {}},
      {"(word) 中(%zhong)", "(word) 中", {{8, "zhong"}}},  // a ")" before the first "(%" is text
      {"中(%zhong", "中(%zhong", {}},  // no closing ")": stays text
      {"(%start)中国", "中国", {{1, "start"}}},  // at the very start: over the first character
      {"(%alone)", "", {{1, "alone"}}},
      {"中(%)", "中", {{1, ""}}},
  };
  for (const auto& c : cases) {
    QString text = QString::fromUtf8(c.in);
    EXPECT_EQ(ParseRubyMarkup(text), c.marks) << c.in;
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.in;
  }
}

struct Painted {
  QRect box;  // pixels that differ from the background
  int count = 0;
};

Painted Analyse(const QImage& img, QRgb background) {
  Painted p;
  int l = img.width(), t = img.height(), r = -1, b = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if (row[x] != background) {
        ++p.count;
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
      }
  }
  if (r >= 0) p.box = QRect(QPoint(l, t), QPoint(r, b));
  return p;
}

QImage Draw(const QString& text, const TLyricLineStyle& style, int w = 1280, int h = 720) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  DrawLyricLine(p, text, w, h, style);
  p.end();
  return img;
}

TLyricLineStyle Style(int position = 0) {
  TLyricLineStyle s;
  s.FontName = kFont;
  s.FontSize = 40;
  s.FontStyle = 1;
  s.Position = position;
  s.FromColor = nv::clRed;
  s.ToColor = nv::clRed;
  s.ShadowColor = nv::clWhite;
  s.StrokeWidth = 3;
  return s;
}

void Save(const QImage& img, const char* name) {
  QDir().mkpath(NORVANE_BINARY_DIR "/screenshots");
  img.save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/%1.png").arg(QLatin1String(name)));
}

TEST(LyricLine, NinePlacesOfTheFrame) {
  const QString text = QStringLiteral("Hello 歌词");
  for (int pos = 0; pos <= 9; ++pos) {
    const QImage img = Draw(text, Style(pos));
    const Painted p = Analyse(img, qRgb(0, 0, 0));
    ASSERT_GT(p.count, 0) << pos;
    const int col = pos == 9 ? 0 : pos % 3;  // 0 centre, 1 left, 2 right
    const int row = pos == 9 ? 1 : pos / 3;  // 0 bottom, 1 middle, 2 top
    const QPoint c = p.box.center();
    switch (col) {
      case 0: EXPECT_NEAR(c.x(), 640, 6) << pos; break;
      case 1: EXPECT_LT(p.box.left(), 8) << pos; break;
      case 2: EXPECT_GT(p.box.right(), 1270) << pos; break;
    }
    switch (row) {
      case 0: {
        // The line's box starts two and a half line heights above the bottom
        // edge (the glyphs a little lower), so a line height stays free below.
        const int h = p.box.height();
        EXPECT_GE(p.box.top(), 720 - 2.5 * h - 4) << pos;
        EXPECT_LE(p.box.bottom(), 720 - h) << pos;
        break;
      }
      case 1: EXPECT_NEAR(c.y(), 360, 8) << pos; break;
      case 2: EXPECT_NEAR(p.box.top(), 40, 15) << pos; break;
    }
    if (pos == 0) Save(img, "lyric_line_bottom");
  }
}

TEST(LyricLine, OpacityFadeAndOutline) {
  const QString text = QStringLiteral("歌词 Lyrics");
  TLyricLineStyle s = Style();
  s.FadeIn = true;
  s.FadeAlpha = 0;
  EXPECT_EQ(Analyse(Draw(text, s), qRgb(0, 0, 0)).count, 0);
  s.FadeIn = false;  // the same call at full opacity
  const QImage full = Draw(text, s);
  EXPECT_GT(Analyse(full, qRgb(0, 0, 0)).count, 500);

  // Red fill and white outline: without passes no pixel has green in it.
  auto greenPixels = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += qGreen(img.pixel(x, y)) > 40;
    return n;
  };
  EXPECT_GT(greenPixels(full), 200);
  s.StrokeWidth = 0;
  const QImage fillOnly = Draw(text, s);
  EXPECT_EQ(greenPixels(fillOnly), 0);
  int maxRed = 0;
  for (int y = 0; y < fillOnly.height(); ++y)
    for (int x = 0; x < fillOnly.width(); ++x) maxRed = std::max(maxRed, qRed(fillOnly.pixel(x, y)));
  EXPECT_GE(maxRed, 250);

  // Half opacity halves the fill over black.
  s.AlphaValue = 50;
  const QImage half = Draw(text, s);
  int halfRed = 0;
  for (int y = 0; y < half.height(); ++y)
    for (int x = 0; x < half.width(); ++x) halfRed = std::max(halfRed, qRed(half.pixel(x, y)));
  EXPECT_NEAR(halfRed, 127, 4);
}

TEST(LyricLine, GradientDirections) {
  // A solid block glyph fills its box, so the gradient ends are easy to find.
  const QString text = QStringLiteral("████████");
  TLyricLineStyle s = Style(3);
  s.StrokeWidth = 0;
  s.FromColor = nv::clBlue;
  s.ToColor = nv::clRed;
  auto ends = [&](int direction) {
    s.Direction = direction;
    const QImage img = Draw(text, s, 640, 360);
    const QRect box = Analyse(img, qRgb(0, 0, 0)).box.adjusted(3, 3, -3, -3);
    return std::array<QRgb, 4>{img.pixel(box.topLeft()), img.pixel(box.topRight()),
                               img.pixel(box.bottomLeft()), img.pixel(box.bottomRight())};
  };
  auto blue = [](QRgb c) { return qBlue(c) > qRed(c); };
  const auto down = ends(0);  // top blue, bottom red
  EXPECT_TRUE(blue(down[0]) && blue(down[1]) && !blue(down[2]) && !blue(down[3]));
  const auto right = ends(1);  // left blue, right red
  EXPECT_TRUE(blue(right[0]) && !blue(right[1]) && blue(right[2]) && !blue(right[3]));
  // Diagonals on a line wider than tall: the corner nearest point 1 is the most blue.
  const auto lowerRight = ends(2), upperRight = ends(3);
  EXPECT_GT(qBlue(lowerRight[0]), qBlue(lowerRight[2]));
  EXPECT_GT(qBlue(upperRight[2]), qBlue(upperRight[0]));
  EXPECT_FALSE(blue(lowerRight[3]));
  EXPECT_FALSE(blue(upperRight[1]));
}

TEST(LyricLine, RubyIsDrawnAboveItsCharacter) {
  TLyricLineStyle s = Style(3);
  s.FontSize = 60;
  s.StrokeWidth = 0;
  const Painted plain = Analyse(Draw(QStringLiteral("中国人"), s), qRgb(0, 0, 0));
  const Painted ruby = Analyse(Draw(QStringLiteral("中国(%guo)人"), s), qRgb(0, 0, 0));
  ASSERT_GT(plain.count, 0);
  // Same line, plus a small annotation above it, over the middle character.
  EXPECT_LT(ruby.box.top(), plain.box.top() - 10);
  const QImage img = Draw(QStringLiteral("中国(%guo)人"), s);
  Save(img, "lyric_line_ruby");
  const Painted above = Analyse(img.copy(0, 0, img.width(), plain.box.top() - 2), qRgb(0, 0, 0));
  const int third = plain.box.width() / 3;
  EXPECT_GT(above.box.left(), plain.box.left() + third - 5);
  EXPECT_LT(above.box.right(), plain.box.right() - third + 5);
  // Markup at the start or alone never reaches past the text.
  EXPECT_GT(Analyse(Draw(QStringLiteral("(%a)中"), s), qRgb(0, 0, 0)).count, 0);
  EXPECT_EQ(Analyse(Draw(QStringLiteral("(%alone)"), s), qRgb(0, 0, 0)).count, 0);
}

// A making run renders each line once and blends it on every frame it shows
// on: that gives the pixels the direct drawing paints over any picture and
// at every fade level, within a few levels of colour at some edges.
TEST(LyricLine, RenderedOnceDrawsWhatIsDrawnDirectly) {
  QImage ground(640, 360, QImage::Format_ARGB32);
  for (int y = 0; y < ground.height(); ++y)
    for (int x = 0; x < ground.width(); ++x)
      ground.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256));
  struct Case {
    int position, strokeMode, strokeWidth, alpha, fade;
    bool fadeIn;
    const char* text;
  } cases[] = {
      {0, 0, 3, 100, 255, true, "歌词 Lyrics"}, {0, 0, 3, 100, 130, true, "歌词 Lyrics"},
      {3, 0, 5, 60, 40, true, "中国(%guo)人"},  {6, 1, 4, 100, 90, false, "solid outline"},
      {2, 0, 0, 80, 200, true, "no outline"},
  };
  for (const Case& c : cases) {
    TLyricLineStyle s = Style(c.position);
    s.StrokeMode = c.strokeMode;
    s.StrokeWidth = c.strokeWidth;
    s.AlphaValue = c.alpha;
    s.FadeIn = c.fadeIn;
    s.FadeAlpha = c.fade;
    s.ToColor = nv::clBlue;
    QImage direct = ground.copy(), blended = ground.copy();
    {
      QPainter p(&direct);
      DrawLyricLine(p, QString::fromUtf8(c.text), 640, 360, s);
    }
    {
      QPainter p(&blended);
      TLyricLineImage(QString::fromUtf8(c.text), 640, 360, s).Draw(p, c.fade);
    }
    int worst = 0, over = 0, painted = 0;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 640; ++x) {
        const QRgb a = direct.pixel(x, y), b = blended.pixel(x, y);
        const int d = std::max(
            {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        worst = std::max(worst, d);
        over += d > 2;
        painted += a != ground.pixel(x, y);
      }
    ASSERT_GT(painted, 1000) << c.text;
    // Rounding apart, only a few edge pixels where outline strokes overlap.
    EXPECT_LE(worst, 6) << c.text << " fade " << c.fade;
    EXPECT_LE(over * 50, painted) << c.text << " fade " << c.fade;
  }
}

// A line wider than the frame is cut to what fits and ends in an ellipsis,
// however long it is: a 10 MB line draws as fast as a short one.
TEST(LyricLine, LongLinesAreCutToTheFrame) {
  TLyricLineStyle s = Style(0);
  s.FontSize = 30;
  const QString huge = QString(10 * 1024 * 1024, QChar(u'字'));
  const QString cases[] = {QString(60, QChar(u'字')), huge, QStringLiteral("中(%zhong)").repeated(5000)};
  for (const QString& text : cases) {
    const QImage img = Draw(text, s, 640, 360);
    const Painted p = Analyse(img, qRgb(0, 0, 0));
    ASSERT_GT(p.count, 1000) << text.size();
    EXPECT_GT(p.box.left(), 0) << text.size();
    EXPECT_LT(p.box.right(), 639) << text.size();
    QImage blended(640, 360, QImage::Format_RGB32);
    blended.fill(Qt::black);
    QPainter painter(&blended);
    TLyricLineImage(text, 640, 360, s).Draw(painter, 255);
    painter.end();
    EXPECT_EQ(Analyse(blended, qRgb(0, 0, 0)).box, p.box) << text.size();
  }
}

}  // namespace
