#include <QFile>
#include <QScopeGuard>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/media/audioplayer.h"
#include "platform/media/decoder.h"
#include "platform/media/player.h"
#include "platform/media/player_view.h"
#include "platform/script/script.h"
#include "tests/media/encoder_support_test.h"

using nv::TFFPlayer;

namespace {

// Every event of a player, in order, as short texts.
struct TEventLog {
  QStringList Events;
  int Count(const QString& e) const { return int(Events.count(e)); }
  explicit TEventLog(TFFPlayer& p) {
    QObject::connect(&p, &TFFPlayer::FileOpen, [this](qint64, int, int) { Events << "open"; });
    QObject::connect(&p, &TFFPlayer::PositionChanged, [this](qint64) {
      if (Events.isEmpty() || Events.last() != "pos") Events << "pos";
    });
    QObject::connect(&p, &TFFPlayer::StateChanged, [this](int s) { Events << QString("state%1").arg(s); });
    QObject::connect(&p, &TFFPlayer::OpenFailed, [this](const QString&) { Events << "failed"; });
  }
};

// Times of the pictures the video hook saw.
struct TSeen {
  std::mutex M;
  std::vector<int64_t> Pts;
  void Add(int64_t p) {
    std::lock_guard<std::mutex> g(M);
    Pts.push_back(p);
  }
  size_t Size() {
    std::lock_guard<std::mutex> g(M);
    return Pts.size();
  }
  int64_t Last() {
    std::lock_guard<std::mutex> g(M);
    return Pts.empty() ? -1 : Pts.back();
  }
};

// Holds a player's worker inside a hook (Pass) until the test lets it go
// (Open). Declare it before the player, so that it outlives the worker, and
// let it go with a guard declared after the player, so that a test ending
// early does not leave the player joining a worker that waits here.
class TGate {
 public:
  void Pass() {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return open_; });
  }
  void Open() {
    {
      std::lock_guard<std::mutex> g(m_);
      open_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

bool Gray(const QImage& img) {
  for (int y = 0; y < img.height(); y += 7)
    for (int x = 0; x < img.width(); x += 7) {
      const QRgb c = img.pixel(x, y);
      if (std::abs(qRed(c) - qGreen(c)) > 6 || std::abs(qGreen(c) - qBlue(c)) > 6) return false;
    }
  return true;
}

// Mean difference of the grey levels of `a` and of `b` from row `top` on.
double Difference(const QImage& a, const QImage& b, int top) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < a.height() && y + top < b.height(); y += 3)
    for (int x = 0; x < a.width() && x < b.width(); x += 3, ++n)
      sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y + top)));
  return n ? sum / n : 255;
}

class Player : public enctest::ClipSuite {
 protected:
  static void SetUpTestSuite() {
    ClipSuite::SetUpTestSuite();
    longSrc = enctest::MakeClip(dir->path(), "long_src.mp4", 160, 120, 8.0);
  }
  // Like src, for tests that act while it plays: long enough that no delay
  // of a busy machine lets it reach its end first.
  static inline QString longSrc;
};

}  // namespace

TEST_F(Player, EventsComeInOrderAndTheEndOnceThenStandsPausedAtTheStart) {
  const QString clip = enctest::MakeClip(dir->path(), "short.mp4", 160, 120, 0.6);
  TFFPlayer p;
  nv::TPlayerView view;
  view.resize(320, 240);
  TEventLog log(p);
  QList<qint64> positions;
  QObject::connect(&p, &TFFPlayer::PositionChanged, [&](qint64 us) { positions << us; });
  qint64 duration = 0;
  QSize size;
  QObject::connect(&p, &TFFPlayer::FileOpen, [&](qint64 d, int w, int h) {
    duration = d;
    size = QSize(w, h);
  });
  ASSERT_TRUE(p.TryOpen(clip, &view));
  ASSERT_TRUE(enctest::WaitFor([&] { return log.Count("state5") == 1; }, 20000))
      << log.Events.join(' ').toStdString();
  EXPECT_EQ(log.Events.mid(0, 3), (QStringList{"open", "state0", "pos"}));
  EXPECT_NEAR(double(duration), 600000, 80000);
  EXPECT_EQ(size, QSize(160, 120));
  EXPECT_EQ(p.DisplayRect(), QRect(0, 0, 320, 240));
  EXPECT_FALSE(p.CurrentFrame().isNull());
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));

  // What a window does at the end: back to the start, paused there.
  p.Seek(0, TFFPlayer::sfBackward | TFFPlayer::sfAnyFrame);
  p.TogglePause();
  EXPECT_EQ(p.State(), TFFPlayer::psPause);
  enctest::Wait(300);
  EXPECT_EQ(p.Position(), 0);
  EXPECT_EQ(log.Count("state5"), 1);
  // Play goes from the start to a second end.
  p.TogglePause();
  EXPECT_EQ(p.State(), TFFPlayer::psResume);
  ASSERT_TRUE(enctest::WaitFor([&] { return log.Count("state5") == 2; }, 20000));
  p.Stop(true);
  EXPECT_EQ(log.Events.last(), "state4");
  EXPECT_EQ(log.Count("state5"), 2);
}

