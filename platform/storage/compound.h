#pragma once
// Compound (structured-storage) files as the documents use them: a root
// storage holding one flat byte stream per file, each named by the file's name
// (at most 31 characters). Streams are copied in chunks in both directions, so
// neither a large file nor a stream's claimed size ever decides how much memory
// is taken at once.
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QByteArray;
class QIODevice;

namespace nv::storage {

// The longest stream name a compound file can hold, in UTF-16 code units.
inline constexpr int kMaxStreamName = 31;

// The most directory entries a file may have for the reader to open it, more
// than any document holds. The library inserts each entry into a sorted list
// (slow beyond this) and reads the directory by recursion, one call per
// link; as it writes siblings in a chain, a document of N files is N links
// deep, and this count bounds the depth (a few MB of the library's stack).
inline constexpr int kMostDirectoryEntries = 16384;
// Storages within storages the reader takes: documents hold none.
inline constexpr int kDeepestStorage = 32;

struct CompoundEntry {
  QString Name;
  int64_t Size = 0;  // as the directory claims it
  bool IsStorage = false;
};

// Reads the root of a compound file.
class CompoundReader {
 public:
  ~CompoundReader();
  // Nullptr with *error when the file cannot be opened or is no sound
  // compound file; *damaged (may be null) then tells the second from the first.
  static std::unique_ptr<CompoundReader> Open(const QString& path, QString* error, bool* damaged = nullptr);
  // The same over bytes in memory (kept alive by the reader).
  static std::unique_ptr<CompoundReader> FromBytes(const QByteArray& data, QString* error);

  // The root's entries in the file's order.
  const QList<CompoundEntry>& Entries() const { return entries_; }

  // Copies the stream of entry `index` to out in chunks; progress (may be
  // empty) gets the bytes of each chunk. False with *error when the stream
  // cannot be read whole or out refuses a write; *damaged (may be null) then
  // tells the first (the file's fault) from the second (out's: see its
  // errorString).
  bool CopyStream(int index, QIODevice& out, QString* error,
                  const std::function<void(int64_t)>& progress = {}, bool* damaged = nullptr) const;

 private:
  struct Impl;
  explicit CompoundReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  QList<CompoundEntry> entries_;
};

// Writes a new compound file. The streams go to a new file beside the
// target, which replaces the target only when Commit succeeds: a failure on
// the way leaves an existing file as it was.
class CompoundWriter {
 public:
  ~CompoundWriter();  // discards what was not committed
  // Nullptr with *error when the target's folder cannot be written.
  static std::unique_ptr<CompoundWriter> Create(const QString& path, QString* error);

  // Adds a stream named `name` with the bytes of in, copied in chunks. False
  // with *error for a name a compound file cannot hold (empty, longer than
  // kMaxStreamName, or with "/", "\", ":" or "!") or a failed read or write.
  bool AddStream(const QString& name, QIODevice& in, QString* error);
  // Finishes the file, flushes it to the disk and renames it over the target.
  bool Commit(QString* error);

 private:
  struct Impl;
  explicit CompoundWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// True for a name a compound file can hold as a stream name.
bool IsValidStreamName(const QString& name);

// The first eight bytes of every compound file.
bool HasCompoundSignature(const QByteArray& head);

}  // namespace nv::storage
