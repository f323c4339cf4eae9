#pragma once
// Media files made by the ffmpeg tool once per test process: a video with two
// audio tracks, an audio file, a picture, a portrait phone clip, a phone clip
// stored turned, a short sound and a file that only looks like a movie.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "platform/media/encoder.h"
#include "tests/common/wait_for.h"

namespace zentortest {

// Runs the event loop until cond holds or the time is up.
inline bool WaitFor(const std::function<bool()>& cond, int ms = 60000) { return nvtest::WaitFor(cond, ms); }

// Runs the tasks added to e on one thread until the encoder ends: "" when
// every task finished, else the first failure's message.
inline QString RunToEnd(nv::TFFEncoder& e, int ms = 120000) {
  bool ended = false;
  QString error;
  e.OnTerminate = [&](nv::TFFEncoder*, const nv::TTerminateInfo& t) {
    if (t.TaskIndex < 0) {
      ended = true;
    } else if ((!t.Finished || t.Exception) && error.isEmpty()) {
      error = "task " + QString::number(t.TaskIndex) + " failed: " + t.ExceptionMsg;
    }
  };
  if (!e.Start(1)) return "the encoder does not start: " + e.LastErrMsg();
  if (!WaitFor([&] { return ended; }, ms)) return QStringLiteral("the encoder did not end in time");
  return error;
}

struct Fixtures {
  QTemporaryDir dir;
  QString video, audio, picture, broken, portrait, turned, tone;
  Fixtures() {
    video = Make("two.mkv", {"-f",
                             "lavfi",
                             "-i",
                             "testsrc=size=320x240:rate=25:duration=2",
                             "-f",
                             "lavfi",
                             "-i",
                             "sine=frequency=440:sample_rate=44100:duration=2",
                             "-f",
                             "lavfi",
                             "-i",
                             "sine=frequency=880:sample_rate=48000:duration=2",
                             "-map",
                             "0",
                             "-map",
                             "1",
                             "-map",
                             "2",
                             "-c:v",
                             "mpeg4",
                             "-b:v",
                             "400k",
                             "-c:a",
                             "libvorbis",
                             "-metadata:s:a:0",
                             "language=eng",
                             "-metadata:s:a:1",
                             "language=fre",
                             "-metadata:s:a:1",
                             "title=Commentary"});
    audio = Make("tone.mp3", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-c:a",
                              "libmp3lame", "-b:a", "128k"});
    picture =
        Make("still.png", {"-f", "lavfi", "-i", "testsrc=size=200x150:rate=1:duration=1", "-frames:v", "1"});
    portrait = Make("phone.mp4", {"-f", "lavfi", "-i", "testsrc=size=180x320:rate=30:duration=1", "-f",
                                  "lavfi", "-i", "sine=sample_rate=48000:duration=1", "-c:v", "libx264",
                                  "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    turned = MakeTurned();
    tone = Make("tone.wav", {"-f", "lavfi", "-i", "sine=sample_rate=8000:duration=0.3"});
    broken = dir.path() + "/broken.mp4";
    QFile f(broken);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("\0\0\0\x18"
                       "ftypmp42 this is no movie at all",
                       36)
                .repeated(20));
  }
  // Stored 320x180 and shown turned a quarter clockwise, as phones write it:
  // the video track header's matrix says so.
  QString MakeTurned() {
    const QString f = Make("turned.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30:duration=1",
                                          "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1", "-c:v",
                                          "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    QFile file(f);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray d = file.readAll();
    const qsizetype m = d.indexOf("tkhd") + 4 + 40;  // version 0 header: the matrix follows 40 bytes
    const quint32 matrix[9] = {0, 0x10000, 0, 0xFFFF0000u, 0, 0, 180u << 16, 0, 0x40000000};
    for (int k = 0; k < 9; ++k)
      for (int b = 0; b < 4; ++b) d[m + 4 * k + b] = char(matrix[k] >> (24 - 8 * b));
    file.seek(0);
    file.write(d);
    return f;
  }
  QString Make(const QString& name, QStringList args) {
    const QString out = dir.path() + "/" + name;
    args.prepend("-y");
    args.prepend("error");
    args.prepend("-loglevel");
    args << out;
    QProcess p;
    p.start("ffmpeg", args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return out;
  }
};

inline Fixtures& F() {
  static Fixtures f;
  return f;
}

}  // namespace zentortest
