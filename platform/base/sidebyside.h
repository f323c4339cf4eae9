#pragma once
// Jobs run side by side on the program's shared pool of threads.
#include <functional>

namespace nv {

// Runs job(0) .. job(count - 1) on the shared pool and returns when all have
// ended. At most one job fewer than there are processors runs at a time, so
// work the GUI thread hands to the same pool (Qt's own image conversions of
// large pictures) still finds a thread; inside a job, those conversions run
// on the job's own thread instead of waiting for further pool threads.
// Not to be called from a thread of that pool.
void RunSideBySide(int count, const std::function<void(int)>& job);

}  // namespace nv
