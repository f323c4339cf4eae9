#pragma once
// The probing of an adding pass, off the GUI thread: the paths are taken one
// after another on a worker thread (a folder gives its files), each file is
// probed and checked (AcceptFile), and the results are handed to the thread
// that owns the job (the GUI thread) in the order of the files.
#include <QList>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>

#include "converter/core/AddFile.h"

namespace zentor {

// The media files directly in folder, or in it and every folder below it,
// sorted by path; only names with a known video, audio or picture extension.
QStringList ListMediaFiles(const QString& folder, bool recursive);
bool IsMediaFileName(const QString& fileName);

// One path of a pass: a file, or a folder whose files (and with FolderTree
// those of every folder below it) are added.
struct TAddPath {
  enum TKind { File, Folder, FolderTree };
  QString Path;
  TKind Kind = File;
};

class TProbeJob : public QObject {
  Q_OBJECT
 public:
  explicit TProbeJob(QObject* parent = nullptr);
  ~TProbeJob() override;  // cancels and waits for the worker

  // Starts a pass; false while one is still running. The request is copied.
  bool Start(const QList<TAddPath>& paths, const TAddRequest& request);
  void Cancel();
  bool Running() const { return running_; }

 signals:
  // A folder of the pass was read: it stands for `files` files.
  void FolderListed(const QString& folder, int files);
  // Before a file is probed, and with its result; every file gets both.
  void Probing(const QString& file);
  void Probed(const QString& file, std::shared_ptr<zentor::TAddResult> result);
  // After the last path (or after a cancel).
  void Finished(bool cancelled);

 private:
  // Hands a call to the owner's thread; dropped once the pass is cancelled.
  template <class F>
  void Post(F f);
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;  // GUI thread only
};

}  // namespace zentor
