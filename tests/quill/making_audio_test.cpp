// The audio feed against fake decoders: every sample a decoder hands out
// carries its file's mark and its position, so the tests can tell which
// file plays, from where, and where silence was put in.
#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryFile>
#include <cstring>
#include <memory>

#include "Quill/core/Languages.h"
#include "Quill/making/AudioFeed.h"
#include "Quill/making/MakingPlan.h"

using namespace quill;

namespace {

constexpr int kBytesPerSecond = 44100 * 4;
constexpr int64_t kSecond = 1000000;

// A file of `frames` stereo frames; frame n of it holds Mark + n in both
// channels (never 0, so silence is told apart).
struct TFakeFile {
  int Mark = 1000;
  int Frames = 44100;
};

struct TFakeWorld {
  QMap<QString, TFakeFile> Files;
  int BlockBytes = 4608;
  int Rewinds = 0;
  int Opens = 0;
};

class TFakeSource : public TWaveSource {
 public:
  explicit TFakeSource(TFakeWorld* w) : w_(w) {}
  bool Open(const QString& file) override {
    ++w_->Opens;
    if (!w_->Files.contains(file)) {
      open_ = false;
      return false;
    }
    f_ = w_->Files.value(file);
    pos_ = 0;
    open_ = true;
    return true;
  }
  bool Decode(const uint8_t*& buffer, int& size) override {
    if (!open_ || pos_ >= f_.Frames) return false;
    const int frames = std::min(w_->BlockBytes / 4, f_.Frames - pos_);
    block_.resize(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) block_[2 * i] = block_[2 * i + 1] = int16_t(f_.Mark + pos_ + i);
    pos_ += frames;
    buffer = reinterpret_cast<const uint8_t*>(block_.data());
    size = frames * 4;
    return true;
  }
  bool Rewind() override {
    ++w_->Rewinds;
    pos_ = 0;
    return open_;
  }
  void Close() override { open_ = false; }
  QString LastError() const override { return open_ ? QString() : QStringLiteral("Invalid data found"); }

 private:
  TFakeWorld* w_;
  TFakeFile f_;
  int pos_ = 0;
  bool open_ = false;
  std::vector<int16_t> block_;
};

// One answer of the feed: the block's time and the first channel of its
// frames (empty when the feed answered 0 or -1).
struct TBlock {
  int64_t T = 0;
  int Result = 0;
  std::vector<int16_t> Left;
};

// Reads like the wave-input adapter does: the time stamp follows the bytes
// handed out. Stops at -1, at `until` µs, or after `maxBlocks`.
std::vector<TBlock> Drive(TAudioFeed& feed, int64_t until, int frameSize = 4096, int maxBlocks = 100000) {
  std::vector<TBlock> out;
  int64_t bytes = 0;
  std::vector<uint8_t> buf(static_cast<size_t>(frameSize));
  for (int i = 0; i < maxBlocks; ++i) {
    TBlock b;
    b.T = bytes * kSecond / kBytesPerSecond;
    if (b.T >= until) break;
    std::memset(buf.data(), 0x55, buf.size());
    b.Result = feed.ReadWaveData(buf.data(), b.T, frameSize);
    for (int k = 0; k + 3 < b.Result; k += 4) {
      int16_t v;
      std::memcpy(&v, buf.data() + k, 2);
      b.Left.push_back(v);
    }
    out.push_back(b);
    if (b.Result < 0) break;
    bytes += b.Result;
  }
  return out;
}

bool Silent(const TBlock& b) {
  return !b.Left.empty() && std::all_of(b.Left.begin(), b.Left.end(), [](int16_t v) { return v == 0; });
}

class AudioFeedTest : public ::testing::Test {
 protected:
  TFakeWorld world;
  TAudioFeedSetup setup;

  std::unique_ptr<TAudioFeed> Make() {
    auto feed = std::make_unique<TAudioFeed>(setup, [this] { return std::make_unique<TFakeSource>(&world); });
    EXPECT_TRUE(feed->Open()) << feed->Error().toStdString();
    return feed;
  }
};

TEST_F(AudioFeedTest, PauseIsSilentAndMusicResumesWithTheNextSample) {
  world.Files["a.mp3"] = {1000, 44100 * 30};
  setup.MusicFiles = {"a.mp3"};
  setup.TimeLength = setup.OutputDuration = 20 * kSecond;
  setup.Pauses = {{10 * kSecond, 13 * kSecond}};
  auto feed = Make();
  const auto blocks = Drive(*feed, 20 * kSecond);
  int16_t lastBefore = 0;
  int checkedAfter = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const TBlock& b = blocks[i];
    ASSERT_GT(b.Result, 0) << b.T;
    if (b.T >= 10 * kSecond && b.T <= 13 * kSecond) {
      EXPECT_TRUE(Silent(b)) << b.T;
    } else if (b.T < 10 * kSecond) {
      lastBefore = b.Left.back();
    } else if (checkedAfter++ == 0) {
      EXPECT_EQ(b.Left.front(), int16_t(lastBefore + 1)) << "the music resumes where it stopped";
    }
  }
  EXPECT_GT(checkedAfter, 0);
  // The end of the video ends the sound.
  EXPECT_EQ(Drive(*feed, 21 * kSecond, 4096, 1).size(), 1u);
  uint8_t buf[4096];
  EXPECT_EQ(feed->ReadWaveData(buf, 20 * kSecond, sizeof buf), -1);
}

