#pragma once
// List files (".lif"): the picture list or the music list as an INI file, one
// section per item named by its index, only values that differ from their
// defaults, and for the picture list the album settings after the items.
// The same format is used for "image.lif" and "music.lif" inside documents
// and for the automatic lists of the last run ("lastimage.lif",
// "lastMusic.lif").
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "Quill/core/MyRec.h"
#include "Quill/lists/AlbumSettings.h"

namespace quill {

// The newest list format this program reads and the one it writes.
inline constexpr int kListFileVersion = 201;

enum class TListKind { Pictures, Music };

// A list in memory: its records in list order.
using TRecList = QList<TMyRec>;

// Builds the file text of a list (SaveMode 0: full paths). Items whose main
// file is missing are left out and reported; their index stays a gap. The
// album sections are written for a picture list when album is given.
// Answers an empty array for an empty list.
QByteArray ListFileBytes(const TRecList& items, TListKind kind, const TAlbumSettings* album,
                         QStringList* reports);

// Writes the list to path through the checked whole-file save. SaveMode 0
// stores full paths; SaveMode 1 copies every media file into the folder of
// path and stores the copies' bare names ("|Z:|" + name inside picture
// overlays). An empty list writes nothing and leaves an existing file alone
// (answers true). False, with *error, when a copy or the file could not be
// written; the old file is then unchanged.
bool SaveListFile(const QString& path, const TRecList& items, TListKind kind, const TAlbumSettings* album,
                  QStringList* reports, QString* error, int saveMode = 0);

struct TListReadResult {
  bool Ok = false;
  bool RefusedVersion = false;  // written by a newer version
  bool NotPicture = false;  // a picture list names a file that is not a picture
  bool NotAList = false;  // the bytes are no list file (or a damaged one)
  QString Error;  // why nothing was read
  TRecList Items;  // the items read, in file order, to be appended
  bool HasAlbum = false;  // Album holds the file's album settings
  TAlbumSettings Album;
  QStringList Reports;  // missing files and refused paths, one line each
  bool MissingFonts = false;  // some text overlay's font was replaced
};

struct TListReadContext {
  TListKind Kind = TListKind::Pictures;
  int LoadMode = 0;  // 0 paths as stored; 1 bare names in the file's folder
  TIdCounter* PictureIds = nullptr;  // identifiers are handed out anew
  TIdCounter* MusicIds = nullptr;
  QString OutputWidthText;  // LrcFrameWidth of music items that store none
  // The names of the installed fonts as one text: text overlays naming a
  // font not in it get "Tahoma". Empty: fonts are not checked.
  QString InstalledFonts;
  // Album settings a picture list's named sections start from (the caller's
  // current ones); the result carries them changed.
  TAlbumSettings Album;
};

// Reads the list file at path. A missing, unreadable or damaged file, or one
// of a newer version, gives Ok false with a message and no items.
TListReadResult ReadListFile(const QString& path, const TListReadContext& context);
// The same from file bytes; folder (with a trailing "/") is where LoadMode 1
// finds the files.
TListReadResult ReadListBytes(const QByteArray& data, const QString& folder, const TListReadContext& context);

// True for the extensions a slide may have ("jpg", "jpeg", "jpe", "bmp",
// "gif", "png", any case).
bool IsImageFile(const QString& path);

}  // namespace quill
