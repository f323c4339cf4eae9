#pragma once
// How the pictures of a video stream are put on the output's grid of frame
// slots (one slot per frame of the output rate), as the ffmpeg tool (5.1)
// does it for its -vsync modes:
//   Variable: every picture keeps its slot or, when that is taken, the next
//     free one; one is dropped only when the slots have run more than 0.6 of
//     a frame past its end. Nothing is repeated.
//   Constant: the same moves, and where the slots fall behind a picture's
//     end it is repeated to fill them (and the previous one, where a gap lies
//     before it); a picture whose end lies more than 1.1 slots back is dropped.
//   ConstantFromFirst: Constant, but the first picture begins where it lies
//     instead of being repeated from slot 0 (a file of one stream has nothing
//     to line its start up with).
//   Passthrough: each picture on the slot its time rounds to.
// Pure arithmetic: the engine feeds it the times and places the pictures.
#include <cstdint>

namespace nv {

enum class TSyncMode { Passthrough, Variable, Constant, ConstantFromFirst };

struct TSlotPlacement {
  int64_t Slot = 0;  // the first slot given
  int64_t Count = 0;  // slots given (0: the picture is dropped)
  int64_t Previous = 0;  // how many of them, from the first, show the previous picture
};

class TVideoSync {
 public:
  explicit TVideoSync(TSyncMode mode = TSyncMode::Variable) : mode_(mode) {}
  TSyncMode Mode() const { return mode_; }
  // A picture at `at` (in slots, not rounded) that lasts `length` slots.
  TSlotPlacement Place(double at, double length);
  // The end of the stream: how often the last picture is repeated, as
  // often as the pictures before it needed the previous one repeated.
  TSlotPlacement Finish();
  int64_t NextSlot() const { return next_; }

 private:
  TSyncMode mode_;
  int64_t next_ = 0;  // the first free slot
  int64_t given_ = 0;  // slots given so far
  int64_t recentPrevious_[3] = {0, 0, 0};  // Previous of the last three pictures, newest first
};

}  // namespace nv
