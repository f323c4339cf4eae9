// The task list model: node values, cell texts, checks, renaming, moving,
// and Remove with the merge and trim rules.
#include <gtest/gtest.h>

#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "converter/core/Languages.h"
#include "converter/core/Profiles.h"
#include "converter/core/TaskList.h"

using namespace zentor;

namespace {

// A video profile whose extension field, mp4, gives the items their .mp4 output names.
const QString kProfile = "Video||MP4||MP4 Video||mp4||0&MP4@640*480&libx264&25&1000&44100&aac&2&128+";

// Builds a top-level file record with its own TOutFileSet; the caption is the base name up to its
// first dot, so "/in/a.avi" gives "a", and lengths are in microseconds.
TMyRec FileRec(const QString& input, double lengthUs, bool mergedPart = false) {
  TMyRec r;
  r.ImageIndex = nkFile;
  r.Merged = mergedPart;
  r.InputFileName = input;
  r.Caption = input.section('/', -1).section('.', 0, 0);
  r.Length = r.InputLength = lengthUs;
  r.OutFileSet = std::make_unique<TOutFileSet>();
  r.OutFileSet->FileName = input;
  r.OutFileSet->ProfileStr = kProfile;
  r.OutFileSet->OutputFileName = "/out/" + r.Caption + ".mp4";
  r.OutFileSet->IFP_FileIndex = nkFile;
  return r;
}

// A merged item of n parts of 10 s each.
TTaskNode* AddMerge(TTaskList& list, int n) {
  // The merged record is added first so the parts can go under it; its file list names the same
  // paths as the parts, and its length is the sum of theirs.
  TMyRec m;
  m.ImageIndex = nkMerged;
  m.Caption = "Merge1";
  m.OutFileSet = std::make_unique<TOutFileSet>();
  m.OutFileSet->IFP_FileIndex = nkMerged;
  m.OutFileSet->ProfileStr = kProfile;
  for (int i = 0; i < n; ++i) m.InputFileNameList << QString("/in/part%1.avi").arg(i);
  m.Length = m.InputLength = n * 10e6;
  TTaskNode* p = list.AddNode(std::move(m));
  for (int i = 0; i < n; ++i) list.AddNode(FileRec(QString("/in/part%1.avi").arg(i), 10e6, true), p);
  return p;
}

}  // namespace

TEST(ZentorTaskList, NewNodesGetFreshValuesAndTexts) {
  TTaskList list;
  list.OutputFolder = "/out/";
  TTaskNode* a = list.AddNode(FileRec("/in/a.avi", 61.5e6));
  TTaskNode* b = list.AddNode(FileRec("/in/b.avi", 10e6));
  // Task IDs and node IDs count from 1 in each new list, and a fresh record starts with progress
  // -1, both indexes -1 and checked.
  EXPECT_EQ(a->Rec.TaskID, 1);
  EXPECT_EQ(b->Rec.TaskID, 2);
  EXPECT_EQ(a->Rec.Id, "NodeID1");
  EXPECT_EQ(a->Rec.Progress, -1);
  EXPECT_EQ(a->Rec.elespTime, "00:00 / 00:00");
  EXPECT_EQ(a->Rec.TaskIndex, -1);
  EXPECT_EQ(a->Rec.BakupTaskInex, -1);
  EXPECT_TRUE(a->Rec.Checked);
  // ApplyProfile takes the extension from the profile and builds the output name from OutputFolder
  // plus the caption.
  list.ApplyProfile(a);
  EXPECT_EQ(a->Rec.FileExt, ".mp4");
  EXPECT_EQ(a->Rec.OutputFileName, "/out/a.mp4");
  // The input column puts the task ID before the file name.
  EXPECT_EQ(list.CellText(a, colInput), "1.a.avi");
  EXPECT_EQ(list.CellText(b, colInput), "2.b.avi");
  EXPECT_EQ(list.CellText(a, colOutput), "a.mp4");
  // Progress -1 reads Ready, -2 reads initializing..., and a running value leaves the text empty.
  EXPECT_EQ(list.CellText(a, colProgress), "Ready");
  a->Rec.Progress = -2;
  EXPECT_EQ(list.CellText(a, colProgress), "initializing...");
  a->Rec.Progress = 37.5;
  EXPECT_EQ(list.CellText(a, colProgress), "");
  list.SetChecked(a, false);
  // An unchecked item shows "-" for its output and time.
  EXPECT_EQ(list.CellText(a, colOutput), "-");
  EXPECT_EQ(list.CellText(a, colTime), "-");
  a->Rec.OutFileSet->chkCutClipChecked = true;
  // With clip cutting on, the input column shows the caption instead of the file name.
  EXPECT_EQ(list.CellText(a, colInput), "1.a");
  EXPECT_EQ(list.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "           Input File");
}

