#include "converter/core/ProbeJob.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMetaObject>

#include "platform/base/paths.h"

namespace zentor {

bool IsMediaFileName(const QString& fileName) {
  static const QStringList exts = {
      "avi",  "mp4", "m4v",  "mkv", "mov", "qt",   "flv", "f4v", "wmv",  "asf",  "mpg",  "mpeg", "m2v", "vob",
      "ts",   "mts", "m2ts", "3gp", "3g2", "webm", "ogv", "rm",  "rmvb", "dv",   "divx", "xvid", "mxf", "nut",
      "y4m",  "mp3", "wav",  "wma", "aac", "m4a",  "ogg", "oga", "opus", "flac", "ac3",  "mp2",  "amr", "ape",
      "aiff", "aif", "au",   "mka", "jpg", "jpeg", "png", "bmp", "gif",  "tif",  "tiff"};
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
  out.sort(Qt::CaseInsensitive);
  return out;
}

TProbeJob::TProbeJob(QObject* parent) : QObject(parent) {}

TProbeJob::~TProbeJob() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

bool TProbeJob::Start(const QStringList& files) {
  if (running_) return false;
  if (worker_.joinable()) worker_.join();
  cancel_ = false;
  running_ = true;
  worker_ = std::thread([this, files] {
    const int total = int(files.size());
    for (int i = 0; i < total && !cancel_; ++i) {
      auto r = std::make_shared<TProbeResult>(ProbeFile(files[i]));
      const QString f = files[i];
      QMetaObject::invokeMethod(
          this,
          [this, i, total, f, r] {
            if (!cancel_) emit Probed(i, total, f, r);
          },
          Qt::QueuedConnection);
    }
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
