/*
 * Checks the start-up and shutdown rules through tables of cases. It covers parsing the command
 * line into a hub window number, a reload flag and the first argument, and centring the window
 * over the hub and handing the hub a position back on close. It also covers choosing what to
 * restore at start and walking the close questions against a scripted answerer that records every
 * call. Each row goes through one function and every output field is compared, so a new case needs
 * only a new row.
 */
#include <gtest/gtest.h>

#include "Quill/core/QuillStart.h"

using namespace quill;

// The first argument counts as a hub number only when it reads as a whole non-negative number:
// "12abc" and "-5" give 0. "/ReLoad" in second place sets the reload flag only with that exact
// case. HasArg is true for any argument, even an empty one.
TEST(QuillStart, CommandLineForms) {
  struct Case {
    QStringList args;
    int64_t hub;
    bool reload;
    bool hasArg;
  } cases[] = {
      {{}, 0, false, false},
      {{"4242"}, 4242, false, true},
      {{"4242", "/ReLoad"}, 4242, true, true},
      {{"4242", "/reload"}, 4242, false, true},  // exact and case-sensitive
      {{"/home/me/My Album.pad"}, 0, false, true},
      {{"12abc"}, 0, false, true},
      {{"-5"}, 0, false, true},
      {{"", "/ReLoad"}, 0, true, true},
  };
  for (const Case& c : cases) {
    const TStartArgs a = ParseStartArgs(c.args);
    EXPECT_EQ(a.HubWindow, c.hub) << c.args.join(' ').toStdString();
    EXPECT_EQ(a.ReLoad, c.reload) << c.args.join(' ').toStdString();
    EXPECT_EQ(a.HasArg, c.hasArg);
    // FirstArg is the list's value(0), which is an empty string when no argument was given.
    EXPECT_EQ(a.FirstArg, c.args.value(0));
  }
}

TEST(QuillStart, CentresOnTheHubAndHandsBackItsPosition) {
  // Hub 786 wide at left 100; the window 747 wide.
  TPlacement p = PlaceOverHub(QRect(100, 50, 786, 456), 747, 578);
  // (786 - 747) / 2 = 19, so the window's left edge is 100 + 19 = 119.
  EXPECT_EQ(p.WinLeftSpace, 19);
  EXPECT_EQ(p.WinTopSpace, -61);  // (456 - 578) / 2 truncated toward zero
  EXPECT_EQ(p.Left, 119);
  EXPECT_EQ(p.Top, 0);  // 50 - 61 is negative
  // Closing at (119, 0) takes the spaces off again: 119 - 19 = 100 and 0 - (-61) = 61. The hub
  // comes back under where the window ended, not at its old top of 50.
  EXPECT_EQ(HubPositionOnClose(119, 0, p), QPoint(100, 61));
  // No hub: the window opens at (0, 0).
  p = PlaceOverHub(QRect(), 747, 578);
  EXPECT_EQ(p.Left, 0);
  EXPECT_EQ(p.Top, 0);
  // Odd differences truncate toward zero on both sides.
  EXPECT_EQ(PlaceOverHub(QRect(0, 0, 750, 500), 747, 503).WinLeftSpace, 1);
  EXPECT_EQ(PlaceOverHub(QRect(0, 0, 750, 500), 747, 503).WinTopSpace, -1);
}

// Across the rows, the welcome shows only when there are no automatic files. HasSelectedResolution
// is false only with neither an automatic file nor an argument.
TEST(QuillStart, RestoreDecisionTable) {
  using A = TRestoreAction;
  struct Case {
    bool pad, img, mus, autoLoad, hasArg, argIsFile;
    A action;
    bool selected, welcome;
  } cases[] = {
      // none of the automatic files
      {0, 0, 0, 1, 0, 0, A::None, false, true},
      {0, 0, 0, 0, 0, 0, A::None, false, true},
      {0, 0, 0, 1, 1, 1, A::OpenArgument, true, true},
      {0, 0, 0, 1, 1, 0, A::IgnoreArgument, true, true},
      // automatic files (a crash), restoring on: a document argument is
      // still what the user asked for
      {1, 0, 0, 1, 1, 1, A::OpenArgument, true, false},
      {1, 0, 0, 1, 1, 0, A::RestoreLastPad, true, false},
      {1, 1, 1, 1, 0, 0, A::RestoreLastPad, true, false},
      {0, 1, 0, 1, 0, 0, A::RestoreLists, true, false},
      {0, 0, 1, 1, 1, 1, A::OpenArgument, true, false},
      // restoring off: the files go, a document argument opens
      {1, 1, 1, 0, 0, 0, A::DeleteAutoFiles, true, false},
      {0, 1, 0, 0, 1, 1, A::OpenArgument, true, false},
  };
  for (const Case& c : cases) {
    // The braces fill TRestoreInput in its field order, so the Case fields must stay in the same
    // order.
    TRestoreInput in{c.pad, c.img, c.mus, c.autoLoad, c.hasArg, c.argIsFile};
    const TRestoreDecision d = DecideRestore(in);
    EXPECT_EQ(int(d.Action), int(c.action)) << c.pad << c.img << c.mus << c.autoLoad << c.hasArg;
    EXPECT_EQ(d.HasSelectedResolution, c.selected);
    EXPECT_EQ(d.Welcome, c.welcome);
  }
}

