// The decoder on files as they come from outside: damaged in the middle,
// tagged with a rotation, or lists that name other places.
#include "platform/media/decoder.h"

#include "tests/media/realworld_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace nv;
using namespace nv::testmedia;

namespace {

class DecoderRealWorld : public ::testing::Test {
 protected:
  static QTemporaryDir* Dir;
  static void SetUpTestSuite() { Dir = new QTemporaryDir; }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  static QString Path(const char* name) { return Dir->filePath(QString::fromLatin1(name)); }
};
QTemporaryDir* DecoderRealWorld::Dir = nullptr;

struct TCounts {
  int64_t Frames = 0, Samples = 0;
};

TCounts DecodeAll(const QString& file, int64_t* errors = nullptr) {
  TCounts c;
  TFFDecoder d;
  EXPECT_TRUE(d.LoadFile(file)) << d.LastErrMsg().toStdString();
  QImage bmp;
  int64_t t = 0;
  if (d.VideoStreamCount() > 0)
    while (d.DecodeVideo(bmp, t)) ++c.Frames;
  TWaveInfo w;
  if (d.AudioStreamCount() > 0)
    while (d.DecodeAudio(w)) c.Samples += w.Samples;
  EXPECT_TRUE(d.Eof()) << d.LastErrMsg().toStdString();
  if (errors) *errors = d.DecodeErrors();
  return c;
}

TEST_F(DecoderRealWorld, DamagedFilesDecodeToTheirRealEnd) {
  const QStringList clip = Lavfi("testsrc=size=96x64:rate=25:duration=2") +
                           Lavfi("sine=sample_rate=44100:duration=2") +
                           QStringList{"-c:v", "mpeg4", "-g", "10", "-c:a", "libmp3lame", "-ac", "1"};
  struct Case {
    const char* name;
    QStringList args;
    double noiseAt;  // noise in the middle (a share of the file), or
    int headerOf;  // a broken picture header this many packets before the end
    bool decodeErrors;  // the damage reaches a decoder (a container may drop it first)
  } cases[] = {
      {"tone.mp3",
       Lavfi("sine=frequency=440:sample_rate=44100:duration=4") +
           QStringList{"-c:a", "libmp3lame", "-b:a", "64k"},
       0.4, 0, true},
      {"noise.mkv", clip, 0.5, 0, false},
      {"noise.mp4", clip, 0.45, 0, true},
      // a refused picture among the last ones, while the decoder's threads
      // still hold the pictures after it
      {"header.mp4", clip, 0, 3, true},
      {"header.avi", clip, 0, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = Path(c.name);
    MakeMedia(file, c.args);
    const TCounts whole = DecodeAll(file);
    if (c.headerOf > 0) DamageVideoPacket(file, c.headerOf);
    else DamageFile(file, c.noiseAt, 1500);
    const TProbeCounts ref = ProbeCounts(file);
    int64_t errors = 0;
    const TCounts got = DecodeAll(file, &errors);
    if (c.decodeErrors) {
      // Counted as an error, or, where the codec's frame threads report none
      // (four of them drop a late picture's error), as the picture refused.
      EXPECT_TRUE(errors > 0 || got.Frames < whole.Frames) << "the damage is seen";
    }
    // As many frames and samples as the ffmpeg tools get out of it, and
    // nearly as many as before the damage.
    EXPECT_EQ(got.Frames, ref.Frames);
    EXPECT_NEAR(double(got.Samples), double(ref.Samples), 1152);
    EXPECT_GE(got.Frames, whole.Frames * 0.7);
    EXPECT_GE(got.Samples, whole.Samples * 0.7);
  }
}

TEST_F(DecoderRealWorld, RotatedVideoIsReportedAndDeliveredUpright) {
  const QString plain = Path("lr.mp4");
  MakeSplitClip(plain);
  struct Case {
    int tag;  // the rotate tag written with the ffmpeg tool
    int rotation;  // clockwise degrees the decoder reports
  } cases[] = {{90, 270}, {270, 90}, {180, 180}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const QString file = Path("rot.mp4");
    MakeMedia(file,
              {"-i", plain, "-c", "copy", "-metadata:s:v:0", QString::number(c.tag).prepend("rotate=")});
    // the ffmpeg tool's own upright picture is the reference
    const QString ref = Path("ref.png");
    MakeMedia(ref, {"-i", file, "-frames:v", "1"});
    const QImage want(ref);
    ASSERT_FALSE(want.isNull());

    TFFDecoder d;
    ASSERT_TRUE(d.LoadFile(file)) << d.LastErrMsg().toStdString();
    const TStreamInfo& si = d.FileStreamInfo().Streams[d.VideoStream()];
    EXPECT_EQ(si.Rotation, c.rotation);
    EXPECT_EQ(si.Width, 64);
    EXPECT_EQ(si.Height, 48);
    QImage bmp;
    int64_t t = 0;
    ASSERT_TRUE(d.DecodeVideo(bmp, t));
    ExpectSameCorners(bmp, want);
    EXPECT_EQ(QSize(d.FrameWidth(), d.FrameHeight()), want.size());
    // the first-frame helper agrees
    QImage first;
    ASSERT_TRUE(GetVideoFirstFrame(first, file));
    EXPECT_EQ(first.size(), want.size());
  }
}

TEST_F(DecoderRealWorld, ListsNamingOtherPlacesAreRefused) {
  TLoopbackServer server;
  ASSERT_NE(server.Port(), 0);
  // A list is named by its full path, or relative to the working folder
  // with a name that reads like a protocol's.
  const QString keep = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Dir->path()));
  for (const TListFile& l : ListsNaming(server.Port())) {
    WriteText(Dir->filePath(l.Name), l.Text);
    WriteText(Dir->filePath("async:" + l.Name), l.Text);
    for (const QString& name : {Dir->filePath(l.Name), "async:" + l.Name}) {
      SCOPED_TRACE(name.toStdString());
      TFFDecoder d;
      if (d.LoadFile(name)) {
        EXPECT_EQ(d.VideoStreamCount() + d.AudioStreamCount(), 0);
        EXPECT_FALSE(d.Decode());
      } else {
        EXPECT_FALSE(d.LastErrMsg().isEmpty());
      }
      EXPECT_EQ(server.Connections(), 0) << "the list reached the network";
    }
  }
  QDir::setCurrent(keep);
}

// A device or a FIFO named as a clip (a video slide, an item) is refused at
// once: /dev/zero would be probed without end and a FIFO would block the
// opener until something writes to it.
TEST_F(DecoderRealWorld, DevicesAndFifosAreNoClips) {
  const QString fifo = Dir->filePath("clip.mp4");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& name : {QStringLiteral("/dev/zero"), fifo}) {
    SCOPED_TRACE(name.toStdString());
    TFFDecoder d;
    EXPECT_FALSE(d.LoadFile(name));
    EXPECT_TRUE(d.LastErrMsg().contains("not a regular file")) << d.LastErrMsg().toStdString();
  }
}

}  // namespace
