// The after-done actions with a fake window and fake power requests: each
// choice after a finished run, the folder after a stop, nothing after a failure
// or a stop before anything was made.
#include <gtest/gtest.h>

#include <QStringList>

#include "Quill/core/Languages.h"
#include "Quill/ui/AfterDone.h"

using namespace quill;

namespace {

struct TRecorder : IAfterDoneWindow, IPowerActions {
  QStringList calls;
  bool refuse = false;
  void Flash() override { calls << "flash"; }
  void SetStatus(const QString& text) override { calls << "status:" + text; }
  void Information(const QString& text) override { calls << "info:" + text; }
  void Error(const QString& text) override { calls << "error:" + text; }
  void OpenOutputFolder() override { calls << "open"; }
  void CloseMainWindow() override { calls << "close"; }
  bool Request(TPowerAction a, QString* error) override {
    calls << QString("power:%1").arg(int(a));
    if (refuse) *error = "Interactive authentication required.";
    return !refuse;
  }
};

TEST(AfterDone, EachChoiceAfterAFinishedRun) {
  const QString done = "status:" + lang::Status_Finished;
  const struct {
    int index;
    QStringList calls;
  } cases[] = {
      {adNothing, {"flash", done}},
      {adOpenFolder, {"flash", done, "info:" + lang::Dialog_Finished, "open"}},
      {adCloseProgram, {"flash", done, "close"}},
      {adPowerOff, {"flash", done, "power:0"}},
      {adHibernate, {"flash", done, "power:1"}},
      {adStandBy, {"flash", done, "power:2"}},
      {9, {"flash", done}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    TRecorder r;
    RunAfterDone(c.index, TRunEnd::Finished, r, &r);
    EXPECT_EQ(r.calls, c.calls);
  }
}

TEST(AfterDone, AStoppedRunOnlyOpensTheFolderAndAFailedOneNothing) {
  // After a stop the status says so and the output folder is opened without
  // the completion message; nothing is closed and no power action follows.
  // After a failure the end of the run has said why; nothing more is done.
  const QString stopped = "status:" + lang::Status_Stoped;
  for (int index = adNothing; index <= adStandBy; ++index) {
    SCOPED_TRACE(index);
    TRecorder r;
    RunAfterDone(index, TRunEnd::Stopped, r, &r);
    QStringList want{"flash", stopped};
    if (index == adOpenFolder) want << "open";
    EXPECT_EQ(r.calls, want);
    TRecorder failed;
    RunAfterDone(index, TRunEnd::Failed, failed, &failed);
    EXPECT_TRUE(failed.calls.isEmpty()) << failed.calls.join(", ").toStdString();
    // Stopped before its first picture: the status says nothing was made, and
    // there is no folder to look into.
    TRecorder empty;
    RunAfterDone(index, TRunEnd::NothingMade, empty, &empty);
    EXPECT_EQ(empty.calls, QStringList({"flash", "status:" + lang::Messages_NothingMade}));
  }
}

TEST(AfterDone, AFailingPowerRequestIsReported) {
  TRecorder r;
  r.refuse = true;
  RunAfterDone(adPowerOff, TRunEnd::Finished, r, &r);
  EXPECT_EQ(r.calls.last(), "error:Interactive authentication required.");
  TRecorder none;
  RunAfterDone(adHibernate, TRunEnd::Finished, none, nullptr);
  ASSERT_FALSE(none.calls.isEmpty());
  EXPECT_TRUE(none.calls.last().startsWith("error:"));
}

}  // namespace
