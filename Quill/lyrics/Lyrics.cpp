/*
 * Converts lyric styles to and from their stored strings, parses and formats LRC time tags, and
 * turns LRC lines into a timeline of shown texts closed by an empty end marker. Time arithmetic
 * goes through 128-bit intermediates clamped to int64, so huge tags, offsets or delays saturate
 * instead of wrapping. SetLRC reads a file through the text loader and hands its lines to
 * BuildLyricTimeline. TLyricBoard holds the latest timeline and style behind one mutex, and each
 * timeline publish bumps a generation count that readers of a snapshot can compare.
 */
#include "Quill/lyrics/Lyrics.h"

#include <algorithm>
#include <limits>

#include "Quill/core/MyRec.h"
#include "Quill/lyrics/TextLoader.h"
#include "platform/base/codepage.h"
#include "platform/base/format.h"
#include "platform/base/paths.h"

namespace quill {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Saturates to the int64 range, so SatAdd(INT64_MAX, 1) stays INT64_MAX.
int64_t Clamp128(__int128 v) { return v > kMax ? kMax : v < kMin ? kMin : int64_t(v); }
int64_t SatAdd(int64_t a, int64_t b) { return Clamp128(__int128(a) + b); }

// A whole decimal number (optional sign, digits only); anything else is 0.
int64_t Num(const QString& s, bool* ok = nullptr) {
  bool good = false;
  const qlonglong v = s.toLongLong(&good, 10);
  // toLongLong accepts surrounding spaces, so this rejects " 5" and "5 "; "+5" and "-5" pass,
  // while "5.0" and "" give 0 with ok false.
  const bool plain = !s.isEmpty() && !s.at(0).isSpace() && !s.back().isSpace();
  if (ok) *ok = good && plain;
  return good && plain ? v : 0;
}

// One-line fields after the font name, in the order of the stored string.
int TLrcStyle::*const kLrcFields[] = {&TLrcStyle::Size,      &TLrcStyle::Style,      &TLrcStyle::Position,
                                      &TLrcStyle::Shadow,    &TLrcStyle::fColor,     &TLrcStyle::tColor,
                                      &TLrcStyle::Direction, &TLrcStyle::AlphaValue, &TLrcStyle::FadeIn};

// The order of this table is the order of the stored karaoke string: KscPropertyString writes
// every field in it and SetLrcProperty reads them back by position, so reordering changes what
// stored strings mean.
int TKscStyle::*const kKscFields[] = {
    &TKscStyle::Size,
    &TKscStyle::Style,
    &TKscStyle::Shadow,
    &TKscStyle::AfterfColor,
    &TKscStyle::AftertColor,
    &TKscStyle::fColor,
    &TKscStyle::tColor,
    &TKscStyle::Direction,
    &TKscStyle::AlphaValue,  // a string that ends here sets the three below to their old defaults
    &TKscStyle::ShadowColor,
    &TKscStyle::AfterShadowColor,
    &TKscStyle::ShadowMode,  // a string that ends here sets the duet colours to their defaults
    &TKscStyle::DblfColor,
    &TKscStyle::DbltColor,
    &TKscStyle::DblShadowColor,
    &TKscStyle::DblManAfterfColor,
    &TKscStyle::DblManAftertColor,
    &TKscStyle::DblManAfterShadowColor,
    &TKscStyle::DblWomenAfterfColor,
    &TKscStyle::DblWomenAftertColor,
    &TKscStyle::DblWomenAfterShadowColor,
    &TKscStyle::DblAllAfterfColor,
    &TKscStyle::DblAllAftertColor,
    &TKscStyle::DblAllAfterShadowColor,
};
// Field counts of the two older, shorter string layouts.
constexpr int kKscShortEnd = 9;  // after AlphaValue
constexpr int kKscMiddleEnd = 12;  // after ShadowMode

// Reads fields[0..] from parts[1..] until a part is not a number; answers how many were set.
template <typename Style, size_t N>
int ReadFields(const QStringList& parts, Style& style, int Style::*const (&fields)[N]) {
  int set = 0;
  // parts[0] is the font name, so field f comes from part f + 1; the loop ends at the table's end
  // or the string's end, whichever comes first.
  for (size_t f = 0; f < N && qsizetype(f + 1) < parts.size(); ++f) {
    bool ok = false;
    const int64_t v = Num(parts[qsizetype(f + 1)], &ok);
    // Stops at the first part that is not a number or lies outside int32, leaving that field and
    // all later ones untouched.
    if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) break;
    style.*fields[f] = int(v);
    ++set;
  }
  return set;
}

// The time of a tagged line ("[tag]text"): the text between "[" and the first "]".
int64_t TagTime(const QString& line) {
  // For "[01:02.50]x" the tag text is "01:02.50".
  const qsizetype close = line.indexOf(u']');
  return ParseLrcTime(line.mid(1, close - 1));
}

