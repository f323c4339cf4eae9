// The folders a program reads from and writes to: its own (read-only), the
// user's settings and data folders, and private work folders in the system
// temporary folder.
#include "platform/base/paths.h"
#include "platform/base/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace nv {

namespace {

QString ErrnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// $VAR when it is an absolute path, else $HOME/fallback; empty without a home.
QString XdgBase(const char* var, const char* fallback) {
  const QString base = qEnvironmentVariable(var);
  if (!base.isEmpty() && QDir::isAbsolutePath(base)) return base;
  const QString home = qEnvironmentVariable("HOME");
  if (home.isEmpty() || !QDir::isAbsolutePath(home)) return {};
  return home + QLatin1Char('/') + QLatin1String(fallback);
}

// Makes every missing folder of path with mode 0700; false with *why.
bool MakePrivatePath(const QString& path, QString* why) {
  const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString at;
  for (const QString& part : parts) {
    at += QLatin1Char('/') + part;
    const QByteArray p = QFile::encodeName(at);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
      *why = QStringLiteral("%1: %2").arg(at, ErrnoText(errno));
      return false;
    }
  }
  const QByteArray p = QFile::encodeName(path);
  struct stat st {};
  if (::stat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *why = QStringLiteral("%1 is not a folder").arg(path);
    return false;
  }
  if (::access(p.constData(), W_OK | X_OK) != 0) {
    *why = QStringLiteral("%1: %2").arg(path, ErrnoText(errno));
    return false;
  }
  return true;
}

QString UserFolder(const char* var, const char* fallback, const QString& program, QString* why) {
  const QString base = XdgBase(var, fallback);
  if (base.isEmpty()) {
    *why = QStringLiteral("neither %1 nor HOME names a folder").arg(QLatin1String(var));
    return {};
  }
  const QString dir = base + QStringLiteral("/norvane/") + program;
  if (!MakePrivatePath(dir, why)) return {};
  return dir + QLatin1Char('/');
}

constexpr char kWorkMarker[] = ".norvane-work";

// The start time of a process in clock ticks since boot (field 22 of its
// stat file), -1 when it does not run. A pid alone may have been reused.
qint64 ProcessStartTime(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray s = f.readAll();
  const qsizetype close = s.lastIndexOf(')');
  if (close < 0) return -1;
  // After the name: state is field 3, start time field 22.
  const QList<QByteArray> fields = s.mid(close + 2).split(' ');
  return fields.size() > 19 ? fields[19].toLongLong() : -1;
}

QByteArray MarkerText() {
  const qint64 pid = qint64(::getpid());
  return QByteArray::number(pid) + ' ' + QByteArray::number(ProcessStartTime(pid)) + '\n';
}

// True when the marker names a process that no longer runs.
bool MarkerIsStale(const QByteArray& marker) {
  const QList<QByteArray> f = marker.trimmed().split(' ');
  if (f.size() != 2) return false;
  bool okPid = false, okStart = false;
  const qint64 pid = f[0].toLongLong(&okPid);
  const qint64 start = f[1].toLongLong(&okStart);
  if (!okPid || !okStart || pid <= 0) return false;
  if (pid == qint64(::getpid())) return false;
  if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return true;
  const qint64 now = ProcessStartTime(pid);
  return now >= 0 && start >= 0 && now != start;
}

}  // namespace

QString ProgramFolder() {
  QString dir;
  if (QCoreApplication::instance()) dir = QCoreApplication::applicationDirPath();
  if (dir.isEmpty()) {
    QFileInfo exe(QStringLiteral("/proc/self/exe"));
    dir = QFileInfo(exe.symLinkTarget()).absolutePath();
  }
  return IncludeTrailingPathDelimiter(dir);
}

UserFolders MakeUserFolders(const QString& programName) {
  UserFolders f;
  QString configWhy, dataWhy;
  f.Config = UserFolder("XDG_CONFIG_HOME", ".config", programName, &configWhy);
  f.Data = UserFolder("XDG_DATA_HOME", ".local/share", programName, &dataWhy);
  QStringList why;
  if (f.Config.isEmpty()) why << configWhy;
  if (f.Data.isEmpty()) why << dataWhy;
  if (why.isEmpty()) return f;
  f.Problem =
      QStringLiteral("%1: settings will not be kept (%2).").arg(programName, why.join(QStringLiteral("; ")));
  static std::mutex lock;
  static std::set<QString> told;
  std::lock_guard<std::mutex> g(lock);
  if (told.insert(programName).second) std::fprintf(stderr, "%s\n", qPrintable(f.Problem));
  return f;
}

QString MakeSharedDataFolder(const QString& name) {
  QString why;
  return UserFolder("XDG_DATA_HOME", ".local/share", name, &why);
}

namespace {

// The name of a work folder of this user's, as a pattern.
QString WorkFolderPattern(const QString& prefix) {
  return QStringLiteral("%1-%2-[0-9a-f]{16}").arg(QRegularExpression::escape(prefix)).arg(uint(::getuid()));
}

QRegularExpression WorkFolderName(const QString& prefix) {
  return QRegularExpression(QLatin1Char('^') + WorkFolderPattern(prefix) + QLatin1Char('$'));
}

// True for a folder of ours whose marker names a process that no longer runs.
// Folders without our marker, of another owner or open to others are not.
bool IsStaleWorkFolder(const QString& path) {
  const uid_t uid = ::getuid();
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid ||
      (st.st_mode & 0077) != 0)
    return false;
  const QString marker = path + QLatin1Char('/') + QLatin1String(kWorkMarker);
  struct stat ms {};
  if (::lstat(QFile::encodeName(marker).constData(), &ms) != 0 || !S_ISREG(ms.st_mode) || ms.st_uid != uid ||
      ms.st_size > 64)
    return false;
  QFile m(marker);
  return m.open(QIODevice::ReadOnly) && MarkerIsStale(m.readAll());
}

