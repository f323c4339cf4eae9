// The run: texts and decisions of a run, the encoder pool over a fake
// encoder driven by explicit events, and the task hooks.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>

#include "converter/core/EncoderPool.h"
#include "converter/core/Languages.h"
#include "converter/core/MergeTrim.h"
#include "converter/core/RunTexts.h"
#include "converter/core/TaskHooks.h"
#include "converter/core/TaskList.h"
#include "tests/common/media_error_texts.h"
#include "tests/converter/fake_pool_encoder.h"

using namespace zentor;
using zentortest::Drain;
using zentortest::FakeEncoder;
using zentortest::FakeFactory;

TEST(ZentorRunTexts, TimeTexts) {
  struct {
    int64_t us;
    uint8_t mode;
    const char* text;
  } cases[] = {
      {3725000000, 0, "1:02:05"},   {125500000, 1, "02:05.500"},
      {65007000, 1, "01:05.007"},   {65050000, 1, "01:05.050"},
      {59000000, 0, "00:59"},       {3599999999, 0, "59:59"},
      {36000000000, 0, "10:00:00"}, {-5, 0, "00:00"},
  };
  // Mode 0 shows minutes and seconds, with hours only when there are any: 3725000000 us is
  // 1:02:05. Mode 1 adds milliseconds. 3599999999 shows 59:59, so part seconds are dropped, and a
  // negative time shows 00:00.
  for (const auto& c : cases) EXPECT_EQ(GetTimeStr(c.us, c.mode), c.text) << c.us;

  struct {
    int64_t total, current, seconds;
    const char* text;
  } er[] = {
      {100, 25, 30, "00:30 / 01:30"},  // a quarter done after 30 s
      {100, 0, 30, "00:00 / 00:00"},  // nothing encoded yet: nothing to extrapolate
      {100, 120, 30, "00:30 / 00:00"},  // past the announced length
      {1, 1, 4000, "1:06:40 / 00:00"},  // the final text of a finished task
  };
  // Remaining time is extrapolated from the share done: 25 of 100 after 30 s gives 120 s in all,
  // so 90 s are left. With nothing done both parts show 00:00, and past the total nothing is left.
  for (const auto& c : er)
    EXPECT_EQ(GetElapsedRemainingText(c.total, c.current, c.seconds), c.text) << c.total << " " << c.current;
}

TEST(ZentorRunTexts, ElapsedTimeCountsAPauseOrStallAsOneSecond) {
  // The count adds each gap between events, but a long gap adds only 1000 ms: 5000 to 7000 gives
  // 2000, the 10 s pause adds 1000, and a gap of 2999 ms is added in full.
  int64_t begin = 0, ms = 0;
  StepElapsed(5000, &begin, &ms);  // the first event starts the count
  EXPECT_EQ(ms, 0);
  StepElapsed(6000, &begin, &ms);
  StepElapsed(7000, &begin, &ms);
  EXPECT_EQ(ms, 2000);
  StepElapsed(17000, &begin, &ms);  // paused for 10 s
  EXPECT_EQ(ms, 3000);
  StepElapsed(19999, &begin, &ms);  // 2999 ms still counts whole
  EXPECT_EQ(ms, 5999);
}

