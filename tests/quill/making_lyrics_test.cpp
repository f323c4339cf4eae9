// The lyric line of a making run as the output hook draws it: frames walked
// in order at 25 frames a second over a plain picture, the song handed over
// as the audio feed does.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Quill/making/LyricTrack.h"

using namespace quill;

namespace {

constexpr int64_t kFrame = 40000;  // µs, 25 frames a second
const QRgb kGround = qRgb(60, 70, 80);

QImage Blank() {
  QImage img(320, 240, QImage::Format_ARGB32);
  img.fill(kGround);
  return img;
}

// Pixels of rows [top, bottom) that are not the plain ground.
int Ink(const QImage& img, int top = 0, int bottom = 240) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != kGround;
  return n;
}

TLyricItem Item(const QStringList& lines, int64_t duration, const QString& style = {}) {
  return {BuildLyricTimeline(lines, duration, 0), style, duration};
}

// How far the picture is from the plain ground, summed over all pixels.
int64_t Strength(const QImage& img) {
  int64_t sum = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(kGround)) + std::abs(qGreen(p) - qGreen(kGround)) +
             std::abs(qBlue(p) - qBlue(kGround));
    }
  return sum;
}

struct Frame {
  bool drawn = false;
  QImage image;
};

// Draws the frame of output time pts as the hook does.
Frame At(TLyricTrack& track, int64_t pts, int64_t origin, bool inTrailer = false) {
  Frame f{false, Blank()};
  f.drawn = track.Draw(f.image, pts, origin, inTrailer);
  return f;
}

TEST(MakingLyrics, LinesFollowTheMusicClockAndFadeIn) {
  // The music starts after a header of 12 frames; lines at 1 s and 3 s of
  // the song, the end marker at 5 s (a 6 s song).
  const int64_t origin = 480000;
  TLyricTrack track;
  track.SetUp({Item({"[ti:Song]", "[00:01.00]First line", "[00:03.00]Other words"}, 6000000)}, TLrcStyle());
  ASSERT_TRUE(track.HasLines());
  std::vector<Frame> frames;
  for (int64_t pts = 0; pts < 6200000; pts += kFrame) frames.push_back(At(track, pts, origin));
  auto index = [&](int64_t songTime) { return size_t((songTime + origin) / kFrame); };

  // Nothing in the header, nor before the first line (its own frame included).
  for (size_t i = 0; i <= index(1000000); ++i) {
    EXPECT_FALSE(frames[i].drawn) << i;
    EXPECT_EQ(Ink(frames[i].image), 0) << i;
  }
  // The first line fades in over 26 frames, then stays.
  const size_t first = index(1000000) + 1;
  for (size_t i = first; i < first + 24; ++i) {
    ASSERT_TRUE(frames[i].drawn) << i;
    EXPECT_LT(Strength(frames[i].image), Strength(frames[i + 1].image)) << "fade rises at frame " << i;
  }
  EXPECT_EQ(frames[first + 25].image, frames[first + 26].image);
  // The bottom of the frame holds the line; the top stays plain.
  EXPECT_GT(Ink(frames[first + 20].image, 120, 240), 200);
  EXPECT_EQ(Ink(frames[first + 20].image, 0, 60), 0);

  // The frame whose clock reaches the next line draws nothing; the second
  // line then fades in as the first did, with other pixels.
  EXPECT_FALSE(frames[index(3000000)].drawn);
  const size_t second = index(3000000) + 1;
  for (size_t k : {size_t(0), size_t(10), size_t(20)}) {
    ASSERT_TRUE(frames[second + k].drawn);
    EXPECT_NE(frames[first + k].image, frames[second + k].image) << k;
  }
  // From the end marker on nothing is drawn.
  for (size_t i = index(5000000); i < frames.size(); ++i) EXPECT_FALSE(frames[i].drawn) << i;
}

TEST(MakingLyrics, NothingInTheTrailer) {
  TLyricTrack track;
  track.SetUp({Item({"[00:00.10]Line"}, 60000000)}, TLrcStyle());
  for (int64_t pts = 0; pts <= 1000000; pts += kFrame) At(track, pts, 0);
  EXPECT_TRUE(At(track, 1040000, 0).drawn);
  const Frame f = At(track, 1080000, 0, true);
  EXPECT_FALSE(f.drawn);
  EXPECT_EQ(Ink(f.image), 0);
}

TEST(MakingLyrics, NextSongTakesOverWhenItsMusicStarts) {
  // Song 2 draws at the top (position 6) with its own style string.
  TLyricTrack track;
  track.SetUp({Item({"[00:00.20]One", "[00:03.00]Two"}, 5000000),
               Item({"[00:00.20]Second song"}, 5000000, "0-Sans|30|0|6|2|255|128|0|100|0")},
              TLrcStyle());
  int64_t pts = 0;
  for (; pts < 2000000; pts += kFrame) At(track, pts, 0);
  // The sound reaches song 2 (starting at 2.5 s) before the pictures do.
  track.MusicChanged(1, false, 2500000);
  EXPECT_EQ(track.AllAudioDuration(), 10000000);
  for (; pts < 2500000; pts += kFrame) {
    const Frame f = At(track, pts, 0);
    EXPECT_TRUE(f.drawn) << "song 1 still plays at " << pts;
    EXPECT_EQ(Ink(f.image, 0, 100), 0);
  }
  for (; pts <= 2700000; pts += kFrame) EXPECT_FALSE(At(track, pts, 0).drawn) << pts;
  const Frame top = At(track, pts, 0);
  ASSERT_TRUE(top.drawn);
  EXPECT_GT(Ink(top.image, 0, 100), 100);
  EXPECT_EQ(Ink(top.image, 140, 240), 0);
  // Without fade-in the line is at full strength at once.
  EXPECT_EQ(top.image, At(track, pts + kFrame, 0).image);

  // Played again from its start: back to its first line.
  track.MusicChanged(1, true, 6000000);
  EXPECT_EQ(track.AllAudioDuration(), 10000000);
  for (pts = 6000000; pts <= 6200000; pts += kFrame) EXPECT_FALSE(At(track, pts, 0).drawn) << pts;
  EXPECT_TRUE(At(track, pts, 0).drawn);
}

TEST(MakingLyrics, LinesLateInALongSongAreDrawn) {
  const int64_t late = 40LL * 60 * 1000000;  // 40 minutes
  TLyricTrack track;
  track.SetUp({Item({"[40:00.00]Late line"}, late + 60000000)}, TLrcStyle());
  EXPECT_FALSE(At(track, late, 0).drawn);
  EXPECT_TRUE(At(track, late + kFrame, 0).drawn);
}

TEST(MakingLyrics, UnreadableLyricFileIsReportedAndLeavesTheSongWithout) {
  QTemporaryDir dir;
  TMyRec missing, none;
  missing.LrcFileName = dir.filePath("gone.lrc");
  missing.MusicDuration = 1000000;
  none.MusicDuration = 2000000;
  QStringList reports;
  const std::vector<TLyricItem> items = ReadLyricItems({missing, none}, false, &reports);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Timeline.LyricCount(), 0);
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].contains("gone.lrc")) << reports[0].toStdString();
  TLyricTrack track;
  track.SetUp(items, TLrcStyle());
  EXPECT_FALSE(track.HasLines());
  EXPECT_EQ(track.AllAudioDuration(), 1000000);
}

}  // namespace
