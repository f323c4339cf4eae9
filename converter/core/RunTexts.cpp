/*
 * Small stateless helpers of a conversion run: duration texts, the elapsed-time step, MB estimates
 * of output and free space, the split of cores among encoders, the end-of-run plan and the
 * progress window's position. StepElapsed keeps its state only in the two counters its caller
 * passes in on each progress event.
 */
#include "converter/core/RunTexts.h"

#include <QDir>
#include <QStorageInfo>
#include <algorithm>
#include <cmath>

#include "converter/core/Profiles.h"
#include "converter/core/TaskList.h"

namespace zentor {

QString GetTimeStr(int64_t us, uint8_t mode) {
  if (us < 0) us = 0;
  const int64_t s = us / 1000000;
  // Below 60 minutes the short form is used; 3,725 s is 62 minutes and gives 1:02:05.
  QString t = s / 60 < 60 ? QString::asprintf("%.2lld:%.2lld", (long long)(s / 60), (long long)(s % 60))
                          : QString::asprintf("%lld:%.2lld:%.2lld", (long long)(s / 3600),
                                              (long long)(s / 60 % 60), (long long)(s % 60));
  // The remainder in µs becomes ms with three digits: 5,500 µs gives .005.
  if (mode == 1) t += QString::asprintf(".%.3lld", (long long)(us % 1000000 * 1000 / 1000000));
  return t;
}

QString GetElapsedRemainingText(int64_t total, int64_t current, int64_t elapsedSeconds) {
  const QString elapsed = GetTimeStr(elapsedSeconds * 1000000, 0);
  if (total < current) return elapsed + " / 00:00";
  if (current <= 0) return QStringLiteral("00:00 / 00:00");
  // The elapsed time is scaled by the part still to do: 30 s for a quarter of the total gives 90
  // s, so the text is 00:30 / 01:30.
  const double remaining = double(elapsedSeconds) * 1000000.0 * double(total - current) / double(current);
  if (!std::isfinite(remaining) || remaining > 9.2e18) return QStringLiteral("00:00 / 00:00");
  return elapsed + " / " + GetTimeStr(std::llround(remaining), 0);
}

void StepElapsed(int64_t now, int64_t* timeBegin, int64_t* curMs) {
  if (*timeBegin == 0) {
    *timeBegin = now;
    *curMs = 0;
    return;
  }
  // Events at 1,000 and 1,500 ms add 500; a gap of 3,000 or more, or a clock going back, adds
  // 1,000.
  const int64_t gap = now - *timeBegin;
  *curMs += gap >= 0 && gap < 3000 ? gap : 1000;
  *timeBegin = now;
}

int64_t GetTotalOutputSize(const TTaskList& list) {
  double sum = 0;
  for (const TTaskNode* n : list.AllNodes()) {
    const TMyRec& r = n->Rec;
    if (r.CheckType != TCheckType::CheckBox || !r.Checked || !r.OutFileSet) continue;
    sum += std::llround(double(GetVedioBitRate(r.OutFileSet->ProfileStr)) * (r.InputLength / 1000000.0) /
                        8000.0);
  }
  // Each item adds bit/s × seconds / 8000 kB, rounded. For example, 1,000,000 bit/s for 80 s is
  // 10,000 kB, and the sum / 1024 is about 10 MB.
  return std::llround(sum / 1024.0);
}

int64_t GetDiskFreeSize(const QString& folder) {
  // The folder may not exist yet: the nearest existing parent tells the file system.
  QDir d(folder);
  while (!d.exists() && !d.isRoot())
    if (!d.cdUp()) break;
  QStorageInfo info(d.absolutePath());
  if (!info.isValid()) return -1;
  return std::llround(double(info.bytesAvailable()) / 1048576.0);
}

// 8 cores and 3 encoders give 2 each; the result is never below 1.
int CodecThreadShare(int cores, int encoders) { return std::max(1, cores / std::max(1, encoders)); }

TRunEndPlan PlanRunEnd(int mode, bool userStoppedAll, int singleStops, int failures) {
  TRunEndPlan p;
  // Items stopped one by one, without a stop of the whole run, show their list, and nothing else
  // follows.
  if (singleStops > 0 && !userStoppedAll) {
    p.ShowFinishedList = true;
    return p;
  }
  p.ShowCompletionBox = mode == 1 && !userStoppedAll && failures == 0;
  switch (mode) {
    case 1: p.Action = TAfterDone::OpenFolder; break;
    case 2: p.Action = userStoppedAll ? TAfterDone::None : TAfterDone::Exit; break;
    case 3: p.Action = TAfterDone::PowerOff; break;
    case 4: p.Action = TAfterDone::Hibernate; break;
    case 5: p.Action = TAfterDone::Suspend; break;
    default: break;
  }
  // Power actions are dropped after a whole-run stop or any failure; opening the folder is not.
  if (mode >= 3 && (userStoppedAll || failures > 0)) p.Action = TAfterDone::None;
  return p;
}

QPoint ProgressWindowPlace(const QRect& mainFrame, const QSize& frame, const QRect& available) {
  int x = mainFrame.left() + (mainFrame.width() - frame.width()) / 2;
  int y = mainFrame.top() + (mainFrame.height() - frame.height()) / 2;
  if (available.isEmpty()) return {x, y};
  // The left and top bounds are applied last, so a 1,200-wide frame on a 1,024-wide area lands at
  // the area's left edge.
  x = std::max(std::min(x, available.left() + available.width() - frame.width()), available.left());
  y = std::max(std::min(y, available.top() + available.height() - frame.height()), available.top());
  return {x, y};
}

}  // namespace zentor
