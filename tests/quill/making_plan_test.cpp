// The making plan and the run's progress texts: pure functions, checked
// against worked examples.
#include <gtest/gtest.h>

#include "Quill/making/MakingPlan.h"
#include "Quill/making/RunProgress.h"
#include "making_fixture.h"

using namespace quill;

namespace {

// Times are in microseconds: Slide(3000000, 1000000) is 3 s of display and a 1 s transition. Every
// slide gets the same transition id.
TMyRec Slide(int64_t display, int64_t transition, int w = 1280, int h = 720) {
  TMyRec r;
  r.PictureDelay = display;
  r.TransitionDelay = transition;
  r.ImageSizeW = w;
  r.ImageSizeH = h;
  r.TransitionID = 119;
  return r;
}

// The frame size is fixed so that expectations such as "-s 1280*720" hold whatever the shared
// fixture sets.
TMakingOutput Mp4() {
  TMakingOutput o = makingtest::Mp4();
  o.LFrameSize = "1280*720";
  return o;
}

}  // namespace

// The frame count rounds to the nearest frame: 1.02 s at 25 fps is 25.5 frames, giving 26. Zero
// and 10 ms still give one frame.
TEST(MakingPlan, FrameCountsRoundAndNeverDropBelowOne) {
  struct Case {
    int64_t us;
    int rate, frames;
  } cases[] = {{3000000, 25, 75}, {1000000, 25, 25}, {1020000, 25, 26},
               {0, 25, 1},        {10000, 25, 1},    {1500000, 30, 45}};
  for (const Case& c : cases) EXPECT_EQ(FrameCount(c.us, c.rate), c.frames) << c.us << " at " << c.rate;
}

TEST(MakingPlan, TransitionStepsOf25And200Frames) {
  std::vector<int> steps;
  // With 25 frames each step is 4 percent, from 0 up to 96; the last frame does not reach 100.
  for (int i = 0; i < 25; ++i) steps.push_back(TransitionPercent(i, 25));
  std::vector<int> want;
  for (int p = 0; p <= 96; p += 4) want.push_back(p);
  EXPECT_EQ(steps, want);
  int distinct = 0, last = -1;
  // With 200 frames each percent lasts two frames, so exactly 100 different values appear.
  for (int i = 0; i < 200; ++i)
    if (TransitionPercent(i, 200) != last) ++distinct, last = TransitionPercent(i, 200);
  EXPECT_EQ(distinct, 100);
}

