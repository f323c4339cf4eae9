#pragma once
// Files as they come from outside, made for the tests with the ffmpeg tools:
// damaged ones, lists naming other places, and what ffprobe counts in them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QVector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "tests/common/tool_process.h"
#include "tests/media/encoder_support_test.h"

namespace nv::testmedia {

inline QStringList Lavfi(const char* source) {
  return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QString::fromLatin1(source)};
}

// Runs a tool to its end; its standard output. A failure fails the test.
inline QByteArray RunTool(const QString& prog, const QStringList& args) {
  ToolProcess p;
  p.start(prog, args);
  const bool good = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!good) ADD_FAILURE() << prog.toStdString() << " failed: " << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

inline void MakeMedia(const QString& path, const QStringList& args) {
  RunTool(QStringLiteral("ffmpeg"),
          QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args + QStringList{path});
}

inline void WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}

// Overwrites `bytes` bytes from `at` (a share of the file) with noise that
// is the same in every run.
inline void DamageFile(const QString& path, double at, int bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray b = f.readAll();
  uint32_t seed = 12345;
  const int from = int(b.size() * at);
  for (int i = from; i < from + bytes && i < b.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    b[i] = char(seed >> 16);
  }
  f.seek(0);
  f.write(b);
}

// Overwrites the start of the video packet `fromEnd` packets before the last
// (1 = the last one), e.g. a picture header, so that its decoder refuses it.
inline void DamageVideoPacket(const QString& path, int fromEnd) {
  const QList<QByteArray> pos =
      RunTool(QStringLiteral("ffprobe"), {"-v", "quiet", "-select_streams", "v:0", "-show_entries",
                                          "packet=pos", "-of", "csv=p=0", path})
          .trimmed()
          .split('\n');
  ASSERT_GE(pos.size(), fromEnd);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(pos[pos.size() - fromEnd].trimmed().toLongLong()));
  f.write(QByteArray(12, char(0xff)));
}

// What ffprobe decodes of a file: frames of its first video stream and
// samples (per channel) of its first audio stream.
struct TProbeCounts {
  int64_t Frames = 0, Samples = 0;
};
inline TProbeCounts ProbeCounts(const QString& file) {
  TProbeCounts c;
  const QByteArray v =
      RunTool(QStringLiteral("ffprobe"), {"-v", "quiet", "-count_frames", "-select_streams", "v:0",
                                          "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", file});
  c.Frames = v.trimmed().toLongLong();
  const QByteArray a = RunTool(
      QStringLiteral("ffprobe"),
      {"-v", "quiet", "-select_streams", "a:0", "-show_entries", "frame=nb_samples", "-of", "csv=p=0", file});
  for (const QByteArray& line : a.split('\n')) c.Samples += line.trimmed().toLongLong();
  return c;
}

// Converts `input` with the engine; the terminate event of its task.
inline nv::TTerminateInfo ConvertOnce(const QString& input, const QString& out, const QString& outOpts) {
  nv::TFFEncoder e;
  const int t = e.AddTask(input, nv::TInputOptions());
  EXPECT_GE(t, 0) << e.LastErrMsg().toStdString();
  nv::TOutputOptions oo;
  oo.Options = outOpts;
  EXPECT_GE(e.SetOutput(t, out, oo), 0) << e.LastErrMsg().toStdString();
  enctest::RunResult r = enctest::RunToEnd(e);
  const nv::TTerminateInfo* ti = r.Task(0);
  return ti ? *ti : nv::TTerminateInfo();
}

// ffprobe's view of the first video stream of a file, in one call.
struct TVideoShape {
  int64_t Frames = 0;
  QString Sar, Dar;
  double Start = 0, Length = 0;  // the stream's start and the file's length, s
};
inline TVideoShape ProbeVideo(const QString& file) {
  const QJsonObject p =
      QJsonDocument::fromJson(
          RunTool(QStringLiteral("ffprobe"),
                  {"-v", "quiet", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=nb_read_frames,sample_aspect_ratio,display_aspect_ratio,start_time:"
                   "format=duration",
                   "-of", "json", file}))
          .object();
  const QJsonObject s = p["streams"].toArray().first().toObject();
  TVideoShape v;
  v.Frames = s["nb_read_frames"].toString().toLongLong();
  v.Sar = s["sample_aspect_ratio"].toString();
  v.Dar = s["display_aspect_ratio"].toString();
  v.Start = s["start_time"].toString().toDouble();
  v.Length = p["format"].toObject()["duration"].toString().toDouble();
  return v;
}

inline int ColourDistance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// A clip stored 64x48, red on its left half and blue on its right.
inline void MakeSplitClip(const QString& path) {
  MakeMedia(path, Lavfi("color=red:size=32x48:rate=10:d=0.5") + Lavfi("color=blue:size=32x48:rate=10:d=0.5") +
                      QStringList{"-filter_complex", "[0][1]hstack", "-c:v", "libx264", "-preset",
                                  "ultrafast", "-pix_fmt", "yuv420p"});
}

// The corners of two pictures of one size have the same colours.
inline void ExpectSameCorners(const QImage& a, const QImage& b) {
  ASSERT_EQ(a.size(), b.size());
  for (QPoint p : {QPoint(4, 4), QPoint(a.width() - 5, 4), QPoint(4, a.height() - 5),
                   QPoint(a.width() - 5, a.height() - 5)})
    EXPECT_LT(ColourDistance(a.pixel(p), b.pixel(p)), 40) << p.x() << "," << p.y();
}

// A server on this machine, on its own thread, that counts the connections
// it gets and closes each at once (a reader that reached it fails quickly
// instead of waiting for an answer). Plain sockets and a std::thread, so the
// thread sanitizer sees every hand-over between the test and the server.
class TLoopbackServer {
 public:
  TLoopbackServer() {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(FSocket, 16) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    FPort = ntohs(addr.sin_port);
    FThread = std::thread([this] {
      while (!FStop.load()) {
        pollfd p{FSocket, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int s = ::accept(FSocket, nullptr, nullptr);
        if (s < 0) continue;
        ++FConnections;
        ::close(s);
      }
    });
  }
  ~TLoopbackServer() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
    if (FSocket >= 0) ::close(FSocket);
  }
  quint16 Port() const { return FPort; }
  int Connections() const { return FConnections.load(); }

 private:
  int FSocket = -1;
  quint16 FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FConnections{0};
  std::thread FThread;
};

// Playlists and lists of files whose entries are on a server at `port` of
// this machine: opening them must not reach it.
struct TListFile {
  QString Name;
  QByteArray Text;
};
inline QVector<TListFile> ListsNaming(quint16 port) {
  const QByteArray base = "http://127.0.0.1:" + QByteArray::number(port) + "/";
  return {
      {QStringLiteral("media.m3u8"),
       "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
       "#EXTINF:2.0,\n" +
           base + "seg0.ts\n#EXT-X-ENDLIST\n"},
      {QStringLiteral("master.m3u8"),
       "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\n" + base + "index.m3u8\n"},
      {QStringLiteral("list.ffconcat"), "ffconcat version 1.0\nfile '" + base + "clip.mp4'\n"},
  };
}

}  // namespace nv::testmedia