// The duration column: minutes and seconds below an hour, hours beyond,
// for file items, merged items and their parts alike.
TEST(ZentorTaskList, DurationColumnText) {
  // The cases pin the rounding: 999999.6 µs shows 00:01, yet 3599.9 s shows 59:59 rather than
  // 1:00:00; hours are not padded, so 36059 s gives 10:00:59.
  const struct {
    double us;
    const char* text;
  } cases[] = {{0, "00:00"},        {999999.6, "00:01"}, {61.5e6, "01:01"},           {3599.9e6, "59:59"},
               {3600e6, "1:00:00"}, {3725e6, "1:02:05"}, {36000e6 + 59e6, "10:00:59"}};
  TTaskList list;
  for (const auto& c : cases) {
    TTaskNode* n = list.AddNode(FileRec("/in/a.avi", c.us));
    EXPECT_EQ(list.CellText(n, colDuration), c.text) << c.us;
  }
  TTaskNode* m = AddMerge(list, 2);
  // The merged item shows the summed 20 s, and each part its own 10 s.
  EXPECT_EQ(list.CellText(m, colDuration), "00:20");
  EXPECT_EQ(list.CellText(m->Children[1].get(), colDuration), "00:10");
}

TEST(ZentorTaskList, SizeEstimateAndUniqueNames) {
  QTemporaryDir dir;
  TTaskList list;
  list.OutputFolder = dir.path() + "/";
  TTaskNode* a = list.AddNode(FileRec("/in/a.avi", 60e6));
  TTaskNode* b = list.AddNode(FileRec("/x/a.mkv", 60e6));
  list.ApplyProfile(a);
  list.ApplyProfile(b);
  EXPECT_EQ(a->Rec.OutputSize, "8.26MB");
  EXPECT_EQ(a->Rec.OutputFileName, dir.path() + "/a.mp4");
  // b's caption is also a, so it takes the first free suffix, a_1.
  EXPECT_EQ(b->Rec.OutputFileName, dir.path() + "/a_1.mp4");
  // A file on disk takes its name too.
  QFile f(dir.path() + "/a_2.mp4");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  TTaskNode* c = list.AddNode(FileRec("/y/a.wmv", 1e6));
  list.ApplyProfile(c);
  // a_1 is taken in the list and a_2 on disk, so c gets a_3.
  EXPECT_EQ(c->Rec.OutputFileName, dir.path() + "/a_3.mp4");
  // Applying again keeps an item's own name free for itself.
  list.ApplyProfile(a);
  EXPECT_EQ(a->Rec.OutputFileName, dir.path() + "/a.mp4");
}