TEST(ZentorRunTexts, CodecThreadsAndRunEndPlans) {
  // Cores are split evenly over the slots, never below one: 8 over 4 gives 2, and 2 over 6 gives
  // 1.
  EXPECT_EQ(CodecThreadShare(8, 4), 2);
  EXPECT_EQ(CodecThreadShare(4, 4), 1);
  EXPECT_EQ(CodecThreadShare(2, 6), 1);
  EXPECT_EQ(CodecThreadShare(8, 1), 8);

  using A = TAfterDone;
  // Mode 1 opens the folder, 2 exits, 3 powers off, 4 hibernates, 5 suspends and 0 does nothing.
  // Only the clean run with mode 1 shows the completion box, and in the cases below modes 2 to 5
  // give no action after a stop of all or a failure.
  struct {
    int mode;
    bool stoppedAll;
    int stops, failures;
    bool list, box;
    A action;
  } cases[] = {
      {1, false, 0, 0, false, true, A::OpenFolder},
      {1, true, 0, 0, false, false, A::OpenFolder},  // the folder opens after a stop of all too
      {1, false, 0, 1, false, false, A::OpenFolder},  // a failure is not "completed"
      {1, false, 1, 0, true, false, A::None},  // single stops: their list instead of any action
      {3, true, 1, 0, false, false, A::None},  // a stop of all drops that list
      {2, false, 0, 0, false, false, A::Exit},
      {2, true, 0, 0, false, false, A::None},
      {3, false, 0, 0, false, false, A::PowerOff},
      {4, false, 0, 0, false, false, A::Hibernate},
      {5, false, 0, 0, false, false, A::Suspend},
      {3, false, 0, 2, false, false, A::None},  // no power action after a failed item
      {5, true, 0, 0, false, false, A::None},
      {0, false, 0, 0, false, false, A::None},
  };
  for (const auto& c : cases) {
    // Stops the user made one by one show the finished list, unless everything was stopped.
    const TRunEndPlan p = PlanRunEnd(c.mode, c.stoppedAll, c.stops, c.failures);
    EXPECT_EQ(p.ShowFinishedList, c.list) << c.mode << c.stoppedAll << c.stops << c.failures;
    EXPECT_EQ(p.ShowCompletionBox, c.box) << c.mode << c.stoppedAll << c.stops << c.failures;
    EXPECT_EQ(p.Action, c.action) << c.mode << c.stoppedAll << c.stops << c.failures;
  }
}

// Passes MediaErrorText to the shared check that it gives a text for every kind of media error.
TEST(ZentorRunTexts, EveryKindOfMediaErrorHasItsText) { ExpectATextForEveryMediaError(MediaErrorText); }

namespace {

const QString kMp4 = "C||K||T||mp4||0&MP4@Original&h264&Original&1000&44100&aac&2&128+";

// A pool over a fake encoder factory. Encoders move only when a test calls Finish, Fail or
// Progress on them, and the pool's clock reads now, so times advance only when a test moves it.
struct PoolFixture : ::testing::Test {
  QTemporaryDir out;
  const QString temp = out.path() + "/tmp/";
  TTaskList list;
  FakeFactory factory;
  TEncoderPool pool{&list, &factory};
  std::vector<TRunSummary> ends;
  QStringList logged, exceptions;  // the engine's words for the log; the exceptions said
  int64_t now = 1;

  PoolFixture() {
    list.OutputFolder = out.path() + "/";
    pool.Clock = [this] { return now; };
    QObject::connect(&pool, &TEncoderPool::RunEnded, [this](const TRunSummary& s) { ends.push_back(s); });
    QObject::connect(&pool, &TEncoderPool::MediaWords, [this](const QString& l) { logged << l; });
    QObject::connect(&pool, &TEncoderPool::TaskException, [this](const QString& m) { exceptions << m; });
  }
  // Items come from AddProbedItem with the kMp4 profile; the tests below expect item a to read
  // /in/a.avi and write a.mp4.
  TTaskNode* Add(const QString& name) { return zentortest::AddProbedItem(list, name, kMp4); }
  // SetupOnWorker is false so each item's setup runs on this thread, and Drain lets the queued
  // work run before the test looks at the encoders.
  void Start(int encoders, int cores = 4) {
    TPoolSettings s;
    s.Slots = encoders;
    s.Cores = cores;
    s.Options.OutputFolder = list.OutputFolder;
    s.Options.MultiThreadingEncoding = true;
    s.SetupOnWorker = false;
    s.TempFolder = temp;
    ASSERT_TRUE(pool.Start(s));
    Drain();
  }
  // Finishes every running task, one round at a time, until the run ends.
  int FinishAll(int maxRunning) {
    int rounds = 0;
    // The 100-round cap keeps a pool that never ends its run from hanging the test; each round
    // also checks that no more than maxRunning encoders run at once.
    while (ends.empty() && rounds < 100) {
      auto running = factory.Running();
      EXPECT_LE(int(running.size()), maxRunning);
      // Nothing running while no end has come means the run stalled; the loop stops and the
      // caller's checks on ends fail.
      if (running.empty()) break;
      for (FakeEncoder* e : running) e->Finish();
      Drain();
      ++rounds;
    }
    return rounds;
  }
  QStringList Inputs() const {
    QStringList all;
    for (const TTaskNode* n : list.AllNodes()) all << n->Rec.InputFileName;
    return all;
  }
};

}  // namespace

