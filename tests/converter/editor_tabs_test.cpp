// The values behind the editor's audio, norm and subtitle tabs and its thumb
// marker, without a window.
#include <gtest/gtest.h>
#include <iconv.h>

#include <set>

#include "converter/core/SubtitleStyle.h"
#include "platform/base/codepage.h"

using namespace zentor;

// The track stores 256 per 100 %, so 384 shows as 150 % and 2560 as 1000 %.
TEST(EditorTabs, VolumePairSettlesOnAWholePercentage) {
  // Exact halves go away from zero: 32 is 12.5 %, 160 is 62.5 %.
  for (const auto& [track, text] : std::vector<std::pair<int, QString>>{
           {384, "150%"}, {32, "13%"}, {160, "63%"}, {96, "38%"}, {256, "100%"}, {0, "0%"}, {2560, "1000%"}})
    EXPECT_EQ(VolumePercentText(track), text) << track;
  // A number with or without a "%" is read back to the track. 13 % gives 13 * 256 / 100 = 33.28,
  // so 33. Text without a number gives the default 256.
  for (const auto& [text, track] : std::vector<std::pair<QString, int>>{
           {"150", 384}, {"150%", 384}, {"13%", 33}, {"", 256}, {"%", 256}, {"abc", 256}, {"0", 0}})
    EXPECT_EQ(VolumeTrackFromText(text), track) << text.toStdString();
  // A track value settles on the one its shown percentage reads back as. 257 shows 100 % and reads
  // back as 256, and 32 shows 13 % and reads back as 33. 384 already maps to a whole 150 %.
  EXPECT_EQ(SettledVolume(257), 256);
  EXPECT_EQ(SettledVolume(32), 33);
  EXPECT_EQ(SettledVolume(384), 384);
}

// The box index and the charset number convert both ways, and -1 marks anything outside the table.
TEST(EditorTabs, CharsetBoxAndItsTextEncodings) {
  const int big5 = SubtitleCharsetIndex(136);
  ASSERT_GE(big5, 0);
  EXPECT_STREQ(kSubtitleCharsets[big5].Text, "CHINESEBIG5");
  EXPECT_EQ(SubtitleCharsetNumber(big5), 136);
  EXPECT_EQ(SubtitleCharsetNumber(0), 100) << "AUTO comes first";
  // 99 is not a listed number, and an index equal to the count lies past the end.
  EXPECT_EQ(SubtitleCharsetIndex(99), -1);
  EXPECT_EQ(SubtitleCharsetNumber(kSubtitleCharsetCount), -1);
  std::set<int> numbers;
  std::set<std::string> texts;
  for (const TSubtitleCharset& c : kSubtitleCharsets) {
    numbers.insert(c.Number);
    texts.insert(c.Text);
    // Every set that names a code page has one the converter's iconv knows.
    const QString name = nv::CharsetEncodingName(c.Number);
    // The numbers 100, 1, 2 and 255 must give an empty encoding name. Every other entry's name
    // must open an iconv conversion to UTF-8.
    const bool systemOwn = c.Number == 100 || c.Number == 1 || c.Number == 2 || c.Number == 255;
    EXPECT_EQ(name.isEmpty(), systemOwn) << c.Text;
    if (name.isEmpty()) continue;
    iconv_t cd = iconv_open("UTF-8", name.toLatin1().constData());
    EXPECT_NE(cd, iconv_t(-1)) << c.Text << " " << name.toStdString();
    if (cd != iconv_t(-1)) iconv_close(cd);
  }
  // Twenty distinct numbers and twenty distinct texts mean no two entries repeat a value.
  EXPECT_EQ(numbers.size(), 20u);
  EXPECT_EQ(texts.size(), 20u);
}

TEST(EditorTabs, StyleFilesAspectsAndThumb) {
  // Only .srt (in any case) and .ssa files take a style; .ass, .sub and an empty path do not.
  for (const auto& [file, styled] : std::vector<std::pair<QString, bool>>{{"/s/a.srt", true},
                                                                          {"/s/a.SRT", true},
                                                                          {"/s/a.ssa", true},
                                                                          {"/s/a.ass", false},
                                                                          {"/s/a.sub", false},
                                                                          {"", false}})
    EXPECT_EQ(SubtitleTakesStyle(file), styled) << file.toStdString();
  // Index 0 and the out-of-range index 7 both give 0, meaning no ratio is forced.
  EXPECT_EQ(AspectRatioOfIndex(0), 0);
  EXPECT_NEAR(AspectRatioOfIndex(3), 1.85, 1e-9);
  EXPECT_NEAR(AspectRatioOfIndex(4), 2.35, 1e-9);
  EXPECT_EQ(AspectRatioOfIndex(7), 0);
  // Round(value / max * 459 + 3), halves to even; home when there is no range.
  for (const auto& [value, max, left] : std::vector<std::tuple<int, int, int>>{
           {0, 10, 3}, {10, 10, 462}, {5, 10, 232}, {1, 3, 156}, {0, 0, 3}, {4, 0, 3}})
    EXPECT_EQ(ThumbMarkerLeft(value, max), left) << value << "/" << max;
}