TEST(ZentorTaskList, RenameRefusesBadAndTakenNames) {
  QTemporaryDir dir;
  TTaskList list;
  list.OutputFolder = dir.path() + "/";
  TTaskNode* a = list.AddNode(FileRec("/in/a.avi", 1e6));
  TTaskNode* b = list.AddNode(FileRec("/in/b.avi", 1e6));
  list.ApplyProfile(a);
  list.ApplyProfile(b);
  QSignalSpy refused(&list, &TTaskList::Refused);
  for (const char* bad : {"x:y", "a/b", "a\\b", "q?", "s*", "p|", "<", ">", "\"q\""}) {
    // Each of the nine names is refused with InvalidChars and raises one Refused signal, which the
    // count of 9 below checks.
    EXPECT_FALSE(NoErrorChar(bad)) << bad;
    EXPECT_EQ(list.Rename(a, bad), TTaskList::TRenameResult::InvalidChars) << bad;
  }
  EXPECT_TRUE(NoErrorChar(QString::fromUtf8("好的 name-1.x")));
  EXPECT_EQ(refused.count(), 9);
  EXPECT_EQ(refused.last().at(0).toString(), lang::Dialog_ErrorInput);
  // The clash check ignores case: B.mp4 matches b's b.mp4.
  EXPECT_EQ(list.Rename(a, "B"), TTaskList::TRenameResult::InUse);
  EXPECT_EQ(refused.last().at(0).toString(), "B.mp4 : " + lang::Dialog_FilInList);
  QFile f(dir.path() + "/disk.mp4");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // A file already in the output folder counts as in use too.
  EXPECT_EQ(list.Rename(a, "disk"), TTaskList::TRenameResult::InUse);
  EXPECT_EQ(list.Rename(a, "new"), TTaskList::TRenameResult::Renamed);
  EXPECT_EQ(a->Rec.OutputFileName, dir.path() + "/new.mp4");
  EXPECT_EQ(a->Rec.OutFileSet->OutputFileName, dir.path() + "/new.mp4");
  // Through the model, as the in-place editor does.
  const QModelIndex i = list.index(1, colOutput);
  // The edit role gives the output name without folder or extension, and setData renames through
  // Rename.
  EXPECT_EQ(list.data(i, Qt::EditRole).toString(), "b");
  EXPECT_TRUE(list.setData(i, "renamed", Qt::EditRole));
  EXPECT_EQ(b->Rec.OutputFileName, dir.path() + "/renamed.mp4");
  list.Converting = true;
  // While a run is on, the output cell is not editable.
  EXPECT_FALSE(list.flags(i) & Qt::ItemIsEditable);
}