TEST_F(Player, PausesResumesStepsAndSeeksBackToAnyFrame) {
  TSeen seen;
  TFFPlayer p;
  p.OnVideoHook([&](QImage&, int64_t pts) { seen.Add(pts); });
  p.SetVideoHook(true);
  TEventLog log(p);
  ASSERT_TRUE(p.TryOpen(longSrc, nullptr));
  ASSERT_TRUE(enctest::WaitFor([&] { return p.Position() >= 1200000; }, 20000));
  p.Pause();
  const int64_t at = p.Position();
  enctest::Wait(200);
  EXPECT_EQ(p.Position(), at);

  // Backward to a frame between key frames: that very picture is shown,
  // after any still on its way from before the pause.
  const size_t before = seen.Size();
  p.Seek(440000, TFFPlayer::sfBackward | TFFPlayer::sfAnyFrame);
  ASSERT_TRUE(enctest::WaitFor([&] { return seen.Size() > before && seen.Last() == 440000; }, 20000))
      << seen.Last();
  EXPECT_EQ(p.Position(), 440000);
  EXPECT_EQ(p.State(), TFFPlayer::psPause);

  p.StepFrame();
  ASSERT_TRUE(enctest::WaitFor([&] { return p.State() == TFFPlayer::psStep; }, 5000));
  EXPECT_EQ(seen.Last(), 480000);

  // Played on, the pictures go on from there.
  p.TogglePause();
  EXPECT_EQ(p.State(), TFFPlayer::psResume);
  EXPECT_TRUE(enctest::WaitFor([&] { return seen.Last() > 480000; }, 20000));
}

TEST_F(Player, ALiveHueCommandChangesTheNextPictures) {
  // Declared before the player: its threads write into what the hooks name
  // until the player is gone.
  TSeen seen;
  TFFPlayer p;
  p.VideoFilters = "hue=b=0:s=1:H=0";
  p.OnVideoHook([&](QImage&, int64_t pts) { seen.Add(pts); });
  p.SetVideoHook(true);
  ASSERT_TRUE(p.TryOpen(longSrc, nullptr));
  ASSERT_TRUE(
      enctest::WaitFor([&] { return p.State() == TFFPlayer::psPlay && !p.CurrentFrame().isNull(); }, 20000));
  EXPECT_FALSE(Gray(p.CurrentFrame()));

  EXPECT_FALSE(p.SendVideoFilterCommand("nosuchfilter", "s", "0"));
  ASSERT_TRUE(p.SendVideoFilterCommand("hue", "s", "0"));
  const size_t sent = seen.Size();
  // A picture or two may already have passed the chain.
  ASSERT_TRUE(enctest::WaitFor([&] { return seen.Size() > sent + 3; }, 20000));
  EXPECT_TRUE(Gray(p.CurrentFrame()));
}

