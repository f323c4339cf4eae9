// Merged and trimmed items built from list items: the values they take from
// their parts, their children and their output names.
#include <gtest/gtest.h>

#include "converter/core/MergeTrim.h"

namespace {

using namespace zentor;

const QString kProfile = "C||K||T||mp4||0&MP4@1280*720&libx264&30&2000&44100&aac&2&192+";

// Builds a list item for one media file with its lengths in microseconds, video on stream 0 and
// audio on stream 1, stereo at 48000 Hz, and kProfile as its profile, then moves the record into
// the list and returns the node AddNode gives back.
TTaskNode* AddFile(TTaskList& list, const QString& path, int w, int h, double fps, double lengthUs) {
  TMyRec r;
  r.InputFileName = path;
  r.Caption = path.section('/', -1);
  r.FileExt = ".mp4";
  r.Length = r.InputLength = lengthUs;
  // The merge and trim calls read each part's probed values through OutFileSet, so every item
  // built here gets one.
  r.OutFileSet = std::make_unique<TOutFileSet>();
  TOutFileSet& o = *r.OutFileSet;
  o.FileName = path;
  o.IFP_FileIndex = nkFile;
  o.IFP_VideoWidth = w, o.IFP_VideoHeight = h, o.IFP_VideoFrameRate = fps;
  o.IFP_VideoBitRate = 1000000, o.IFP_AudioBitRate = 128000, o.IFP_AudioSampleRate = 48000;
  o.IFP_FirstVideoStreamIndex = 0, o.IFP_FirstAudioStreamIndex = 1, o.IFP_InputChannels = 2;
  o.ProfileStr = kProfile;
  return list.AddNode(std::move(r));
}

TEST(MergeTrim, MergeTakesTheSmallestValues) {
  TTaskList list;
  list.OutputFolder = "/out/";
  TTaskNode* a = AddFile(list, "/m/a.mp4", 1920, 1080, 60, 10e6);
  TTaskNode* b = AddFile(list, "/m/b.mp4", 1280, 720, 50, 5e6);
  EXPECT_TRUE(CheckCanMerge(list, {a, b}));
  // One item alone cannot be merged; at least two parts are needed.
  EXPECT_FALSE(CheckCanMerge(list, {a}));
  TTaskNode* m = MergeItems(list, {a, b}, {kProfile, 1, 2}, 1, "Merge");
  ASSERT_TRUE(m);
  const TOutFileSet& o = *m->Rec.OutFileSet;
  EXPECT_EQ(o.IFP_VideoWidth, 1280);
  EXPECT_EQ(o.IFP_VideoHeight, 720);
  // 60 and 50 fps parts are held at the starting 29.97, not below 30 by a fraction.
  EXPECT_DOUBLE_EQ(o.IFP_VideoFrameRate, 29.97);
  // Both parts have 48000 Hz, but the merge is expected to take the profile's 44100.
  EXPECT_EQ(o.IFP_AudioSampleRate, 44100);
  // The streams are the first part's.
  EXPECT_EQ(o.IFP_FirstVideoStreamIndex, 0);
  EXPECT_EQ(o.IFP_FirstAudioStreamIndex, 1);
  EXPECT_EQ(o.IFP_InputChannels, 2);
  // The caption is the given name "Merge" followed by the index 1, and the output name is
  // OutputFolder plus that caption plus ".mp4".
  EXPECT_EQ(m->Rec.Caption, "Merge1");
  EXPECT_EQ(m->Rec.OutputFileName, "/out/Merge1.mp4");
  EXPECT_EQ(m->Rec.InputFileNameList, QStringList({"/m/a.mp4", "/m/b.mp4"}));
  // 10e6 plus 5e6 microseconds from the two parts.
  EXPECT_DOUBLE_EQ(m->Rec.InputLength, 15e6);
  EXPECT_TRUE(m->Rec.MergedUseInCore);
  EXPECT_EQ(m->Children.size(), 2u);
  EXPECT_TRUE(m->Children[0]->Rec.Merged);
  // Merged parts are unchecked in the list, and an item that is already a merge cannot be merged
  // again with another item.
  EXPECT_FALSE(a->Rec.Checked);
  EXPECT_FALSE(CheckCanMerge(list, {m, a}));
  // Narrower but taller: the size follows the part that is smaller either way.
  TTaskNode* c = AddFile(list, "/m/c.mp4", 1280, 720, 25, 1e6);
  TTaskNode* d = AddFile(list, "/m/d.mp4", 720, 1280, 25, 1e6);
  // With one part's subtitles switched on, the merge is expected not to be used in the core, as
  // checked further down.
  d->Rec.OutFileSet->SubtitleEnabled = true;
  TTaskNode* m2 = MergeItems(list, {c, d}, {kProfile, 1, 2}, 2, "Merge");
  EXPECT_EQ(m2->Rec.OutFileSet->IFP_VideoWidth, 720);
  EXPECT_EQ(m2->Rec.OutFileSet->IFP_VideoHeight, 1280);
  EXPECT_DOUBLE_EQ(m2->Rec.OutFileSet->IFP_VideoFrameRate, 25);
  EXPECT_FALSE(m2->Rec.MergedUseInCore);
  EXPECT_EQ(m2->Rec.Caption, "Merge2");
}

TEST(MergeTrim, TrimClipsAndBack) {
  TTaskList list;
  list.OutputFolder = "/out/";
  TTaskNode* n = AddFile(list, "/m/movie.avi", 640, 480, 25, 300e6);
  // For a trim item the file name list holds start-end clip ranges of 10 s, 30 s and 5 s, so the
  // trimmed length comes to 45e6 microseconds.
  n->Rec.InputFileNameList = {"00:00:00.000-00:00:10.000", "00:01:00.000-00:01:30.000",
                              "00:02:00.000-00:02:05.000"};
  SetTrimItemInList(list, n, true, {});
  EXPECT_EQ(n->Rec.ImageIndex, nkTrimmed);
  EXPECT_DOUBLE_EQ(n->Rec.InputLength, 45e6);
  EXPECT_TRUE(n->Rec.Checked);
  EXPECT_EQ(n->Rec.Caption, "Merge Clips - movie.avi");
  EXPECT_EQ(n->Rec.OutputFileName, "/out/Merge Clips - movie.mp4");
  ASSERT_EQ(n->Children.size(), 3u);
  for (const auto& k : n->Children) EXPECT_FALSE(k->Rec.Checked);
  const TMyRec& first = n->Children[0]->Rec;
  EXPECT_EQ(first.Caption, "Clip1(00:00:00.000-00:00:10.000) - movie.avi");
  // Colons of the range become underscores in the output file name, while the caption keeps them.
  EXPECT_EQ(first.OutputFileName, "/out/Trim - movie - Clip1(00_00_00.000-00_00_10.000).mp4");
  // The first clip's end, 10 s, given in microseconds.
  EXPECT_EQ(first.OutFileSet->trcPreviewSelEnd, 10000000);
  EXPECT_TRUE(first.OutFileSet->chkCutClipChecked);

  // The same ranges are set again before the call that makes the clips separate, checked items.
  n->Rec.InputFileNameList = {"00:00:00.000-00:00:10.000", "00:01:00.000-00:01:30.000",
                              "00:02:00.000-00:02:05.000"};
  SetTrimItemInList(list, n, false, {});
  EXPECT_EQ(n->Rec.CheckType, TCheckType::None);
  EXPECT_EQ(n->Rec.Caption, "Trim - movie.avi");
  for (const auto& k : n->Children) EXPECT_TRUE(k->Rec.Checked);

  // Resetting turns the item back into a plain file: its children are gone and its length is taken
  // again from the file's 300e6.
  ResetTrimItem(list, n);
  EXPECT_EQ(n->Rec.ImageIndex, nkFile);
  EXPECT_TRUE(n->Children.empty());
  EXPECT_DOUBLE_EQ(n->Rec.InputLength, 300e6);
  EXPECT_TRUE(n->Rec.OutputFileName.startsWith("/out/movie"));
}

}  // namespace