TEST_F(AudioFeedTest, MusicListEndsOrLoops) {
  world.Files["a.mp3"] = {1000, 44100};
  world.Files["b.aac"] = {20000, 22050};
  setup.MusicFiles = {"a.mp3", "b.aac"};
  setup.TimeLength = setup.OutputDuration = 60 * kSecond;
  // A picture header of 2 s: silent, and the lyric clock counts from its end.
  setup.Album.Header.Enabled = true;
  setup.Album.Header.Kind = 0;
  setup.Album.Header.Duration = 2 * kSecond;
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    setup.LoopMusic = loop;
    std::vector<std::pair<int, int64_t>> changes;
    auto feed = Make();
    feed->OnMusicChanged = [&](int item, bool rewound) {
      EXPECT_FALSE(rewound);
      changes.push_back({item, feed->MusicStartTime()});
    };
    const auto blocks = Drive(*feed, 60 * kSecond);
    int64_t musicBytes = 0;
    std::vector<int16_t> firstOfFile;
    int16_t prev = 0;
    for (const TBlock& b : blocks) {
      if (b.T <= 2 * kSecond) {
        EXPECT_TRUE(Silent(b)) << b.T;
      }
      if (b.T <= 2 * kSecond || b.Result <= 0) continue;
      if (b.Left.front() != prev + 1) firstOfFile.push_back(b.Left.front());
      prev = b.Left.back();
      musicBytes += b.Result;
    }
    if (!loop) {
      EXPECT_EQ(blocks.back().Result, -1);
      EXPECT_EQ(musicBytes, (44100 + 22050) * 4);
      EXPECT_EQ(firstOfFile, (std::vector<int16_t>{1000, 20000}));
      ASSERT_EQ(changes.size(), 1u);
    } else {
      EXPECT_GT(blocks.back().Result, 0) << "looping music plays to the end of the video";
      ASSERT_GE(changes.size(), 3u);
      EXPECT_EQ(firstOfFile[2], 1000) << "the first file again";
      EXPECT_EQ(changes[1].first, 0);
    }
    // Each change moves the lyric clock to the time the new file starts,
    // counted from the header's end.
    int64_t start = 2 * kSecond + 1;
    for (size_t i = 0; i < changes.size(); ++i) {
      const int64_t fileBytes = (i % 2 == 0 ? 44100 : 22050) * 4;
      start += fileBytes * kSecond / kBytesPerSecond;
      EXPECT_NEAR(double(changes[i].second), double(start - 2 * kSecond), 30000.0) << i;
    }
  }
}

TEST_F(AudioFeedTest, SingleLoopingFileRewinds) {
  world.Files["a.mp3"] = {1000, 44100};
  setup.MusicFiles = {"a.mp3"};
  setup.LoopMusic = true;
  setup.TimeLength = setup.OutputDuration = 5 * kSecond;
  auto feed = Make();
  int rewound = 0;
  feed->OnMusicChanged = [&](int item, bool r) {
    EXPECT_EQ(item, 0);
    rewound += r;
  };
  const auto blocks = Drive(*feed, 5 * kSecond);
  int restarts = 0;
  for (size_t i = 1; i < blocks.size(); ++i)
    if (blocks[i].Left.front() == 1000) ++restarts;
  EXPECT_EQ(restarts, 4);
  EXPECT_EQ(rewound, 4);
  EXPECT_EQ(world.Rewinds, 4);
  EXPECT_NEAR(double(feed->MusicStartTime()), 4.0 * kSecond, 30000.0);
  setup.LoopMusic = false;
  auto once = Make();
  EXPECT_EQ(Drive(*once, 5 * kSecond).back().Result, -1);
}

