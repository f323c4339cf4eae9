#include "Quill/document/Document.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "Quill/core/Languages.h"
#include "Quill/document/DocumentFiles.h"
#include "platform/base/paths.h"

namespace quill {

namespace {

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kSpareMiB = 50;
// A document's streams each take sectors of their own, so what it unpacks to
// is never more than the document; twice that is refused.
constexpr int64_t kMostUnpackedPerByte = 2;

}  // namespace

bool IsCompleteDocument(const QString& path) { return nv::ExtractFileExt(path).toLower().contains("padx"); }

TDocumentSaveResult SaveProjectDocument(const TDocumentContent& content, const QString& target, bool complete,
                                        const QString& packFolder) {
  TDocumentSaveResult r;
  const QString dir = nv::IncludeTrailingPathDelimiter(packFolder);
  if (!MakeWorkFolder(dir)) {
    r.Error = lang::Messages_FolderNotMade.arg(dir);
    return r;
  }
  DeleteFolderFiles(dir, "*.*");
  const int mode = complete ? 1 : 0;
  QString error;
  bool ok =
      SaveListFile(dir + kImageListName, content.Pictures, TListKind::Pictures, &content.Album, &r.Reports,
                   &error, mode) &&
      SaveListFile(dir + kMusicListName, content.Music, TListKind::Music, nullptr, &r.Reports, &error, mode);
  if (ok) ok = PackFolderToDocument(dir, target, &error);
  DeleteFolderFiles(dir, "*.*");
  r.Ok = ok;
  if (!ok) r.Error = error;
  return r;
}

bool RoomToOpen(int64_t documentBytes, int64_t freeBytes) {
  const int64_t freeMiB = std::llround(double(freeBytes) / double(kMiB));
  const int64_t sizeMiB = documentBytes / kMiB;
  return freeMiB - kSpareMiB >= sizeMiB;
}

void RemoveUnpackFolder(const QString& folder) {
  const QString dir = nv::ExcludeTrailingPathDelimiter(folder);
  if (dir.isEmpty() || !QFileInfo(dir).fileName().startsWith(QLatin1String(kUnpackFolderPrefix))) return;
  QDir(dir).removeRecursively();
}

TDocumentOpenResult OpenProjectDocument(const TDocumentOpenRequest& request) {
  TDocumentOpenResult r;
  const bool complete = IsCompleteDocument(request.Path);
  const QFileInfo doc(request.Path);
  if (!doc.isFile()) {
    r.Error = lang::Messages_DocumentMissing.arg(request.Path);
    return r;
  }
  if (!MakeWorkFolder(request.UnpackRoot)) {
    r.Error = lang::Messages_FolderNotMade.arg(request.UnpackRoot);
    return r;
  }
  // What the streams would unpack to is counted first: streams that share
  // their sectors claim far more than the document holds, and would fill the
  // disk.
  const int64_t unpacked = DocumentUnpackedSize(request.Path);
  const int64_t free =
      request.FreeBytes >= 0 ? request.FreeBytes : QStorageInfo(request.UnpackRoot).bytesAvailable();
  if (unpacked > kMostUnpackedPerByte * doc.size() + kMiB) {
    r.NoRoom = true;
    r.Error = lang::Messages_UnpackTooLarge.arg(request.Path).arg(unpacked / kMiB);
    return r;
  }
  if (complete ? !RoomToOpen(std::max<int64_t>(doc.size(), unpacked), free) : free >= 0 && unpacked > free) {
    r.NoRoom = true;
    r.Error = lang::Messages_NoFreeSpace.arg(request.UnpackRoot, request.Path);
    return r;
  }
  // A fresh folder each time: an earlier document's files never mix in.
  QTemporaryDir unpack(nv::IncludeTrailingPathDelimiter(request.UnpackRoot) + kUnpackFolderPrefix + "XXXXXX");
  if (!unpack.isValid()) {
    r.Error = unpack.errorString();
    return r;
  }
  const QString dir = nv::IncludeTrailingPathDelimiter(unpack.path());
  if (!UnpackDocumentToFolder(request.Path, dir, &r.Error, request.Progress, &r.LogLine)) return r;

  const int loadMode = complete ? 1 : 0;
  auto read = [&](const char* name, TListReadContext cx, TListKind kind, bool* has, TListReadResult* out) {
    const QString path = dir + name;
    *has = QFileInfo(path).isFile();
    if (!*has) return true;
    cx.Kind = kind;
    cx.LoadMode = loadMode;
    *out = ReadListFile(path, cx);
    if (out->Ok || out->RefusedVersion) return true;
    // A list that is none came from the document, not from the work file
    // it was unpacked to.
    if (out->NotAList) {
      r.Error = lang::Messages_DocumentDamaged.arg(request.Path);
      r.LogLine = out->Error;
    } else {
      r.Error = out->Error;
    }
    return false;
  };
  if (!read(kImageListName, request.Pictures, TListKind::Pictures, &r.HasPictures, &r.Pictures)) return r;
  if (!read(kMusicListName, request.Music, TListKind::Music, &r.HasMusic, &r.Music)) return r;
  r.PicturesRefused = r.HasPictures && r.Pictures.RefusedVersion;
  // A music list of a newer version is left out without a word.
  if (r.HasMusic && r.Music.RefusedVersion) r.Music = TListReadResult();
  r.Ok = true;
  // A settings document's lists name the media where they are; only a
  // complete document's copies must stay.
  if (complete) {
    unpack.setAutoRemove(false);
    r.UnpackFolder = dir;
  }
  return r;
}

}  // namespace quill