TEST_F(Player, EachHookSeesItsFormatAndMayChangeThePicture) {
  std::atomic<int> frames{0}, videos{0}, audios{0}, badAudio{0};
  std::atomic<bool> badFrame{false}, badVideo{false};
  TFFPlayer p;
  p.OnFrameHook([&](nv::TPlanarPicture& pic, int64_t) {
    if (pic.Width != 160 || pic.Height != 120 || !pic.Data[1] || !pic.Data[2] || pic.Linesize[0] < 160 ||
        pic.Linesize[1] < 80)
      badFrame = true;
    for (int y = 0; y < pic.Height; ++y) memset(pic.Data[0] + y * pic.Linesize[0], 235, pic.Width);
    for (int i = 1; i < 3; ++i)
      for (int y = 0; y < pic.Height / 2; ++y) memset(pic.Data[i] + y * pic.Linesize[i], 128, pic.Width / 2);
    ++frames;
  });
  p.OnVideoHook([&](QImage& bmp, int64_t) {
    if (bmp.format() != QImage::Format_RGB32 || bmp.size() != QSize(160, 120)) badVideo = true;
    ++videos;
  });
  p.OnAudioHook([&](int64_t, int16_t* s, int size, int rate, int channels) {
    if (!s || rate != 44100 || channels != 2 || size % 4 != 0) ++badAudio;
    ++audios;
  });
  p.SetFrameHook(true);
  p.SetVideoHook(true);
  p.SetAudioHook(true);
  ASSERT_TRUE(p.TryOpen(longSrc, nullptr));
  ASSERT_TRUE(enctest::WaitFor([&] { return frames > 5 && videos > 5 && audios > 5; }, 20000));
  EXPECT_FALSE(badFrame);
  EXPECT_FALSE(badVideo);
  EXPECT_EQ(badAudio, 0);
  // The frame hook painted everything white.
  EXPECT_GT(qGray(p.CurrentFrame().pixel(80, 60)), 240);
  EXPECT_GT(qGray(p.CurrentFrame().pixel(3, 3)), 240);
}

TEST_F(Player, TwoPlayersAndAnAudioPlayerSoundAtOnce) {
  std::atomic<int> soundA{0}, soundB{0};
  TFFPlayer a, b;
  a.OnAudioHook([&](int64_t, int16_t*, int, int, int) { ++soundA; });
  b.OnAudioHook([&](int64_t, int16_t*, int, int, int) { ++soundB; });
  a.SetAudioHook(true);
  b.SetAudioHook(true);
  b.SetMute(true);
  nv::TAudioPlayer tone;
  ASSERT_TRUE(a.TryOpen(longSrc, nullptr));
  ASSERT_TRUE(b.TryOpen(longSrc, nullptr));
  ASSERT_TRUE(tone.Open(src)) << tone.LastErrMsg().toStdString();
  EXPECT_FALSE(tone.Silent());
  ASSERT_TRUE(enctest::WaitFor(
      [&] { return a.Position() > 800000 && b.Position() > 800000 && tone.Position() > 800000; }, 20000));
  // Each one's sound was decoded for the device and taken by it.
  EXPECT_GT(soundA, 20);
  EXPECT_GT(soundB, 20);
  tone.Stop();
  a.Stop();
  EXPECT_EQ(b.State(), TFFPlayer::psPlay);
}

TEST_F(Player, StopWhilePlayingReturnsWithTheStopEvent) {
  TFFPlayer p;
  nv::TPlayerView view;
  TEventLog log(p);
  ASSERT_TRUE(p.TryOpen(longSrc, &view));
  ASSERT_TRUE(enctest::WaitFor([&] { return p.Position() > 300000; }, 20000));
  p.Stop(true);
  EXPECT_EQ(log.Events.last(), "state4");
  EXPECT_FALSE(p.Opened());
  EXPECT_TRUE(p.CurrentFrame().isNull());
  EXPECT_EQ(p.Position(), 0);
  // Nothing of the closed file arrives afterwards.
  const QStringList after = log.Events;
  enctest::Wait(200);
  EXPECT_EQ(log.Events, after);
  // And the player opens again.
  ASSERT_TRUE(p.TryOpen(longSrc, &view));
  ASSERT_TRUE(enctest::WaitFor([&] { return p.State() == TFFPlayer::psPlay; }, 20000));
}

