// The acceptance of a file for the list without a window: the probe's
// corrections and container marks, the audio-track entries, the check of the
// item's task by an encoder that is never started, the subtitle beside the
// file, and a phone clip stored turned converting upright.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "converter/core/AddFile.h"
#include "converter/core/Languages.h"
#include "converter/core/Probe.h"
#include "converter/core/Subtitles.h"
#include "platform/base/format.h"
#include "platform/media/decoder.h"
#include "platform/media/encoder.h"
#include "zentor_fixtures.h"

using namespace zentor;
using zentortest::F;

namespace {

const QString kMp4 = "C||K||T||mp4||0&MP4@Original&libx264&Original&1000&44100&aac&2&128+";
const QString kMp3 = "C||K||T||mp3||19&MP3@&&&0&44100&libmp3lame&2&128+";

TAddRequest Request(const QString& folder, const QString& cell = kMp4) {
  TAddRequest r;
  r.ProfileCell = cell;
  r.Profile1 = 0;
  r.Profile2 = 1;
  r.Options.OutputFolder = folder + "/";
  r.Options.AacEncoder = PickAacEncoder();
  return r;
}

// Hidden and system entries are listed too, so a temporary or partial output left by an accept
// shows up in the tests that expect the folder to stay empty.
QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace

// Entries are "language, codec, channels [xN]" with N the stream index in hex (26 gives x1a). The
// codec is the description before its first "(", trimmed, so "aac(LC) (mp4a ...)" gives "aac".
TEST(ZentorAccept, AudioTrackEntries) {
  struct Case {
    const char* lang;
    const char* codec;
    int channels, index;
    const char* entry;
  };
  const Case cases[] = {
      {"English", "aac(LC) (mp4a / 0x6134706D)", 2, 1, "English, aac, 2ch [x1]"},
      {"French - Commentary", "mp3 (mp4a / 0x6134706D)", 6, 26, "French - Commentary, mp3, 6ch [x1a]"},
      // No "(" in the description: the codec part stays empty.
      {"", "vorbis", 1, 0, ", 1ch [x0]"},
      {"German", "", 2, 2, "German, , 2ch [x2]"},
  };
  for (const Case& c : cases) EXPECT_EQ(AudioTrackEntry(c.lang, c.codec, c.channels, c.index), c.entry);
  // The two tracks of a real file, in stream order with their indexes.
  const TProbeResult r = ProbeFile(F().video);
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(r.AudioList.size(), 2);
  EXPECT_EQ(r.AudioList[0], "English, vorbis, 1ch [x1]");
  EXPECT_EQ(r.AudioList[1], "French - Commentary, vorbis, 1ch [x2]");
}

// A size that cannot be halved evenly is brought down to an even one: 321x241 is probed as
// 320x240.
TEST(ZentorAccept, ProbeCorrectsSizesAndMarksContainers) {
  auto& f = F();
  const QString odd = f.Make("odd.mkv", {"-f", "lavfi", "-i", "testsrc=size=321x241:rate=25:duration=0.4",
                                         "-c:v", "ffv1", "-pix_fmt", "yuv444p"});
  const TProbeResult o = ProbeFile(odd);
  ASSERT_TRUE(o.Ok) << o.Error.toStdString();
  EXPECT_EQ(o.Set.IFP_VideoWidth, 320);
  EXPECT_EQ(o.Set.IFP_VideoHeight, 240);
  EXPECT_TRUE(o.Set.IFP_IsMKVVideo);

  // Shown turned: the item takes the upright size and aspect.
  const TProbeResult t = ProbeFile(f.turned);
  ASSERT_TRUE(t.Ok) << t.Error.toStdString();
  EXPECT_EQ(t.Set.IFP_VideoWidth, 180);
  EXPECT_EQ(t.Set.IFP_VideoHeight, 320);
  EXPECT_NEAR(t.Set.IFP_DisplayAspectRatio.toDouble(), 180.0 / 320, 0.01);

  // The subtitle for the mkv case is muxed in from this file as an srt stream, so that file should
  // report one subtitle and every other case none.
  QFile srt(f.dir.path() + "/subs.srt");
  ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
  srt.write("1\n00:00:00,000 --> 00:00:00,300\nHello\n");
  srt.close();
  const QStringList clip = {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=0.4"};
  struct Case {
    const char* name;
    QStringList args;
    bool mkv, avi, mpeg, mts;
    int subtitles;
  };
  const Case cases[] = {
      {"subs.mkv", clip + QStringList{"-i", srt.fileName(), "-c:v", "mpeg4", "-c:s", "srt"}, true, false,
       false, false, 1},
      {"c.avi", clip + QStringList{"-c:v", "mpeg4"}, false, true, false, false, 0},
      {"c.mpg", clip + QStringList{"-c:v", "mpeg1video"}, false, false, true, false, 0},
      {"c.m2ts", clip + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "mpegts"}, false, false,
       false, true, 0},
      // A transport stream named .ts is not marked as a camera file.
      {"c.ts", clip + QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p"}, false, false, false, false, 0},
  };
  // Each case's clip is made by the fixture from the lavfi source with the case's arguments, then
  // probed. Only the four container marks and the subtitle count are compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TProbeResult r = ProbeFile(f.Make(c.name, c.args));
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Set.IFP_IsMKVVideo, c.mkv);
    EXPECT_EQ(r.Set.IFP_IsAVIVideo, c.avi);
    EXPECT_EQ(r.Set.IFP_IsMPEGVideo, c.mpeg);
    EXPECT_EQ(r.Set.IFP_IsMTSVideo, c.mts);
    EXPECT_EQ(r.Set.AVSFile.SubTitleCount, c.subtitles);
  }
}