struct TTimeTag {
  qsizetype Pos, Len;  // the tag within its line, brackets included
  int64_t Time;
};

// The time tags at the start of line (those before the start dropped);
// *textStart is where the line's text begins after them.
QVector<TTimeTag> TimeTags(const QString& line, qsizetype* textStart) {
  QVector<TTimeTag> tags;
  qsizetype pos = 0, close;
  // Walks tags that follow one another: "[00:01][00:05]hi" gives two tags and textStart 14.
  while ((close = line.indexOf(u']', pos)) >= 0) {
    // A time tag has a number in its two characters after "[" ("[ti:" has not).
    bool isTime = false;
    // The scan ends at a character other than "[" or at a tag whose first two characters after "["
    // are not a number.
    if (line.at(pos) == u'[' && close - pos >= 2) Num(line.mid(pos + 1, 2), &isTime);
    if (!isTime) break;
    const int64_t t = ParseLrcTime(line.mid(pos + 1, close - pos - 1));
    // A tag with a negative time is left out of the result but still skipped over.
    if (t >= 0) tags.push_back({pos, close - pos + 1, t});
    pos = close + 1;
  }
  *textStart = pos;
  return tags;
}

}  // namespace

void SetLrcProperty(const QString& str, TLrcStyle& lrc, TKscStyle& ksc) {
  // The first character picks the layout: '0' is one-line and any other digit is karaoke; after
  // the two-character prefix, '|' separates the font name and then the numbers.
  if (str.isEmpty() || !str.at(0).isDigit()) return;
  const bool oneLine = str.at(0) == u'0';
  const QStringList parts = str.mid(2).split(u'|');
  if (oneLine) {
    lrc.Name = parts[0];
    ReadFields(parts, lrc, kLrcFields);
    return;
  }
  ksc.Name = parts[0];
  const int set = ReadFields(parts, ksc, kKscFields);
  const int numbers = int(parts.size()) - 1;
  // Defaults are filled only when every part parsed, so a damaged string keeps what it read and
  // nothing more.
  if (set != numbers) return;  // stopped at a field that is not a number
  // Older, shorter strings: what they lack takes the values of their time.
  if (set == kKscShortEnd) {
    ksc.ShadowColor = 0;
    ksc.AfterShadowColor = 0xFFFFFF;
    ksc.ShadowMode = 0;
  } else if (set == kKscMiddleEnd) {
    const TKscStyle d;
    for (int f = kKscMiddleEnd; f < int(std::size(kKscFields)); ++f) ksc.*kKscFields[f] = d.*kKscFields[f];
  }
}

QString LrcPropertyString(const TLrcStyle& l) {
  // Same field order as kLrcFields, so SetLrcProperty reads this back.
  return nv::Format(QStringLiteral("0-%s|%d|%d|%d|%d|%d|%d|%d|%d|%d"), l.Name, l.Size, l.Style, l.Position,
                    l.Shadow, l.fColor, l.tColor, l.Direction, l.AlphaValue, l.FadeIn);
}

QString KscPropertyString(const TKscStyle& k) {
  QString s = QStringLiteral("1-") + k.Name;
  for (int TKscStyle::*f : kKscFields) s += u'|' + QString::number(k.*f);
  return s;
}

int64_t ParseLrcTime(const QString& t) {
  QString main, fraction;
  // Splits at the first '.' into a main part and at most three fraction digits. Without a dot, a
  // text with ':' has fraction 0, and a bare number is read as the fraction: "5" gives 500 ms.
  const qsizetype dot = t.indexOf(u'.');
  if (dot >= 0) {
    main = t.left(dot);
    fraction = t.mid(dot + 1, 3);
  } else if (t.contains(u':')) {
    main = t;
    fraction = QStringLiteral("0");
  } else {
    main = QStringLiteral("00:00");
    fraction = t.left(3);
  }
  int64_t hours = 0;
  // Hours are read only when the main part is longer than six characters, e.g. "1:02:03".
  if (main.size() > 6) {
    const qsizetype c = main.indexOf(u':');
    if (c >= 0) {
      hours = Num(main.left(c));
      main.remove(0, c + 1);
    }
  }
  int64_t minutes = 0;
  const qsizetype c = main.indexOf(u':');
  if (c >= 0) {
    minutes = Num(main.left(c));
    main.remove(0, c + 1);
  }
  const int64_t seconds = Num(main);
  // One digit is tenths, two hundredths, three milliseconds.
  int64_t ms = Num(fraction);
  // Scales to milliseconds by digit count: "5" gives 500, "05" gives 50, "050" gives 50; "01:02.5"
  // totals 62500000 µs.
  for (qsizetype digits = fraction.size(); digits < 3; ++digits) ms *= 10;
  const __int128 total = ((__int128(hours) * 60 + minutes) * 60 + seconds) * 1000000 + __int128(ms) * 1000;
  return Clamp128(total);
}

