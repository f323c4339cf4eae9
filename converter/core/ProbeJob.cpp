/*
 * Runs an adding pass on a worker thread. Each path is either probed as a file or expanded by
 * ListMediaFiles into its sorted media files, and each file's AcceptFile result is queued back to
 * the job's own thread. Post drops queued calls once cancel_ is set, but the closing Finished call
 * is queued directly, so it still arrives after a cancel and clears running_ on the owner's
 * thread. Start refuses while running_ is set and joins a worker that has ended before it starts
 * another.
 */
#include "converter/core/ProbeJob.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMetaObject>

#include "platform/base/paths.h"
#include "platform/media/encoder.h"

namespace zentor {

bool IsMediaFileName(const QString& fileName) {
  static const QStringList exts = {
      "avi",  "mp4", "m4v",  "mkv", "mov", "qt",   "flv", "f4v", "wmv",  "asf",  "mpg",  "mpeg", "m2v", "vob",
      "ts",   "mts", "m2ts", "3gp", "3g2", "webm", "ogv", "rm",  "rmvb", "dv",   "divx", "xvid", "mxf", "nut",
      "y4m",  "mp3", "wav",  "wma", "aac", "m4a",  "ogg", "oga", "opus", "flac", "ac3",  "mp2",  "amr", "ape",
      "aiff", "aif", "au",   "mka", "jpg", "jpeg", "png", "bmp", "gif",  "tif",  "tiff"};
  // The extension is compared in lower case, so "CLIP.MP4" matches "mp4".
  return exts.contains(nv::ExtractFileExt(fileName).mid(1).toLower());
}

QStringList ListMediaFiles(const QString& folder, bool recursive) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::Readable,
                  recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (it.hasNext()) {
    const QString f = it.next();
    if (IsMediaFileName(f)) out << f;
  }
  // The result is sorted case-insensitively by full path, so the order in which the iterator finds
  // files does not matter.
  out.sort(Qt::CaseInsensitive);
  return out;
}

TProbeJob::TProbeJob(QObject* parent) : QObject(parent) {}

// With cancel_ set, the worker stops before the next file and any calls already queued are
// dropped; join waits for the file being probed.
TProbeJob::~TProbeJob() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

template <class F>
void TProbeJob::Post(F f) {
  QMetaObject::invokeMethod(
      this,
      [this, f] {
        // cancel_ is read when the call runs on the owner's thread, so results queued before
        // Cancel are dropped as well.
        if (!cancel_) f();
      },
      Qt::QueuedConnection);
}

bool TProbeJob::Start(const QList<TAddPath>& paths, const TAddRequest& request) {
  if (running_) return false;
  // running_ is already false once Finished is handled, but the thread object is still joinable;
  // assigning to a joinable std::thread would terminate the program.
  if (worker_.joinable()) worker_.join();
  cancel_ = false;
  running_ = true;
  worker_ = std::thread([this, paths, request] {
    // The pass's own encoder: tasks are only set up on it, never started.
    nv::TFFEncoder probe;
    auto one = [&](const QString& file) {
      Post([this, file] { emit Probing(file); });
      // The result is held by a shared_ptr, so the queued call and the signal share one result
      // instead of copying it.
      auto r = std::make_shared<TAddResult>(AcceptFile(file, request, probe));
      Post([this, file, r] { emit Probed(file, r); });
    };
    for (const TAddPath& p : paths) {
      if (cancel_) break;
      if (p.Kind == TAddPath::File) {
        one(p.Path);
        continue;
      }
      const QStringList files = ListMediaFiles(p.Path, p.Kind == TAddPath::FolderTree);
      const QString folder = p.Path;
      const int n = int(files.size());
      Post([this, folder, n] { emit FolderListed(folder, n); });
      for (const QString& f : files) {
        if (cancel_) break;
        one(f);
      }
    }
    // Finished goes through invokeMethod instead of Post, so it is delivered even when the pass
    // was cancelled.
    const bool cancelled = cancel_;
    QMetaObject::invokeMethod(
        this,
        [this, cancelled] {
          running_ = false;
          emit Finished(cancelled);
        },
        Qt::QueuedConnection);
  });
  return true;
}

void TProbeJob::Cancel() { cancel_ = true; }

}  // namespace zentor
