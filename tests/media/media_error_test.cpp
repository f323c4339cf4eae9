// The codes the encoder, decoder and players keep beside their messages, as
// a user meets them: a missing, empty or damaged file, a sound asked of a
// silent clip, a codec this build lacks, a full disk.
#include "encoder_support_test.h"
#include "platform/media/decoder.h"
#include "platform/media/audioplayer.h"
#include "platform/media/media_error.h"
#include "platform/media/player.h"

#include <QFileInfo>

using namespace enctest;

namespace {

// Write stores the bytes under Out(name) and returns the path, so file cases can be built inside
// the case table.
class MediaErrors : public ClipSuite {
 protected:
  static QString Write(const QString& name, const QByteArray& bytes) {
    QFile f(Out(name));
    // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
};

TEST_F(MediaErrors, OpeningAFileGivesTheKindOfItsFailure) {
  QByteArray noise;
  // A fixed seed makes this linear congruential step give the same 4096 bytes on every run; each
  // byte is taken from the state shifted right by 16.
  uint32_t seed = 7;
  for (int i = 0; i < 4096; ++i) noise += char((seed = seed * 1103515245u + 12345u) >> 16);
  // A download cut short: within its header, or a little after it.
  QFile whole(MakeClip(dir->path(), "whole.mkv", 64, 48, 0.4, "-c:v mpeg4 -c:a pcm_s16le"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray mkv = whole.readAll();
  const struct {
    const char* what;
    QString file;
    nv::TMediaError kind;
  } cases[] = {
      {"missing", Out("no/such.mp4"), nv::TMediaError::NoSuchFile},
      {"empty", Write("empty.mp4", QByteArray()), nv::TMediaError::InvalidData},
      {"noise", Write("noise.mkv", noise), nv::TMediaError::InvalidData},
      // (its reader calls it an invalid argument)
      {"a damaged MP3", Write("noise.mp3", QByteArray(4096, 'x')), nv::TMediaError::InvalidData},
      {"cut in its header", Write("cut40.mkv", mkv.left(40)), nv::TMediaError::EndOfFile},
      {"cut after its header", Write("cut200.mkv", mkv.left(200)), nv::TMediaError::IOError},
  };
  // Each file goes through all four openers: the decoder, an encoder task, the player and the
  // audio player. Each must fail, and MediaErrorOf of its LastErrCode must give the same kind for
  // every one of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    nv::TFFDecoder d;
    EXPECT_FALSE(d.LoadFile(c.file));
    EXPECT_EQ(nv::MediaErrorOf(d.LastErrCode()), c.kind) << d.LastErrMsg().toStdString();
    EXPECT_FALSE(d.LastErrMsg().isEmpty()) << "FFmpeg's words stay for the logs";
    nv::TFFEncoder e;
    EXPECT_LT(e.AddTask(c.file, nv::TInputOptions()), 0);
    EXPECT_EQ(nv::MediaErrorOf(e.LastErrCode()), c.kind) << e.LastErrMsg().toStdString();
    nv::TFFPlayer p;
    bool failed = false;
    QObject::connect(&p, &nv::TFFPlayer::OpenFailed, [&] { failed = true; });
    // TryOpen returns true when the open starts; the failure only arrives later through
    // OpenFailed, which is awaited for up to 10000 ms.
    ASSERT_TRUE(p.TryOpen(c.file, nullptr));
    ASSERT_TRUE(WaitFor([&] { return failed; }, 10000));
    EXPECT_EQ(nv::MediaErrorOf(p.LastErrCode()), c.kind) << p.LastErrMsg().toStdString();
    nv::TAudioPlayer a;
    EXPECT_FALSE(a.Open(c.file));
    EXPECT_EQ(nv::MediaErrorOf(a.LastErrCode()), c.kind) << a.LastErrMsg().toStdString();
  }
}

// The input opens, since it is a clip made with -an and so has no audio. The failure must come
// from SetOutput, whose options ask for sound, an unknown codec, an unknown container or a bad
// value.
TEST_F(MediaErrors, AnOutputThatCannotBeMadeGivesTheKindOfItsFailure) {
  const QString silent = MakeClip(dir->path(), "silent.mp4", 64, 48, 0.4, "-c:v mpeg4 -an");
  const struct {
    const char* what;
    QString out, options;
    nv::TMediaError kind;
  } cases[] = {
      {"sound of a silent clip", Out("sound.mp3"), "-vn -c:a libmp3lame", nv::TMediaError::StreamNotFound},
      {"a codec this build lacks", Out("x.mp4"), "-c:v nosuchcodec", nv::TMediaError::CodecNotFound},
      {"a format nobody knows", Out("x.nosuchformat"), "", nv::TMediaError::NotSupported},
      {"an option's value", Out("x.mp4"), "-c:v libx264 -crf notanumber", nv::TMediaError::InvalidSetting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    nv::TFFEncoder e;
    // A non-negative result is the index of the new task, which is why SetOutput below addresses
    // task 0.
    ASSERT_GE(e.AddTask(silent, nv::TInputOptions()), 0) << e.LastErrMsg().toStdString();
    nv::TOutputOptions oo;
    oo.Options = c.options;
    EXPECT_LT(e.SetOutput(0, c.out, oo), 0);
    EXPECT_EQ(nv::MediaErrorOf(e.LastErrCode()), c.kind) << e.LastErrMsg().toStdString();
  }
}

// /dev/full opens, but every write to it fails with no space. SetOutput must therefore succeed,
// and the failure must appear only in the run's termination record. The test is skipped where the
// device does not exist.
TEST_F(MediaErrors, AFullDiskEndsTheTaskWithItsCode) {
  if (!QFileInfo::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  nv::TFFEncoder e;
  ASSERT_GE(e.AddTask(src, nv::TInputOptions()), 0);
  nv::TOutputOptions oo;
  oo.Options = "-c:v mpeg4 -c:a pcm_s16le -f matroska";
  ASSERT_EQ(e.SetOutput(0, "/dev/full", oo), 0) << e.LastErrMsg().toStdString();
  RunResult r = RunToEnd(e);
  const nv::TTerminateInfo* t = r.Task(0);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->Exception);
  EXPECT_EQ(nv::MediaErrorOf(t->ErrorCode), nv::TMediaError::NoSpace) << t->ExceptionMsg.toStdString();
  EXPECT_TRUE(t->ExceptionMsg.contains("No space left on device")) << t->ExceptionMsg.toStdString();
  // The record that ends all tasks must carry the same code as the failed task.
  EXPECT_EQ(r.terms.back().ErrorCode, t->ErrorCode)
      << "the end of all tasks carries the first failure's code";
  EXPECT_EQ(nv::MediaErrorOf(e.LastErrCode()), nv::TMediaError::NoSpace);
}

// Only the "Messages" row whose name matches the kind is used, so the "Dialog" row of the same
// name is skipped. Code 0 gives an empty text, and -ENOENT gives "missing". The unknown -123456
// falls to MediaOtherError, with %d replaced by the code. -ENOSPC is not treated as unknown, but
// it has no row, so the result is empty.
TEST(MediaErrorText, AKindGetsItsRowOfTheLanguageTableAndAnUnknownCodeIsNamed) {
  QString missing = "missing", other = "other %d", elsewhere = "not this one";
  const nv::TLangText table[] = {{"Dialog", "MediaNoSuchFile", "", "", &elsewhere},
                                 {"Messages", "MediaNoSuchFile", "", "", &missing},
                                 {"Messages", "MediaOtherError", "", "", &other}};
  EXPECT_EQ(nv::MediaErrorText(0, table, 3), QString());
  EXPECT_EQ(nv::MediaErrorText(-ENOENT, table, 3), "missing");
  EXPECT_EQ(nv::MediaErrorText(-123456, table, 3), "other -123456");
  EXPECT_EQ(nv::MediaErrorText(-ENOSPC, table, 3), QString()) << "a row the table lacks";
}

}  // namespace
