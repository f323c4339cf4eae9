#include "platform/base/sidebyside.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>

namespace nv {

void RunSideBySide(int count, const std::function<void(int)>& job) {
  if (count <= 0) return;
  const int runners = std::min(count, std::max(1, QThread::idealThreadCount() - 1));
  std::atomic<int> next{0};
  QSemaphore ended;
  // Each runner takes the next job until none is left.
  for (int r = 0; r < runners; ++r)
    QThreadPool::globalInstance()->start([&] {
      for (int i; (i = next.fetch_add(1)) < count;) job(i);
      ended.release();
    });
  ended.acquire(runners);
}

}  // namespace nv
