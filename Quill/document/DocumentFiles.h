#pragma once
// The files of a work folder and the compound documents made of them: one
// stream per file, named by the file's name.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace quill {

// Appends the full path of every file (not folder) of folder whose name
// matches mask (Windows wildcards, any case; "*.*" is every name); with
// recurse it descends into the subfolders that match mask as well. A folder
// that does not exist clears the list.
void ListFiles(QStringList& list, const QString& folder, const QString& mask, bool recurse);

// Deletes the files ListFiles finds in folder without recursion; failures are
// ignored.
void DeleteFolderFiles(const QString& folder, const QString& mask);

// Makes folder (and its missing parents) readable by this user only, or
// leaves an existing one as it is. False when it is not a usable folder then.
bool MakeWorkFolder(const QString& folder);

// Writes every file of folder whose name does not begin with "." into a new
// document as a stream, in name order; the document replaces an existing one
// only when all of it was written. False with *error when the folder does not
// exist, the document's folder cannot be made or anything cannot be read or
// written.
bool PackFolderToDocument(const QString& folder, const QString& document, QString* error = nullptr);

// The bytes unpacking the document would write: the sizes its streams claim,
// up to the first sub-storage. -1 when it cannot be opened as a document.
int64_t DocumentUnpackedSize(const QString& document);

// Writes every stream of the document's root, up to the first sub-storage, to
// a file of the same name in folder (made when missing), in chunks. progress
// (may be empty) gets the bytes unpacked so far after each chunk. A stream
// whose name is no plain file name (see nv::IsSafeLeafName), or one that
// names a file already there, refuses the document. False with *error when
// the document is missing, damaged or refused, or a file cannot be written;
// the files written so far stay for the caller to remove. A damaged document
// is named as given, whatever part of it is damaged; *cause (may be null)
// then gets the technical cause, for the log.
bool UnpackDocumentToFolder(const QString& document, const QString& folder, QString* error = nullptr,
                            const std::function<void(int64_t)>& progress = {}, QString* cause = nullptr);

}  // namespace quill
