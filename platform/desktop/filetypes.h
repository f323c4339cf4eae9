#pragma once
// Document file types for the user, the freedesktop way: a shared-mime-info
// package naming each type (by extension and the compound-file signature), an
// icon per type in the user's icon theme folder, a desktop entry that opens
// the program with the file, and the user's default application for each
// type. Only the user's own folders are written; nothing needs root.
//
// Who owns a type: when a sibling program of the suite is installed, the
// icon and the default application are only filled where missing, so the
// sibling keeps a type it took; without one, they are set to ours whenever
// they differ (the program may have moved).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace nv::desktop {

struct DocumentType {
  QString MimeType;  // "application/x-norvane-pad"
  QString Pattern;  // "*.pad"
  QString Comment;  // the type's name shown by file managers
  QByteArray IconPng;  // 48 x 48 picture of the type; empty: none
};

struct FileTypeSetup {
  QString PackageName;  // the mime package and desktop entry, "norvane-quillet"
  QString AppName;  // "Quillet"
  QString Executable;  // absolute path of the program
  QString AppIcon;  // icon name or absolute path for the desktop entry; may be empty
  QList<DocumentType> Types;
  QStringList SiblingDesktopIds;  // a sibling counts as installed when one of these exists
  // The user's folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME) and where
  // installed programs keep their desktop entries ($XDG_DATA_DIRS).
  QString DataHome;
  QString ConfigHome;
  QStringList DataDirs;
};

// The setup's folders from the environment, by the XDG base directory rules.
void FillXdgFolders(FileTypeSetup& setup);

// The take-over rule for one value: true when wanted is to be written over
// current.
bool TakeOver(const QString& current, const QString& wanted, bool siblingInstalled);

// The mime package text of the types.
QByteArray MimePackageXml(const QList<DocumentType>& types);
// The desktop entry text; Exec names the executable quoted for a path with
// blanks or special characters.
QByteArray DesktopEntryText(const FileTypeSetup& setup);
// One argument of an Exec line, quoted when it needs to be, as the desktop
// entry rules want it (before the string escaping of the file itself).
QString QuoteExecArgument(const QString& arg);

// The desktop entry's file name, PackageName + ".desktop".
QString DesktopId(const FileTypeSetup& setup);

struct FileTypeResult {
  bool Changed = false;  // something was written, or the database lacks our types
  QStringList Written;  // the files written
  QStringList Problems;  // what could not be written (the rest went on)
};

// Writes what the rules call for. When Changed, notify is called so the
// desktop rebuilds its databases (RebuildDesktopDatabases by default).
FileTypeResult RegisterFileTypes(const FileTypeSetup& setup,
                                 const std::function<void(const FileTypeSetup&)>& notify = {});

// Runs update-mime-database and update-desktop-database over the user's
// folders, where installed, without waiting for them.
void RebuildDesktopDatabases(const FileTypeSetup& setup);

}  // namespace nv::desktop
