#pragma once
// Program and data folders, private work folders, and the file-name helpers
// with the semantics the programs expect ("/" is the only delimiter; an
// extension includes its dot).
#include <QString>
#include <QStringList>

namespace nv {

// Folder of the running executable, with a trailing "/": read-only resources.
// Nothing is written there.
QString ProgramFolder();

// Where a program keeps what it writes, by the XDG base directory rules:
// Config is $XDG_CONFIG_HOME/norvane/<program>/ (the settings file), Data is
// $XDG_DATA_HOME/norvane/<program>/ (Temp/, update/, imported pictures,
// logs). An unset or relative variable means ~/.config or ~/.local/share.
// Folders are made with mode 0700 where missing. A folder that cannot be made
// is empty, and Problem says that settings will not be kept; it is printed on
// standard error once per process as well.
struct UserFolders {
  QString Config;  // trailing "/", or empty
  QString Data;  // trailing "/", or empty
  QString Problem;
};
UserFolders MakeUserFolders(const QString& programName);
// $XDG_DATA_HOME/norvane/<name>/ (mode 0700 where missing), for what the
// programs of the suite keep together; empty when it cannot be made.
QString MakeSharedDataFolder(const QString& name);

// A new folder under the system temporary folder, mode 0700, named
// <prefix>-<user id>-<random>, with a marker naming this process inside; its
// path with a trailing "/", or empty with *error set when it could not be
// made. The first call of a process removes the folders of that prefix left
// by processes of this user that no longer run.
QString MakePrivateWorkFolder(const QString& prefix, QString* error = nullptr);
// Removes a work folder of MakePrivateWorkFolder once the program emptied it:
// its marker, then the folder. False (the marker kept) when something else is
// still inside.
bool RemovePrivateWorkFolder(const QString& folder);
// Removes a work folder of MakePrivateWorkFolder with everything in it, the
// marker last.
bool RemovePrivateWorkFolderAndContents(const QString& folder);
// Removes this user's work folders of that prefix whose marker names a process
// that no longer runs; answers how many went. Folders without our marker, of
// another owner or open to others are left alone.
int RemoveStaleWorkFolders(const QString& prefix);
// The work folders of that prefix of this user whose paths text names, each
// once, in the order met, with a trailing "/".
QStringList WorkFoldersNamedIn(const QString& text, const QString& prefix);
// Takes over a work folder of that prefix that a process of this user left
// when it ended without removing it: its marker then names this process, so
// no start removes it while this one runs, and everything in it but the
// entries of keep (paths relative to the folder, "a/b") is removed. False,
// with nothing changed, for any other folder.
bool AdoptStaleWorkFolder(const QString& folder, const QString& prefix, const QStringList& keep);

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

// The folder lies on a CD or DVD (ISO 9660 or UDF), where nothing can be written.
bool OnOpticalDisc(const QString& folder);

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

}  // namespace nv