namespace {
// Each question or save call is logged as one word in call order, and the scripted answer is
// returned. A case can then check both the outcome and the exact sequence of dialogs.
struct ScriptedQuestions : ICloseQuestions {
  TAnswer stop = TAnswer::No, modified = TAnswer::No, lists = TAnswer::No;
  bool saveOk = true;
  QStringList calls;
  TAnswer AskStopConversion() override {
    calls << "stop";
    return stop;
  }
  TAnswer AskSaveModified(const QString& n) override {
    calls << "modified:" + n;
    return modified;
  }
  TAnswer AskSaveLists() override {
    calls << "lists";
    return lists;
  }
  bool SaveDocument(bool complete) override {
    calls << (complete ? "save-complete" : "save-settings");
    return saveOk;
  }
  bool SaveDocumentAs() override {
    calls << "save-as";
    return saveOk;
  }
};
}  // namespace

// The rows give the order of questions. While saving, nothing is asked and the window stays. A
// running conversion is asked about first, and No keeps the window. A modified document is asked
// about by file name and saved completely for "/d/A.PADX" but settings only for "/d/a.pad". An
// unmodified document skips the lists question. Unsaved items with no document go to Save As. A
// failed save or Cancel keeps the window.
TEST(QuillStart, CloseQuestions) {
  using T = TAnswer;
  struct Case {
    bool saving, converting;
    const char* doc;
    bool modified, items;
    T stop, mod, lists;
    bool saveOk;
    bool closes;
    const char* calls;
  } cases[] = {
      {true, true, "", false, true, T::Yes, T::Yes, T::Yes, true, false, ""},
      {false, false, "", false, false, T::No, T::No, T::No, true, true, ""},
      {false, true, "", false, false, T::No, T::No, T::No, true, false, "stop"},
      {false, true, "", false, true, T::Yes, T::No, T::No, true, true, "stop lists"},
      {false, false, "/d/a.pad", true, true, T::No, T::Yes, T::No, true, true,
       "modified:a.pad save-settings"},
      {false, false, "/d/A.PADX", true, true, T::No, T::Yes, T::No, false, false,
       "modified:A.PADX save-complete"},
      {false, false, "/d/a.pad", true, true, T::No, T::Cancel, T::No, true, false, "modified:a.pad"},
      {false, false, "/d/a.pad", true, true, T::No, T::No, T::No, true, true, "modified:a.pad"},
      {false, false, "/d/a.pad", false, true, T::No, T::No, T::Yes, true, true, ""},
      {false, false, "", false, true, T::No, T::No, T::Yes, false, false, "lists save-as"},
      {false, false, "", false, true, T::No, T::No, T::Cancel, true, false, "lists"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // A fresh answerer per case keeps calls from an earlier row out of the comparison.
    ScriptedQuestions q;
    q.stop = c.stop;
    q.modified = c.mod;
    q.lists = c.lists;
    q.saveOk = c.saveOk;
    TCloseState s{c.saving, c.converting, c.doc, c.modified, c.items};
    EXPECT_EQ(CloseQuery(s, q), c.closes) << "case " << i;
    EXPECT_EQ(q.calls.join(' '), c.calls) << "case " << i;
    ++i;
  }
}

#include "Quill/core/SysInfo.h"

TEST(QuillStart, SystemVersionTexts) {
  // The first two dot-separated parts are kept, so "6.1.0-13-amd64" gives "6.1". Fewer than two
  // parts give an empty string.
  EXPECT_EQ(MajorMinorOf("6.1.0-13-amd64"), "6.1");
  EXPECT_EQ(MajorMinorOf("10.0"), "10.0");
  EXPECT_EQ(MajorMinorOf("5"), "");
  EXPECT_EQ(MajorMinorOf(""), "");
  const QString text = GetOSVersionText();
  // The version text is only checked when the system version could be read.
  if (!GetOSVersion().isEmpty()) {
    EXPECT_TRUE(text.contains(" Version " + GetOSVersion() + "\r\n (Build "));
    EXPECT_TRUE(text.endsWith(")"));
  }
  EXPECT_GE(GetCPUCount(), 1);
}
