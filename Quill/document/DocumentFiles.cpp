/*
 * Lists, deletes and packs the files of a work folder, and unpacks compound documents back into
 * one. ListFiles walks a folder through ListInto with the case-insensitive wildcard pattern from
 * MaskPattern, and DeleteFolderFiles builds on it. PackFolderToDocument adds each top-level file
 * as one stream and commits the writer last. UnpackDocumentToFolder reverses this into a folder
 * that MakeWorkFolder prepares. DocumentUnpackedSize sums the same streams the unpacking writes,
 * so both stop at the same point of the root.
 */
#include "Quill/document/DocumentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "Quill/core/Languages.h"
#include "platform/base/paths.h"
#include "platform/storage/compound.h"

namespace quill {

namespace {

// The wildcard pattern is built for the whole name. "*.*" alone becomes "*" so that a name such as
// "README" matches too, while "*.txt" still needs the extension, in any case.
QRegularExpression MaskPattern(const QString& mask) {
  // Windows reads "*.*" as every name, also one without a dot.
  const QString m = mask.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : mask.trimmed();
  return QRegularExpression(QRegularExpression::wildcardToRegularExpression(m),
                            QRegularExpression::CaseInsensitiveOption);
}

// The mask filters folders as well as files: a subfolder is entered only when its own name
// matches, and a symbolic link to a folder is never followed. Entries come in name order within
// each folder, so a matching subfolder's files are appended at its place among the files.
void ListInto(QStringList& list, const QString& folder, const QRegularExpression& mask, bool recurse) {
  const QFileInfoList entries = QDir(folder).entryInfoList(
      QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& e : entries) {
    if (!mask.match(e.fileName()).hasMatch()) continue;
    if (e.isDir()) {
      if (recurse && !e.isSymLink()) ListInto(list, e.filePath(), mask, recurse);
    } else {
      list.append(e.filePath());
    }
  }
}

}  // namespace

void ListFiles(QStringList& list, const QString& folder, const QString& mask, bool recurse) {
  // The trailing delimiter is added for the folder test and taken off again for the listing, so
  // "x" and "x/" list alike; a folder that is not there clears the list instead of appending.
  const QString dir = nv::IncludeTrailingPathDelimiter(folder.trimmed());
  if (!QFileInfo(dir).isDir()) {
    list.clear();
    return;
  }
  ListInto(list, nv::ExcludeTrailingPathDelimiter(dir), MaskPattern(mask), recurse);
}

void DeleteFolderFiles(const QString& folder, const QString& mask) {
  QStringList files;
  ListFiles(files, folder, mask, false);
  // The results of remove are not checked: a file that cannot be deleted is simply left.
  for (const QString& f : files) QFile::remove(f);
}

bool MakeWorkFolder(const QString& folder) {
  const QString dir = nv::ExcludeTrailingPathDelimiter(folder);
  if (dir.isEmpty()) return false;
  if (!QFileInfo(dir).isDir()) {
    // Only a folder made here gets owner-only permissions; one that already exists keeps its own.
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Success needs a writable folder, whether it was just made or was already there.
  return QFileInfo(dir).isDir() && QFileInfo(dir).isWritable();
}

bool PackFolderToDocument(const QString& folder, const QString& document, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QString dir = nv::ExcludeTrailingPathDelimiter(folder);
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) return fail(lang::Messages_FolderMissing.arg(folder));
  const QString docDir = QFileInfo(document).absolutePath();
  // mkpath also succeeds when the document's folder already exists.
  if (!QDir().mkpath(docDir)) return fail(lang::Messages_FolderNotMade.arg(docDir));
  auto writer = nv::storage::CompoundWriter::Create(document, error);
  if (!writer) return false;
  // Only plain files at the top level are packed; subfolders are not walked.
  const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& f : files) {
    // Names beginning with a dot are left out even where the listing includes them.
    if (f.fileName().startsWith(QLatin1Char('.'))) continue;
    QFile in(f.filePath());
    if (!in.open(QIODevice::ReadOnly))
      return fail(lang::Messages_CannotReadWhy.arg(f.filePath(), in.errorString()));
    // A failing AddStream has already filled *error, so it is returned as it is; Commit is reached
    // only once every file was added.
    if (!writer->AddStream(f.fileName(), in, error)) return false;
  }
  return writer->Commit(error);
}

int64_t DocumentUnpackedSize(const QString& document) {
  QString why;
  const auto reader = nv::storage::CompoundReader::Open(document, &why);
  if (!reader) return -1;
  int64_t total = 0;
  for (const nv::storage::CompoundEntry& e : reader->Entries()) {
    // Counting stops at the first sub-storage, the same point where UnpackDocumentToFolder stops
    // writing; a negative claimed size adds 0.
    if (e.IsStorage) break;
    total += std::max<int64_t>(e.Size, 0);
  }
  return total;
}

bool UnpackDocumentToFolder(const QString& document, const QString& folder, QString* error,
                            const std::function<void(int64_t)>& progress, QString* cause) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  auto damage = [&](const QString& why) {
    if (cause) *cause = why;
    return fail(lang::Messages_DocumentDamaged.arg(document));
  };
  if (!QFileInfo(document).isFile()) return fail(lang::Messages_DocumentMissing.arg(document));
  if (!MakeWorkFolder(folder)) return fail(lang::Messages_FolderNotMade.arg(folder));
  const QString dir = nv::IncludeTrailingPathDelimiter(folder);
  QString why;
  bool damaged = false;
  auto reader = nv::storage::CompoundReader::Open(document, &why, &damaged);
  // The reader tells a damaged document from one it could not open. Only a damaged one goes
  // through damage, which puts the technical cause into *cause and names the document.
  if (!reader) return damaged ? damage(why) : fail(lang::Messages_CannotOpenWhy.arg(document, why));
  int64_t unpacked = 0;
  const auto& entries = reader->Entries();
  for (int i = 0; i < entries.size(); ++i) {
    const nv::storage::CompoundEntry& e = entries[i];
    if (e.IsStorage) break;  // documents hold no sub-storages; what follows one is not ours
    // The name becomes a file name: only a plain name in this folder will do.
    if (!nv::IsSafeLeafName(e.Name)) return fail(lang::Messages_BadStreamName.arg(e.Name));
    QFile out(dir + e.Name);
    // NewOnly makes an existing file refuse the document instead of being overwritten, so two
    // streams of one name cannot both be written.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      return fail(lang::Messages_CannotWriteWhy.arg(out.fileName(), out.errorString()));
    const bool copied = reader->CopyStream(
        i, out, &why,
        [&](int64_t n) {
          // The callback gets the size of each chunk; progress receives the running total across
          // all streams.
          unpacked += n;
          if (progress) progress(unpacked);
        },
        &damaged);
    if (!copied && damaged) return damage(why);
    // Else the work file refused a write (a full disk): it is named.
    if (copied && out.flush()) out.close();
    if (!copied || out.error() != QFileDevice::NoError)
      return fail(lang::Messages_CannotWriteWhy.arg(out.fileName(), out.errorString()));
  }
  return true;
}

}  // namespace quill
