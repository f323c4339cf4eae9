/*
 * Profile strings have the shape title||format&ext@size&vcodec&rate&acodec, with an optional
 * &level and a "+" with '&'-separated choice lists. ParseProfile splits them by consuming fields
 * left to right with Take. CheckProfile validates each field and each '|'-separated choice. The
 * remaining helpers read single fields, map codec names to encoder library names, and render a
 * ratio as a "w:h" text.
 */
#include "Quill/profiles/ProfileString.h"

#include <QRegularExpression>
#include <cmath>

namespace quill {

namespace {

// The text before `sep`, dropped from `s` together with `sep`; without
// `sep` the whole rest.
QString Take(QString& s, QLatin1String sep) {
  // Take on "a&b" with "&" returns "a" and leaves "b"; with no separator it returns everything and
  // leaves s empty.
  const qsizetype i = s.indexOf(sep);
  QString r;
  if (i < 0) {
    r = s;
    s.clear();
  } else {
    r = s.left(i);
    s.remove(0, i + sep.size());
  }
  return r;
}

bool IsName(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^[a-z0-9_]+$"));
  return re.match(s).hasMatch();
}

bool IsRate(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^[0-9]{1,4}(\\.[0-9]{1,4})?$"));
  // One to four digits with an optional fraction of up to four digits, and above zero, so "0" and
  // "0.0" fail.
  return re.match(s).hasMatch() && s.toDouble() > 0;
}

bool IsLevel(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^[0-9]{1,2}$"));
  return re.match(s).hasMatch();
}

}  // namespace

// "T||mp4&mp4@1280*720&h264&25&aac" gives format "mp4", ext "mp4", size "1280*720", vcodec "h264",
// rate "25" and acodec "aac".
TProfileFields ParseProfile(const QString& profile) {
  TProfileFields f;
  const qsizetype plus = profile.indexOf(QLatin1Char('+'));
  // Only the first '+' splits the fields from the choice lists.
  QString head = plus < 0 ? profile : profile.left(plus);
  f.Choices = plus < 0 ? QString() : profile.mid(plus + 1);
  f.Title = ProfileTitle(profile);
  // Drops the title and "||". Without "||", this consumes the whole head and every field stays
  // empty.
  Take(head, QLatin1String("||"));
  f.Format = Take(head, QLatin1String("&"));
  f.Ext = Take(head, QLatin1String("@"));
  f.Size = Take(head, QLatin1String("&"));
  f.VCodec = Take(head, QLatin1String("&"));
  f.Rate = Take(head, QLatin1String("&"));
  // An '&' still present after the rate means the audio codec is followed by a level.
  f.HasLevel = head.contains(QLatin1Char('&'));
  f.ACodec = f.HasLevel ? Take(head, QLatin1String("&")) : head;
  if (f.HasLevel) f.Level = head;
  QString c = f.Choices;
  // The choice lists come in the order size, video codec, rate and audio codec; the last takes the
  // rest.
  f.SizeList = Take(c, QLatin1String("&"));
  f.VCodecList = Take(c, QLatin1String("&"));
  f.RateList = Take(c, QLatin1String("&"));
  f.ACodecList = c;
  return f;
}

QString ProfileTitle(const QString& profile) {
  const qsizetype i = profile.indexOf(QLatin1String("||"));
  return i < 0 ? profile : profile.left(i);
}

QString ProfileSize(const QString& profile) {
  const qsizetype at = profile.indexOf(QLatin1Char('@'));
  if (at < 0) return {};
  QString s = profile.mid(at + 1);
  return Take(s, QLatin1String("&"));
}

QString GetOutputFileExt(const QString& profile) {
  QString s = profile;
  const qsizetype amp = s.indexOf(QLatin1Char('&'));
  // With no '&', amp is -1 and nothing is removed. The title is skipped because CheckProfile
  // rejects '&' in it.
  s.remove(0, amp + 1);
  return QLatin1Char('.') + Take(s, QLatin1String("@"));
}

QString MapVideoCodec(const QString& name) {
  const QString n = name.toLower();
  // Short names map to encoder library names; any other name is returned lower-cased.
  if (n == QLatin1String("xvid")) return QStringLiteral("libxvid");
  if (n == QLatin1String("h264")) return QStringLiteral("libx264");
  if (n == QLatin1String("h265")) return QStringLiteral("libx265");
  return n;
}

QString MapAudioCodec(const QString& name) {
  const QString n = name.toLower();
  if (n == QLatin1String("mp3")) return QStringLiteral("libmp3lame");
  if (n == QLatin1String("amr_nb")) return QStringLiteral("libopencore_amrnb");
  return n;
}

bool ParseFrameSize(const QString& size, int* w, int* h) {
  // Up to five digits each keeps the values in int range; a zero side is rejected below.
  static const QRegularExpression re(QStringLiteral("^([0-9]{1,5})\\*([0-9]{1,5})$"));
  const auto m = re.match(size);
  if (!m.hasMatch()) return false;
  const int W = m.captured(1).toInt(), H = m.captured(2).toInt();
  if (W <= 0 || H <= 0) return false;
  if (w) *w = W;
  if (h) *h = H;
  return true;
}

bool CheckProfile(const QString& profile, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (profile.isEmpty()) return fail(QStringLiteral("the profile is empty"));
  // Both "||" and '@' must be present, or the field split above would leave fields empty or
  // shifted.
  if (!profile.contains(QLatin1String("||")) || !profile.contains(QLatin1Char('@')))
    return fail(QStringLiteral("the profile has no format and size fields"));
  const TProfileFields f = ParseProfile(profile);
  auto bad = [&](const char* field, const QString& value) {
    return fail(QStringLiteral("bad %1 \"%2\"").arg(QLatin1String(field), value));
  };
  // '&', '@' and '+' in the title would shift the field split, so they are rejected.
  if (f.Title.isEmpty() || f.Title.contains(QRegularExpression(QStringLiteral("[&@+]"))))
    return bad("title", f.Title);
  if (!f.Format.isEmpty() && !IsName(f.Format.toLower())) return bad("format", f.Format);
  if (!IsName(f.Ext.toLower())) return bad("file extension", f.Ext);
  if (!f.Size.isEmpty() && !ParseFrameSize(f.Size, nullptr, nullptr)) return bad("frame size", f.Size);
  // Codecs are checked after mapping, so a mixed-case name such as "H264" passes.
  if (!IsName(MapVideoCodec(f.VCodec))) return bad("video codec", f.VCodec);
  if (!IsRate(f.Rate)) return bad("frame rate", f.Rate);
  if (!IsName(MapAudioCodec(f.ACodec))) return bad("audio codec", f.ACodec);
  if (f.HasLevel && !IsLevel(f.Level)) return bad("level", f.Level);
  // The offered values become current values when the user picks them.
  struct List {
    const char* field;
    const QString& items;
    bool (*ok)(const QString&);
  };
  // Each choice list is checked with the same rule as its current field; an empty list is skipped.
  const List lists[] = {
      {"frame size choice", f.SizeList, [](const QString& s) { return ParseFrameSize(s, nullptr, nullptr); }},
      {"video codec choice", f.VCodecList, [](const QString& s) { return IsName(MapVideoCodec(s)); }},
      {"frame rate choice", f.RateList, [](const QString& s) { return IsRate(s); }},
      {"audio codec choice", f.ACodecList, [](const QString& s) { return IsName(MapAudioCodec(s)); }}};
  for (const List& l : lists) {
    if (l.items.isEmpty()) continue;
    for (const QString& item : l.items.split(QLatin1Char('|')))
      if (!l.ok(item)) return bad(l.field, item);
  }
  return true;
}

QString AspectRatioText(int mode, double ratio) {
  // NaN and infinities give "-".
  if (!std::isfinite(ratio)) return QStringLiteral("-");
  QString text;
  // Whole ratios print directly, so 2.0 gives "2". The 1e15 bound keeps the qint64 cast in range.
  if (ratio == std::floor(ratio) && std::fabs(ratio) < 1e15) {
    text = QString::number(qint64(ratio));
  } else {
    // A ratio above 1 in magnitude is split into its whole part and a fraction below 1; the
    // fraction is approximated and the whole part folded back into the numerator.
    const bool big = std::fabs(ratio) > 1;
    const double whole = std::trunc(ratio);
    const double f = big ? std::fabs(ratio - whole) : ratio;
    const double tolerance = mode == 1 ? 0.01 : 0.001;
    // Walk the fractions num/den towards f until one is close enough.
    qint64 num = 0, den = 1;
    const int step = f < 0 ? -1 : 1;
    double approx = 0;
    // The numerator is raised while the approximation is short of f, and the denominator while it
    // overshoots. For 1.5, f 0.5 runs 0/1, 1/1, 1/2, giving num 1 and den 2, so "3:2".
    while (std::fabs(approx - f) > tolerance) {
      if (std::fabs(approx) > std::fabs(f)) ++den;
      else num += step;
      approx = double(num) / double(den);
    }
    if (big)
      text = QString::asprintf("%s%lld:%lld", whole < 0 ? "-" : "",
                               static_cast<long long>(den * qint64(std::fabs(whole)) + num),
                               static_cast<long long>(den));
    else text = QString::asprintf("%lld:%lld", static_cast<long long>(num), static_cast<long long>(den));
  }
  // Near-miss results are replaced by the named ratios they approximate, and "1" becomes "1:1".
  if (text == QLatin1String("262:175") || text == QLatin1String("227:151")) text = QStringLiteral("3:2");
  else if (text == QLatin1String("39:22") || text == QLatin1String("55:31")) text = QStringLiteral("16:9");
  else if (text == QLatin1String("1")) text = QStringLiteral("1:1");
  // In mode 1, any text longer than five characters becomes "-".
  if (mode == 1 && text.size() > 5) text = QStringLiteral("-");
  return text;
}

QString SizeAspectText(int mode, const QString& size) {
  int w = 0, h = 0;
  if (!ParseFrameSize(size, &w, &h)) return {};
  // ParseFrameSize has rejected a zero height, so the division is defined.
  return AspectRatioText(mode, double(w) / double(h));
}

}  // namespace quill