// Accepting only checks the item's task on the given encoder. The caption and output name come
// from the input's base name, and the size estimate comes from the length and the profile's rates.
TEST(ZentorAccept, TakesAFileWithItsProfileAndWritesNothing) {
  QTemporaryDir out;
  nv::TFFEncoder probe;
  const TAddResult v = AcceptFile(F().video, Request(out.path()), probe);
  ASSERT_TRUE(v.Ok) << v.Error.toStdString();
  const TMyRec& r = v.Rec;
  EXPECT_EQ(r.FileExt, ".mp4");
  EXPECT_EQ(r.OutputFileName, out.path() + "/two.mp4");
  EXPECT_EQ(r.Caption, "two");
  EXPECT_EQ(r.InputFileName, F().video);
  EXPECT_EQ(r.FileType, 1);
  EXPECT_EQ(r.AudioList.size(), 2);
  EXPECT_NEAR(r.Length, 2e6, 0.1e6);
  EXPECT_EQ(r.OutputSize, "0.28MB");  // 2 s of 1000 + 128 kbit/s
  ASSERT_TRUE(r.OutFileSet);
  EXPECT_EQ(r.OutFileSet->ProfileStr, kMp4);
  EXPECT_EQ(r.OutFileSet->cbxProfile2ItemIndex, 1);
  EXPECT_EQ(r.OutFileSet->OutputFileName, r.OutputFileName);
  EXPECT_EQ(r.OutFileSet->IFP_FileIndex, nkFile);
  // A check that left its task behind would make the next accept on the same encoder see an extra
  // task.
  EXPECT_EQ(probe.TaskCount(), 0);  // the check's task is gone again

  // The same video under the mp3 profile becomes an audio item (FileType 0), and the still picture
  // is FileType 2.
  EXPECT_EQ(AcceptFile(F().video, Request(out.path(), kMp3), probe).Rec.FileType, 0);
  EXPECT_EQ(AcceptFile(F().picture, Request(out.path()), probe).Rec.FileType, 2);
  EXPECT_TRUE(FilesIn(out.path()).isEmpty()) << FilesIn(out.path()).join(' ').toStdString();
}

// Refused is true only when the file was read and its profile's settings were turned down. A
// broken, missing or device path fails before that. /dev/zero gets the device text rather than
// being read.
TEST(ZentorAccept, RefusedFilesSayWhy) {
  QTemporaryDir out;
  nv::TFFEncoder probe;
  // refused: the file was read and its settings refused.
  struct Case {
    QString file, cell;
    QString start;
    bool refused;
  };
  const QString none = F().dir.path() + "/none.mp4";
  const Case cases[] = {
      {F().broken, kMp4, "", false},
      {none, kMp4, nv::Format(lang::Dialog_NotAFileMissing, {none}), false},
      {"/dev/zero", kMp4, nv::Format(lang::Dialog_NotAFileDevice, {"/dev/zero"}), false},
      // The profile names an encoder this build lacks: the engine refuses the task.
      {F().video, "C||K||T||mp4||0&MP4@640*480&nosuchcodec&25&1000&44100&aac&2&128+",
       "Cannot convert, error: ", true},
      // A size that is no size never reaches the engine.
      {F().video, "C||K||T||mp4||0&MP4@640x480&libx264&25&1000&44100&aac&2&128+",
       "Cannot convert, error: The profile's picture size", true},
  };
  // Each case is matched only on the start of its error, since the engine's own words follow
  // "Cannot convert, error: ".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell.toStdString());
    const TAddResult r = AcceptFile(c.file, Request(out.path(), c.cell), probe);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.isEmpty());
    EXPECT_TRUE(r.Error.startsWith(c.start)) << r.Error.toStdString();
    EXPECT_EQ(r.Refused, c.refused);
  }
  // Failed checks remove their tasks as well, and nothing is written.
  EXPECT_EQ(probe.TaskCount(), 0);
  EXPECT_TRUE(FilesIn(out.path()).isEmpty());
}

