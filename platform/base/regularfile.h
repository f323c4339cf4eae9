#pragma once
// Files named by a user or by a stored value are read only when they are
// regular files of a bounded size: a device (/dev/zero) would be read without
// end, and a FIFO would block open() until someone writes to it.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace nv {

enum class TRegularFile {
  Opened,
  Missing,  // no such file, or it cannot be opened
  NotRegular,  // a device, FIFO, socket or folder
  TooLarge,  // more than the caller's limit
};

// Opens `path` read-only into `file` when it is a regular file of at most
// `maxBytes` (the check and the open see the same file). Never blocks.
TRegularFile OpenRegularFile(QFile& file, const QString& path, qint64 maxBytes);

// The whole of a regular file of at most `maxBytes`; `result` says why not.
QByteArray ReadRegularFile(const QString& path, qint64 maxBytes, TRegularFile* result = nullptr);

// At most `most` bytes of `in` from where it stands, as QIODevice::read(most)
// gives them, but in room for what the device holds (and one byte more, to
// see it end) that grows only while more comes: a bound of many MB costs a
// small file nothing. Stops at the end or an error, which `in` then tells.
QByteArray ReadUpTo(QIODevice& in, qint64 most);

// A short English reason for a refusal, for messages that name the file.
QString RegularFileProblem(TRegularFile result);
// The same in a program's own words, one text per kind of refusal.
struct TRegularFileTexts {
  QString Missing, NotRegular, TooLarge;
};
QString RegularFileProblem(TRegularFile result, const TRegularFileTexts& texts);

// What a path names (links followed), found without opening it: a file the
// user chose is refused with what it is, never dropped without a word.
enum class TPathKind { File, Missing, Folder, Device, Fifo, Socket };
TPathKind PathKind(const QString& path);

// A program's refusal texts, one per kind that is no file to read, each a
// Format text whose %s is the path.
struct TNotAFileTexts {
  QString Missing, Folder, Device, Fifo, Socket;
};

// The refusal of `path` from `texts`; empty when it is a regular file.
QString NotAFileMessage(const QString& path, const TNotAFileTexts& texts);

}  // namespace nv
