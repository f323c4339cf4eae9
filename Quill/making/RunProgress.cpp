/*
 * Pure helpers for what a run reports while it works: clock texts, a remaining-time estimate, the
 * progress line, a taskbar state value and the preview geometry. ProgressLine builds its text from
 * FormatShortDuration and ElapsedRemainingText. TRunClock keeps the only state here: the last tick
 * and the run time summed from the events it is fed.
 */
#include "Quill/making/RunProgress.h"

#include "platform/base/format.h"
#include "platform/base/numbers.h"

namespace quill {

QString FormatClock(int64_t s) {
  if (s <= 0) return QStringLiteral("--:--");
  // s / 60 < 60 means below 3600 s, so 3599 gives "59:59" and 3600 gives "1:00:00", with the hour
  // not padded.
  if (s / 60 < 60) return QString::asprintf("%02lld:%02lld", (long long)(s / 60), (long long)(s % 60));
  return QString::asprintf("%lld:%02lld:%02lld", (long long)(s / 3600), (long long)(s / 60 % 60),
                           (long long)(s % 60));
}

QString ElapsedRemainingText(int64_t elapsed, int64_t current, int64_t total) {
  // A current past the total, or a negative total, shows the elapsed time with a remaining time of
  // 00:00.
  if (current > total || total < 0) return FormatClock(elapsed) + QStringLiteral(" / 00:00");
  if (current <= 0) return QStringLiteral("00:00 / 00:00");
  // The elapsed time is scaled by the ratio of work left to work done. With elapsed 30, current 25
  // and total 100, the estimate is 75 / 25 * 30 = 90 s.
  const double remaining = double(total - current) / double(current) * double(elapsed);
  return FormatClock(elapsed) + QStringLiteral(" / ") + FormatClock(nv::R64(remaining));
}

QString FormatShortDuration(int64_t us) {
  // Negative values count as 0, and microseconds are truncated to whole seconds. Unlike
  // FormatClock, 0 gives "00:00" and the hours are zero-padded.
  const int64_t s = std::max<int64_t>(0, us) / 1000000;
  if (s >= 3600)
    return QString::asprintf("%02lld:%02lld:%02lld", (long long)(s / 3600), (long long)(s / 60 % 60),
                             (long long)(s % 60));
  return QString::asprintf("%02lld:%02lld", (long long)(s / 60), (long long)(s % 60));
}

void TRunClock::Event(int64_t tick) {
  if (btime_ == 0) {
    // A tick of 0 is stored as 1, so btime_ stays non-zero and Started() reports true.
    btime_ = tick == 0 ? 1 : tick;
    utime_ = 0;
    return;
  }
  const int64_t d = tick - btime_;
  // A gap under 3000 ms adds in full, and a longer gap adds 1000 ms. For ticks 1000, 1500 and
  // 9000, utime_ becomes 500 and then 1500.
  utime_ += d < 3000 ? d : 1000;
  btime_ = tick;
}

double ProgressPercent(int64_t current, int64_t timeLength, double last) {
  if (timeLength <= 0) return last;
  // The value is capped at 100, so a current of 750 on a length of 500 gives 100.
  return std::min(100.0, double(current) * 100.0 / double(timeLength));
}

QString ProgressLine(double percent, int64_t timeLength, int64_t utimeMs, int64_t current, int64_t total,
                     int64_t bytes, const QString& format) {
  // The run time arrives in ms and is cut to whole seconds; the bytes become MiB. The argument
  // order must match the four placeholders of the format.
  return nv::Format(format, percent, FormatShortDuration(timeLength),
                    ElapsedRemainingText(utimeMs / 1000, current, total), double(bytes) / 1048576.0);
}

int TaskbarState(int id) {
  // Ids 1 to 4 map to the single-bit values 1, 2, 4 and 8; any other id gives 0.
  switch (id) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    default: return 0;
  }
}

QRect PreviewPanelRect(int w, int h) {
  const QRect designed(80, 0, 480, 360);
  if (w <= 0 || h <= 0) return designed;
  // A 16:9 frame fills the whole 640 x 360 area, and a 4:3 frame keeps the designed holder.
  if (int64_t(w) * 9 == int64_t(h) * 16) return QRect(0, 0, 640, 360);
  if (int64_t(w) * 3 == int64_t(h) * 4) return designed;
  // Any other ratio takes the full height of 360 when its width then fits, as for 500 x 1000
  // (width 180, x 230). Otherwise it takes the full width, as for 1000 x 500 (height 320, y 20).
  const int pw = nv::Even(nv::R(double(w) * 360 / h));
  if (pw <= 640) return QRect((640 - pw) / 2, 0, pw, 360);
  const int ph = nv::R(double(h) * 640 / w);
  return QRect(0, (360 - ph) / 2, 640, ph);
}

QRect PreviewImageRect(int w, int h, int sw, int sh) {
  if (w <= 0 || h <= 0) return QRect(0, 0, sw, sh);
  // A frame no wider than 16:9 fills the sheet's height and is centred across. A wider frame fills
  // the width and is centred vertically.
  if (int64_t(w) * 9 <= int64_t(h) * 16) {
    const int iw = int(nv::BankersRound(double(w) * sh / h));
    return QRect((sw - iw) / 2, 0, iw, sh);
  }
  const int ih = int(nv::BankersRound(double(h) * sw / w));
  return QRect(0, (sh - ih) / 2, sw, ih);
}

void PreviewInterval(int64_t transitionDelay, int64_t pictureDelay, int& tDelay, int& pDelay) {
  // Microseconds times 10 over 1000000 gives tenths of a second, so 1500000 gives 15.
  tDelay = int(transitionDelay * 10 / 1000000);
  pDelay = int(pictureDelay / 1000);
}

}  // namespace quill