// The progress window opens centred over the main window and never
// beyond the screen's free area, its title bar first.
TEST(ZentorRunTexts, ProgressWindowPlaceKeepsTheFrameOnTheScreen) {
  // The free area runs from y 30 to 600. Centred: the main window's centre (400, 300) less half of
  // 300 by 200 is (250, 200). Off the right, x is pulled back to 800 - 300 = 500 while y 400 still
  // fits. A frame taller than the area keeps its top at 30.
  const QRect screen(0, 30, 800, 570);
  struct {
    QRect main;
    QSize frame;
    QPoint at;
  } cases[] = {
      {{100, 100, 600, 400}, {300, 200}, {250, 200}},  // centred
      {{0, 30, 600, 400}, {657, 650}, {0, 30}},  // taller and wider than the main window at the top
      {{500, 300, 600, 400}, {300, 200}, {500, 400}},  // off the right and bottom
      {{0, 0, 600, 400}, {900, 700}, {0, 30}},  // larger than the screen: the top-left shows
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressWindowPlace(c.main, c.frame, screen), c.at) << c.main.x();
  // With an empty screen rect the frame is only centred: (300, 200) less (350, 300) gives (-50,
  // -100).
  EXPECT_EQ(ProgressWindowPlace({0, 0, 600, 400}, {700, 600}, QRect()), QPoint(-50, -100)) << "no screen";
}

TEST_F(PoolFixture, ThreeEncodersOverTwoItemsEndAfterBoth) {
  Add("a");
  Add("b");
  Start(3);
  EXPECT_EQ(factory.Running().size(), 2u);  // the third slot found nothing
  EXPECT_EQ(pool.SlotTag(2), -2);
  EXPECT_TRUE(ends.empty());
  factory.RunningOn("/in/a.avi")->Finish();
  Drain();
  EXPECT_TRUE(ends.empty()) << "one task still converts";
  factory.RunningOn("/in/b.avi")->Finish();
  Drain();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Finished, 2);
  EXPECT_EQ(ends[0].Failures, 0);
  EXPECT_FALSE(pool.Converting());
  EXPECT_FALSE(list.Converting);
  // After the run each item shows 100 %, has no task index left (-1) and stays checked.
  for (const TTaskNode* n : list.AllNodes()) {
    EXPECT_EQ(n->Rec.Progress, 100);
    EXPECT_EQ(n->Rec.TaskIndex, -1);
    EXPECT_TRUE(n->Rec.Checked);
  }
}

TEST_F(PoolFixture, ThreeEncodersOverSevenItemsConvertEachOnce) {
  for (const char* n : {"a", "b", "c", "d", "e", "f", "g"}) Add(n);
  std::map<QString, int> taken;
  // Counts how often each input is taken and checks its output name: /in/a.avi goes to the output
  // folder as a.mp4.
  QObject::connect(&pool, &TEncoderPool::TaskStarted, [&](int slot) {
    auto* e = static_cast<FakeEncoder*>(pool.Encoder(slot));
    taken[e->inputs[0][0]]++;
    EXPECT_EQ(e->outputs[0].FileName, list.OutputFolder + QFileInfo(e->inputs[0][0]).baseName() + ".mp4");
  });
  Start(3);
  EXPECT_EQ(factory.Running().size(), 3u);
  EXPECT_EQ(FinishAll(3), 3);  // 3 + 3 + 1
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Finished, 7);
  EXPECT_EQ(taken.size(), 7u);
  for (const auto& [input, count] : taken) EXPECT_EQ(count, 1) << input.toStdString();
  EXPECT_TRUE(factory.live.empty()) << "the pool's encoders go with the run";
}

