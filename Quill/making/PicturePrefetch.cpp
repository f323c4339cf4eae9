#include "Quill/making/PicturePrefetch.h"

#include <QThreadPool>
#include <condition_variable>
#include <mutex>

namespace quill {

// One picture read ahead, shared by the pool task and the composer. Lock
// guards Now, Image and Error.
struct TPicturePrefetch::Job {
  enum State { Waiting, Reading, Done, Dropped };
  int Index = 0;
  QString File;
  std::mutex Lock;
  std::condition_variable Ended;
  State Now = Waiting;
  QImage Image;
  QString Error;

  // false when the job was already started (or dropped) elsewhere.
  bool Claim() {
    std::lock_guard<std::mutex> l(Lock);
    if (Now != Waiting) return false;
    Now = Reading;
    return true;
  }
  void Drop() {
    std::lock_guard<std::mutex> l(Lock);
    if (Now == Waiting) Now = Dropped;
  }
};

TPicturePrefetch::TPicturePrefetch(QStringList files, int walkLength, TReader read, int ahead)
    : files_(std::move(files)), walkLength_(walkLength), ahead_(ahead), read_(std::move(read)) {
  if (files_.isEmpty() || walkLength_ < 1) return;
  // The walk starts with the first slide; its read starts now, while the
  // run is still being set up.
  Enqueue(0);
  ReadAhead(0);
}

TPicturePrefetch::~TPicturePrefetch() {
  for (const auto& job : queue_) job->Drop();
}

namespace {

// Reads waiting for a pool thread. Each read is handed over through this
// queue under its own lock rather than captured in the pool's task, so the
// hand-off is one the thread checkers see. lock guards reads.
struct TPendingReads {
  std::mutex lock;
  std::deque<std::function<void()>> reads;
};

TPendingReads& Pending() {
  static TPendingReads p;
  return p;
}

}  // namespace

void TPicturePrefetch::Start(const std::shared_ptr<Job>& job) {
  {
    std::lock_guard<std::mutex> l(Pending().lock);
    Pending().reads.push_back([job, read = read_] {
      // Pool thread: the read, unless the job was taken or dropped first.
      if (!job->Claim()) return;
      QString error;
      QImage image = read(job->Index, job->File, &error);
      {
        std::lock_guard<std::mutex> l(job->Lock);
        job->Image = std::move(image);
        job->Error = error;
        job->Now = Job::Done;
      }
      job->Ended.notify_all();
    });
  }
  // One task per read; each takes the oldest waiting read.
  QThreadPool::globalInstance()->start([] {
    std::function<void()> read;
    {
      std::lock_guard<std::mutex> l(Pending().lock);
      if (Pending().reads.empty()) return;
      read = std::move(Pending().reads.front());
      Pending().reads.pop_front();
    }
    read();
  });
}

void TPicturePrefetch::ReadAhead(int after) {
  int next = queue_.empty() ? after : queue_.back()->Index;
  while (int(queue_.size()) < ahead_ && taken_ + int(queue_.size()) < walkLength_) {
    next = (next + 1) % int(files_.size());
    Enqueue(next);
  }
}

void TPicturePrefetch::Enqueue(int index) {
  auto job = std::make_shared<Job>();
  job->Index = index;
  job->File = files_[index];
  queue_.push_back(job);
  Start(job);
}

QImage TPicturePrefetch::Take(int index, QString* error) {
  if (index < 0 || index >= int(files_.size())) return {};
  std::shared_ptr<Job> job;
  while (!queue_.empty() && !job) {
    std::shared_ptr<Job> front = std::move(queue_.front());
    queue_.pop_front();
    if (front->Index == index) {
      job = std::move(front);
    } else {
      front->Drop();
      ++taken_;  // the walk passed that slide by
    }
  }
  ++taken_;
  ReadAhead(index);
  QString e;
  QImage image;
  if (job && !job->Claim()) {
    std::unique_lock<std::mutex> l(job->Lock);
    job->Ended.wait(l, [&] { return job->Now == Job::Done; });
    image = std::move(job->Image);
    e = job->Error;
  }
  if (image.isNull()) image = read_(index, files_[index], &e);
  if (error) *error = e;
  return image;
}

}  // namespace quill
