#pragma once
// The small pure pieces of a run: the duration texts of the progress
// columns, the elapsed-time step with its stall rule, the output size
// estimate, what happens when a run has ended and where its progress
// window opens.
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

class TTaskList;

// Duration text of µs: "MM:SS" below one hour, else "H:MM:SS"; mode 1 adds
// the milliseconds (".005", ".050", ".500"). Also the list's duration column.
QString GetTimeStr(int64_t us, uint8_t mode);
// "elapsed / remaining" from the encoded and total µs and the elapsed
// seconds; remaining is extrapolated from the share done so far.
QString GetElapsedRemainingText(int64_t total, int64_t current, int64_t elapsedSeconds);

// One progress event's step of an item's elapsed time (ms): a gap of 3 s
// or more since the last event (a pause or a stall) counts one second.
// timeBegin 0 starts the count.
void StepElapsed(int64_t now, int64_t* timeBegin, int64_t* curMs);

// Estimated MB the checked items will write (profile bitrate × length).
int64_t GetTotalOutputSize(const TTaskList& list);
// Free MB of the file system holding folder; -1 when unknown.
int64_t GetDiskFreeSize(const QString& folder);

// Codec threads of each encoder when `encoders` encoders share `cores`.
int CodecThreadShare(int cores, int encoders);

// What follows the end of a run (after the error list was shown).
enum class TAfterDone { None, OpenFolder, Exit, PowerOff, Hibernate, Suspend };
struct TRunEndPlan {
  bool ShowFinishedList = false;  // the list of single stops, instead of any action
  bool ShowCompletionBox = false;  // "All files conversion are completed."
  TAfterDone Action = TAfterDone::None;
};
// mode: 0 none, 1 open folder, 2 exit, 3 shut down, 4 hibernate, 5 stand by.
// A run stopped as a whole gets no completion box and no action but the
// folder; the completion box and the power actions follow only a run in
// which nothing failed.
TRunEndPlan PlanRunEnd(int mode, bool userStoppedAll, int singleStops, int failures);

// Top-left corner of the run progress window's frame: centred over the main
// window's frame, then moved into the screen's free area (its top-left
// corner last, so the title bar stays reachable on a screen too small).
QPoint ProgressWindowPlace(const QRect& mainFrame, const QSize& frame, const QRect& available);

}  // namespace zentor
