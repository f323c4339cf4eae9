// The after-done actions with a fake window and fake power requests: each
// choice after a finished run, and nothing at all after a stop or a failure.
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
    RunAfterDone(c.index, true, r, &r);
    EXPECT_EQ(r.calls, c.calls);
  }
}

TEST(AfterDone, StoppedOrFailedRunsDoNothingMore) {
  // The end of the run has said "stopped" or why it failed; no completion
  // message, no folder, no closing and above all no power action follows.
  for (int index = adNothing; index <= adStandBy; ++index) {
    TRecorder r;
    RunAfterDone(index, false, r, &r);
    EXPECT_TRUE(r.calls.isEmpty()) << index << ": " << r.calls.join(", ").toStdString();
  }
}

TEST(AfterDone, AFailingPowerRequestIsReported) {
  TRecorder r;
  r.refuse = true;
  RunAfterDone(adPowerOff, true, r, &r);
  EXPECT_EQ(r.calls.last(), "error:Interactive authentication required.");
  TRecorder none;
  RunAfterDone(adHibernate, true, none, nullptr);
  ASSERT_FALSE(none.calls.isEmpty());
  EXPECT_TRUE(none.calls.last().startsWith("error:"));
}

}  // namespace
