// The sound track of a made video: two generated music files of different
// kinds, rates and channel counts, looped to the length of the slides, with
// one slide that pauses the music; measured on the decoded samples.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "Quill/making/MakingRun.h"
#include "making_fixture.h"
#include "platform/media/decoder.h"

using namespace quill;
using namespace makingtest;

namespace {

QJsonObject Stream(const QString& file, const char* which) {
  QProcess p;
  p.start("ffprobe",
          {"-v", "error", "-select_streams", which, "-show_streams", "-print_format", "json", file});
  p.waitForFinished(60000);
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object()["streams"].toArray()[0].toObject();
}

// Root mean square of the first channel over [from, to) seconds.
double Rms(const std::vector<int16_t>& left, double from, double to) {
  const size_t a = size_t(from * 44100), b = std::min(left.size(), size_t(to * 44100));
  if (b <= a) return -1;
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += double(left[i]) * left[i];
  return std::sqrt(sum / double(b - a));
}

TEST(MakingSound, LoopedMusicWithAPauseLastsAsLongAsTheVideo) {
  QTemporaryDir dir;
  TRunSetup setup;
  MakeSlideshow(dir, setup.Plan.Slides, setup.Plan.Album);
  for (TMyRec& s : setup.Plan.Slides) {
    s.PictureDelay = 700000;
    s.TransitionDelay = 300000;
  }
  setup.Plan.Slides[5].AudioPaused = true;
  const QString mp3 = dir.filePath("one.mp3"), aac = dir.filePath("two.m4a");
  MakeTone(mp3, 440, 22050, 1, 3);
  MakeTone(aac, 880, 48000, 2, 2);
  setup.MusicFiles = {mp3, aac};
  setup.Plan.MusicCount = 2;
  setup.Plan.AudioDuration = 5000000;
  setup.Plan.OutputMode = omLoopMusic;
  setup.Plan.Output = Mp4();
  setup.Plan.CPUCount = 2;
  setup.Plan.OutputFile = dir.filePath("sound.mp4");

  TMakingRun run;
  const TPlanResult r = run.Prepare(setup);
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  ASSERT_TRUE(run.Plan().Time.LoopMusic);
  ASSERT_EQ(run.Plan().Time.TimeLength, 12000000);
  QString message;
  ASSERT_TRUE(RunToEnd(run, &message)) << message.toStdString();
  EXPECT_GE(run.AudioFeed()->MusicIndex(), 2) << "the list played again from its first file";

  const QJsonObject a = Stream(setup.Plan.OutputFile, "a:0"), v = Stream(setup.Plan.OutputFile, "v:0");
  EXPECT_EQ(a["sample_rate"].toString(), "44100");
  EXPECT_EQ(a["channels"].toInt(), 2);
  const double audioLength = a["duration"].toString().toDouble();
  const double videoLength = v["duration"].toString().toDouble();
  EXPECT_NEAR(audioLength, videoLength, 1024.0 / 44100) << audioLength << " / " << videoLength;

  nv::TFFDecoder d;
  d.DesireAudioChannels = 2;
  d.DesireAudioSampleRate = 44100;
  d.DesireAudioSampleFormat = 1;
  ASSERT_TRUE(d.LoadFile(setup.Plan.OutputFile));
  std::vector<int16_t> left;
  nv::TWaveInfo w;
  while (d.DecodeAudio(w)) {
    const int16_t* s = reinterpret_cast<const int16_t*>(w.Buffer);
    for (int i = 0; i < w.Samples; ++i) left.push_back(s[2 * i]);
  }
  // The picture header is silent, then the music plays from its end. At 25
  // frames a second each slide takes 18 + 8 frames, so the sixth slide,
  // which pauses the music, is shown from frame 26 + 5 * 26 (6.24 s) to
  // frame 182 (7.28 s). The trailer clip has no sound.
  struct Span {
    double from, to;
    bool sound;
  } spans[] = {{0.05, 0.95, false}, {1.1, 3.9, true},   {4.1, 6.2, true},
               {6.3, 7.22, false},  {7.33, 10.9, true}, {11.1, 11.9, false}};
  for (const Span& s : spans) {
    const double rms = Rms(left, s.from, s.to);
    if (s.sound) EXPECT_GT(rms, 1000) << s.from << ".." << s.to;
    else EXPECT_LT(rms, 30) << s.from << ".." << s.to;
  }
}

}  // namespace