void ExpandLrcTimeTags(const QString& line, QStringList& list) {
  qsizetype textStart = 0;
  const QVector<TTimeTag> tags = TimeTags(line, &textStart);
  const QString text = line.mid(textStart);
  // Each tag gets its own line with the shared text: "[00:01][00:05]hi" adds "[00:01]hi" and
  // "[00:05]hi".
  for (const TTimeTag& t : tags) list << line.mid(t.Pos, t.Len) + text;
}

void SortLyricLines(QStringList& list) {
  QVector<std::pair<int64_t, QString>> keyed;
  keyed.reserve(list.size());
  for (const QString& l : list) keyed.push_back({TagTime(l), l});
  // stable_sort keeps lines with equal times in their original order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (qsizetype i = 0; i < keyed.size(); ++i) list[i] = keyed[i].second;
}

QString FormatLrcTimeTag(int64_t t) {
  const int64_t hours = t / 3600000000LL;
  const int64_t minutes = t / 60000000LL % 60, seconds = t / 1000000 % 60, ms = t / 1000 % 1000;
  // From one hour up the hours are shown; below it the hours argument is not used in the text.
  if (hours > 0) return nv::Format(QStringLiteral("[%.2d:%.2d:%.2d.%.3d]"), hours, minutes, seconds, ms);
  return nv::Format(QStringLiteral("[%1:.2d:%2:.2d.%3:.3d]"), hours, minutes, seconds, ms);
}

QString FormatDuration(int kind, int64_t t) {
  const int64_t hours = t / 3600000000LL;
  const int64_t minutes = t / 60000000LL % 60, seconds = t / 1000000 % 60, ms = t / 1000 % 1000;
  // Kinds 0 and 3 always show hours, kind 1 leaves out leading zero units, kind 2 leaves out zero
  // hours, and any other kind gives an empty string.
  switch (kind) {
    case 0: return nv::Format(QStringLiteral("%.2d:%.2d:%.2d"), hours, minutes, seconds);
    case 1:
      if (hours > 0) return nv::Format(QStringLiteral("%.2d 时 %.2d 分 %.2d 秒"), hours, minutes, seconds);
      if (minutes > 0) return nv::Format(QStringLiteral("%1:.2d 分 %2:.2d 秒"), hours, minutes, seconds);
      return nv::Format(QStringLiteral("%2:.2d 秒"), hours, minutes, seconds);
    case 2:
      if (hours > 0) return nv::Format(QStringLiteral("%.2d:%.2d:%.2d"), hours, minutes, seconds);
      return nv::Format(QStringLiteral("%1:.2d:%2:.2d"), hours, minutes, seconds);
    case 3: return nv::Format(QStringLiteral("%.2d:%.2d:%.2d.%.3d"), hours, minutes, seconds, ms);
    default: return QString();
  }
}

QString FormatDurationText(int64_t t) {
  // INT64_MIN means no time and negatives count as 0; tenths are truncated, so 65400000 µs gives
  // 65 s and 4 tenths, "1 分 5.4 秒".
  if (t == kMin) return QStringLiteral("N/A");
  if (t < 0) t = 0;
  const int64_t s = t / 1000000, tenths = t % 1000000 * 10 / 1000000;
  if (s >= 3600)
    return nv::Format(QStringLiteral("%d 时 %d 分 %d.%.1d 秒"), s / 3600, s / 60 % 60, s % 60, tenths);
  if (s < 60) return nv::Format(QStringLiteral("%d.%.1d 秒"), s, tenths);
  return nv::Format(QStringLiteral("%d 分 %d.%.1d 秒"), s / 60, s % 60, tenths);
}

// Drops the first two characters, whatever they are.
QString StripDuetPrefix(const QString& line) { return line.mid(2); }