TEST(MakingPlan, FrameSizeFromReferencePictureAndScreen) {
  struct Case {
    int iw, ih, sw, sh;
    const char* size;
  } cases[] = {
      {4000, 3000, 1920, 1080, "1440*1080"},  // wider than the screen, then too high
      {1080, 1920, 1920, 1080, "1920*1080"},  // portrait: sides exchanged
      {1281, 721, 1920, 1080, "1280*720"},  // fits: made even
      {3000, 1000, 1920, 1080, "1920*640"},  // wider than the screen, height fits
      {1000, 1200, 1920, 1080, "1200*1000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameSizeFromPicture(c.iw, c.ih, QSize(c.sw, c.sh)), QString(c.size)) << c.iw << "x" << c.ih;
  // Text that cannot be read falls back to 1280x960, and the height reads no more than four
  // digits, so "48012" gives 4801.
  EXPECT_EQ(ParseFrameSize("720*576"), QSize(720, 576));
  EXPECT_EQ(ParseFrameSize("abc*def"), QSize(1280, 960));
  EXPECT_EQ(ParseFrameSize("640*48012"), QSize(640, 4801));  // at most four digits after "*"
}

TEST(MakingPlan, FrameRateFromProfileAndVideoSlides) {
  EXPECT_EQ(OutFrameRate("25/1", 0), 25);
  // NTSC style rates round to whole frames: 30000/1001 (29.97) gives 30 and 24000/1001 gives 24;
  // unreadable text gives 25.
  EXPECT_EQ(OutFrameRate("30000/1001", 0), 30);
  EXPECT_EQ(OutFrameRate("24000/1001", 0), 24);
  EXPECT_EQ(OutFrameRate("x", 0), 25);
  EXPECT_EQ(OutFrameRate("25/1", 30), 30);  // a video slide's rate wins
  // The video slide's 30 fps wins over the profile's 25/1, both in the plan and in the options for
  // the frame input.
  TPlanInput in;
  in.Slides = {Slide(3000000, 1000000), Slide(3000000, 1000000)};
  in.Slides[1].isVideo = true;
  in.Slides[1].VideoFrameRate = 30;
  in.Output = Mp4();
  TMakingPlan plan;
  ASSERT_TRUE(MakePlan(in, plan).Ok);
  EXPECT_EQ(plan.OutFrameRate, 30);
  EXPECT_TRUE(plan.FrameInputOptions.contains("-r 30/1 -s 1280*720")) << plan.FrameInputOptions.toStdString();
}

TEST(MakingPlan, TimeLineOfTheOutputModes) {
  TAlbumSettings album;
  album.Header.Enabled = album.Trailer.Enabled = true;
  // Header and trailer add 5 s each and the music starts 2 s late; the pictures last 12 s.
  album.Header.Duration = album.Trailer.Duration = 5000000;
  album.MusicStartOffset = 2000000;
  TSlideScan scan;
  scan.VideoDuration = 12000000;
  struct Case {
    int mode;
    int64_t audio;
    int64_t length, body;
    int vr, ar;
    bool loop;
  } cases[] = {
      {1, 10000000, 22000000, 12000000, 1, 2, true},  // music loops: 12 s body
      {2, 10000000, 22000000, 10000000, 1, 1, false},  // + music offset
      {5, 10000000, 22000000, 12000000, 1, 1, false},  // pictures + 10 s
      {6, 25000000, 37000000, 25000000, 3, 1, false},  // pictures loop 3 times
      {6, 24000000, 36000000, 24000000, 3, 1, false},  // an exact multiple passes the end too
      {1, 4000000, 22000000, 12000000, 1, 4, true},  // music 4 s: played 4 times
      {4, 10000000, 22000000, 10000000, 1, 1, false},  // length from the pictures
      {5, 0, 22000000, 12000000, 1, 1, false},  // no music
  };
  for (const Case& c : cases) {
    TTimeLine t;
    ASSERT_TRUE(PlanTimeLine(c.mode, scan, c.audio, album, t).Ok);
    EXPECT_EQ(t.TimeLength, c.length) << "mode " << c.mode;
    EXPECT_EQ(t.FOutputDuration, c.body) << "mode " << c.mode;
    EXPECT_EQ(t.VRTimes, c.vr) << "mode " << c.mode;
    EXPECT_EQ(t.ARTimes, c.ar) << "mode " << c.mode;
    EXPECT_EQ(t.LoopMusic, c.loop) << "mode " << c.mode;
  }
  // Header and trailer count only when they are on.
  album.Header.Enabled = album.Trailer.Enabled = false;
  TTimeLine t;
  ASSERT_TRUE(PlanTimeLine(5, scan, 10000000, album, t).Ok);
  EXPECT_EQ(t.TimeLength, 12000000);
  // Pictures of no length cannot loop up to the music.
  scan.VideoDuration = 0;
  // Looping the pictures up to the music cannot be counted when the pictures have no length, so
  // the plan is refused.
  EXPECT_FALSE(PlanTimeLine(6, scan, 10000000, album, t).Ok);
  // Lengths out of a damaged list are refused instead of counting for ever.
  scan.VideoDuration = 1;
  // Values near the int64 limit are refused, not counted up to.
  EXPECT_FALSE(PlanTimeLine(6, scan, INT64_C(9000000000000000000), album, t).Ok);
  scan.VideoDuration = INT64_C(9000000000000000000);
  EXPECT_FALSE(PlanTimeLine(1, scan, 1, album, t).Ok);
}

TEST(MakingPlan, PictureTimesFittedToTheMusicOnACopy) {
  TPlanInput in;
  in.Slides = {Slide(3000000, 1000000), Slide(3000000, 1000000)};  // 8 s
  in.Output = Mp4();
  in.MusicCount = 1;
  in.AudioDuration = 9100000;
  in.OutputMode = omLengthenPictures;
  TMakingPlan plan;
  ASSERT_TRUE(MakePlan(in, plan).Ok);
  EXPECT_TRUE(plan.SlidesChanged);
  // Lengthening goes in whole 0.2 s steps to the first total that covers the 9.1 s of music, 9.2
  // s.
  EXPECT_EQ(plan.Scan.VideoDuration, 9200000);  // whole 0.2 s steps until the music is covered
  EXPECT_EQ(plan.Slides[0].PictureDelay + plan.Slides[1].PictureDelay, 7200000);
  // The plan works on its own copy of the slides; in.Slides keeps its 3 s.
  EXPECT_EQ(in.Slides[0].PictureDelay, 3000000);  // the list itself is untouched
  in.OutputMode = omShortenPictures;
  in.AudioDuration = 6000000;
  ASSERT_TRUE(MakePlan(in, plan).Ok);
  EXPECT_EQ(plan.Scan.VideoDuration, 6200000);
  EXPECT_EQ(plan.Slides[0].PictureDelay + plan.Slides[1].PictureDelay, 4000000);
  // 0.7 s of music is too short for the two slides, so the plan fails with an error text.
  in.AudioDuration = 700000;  // not even 0.4 s a slide
  TPlanResult r = MakePlan(in, plan);
  EXPECT_FALSE(r.Ok);
  EXPECT_FALSE(r.Error.isEmpty());
}

TEST(MakingPlan, OutputOptionTextsOfSeveralProfiles) {
  TTimeLine t;
  t.TimeLength = 47000000;
  const QSize hd(1280, 720);
  // The 47 s length becomes "-t 00:00:47.000", 1280x720 becomes "-aspect 16:9", and the last
  // argument gives "-threads 4".
  EXPECT_EQ(
      OutputOptionText(Mp4(), hd, t, 4),
      " -q:v 0 -c:v libx264 -profile:v high -pix_fmt yuv420p -r 25/1 -vf \"scale=1280:720\" -c:a aac"
      " -astrict experimental -b:a 128k -ac 2 -ar 44100 -t 00:00:47.000 -aspect 16:9 -threads 4 -crf 23");
  TMakingOutput ipod = Mp4();
  ipod.LForceFormat = "ipod";
  ipod.LVClass = "8";
  // For the ipod format no "-f" option is written, and the baseline profile is used.
  const QString i = OutputOptionText(ipod, hd, t, 2);
  EXPECT_TRUE(i.contains("-profile:v baseline -pix_fmt yuv420p"));
  EXPECT_FALSE(i.contains("-f "));
  EXPECT_TRUE(i.endsWith("-crf 40"));
  TMakingOutput hevc = Mp4();
  hevc.LVideoCodec = "libx265";
  const QString x = OutputOptionText(hevc, hd, t, 2);
  // With libx265 the quality goes inside -x265-params, and no separate -crf is written.
  EXPECT_TRUE(x.contains("-preset veryfast -x265-params crf=25"));
  EXPECT_FALSE(x.contains("-crf "));
  TMakingOutput avi;
  avi.LFrameSize = "640*480";
  avi.LFrameRate = "25/1";
  avi.LVideoCodec = "mpeg4";
  avi.LAudioCodec = "libmp3lame";
  avi.LForceFormat = "avi";
  avi.LVClass = "3";
  EXPECT_EQ(
      OutputOptionText(avi, QSize(640, 480), t, 2),
      " -q:v 3 -c:v mpeg4 -f avi -r 25/1 -vf \"scale=640:480\" -c:a libmp3lame -t 00:00:47.000 -aspect 4:3");
  // A target brings its own rate: no second "-r".
  TMakingOutput vcd;
  vcd.TargetOptions = "-target pal-vcd -r 25";
  vcd.LFrameSize = "352*288";
  vcd.LFrameRate = "25/1";
  vcd.LVideoCodec = "mpeg1video";
  const QString v = OutputOptionText(vcd, QSize(352, 288), t, 2);
  // The target options come first, and since they carry their own rate the profile's "-r 25/1" is
  // left out.
  EXPECT_TRUE(v.startsWith(" -target pal-vcd -r 25 -q:v 0 -c:v mpeg1video -vf")) << v.toStdString();
  EXPECT_EQ(v.count("-r "), 1);
  // The profile unit's aspect text is used when it is given.
  TMakingOutput named = Mp4();
  // When the profile gives an aspect callback, its text replaces the aspect computed from the
  // size.
  named.AspectText = [](double) { return QStringLiteral("3:2"); };
  EXPECT_TRUE(OutputOptionText(named, QSize(1280, 852), t, 1).contains("-aspect 3:2"));
}

TEST(MakingPlan, SoundInputWhenThereIsMusicOrAClipKeepsItsSound) {
  TPlanInput in;
  in.Slides = {Slide(3000000, 1000000)};
  in.Output = Mp4();
  TMakingPlan plan;
  ASSERT_TRUE(MakePlan(in, plan).Ok);
  // With no music and no clip sound there is no audio input.
  EXPECT_FALSE(plan.HasAudioInput);
  in.Slides[0].isVideo = in.Slides[0].hasAudio = in.Slides[0].keepAudio = true;
  ASSERT_TRUE(MakePlan(in, plan).Ok);
  // The wave input options are compared character for character, so the spacing in each expected
  // text matters.
  EXPECT_EQ(plan.WaveInputOptions, "-f waveinput -ar 44100  -ac 2 -sample_fmt s16 -re");
  in.MusicCount = 1;
  in.AudioDuration = 4000000;
  ASSERT_TRUE(MakePlan(in, plan).Ok);
  EXPECT_EQ(plan.WaveInputOptions, "-f waveinput -ar 44100 -ac 2 -sample_fmt s16 -re");
}

TEST(MakingPlan, RefusesAnEmptyListAndImpossibleSizes) {
  TPlanInput in;
  in.Output = Mp4();
  TMakingPlan plan;
  // An empty slide list is refused, and so is a frame width of 99999.
  EXPECT_FALSE(MakePlan(in, plan).Ok);
  in.Slides = {Slide(3000000, 1000000)};
  in.Output.LFrameSize = "99999*720";
  EXPECT_FALSE(MakePlan(in, plan).Ok);
}

TEST(RunProgress, ClockAndRemainingTime) {
  struct Case {
    int64_t s;
    const char* text;
  } clocks[] = {{0, "--:--"},    {-5, "--:--"},     {59, "00:59"},      {60, "01:00"},
                {3599, "59:59"}, {3600, "1:00:00"}, {36309, "10:05:09"}};
  // Zero and negative seconds show "--:--"; below an hour the clock is mm:ss, and from 3600 s it
  // is h:mm:ss with no padded hour, as 36309 s = 10 h 5 min 9 s.
  for (const Case& c : clocks) EXPECT_EQ(FormatClock(c.s), QString(c.text)) << c.s;
  // 20 s spent on 10 s of a 30 s output predicts 40 s more for the remaining 20 s. Nothing made
  // gives zeros, and output past the total gives no remaining time.
  EXPECT_EQ(ElapsedRemainingText(20, 10000000, 30000000), "00:20 / 00:40");
  EXPECT_EQ(ElapsedRemainingText(20, 0, 30000000), "00:00 / 00:00");
  EXPECT_EQ(ElapsedRemainingText(20, 40000000, 30000000), "00:20 / 00:00");
  // 3723004000 read as microseconds is 1 h 2 min 3.004 s.
  EXPECT_EQ(FormatDurationMs(3723004000), "01:02:03.004");
}

TEST(RunProgress, RunTimeAndPercent) {
  TRunClock c;
  // The first event only sets the start; the 1200 ms to the next event count in full.
  c.Event(100000);
  EXPECT_EQ(c.Utime(), 0);
  c.Event(101200);
  EXPECT_EQ(c.Utime(), 1200);
  c.Event(111200);  // a 10 s pause counts as one second
  EXPECT_EQ(c.Utime(), 2200);
  // The percent is done over total, capped at 100; with a total of 0 the third argument is
  // returned unchanged.
  EXPECT_DOUBLE_EQ(ProgressPercent(30000000, 120000000, 0), 25.0);
  EXPECT_DOUBLE_EQ(ProgressPercent(130000000, 120000000, 0), 100.0);
  EXPECT_DOUBLE_EQ(ProgressPercent(5, 0, 12.5), 12.5);
  // The line shows 120 s as 02:00, 20000 ms as 00:20 elapsed, and 3 * 1048576 bytes as 3.00 MB.
  EXPECT_EQ(ProgressLine(25, 120000000, 20000, 10000000, 30000000, 3 * 1048576),
            "Progress: 25.00% , Duration: 02:00 , Time Elapsed / Remaining: 00:20 / 00:40 , Size: 3.00 MB");
  EXPECT_EQ(TaskbarState(3), 4);
  EXPECT_EQ(TaskbarState(7), 0);
  int td = 0, pd = 0;
  PreviewInterval(1500000, 3000000, td, pd);
  EXPECT_EQ(td, 15);
  EXPECT_EQ(pd, 3000);
}

TEST(RunProgress, PreviewSizes) {
  // The panel is 640x360, and the frame is fitted into it and centred: 1024x768 becomes 480x360 at
  // x = 80, and 2560x720 becomes 640x180 at y = 90.
  EXPECT_EQ(PreviewPanelRect(1280, 720), QRect(0, 0, 640, 360));
  EXPECT_EQ(PreviewPanelRect(1024, 768), QRect(80, 0, 480, 360));
  EXPECT_EQ(PreviewPanelRect(720, 720), QRect(140, 0, 360, 360));
  EXPECT_EQ(PreviewPanelRect(2560, 720), QRect(0, 90, 640, 180));
  // For 1280x720 in a 480x360 area the image is 640x360 at x = -80, wider than the area on both
  // sides; 1920x800 fits 480 wide as 480x200 at y = 80.
  EXPECT_EQ(PreviewImageRect(1280, 720, 480, 360), QRect(-80, 0, 640, 360));
  EXPECT_EQ(PreviewImageRect(1920, 800, 480, 360), QRect(0, 80, 480, 200));
}
