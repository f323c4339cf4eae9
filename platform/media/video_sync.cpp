#include "platform/media/video_sync.h"

#include <algorithm>
#include <cmath>

namespace nv {

namespace {
// Beyond this many repeats a time is taken for broken, not for a gap to fill.
constexpr int64_t kMaxRepeats = 3600 * 30 * 30;

int64_t Median3(const int64_t v[3]) {
  return std::max(std::min(v[0], v[1]), std::min(std::max(v[0], v[1]), v[2]));
}
}  // namespace

TSlotPlacement TVideoSync::Place(double at, double length) {
  double early = at - next_;  // how far the picture lies past the first free slot
  double reach = early + length;  // ... and its end
  TSlotPlacement p;
  p.Count = 1;
  // A picture that begins before the free slot but ends after it takes the
  // slot, shortened by what it lies before it.
  if (early < 0 && reach > 0 && mode_ != TSyncMode::Passthrough) {
    at = double(next_);
    length += early;
    early = 0;
  }
  switch (mode_) {
    case TSyncMode::ConstantFromFirst:
      if (given_ == 0 && early >= 0.5) {
        reach = length;
        early = 0;
        next_ = std::llrint(at);
      }
      [[fallthrough]];
    case TSyncMode::Constant:
      // (The rounding is the single precision one the tool uses.)
      if (reach < -1.1) {
        p.Count = 0;
      } else if (reach > 1.1) {
        p.Count = std::llrint(float(reach));
        if (early > 1.1) p.Previous = std::llrint(float(early - 0.6));
      }
      break;
    case TSyncMode::Variable:
      if (reach <= -0.6) p.Count = 0;
      else if (reach > 0.6) next_ = std::llrint(at);
      break;
    case TSyncMode::Passthrough: next_ = std::llrint(at); break;
  }
  p.Previous = std::min(p.Previous, p.Count);
  recentPrevious_[2] = recentPrevious_[1];
  recentPrevious_[1] = recentPrevious_[0];
  recentPrevious_[0] = p.Previous;
  if (p.Count > kMaxRepeats) return TSlotPlacement{next_, 0, 0};
  p.Slot = next_;
  next_ += p.Count;
  given_ += p.Count;
  return p;
}

TSlotPlacement TVideoSync::Finish() {
  TSlotPlacement p;
  p.Slot = next_;
  p.Count = p.Previous = Median3(recentPrevious_);
  next_ += p.Count;
  given_ += p.Count;
  return p;
}

}  // namespace nv
