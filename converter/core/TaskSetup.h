#pragma once
// The set-up of one list item as a task on one encoder of the pool: its
// option records, the task itself (a file, or the parts of a merge the
// encoder joins), and the overlay fields its hooks read. It works on a copy
// of the item, so a picker thread can run it while the list stays with the
// GUI thread; failures come back as error-list entries.
#include <QString>
#include <QStringList>
#include <atomic>
#include <vector>

#include "converter/core/OptionStrings.h"
#include "converter/core/OutFileSet.h"
#include "converter/core/ScriptWriter.h"
#include <memory>

namespace zentor {

class TPoolEncoder;

// What the set-up reads of an item.
struct TSetupItem {
  int ImageIndex = nkFile;
  bool Merged = false, MergedUseInCore = true, Trimed = false;
  int TaskID = 0;
  QString Caption;
  QString InputFileName;
  QStringList InputFileNameList;
  // Copies of the children: a merge's parts or a trimmed item's kept clips.
  std::vector<std::shared_ptr<TMyRec>> Children;
  TOutFileSet Set;  // the item's settings; the set-up changes them as the run needs
  static TSetupItem From(const TMyRec& r);
};

struct TSetupContext {
  TOptionContext Options;  // RunCall is set by the set-up
  bool HideOwnSubtitle = false;
  const std::atomic<bool>* StoppedAll = nullptr;  // the user stopped the run meanwhile
  TScriptContext Script;  // folders, memory figure and subtitle copies of the run
  TScriptNames* Names = nullptr;  // the run's script numbering (locks itself)
};

struct TSetupError {
  QString FileName;  // the item's input, the first line of its error-list entry
  QString Message;  // the indented second line
  QString Detail;  // the engine's own words, for the log
};

struct TSetupResult {
  int TaskIndex = -1;  // the task on the encoder; -1 when none was added
  int FileType = -1;  // a merge's new file type (0, 1 or 2); -1: unchanged
  std::vector<TSetupError> Errors;
};

// AddVideoFileToTaskList and AddMergeFileToTaskList in one: a merge the
// encoder joins itself goes the merge way, everything else the file way.
// Items that need a frame-server script get one written (merge, trim or
// per-item script) and the script becomes the task's input; a script that
// cannot be written is an error-list entry.
TSetupResult SetUpTask(TPoolEncoder& e, TSetupItem& item, const TSetupContext& ctx);

}  // namespace zentor
