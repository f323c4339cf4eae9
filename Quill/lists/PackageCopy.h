#pragma once
// Complete lists carry their media: every file is copied into the list file's
// folder and named there by its bare file name.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace quill {

// A file (not a folder) at a path that is not empty.
bool Exists(const QString& path);

// Byte comparison of two files in blocks (0: 64 MiB). False unless both
// exist, have the same size and at least one block was read: two empty files
// count as different.
bool SameFileContent(const QString& a, const QString& b, int64_t blockSize = 0);

// The path under which source is copied to target: target when free, source
// when target already holds the same bytes, else target's folder + base +
// "_n" + extension for the first free n.
QString GetUniqueCopyName(const QString& source, const QString& target);

// How a list writer stores file paths: as they are (SaveMode 0) or as copies
// in the package folder (SaveMode 1). Missing files are reported with the
// save message and stored unchanged.
class TPackager {
 public:
  TPackager(int saveMode, const QString& folder, QStringList* reports)
      : mode_(saveMode), folder_(folder), reports_(reports) {}
  // What a file key stores for path.
  QString File(const QString& path);
  // What an overlay picture string stores: items with missing pictures
  // dropped, and in SaveMode 1 "|Z:|" + the copy's name as the path.
  QString Overlay(const QString& images);
  int Mode() const { return mode_; }
  // A copy that failed: the list must not be saved.
  QString Error() const { return error_; }

 private:
  QString Copy(const QString& path);
  int mode_;
  QString folder_;  // with a trailing "/"
  QStringList* reports_;
  QString error_;
};

}  // namespace quill
