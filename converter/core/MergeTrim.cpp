/*
 * Builds merged and trimmed items in the task list. MergeItems adds a new top-level item whose
 * children are copies of the selected parts; it takes the lowest settings across the parts and
 * unchecks the originals. SetTrimItemInList turns a file item's clip texts into child items that
 * each cut one time range, as separate outputs or as parts of a single merged output.
 * ResetTrimItem gives an item back its plain input-based output name. New names are tried until
 * one is neither on disk nor already used in the list.
 */
#include "converter/core/MergeTrim.h"

#include <QFileInfo>

#include "converter/core/Probe.h"
#include "converter/core/Profiles.h"

namespace zentor {

namespace {

QString BaseName(const QString& path) { return QFileInfo(path).completeBaseName(); }
QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// A name that neither exists nor is another item's output: make(0), then
// make(1), make(2), ...
template <typename F>
QString FreeName(const TTaskList& list, F make) {
  QString name = make(0);
  // Tries make(1), make(2) and so on while the name exists on disk or in the list: if make(0) is
  // taken, make(1) is tried next.
  for (int k = 1; QFileInfo::exists(name) || list.isFileInList(name); ++k) name = make(k);
  return name;
}

}  // namespace

bool CheckCanMerge(const TTaskList& list, const std::vector<TTaskNode*>& selected) {
  // Fewer than two items, or a running conversion, rules out a merge.
  if (selected.size() < 2 || list.Converting) return false;
  for (const TTaskNode* n : selected) {
    const int k = n->Rec.ImageIndex;
    // Items of kind 0, merged items and trimmed items cannot be merged.
    if (k == 0 || k == nkMerged || k == nkTrimmed) return false;
  }
  return true;
}

TTaskNode* MergeItems(TTaskList& list, const std::vector<TTaskNode*>& parts, const TMergeProfile& profile,
                      int mergeNumber, const QString& mergeTitle) {
  if (parts.empty()) return nullptr;
  TMyRec rec;
  // The caption is the title followed by the number: "M" and 2 give "M2".
  rec.Caption = mergeTitle + QString::number(mergeNumber);
  rec.FileExt = GetProfileFileExt(profile.Cell);
  rec.OutputFileName = list.UniqueOutputFileName(list.OutputFolder + rec.Caption + rec.FileExt);
  rec.ImageIndex = nkMerged;
  rec.InputLength = 0;
  rec.OutFileSet = std::make_unique<TOutFileSet>();
  TTaskNode* merged = list.AddNode(std::move(rec));
  TMyRec& m = merged->Rec;
  TOutFileSet& o = *m.OutFileSet;
  // Starting values each part may lower. 29.97 rather than 29.976, so that
  // parts of 30 fps and more are not held below 30.
  int videoBitRate = 100000000, sampleRate = 44100, width = 10000, height = 10000;
  double audioBitRate = 100000000.0, frameRate = 29.97;
  bool useInCore = true;
  for (TTaskNode* p : parts) {
    const TMyRec& r = p->Rec;
    // A part without settings is skipped entirely: it is not added as a child, not counted and not
    // unchecked.
    if (!r.OutFileSet) continue;
    const TOutFileSet& s = *r.OutFileSet;
    videoBitRate = std::min(videoBitRate, s.IFP_VideoBitRate);
    audioBitRate = std::min(audioBitRate, s.IFP_AudioBitRate);
    sampleRate = std::min(sampleRate, s.IFP_AudioSampleRate);
    frameRate = std::min(frameRate, s.IFP_VideoFrameRate);
    // Width and height are taken together from a part smaller in either dimension, so the pair
    // always comes from one part: 1920x1080 then 1280x1440 gives 1280x1440.
    if (s.IFP_VideoWidth < width || s.IFP_VideoHeight < height) {
      width = s.IFP_VideoWidth;
      height = s.IFP_VideoHeight;
    }
    m.InputFileNameList << r.InputFileName;
    TMyRec copy;
    copy.Caption = r.Caption;
    copy.FileExt = r.FileExt;
    copy.InputFileName = r.InputFileName;
    copy.OutputFileName = r.OutputFileName;
    copy.Length = r.Length;
    copy.InputLength = r.InputLength;
    copy.OutputSize = r.OutputSize;
    copy.ImageIndex = r.ImageIndex;
    copy.FileType = r.FileType;
    copy.AudioList = r.AudioList;
    copy.Merged = true;
    copy.OutFileSet = std::make_unique<TOutFileSet>();
    copy.OutFileSet->SetOutFileSet(s);
    list.AddNode(std::move(copy), merged);
    // Any part that is real video, cuts a clip or has subtitles turns off MergedUseInCore for the
    // merge.
    if (s.IFP_IsRealVideo || s.chkCutClipChecked || s.SubtitleEnabled) useInCore = false;
    m.InputLength += r.InputLength;
    m.Length += r.Length;
    // The original item is unchecked, so it is not converted on its own as well.
    list.SetChecked(p, false);
  }
  m.MergedUseInCore = useInCore;
  m.MergeHasDVDs = false;
  // The size estimate uses the summed input length of the parts.
  m.OutputSize = OutputSizeText(profile.Cell, m.InputLength);
  o.IFP_VideoBitRate = videoBitRate;
  o.IFP_AudioBitRate = audioBitRate;
  o.IFP_AudioSampleRate = sampleRate;
  o.IFP_VideoFrameRate = frameRate;
  o.IFP_VideoWidth = width;
  o.IFP_VideoHeight = height;
  o.IFP_FileIndex = nkMerged;
  o.IFP_Caption = m.Caption;
  o.ProfileStr = profile.Cell;
  o.cbxProfile1ItemIndex = profile.Index1;
  o.cbxProfile2ItemIndex = profile.Index2;
  o.FileName = parts.front()->Rec.InputFileName;
  // The joined streams are those of the first part: without them the output
  // would be written as if the merge had no picture (no frame size at all).
  if (const TOutFileSet* first = parts.front()->Rec.OutFileSet.get()) {
    o.IFP_FirstVideoStreamIndex = first->IFP_FirstVideoStreamIndex;
    o.IFP_FirstAudioStreamIndex = first->IFP_FirstAudioStreamIndex;
    o.IFP_InputChannels = first->IFP_InputChannels;
  }
  o.OutputFileName = m.OutputFileName;
  // The display aspect ratio comes from the last part, while the streams come from the first.
  if (parts.back()->Rec.OutFileSet)
    o.IFP_DisplayAspectRatio = parts.back()->Rec.OutFileSet->IFP_DisplayAspectRatio;
  list.NodeChanged(merged);
  return merged;
}

void SetTrimItemInList(TTaskList& list, TTaskNode* node, bool merge, const TTrimTexts& texts) {
  // Only items of file kind can be trimmed.
  if (!node || !node->Rec.OutFileSet || node->Rec.OutFileSet->IFP_FileIndex != nkFile) return;
  // Old clips go first, keeping the clip texts.
  const QStringList clips = node->Rec.InputFileNameList;
  list.ResetTrimNode(node);
  TMyRec& r = node->Rec;
  r.InputFileNameList = clips;
  const TOutFileSet& s = *r.OutFileSet;
  // For a merge, the parent's input length becomes the sum of its clip lengths.
  if (merge) r.InputLength = 0;
  const QString input = FileNameOf(r.InputFileName), base = BaseName(s.FileName);
  int c = 0;
  for (const QString& clip : clips) {
    ++c;
    int64_t start = 1, end = 1;
    // A clip reads as 12 characters of start, one separator, then 12 of end. A time that does not
    // read becomes 1.
    if (!TimeTextToTimestamp(clip.mid(0, 12), &start)) start = 1;
    if (!TimeTextToTimestamp(clip.mid(13, 12), &end)) end = 1;
    TMyRec k;
    k.Caption = QStringLiteral("%1%2(%3) - %4").arg(texts.Clip).arg(c).arg(clip, input);
    k.FileExt = r.FileExt;
    k.InputFileName = r.InputFileName;
    k.Length = r.Length;
    k.ImageIndex = s.IFP_FileIndex;
    k.FileType = r.FileType;
    k.AudioList = r.AudioList;
    k.OutFileSet = std::make_unique<TOutFileSet>();
    k.OutFileSet->SetOutFileSet(s);
    TOutFileSet& ks = *k.OutFileSet;
    ks.IFP_VideoFrameRate = s.IFP_VideoFrameRate;
    ks.chkCutClipChecked = true;
    ks.trcPreviewSelStart = start;
    ks.trcPreviewSelEnd = end;
    // Colons become underscores for the file name: "00:00:01.000" gives "00_00_01.000".
    const QString clipName = QString(clip).replace(u':', u'_');
    k.OutputFileName = FreeName(list, [&](int n) {
      // A taken name gets "_n" after the closing bracket and before the extension.
      return list.OutputFolder + texts.Trim + " - " + base + " - " + texts.Clip + QString::number(c) + "(" +
             clipName + (n == 0 ? QStringLiteral(")") : QStringLiteral(")_%1").arg(n)) + r.FileExt;
    });
    ks.OutputFileName = k.OutputFileName;
    // The clip's length is end minus start in the timestamp units.
    k.InputLength = double(end - start);
    k.OutputSize = OutputSizeText(ks.ProfileStr, k.InputLength);
    if (merge) r.InputLength += k.InputLength;
    TTaskNode* child = list.AddNode(std::move(k), node);
    child->Rec.Trimed = true;
    // With merge, the clips have no checkbox and only the parent is checked; without it, each clip
    // is checked and the parent has no checkbox.
    child->Rec.CheckType = merge ? TCheckType::None : TCheckType::CheckBox;
    child->Rec.Checked = !merge;
  }
  r.ImageIndex = nkTrimmed;
  r.CheckType = merge ? TCheckType::CheckBox : TCheckType::None;
  r.Checked = merge;
  if (merge) {
    r.Caption = texts.MergeClips + " - " + input;
    // The merged output is named from the input's base name, with "_n" added when taken.
    r.OutputFileName = FreeName(list, [&](int n) {
      return list.OutputFolder + texts.MergeClips + " - " + BaseName(r.InputFileName) +
             (n == 0 ? QString() : QStringLiteral("_%1").arg(n)) + r.FileExt;
    });
    r.OutFileSet->OutputFileName = r.OutputFileName;
  } else {
    r.Caption = texts.Trim + " - " + input;
  }
  list.NodeChanged(node);
}

void ResetTrimItem(TTaskList& list, TTaskNode* node) {
  if (!node || !node->Rec.OutFileSet) return;
  list.ResetTrimNode(node);
  TMyRec& r = node->Rec;
  TOutFileSet& s = *r.OutFileSet;
  // The settings read from the item's own input again.
  s.FileName = r.InputFileName;
  // name, name_1, name_1_2, ...: each try appends to the last.
  QString base = list.OutputFolder + BaseName(r.InputFileName);
  QString name = base + r.FileExt;
  for (int k = 1; QFileInfo::exists(name) || list.isFileInList(name); ++k) {
    base += QStringLiteral("_%1").arg(k);
    name = base + r.FileExt;
  }
  // The settings and the record get the same free name.
  s.OutputFileName = name;
  r.OutputFileName = name;
  list.NodeChanged(node);
}

}  // namespace zentor