TEST_F(PoolFixture, ProgressGivesPercentTimesAndSize) {
  TTaskNode* a = Add("a");
  Start(1);
  FakeEncoder* e = factory.Running().at(0);
  // An event a second for 30 s, a quarter done.
  for (int i = 0; i <= 30; ++i) {
    // Current grows to 25000000 of 100000000 and size to 1048576 bytes, shown as 1.00MB; now moves
    // after each event, so the last one comes at 30 s.
    e->Progress(int64_t(i) * 25000000 / 30, 100000000, int64_t(i) * 1048576 / 30);
    Drain();
    now += 1000;
  }
  EXPECT_DOUBLE_EQ(a->Rec.Progress, 25);
  EXPECT_EQ(a->Rec.elespTime, "00:30 / 01:30");
  EXPECT_EQ(a->Rec.OutputSize, "1.00MB");
  e->Progress(25000000, 0);  // no length known: nothing changes
  Drain();
  EXPECT_EQ(a->Rec.elespTime, "00:30 / 01:30");
  // Finishing keeps the elapsed 30 s, since now did not move, and leaves nothing remaining.
  e->Finish();
  Drain();
  EXPECT_EQ(a->Rec.elespTime, "00:30 / 00:00");
}

TEST_F(PoolFixture, FailedTaskIsListedItsPartialOutputRemovedAndTheRunGoesOn) {
  Add("a");
  Add("b");
  QFile done(list.OutputFolder + "done.txt");  // a file of an earlier run
  ASSERT_TRUE(done.open(QIODevice::WriteOnly));
  done.close();
  Start(1);
  FakeEncoder* e = factory.Running().at(0);
  QFile partial(list.OutputFolder + "a.mp4");
  ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
  partial.write("half");
  partial.close();
  e->Fail("/in/a.avi: Invalid data found when processing input");
  Drain();
  // The partial a.mp4 written before the failure is removed, while the earlier run's done.txt
  // stays.
  EXPECT_FALSE(QFileInfo::exists(list.OutputFolder + "a.mp4"));
  EXPECT_TRUE(QFileInfo::exists(done.fileName()));
  // Why, in the language of the texts; the engine's words go to the log.
  EXPECT_EQ(pool.ErrorLines(),
            QStringList({"1. /in/a.avi", "    Cannot convert, error: " + lang::Messages_MediaInvalidData}));
  // The exception signal carries the path and the translated reason; a failure while converting is
  // worded Cannot convert, unlike the File open error of a setup that fails.
  EXPECT_EQ(exceptions, QStringList{"/in/a.avi: " + lang::Messages_MediaInvalidData});
  EXPECT_EQ(logged, QStringList{"/in/a.avi: Invalid data found when processing input"});
  ASSERT_NE(factory.RunningOn("/in/b.avi"), nullptr) << "the slot goes on with the next item";
  factory.RunningOn("/in/b.avi")->Finish();
  Drain();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Finished, 1);
  EXPECT_EQ(ends[0].Failures, 1);
  // A failed item ends with progress -1, the value of an item that is ready to run again.
  EXPECT_EQ(list.Top(0)->Rec.Progress, -1);
}