// The cases show the order of choice: srt before ssa before ass, the extension matched in any
// case, and sub only when an idx sits beside it. The name must equal the media's base name
// exactly, so other.srt and movie.srt.bak are never taken.
TEST(ZentorAccept, SubtitleBesideTheFile) {
  struct Case {
    QStringList beside;
    const char* found;
  };
  const Case cases[] = {
      {{"movie.srt", "movie.ass"}, "movie.srt"},
      {{"movie.ass", "movie.ssa"}, "movie.ssa"},
      {{"movie.ASS"}, "movie.ASS"},
      {{"movie.idx", "movie.sub"}, "movie.sub"},
      {{"movie.sub"}, ""},
      {{"other.srt", "movie.srt.bak"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beside.join(' ').toStdString());
    QTemporaryDir dir;
    const QString movie = dir.path() + "/movie.mp3";
    ASSERT_TRUE(QFile::copy(F().audio, movie));
    for (const QString& n : c.beside) {
      QFile f(dir.path() + "/" + n);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // An empty found name means no subtitle is expected, and the item's subtitle is then empty and
    // disabled.
    const QString want = *c.found ? dir.path() + "/" + c.found : QString();
    EXPECT_EQ(FindSubtitleBesideFile(movie), want);
    nv::TFFEncoder probe;
    TAddRequest request = Request(dir.path());
    TAddResult r = AcceptFile(movie, request, probe);
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Rec.OutFileSet->SubtitleFile, want);
    EXPECT_EQ(r.Rec.OutFileSet->SubtitleEnabled, !want.isEmpty());
    // With auto-loading off, the subtitle stays disabled even when one lies beside the file.
    request.AutoLoadSubtitle = false;
    r = AcceptFile(movie, request, probe);
    EXPECT_FALSE(r.Rec.OutFileSet->SubtitleEnabled);
  }
}

// The turned clip is accepted, its options are built as a real run would build them (RunCall set),
// and it is converted on a fresh encoder. The first decoded frame must be upright at 180x320, and
// the stream's aspect ratio must be upright as well.
TEST(ZentorAccept, TurnedPhoneClipConvertsUprightAtItsOwnSize) {
  QTemporaryDir out;
  nv::TFFEncoder probe;
  TAddResult a = AcceptFile(F().turned, Request(out.path()), probe);
  ASSERT_TRUE(a.Ok) << a.Error.toStdString();
  TOutFileSet& o = *a.Rec.OutFileSet;
  TOptionContext run = Request(out.path()).Options;
  run.RunCall = true;
  nv::TInputOptions io;
  nv::TOutputOptions oo;
  ASSERT_TRUE(SetInputOptions(io, o));
  ASSERT_TRUE(SetOutputOptions(oo, o, run));
  nv::TFFEncoder e;
  // AddTask returns the new task's index, and SetOutput below addresses task 0, so this encoder
  // must hold no other task.
  ASSERT_GE(e.AddTask(io.FileName, io), 0) << e.LastErrMsg().toStdString();
  ASSERT_GE(e.SetOutput(0, oo.FileName, oo), 0) << e.LastErrMsg().toStdString();
  // RunToEnd returns an empty message when the conversion ends without error.
  const QString message = zentortest::RunToEnd(e);
  ASSERT_TRUE(message.isEmpty()) << message.toStdString();
  nv::TFFDecoder d;
  ASSERT_TRUE(d.LoadFile(oo.FileName));
  QImage frame;
  int64_t ts = 0;
  ASSERT_TRUE(d.DecodeVideo(frame, ts));
  EXPECT_EQ(frame.size(), QSize(180, 320));
  const nv::TStreamInfo& s = d.FileStreamInfo().Streams[d.FirstVideoStreamIndex()];
  EXPECT_NEAR(s.DisplayAspectRatio, 180.0 / 320, 0.01);
}
