#include "platform/base/sidebyside.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace nv {

int SideBySideLimit() { return std::max(1, QThread::idealThreadCount() - 1); }

namespace {

// What the calling thread and its helpers share. Helpers that the pool starts
// only after every job is taken find nothing to do, so they may outlive the
// call: they hold this, never the caller's stack.
struct TShared {
  std::mutex lock;  // guards next, ended
  std::condition_variable allEnded;
  int count = 0;
  int next = 0;  // the next job to take
  int ended = 0;  // jobs that have returned
  const std::function<void(int)>* job = nullptr;  // valid while ended < count
};

// Takes jobs until none is left. The job is called only for an index taken
// while the caller still waits, so its reference is alive.
void TakeJobs(TShared& s) {
  for (;;) {
    int i;
    {
      std::lock_guard<std::mutex> l(s.lock);
      if (s.next >= s.count) return;
      i = s.next++;
    }
    (*s.job)(i);
    std::lock_guard<std::mutex> l(s.lock);
    if (++s.ended == s.count) s.allEnded.notify_all();
  }
}

}  // namespace

void RunSideBySide(int count, const std::function<void(int)>& job) {
  if (count <= 0) return;
  auto shared = std::make_shared<TShared>();
  shared->count = count;
  shared->job = &job;
  // The calling thread works too, so the jobs end even when no thread of the
  // pool comes free (all taken, or one processor and the caller on it): it
  // never waits for a helper that has not started, only for jobs taken.
  const int helpers = std::min(count, SideBySideLimit()) - 1;
  for (int h = 0; h < helpers; ++h) QThreadPool::globalInstance()->start([shared] { TakeJobs(*shared); });
  TakeJobs(*shared);
  std::unique_lock<std::mutex> l(shared->lock);
  shared->allEnded.wait(l, [&] { return shared->ended == shared->count; });
}

}  // namespace nv