TEST_F(PoolFixture, ItemsThatCannotBeSetUpAreListedAndSkipped) {
  Add("bad");
  TTaskNode* merged = Add("m");
  merged->Rec.ImageIndex = nkMerged;
  merged->Rec.MergedUseInCore = false;  // a merge only a script can join, here of no parts
  Add("good");
  // badInputs makes the fake refuse this path at setup, so the item never gets an encoder.
  factory.badInputs << "/in/bad.avi";
  Start(1);
  ASSERT_EQ(factory.Running().size(), 1u);
  EXPECT_EQ(factory.Running()[0]->inputs[0][0], "/in/good.avi");
  const QStringList lines = pool.ErrorLines();
  // Two lines for each of the two items that cannot be set up, listed before any task finishes.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "1. /in/bad.avi");
  EXPECT_EQ(lines[1], "    File open error! " + lang::Messages_MediaInvalidData);
  EXPECT_EQ(logged, QStringList{"Cannot open /in/bad.avi: Invalid data found when processing input"});
  EXPECT_EQ(lines[2], "2. /in/m.avi");
  EXPECT_EQ(lines[3], "    Cannot convert, error: The merged item has no parts.");
  FinishAll(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Failures, 2);
  EXPECT_EQ(ends[0].ErrorLines, lines);
}

TEST_F(PoolFixture, AScriptItemRunsItsScriptAndTheRunLeavesNoScriptBehind) {
  // A part with a subtitle: the merge command leaves the join to a script.
  TTaskNode* p1 = Add("p1");
  TTaskNode* p2 = Add("p2");
  for (TTaskNode* p : {p1, p2}) p->Rec.OutFileSet->IFP_AudioSampleRate = 44100;
  p2->Rec.OutFileSet->SubtitleEnabled = true;
  p2->Rec.OutFileSet->SubtitleFile = "/in/p2.ass";
  TTaskNode* merged = MergeItems(list, {p1, p2}, {kMp4, 0, 0}, 1, "Merge");
  ASSERT_FALSE(merged->Rec.MergedUseInCore);
  Start(1);
  ASSERT_EQ(factory.Running().size(), 1u) << pool.ErrorLines().join('\n').toStdString();
  const QString script = factory.Running()[0]->inputs[0][0];
  // The script goes to the temp folder as ~temp0.avs and is the encoder's first input.
  EXPECT_EQ(script, temp + "~temp0.avs");
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains("/in/p1.avi") && text.contains("/in/p2.avi")) << text.toStdString();
  EXPECT_TRUE(text.contains("clip2=TextSub(clip2,\"/in/p2.ass\")")) << text.toStdString();
  EXPECT_EQ(merged->Rec.OutFileSet->FileName, "/in/p1.avi");  // the item keeps naming its file
  FinishAll(1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(pool.ErrorLines().isEmpty()) << pool.ErrorLines().join('\n').toStdString();
  EXPECT_FALSE(QFileInfo::exists(script));
}

// Automatic pad with the second audio track: the script draws the borders
// and picks the track, so the option text has neither a pad nor a map,
// while the item keeps its track choice for later runs.
TEST_F(PoolFixture, AScriptPadsAndPicksTheTrackInsteadOfTheOptionText) {
  TTaskNode* n = Add("wide");
  TOutFileSet& o = *n->Rec.OutFileSet;
  o.ProfileStr = "C||K||T||mp4||0&MP4@1280*720&h264&25&1000&44100&aac&2&128+";
  list.ApplyProfile(n);
  // 1920 by 800 shown at 2.4 into a 1280 by 720 frame: 1920 / 1.778 is 1080, so (1080 - 800) / 2 =
  // 140 rows of border go above and below.
  o.IFP_VideoWidth = 1920, o.IFP_VideoHeight = 800, o.IFP_DisplayAspectRatio = "2.400";
  o.AutoPadBlackBarOrCropLeftRight = 1;
  o.IFP_AudioTrackIndex = 2;
  o.MyExtOptions = " -map 0:v -map 0:a:1";
  Start(1);
  ASSERT_EQ(factory.Running().size(), 1u) << pool.ErrorLines().join('\n').toStdString();
  const FakeEncoder* e = factory.Running()[0];
  const QString script = e->inputs[0][0];
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << script.toStdString();
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains("clip=clip.AddBorders(0,140,0,140)")) << text.toStdString();
  EXPECT_TRUE(text.contains("track=2")) << text.toStdString();
  const QString options = e->outputs[0].Options;
  EXPECT_FALSE(options.contains("pad=")) << options.toStdString();
  EXPECT_FALSE(options.contains("-map")) << options.toStdString();
  // The aspect is the output's 1280 / 720, about 1.778.
  EXPECT_TRUE(options.contains("-aspect 1.778")) << options.toStdString();
  EXPECT_EQ(o.toAVSFileName, script);
  EXPECT_EQ(o.MyExtOptions, " -map 0:v -map 0:a:1");
  FinishAll(1);
}

