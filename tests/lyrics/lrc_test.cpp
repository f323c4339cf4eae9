/*
 * Checks the LRC lyrics helpers: time tags and duration texts, expanding and sorting tagged lines,
 * building the timed lyric timeline with its offset, delay, clamping and empty end marker, reading
 * an item's lyrics file through SetLRC, and the one-line and two-line style property strings. Most
 * tests run a table of cases and tag each failure with its input, so a broken case names itself.
 * Every time value is in microseconds, from FormatLrcTimeTag through TMyRec's durations and
 * delays.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <limits>

#include "Quill/core/MyRec.h"
#include "Quill/lyrics/Lyrics.h"
#include "tests/lyrics/lyrics_fixtures.h"

using namespace quill;
using namespace lyrics_test;

namespace {

// One second in microseconds, the unit every time in these tests uses.
constexpr int64_t kSec = 1000000;

TEST(LrcTime, ParseLrcTime) {
  struct {
    const char* tag;
    int64_t us;
  } cases[] = {
      {"00:12.34", 12340000},   {"00:12.5", 12500000},
      {"00:12", 12000000},      {"01:02:03.456", 3723456000},
      {"00:12.3456", 12345000}, {"03:05.007", 185007000},
      {"ab:cd.ef", 0},          {"5", 500000},
      {"-1:00", -60 * kSec},    {"99999999999999999:00:00", std::numeric_limits<int64_t>::max()},
  };
  // Fraction digits are scaled by their count: "12.5" gives 12.5 s, while "12.3456" keeps only
  // milliseconds (12 345 000). An hour field is allowed, non-digits give 0, a bare "5" gives 500
  // 000, minutes may be negative, and an overflowing hour field saturates at the int64 maximum.
  for (const auto& c : cases) EXPECT_EQ(ParseLrcTime(QString::fromLatin1(c.tag)), c.us) << c.tag;
}

TEST(LrcTime, Texts) {
  EXPECT_EQ(FormatLrcTimeTag(3723456000), "[01:02:03.456]");
  EXPECT_EQ(FormatLrcTimeTag(5250000), "[00:05.250]");
  // The tag without its brackets, mid(1, 12) of "[01:02:03.456]", must parse back to the same
  // time.
  EXPECT_EQ(ParseLrcTime(FormatLrcTimeTag(3723456000).mid(1, 12)), 3723456000);

  struct {
    int kind;
    int64_t t;
    const char* text;
  } durations[] = {
      {0, 3723456000, "01:02:03"},     {1, 3723456000, "01 时 02 分 03 秒"},
      {1, 65400000, "01 分 05 秒"},    {1, 5250000, "05 秒"},
      {2, 3723456000, "01:02:03"},     {2, 65400000, "01:05"},
      {3, 3723456000, "01:02:03.456"}, {4, 65400000, ""},
  };
  // Kinds 0 and 2 give clock text, and kind 2 drops a zero hour (65.4 s becomes "01:05"). Kind 1
  // spells the units and leaves out zero leading ones, kind 3 adds milliseconds, and kind 4 gives
  // an empty string.
  for (const auto& d : durations) EXPECT_EQ(FormatDuration(d.kind, d.t), QString::fromUtf8(d.text)) << d.kind;

  // Seconds keep one decimal: 65.4 s gives "1 分 5.4 秒" and 5.25 s gives "5.2 秒". A negative time
  // shows as zero, and the int64 minimum shows as "N/A".
  EXPECT_EQ(FormatDurationText(65400000), "1 分 5.4 秒");
  EXPECT_EQ(FormatDurationText(3723400000), "1 时 2 分 3.4 秒");
  EXPECT_EQ(FormatDurationText(5250000), "5.2 秒");
  EXPECT_EQ(FormatDurationText(-7), "0.0 秒");
  EXPECT_EQ(FormatDurationText(std::numeric_limits<int64_t>::min()), "N/A");
  EXPECT_EQ(StripDuetPrefix("男:你好"), "你好");
}

TEST(LrcLines, ExpandAndSort) {
  struct {
    const char* line;
    QStringList out;
  } cases[] = {
      {"[00:12.34]Hello", {"[00:12.34]Hello"}},
      {"[00:01.00][00:05.00]Hi", {"[00:01.00]Hi", "[00:05.00]Hi"}},
      {"[00:01.00][ar:x]text", {"[00:01.00][ar:x]text"}},
      {"[ti:Song]", {}},
      {"[1:23.45]one-digit minute", {}},
      {"[-1:00]before the start", {}},
      {"no tag at all", {}},
      {"[00:02]", {"[00:02]"}},
  };
  // Each leading time tag yields its own copy of the line. A non-time tag after a time tag stays
  // in the text, and a tag with no text is kept. Metadata-only lines, one-digit minutes, negative
  // times and untagged lines add nothing.
  for (const auto& c : cases) {
    QStringList list;
    ExpandLrcTimeTags(QString::fromUtf8(c.line), list);
    EXPECT_EQ(list, c.out) << c.line;
  }

  // By time, not as text; lines of one time keep their order.
  QStringList lines = {"[00:12.34]b", "[00:12]a", "[01:00:00.000]e",
                       "[59:00.00]d", "[00:05]x", "[00:05.00]y"};
  // "[59:00.00]" (3540 s) must land before "[01:00:00.000]" (3600 s), though as text it sorts
  // after it. "[00:05]x" and "[00:05.00]y" hold equal times and keep their input order.
  SortLyricLines(lines);
  EXPECT_EQ(lines, QStringList({"[00:05]x", "[00:05.00]y", "[00:12]a", "[00:12.34]b", "[59:00.00]d",
                                "[01:00:00.000]e"}));
}

// One BuildLyricTimeline input with the expected times and texts, kept as parallel lists in
// microseconds.
struct TimelineCase {
  const char* name;
  QStringList lines;
  int64_t duration, delay;
  QVector<int64_t> times;
  QStringList texts;
};

TEST(LrcTimeline, OffsetDelayAndEndMarker) {
  const int64_t song = 180 * kSec;
  // The expected marker is an empty text 20 s after the last line: 100 s gives 120 s. If that
  // passes the end it moves to 1 s before the end, so 170 s in a 180 s song gives 179 s. It is
  // never earlier than the last kept line, so 9.5 s in a 10 s song stays at 9.5 s. "[offset:500]"
  // adds 500 000, and the delay adds to it: 1 s + 0.5 s + 2 s gives 3.5 s.
  const TimelineCase cases[] = {
      {"end 20 s after a line long before the end",
       {"[ti:Song]", "[00:01.00][00:05.00]Hi", "[01:40.00]last"},
       song,
       0,
       {1 * kSec, 5 * kSec, 100 * kSec, 120 * kSec},
       {"Hi", "Hi", "last", ""}},
      {"end 1 s before the music ends", {"[02:50.00]late"}, song, 0, {170 * kSec, 179 * kSec}, {"late", ""}},
      {"offset tag moves everything later",
       {"[offset:500]", " [00:01.00]a ", "[01:00.00]b"},
       song,
       0,
       {1500000, 60500000, 80500000},
       {"a", "b", ""}},
      {"delay adds to the offset",
       {"[offset:+500]", "[00:01.00]a"},
       song,
       2 * kSec,
       {3500000, 23500000},
       {"a", ""}},
      {"shifted before the start clamps to 0",
       {"[00:01.00]a", "[00:04.00]b"},
       song,
       -3 * kSec,
       {0, 1 * kSec, 21 * kSec},
       {"a", "b", ""}},
      {"lines at or after the end are dropped",
       {"[00:01.00]a", "[00:10.00]gone", "[00:11.00]gone too"},
       10 * kSec,
       0,
       {1 * kSec, 9 * kSec},
       {"a", ""}},
      {"end marker never before the last kept line",
       {"[00:09.50]a"},
       10 * kSec,
       0,
       {9500000, 9500000},
       {"a", ""}},
      {"huge offset saturates", {"[offset:9223372036854775807]", "[00:01.00]a"}, song, kSec, {}, {}},
      {"no time tags: no timeline", {"[ti:x]", "plain"}, song, 0, {}, {}},
  };
  for (const TimelineCase& c : cases) {
    const TLyricTimeline tl = BuildLyricTimeline(c.lines, c.duration, c.delay);
    // Adding a maximal offset saturates, so only the shape is checked: two entries, not negative,
    // in order.
    if (QString(c.name).startsWith("huge")) {
      ASSERT_EQ(tl.LyricCount(), 2) << c.name;
      EXPECT_GE(tl.LyricTimes[0], 0);
      EXPECT_LE(tl.LyricTimes[0], tl.LyricTimes[1]);
      continue;
    }
    EXPECT_EQ(tl.LyricTimes, c.times) << c.name;
    EXPECT_EQ(tl.LyricTexts, c.texts) << c.name;
    EXPECT_EQ(tl.LyricCount(), c.times.size());
  }
  // The lyrics dialog's variant: lines untrimmed, no shift on the end marker.
  const TLyricTimeline dialog = BuildLyricTimeline({"[00:01.00] a ", "[offset:1000]"}, song, 0, false, false);
  EXPECT_EQ(dialog.LyricTexts, QStringList({" a ", ""}));
  EXPECT_EQ(dialog.LyricTimes, QVector<int64_t>({2 * kSec, 21 * kSec}));
}

TEST(LrcTimeline, ManyTagsOnOneLongLineShareTheirText) {
  // 100,000 tags before 100,000 characters: one copy of the text per tag
  // would need 20 GB.
  QString line;
  for (int i = 0; i < 100000; ++i) line += FormatLrcTimeTag(int64_t(i) * 1000);
  line += QString(100000, u'x');
  // Tags step by 1000 µs, so tag 99999 sits at 99 999 000. The 100 000 tagged entries plus the end
  // marker make 100 001.
  const TLyricTimeline tl = BuildLyricTimeline({line}, 1000 * kSec, 0);
  ASSERT_EQ(tl.LyricCount(), 100001);
  EXPECT_EQ(tl.LyricTimes[99999], 99999000);
  EXPECT_EQ(tl.LyricTexts[99999].size(), 100000);
  EXPECT_TRUE(tl.LyricTexts.back().isEmpty());
}

TEST(LrcTimeline, SetLRCReadsTheItemsFile) {
  QTemporaryDir dir;
  // LC_ALL is fixed so that decoding the GBK file does not depend on the machine's locale.
  ScopedLocale c("C");
  const QString lrc = dir.filePath("song.LRC");
  ASSERT_TRUE(
      WriteBytes(lrc, Gbk("[ti:月亮]\r\n[offset:-500]\r\n[00:10.00]月亮代表我的心\r\n[00:20.00]你问我\r\n")));
  TMyRec item;
  item.LrcFileName = lrc;
  item.MusicDuration = 60 * kSec;
  item.LrcDelayTime = kSec;
  int64_t all = 5;
  // The -500 ms offset plus the item's 1 s delay gives +0.5 s: 10 s becomes 10.5 s, and the marker
  // is 20.5 s + 20 s. SetLRC adds the item's duration to the running total.
  TLyricTimeline tl = SetLRC(&item, false, &all);
  EXPECT_EQ(tl.LyricTexts, QStringList({"月亮代表我的心", "你问我", ""}));
  EXPECT_EQ(tl.LyricTimes, QVector<int64_t>({10500000, 20500000, 40500000}));
  EXPECT_EQ(all, 5 + 60 * kSec);

  // Another extension, an empty file, a missing file: no lines, the duration still counts.
  const QString txt = dir.filePath("song.lrc.txt"), empty = dir.filePath("empty.lrc");
  ASSERT_TRUE(WriteBytes(txt, "[00:01.00]a"));
  ASSERT_TRUE(WriteBytes(empty, ""));
  // Only the ".lrc" extension is read, and "song.LRC" shows case is ignored. Each of these gives
  // no lines but still adds the 60 s duration, while a null item below adds nothing.
  for (const QString& f : {txt, empty, dir.filePath("missing.lrc"), QString()}) {
    item.LrcFileName = f;
    all = 0;
    EXPECT_EQ(SetLRC(&item, false, &all).LyricCount(), 0) << f.toStdString();
    EXPECT_EQ(all, 60 * kSec);
  }
  all = 0;
  EXPECT_EQ(SetLRC(nullptr, false, &all).LyricCount(), 0);
  EXPECT_EQ(all, 0);

  TMyRec other = item;
  other.LrcFileName = lrc;
  other.LrcFrameWidth = "1280";
  // A lone item recorded at width "1280" needs no reset for "1280". A list holding it needs one
  // for "720".
  EXPECT_FALSE(NeetToResetLrc({&other}, "1280"));
  EXPECT_TRUE(NeetToResetLrc({&item, &other}, "720"));
}

TEST(LrcProperty, OneLineStrings) {
  TLrcStyle lrc;
  TKscStyle ksc;
  // A one-line string is "0-", the name, then '|'-separated Size, Style, Position, Shadow, fColor,
  // tColor, Direction, AlphaValue and FadeIn. Writing it back gives the same text.
  SetLrcProperty("0-Arial|40|1|0|3|255|128|0|100|1", lrc, ksc);
  EXPECT_EQ(lrc.Name, "Arial");
  EXPECT_EQ((std::vector<int>{lrc.Size, lrc.Style, lrc.Position, lrc.Shadow, lrc.fColor, lrc.tColor,
                              lrc.Direction, lrc.AlphaValue, lrc.FadeIn}),
            (std::vector<int>{40, 1, 0, 3, 255, 128, 0, 100, 1}));
  EXPECT_EQ(LrcPropertyString(lrc), "0-Arial|40|1|0|3|255|128|0|100|1");

  lrc.FadeIn = 0;
  SetLrcProperty("0-Arial|40|1|0|3|255|128|0|80", lrc, ksc);  // short form: FadeIn kept
  EXPECT_EQ(lrc.AlphaValue, 80);
  EXPECT_EQ(lrc.FadeIn, 0);

  // Name and Size take the new values. Style 1 and Position 0 remain from the previous string.
  SetLrcProperty("0-Tahoma|30|x|5", lrc, ksc);  // stops at the first field that is no number
  EXPECT_EQ(lrc.Name, "Tahoma");
  EXPECT_EQ(lrc.Size, 30);
  EXPECT_EQ(lrc.Style, 1);
  EXPECT_EQ(lrc.Position, 0);

  const TLrcStyle before = lrc;
  // An empty string and an "x-" prefix both leave the style unchanged.
  SetLrcProperty("", lrc, ksc);
  SetLrcProperty("x-Arial|1", lrc, ksc);
  EXPECT_EQ(LrcPropertyString(lrc), LrcPropertyString(before));
  EXPECT_EQ(KscPropertyString(ksc), KscPropertyString(TKscStyle()));  // one-line strings leave it alone
}

TEST(LrcProperty, TwoLineStrings) {
  TKscStyle full;
  full.Name = "Arial";
  int v = 1;
  // Every field a different value, so a field read into the wrong place shows.
  for (int* f : {&full.Size,
                 &full.Style,
                 &full.Shadow,
                 &full.AfterfColor,
                 &full.AftertColor,
                 &full.fColor,
                 &full.tColor,
                 &full.Direction,
                 &full.AlphaValue,
                 &full.ShadowColor,
                 &full.AfterShadowColor,
                 &full.ShadowMode,
                 &full.DblfColor,
                 &full.DbltColor,
                 &full.DblShadowColor,
                 &full.DblManAfterfColor,
                 &full.DblManAftertColor,
                 &full.DblManAfterShadowColor,
                 &full.DblWomenAfterfColor,
                 &full.DblWomenAftertColor,
                 &full.DblWomenAfterShadowColor,
                 &full.DblAllAfterfColor,
                 &full.DblAllAftertColor,
                 &full.DblAllAfterShadowColor})
    *f = v++;
  full.DblAllAfterShadowColor = -16777216;  // colours are signed decimals
  const QString s = KscPropertyString(full);
  // The first thirteen written fields follow the assignment order of the loop, Size through
  // DblfColor. The string ends with DblAllAftertColor (23) and the negative colour.
  EXPECT_TRUE(s.startsWith("1-Arial|1|2|3|4|5|6|7|8|9|10|11|12|13|")) << s.toStdString();
  EXPECT_TRUE(s.endsWith("|23|-16777216")) << s.toStdString();

  TLrcStyle lrc;
  TKscStyle ksc;
  SetLrcProperty(s, lrc, ksc);
  EXPECT_EQ(KscPropertyString(ksc), s);
  // A "1-" string fills only the TKscStyle; the TLrcStyle stays at its defaults.
  EXPECT_EQ(LrcPropertyString(lrc), LrcPropertyString(TLrcStyle()));

  // Cut after AlphaValue: the outline fields take the values of that time.
  SetLrcProperty("1-Arial|1|2|3|4|5|6|7|8|9", lrc, ksc);
  // ShadowColor, AfterShadowColor and ShadowMode are reset to 0, 0xFFFFFF and 0. They do not keep
  // the earlier 10, 11 and 12, while DblfColor keeps 13.
  EXPECT_EQ(ksc.AlphaValue, 9);
  EXPECT_EQ(ksc.ShadowColor, 0);
  EXPECT_EQ(ksc.AfterShadowColor, 0xFFFFFF);
  EXPECT_EQ(ksc.ShadowMode, 0);
  EXPECT_EQ(ksc.DblfColor, 13);  // the duet colours are not touched

  // Cut after ShadowMode: the duet colours take their defaults.
  SetLrcProperty("1-Arial|1|2|3|4|5|6|7|8|9|10|11|1", lrc, ksc);
  EXPECT_EQ(ksc.ShadowMode, 1);
  TKscStyle expected = TKscStyle();
  expected.Name = "Arial";
  // The expected style is TKscStyle defaults with the twelve given fields: 1 to 11, then
  // ShadowMode from the string's last "1".
  for (int i = 0; i < 12; ++i) {
    int* dst[] = {
        &expected.Size,        &expected.Style,       &expected.Shadow,           &expected.AfterfColor,
        &expected.AftertColor, &expected.fColor,      &expected.tColor,           &expected.Direction,
        &expected.AlphaValue,  &expected.ShadowColor, &expected.AfterShadowColor, &expected.ShadowMode};
    *dst[i] = i == 11 ? 1 : i + 1;
  }
  EXPECT_EQ(KscPropertyString(ksc), KscPropertyString(expected));
}

}  // namespace