TEST_F(AudioFeedTest, HeaderStartingTheMusic) {
  world.Files["a.mp3"] = {1000, 44100 * 10};
  world.Files["head.mp4"] = {-3000, 44100 * 10};
  setup.MusicFiles = {"a.mp3"};
  setup.TimeLength = setup.OutputDuration = 8 * kSecond;
  setup.Album.Header.Enabled = true;
  setup.Album.Header.Duration = 3 * kSecond;
  setup.Album.Header.StartsMusic = true;
  struct Case {
    int kind;
    int64_t musicFrom;
  };
  // A picture header takes no time of the music: it starts with the first
  // block. A video header is silent and the music starts after it.
  for (const Case c : {Case{0, 0}, Case{1, 3 * kSecond}}) {
    SCOPED_TRACE(c.kind);
    setup.Album.Header.Kind = c.kind;
    setup.Album.Header.File = "head.mp4";
    auto feed = Make();
    const auto blocks = Drive(*feed, 8 * kSecond);
    bool started = false;
    for (const TBlock& b : blocks) {
      ASSERT_GT(b.Result, 0);
      if (b.T <= c.musicFrom && c.musicFrom > 0) {
        EXPECT_TRUE(Silent(b)) << b.T;
      } else if (!started) {
        started = true;
        EXPECT_EQ(b.Left.front(), 1000) << b.T;
      }
    }
    EXPECT_TRUE(started);
  }
  // Without StartsMusic a video header plays its own sound; an unknown kind
  // is silent instead of answering nothing for ever.
  setup.Album.Header.StartsMusic = false;
  setup.Album.Header.Kind = 1;
  EXPECT_EQ(Drive(*Make(), kSecond, 4096, 1)[0].Left.front(), -3000);
  setup.Album.Header.Kind = 7;
  const auto unknown = Drive(*Make(), 4 * kSecond);
  EXPECT_TRUE(Silent(unknown.front()));
  EXPECT_FALSE(Silent(unknown.back())) << "the music after the header";
}

TEST_F(AudioFeedTest, WithoutMusicTheClipsPlayAndTheFeedNeverEnds) {
  world.Files["head.mp4"] = {-3000, 44100};  // 1 s of sound in a 2 s header
  world.BlockBytes = 10000;
  setup.TimeLength = setup.OutputDuration = 6 * kSecond;
  setup.Album.Header.Enabled = true;
  setup.Album.Header.Kind = 1;
  setup.Album.Header.File = "head.mp4";
  setup.Album.Header.Duration = 2 * kSecond;
  auto feed = Make();
  const auto blocks = Drive(*feed, 20 * kSecond, 16384);
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks.back().Result, 16384) << "still feeding long after the video";
  EXPECT_EQ(blocks.front().Left.front(), -3000);
  // A block larger than the decoder's remainder gets the remainder only.
  EXPECT_EQ(blocks.front().Result, 10000);
  EXPECT_EQ(blocks[1].Result, 10000);
  EXPECT_EQ(blocks[1].Left.front(), -3000 + 2500);
  for (const TBlock& b : blocks) {
    if (b.T > 2 * kSecond) {
      EXPECT_TRUE(Silent(b)) << b.T;
    }
  }
}

TEST_F(AudioFeedTest, MusicThatCannotBeReopenedIsReported) {
  LoadLanguage(QString());  // the box starts with [Dialog] Error, here its English default
  world.Files["a.mp3"] = {1000, 4410};
  setup.MusicFiles = {"a.mp3", "gone.mp3"};
  setup.LoopMusic = true;
  setup.TimeLength = setup.OutputDuration = 5 * kSecond;
  auto feed = Make();
  QString log, message;
  int reports = 0;
  feed->OnMusicError = [&](const QString& l, const QString& m) {
    ++reports;
    log = l;
    message = m;
  };
  const auto blocks = Drive(*feed, 5 * kSecond);
  EXPECT_EQ(blocks.back().Result, -1);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(log, "Invalid data found");
  EXPECT_EQ(message, "Error : Invalid data found");
  uint8_t buf[64];
  EXPECT_EQ(feed->ReadWaveData(buf, blocks.back().T, sizeof buf), -1);
  EXPECT_EQ(reports, 1);
  // A first file that cannot be opened refuses the set-up.
  setup.MusicFiles = {"gone.mp3"};
  TAudioFeed refused(setup, [this] { return std::make_unique<TFakeSource>(&world); });
  EXPECT_FALSE(refused.Open());
  EXPECT_TRUE(refused.Error().contains("gone.mp3"));
}

