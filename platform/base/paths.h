#pragma once
// Program and data folders, private work folders, and the file-name helpers
// with the semantics the programs expect ("/" is the only delimiter; an
// extension includes its dot).
#include <QString>

namespace nv {

// Folder of the running executable, with a trailing "/".
QString ProgramFolder();
// ProgramFolder() when it is writable, else $XDG_DATA_HOME/norvane/<program>/
// (created). Always with a trailing "/".
QString DataFolder(const QString& programName);
// A new folder under the system temporary folder, mode 0700, named
// <prefix>-<user id>-<random>; its path with a trailing "/", or empty with
// *error set when it could not be made.
QString MakePrivateWorkFolder(const QString& prefix, QString* error = nullptr);

// Reads a path stored by the Windows programs: backslashes become "/", so
// "C:\Pics\a.jpg" becomes "C:/Pics/a.jpg" and "\\host\share\a.jpg" becomes
// "//host/share/a.jpg". A drive path names no local file (it is reported as
// missing by its name) but its file name and extension stay usable.
QString FromStoredPath(const QString& stored);
// "C:\..." or "C:/..." (a drive letter and a colon).
bool IsDrivePath(const QString& path);

// A name taken from a document may become a file name only when this holds:
// not empty, no "/" or "\", not "." or "..", no control character, at most
// 31 characters.
bool IsSafeLeafName(const QString& name);

QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);
// "dir/name.ext" -> "name.ext"
QString ExtractFileName(const QString& path);
// "dir/name.ext" -> "dir/" (with the delimiter); "name" -> ""
QString ExtractFilePath(const QString& path);
// "dir/name.ext" -> "dir" (without the delimiter, "/" kept for the root)
QString ExtractFileDir(const QString& path);
// "dir/name.tar.gz" -> ".gz"; "dir.d/name" -> ""
QString ExtractFileExt(const QString& path);
// Replaces (or adds) the extension; ext includes its dot, or is empty to drop it.
QString ChangeFileExt(const QString& path, const QString& ext);

} // namespace nv
