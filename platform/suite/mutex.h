#pragma once
// A named mutex of the suite: owning it means holding a per-user lock file.
// The kernel drops the lock when the process ends, also when it crashes, so a
// dead instance never blocks the next start.
#include <QString>

namespace nv::suite {

class NamedMutex {
 public:
  NamedMutex() = default;
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Creates the mutex asking for ownership. Answers true when this object
  // owns it now; AlreadyExists() then tells whether another process holds it.
  bool Create(const QString& name);
  bool Owned() const { return fd_ >= 0; }
  // Another process owns the mutex (the system's "already exists").
  bool AlreadyExists() const { return alreadyExists_; }
  void Release();

 private:
  int fd_ = -1;
  bool alreadyExists_ = false;
};

// Takes the lock file at path without blocking; -1 when another holder has it
// (busy = true) or it cannot be opened (busy = false). The descriptor is
// close-on-exec so started programs never inherit the lock.
int TryLockFile(const QString& path, bool* busy);
void UnlockFile(int fd);

}  // namespace nv::suite