// A video slide that keeps its sound: its clip from its start in each of its
// windows, mixed with the music at the slide's two volumes (the 16-bit mixer
// scales each by volume * 128 / 100 of 128), alone where the slide pauses
// the music or there is none, silent when the clip cannot be opened.
TEST_F(AudioFeedTest, AKeptClipSoundPlaysInItsWindowsAtItsVolumes) {
  world.Files["song.mp3"] = {1000, 44100 * 30};
  world.Files["clip.mp4"] = {-9000, 44100 * 10};
  struct Case {
    const char* name;
    bool music, paused;
    QString clip;
    int volume, musicVolume;
  } cases[] = {
      {"mixed", true, false, "clip.mp4", 100, 50},
      {"quiet clip, music off", true, false, "clip.mp4", 50, 0},
      {"paused music", true, true, "clip.mp4", 80, 50},
      {"no music", false, false, "clip.mp4", 50, 50},
      {"clip gone", true, false, "gone.mp4", 100, 30},
  };
  const auto scaled = [](int v, int percent) { return v * (percent * 128 / 100) / 128; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setup = TAudioFeedSetup();
    setup.MusicFiles = c.music ? QStringList{"song.mp3"} : QStringList();
    setup.TimeLength = setup.OutputDuration = 8 * kSecond;
    // Two showings of the slide: 2..4 s and 5..6 s.
    for (const auto& [b, e] : {std::pair{2 * kSecond, 4 * kSecond}, std::pair{5 * kSecond, 6 * kSecond}}) {
      setup.ClipSounds.push_back({b, e, c.clip, c.volume, c.musicVolume});
      if (c.paused) setup.Pauses.push_back({b, e});
    }
    auto feed = Make();
    int64_t musicPos = 0, clipPos = -1;
    size_t window = 0;
    for (const TBlock& b : Drive(*feed, 7 * kSecond)) {
      ASSERT_GT(b.Result, 0) << b.T;
      const bool in =
          window < 2 && b.T >= setup.ClipSounds[window].Begin && b.T <= setup.ClipSounds[window].End;
      if (window < 2 && b.T > setup.ClipSounds[window].End) ++window, clipPos = -1;
      if (in && clipPos < 0) clipPos = 0;  // each showing from the clip's start
      const bool musicPlays = c.music && !(in && c.paused);
      for (size_t i = 0; i < b.Left.size(); ++i) {
        const int m = musicPlays ? int16_t(1000 + musicPos + int64_t(i)) : 0;
        const int k = in && c.clip == "clip.mp4" ? int16_t(-9000 + clipPos + int64_t(i)) : 0;
        const int want = in ? std::clamp(scaled(m, c.musicVolume) + scaled(k, c.volume), -32768, 32767) : m;
        ASSERT_EQ(b.Left[i], want) << b.T << " sample " << i;
      }
      if (musicPlays) musicPos += int64_t(b.Left.size());
      if (in) clipPos += int64_t(b.Left.size());
    }
  }
}

TEST(AudioFeedPauses, ClipSoundWindowsAreThoseOfVideoSlidesThatKeepTheirSound) {
  std::vector<TMyRec> slides(4);
  for (auto& s : slides) {
    s.PictureDelay = 2 * kSecond;
    s.TransitionDelay = kSecond;
    s.isVideo = s.hasAudio = s.keepAudio = true;
    s.Volume = 70;
    s.Volume0 = 20;
  }
  slides[0].isVideo = false;  // a picture
  slides[2].keepAudio = false;  // its sound left out in the dialog
  slides[3].ImageFileName = "clip.mp4";
  const auto w = ClipSoundWindows(slides, 2, 25, TAlbumClip());
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0].Begin, 3 * kSecond);
  EXPECT_EQ(w[0].End, 6 * kSecond - 1);
  EXPECT_EQ(w[1].Begin, 9 * kSecond);
  EXPECT_EQ(w[1].File, "clip.mp4");
  EXPECT_EQ(w[1].Volume, 70);
  EXPECT_EQ(w[1].MusicVolume, 20);
  EXPECT_EQ(w[3].Begin, 21 * kSecond);
}

TEST(AudioFeedPauses, WindowsFollowTheComposersFrames) {
  std::vector<TMyRec> slides(3);
  for (auto& s : slides) {
    s.PictureDelay = 3 * kSecond;
    s.TransitionDelay = kSecond;
  }
  slides[0].AudioPaused = slides[2].AudioPaused = true;
  TAlbumClip header;
  auto w = PauseWindows(slides, 2, 25, header);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0].Begin, 0);
  EXPECT_EQ(w[0].End, 4 * kSecond - 1);
  EXPECT_EQ(w[1].Begin, 8 * kSecond);
  EXPECT_EQ(w[2].Begin, 12 * kSecond);
  EXPECT_EQ(w[3].End, 24 * kSecond - 1);
  // With a header of 2 s the slides start with the frame after its last one.
  header.Enabled = true;
  header.Duration = 2 * kSecond;
  w = PauseWindows(slides, 1, 25, header);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].Begin, 2 * kSecond + 40000);
}

TEST(AudioFeedFiles, MusicFilesAreHeldOpenForTheRun) {
  TAudioFeed feed({}, nullptr);
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  const QString self = file.fileName();
  EXPECT_TRUE(feed.OpenAudioFiles({self, self}));
  EXPECT_EQ(feed.OpenFileCount(), 2);
  EXPECT_FALSE(feed.OpenAudioFiles({self, "/nonexistent/x.mp3"}));
  feed.CloseAudioFiles();
  EXPECT_EQ(feed.OpenFileCount(), 0);
}

}  // namespace