TEST_F(PoolFixture, StopSelectedStopsOneTaskAndTheSlotGoesOn) {
  TTaskNode* a = Add("a");
  Add("b");
  Add("c");
  Start(2);
  FakeEncoder* ea = factory.RunningOn("/in/a.avi");
  ASSERT_NE(ea, nullptr);
  // Stopping an item that has no task returns false and changes nothing.
  EXPECT_FALSE(pool.StopItem(list.Top(2))) << "c waits: nothing runs for it";
  QFile partial(list.OutputFolder + "a.mp4");
  ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
  partial.close();
  ASSERT_TRUE(pool.StopItem(a));
  // StopItem reaches the item's encoder once, and the freed slot then takes the waiting item c.
  EXPECT_EQ(ea->stops, 1);
  Drain();
  EXPECT_NE(factory.RunningOn("/in/c.avi"), nullptr);
  EXPECT_TRUE(QFileInfo::exists(partial.fileName())) << "a stopped task keeps what it wrote";
  FinishAll(2);
  ASSERT_EQ(ends.size(), 1u);
  // Item a was stopped, so only b and c count as finished, and a stop is not a failure.
  EXPECT_EQ(ends[0].Finished, 2);
  EXPECT_EQ(ends[0].Failures, 0);
  EXPECT_FALSE(ends[0].UserStoppedAll);
  // The stop leaves no stopped mark on the item once the run is over.
  EXPECT_FALSE(a->Rec.UseStoped);
  EXPECT_TRUE(ends[0].ErrorLines.isEmpty());
}

TEST_F(PoolFixture, AStopBeforeTheFirstPictureSaysNothingWasMade) {
  // The engine kept no file: the list says so (a stop, not a failure), and
  // the item is ready again; a stop later keeps its share.
  TTaskNode* a = Add("a");
  TTaskNode* b = Add("b");
  Start(2);
  FakeEncoder* ea = factory.RunningOn("/in/a.avi");
  FakeEncoder* eb = factory.RunningOn("/in/b.avi");
  ASSERT_TRUE(ea && eb);
  // On a stop this fake reports that it wrote no picture.
  ea->stopsBeforeFirstPicture = true;
  eb->Progress(5000000, 10000000);
  Drain();
  pool.StopAll();
  Drain();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].ErrorLines, QStringList({"1. /in/a.avi", "    " + lang::Messages_NothingMade}));
  EXPECT_EQ(ends[0].Failures, 0);
  // Item a is ready again at -1; b keeps its 50 %, 5000000 of 10000000.
  EXPECT_EQ(a->Rec.Progress, -1);
  EXPECT_EQ(b->Rec.Progress, 50);
}

TEST_F(PoolFixture, StopAllEndsTheRunWithoutTakingMore) {
  for (const char* n : {"a", "b", "c", "d"}) Add(n);
  Start(2);
  auto running = factory.Running();
  ASSERT_EQ(running.size(), 2u);
  pool.StopAll();
  // StopAll asks each running encoder to stop exactly once.
  for (FakeEncoder* e : running) EXPECT_EQ(e->stops, 1);
  Drain();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_TRUE(ends[0].UserStoppedAll);
  EXPECT_EQ(ends[0].Finished, 0);
  EXPECT_EQ(factory.created, 2) << "no fresh encoder after a stop of all";
  EXPECT_EQ(list.Top(0)->Rec.Progress, 0) << "a stopped task keeps its share";
  EXPECT_EQ(list.Top(2)->Rec.Progress, -1) << "an item never taken is ready again";
  // The next run takes every item again.
  Start(2);
  EXPECT_EQ(factory.Running().size(), 2u);
}