TEST_F(Player, ADamagedFileGivesOpenFailed) {
  QFile whole(src);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  const struct {
    const char* name;
    QByteArray content;
  } cases[] = {
      {"noise.mp4", QByteArray(50000, '\x5a')},
      {"cut.mp4", bytes.left(bytes.size() / 3)},
      {"empty.avi", QByteArray()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile f(Out(c.name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.content);
    f.close();
    TFFPlayer p;
    TEventLog log(p);
    QString message;
    QObject::connect(&p, &TFFPlayer::OpenFailed, [&](const QString& m) { message = m; });
    ASSERT_TRUE(p.TryOpen(f.fileName(), nullptr));
    ASSERT_TRUE(enctest::WaitFor([&] { return !log.Events.isEmpty(); }, 20000));
    EXPECT_EQ(log.Events, QStringList{"failed"});
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(p.Opened());
  }
}

TEST_F(Player, SoundOnlyPlaysToItsEndWithoutPictures) {
  const QString clip = enctest::MakeClip(dir->path(), "sound.mp4", 160, 120, 0.8);
  std::atomic<int> sound{0};
  TFFPlayer p;
  p.DisableVideo = true;
  p.OnAudioHook([&](int64_t, int16_t*, int, int, int) { ++sound; });
  p.SetAudioHook(true);
  TEventLog log(p);
  QSize size(-1, -1);
  QObject::connect(&p, &TFFPlayer::FileOpen, [&](qint64, int w, int h) { size = QSize(w, h); });
  ASSERT_TRUE(p.TryOpen(clip, nullptr));
  ASSERT_TRUE(enctest::WaitFor([&] { return log.Count("state5") == 1; }, 20000))
      << log.Events.join(' ').toStdString();
  EXPECT_EQ(size, QSize(0, 0));
  EXPECT_TRUE(p.CurrentFrame().isNull());
  EXPECT_GT(sound, 10);
  // The end came after the sound was played, not at once.
  EXPECT_GE(p.Position(), 700000);
  enctest::Wait(200);
  EXPECT_EQ(log.Count("state5"), 1);
}

TEST_F(Player, AScriptPlaysForItsClipsLengthAndSeeksBothWays) {
  // A script opens as its graph, which neither knows its length nor seeks by
  // itself: the player still has the clip's length, and a seek forward or
  // back shows the clip's picture of that time.
  const QString avs = Out("preview.avs");
  QFile f(avs);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("clip=DirectShowSource(" + nv::ScriptStringLiteral(src) +
           ",fps=25.000,convertfps=true)\nreturn clip.AddBorders(0,4,0,4)\n")
              .toUtf8());
  f.close();
  std::mutex m;
  QImage picture;
  TSeen seen;
  // The worker waits at its first picture after the opening's until the
  // player is paused: however slow the machine, the clip cannot reach its
  // end (which only the worker tells) before the pause.
  TGate paused;
  TFFPlayer p;
  const auto letGo = qScopeGuard([&] { paused.Open(); });
  p.OnVideoHook([&](QImage& bmp, int64_t pts) {
    {
      std::lock_guard<std::mutex> g(m);
      picture = bmp.copy();
    }
    seen.Add(pts);
    if (seen.Size() > 1) paused.Pass();
  });
  p.SetVideoHook(true);
  TEventLog log(p);
  qint64 duration = -2;
  QObject::connect(&p, &TFFPlayer::FileOpen, [&](qint64 d, int, int) { duration = d; });
  ASSERT_TRUE(p.TryOpen(avs, nullptr));
  ASSERT_TRUE(enctest::WaitFor([&] { return p.State() == TFFPlayer::psPlay; }, 60000))
      << log.Events.join(' ').toStdString();
  p.Pause();
  paused.Open();
  nv::TFFDecoder file;
  ASSERT_TRUE(file.LoadFile(src));
  EXPECT_NEAR(double(duration), double(file.Duration()), 1000);
  EXPECT_NEAR(double(duration), 2000000, 50000);

  for (const int64_t at : {1200000, 1560000, 440000}) {  // forward, on, then back
    SCOPED_TRACE(at);
    const size_t before = seen.Size();
    p.Seek(at, TFFPlayer::sfBackward | TFFPlayer::sfAnyFrame);
    // The picture of the seek comes after any still on its way from before
    // (a script reads its way there, from its start when it lies behind:
    // slow on a busy machine).
    ASSERT_TRUE(enctest::WaitFor([&] { return seen.Size() > before && seen.Last() == at; }, 60000))
        << seen.Last();
    EXPECT_EQ(p.Position(), at);
    EXPECT_EQ(p.State(), TFFPlayer::psPause);
    QImage same, other;
    ASSERT_TRUE(file.Seek(at) && file.Decode() && file.CopyToBitmap(same));
    ASSERT_TRUE(file.Seek(at > 800000 ? 0 : 1800000) && file.Decode() && file.CopyToBitmap(other));
    std::lock_guard<std::mutex> g(m);
    ASSERT_EQ(picture.size(), QSize(160, 128));
    const double near = Difference(same, picture, 4), far = Difference(other, picture, 4);
    EXPECT_LT(near, 1.0);
    EXPECT_GT(far, 5.0);
  }
  // It plays on from there to its end. A busy machine drops pictures late
  // for the clock, but never a second's worth in a row: the last one seen
  // lies within a second of the clip's last picture (1.96 s).
  p.TogglePause();
  ASSERT_TRUE(enctest::WaitFor([&] { return log.Count("state5") == 1; }, 60000));
  EXPECT_GT(seen.Last(), 1960000 - 1000000);

  // The way to a seek's target is given up when the player stops (a long
  // way in a long script would hold the window), and taken when it does not.
  nv::TFFDecoder script;
  std::atomic<bool> stop{true};
  script.Stop = &stop;
  ASSERT_TRUE(script.LoadFile(avs));
  ASSERT_TRUE(script.Seek(1520000));
  EXPECT_FALSE(script.Decode());
  EXPECT_EQ(script.LastErrMsg(), "Stopped");
  stop = false;
  ASSERT_TRUE(script.Seek(1520000));
  ASSERT_TRUE(script.Decode()) << script.LastErrMsg().toStdString();
  EXPECT_EQ(script.FrameTime(), 1520000);
}

// A picture that is late for the clock is dropped, so the picture keeps to
// the time label. The clip burns its frame number into its grey level; the
// frame hook of the first picture after the opening's holds the worker, as a
// decoder too slow for the clock does, until the clock has passed 3 s.
TEST_F(Player, LatePicturesAreDroppedSoThePictureKeepsToTheClock) {
  const QString clip = enctest::FfmpegMake(
      Out("counter.mp4"),
      {"-f", "lavfi", "-i", "color=c=black:size=64x48:rate=25:duration=5,geq=lum='16+N*1.5':cb=128:cr=128",
       "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p"});
  // Frame number of a picture from its grey level (limited range shown full).
  const auto burnt = [](const QImage& bmp) {
    return int(std::lround(qGray(bmp.pixel(bmp.width() / 2, bmp.height() / 2)) * 219.0 / 255 / 1.5));
  };
  struct TShownPicture {
    int64_t Pts;
    int Frame;
  };
  std::mutex m;
  std::vector<TShownPicture> shown;
  // Held whatever its time: a busy machine may already have dropped the
  // opening's next picture as late.
  TGate held;
  std::atomic<int> hooked{0};
  std::atomic<int64_t> heldAt{-1};
  TFFPlayer p;
  const auto letGo = qScopeGuard([&] { held.Open(); });
  p.OnFrameHook([&](nv::TPlanarPicture&, int64_t pts) {
    if (++hooked != 2) return;
    heldAt = pts;
    held.Pass();
  });
  p.OnVideoHook([&](QImage& bmp, int64_t pts) {
    std::lock_guard<std::mutex> g(m);
    shown.push_back({pts, burnt(bmp)});
  });
  p.SetFrameHook(true);
  p.SetVideoHook(true);
  ASSERT_TRUE(p.TryOpen(clip, nullptr));
  ASSERT_TRUE(enctest::WaitFor([&] { return p.Position() >= 3000000; }, 20000));
  const int64_t heldUntil = p.Position();
  held.Open();
  const auto caughtUp = [&] {
    std::lock_guard<std::mutex> g(m);
    return !shown.empty() && shown.back().Pts >= heldUntil;
  };
  ASSERT_TRUE(enctest::WaitFor(caughtUp, 20000));

  std::lock_guard<std::mutex> g(m);
  int late = 0;
  for (const TShownPicture& s : shown) {
    EXPECT_NEAR(s.Frame * 40000, s.Pts, 40000) << "the picture shows its own time";
    if (s.Pts > heldAt && s.Pts + 40000 <= heldUntil) ++late;
  }
  // Of the 70-odd pictures the clock passed, one per second of the file.
  EXPECT_LE(late, heldUntil / 1000000);
  // The first picture after the late ones is the clock's.
  const auto first = std::find_if(shown.begin(), shown.end(),
                                  [&](const TShownPicture& s) { return s.Pts + 40000 > heldUntil; });
  ASSERT_NE(first, shown.end());
  EXPECT_GE(first->Frame * 40000, heldUntil - 80000);
}