// Removes what folder holds except the marker and the entries of keep
// (paths relative to the folder); links are removed, never followed.
void RemoveAllBut(const QString& folder, const QString& relative, const QStringList& keep) {
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString rel = relative + it.fileName();
    if (rel == QLatin1String(kWorkMarker) || keep.contains(rel)) continue;
    const QFileInfo info = it.fileInfo();
    const bool realDir = info.isDir() && !info.isSymLink();
    const bool holdsKept = std::any_of(
        keep.begin(), keep.end(), [&](const QString& k) { return k.startsWith(rel + QLatin1Char('/')); });
    if (realDir && holdsKept) RemoveAllBut(path, rel + QLatin1Char('/'), keep);
    else if (realDir) QDir(path).removeRecursively();
    else QFile::remove(path);
  }
}

}  // namespace

int RemoveStaleWorkFolders(const QString& prefix) {
  const QRegularExpression name = WorkFolderName(prefix);
  int removed = 0;
  QDirIterator it(QDir::tempPath(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!name.match(it.fileName()).hasMatch() || !IsStaleWorkFolder(path)) continue;
    if (QDir(path).removeRecursively()) ++removed;
  }
  return removed;
}

QStringList WorkFoldersNamedIn(const QString& text, const QString& prefix) {
  const QRegularExpression path(QRegularExpression::escape(QDir::tempPath() + QLatin1Char('/')) +
                                WorkFolderPattern(prefix) + QLatin1Char('/'));
  QStringList found;
  for (auto it = path.globalMatch(text); it.hasNext();) {
    const QString f = it.next().captured();
    if (!found.contains(f)) found << f;
  }
  return found;
}

bool AdoptStaleWorkFolder(const QString& folder, const QString& prefix, const QStringList& keep) {
  const QString dir = ExcludeTrailingPathDelimiter(folder);
  const QFileInfo info(dir);
  if (info.absolutePath() != QDir::tempPath() || !WorkFolderName(prefix).match(info.fileName()).hasMatch() ||
      !IsStaleWorkFolder(dir))
    return false;
  // The marker is ours first: from then on no start takes the folder away.
  if (!SaveFileWhole(dir + QLatin1Char('/') + QLatin1String(kWorkMarker), MarkerText())) return false;
  RemoveAllBut(dir, QString(), keep);
  return true;
}

QString MakePrivateWorkFolder(const QString& prefix, QString* error) {
  QString tmp = QDir::tempPath();
  const QString uid = QString::number(::getuid());
  QString safePrefix = prefix;
  safePrefix.replace(QLatin1Char('/'), QLatin1Char('_'));
  // What killed processes left behind goes at the first call of this process.
  static std::mutex lock;
  static std::set<QString> cleaned;
  {
    std::lock_guard<std::mutex> g(lock);
    if (cleaned.insert(safePrefix).second) RemoveStaleWorkFolders(safePrefix);
  }
  int lastErr = 0;
  // mkdir fails on an existing name, so nobody can hand us a folder in advance.
  for (int attempt = 0; attempt < 100; ++attempt) {
    QString name = QStringLiteral("%1-%2-%3")
                       .arg(safePrefix, uid)
                       .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    QString path = tmp + QLatin1Char('/') + name;
    QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) == 0) {
      ::chmod(p.constData(), 0700);  // whatever the umask says
      // The marker tells a later start whose folder this is.
      QFile marker(path + QLatin1Char('/') + QLatin1String(kWorkMarker));
      if (marker.open(QIODevice::WriteOnly)) marker.write(MarkerText());
      if (error) error->clear();
      return path + QLatin1Char('/');
    }
    lastErr = errno;
    if (lastErr != EEXIST) break;
  }
  if (error) *error = QStringLiteral("Cannot create a work folder in %1: %2").arg(tmp, ErrnoText(lastErr));
  return QString();
}

bool RemovePrivateWorkFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  // The marker goes last: a folder that cannot be emptied keeps it, so a
  // later start removes the folder once this process has ended.
  const QDir dir(folder);
  if (dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) !=
      QStringList{QLatin1String(kWorkMarker)})
    return false;
  QFile::remove(IncludeTrailingPathDelimiter(folder) + QLatin1String(kWorkMarker));
  return QDir().rmdir(folder);
}

bool RemovePrivateWorkFolderAndContents(const QString& folder) {
  if (folder.isEmpty()) return false;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (it.hasNext()) {
    const QString path = it.next();
    if (it.fileName() == QLatin1String(kWorkMarker)) continue;
    const QFileInfo info = it.fileInfo();
    // A link is removed, never followed.
    if (info.isDir() && !info.isSymLink()) QDir(path).removeRecursively();
    else QFile::remove(path);
  }
  return RemovePrivateWorkFolder(folder);
}

}  // namespace nv
