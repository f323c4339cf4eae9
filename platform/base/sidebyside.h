#pragma once
// Jobs run side by side on the program's shared pool of threads.
#include <functional>

namespace nv {

// How many jobs RunSideBySide runs at a time: one fewer than there are
// processors, at least one. Work the GUI thread hands to the same pool (Qt's
// own image conversions of large pictures) still finds a thread.
int SideBySideLimit();

// Runs job(0) .. job(count - 1) and returns when all have ended: on the
// calling thread and on up to SideBySideLimit() - 1 threads of the shared
// pool. Inside a job on a pool thread, Qt's image conversions run on that
// thread instead of waiting for further pool threads. The calling thread
// takes jobs too, so a call from a thread of the pool itself, or with every
// pool thread busy, still ends.
void RunSideBySide(int count, const std::function<void(int)>& job);

}  // namespace nv
