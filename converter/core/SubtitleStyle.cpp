/*
 * Window-free values behind the subtitle and other editor tabs: a charset table searched in both
 * directions, the style-capable extension test, the open-dialog filters, and the volume text/track
 * pair whose round trip SettledVolume returns.
 */
#include "converter/core/SubtitleStyle.h"

#include <QFileInfo>
#include <cmath>

#include "platform/base/numbers.h"

namespace zentor {

// clang-format off
const TSubtitleCharset kSubtitleCharsets[kSubtitleCharsetCount] = {
  {"AUTO", 100},     {"ANSI", 0},      {"DEFAULT", 1},   {"SYMBOL", 2},       {"SHIFTJIS", 128},
  {"HANGEUL", 129},  {"GB2312", 134},  {"CHINESEBIG5", 136}, {"OEM", 255},    {"JOHAB", 130},
  {"HEBREW", 177},   {"ARABIC", 178},  {"GREEK", 161},   {"TURKISH", 162},    {"VIETNAMESE", 163},
  {"THAI", 222},     {"EASTEUROPE", 238}, {"RUSSIAN", 204}, {"MAC", 77},      {"BALTIC", 186}};
// clang-format on

int SubtitleCharsetIndex(int number) {
  // Linear search; the first matching row wins.
  for (int i = 0; i < kSubtitleCharsetCount; ++i)
    if (kSubtitleCharsets[i].Number == number) return i;
  return -1;
}

int SubtitleCharsetNumber(int index) {
  return index >= 0 && index < kSubtitleCharsetCount ? kSubtitleCharsets[index].Number : -1;
}

bool SubtitleTakesStyle(const QString& file) {
  const QString ext = QFileInfo(file).suffix().toLower();
  return ext == u"srt" || ext == u"ssa";
}

QStringList SubtitleOpenFilters() {
  auto filter = [](const char* title, const QStringList& exts) {
    QStringList masks;
    for (const QString& e : exts) masks << "*." + e << "*." + e.toUpper();
    return QStringLiteral("%1 (%2)").arg(QLatin1String(title), masks.join(u' '));
  };
  return {filter("All supported Subtitle File", {"srt", "ssa", "ass", "sub"}),
          filter("srt Subtitle File", {"srt"}),
          filter("ssa Subtitle File", {"ssa"}),
          filter("ass Subtitle File", {"ass"}),
          filter("Sub Subtitle File", {"sub"}),
          QStringLiteral("All Files (*)")};
}

QString VolumePercentText(int trackValue) {
  // Exact halves (32 is 12.5 %) go away from zero, as the program's number
  // formatting does; printf would take them to the even neighbour.
  const double percent = trackValue * 100.0 / 256;
  // Example: track 32 gives 12.5 and floor(13.0) = 13, so "13%"; track -32 gives -12.5 and
  // ceil(-13.0) = -13.
  const int64_t whole = int64_t(percent < 0 ? std::ceil(percent - 0.5) : std::floor(percent + 0.5));
  return QStringLiteral("%1%").arg(whole);
}

int VolumeTrackFromText(const QString& text) {
  // Any '%' in the text makes the last character drop, so "50%" becomes "50"; a failed parse
  // counts as 100, which gives 256.
  const QString number = text.contains(u'%') ? text.left(text.size() - 1) : text;
  bool ok = false;
  int p = number.toInt(&ok);
  if (!ok) p = 100;
  // The 64-bit product cannot overflow, and division truncates, so 13 % gives 13*256/100 = 33;
  // SettledVolume(32) is therefore 33.
  return int(int64_t(p) * 256 / 100);
}

int SettledVolume(int trackValue) { return VolumeTrackFromText(VolumePercentText(trackValue)); }

double AspectRatioOfIndex(int index) {
  switch (index) {
    case 1: return 4.0 / 3.0;
    case 2: return 16.0 / 9.0;
    case 3: return 1.85;
    case 4: return 2.35;
    default: return 0;
  }
}

int ThumbMarkerLeft(int64_t value, int64_t sliderMax) {
  // With no range it returns home instead of dividing by zero; value 0 gives 3, and value equal to
  // sliderMax gives 462.
  if (sliderMax <= 0) return 3;
  return int(nv::BankersRound(double(value) / double(sliderMax) * 459 + 3));
}

}  // namespace zentor
