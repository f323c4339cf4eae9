#pragma once
// Items built from others: a merged item joins files of the list into one
// output; a trimmed item turns its clip list into children, joined into one
// output or one output each.
#include <QString>
#include <vector>

#include "converter/core/TaskList.h"

namespace zentor {

// True when two or more nodes are selected, no run is going and none of them
// is a merged, trimmed or kind-0 node.
bool CheckCanMerge(const TTaskList& list, const std::vector<TTaskNode*>& selected);

// The profile chosen in the combos when merging.
struct TMergeProfile {
  QString Cell;
  int Index1 = -1, Index2 = -1;
};

// Joins the parts (in list order) into a new merged item numbered
// mergeNumber: its frame size, rates and bitrates are the parts' smallest;
// the parts are unchecked and copied as its children.
TTaskNode* MergeItems(TTaskList& list, const std::vector<TTaskNode*>& parts, const TMergeProfile& profile,
                      int mergeNumber, const QString& mergeTitle);

// The texts of the trim names ([OutputSettings] Trim, Clip, MergeClips).
struct TTrimTexts {
  QString Trim = QStringLiteral("Trim"), Clip = QStringLiteral("Clip"),
          MergeClips = QStringLiteral("Merge Clips");
};

// Turns a file item whose InputFileNameList holds the clip texts
// ("HH:MM:SS.mmm-HH:MM:SS.mmm") into a trimmed item; merge: one output.
void SetTrimItemInList(TTaskList& list, TTaskNode* node, bool merge, const TTrimTexts& texts);

// ResetTrimNode with the item's output named again from its input.
void ResetTrimItem(TTaskList& list, TTaskNode* node);

}  // namespace zentor
