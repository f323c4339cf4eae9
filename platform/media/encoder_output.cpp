// Outputs written under a hidden name beside their final one.
//
// A task writes ".nvpart-<pid>-<random>-<name>" in its output's folder and
// renames it over the final name when it ends, finished or stopped; a failure
// removes it. A killed process thus never leaves a half-written file under
// the name the user asked for. Each such file has a small record in the
// suite's shared data folder ("outputs/") naming it; the record is locked
// while its process lives, and a later start of a program of the suite
// removes the files of the records nobody holds (RemoveLeftoverOutputs).
#include "platform/media/encoder_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/paths.h"

namespace nv {

namespace {

constexpr char kRecordExt[] = ".rec";

QString RecordFolder() { return MakeSharedDataFolder(QStringLiteral("outputs")); }

bool IsPartName(const QString& leaf) {
  static const QRegularExpression re(QStringLiteral("^\\.nvpart-[0-9]+-[0-9a-f]{8}-."));
  return re.match(leaf).hasMatch();
}

bool WriteAll(int fd, const QByteArray& b) {
  qsizetype done = 0;
  while (done < b.size()) {
    const ssize_t n = ::write(fd, b.constData() + done, size_t(b.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

bool TPartialOutput::Begin(const std::string& finalPath) {
  Discard();
  const QFileInfo target(QString::fromStdString(finalPath));
  // A device, a pipe or a link named as the output is written as it is named.
  if (target.isSymLink() || (target.exists() && !target.isFile())) return false;
  QString leaf = target.fileName();
  if (leaf.isEmpty()) return false;
  if (leaf.toUtf8().size() > 160) leaf = QStringLiteral("output") + ExtractFileExt(leaf).left(16);
  const QString tag = QStringLiteral("%1-%2")
                          .arg(::getpid())
                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  path_ = target.absolutePath() + QStringLiteral("/.nvpart-") + tag + QLatin1Char('-') + leaf;
  // The record is made under a name the clean-up passes over, locked, filled
  // and only then given its name; without a data folder there is none.
  const QString folder = RecordFolder();
  if (folder.isEmpty()) return true;
  const QByteArray making = QFile::encodeName(folder + tag + QStringLiteral(".new"));
  const QByteArray named = QFile::encodeName(folder + tag + QLatin1String(kRecordExt));
  const int fd = ::open(making.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, QFile::encodeName(path_) + '\n') ||
      ::rename(making.constData(), named.constData()) != 0) {
    ::unlink(making.constData());
    ::close(fd);
    return true;
  }
  recordFd_ = fd;
  record_ = named;
  return true;
}

bool TPartialOutput::Commit(const std::string& finalPath, QString& err, int& code) {
  if (path_.isEmpty()) return true;
  if (::rename(QFile::encodeName(path_).constData(), finalPath.c_str()) != 0) {
    code = AVERROR(errno);
    err = AvErrorText(code);
    return false;
  }
  path_.clear();
  DropRecord();
  return true;
}

void TPartialOutput::Discard() {
  if (!path_.isEmpty()) ::unlink(QFile::encodeName(path_).constData());
  path_.clear();
  DropRecord();
}

void TPartialOutput::DropRecord() {
  if (recordFd_ < 0) return;
  ::unlink(record_.constData());
  ::close(recordFd_);
  recordFd_ = -1;
  record_.clear();
}

int TFFEncoder::RemoveLeftoverOutputs() {
  const QString folder = RecordFolder();
  if (folder.isEmpty()) return 0;
  int removed = 0;
  const QStringList records =
      QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kRecordExt)}, QDir::Files | QDir::Hidden);
  for (const QString& name : records) {
    const QByteArray rec = QFile::encodeName(folder + name);
    const int fd = ::open(rec.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // its process is still writing
      ::close(fd);
      continue;
    }
    char buf[8192];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    QByteArray text = n > 0 ? QByteArray(buf, int(n)) : QByteArray();
    if (text.endsWith('\n')) text.chop(1);
    const QString part = QFile::decodeName(text);
    // Only a plain file of this user with the name we give is ours to remove.
    const QByteArray p = QFile::encodeName(part);
    struct stat st {};
    if (!part.isEmpty() && QDir::isAbsolutePath(part) && IsPartName(QFileInfo(part).fileName()) &&
        ::lstat(p.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
        ::unlink(p.constData()) == 0)
      ++removed;
    ::unlink(rec.constData());
    ::close(fd);
  }
  return removed;
}

}  // namespace nv