TEST_F(PoolFixture, PauseAndResumeEveryEncoder) {
  for (const char* n : {"a", "b", "c"}) Add(n);
  Start(2);
  pool.PauseAll();
  for (FakeEncoder* e : factory.Running()) EXPECT_TRUE(e->paused);
  factory.RunningOn("/in/a.avi")->Finish();  // it was just done when the pause came
  Drain();
  FakeEncoder* c = factory.RunningOn("/in/c.avi");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->paused) << "a task started during a pause waits too";
  pool.ResumeAll();
  for (FakeEncoder* e : factory.Running()) EXPECT_FALSE(e->paused);
}

TEST_F(PoolFixture, SlotsShareTheCoresAndTasksCarryTheirOverlays) {
  TTaskNode* a = Add("a");
  TOutFileSet& o = *a->Rec.OutFileSet;
  o.chkAddTextChecked = true;
  o.edtAddTextText = "Hello";
  o.AddTextStartTimeValue = 1000;
  o.AddTextEndTimeValue = 2000000;
  o.AudioFilterChennls = 2;
  // Four slots over eight cores: CodecThreadShare(8, 4) is 2, so each encoder and its option text
  // get two threads.
  Start(4, 8);
  ASSERT_EQ(factory.Running().size(), 1u);
  FakeEncoder* e = factory.Running()[0];
  EXPECT_EQ(e->settings.CodecThreads, 2);
  EXPECT_TRUE(e->outputs[0].Options.contains("-threads 2")) << e->outputs[0].Options.toStdString();
  // The task copies the item's overlay settings, and both hooks are set so frames and samples pass
  // through them.
  const nv::TFFmpeg& t = e->tasks[0];
  EXPECT_EQ(t.FfileName, list.OutputFolder + "a.mp4");
  EXPECT_TRUE(t.AddTxetEnabled);
  EXPECT_EQ(t.AddTxet, "Hello");
  EXPECT_EQ(t.AddTextEndTime, 2000000);
  EXPECT_EQ(t.AudioFilterChennls, 2);
  EXPECT_TRUE(e->outputs[0].VideoOutputHook);
  EXPECT_TRUE(e->outputs[0].AudioOutputHook);
}

// Whatever else the merged item asks for (here black bars), the encoder
// joins every part.
TEST_F(PoolFixture, AMergeTheEncoderJoinsGetsEveryPart) {
  std::vector<TTaskNode*> parts;
  for (const char* p : {"p1", "p2", "p3"}) parts.push_back(Add(p));
  TTaskNode* m = MergeItems(list, parts, {kMp4, 0, 0}, 1, "Merge");
  ASSERT_TRUE(m->Rec.MergedUseInCore);
  m->Rec.OutFileSet->AutoPadBlackBarOrCropLeftRight = 1;
  Start(1);
  ASSERT_EQ(factory.Running().size(), 1u);
  FakeEncoder* e = factory.Running()[0];
  // All three parts are inputs of the one output, in the order they were merged, and Join is set.
  EXPECT_EQ(e->inputs[0], QStringList({"/in/p1.avi", "/in/p2.avi", "/in/p3.avi"}));
  EXPECT_TRUE(e->outputs[0].Join);
  EXPECT_EQ(m->Rec.FileType, 1);
}

