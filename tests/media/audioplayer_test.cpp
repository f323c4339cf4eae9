#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QDataStream>
#include <QTemporaryDir>
#include <cmath>

#include "platform/media/audioplayer.h"
#include "platform/media/sounddevice.h"
#include "tests/common/wait_for.h"

namespace {

using nvtest::WaitFor;

// A 440 Hz tone as a 16-bit stereo WAV file, written here (no tool runs, so
// the test also runs clean under the thread sanitizer, which a fork upsets).
QString Tone(const QTemporaryDir& dir, double seconds) {
  const QString path = dir.filePath(QStringLiteral("tone.wav"));
  const int rate = 22050, frames = int(seconds * rate);
  QByteArray pcm;
  QDataStream out(&pcm, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  for (int i = 0; i < frames; ++i) {
    const auto v = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    out << v << v;
  }
  QByteArray wav;
  QDataStream w(&wav, QIODevice::WriteOnly);
  w.setByteOrder(QDataStream::LittleEndian);
  w.writeRawData("RIFF", 4);
  w << quint32(36 + pcm.size());
  w.writeRawData("WAVEfmt ", 8);
  w << quint32(16) << quint16(1) << quint16(2) << quint32(rate) << quint32(rate * 4) << quint16(4)
    << quint16(16);
  w.writeRawData("data", 4);
  w << quint32(pcm.size());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(wav + pcm) == wav.size() + pcm.size());
  return path;
}

}  // namespace

TEST(AudioPlayer, PlaysSeeksAndEndsWithPositionEvents) {
  QTemporaryDir dir;
  const QString file = Tone(dir, 2);
  nv::TAudioPlayer player;
  QList<int> states;
  QList<qint64> positions;
  int opened = 0;
  QObject::connect(&player, &nv::TAudioPlayer::StateChanged, [&](int s) { states << s; });
  QObject::connect(&player, &nv::TAudioPlayer::PositionChanged, [&](qint64 p) { positions << p; });
  QObject::connect(&player, &nv::TAudioPlayer::FileOpened, [&] { ++opened; });

  ASSERT_TRUE(player.Open(file)) << player.LastErrMsg().toStdString();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(player.State(), nv::TAudioPlayer::psPlaying);
  EXPECT_NEAR(double(player.Duration()), 2e6, 1e5);
  ASSERT_TRUE(WaitFor([&] { return player.Position() >= 300000; }));
  EXPECT_LT(player.Position(), 1500000);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));

  // A seek moves the position there at once, and playing goes on from it.
  ASSERT_TRUE(player.Seek(1500000));
  EXPECT_GE(player.Position(), 1500000);
  ASSERT_TRUE(WaitFor([&] { return player.State() == nv::TAudioPlayer::psEnded; }, 5000));
  EXPECT_GE(positions.last(), 1500000);
  EXPECT_EQ(states, (QList<int>{nv::TAudioPlayer::psPlaying, nv::TAudioPlayer::psEnded}));

  player.Stop();
  EXPECT_EQ(player.State(), nv::TAudioPlayer::psStopped);
  EXPECT_EQ(player.Position(), 0);
}

TEST(AudioPlayer, FileWithoutSoundIsRefusedWithAMessage) {
  QTemporaryDir dir;
  const QString text = dir.filePath(QStringLiteral("notes.txt"));
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a sound at all\n");
  f.close();
  // A sound stream of a kind nothing here decodes (wave format tag 0x9999).
  const QString odd = dir.filePath(QStringLiteral("odd.wav"));
  QFile w(odd);
  ASSERT_TRUE(w.open(QIODevice::WriteOnly));
  QByteArray wav(
      "RIFF\x24\x10\x00\x00WAVEfmt \x10\x00\x00\x00\x99\x99\x02\x00\x44\xac\x00\x00"
      "\x10\xb1\x02\x00\x04\x00\x10\x00"
      "data\x00\x10\x00\x00",
      44);
  w.write(wav + QByteArray(4096, '\x11'));
  w.close();
  nv::TAudioPlayer player;
  for (const QString& file : {text, dir.filePath(QStringLiteral("missing.mp3")), odd}) {
    EXPECT_FALSE(player.Open(file));
    EXPECT_FALSE(player.LastErrMsg().isEmpty());
    EXPECT_EQ(player.State(), nv::TAudioPlayer::psStopped);
  }
}

TEST(AudioPlayer, TwoPlayersShareTheDeviceAndStopIndependently) {
  QTemporaryDir dir;
  const QString file = Tone(dir, 3);
  nv::TAudioPlayer a, b;
  ASSERT_TRUE(a.Open(file));
  ASSERT_TRUE(b.Open(file));
  ASSERT_TRUE(WaitFor([&] { return a.Position() >= 200000 && b.Position() >= 200000; }));
  a.Stop();
  const qint64 before = b.Position();
  ASSERT_TRUE(WaitFor([&] { return b.Position() >= before + 200000; }));
}

// Every source is added into the device's buffer: sums saturate, a muted
// source still gives up its samples, and only whole frames are taken.
TEST(SoundMix, AddsSaturatesAndTakesWholeFrames) {
  std::deque<int16_t> q{30000, -30000, 100, -100, 7};
  int16_t out[6] = {10000, -10000, 1, 1, 5, 5};
  EXPECT_EQ(nv::MixSamples(q, out, 3), 2);  // the lone fifth sample is half a frame
  EXPECT_EQ(std::vector<int16_t>(out, out + 6), (std::vector<int16_t>{32767, -32768, 101, -99, 5, 5}));
  EXPECT_EQ(q, std::deque<int16_t>{7});

  std::deque<int16_t> muted{1000, 1000, 2000, 2000};
  int16_t quiet[2] = {3, 4};
  EXPECT_EQ(nv::MixSamples(muted, quiet, 1, true), 1);
  EXPECT_EQ(quiet[0], 3);
  EXPECT_EQ(quiet[1], 4);
  EXPECT_EQ(muted, (std::deque<int16_t>{2000, 2000}));
}
