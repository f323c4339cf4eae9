#pragma once
// The probing of an adding pass, off the GUI thread: files are probed one
// after another on a worker thread and each result is handed to the thread
// that owns the job (the GUI thread) in the order of the files.
#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>

#include "converter/core/Probe.h"

namespace zentor {

// The media files directly in folder, or in it and every folder below it,
// sorted by name; only names with a known video, audio or picture extension.
QStringList ListMediaFiles(const QString& folder, bool recursive);
bool IsMediaFileName(const QString& fileName);

class TProbeJob : public QObject {
  Q_OBJECT
 public:
  explicit TProbeJob(QObject* parent = nullptr);
  ~TProbeJob() override;  // cancels and waits for the worker

  // Starts probing; false while a pass is still running.
  bool Start(const QStringList& files);
  void Cancel();
  bool Running() const { return running_; }

 signals:
  // index counts from 0 in the order given; every file gets one signal.
  void Probed(int index, int total, const QString& file, std::shared_ptr<zentor::TProbeResult> result);
  // After the last file (or after a cancel).
  void Finished(bool cancelled);

 private:
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;
};

}  // namespace zentor
