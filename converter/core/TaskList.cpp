/*
 * Holds the conversion items as a two-level tree of owned nodes and presents it as a Qt item
 * model. Top-level nodes own their parts through unique_ptr vectors, and each node keeps a raw
 * Parent pointer. Model indexes carry the node pointer, and a node's row is found by a linear
 * search of its siblings. Each method that changes the tree wraps the change in the matching
 * begin/end calls so attached views stay in step, and most then emit StateChanged. NodeChanged
 * repaints a row after its record is edited. The Converting flag blocks renaming, moving,
 * removing, drops, and check changes to items a run has converted.
 */
#include "converter/core/TaskList.h"

#include <QDataStream>
#include <QFileInfo>
#include <QMimeData>
#include <algorithm>
#include <cmath>

#include "converter/core/Languages.h"
#include "converter/core/MergeTrim.h"
#include "converter/core/Probe.h"
#include "converter/core/Profiles.h"
#include "converter/core/RunTexts.h"
#include "platform/base/paths.h"

namespace zentor {

namespace {
// A MIME type used only for drags inside this list; its payload is a serialized list of top-level
// row numbers.
const QString kRowsMime = QStringLiteral("application/x-zentor-task-rows");
}

// An empty name passes. Only the nine listed characters are refused, so leading dots or spaces
// also pass.
bool NoErrorChar(const QString& fn) {
  for (QChar c : fn)
    if (QStringLiteral("/\\|<>?:*\"").contains(c)) return false;
  return true;
}

TTaskList::TTaskList(QObject* parent) : QAbstractItemModel(parent) {}
TTaskList::~TTaskList() = default;

std::vector<std::unique_ptr<TTaskNode>>& TTaskList::Siblings(TTaskNode* parent) {
  return parent ? parent->Children : roots_;
}

// Finds the position of n in v by pointer comparison, or -1 when n is not there; callers use -1 to
// detect nodes no longer in the tree.
static int RowIn(const std::vector<std::unique_ptr<TTaskNode>>& v, const TTaskNode* n) {
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].get() == n) return int(i);
  return -1;
}

// Run state carried in rec is overwritten. Progress -1 shows Ready, and task indexes of -1 mark
// the item as not taken by a run. Id and TaskID come from counters that only grow, so values are
// not reused after removals.
TTaskNode* TTaskList::AddNode(TMyRec rec, TTaskNode* parent) {
  auto n = std::make_unique<TTaskNode>();
  n->Parent = parent;
  TMyRec& r = n->Rec;
  r = std::move(rec);
  r.Progress = -1;
  r.CurSecond = 0;
  r.elespTime = QStringLiteral("00:00 / 00:00");
  r.MergedUseInCore = true;
  r.MergeHasDVDs = r.Trimed = r.UseStoped = false;
  r.RetryTimes = 0;
  r.Id = QStringLiteral("NodeID%1").arg(++NodeID);
  r.AudioIndex = -1;
  r.Converted = false;
  r.TaskIndex = -1;
  r.BakupTaskInex = -1;
  r.TaskID = ++ListID;
  // Merged items and file items that are not merge parts get a checked box, while merge-part files
  // get none. Other kinds keep the check settings rec brought.
  if (r.ImageIndex == nkMerged || (r.ImageIndex == nkFile && !r.Merged)) {
    r.CheckType = TCheckType::CheckBox;
    r.Checked = true;
  } else if (r.ImageIndex == nkFile) {
    r.CheckType = TCheckType::None;
    r.Checked = false;
  }
  auto& sib = Siblings(parent);
  const int row = int(sib.size());
  // The row is announced before the push so the view sees it at the current end. The returned
  // pointer stays valid while the node is in the tree, because a unique_ptr owns it.
  beginInsertRows(parent ? IndexOf(parent) : QModelIndex(), row, row);
  sib.push_back(std::move(n));
  endInsertRows();
  emit StateChanged();
  return sib.back().get();
}

TTaskNode* TTaskList::Node(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TTaskNode*>(index.internalPointer()) : nullptr;
}

// The row is found by searching the siblings, so the cost is linear in their count; a node no
// longer in the tree gives an invalid index.
QModelIndex TTaskList::IndexOf(const TTaskNode* node, int column) const {
  if (!node) return {};
  const auto& sib = node->Parent ? node->Parent->Children : roots_;
  const int row = RowIn(sib, node);
  return row < 0 ? QModelIndex() : createIndex(row, column, const_cast<TTaskNode*>(node));
}

