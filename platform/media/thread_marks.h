#pragma once
// Qt's event queue is not built with ThreadSanitizer, so the sanitizer cannot
// see that posting an event happens before the event runs, and it takes what
// the event reads of the poster's data for a race. The engine marks its own
// posts: a posted lambda captures a TPostMark last (copying it into the event
// is the poster's last write, and marks the hand-over) and calls TakeOver()
// before it reads anything it captured. Like Qt's own queue lock, one mark
// orders every post before every later delivery. Without the sanitizer all
// of it is empty.

namespace nv {

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
inline char kEventQueueMark;
inline void HandOver() { __tsan_release(&kEventQueueMark); }
inline void TakeOver() { __tsan_acquire(&kEventQueueMark); }
#else
inline void HandOver() {}
inline void TakeOver() {}
#endif

struct TPostMark {
  TPostMark() = default;
  TPostMark(const TPostMark&) { HandOver(); }
  TPostMark(TPostMark&&) noexcept { HandOver(); }
  TPostMark& operator=(const TPostMark&) = default;
};

}  // namespace nv