TLyricTimeline BuildLyricTimeline(const QStringList& lines, int64_t musicDuration, int64_t delay,
                                  bool trimLines, bool shiftEndMarker) {
  TLyricTimeline tl;
  int64_t offset = 0;
  for (const QString& l : lines) {
    // The last "[offset:" line wins; its value is taken as milliseconds, multiplied by 1000 and
    // added to the delay.
    if (!l.contains(QLatin1String("[offset:"))) continue;
    const qsizetype colon = l.indexOf(u':');
    const qsizetype close = l.indexOf(u']', colon);
    offset = Num(l.mid(colon + 1, close < 0 ? -1 : close - colon - 1).trimmed());
  }
  const int64_t shift = SatAdd(delay, Clamp128(__int128(offset) * 1000));

  // One entry per time tag; the entries of one line share its text, so a
  // line with many tags costs no more than one copy of its text.
  struct TEntry {
    int64_t Time;
    QString Text;
  };
  QVector<TEntry> tagged;
  for (const QString& l : lines) {
    const QString line = trimLines ? l.trimmed() : l;
    qsizetype textStart = 0;
    const QVector<TTimeTag> tags = TimeTags(line, &textStart);
    if (tags.isEmpty()) continue;
    const QString text = line.mid(textStart);
    for (const TTimeTag& t : tags) tagged.push_back({t.Time, text});
  }
  // Entries with equal times keep the order of the file.
  std::stable_sort(tagged.begin(), tagged.end(),
                   [](const TEntry& a, const TEntry& b) { return a.Time < b.Time; });

  // Shifted times cannot go below 0; the tag text keeps whole milliseconds.
  auto at = [](int64_t t) {
    // Shifted times below 0 become 0 and are cut to whole milliseconds, e.g. 1234567 gives
    // 1234000.
    t = std::max<int64_t>(t, 0);
    return t - t % 1000;
  };
  int64_t last = 0;
  for (const TEntry& e : tagged) {
    last = e.Time;
    // Tags at or past the music's end are skipped but still update last, so the end marker is
    // measured from the last tag overall.
    if (last >= musicDuration) continue;
    tl.LyricTimes << at(SatAdd(last, shift));
    tl.LyricTexts << e.Text;
  }
  if (!tagged.isEmpty()) {
    const int64_t endShift = shiftEndMarker ? shift : 0;
    // The end marker falls 20 s after the last tag when more than 20 s of music remain after it,
    // else 1 s before the music ends; it is shifted only when shiftEndMarker. With 180 s of music
    // and a last tag at 100 s it falls at 120 s.
    int64_t end = SatAdd(musicDuration, -last) > 20000000 ? SatAdd(SatAdd(last, 20000000), endShift)
                                                          : SatAdd(SatAdd(musicDuration, -1000000), endShift);
    // The end marker never cuts off the last line before it is shown.
    if (!tl.LyricTimes.isEmpty()) end = std::max(end, tl.LyricTimes.back());
    tl.LyricTimes << at(end);
    // The empty text marks where the shown lyrics stop.
    tl.LyricTexts << QString();
  }
  return tl;
}

bool ReadLyricLines(const QString& fileName, bool toSimplified, QStringList& lines, QString* error) {
  lines.clear();
  QByteArray loaded;
  // When loading fails, lines stay empty and the answer is false, with *error as the loader left
  // it.
  if (LoadTextAsUnicode(fileName, loaded, true, true, error) < 0) return false;
  QString text = LoadedText(loaded);
  if (toSimplified) text = nv::TraditionalToSimplified(text);
  lines = SplitTextLines(text);
  return true;
}

TLyricTimeline SetLRC(const TMyRec* item, bool toSimplified, int64_t* allAudioDuration, QString* error) {
  if (!item) return {};
  TLyricTimeline tl;
  // Only ".lrc" files, matched in any case, are read; any other name gives an empty timeline, but
  // the duration is still added.
  if (nv::ExtractFileExt(item->LrcFileName).toLower() == QLatin1String(".lrc")) {
    QStringList lines;
    if (ReadLyricLines(item->LrcFileName, toSimplified, lines, error))
      tl = BuildLyricTimeline(lines, item->MusicDuration, item->LrcDelayTime);
  }
  if (allAudioDuration) *allAudioDuration = SatAdd(*allAudioDuration, item->MusicDuration);
  return tl;
}

bool NeetToResetLrc(const QVector<const TMyRec*>& musicItems, const QString& outputWidthText) {
  return std::any_of(musicItems.begin(), musicItems.end(), [&](const TMyRec* r) {
    // An item without a lyric file never needs a reset; one whose recorded frame width differs
    // from the current output width does.
    return r && !r->LrcFileName.isEmpty() && r->LrcFrameWidth != outputWidthText;
  });
}

void TLyricBoard::Publish(const TLyricTimeline& timeline) {
  QMutexLocker g(&lock_);
  snapshot_.Timeline = timeline;
  // The generation changes with each timeline publish so a reader can tell a new timeline from the
  // one it holds; SetStyle leaves it as it is.
  ++snapshot_.Generation;
}

void TLyricBoard::Publish(const TLyricTimeline& timeline, int64_t musicStart) {
  QMutexLocker g(&lock_);
  snapshot_.Timeline = timeline;
  snapshot_.MusicStart = musicStart;
  ++snapshot_.Generation;
}

void TLyricBoard::SetStyle(const TLrcStyle& style) {
  QMutexLocker g(&lock_);
  snapshot_.Style = style;
}

TLyricBoard::TSnapshot TLyricBoard::Snapshot() const {
  QMutexLocker g(&lock_);
  // Returns a copy, so the caller reads it without holding the lock.
  return snapshot_;
}

}  // namespace quill
