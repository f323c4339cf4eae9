#pragma once
// Project documents: a settings document (".pad") holds the list files
// "image.lif" and "music.lif" with full paths to the media; a complete
// document (".padx") holds them with a copy of every media file, and its lists
// name those copies. Saving writes the lists into a pack folder and packs it;
// opening unpacks into a fresh folder and reads the lists from there, so the
// caller's lists are replaced only after everything was read.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "Quill/lists/ListFile.h"

namespace quill {

inline constexpr const char* kImageListName = "image.lif";
inline constexpr const char* kMusicListName = "music.lif";
// Under a work folder, documents are unpacked into this folder, each into a
// folder of its own whose name begins with kUnpackFolderPrefix.
inline constexpr const char* kUnpackFolderName = "NVTmp1";
inline constexpr const char* kUnpackFolderPrefix = "doc-";

// What a document holds.
struct TDocumentContent {
  TRecList Pictures;
  TRecList Music;
  TAlbumSettings Album;
};

// A complete document: its lower-case extension contains "padx".
bool IsCompleteDocument(const QString& path);

struct TDocumentSaveResult {
  bool Ok = false;
  QString Error;  // why the document was not written; the old one is unchanged
  QStringList Reports;  // missing media, one line each (saving went on)
};

// Saves content as a document at target: empties packFolder (made private
// when missing), writes the non-empty lists into it (complete: with copies of
// the media), packs it into target and empties it again.
TDocumentSaveResult SaveProjectDocument(const TDocumentContent& content, const QString& target, bool complete,
                                        const QString& packFolder);

// The free-space rule for opening a complete document: the free space in MiB
// (rounded) less 50 must not be below the document's size in MiB (truncated).
bool RoomToOpen(int64_t documentBytes, int64_t freeBytes);

struct TDocumentOpenRequest {
  QString Path;
  // Each open unpacks into a new folder here (made private when missing).
  QString UnpackRoot;
  // Free bytes where UnpackRoot lies; -1 measures them.
  int64_t FreeBytes = -1;
  // How the lists are read (Kind and LoadMode are set here).
  TListReadContext Pictures;
  TListReadContext Music;
  // Bytes unpacked so far, after each chunk, on the caller's thread.
  std::function<void(int64_t)> Progress;
};

struct TDocumentOpenResult {
  bool Ok = false;
  bool NoRoom = false;  // refused by the free-space rule before anything was written
  QString Error;  // why nothing was opened
  QString LogLine;  // the technical cause behind Error, for the log (may be empty)
  // The folder the document was unpacked into. The lists of a complete
  // document name files in it: keep it while they are in use, and remove it
  // with RemoveUnpackFolder when the next document replaces them. Empty when
  // nothing needs keeping.
  QString UnpackFolder;
  bool HasPictures = false;  // "image.lif" was there
  bool HasMusic = false;
  bool PicturesRefused = false;  // the picture list is of a newer version
  TListReadResult Pictures;  // items, album and reports of the picture list
  TListReadResult Music;
};

// Opens the document of request. Nothing of the caller changes: the result
// carries the lists to put in place of the current ones when Ok.
TDocumentOpenResult OpenProjectDocument(const TDocumentOpenRequest& request);

// Removes a folder OpenProjectDocument made, and only such a folder.
void RemoveUnpackFolder(const QString& folder);

}  // namespace quill