TEST(ZentorTaskHooks, BlendOverlay) {
  const QRgb bg = qRgb(0, 0, 200), fg = qRgb(100, 50, 0);
  QImage overlay(4, 4, QImage::Format_ARGB32);
  overlay.fill(fg);
  // White at (0, 0) is the transparent colour passed as 0xFFFFFF below, so that pixel leaves the
  // frame as it was.
  overlay.setPixel(0, 0, qRgb(255, 255, 255));  // the transparent colour
  // Alpha 128 of 255 mixes the two colours about evenly: red 100 gives 50, green 50 gives 25 and
  // blue 200 gives 99. An overlay at (6, 6) is cut at the edge of the 8 by 8 frame, and one that
  // starts left of the frame or below it draws nothing.
  struct {
    const char* name;
    int left, top, alpha;
    QPoint probe;
    QRgb expect;
  } cases[] = {
      {"opaque", 2, 2, 255, {3, 3}, fg},
      {"transparent colour is skipped", 2, 2, 255, {2, 2}, bg},
      {"outside the overlay", 2, 2, 255, {1, 1}, bg},
      {"half", 0, 0, 128, {1, 1}, qRgb(50, 25, 99)},
      {"clipped at the frame edge", 6, 6, 255, {7, 7}, fg},
      {"left outside the frame draws nothing", -1, 0, 255, {1, 1}, bg},
      {"top below the frame draws nothing", 0, 8, 255, {1, 7}, bg},
  };
  for (const auto& c : cases) {
    QImage frame(8, 8, QImage::Format_ARGB32);
    frame.fill(bg);
    BlendOverlayBitmap(frame, overlay, c.left, c.top, c.alpha, 0xFFFFFF);
    // Only the colour bits are compared; alpha is masked off.
    EXPECT_EQ(frame.pixel(c.probe) & 0xFFFFFF, c.expect & 0xFFFFFF) << c.name;
  }
}

TEST(ZentorTaskHooks, TextInsideItsTimeWindowAndChannelChoice) {
  nv::TFFmpeg t;
  t.AddTxetEnabled = true;
  t.AddTxet = "XXXX";
  t.AddTextFontDalogName = "DejaVu Sans";
  t.AddTextFontDalogSize = 20;
  t.AddTextFontDalogColor = 0x0000FF;  // red
  t.AddTextStartTime = 1000;
  t.AddTextEndTime = 2000;
  // Returns true if any pixel of a black frame has red above 128 after the overlays are drawn for
  // that time.
  auto drawn = [&](int64_t pts) {
    QImage frame(120, 60, QImage::Format_ARGB32);
    frame.fill(Qt::black);
    nv::THookInfo h;
    h.Bitmap = &frame;
    h.PTS = pts;
    DrawTaskOverlays(t, &h);
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x)
        if (qRed(frame.pixel(x, y)) > 128) return true;
    return false;
  };
  EXPECT_TRUE(drawn(1500));
  EXPECT_FALSE(drawn(1000)) << "the window is open at both ends";
  EXPECT_FALSE(drawn(2000));
  // Start and end both at 0 give an empty window, so nothing is drawn at 0.
  t.AddTextStartTime = t.AddTextEndTime = 0;
  EXPECT_FALSE(drawn(0));

  int16_t samples[] = {100, -100, 200, -200, 300};
  t.AudioFilterChennls = 1;
  // sizeof gives 10 bytes, five samples in two channels; choice 1 zeroes the second sample of each
  // pair, and the fifth sample, alone in its pair, stays.
  FilterTaskChannels(t, samples, sizeof(samples), 2);
  EXPECT_EQ(std::vector<int16_t>(samples, samples + 5), (std::vector<int16_t>{100, 0, 200, 0, 300}));
  t.AudioFilterChennls = 2;
  FilterTaskChannels(t, samples, sizeof(samples), 2);
  // Choice 2 zeroes the first sample of each pair, so after the previous step only the unpaired
  // 300 is left.
  EXPECT_EQ(std::vector<int16_t>(samples, samples + 5), (std::vector<int16_t>{0, 0, 0, 0, 300}));
  int16_t mono[] = {5, 6};
  // With one channel, choice 2 leaves the samples as they were.
  FilterTaskChannels(t, mono, sizeof(mono), 1);
  EXPECT_EQ(mono[0], 5);
}
