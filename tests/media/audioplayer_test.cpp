#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "platform/media/audioplayer.h"

namespace {

bool WaitFor(const std::function<bool()>& cond, int ms = 15000) {
  QDeadlineTimer deadline(ms);
  while (!cond()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

QString Tone(const QTemporaryDir& dir, double seconds) {
  const QString path = dir.filePath(QStringLiteral("tone.mp3"));
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), path});
  EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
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
  nv::TAudioPlayer player;
  for (const QString& file : {text, dir.filePath(QStringLiteral("missing.mp3"))}) {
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
