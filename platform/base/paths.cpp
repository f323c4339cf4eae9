#include "platform/base/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace nv {

QString ProgramFolder() {
  QString dir;
  if (QCoreApplication::instance()) dir = QCoreApplication::applicationDirPath();
  if (dir.isEmpty()) {
    QFileInfo exe(QStringLiteral("/proc/self/exe"));
    dir = QFileInfo(exe.symLinkTarget()).absolutePath();
  }
  return IncludeTrailingPathDelimiter(dir);
}

QString DataFolder(const QString& programName) {
  QString prog = ProgramFolder();
  if (::access(QFile::encodeName(prog).constData(), W_OK) == 0) return prog;
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
  QString dir = base + QStringLiteral("/norvane/") + programName;
  QDir().mkpath(dir);
  return IncludeTrailingPathDelimiter(dir);
}

QString MakePrivateWorkFolder(const QString& prefix, QString* error) {
  QString tmp = QDir::tempPath();
  const QString uid = QString::number(::getuid());
  QString safePrefix = prefix;
  safePrefix.replace(QLatin1Char('/'), QLatin1Char('_'));
  int lastErr = 0;
  // mkdir fails on an existing name, so nobody can hand us a folder in advance.
  for (int attempt = 0; attempt < 100; ++attempt) {
    QString name = QStringLiteral("%1-%2-%3")
                       .arg(safePrefix, uid)
                       .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    QString path = tmp + QLatin1Char('/') + name;
    QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) == 0) {
      ::chmod(p.constData(), 0700); // whatever the umask says
      if (error) error->clear();
      return path + QLatin1Char('/');
    }
    lastErr = errno;
    if (lastErr != EEXIST) break;
  }
  if (error)
    *error = QStringLiteral("Cannot create a work folder in %1: %2")
                 .arg(tmp, QString::fromLocal8Bit(std::strerror(lastErr)));
  return QString();
}

bool IsDrivePath(const QString& path) {
  return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].unicode() < 128 &&
         path[0].isLetter() &&
         (path.size() == 2 || path[2] == QLatin1Char('\\') || path[2] == QLatin1Char('/'));
}

QString FromStoredPath(const QString& stored) {
  QString p = stored.trimmed();
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

bool IsSafeLeafName(const QString& name) {
  if (name.isEmpty() || name.size() > 31) return false;
  if (name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\')) return false;
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    if (c.category() == QChar::Other_Control) return false;
  }
  return true;
}

QString IncludeTrailingPathDelimiter(const QString& path) {
  if (path.endsWith(QLatin1Char('/'))) return path;
  return path + QLatin1Char('/');
}

QString ExcludeTrailingPathDelimiter(const QString& path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  return p;
}

QString ExtractFileName(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtractFilePath(const QString& path) {
  return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtractFileDir(const QString& path) {
  int i = int(path.lastIndexOf(QLatin1Char('/')));
  if (i < 0) return QString();
  if (i == 0) return QStringLiteral("/");
  return path.left(i);
}

QString ExtractFileExt(const QString& path) {
  int dot = int(path.lastIndexOf(QLatin1Char('.')));
  int slash = int(path.lastIndexOf(QLatin1Char('/')));
  if (dot < 0 || dot < slash) return QString();
  return path.mid(dot);
}

QString ChangeFileExt(const QString& path, const QString& ext) {
  int dot = int(path.lastIndexOf(QLatin1Char('.')));
  int slash = int(path.lastIndexOf(QLatin1Char('/')));
  if (dot < 0 || dot < slash) return path + ext;
  return path.left(dot) + ext;
}

} // namespace nv