TEST(ZentorTaskList, ChecksDuringARunAndCheckAll) {
  TTaskList list;
  TTaskNode* a = list.AddNode(FileRec("/in/a.avi", 1e6));
  TTaskNode* b = list.AddNode(FileRec("/in/b.avi", 1e6));
  EXPECT_TRUE(list.isCheckedAllRootNode());
  list.Converting = true;
  a->Rec.Converted = true;
  // During a run a converted item can't be unchecked and SetChecked reports false, while an item
  // not yet converted can be.
  EXPECT_FALSE(list.SetChecked(a, false));
  EXPECT_TRUE(a->Rec.Checked);
  EXPECT_TRUE(list.SetChecked(b, false));
  EXPECT_FALSE(list.isCheckedAllRootNode());
  list.Converting = false;
  list.SetAllChecked(false);
  EXPECT_EQ(list.CheckedCount(), 0);
  list.SetAllChecked(true);
  EXPECT_EQ(list.CheckedCount(), 2);
  // The check box lives in column 0, and setData with CheckStateRole changes Checked.
  EXPECT_TRUE(list.setData(list.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(a->Rec.Checked);
}

TEST(ZentorTaskList, RemovingMergePartsFollowsTheRules) {
  {
    TTaskList list;
    list.AddNode(FileRec("/in/a.avi", 1e6));
    TTaskNode* m = AddMerge(list, 2);
    EXPECT_EQ(list.GetLineCount(), 1);
    // A merge left with one part is no merge, so the whole item goes, and AllNodes shows its parts
    // went too.
    list.RemoveNodes({m->Children[0].get()});
    EXPECT_EQ(list.TopCount(), 1);  // the whole merged item went
    EXPECT_EQ(list.AllNodes().size(), 1u);
  }
  {
    TTaskList list;
    TTaskNode* m = AddMerge(list, 3);
    // Removing the middle of three parts drops its name from the list and 10 s from both lengths.
    list.RemoveNodes({m->Children[1].get()});
    ASSERT_EQ(list.TopCount(), 1);
    EXPECT_EQ(m->Children.size(), 2u);
    EXPECT_EQ(m->Rec.InputFileNameList, QStringList({"/in/part0.avi", "/in/part2.avi"}));
    EXPECT_DOUBLE_EQ(m->Rec.InputLength, 20e6);
    EXPECT_DOUBLE_EQ(m->Rec.Length, 20e6);
    EXPECT_EQ(list.CellText(m, colDuration), "00:20");
    // A merge part shows "-" in its progress column.
    EXPECT_EQ(list.CellText(m->Children[0].get(), colProgress), "-");
  }
  {
    // Parent and part selected together: the part goes with its parent.
    TTaskList list;
    TTaskNode* m = AddMerge(list, 3);
    // The part is not removed a second time; it goes with its parent.
    list.RemoveNodes({m, m->Children[0].get()});
    EXPECT_EQ(list.TopCount(), 0);
  }
}

TEST(ZentorTaskList, RemovingAClipOfTwoResetsTheTrimmedItem) {
  TTaskList list;
  list.OutputFolder = "/out/";
  // A trimmed item: two clip ranges, an output name with a prefix, and a length of 4 + 10 = 14 s.
  TMyRec t = FileRec("/in/long.avi", 100e6);
  t.FileExt = ".mp4";
  t.OutputFileName = t.OutFileSet->OutputFileName = "/out/Merge Clips - long.mp4";
  t.ImageIndex = nkTrimmed;
  t.InputFileNameList << "00:00:01.000-00:00:05.000"
                      << "00:00:10.000-00:00:20.000";
  t.InputLength = 14e6;
  TTaskNode* p = list.AddNode(std::move(t));
  p->Rec.CheckType = TCheckType::CheckBox;
  for (int i = 0; i < 2; ++i) {
    TMyRec c;
    c.ImageIndex = nkFile;
    c.Caption = p->Rec.InputFileNameList[i];
    TTaskNode* child = list.AddNode(std::move(c), p);
    child->Rec.Trimed = true;
  }
  // Removing one of two clips leaves none: the item becomes a plain file again, with its full 100
  // s length and an output name built from its caption without the prefix.
  list.RemoveNodes({p->Children[0].get()});
  EXPECT_TRUE(p->Children.empty());
  EXPECT_EQ(p->Rec.ImageIndex, nkFile);
  EXPECT_DOUBLE_EQ(p->Rec.InputLength, 100e6);
  EXPECT_EQ(p->Rec.OutputFileName, "/out/long.mp4");
  EXPECT_EQ(p->Rec.OutFileSet->OutputFileName, "/out/long.mp4");
  list.Clear();
  EXPECT_EQ(list.TopCount(), 0);
}

TEST(ZentorTaskList, DraggingMovesTopLevelItems) {
  TTaskList list;
  for (const char* n : {"/a.avi", "/b.avi", "/c.avi", "/d.avi"}) list.AddNode(FileRec(n, 1e6));
  auto order = [&] {
    QString s;
    for (int i = 0; i < list.TopCount(); ++i) s += list.Top(i)->Rec.Caption;
    return s;
  };
  // Above puts the moved items before the target: abcd becomes dabc.
  list.MoveNodes({list.Top(3)}, list.Top(0), TTaskList::TDrop::Above);
  EXPECT_EQ(order(), "dabc");
  list.MoveNodes({list.Top(0)}, list.Top(2), TTaskList::TDrop::On);  // target below: after it
  EXPECT_EQ(order(), "abdc");
  list.MoveNodes({list.Top(3)}, list.Top(1), TTaskList::TDrop::On);  // target above: before it
  EXPECT_EQ(order(), "acbd");
  // Below puts the moved items after the target in their own order: a and c follow d.
  list.MoveNodes({list.Top(0), list.Top(1)}, list.Top(3), TTaskList::TDrop::Below);
  EXPECT_EQ(order(), "bdac");
  // Through the model's drop, as the view does it.
  std::unique_ptr<QMimeData> m(list.mimeData({list.index(0, 0)}));
  // A drop with no row and no parent moves b, row 0, to the end.
  list.dropMimeData(m.get(), Qt::MoveAction, -1, -1, QModelIndex());
  EXPECT_EQ(order(), "dacb");
  list.Converting = true;
  // While converting, moving does nothing.
  list.MoveNodes({list.Top(0)}, list.Top(3), TTaskList::TDrop::Below);
  EXPECT_EQ(order(), "dacb");
}

TEST(ZentorTaskList, ApplyToAllAndOptimizeTheList) {
  QTemporaryDir dir;
  TTaskList list;
  list.OutputFolder = dir.path() + "/";
  TTaskNode* m = AddMerge(list, 2);
  TTaskNode* a = list.AddNode(FileRec("/in/a.avi", 60e6));
  const QString mp3 = "Audio||MP3||MP3||mp3||19&MP3@&&&0&44100&libmp3lame&2&128+";
  // The profile has no video part, so FileType becomes 0 and the extension .mp3; the merged item
  // takes index 5 while its parts keep their own profiles.
  list.SettingsApplyToAll(mp3, 5, 0);
  EXPECT_EQ(a->Rec.FileExt, ".mp3");
  EXPECT_EQ(a->Rec.FileType, 0);  // no video in the profile
  EXPECT_EQ(a->Rec.OutputFileName, dir.path() + "/a.mp3");
  EXPECT_EQ(m->Rec.OutFileSet->cbxProfile1ItemIndex, 5);
  EXPECT_NE(m->Children[0]->Rec.OutFileSet->ProfileStr, mp3);  // merge parts keep theirs
  TOutFileSet edits;
  edits.edtAudioVolumeText = "512";
  edits.chkCropChecked = true;
  edits.trcPreviewSelEnd = 99;
  edits.SubtitleEnabled = true;
  // EditApplyToAll copies the edit fields to each item but not the trim selection or the subtitle,
  // and leaves the profile as it was.
  list.EditApplyToAll(edits);
  EXPECT_EQ(a->Rec.OutFileSet->edtAudioVolumeText, "512");
  EXPECT_TRUE(a->Rec.OutFileSet->chkCropChecked);
  EXPECT_EQ(a->Rec.OutFileSet->trcPreviewSelEnd, 0);
  EXPECT_FALSE(a->Rec.OutFileSet->SubtitleEnabled);
  EXPECT_EQ(a->Rec.OutFileSet->ProfileStr, mp3);

  list.SettingsApplyToAll(kProfile, 0, 0);
  EXPECT_EQ(a->Rec.FileType, 1);  // a video profile again
  const QString out = a->Rec.OutputFileName;
  QFile earlier(out);  // the run was told to overwrite it
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.close();
  a->Rec.OutFileSet->IFP_VideoBitRate = 500000;
  a->Rec.OutFileSet->IFP_AudioBitRate = 64000;
  a->Rec.OutFileSet->IFP_VideoWidth = 640;
  a->Rec.OutFileSet->IFP_VideoHeight = 480;
  bool autoOpt = true;
  // With these bit rates and 2048, AutoOptimizeList returns 64 and writes 504 and 64 into the
  // profile; the output name stays, though a file of that name exists.
  EXPECT_EQ(list.AutoOptimizeList(2048, &autoOpt, nullptr, [](const TTaskNode*) { return true; }), 64);
  EXPECT_TRUE(a->Rec.OutFileSet->ProfileStr.contains("&504&"));
  EXPECT_TRUE(a->Rec.OutFileSet->ProfileStr.contains("&64+"));
  EXPECT_EQ(a->Rec.OutputFileName, out);
  EXPECT_EQ(a->Rec.OutFileSet->OutputFileName, out);
}
