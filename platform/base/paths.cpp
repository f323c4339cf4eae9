/*
 * Path helpers that treat "/" as the only delimiter and find names and extensions by the last "/"
 * or ".". They check drive paths and leaf names character by character and tell optical discs
 * apart by the file system type that QStorageInfo reports.
 */
#include "platform/base/paths.h"

#include <QStorageInfo>

namespace nv {

bool IsDrivePath(const QString& path) {
  // The < 128 test keeps the drive letter to ASCII, which isLetter alone does not. "C:" alone
  // passes, "C:x" and "1:/" fail.
  return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].unicode() < 128 && path[0].isLetter() &&
         (path.size() == 2 || path[2] == QLatin1Char('\\') || path[2] == QLatin1Char('/'));
}

QString FromStoredPath(const QString& stored) {
  // Surrounding white space is trimmed before the backslashes are turned into "/".
  QString p = stored.trimmed();
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

bool IsSafeLeafName(const QString& name) {
  // The 31 limit counts UTF-16 code units, so a character outside the BMP counts as two.
  if (name.isEmpty() || name.size() > 31) return false;
  if (name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\')) return false;
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    // Other_Control also catches the C1 controls 0x80 to 0x9F, which the test above misses.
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

// With no "/", lastIndexOf gives -1 and mid(0) returns the whole path.
QString ExtractFileName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString ExtractFilePath(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString ExtractFileDir(const QString& path) {
  int i = int(path.lastIndexOf(QLatin1Char('/')));
  if (i < 0) return QString();
  if (i == 0) return QStringLiteral("/");
  return path.left(i);
}

QString ExtractFileExt(const QString& path) {
  int dot = int(path.lastIndexOf(QLatin1Char('.')));
  int slash = int(path.lastIndexOf(QLatin1Char('/')));
  // A dot before the last "/" belongs to a folder: in "dir.d/name" the dot at 3 lies before the
  // slash at 5, so there is no extension.
  if (dot < 0 || dot < slash) return QString();
  return path.mid(dot);
}

QString ChangeFileExt(const QString& path, const QString& ext) {
  int dot = int(path.lastIndexOf(QLatin1Char('.')));
  int slash = int(path.lastIndexOf(QLatin1Char('/')));
  if (dot < 0 || dot < slash) return path + ext;
  return path.left(dot) + ext;
}

bool OnOpticalDisc(const QString& folder) {
  // Lowered because the type name reported may be upper case, as in "ISO9660".
  const QString fs = QString::fromLatin1(QStorageInfo(folder).fileSystemType()).toLower();
  return fs == QLatin1String("iso9660") || fs == QLatin1String("udf");
}

}  // namespace nv