// Only two levels are walked: the roots and their direct children.
std::vector<TTaskNode*> TTaskList::AllNodes() const {
  std::vector<TTaskNode*> out;
  for (const auto& r : roots_) {
    out.push_back(r.get());
    for (const auto& c : r->Children) out.push_back(c.get());
  }
  return out;
}

// Compares against the records' output names, not the OutFileSet copies.
bool TTaskList::isFileInList(const QString& fullPath) const {
  for (TTaskNode* n : AllNodes())
    if (n->Rec.OutputFileName.compare(fullPath, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Every node that is not a merge part counts, children included; an empty list gives true.
bool TTaskList::isCheckedAllRootNode() const {
  for (TTaskNode* n : AllNodes())
    if (!n->Rec.Merged && !n->Rec.Checked) return false;
  return true;
}

int TTaskList::GetLineCount() const {
  int c = 0;
  for (TTaskNode* n : AllNodes())
    if (n->Rec.ImageIndex == nkFile && !n->Rec.Merged) ++c;
  return c;
}

int TTaskList::CheckedCount() const {
  int c = 0;
  for (TTaskNode* n : AllNodes())
    if (n->Rec.Checked) ++c;
  return c;
}

// Example: if the extension is .mp4 and out/a.mp4 exists, out/a_1.mp4 is tried next, then
// out/a_2.mp4, until a name is neither on disk nor any item's output. The loop has no upper bound.
QString TTaskList::UniqueOutputFileName(const QString& name) const {
  const QString ext = nv::ExtractFileExt(name);
  const QString base = name.left(name.size() - ext.size());
  auto taken = [this](const QString& f) { return QFileInfo::exists(f) || isFileInList(f); };
  if (!taken(base + ext)) return base + ext;
  for (int n = 1;; ++n) {
    const QString f = base + "_" + QString::number(n) + ext;
    if (!taken(f)) return f;
  }
}

void TTaskList::ApplyProfile(TTaskNode* node) {
  TMyRec& r = node->Rec;
  TOutFileSet* o = r.OutFileSet.get();
  if (!o) return;
  r.FileExt = GetProfileFileExt(o->ProfileStr);
  r.OutputSize = OutputSizeText(o->ProfileStr, r.InputLength);
  // The current name's base is kept; only the folder and the extension change.
  const QString baseName = nv::ChangeFileExt(nv::ExtractFileName(o->OutputFileName), QString());
  // Both copies are cleared first so the item's own present name does not count as taken in
  // isFileInList and force a _1 suffix.
  r.OutputFileName.clear();
  o->OutputFileName.clear();
  const QString name = UniqueOutputFileName(OutputFolder + baseName + r.FileExt);
  r.OutputFileName = name;
  o->OutputFileName = name;
  // FileType is 0 for audio-only profiles, 2 when the forced format is image2, and 1 otherwise.
  r.FileType =
      IsAudioOnlyProfile(o->ProfileStr) ? 0 : (o->IFP_ForceFormat == QLatin1String("image2") ? 2 : 1);
  NodeChanged(node);
}

void TTaskList::SettingsApplyToAll(const QString& cell, int i, int j) {
  for (TTaskNode* n : AllNodes()) {
    // Merge parts and nodes without settings are skipped. Each remaining item gets a fresh unique
    // name in list order, so suffixes can change.
    if (n->Rec.Merged || !n->Rec.OutFileSet) continue;
    n->Rec.OutFileSet->ProfileStr = cell;
    n->Rec.OutFileSet->cbxProfile1ItemIndex = i;
    n->Rec.OutFileSet->cbxProfile2ItemIndex = j;
    ApplyProfile(n);
  }
}

void TTaskList::EditApplyToAll(const TOutFileSet& f) {
  for (TTaskNode* n : AllNodes()) {
    // The source settings object is skipped by address, so the item being edited is not renamed by
    // this pass.
    if (n->Rec.Merged || !n->Rec.OutFileSet || n->Rec.OutFileSet.get() == &f) continue;
    TOutFileSet& o = *n->Rec.OutFileSet;
    o.grpNormItemIndex = f.grpNormItemIndex;
    o.grpAspectRatioItemIndex = f.grpAspectRatioItemIndex;
    o.chkAudioVolumeChecked = f.chkAudioVolumeChecked;
    o.edtAudioVolumeText = f.edtAudioVolumeText;
    o.chkCropChecked = f.chkCropChecked;
    o.chkCropAddBarChecked = f.chkCropAddBarChecked;
    o.edtCropTopText = f.edtCropTopText;
    o.edtCropBottomText = f.edtCropBottomText;
    o.edtCropLeftText = f.edtCropLeftText;
    o.edtCropRightText = f.edtCropRightText;
    o.chkPadChecked = f.chkPadChecked;
    o.edtPadTopText = f.edtPadTopText;
    o.edtPadBottomText = f.edtPadBottomText;
    o.edtPadLeftText = f.edtPadLeftText;
    o.edtPadRightText = f.edtPadRightText;
    o.chkVertFlipChecked = f.chkVertFlipChecked;
    o.chkHoriFlipChecked = f.chkHoriFlipChecked;
    o.chkNegateChecked = f.chkNegateChecked;
    o.RotateDegree = f.RotateDegree;
    o.chkScaleChecked = f.chkScaleChecked;
    o.chkRotateChecked = f.chkRotateChecked;
    o.edtScaleText = f.edtScaleText;
    o.edtRotateText = f.edtRotateText;
    o.trbBrightnessPosition = f.trbBrightnessPosition;
    o.trbHuePosition = f.trbHuePosition;
    o.trbSaturationPosition = f.trbSaturationPosition;
    o.AudioFilterChennls = f.AudioFilterChennls;
    o.chkAddImageChecked = f.chkAddImageChecked;
    o.edtImageFileText = f.edtImageFileText;
    o.edtAlphaBlendValue = f.edtAlphaBlendValue;
    o.sEdAddImageLeftValue = f.sEdAddImageLeftValue;
    o.sEdAddImageTopValue = f.sEdAddImageTopValue;
    o.btnTransparentColorColorValue = f.btnTransparentColorColorValue;
    // The loaded picture is copied only when the source has an image overlay with a file name;
    // otherwise the target keeps its own.
    if (f.chkAddImageChecked && !f.edtImageFileText.isEmpty()) o.AddBitmap = f.AddBitmap;
    o.TextFontDalog = f.TextFontDalog;
    o.chkAddTextChecked = f.chkAddTextChecked;
    o.edtAddTextText = f.edtAddTextText;
    o.sEdAddTextLeftValue = f.sEdAddTextLeftValue;
    o.sEdAddTextTopValue = f.sEdAddTextTopValue;
    o.AddTextStartTimeValue = f.AddTextStartTimeValue;
    o.AddTextEndTimeValue = f.AddTextEndTimeValue;
    o.AddImgStartTimeValue = f.AddImgStartTimeValue;
    o.AddImgEndTimeValue = f.AddImgEndTimeValue;
    o.chkCopyTimestampChecked = f.chkCopyTimestampChecked;
    o.chkConvertToRGB32 = f.chkConvertToRGB32;
    o.chbUseExternaDecoderChecked = f.chbUseExternaDecoderChecked;
    o.AutoPadBlackBarOrCropLeftRight = f.AutoPadBlackBarOrCropLeftRight;
    o.EnabledCBR = f.EnabledCBR;
    o.MyExtOptions = f.MyExtOptions;
    ApplyProfile(n);
  }
}

int TTaskList::AutoOptimizeList(int64_t memoryMB, bool* autoOpt,
                                const std::function<int(const QString&)>& ask,
                                const std::function<bool(const TTaskNode*)>& goesThroughScript) {
  // Counts the checked items the predicate marks, and passes at least 1 to AVSMemoryMax.
  int scripts = 0;
  for (TTaskNode* n : AllNodes()) {
    if (!n->Rec.Checked) continue;
    if (goesThroughScript && goesThroughScript(n)) ++scripts;
    if (n->Rec.OutFileSet) OptimizeProfileForFile(*n->Rec.OutFileSet, autoOpt, ask);
  }
  return AVSMemoryMax(memoryMB, std::max(1, scripts));
}

TTaskList::TRenameResult TTaskList::Rename(TTaskNode* node, const QString& newBase) {
  // Only a checked top-level item outside a run can be renamed. These refusals emit nothing,
  // unlike the two cases below.
  if (!node || newBase.isEmpty() || Converting || node->Parent || !node->Rec.Checked)
    return TRenameResult::NotAllowed;
  if (!NoErrorChar(newBase)) {
    emit Refused(lang::Dialog_ErrorInput);
    return TRenameResult::InvalidChars;
  }
  const QString full = OutputFolder + newBase + node->Rec.FileExt;
  // The same full name, case ignored, is reported as Renamed without changes. This also keeps the
  // item's own name from counting as in use in the next check.
  if (full.compare(node->Rec.OutputFileName, Qt::CaseInsensitive) == 0) return TRenameResult::Renamed;
  if (isFileInList(full) || QFileInfo::exists(full)) {
    emit Refused(newBase + node->Rec.FileExt + " : " + lang::Dialog_FilInList);
    return TRenameResult::InUse;
  }
  // The record and settings copies of the name are kept equal.
  node->Rec.OutputFileName = full;
  if (node->Rec.OutFileSet) node->Rec.OutFileSet->OutputFileName = full;
  NodeChanged(node);
  return TRenameResult::Renamed;
}

bool TTaskList::SetChecked(TTaskNode* node, bool checked) {
  // Nodes without a check box, and items a run has already converted, refuse the change.
  if (!node || node->Rec.CheckType != TCheckType::CheckBox) return false;
  if (Converting && node->Rec.Converted) return false;
  node->Rec.Checked = checked;
  NodeChanged(node);
  emit StateChanged();
  return true;
}

void TTaskList::SetAllChecked(bool checked) {
  for (TTaskNode* n : AllNodes()) {
    if (n->Rec.Merged || n->Rec.CheckType != TCheckType::CheckBox) continue;
    if (Converting && n->Rec.Converted) continue;
    n->Rec.Checked = checked;
  }
  // One repaint covers every column of the top-level rows.
  if (!roots_.empty()) emit dataChanged(index(0, 0), index(TopCount() - 1, kColumnCount - 1));
  emit StateChanged();
}

void TTaskList::MoveNodes(std::vector<TTaskNode*> nodes, TTaskNode* target, TDrop where) {
  // Only top-level targets are accepted; a null target or a running conversion leaves the order
  // alone and emits nothing.
  if (Converting || !target || target->Parent) return;
  // Sorting by current row makes the moves follow list order. Nodes not among the roots sort first
  // with row -1 and are skipped below.
  std::sort(nodes.begin(), nodes.end(),
            [this](TTaskNode* a, TTaskNode* b) { return RowIn(roots_, a) < RowIn(roots_, b); });
  // Nodes that go after the target follow each other, so the moved items
  // keep their list order.
  TTaskNode* after = target;
  for (TTaskNode* n : nodes) {
    if (!n || n->Parent || n == target) continue;
    const int src = RowIn(roots_, n);
    const int tgt = RowIn(roots_, target);
    if (src < 0 || tgt < 0) continue;
    // Dropping on the target means above it when the target is higher than the source, and below
    // it otherwise.
    const bool before = where == TDrop::Above || (where == TDrop::On && tgt < src);
    // Rows are looked up again on each pass because earlier moves shift them.
    const int dest = before ? tgt : RowIn(roots_, after) + 1;
    if (!before) after = n;
    // Qt refuses a move onto a row's own position or the slot right after it, so those cases are
    // skipped.
    if (dest == src || dest == src + 1) continue;
    beginMoveRows(QModelIndex(), src, src, QModelIndex(), dest);
    std::unique_ptr<TTaskNode> taken = std::move(roots_[size_t(src)]);
    roots_.erase(roots_.begin() + src);
    // Erasing first shifts later rows up by one, hence dest - 1 when moving down. Example: with A
    // B C D, moving A below C gives src 0 and dest 3, so A is inserted at 2, giving B C A D.
    roots_.insert(roots_.begin() + (dest > src ? dest - 1 : dest), std::move(taken));
    endMoveRows();
  }
  emit StateChanged();
}

// Erasing the unique_ptr destroys the node and its children, so pointers to them held elsewhere
// dangle afterwards. No StateChanged is emitted here.
void TTaskList::DeleteNode(TTaskNode* node) {
  auto& sib = Siblings(node->Parent);
  const int row = RowIn(sib, node);
  if (row < 0) return;
  beginRemoveRows(node->Parent ? IndexOf(node->Parent) : QModelIndex(), row, row);
  sib.erase(sib.begin() + row);
  endRemoveRows();
}

void TTaskList::ResetTrimNode(TTaskNode* node) {
  if (!node) return;
  if (!node->Children.empty()) {
    beginRemoveRows(IndexOf(node), 0, int(node->Children.size()) - 1);
    node->Children.clear();
    endRemoveRows();
  }
  TMyRec& r = node->Rec;
  // File index values above 2 are kept as the item kind; smaller ones fall back to nkFile.
  const int kind =
      r.OutFileSet && r.OutFileSet->IFP_FileIndex > 2 ? r.OutFileSet->IFP_FileIndex : int(nkFile);
  r.ImageIndex = kind;
  r.CheckType = TCheckType::CheckBox;
  r.Checked = true;
  r.InputFileNameList.clear();
  r.InputLength = r.Length;
  if (r.OutFileSet) r.OutFileSet->chkCutClipChecked = false;
  NodeChanged(node);
}

void TTaskList::RemoveNodes(const std::vector<TTaskNode*>& nodes) {
  if (Converting) return;
  // Rebuilt on each call, so a node that went with an earlier-removed parent is recognised and
  // skipped before it is touched.
  auto alive = [this](TTaskNode* n) {
    const auto all = AllNodes();
    return std::find(all.begin(), all.end(), n) != all.end();
  };
  // A reset item is a file item again, its output named from its input.
  auto reset = [this](TTaskNode* p) {
    if (p->Rec.OutFileSet) ResetTrimItem(*this, p);
    else ResetTrimNode(p);
  };
  for (TTaskNode* n : nodes) {
    if (!alive(n)) continue;  // gone with its parent
    TTaskNode* p = n->Parent;
    if (p && (n->Rec.Merged || n->Rec.Trimed)) {
      // Removing one of the last two parts. If the removed part is a trimmed clip, the parent
      // turns back into its source item; a merge with one file left is removed whole.
      if ((n->Rec.Merged || p->Rec.CheckType == TCheckType::CheckBox) && p->Children.size() == 2) {
        if (n->Rec.Trimed) reset(p);
        else DeleteNode(p);
        continue;
      }
      QStringList& list = p->Rec.InputFileNameList;
      int i = 0;
      // An entry matches by input name or when the caption contains it; the first match is the one
      // removed.
      for (; i < list.size(); ++i)
        if (list[i] == n->Rec.InputFileName || n->Rec.Caption.contains(list[i])) break;
      if (i >= list.size()) continue;  // nothing matches: the part stays
      // Example: a merge of 60 s and 40 s parts that drops the 40 s part is left with InputLength
      // 60.
      p->Rec.InputLength -= n->Rec.InputLength;
      if (n->Rec.Merged) p->Rec.Length -= n->Rec.Length;
      list.removeAt(i);
      // When n is the only child, the parent is reset instead of being kept as an empty group.
      if (p->Children.size() == 1) reset(p);
      else DeleteNode(n);
      // The size estimate is recomputed from the new total length.
      if (p->Rec.OutFileSet)
        p->Rec.OutputSize = OutputSizeText(p->Rec.OutFileSet->ProfileStr, p->Rec.InputLength);
      NodeChanged(p);
    } else {
      DeleteNode(n);
    }
  }
  emit StateChanged();
}

// Nodes are freed inside the model reset, so views drop every index; the ID counters keep
// counting.
void TTaskList::Clear() {
  beginResetModel();
  roots_.clear();
  endResetModel();
  emit StateChanged();
}

void TTaskList::NodeChanged(TTaskNode* node) {
  const QModelIndex a = IndexOf(node, 0);
  // The index is invalid when the node is not in the tree, for example just after removal, and
  // then nothing is emitted.
  if (a.isValid()) emit dataChanged(a, IndexOf(node, kColumnCount - 1));
}

// Indexes carry the node pointer, so every column of a row shares it.
QModelIndex TTaskList::index(int row, int column, const QModelIndex& parent) const {
  if (column < 0 || column >= kColumnCount || row < 0) return {};
  const TTaskNode* p = Node(parent);
  const auto& sib = p ? p->Children : roots_;
  if (row >= int(sib.size())) return {};
  return createIndex(row, column, sib[size_t(row)].get());
}

QModelIndex TTaskList::parent(const QModelIndex& child) const {
  const TTaskNode* n = Node(child);
  return n && n->Parent ? IndexOf(n->Parent) : QModelIndex();
}

int TTaskList::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children, as Qt tree views expect.
  if (parent.isValid() && parent.column() != 0) return 0;
  const TTaskNode* p = Node(parent);
  return int(p ? p->Children.size() : roots_.size());
}

int TTaskList::columnCount(const QModelIndex&) const { return kColumnCount; }

// A node is active when a run has taken it (TaskIndex 0 or above) or when it is checked.
bool TTaskList::IsActive(const TTaskNode* n) const { return n->Rec.TaskIndex >= 0 || n->Rec.Checked; }

QString TTaskList::CellText(const TTaskNode* n, int column) const {
  const TMyRec& r = n->Rec;
  const auto& sib = n->Parent ? n->Parent->Children : roots_;
  // The 1-based position among siblings is shown as a prefix, for example 3.movie.avi.
  const int pos = RowIn(sib, n) + 1;
  const bool box = r.CheckType == TCheckType::CheckBox;
  const bool partOrBareClip = r.Merged || (r.Trimed && !box);
  const bool active = IsActive(n);
  switch (column) {
    case colInput:
      if (r.ImageIndex == nkFile && !(r.OutFileSet && r.OutFileSet->chkCutClipChecked))
        return QStringLiteral("%1.%2").arg(pos).arg(nv::ExtractFileName(r.InputFileName));
      return QStringLiteral("%1.%2").arg(pos).arg(r.Caption);
    case colDuration:
      // The length is rounded and formatted by GetTimeStr. Items without a box that are neither
      // merge parts nor trimmed show nothing.
      return box || r.Merged || (r.Trimed && !box) ? GetTimeStr(int64_t(std::llround(r.InputLength)), 0)
                                                   : QString();
    case colOutput: return active ? nv::ExtractFileName(r.OutputFileName) : QStringLiteral("-");
    case colProgress:
      if (partOrBareClip || !active) return QStringLiteral("-");
      // Progress -2 and -1 are state markers. Any other value yields empty text, and the number is
      // available through ProgressRole.
      if (std::lround(r.Progress) == -2) return lang::Main_initializing;
      if (std::lround(r.Progress) == -1) return lang::Main_Ready;
      return {};
    case colTime: return active ? r.elespTime : QStringLiteral("-");
    case colSize: return active ? r.OutputSize : QStringLiteral("-");
    case colSubtitle: {
      const bool sub = r.OutFileSet && r.OutFileSet->SubtitleEnabled;
      // Merge-part files show their subtitle even when inactive.
      if (sub && (active || (r.Merged && r.ImageIndex == nkFile)))
        return nv::ExtractFileName(r.OutFileSet->SubtitleFile);
      return {};
    }
  }
  return {};
}

QString TTaskList::HintText(const TTaskNode* n, int column) const {
  const TMyRec& r = n->Rec;
  switch (column) {
    case colInput:
      if (r.ImageIndex == nkFile && !r.Trimed && r.OutFileSet) return r.OutFileSet->FileName;
      return r.Caption;
    case colOutput:
      if (r.Checked && r.OutFileSet)
        return r.OutFileSet->OutputFileName + "\r" + QStringLiteral("( %1 )").arg(lang::Hint_List1);
      return {};
    case colSubtitle: return r.OutFileSet ? r.OutFileSet->SubtitleFile : QString();
    default:
      if (r.ImageIndex == nkMerged || r.ImageIndex == nkFile || r.ImageIndex == nkTrimmed)
        return lang::Hint_List2 + "\r" + lang::Hint_List3;
      return {};
  }
}

QVariant TTaskList::data(const QModelIndex& index, int role) const {
  const TTaskNode* n = Node(index);
  if (!n) return {};
  switch (role) {
    case Qt::DisplayRole: return CellText(n, index.column());
    case Qt::EditRole:
      // The edit text is the base name without extension, the form Rename expects back.
      if (index.column() == colOutput)
        return nv::ChangeFileExt(nv::ExtractFileName(n->Rec.OutputFileName), QString());
      return CellText(n, index.column());
    case Qt::ToolTipRole: {
      const QString h = HintText(n, index.column());
      return h.isEmpty() ? QVariant() : QVariant(QString(h).replace('\r', '\n'));
    }
    case Qt::CheckStateRole:
      if (index.column() == colInput && n->Rec.CheckType == TCheckType::CheckBox)
        return n->Rec.Checked ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::TextAlignmentRole:
      return index.column() == colInput || index.column() == colOutput || index.column() == colSubtitle
                 ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                 : QVariant(int(Qt::AlignCenter));
    case ProgressRole: return n->Rec.Progress;
    // Merge parts never count as active for views.
    case ActiveRole: return IsActive(n) && !n->Rec.Merged;
    case KindRole: return n->Rec.ImageIndex;
  }
  return {};
}

bool TTaskList::setData(const QModelIndex& index, const QVariant& value, int role) {
  TTaskNode* n = Node(index);
  if (!n) return false;
  if (role == Qt::CheckStateRole && index.column() == colInput)
    return SetChecked(n, value.toInt() == Qt::Checked);
  if (role == Qt::EditRole && index.column() == colOutput) {
    const QString t = value.toString();
    if (t.isEmpty()) return false;
    return Rename(n, t) == TRenameResult::Renamed;
  }
  return false;
}

Qt::ItemFlags TTaskList::flags(const QModelIndex& index) const {
  const TTaskNode* n = Node(index);
  // The invisible root accepts drops between top rows unless a run is in progress.
  if (!n) return Converting ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == colInput && n->Rec.CheckType == TCheckType::CheckBox &&
      !(Converting && n->Rec.Converted))
    f |= Qt::ItemIsUserCheckable;
  // Editable only for checked top-level items that are not merge parts, outside a run, matching
  // the conditions Rename checks first.
  if (index.column() == colOutput && n->Rec.Checked && !n->Parent && !n->Rec.Merged && !Converting)
    f |= Qt::ItemIsEditable;
  if (!Converting && !n->Parent) {
    if (index.column() != colOutput) f |= Qt::ItemIsDragEnabled;
    f |= Qt::ItemIsDropEnabled;
  }
  return f;
}

QVariant TTaskList::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case colInput: return QString(11, ' ') + lang::Main_ListTitle0;
    case colDuration: return lang::Main_ListTitle1;
    case colOutput: return lang::Main_ListTitle3;
    case colProgress: return lang::Main_ListTitle4;
    case colTime: return lang::Main_ListTitle5;
    case colSize: return lang::Main_ListTitle6;
    case colSubtitle: return lang::Main_ListTitle7;
  }
  return {};
}

