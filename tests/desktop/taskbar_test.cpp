// The taskbar progress as launcher-entry signals, through a fake launcher.
#include <gtest/gtest.h>

#include "fake_launcher.h"
#include "platform/desktop/taskbar.h"

using namespace nv::desktop;
using desktoptest::FakeLauncher;
using desktoptest::LauncherLog;

// Each case builds its own bar and log, so exactly one Update is expected; the unknown states 3
// and -1 come out like no progress.
TEST(Taskbar, StatesBecomeLauncherProperties) {
  struct Case {
    int state;
    bool visible, urgent;
  } cases[] = {{tbpNoProgress, false, false},
               {tbpIndeterminate, true, false},
               {tbpNormal, true, false},
               {tbpError, true, true},
               {tbpPaused, true, false},
               {3, false, false},
               {-1, false, false}};
  for (const Case& c : cases) {
    auto log = std::make_shared<LauncherLog>();
    // The log is shared with the launcher the bar owns, so the test can still read what was sent.
    TTaskbarProgress bar("norvane-quillet.desktop", std::make_unique<FakeLauncher>(log));
    bar.SetState(c.state);
    ASSERT_EQ(log->updates.size(), 1) << c.state;
    EXPECT_EQ(log->updates[0].first, "application://norvane-quillet.desktop");
    const QVariantMap& p = log->updates[0].second;
    EXPECT_EQ(p.value("progress-visible").toBool(), c.visible) << c.state;
    EXPECT_EQ(p.value("urgent").toBool(), c.urgent) << c.state;
    EXPECT_FALSE(p.contains("progress")) << "a state change keeps the bar's value";
  }
}

TEST(Taskbar, ValuesShowTheBarAndStayInRange) {
  auto log = std::make_shared<LauncherLog>();
  TTaskbarProgress bar("x.desktop", std::make_unique<FakeLauncher>(log));
  bar.SetValue(25, 100);  // no bar yet: it becomes a normal one first
  ASSERT_EQ(log->updates.size(), 2);
  EXPECT_TRUE(log->updates[0].second.value("progress-visible").toBool());
  EXPECT_DOUBLE_EQ(log->updates[1].second.value("progress").toDouble(), 0.25);
  EXPECT_EQ(bar.State(), tbpNormal);

  bar.SetState(tbpPaused);
  log->updates.clear();
  // 150 of 100 is sent as 1.0 and 5 of 0 as 0.0, so values stay within 0 to 1 and a zero maximum
  // does not divide; neither call makes the paused bar normal.
  bar.SetValue(150, 100);
  bar.SetValue(5, 0);
  ASSERT_EQ(log->updates.size(), 2) << "a paused bar stays paused";
  EXPECT_DOUBLE_EQ(log->updates[0].second.value("progress").toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(log->updates[1].second.value("progress").toDouble(), 0.0);
  EXPECT_EQ(bar.State(), tbpPaused);
}

TEST(Taskbar, WithoutALauncherNothingIsSent) {
  // With no launcher the bar reports itself unavailable, and both calls must still return without
  // sending anything, while the address is built all the same.
  TTaskbarProgress bar("x.desktop", nullptr);
  EXPECT_FALSE(bar.Available());
  bar.SetState(tbpNormal);
  bar.SetValue(1, 2);
  EXPECT_EQ(bar.AppUri(), "application://x.desktop");
}
