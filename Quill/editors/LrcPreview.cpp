/*
 * Reads a lyric file for the dialog's sample, finds the line due at a given time, and paints that
 * line over a fixed picture. SetLrcForPreview builds the timeline and the earliest time that
 * ShiftLyricDelay caps the delay at. The caller passes the text that FindLyricLine returns to
 * TLrcSamplePainter::Draw. The two share the painter's FadeAlpha: FindLyricLine sets it to 0 when
 * an entry ends, and Draw raises it again. The colour presets, the reset style and the [LRC]
 * section writer also live here, along with a flag for the whole run that, once set, makes the
 * sample draw the current style even when no line is due.
 */
#include "Quill/editors/LrcPreview.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>
#include <algorithm>
#include <limits>

#include "Quill/lyrics/LyricLine.h"
#include "Quill/lyrics/TextLoader.h"
#include "platform/base/codepage.h"
#include "platform/base/regularfile.h"
#include "platform/base/format.h"
#include "platform/base/ini.h"
#include "platform/base/paths.h"

namespace quill {

namespace {

// clang-format off
const TLrcPreset kPresets[kLrcPresetCount] = {
    {0xFFFFFF, 0x00FFFF, 0x000000}, {0x00FF00, 0x00FFFF, 0x000000}, {0xFFFF00, 0xFFFFFF, 0x000000},
    {0x0000FF, 0x000080, 0xFFFFFF}, {0x0099FF, 0x0000FF, 0xFFFFFF}, {0x800080, 0xFF00FF, 0xFFFFFF},
    {0x00FF00, 0x008000, 0xFFFFFF}, {0x00F0FF, 0x0099FF, 0x000080}, {0xFF6633, 0x800000, 0xFFFFFF},
    {0xFFFFFF, 0x999999, 0x000000},
};
// clang-format on

bool gStyleTouched = false;

// Lines of a file decoded by its byte-order mark (UTF-8 without one).
QStringList LinesByBom(const QString& fileName) {
  QFile f;
  // The size limit of the loader applies here too, so a larger file yields no lines.
  if (nv::OpenRegularFile(f, fileName, kMaxTextFileSize) != nv::TRegularFile::Opened) return {};
  QByteArray bytes = f.readAll();
  QStringDecoder::Encoding enc = QStringDecoder::Utf8;
  // DetectFileBom opens the file a second time; its code 3 falls to the UTF-8 default like 0.
  switch (DetectFileBom(fileName)) {
    case 1: enc = QStringDecoder::Utf16LE; break;
    case 2: enc = QStringDecoder::Utf16BE; break;
    default: break;
  }
  // A stateless decoder converts the whole buffer in one call and keeps no state afterwards.
  QStringDecoder dec(enc, QStringDecoder::Flag::Stateless);
  QString text = dec(bytes);
  // Decoding leaves the mark as a leading U+FEFF, which would otherwise stick to the first line's
  // text.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return SplitTextLines(text);
}

// A sky over dark hills: the background of the sample.
QImage MakeBackground() {
  QImage img(TLrcSamplePainter::kWidth, TLrcSamplePainter::kHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  QLinearGradient sky(0, 0, 0, img.height());
  sky.setColorAt(0, QColor(38, 74, 128));
  sky.setColorAt(1, QColor(120, 170, 210));
  p.fillRect(img.rect(), sky);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath hills;
  hills.moveTo(0, img.height());
  hills.cubicTo(150, 90, 260, 150, 380, 112);
  hills.cubicTo(480, 80, 560, 120, img.width(), 100);
  hills.lineTo(img.width(), img.height());
  hills.closeSubpath();
  p.fillPath(hills, QColor(34, 60, 52));
  return img;
}

}  // namespace

int DetectFileBom(const QString& fileName) {
  QFile f;
  // The size limit is the largest qint64, so any regular file is read; a file that cannot be
  // opened gives 0.
  if (nv::OpenRegularFile(f, fileName, std::numeric_limits<qint64>::max()) != nv::TRegularFile::Opened)
    return 0;
  const QByteArray head = f.read(2);
  const QByteArray next = f.read(8);
  // This test runs before the length check on head, so it can return 3 whatever the first two
  // bytes are.
  if (next.size() >= 8 && next.mid(2, 6) == QByteArray("?\0?\0?\0", 6)) return 3;
  if (head.size() < 2) return 0;
  // The bytes are cast to unsigned so that they compare with values above 0x7F.
  const auto b0 = uint8_t(head[0]), b1 = uint8_t(head[1]);
  if (b0 == 0xFF && b1 == 0xFE) return 1;
  if (b0 == 0xFE && b1 == 0xFF) return 2;
  if (b0 == 0xEF && b1 == 0xBB) return 3;
  return 0;
}

bool LoadTextToMemo(const QString& fileName, bool toSimplified, QStringList& lines, QString* error) {
  return ReadLyricLines(fileName, toSimplified, lines, error);
}

bool SetLrcForPreview(const QString& fileName, int64_t audioDuration, bool toSimplified, TLyricTimeline& tl,
                      int64_t& firstTime) {
  // Both outputs are reset first, so a file that yields nothing leaves an empty timeline and a
  // firstTime of 0.
  tl = TLyricTimeline();
  firstTime = 0;
  QStringList lines;
  // Only ".lrc" files are read; for any other extension lines stays empty and the result is false.
  if (nv::ExtractFileExt(fileName).toLower() == QLatin1String(".lrc")) {
    LoadTextToMemo(fileName, toSimplified, lines);
    // When the detecting loader returns nothing, the file is decoded again by its byte-order mark
    // alone.
    if (lines.isEmpty()) lines = LinesByBom(fileName);
  }
  QStringList tagged;
  for (const QString& l : lines) ExpandLrcTimeTags(l, tagged);
  if (!tagged.isEmpty()) {
    SortLyricLines(tagged);
    const QString& first = tagged.first();
    // The tag is the text between the leading '[' and the first ']'. For "[01:02.50]text", mid(1,
    // 9) gives "01:02.50".
    firstTime = ParseLrcTime(first.mid(1, first.indexOf(u']') - 1));
  }
  tl = BuildLyricTimeline(lines, audioDuration, 0, false, false);
  return tl.LyricCount() > 0;
}

QString FindLyricLine(const TLyricTimeline& tl, int64_t t, int& cursor, int& fadeAlpha) {
  const int n = tl.LyricCount();
  if (n == 0) return QString();
  int i = 0;
  while (i < n - 1 && tl.LyricTimes[i] < t) ++i;
  i = std::max(i - 1, 0);
  cursor = i;
  // Before the first entry has started, the answer is empty and cursor stays at 0.
  if (tl.LyricTimes[i] >= t) return QString();
  // When t has reached the following entry, that entry is not shown on this call. Only the cursor
  // and the fade move; the text comes on the next call.
  if (i + 1 < n && t >= tl.LyricTimes[i + 1]) {
    cursor = i + 1;
    fadeAlpha = 0;
    return QString();
  }
  return tl.LyricTexts[i];
}

QString FormatPlayerTime(int64_t t) {
  const int64_t s = t / 1000000;
  const int64_t h = s / 3600, m = s / 60 % 60, sec = s % 60;
  if (h > 0) return nv::Format(QStringLiteral("%.2d:%.2d:%.2d"), h, m, sec);
  return nv::Format(QStringLiteral("%1:.2d:%2:.2d"), h, m, sec);
}

int64_t ShiftLyricDelay(int64_t delay, int64_t step, int64_t firstTime) {
  // With delay 0, step 500000 and firstTime 300000, the result is 300000.
  return std::min(delay + step, firstTime);
}

// An out-of-range index is clamped: -1 gives preset 0 and 12 gives preset 9.
const TLrcPreset& LrcPreset(int index) { return kPresets[std::clamp(index, 0, kLrcPresetCount - 1)]; }

TLrcStyle ResetLrcStyle(const TLrcStyle& current, const QStringList& fonts) {
  // AlphaValue, FadeIn and any field not set below are carried over from current.
  TLrcStyle s = current;
  s.Name = CheckLyricFont(QStringLiteral("黑体"), fonts);
  s.Size = 40;
  s.Style = 1;
  s.Position = 0;
  s.Shadow = 3;
  s.fColor = 0x0000FF;
  s.tColor = 0x000080;
  s.Direction = 0;
  s.ShadowMode = 0;
  s.ShadowColor = 0xFFFFFF;
  return s;
}

bool SaveLrcStyleSection(const QString& settingsFile, const TLrcStyle& s, QString* error) {
  // An empty settings path counts as success, and nothing is written.
  if (settingsFile.isEmpty()) return true;  // settings are not kept
  nv::IniFile ini;
  // The existing file is loaded first so that the writes go into its current contents. error is
  // filled only when it is not null.
  if (!ini.Load(settingsFile)) {
    if (error) *error = ini.LastError();
    return false;
  }
  const QString sec = QStringLiteral("LRC");
  ini.WriteString(sec, QStringLiteral("Name"), s.Name);
  const std::pair<const char*, int> values[] = {
      {"Size", s.Size},
      {"Style", s.Style},
      {"Position", s.Position},
      {"Shadow", s.Shadow},
      {"fColor", s.fColor},
      {"tColor", s.tColor},
      {"Direction", s.Direction},
      {"AlphaValue", s.AlphaValue},
      {"ShadowMode", s.ShadowMode},
      {"ShadowColor", s.ShadowColor},
      {"FadeIn", s.FadeIn},
  };
  for (const auto& [key, value] : values) ini.WriteInteger(sec, QLatin1String(key), value);
  if (!ini.Save()) {
    if (error) *error = ini.LastError();
    return false;
  }
  return true;
}

bool LrcStyleTouched() { return gStyleTouched; }
void SetLrcStyleTouched() { gStyleTouched = true; }

TLrcSamplePainter::TLrcSamplePainter() : background_(MakeBackground()) { Canvas = background_; }

bool TLrcSamplePainter::Draw(const QString& text, const TLrcSampleStyle& st, const QString& exampleText) {
  // busy_ turns away a call made while a draw is still in progress, and Canvas is left unchanged.
  if (busy_) return false;
  busy_ = true;
  TLyricLineStyle ls;
  QString line;
  bool draw = true, idle = false;
  if (!text.isEmpty() || gStyleTouched) {
    // A new text restarts the fade. Its first draw shows alpha 10, and 255 is reached on the 26th
    // draw.
    if (text != lastText_) {
      lastText_ = text;
      FadeAlpha = 0;
    }
    if (FadeAlpha < 255) FadeAlpha = std::min(FadeAlpha + 10, 255);
    line = text;
    ls.FontName = st.FontName;
    ls.FontSize = st.Size;
    ls.FontStyle = st.Style;
    ls.StrokeMode = st.ShadowMode;
    ls.StrokeWidth = 2 * st.Pixels;
    ls.FromColor = st.fColor;
    ls.ToColor = st.tColor;
    ls.ShadowColor = st.ShadowColor;
    ls.Direction = st.Direction;
    ls.AlphaValue = st.Alpha;
  } else if (idleDrawn_) {
    // The line that was shown has ended: the sample goes blank.
    draw = !lastText_.isEmpty();
    line.clear();
  } else {
    // The example line is painted only once, until ResetIdle clears idleDrawn_.
    idleDrawn_ = idle = true;
    line = exampleText;
    ls.FontName = st.FontName;
    ls.FontSize = 25;
    ls.StrokeWidth = 4;
    ls.FromColor = ls.ToColor = 0xFFFFFF;
    ls.ShadowColor = 0;
    ls.AlphaValue = 50;
  }
  if (draw) {
    ls.Position = 9;  // the sample is always centred
    // The idle example is shown whole: no line has started to fade in.
    ls.FadeIn = st.FadeIn && !idle;
    ls.FadeAlpha = FadeAlpha;
    // The canvas is restored from the clean background first, so the previous line never shows
    // through.
    Canvas = background_;
    QPainter p(&Canvas);
    DrawLyricLine(p, line, kWidth, kHeight, ls);
  }
  busy_ = false;
  return draw;
}

}  // namespace quill