Qt::DropActions TTaskList::supportedDropActions() const { return Qt::MoveAction; }

QStringList TTaskList::mimeTypes() const { return {kRowsMime}; }

QMimeData* TTaskList::mimeData(const QModelIndexList& indexes) const {
  QList<int> rows;
  // A row selection yields one index per column, so rows are deduplicated; children are never
  // carried.
  for (const QModelIndex& i : indexes) {
    const TTaskNode* n = Node(i);
    if (n && !n->Parent && !rows.contains(i.row())) rows << i.row();
  }
  auto* m = new QMimeData;
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // Rows are sent as numbers, and the drop resolves them against the list as it is at that moment.
  out << rows;
  m->setData(kRowsMime, bytes);
  return m;
}

bool TTaskList::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) {
  if (Converting || !data || !data->hasFormat(kRowsMime) || roots_.empty()) return false;
  QList<int> rows;
  const QByteArray bytes = data->data(kRowsMime);
  QDataStream in(bytes);
  in >> rows;
  std::vector<TTaskNode*> nodes;
  // Out-of-range rows in the payload are ignored.
  for (int r : rows)
    if (r >= 0 && r < TopCount()) nodes.push_back(Top(r));
  TTaskNode* target = nullptr;
  TDrop where = TDrop::Above;
  // A drop onto an item means on it; a drop between top rows means above the row at that position;
  // past the end or on empty space means below the last item.
  if (parent.isValid()) {
    target = Node(parent);
    if (row >= 0) return false;  // between the parts of an item
    where = TDrop::On;
  } else if (row >= 0 && row < TopCount()) {
    target = Top(row);
  } else {
    target = Top(TopCount() - 1);
    where = TDrop::Below;
  }
  MoveNodes(nodes, target, where);
  return false;  // the rows are moved already: the view removes nothing
}

}  // namespace zentor
