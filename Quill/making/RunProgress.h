#pragma once
// What a run reports while it works, as pure functions: the clock texts, the
// remaining time, the run time that progress events add up, the progress
// line, and the sizes of the progress window's preview.
#include <QRect>
#include <QString>
#include <cstdint>

namespace quill {

// "--:--" for s <= 0, "mm:ss" below an hour, "h:mm:ss" from an hour.
QString FormatClock(int64_t seconds);
// Elapsed seconds, current and total µs: "elapsed / remaining".
QString ElapsedRemainingText(int64_t elapsed, int64_t current, int64_t total);
// "%.2d:%.2d:%.2d" from an hour, else "%.2d:%.2d" (the short duration).
QString FormatShortDuration(int64_t us);

// The run time of a run, added up from the progress events: a gap of 3 s or
// more (a pause) counts as one second.
class TRunClock {
 public:
  // tick: the system's milliseconds at this event.
  void Event(int64_t tick);
  int64_t Utime() const { return utime_; }
  bool Started() const { return btime_ != 0; }
  void Reset() { btime_ = utime_ = 0; }

 private:
  int64_t btime_ = 0;
  int64_t utime_ = 0;
};

// Per cent done (0..100); `last` when the length is not known.
double ProgressPercent(int64_t current, int64_t timeLength, double last);
// The progress line: percent, total length, elapsed / remaining, size in MiB,
// through the language's format text.
inline constexpr const char* kProgressFormat =
    "Progress: %.2f%% , Duration: %s , Time Elapsed / Remaining: %s , Size: %.2f MB";
QString ProgressLine(double percent, int64_t timeLength, int64_t utimeMs, int64_t current, int64_t total,
                     int64_t bytes, const QString& format = QString::fromLatin1(kProgressFormat));

// Taskbar state of SetProgressState's id.
int TaskbarState(int id);

// The preview holder inside the 640 x 360 preview area for a frame of w x h
// (the designed holder is 480 x 360 at 80).
QRect PreviewPanelRect(int w, int h);
// A frame of w x h fitted into a sheet of sw x sh.
QRect PreviewImageRect(int w, int h, int sw, int sh);

// The transition preview's timing of a slide: tenths of a second of its
// transition and milliseconds of its display.
void PreviewInterval(int64_t transitionDelay, int64_t pictureDelay, int& tDelay, int& pDelay);

}  // namespace quill
