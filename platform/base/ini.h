#pragma once
// INI files with the Windows profile semantics the programs were written for:
// sections and keys compare case-insensitively and are kept in file order; the
// first match wins; keys and values are trimmed of blanks and control
// characters (not of wider spaces such as U+3000), one pair of matching quotes
// around a value is dropped, and a value read is cut at 2047 characters.
// Reading accepts UTF-16 LE/BE or UTF-8 with a byte-order mark, plain UTF-8,
// and otherwise the ANSI code page. Writing always produces UTF-16 LE with a
// byte-order mark, CR LF line ends, to a new file renamed over the old one.
// Comment lines (";") and lines that are no key are kept as they were. CR and
// LF in written names and values become blanks so a value cannot add lines.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace nv {

// The longest value a read delivers (the profile API's 2048-character buffer).
constexpr int kIniMaxValueLength = 2047;

// Memory form: load once, read and change many keys, save once.
class IniFile {
 public:
  IniFile() = default;
  // Loads `path` when it exists; check LastError() for a file that could not be read.
  explicit IniFile(const QString& path);

  // A missing file loads as empty (it is created by the first Save) and
  // answers true. An unreadable file answers false and leaves this empty.
  bool Load(const QString& path);
  // Load for a settings file: one larger than a settings file may be is
  // renamed aside (its name with ".too-large", numbered when taken), so it is
  // neither read nor lost; this then loads empty and answers false with a
  // LastError saying where the file went.
  bool LoadSettings(const QString& path);
  // Leaves out what no read sees and what only makes the file longer: later
  // sections of a name already seen, later lines of a key already in its
  // section, and blank lines after a blank line. Comments stay.
  void Tidy();
  // Parses text in any of the accepted encodings; FileName() is left as is.
  void LoadFromBytes(const QByteArray& data);
  // The file's text, as Save writes it (UTF-16 LE with a byte-order mark).
  QByteArray ToBytes() const;
  QString ToText() const;

  // Atomic: a new file in the same folder, flushed and checked, then renamed
  // over the old one. On failure the old file stays as it was. Tidy() first.
  bool Save();
  bool SaveAs(const QString& path);

  QString FileName() const { return path_; }
  void SetFileName(const QString& path) { path_ = path; }
  QString LastError() const { return error_; }
  bool Modified() const { return modified_; }
  void Clear();

  QStringList Sections() const;
  QStringList Keys(const QString& section) const;
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;

  QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
  int ReadInteger(const QString& section, const QString& key, int def) const;
  int64_t ReadInt64(const QString& section, const QString& key, int64_t def) const;
  // Any non-zero integer is true; text that is no integer gives def.
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  // "." or "," as decimal separator.
  double ReadFloat(const QString& section, const QString& key, double def) const;

  // False (with LastError) for a name that would not read back as written: a
  // key with "=" or starting with "[" or ";", a section name with "]".
  bool WriteString(const QString& section, const QString& key, const QString& value);
  bool WriteInteger(const QString& section, const QString& key, int64_t value);
  bool WriteBool(const QString& section, const QString& key, bool value);  // "1" / "0"
  bool WriteFloat(const QString& section, const QString& key, double value);  // with "."

  // Removes every line of that key in the section reads use.
  void DeleteKey(const QString& section, const QString& key);
  // Removes every section of that name, so no hidden duplicate shows up later.
  void EraseSection(const QString& section);

  // Decodes file bytes by byte-order mark, UTF-8 validity, else the ANSI code page.
  static QString DecodeFileText(const QByteArray& data);

 private:
  // The file is kept as its decoded text plus one small entry per key line,
  // per section header and per run of other lines (comments, blank lines),
  // and the two look-up tables below (up to 16 bytes per section and 24 per
  // key), so a loaded file costs two to four times its size. Changed and
  // added lines go to a second text; a write that finds that text larger than
  // the file's rebuilds both.
  enum Kind : quint32 { kRun = 0, kHeader = 1, kKey = 2 };
  struct Entry {
    quint32 start;
    quint32 length : 29;
    quint32 kind : 2;
    quint32 added : 1;  // in added_ rather than text_
  };
  void LoadText(QString text);
  QStringView View(const Entry& e) const;
  Entry Add(Kind kind, const QString& line);
  void CompactWhenLarge();
  // Index of the first header of that name, -1 when there is none.
  // *hash (when given) gets the hash of name that key look-ups in that section start from.
  qsizetype FindHeader(QStringView name, size_t* hash = nullptr) const;
  // The entry after the section that starts at header.
  qsizetype SectionEnd(qsizetype header) const;
  qsizetype FindKeyEntry(const QString& section, const QString& key) const;
  // The first line of key in the section whose header is entry header.
  qsizetype FindKeyIn(qsizetype header, size_t sectionHash, QStringView key) const;
  QString ValueAt(qsizetype entry) const;
  template <typename Out>
  void Emit(Out&& out) const;
  // Reads find sections and keys through two open-addressed tables of entry
  // numbers: the first header of each section name, and the first line of
  // each key in those sections. Built with every load; a change that moves
  // entries which the tables name builds them again.
  // tag: the high half of the name's hash, so a look-up passes other names
  // without reading their text.
  struct HeaderSlot {
    quint32 entry;
    quint32 tag;
  };
  struct KeySlot {
    quint32 entry;
    quint32 header;
    quint32 tag;
  };
  void Reindex();
  // The slot that holds the name, or the free slot where it would go.
  size_t HeaderSlotFor(QStringView name, size_t hash) const;
  size_t KeySlotFor(qsizetype header, QStringView key, size_t hash) const;
  // Adds the key line at entry key of the section at entry header: a new
  // section too when the header is the entry before it and not yet indexed.
  void AddToIndex(qsizetype header, qsizetype key, size_t sectionHash);

  std::vector<HeaderSlot> sectionSlots_;
  std::vector<KeySlot> keySlots_;
  size_t sectionCount_ = 0, keyCount_ = 0;
  qsizetype lastIndexed_ = -1;  // the highest entry number the tables hold

  QString path_;
  QString error_;
  QString text_;
  QString added_;
  std::vector<Entry> entries_;
  bool modified_ = false;
};

// What a file looked like when it was read: reads reuse a load while this
// stays the same.
struct IniFileStamp {
  bool exists = false;
  quint64 device = 0, inode = 0;
  qint64 size = 0, modifiedNs = 0;
  bool operator==(const IniFileStamp&) const = default;
};

// One-key-at-a-time form, like the Windows profile functions: every read sees
// the file as it is now, and every write loads, changes and saves the file.
// Reads reuse the last load while the file keeps its size and modification
// time. One object may be used from several threads.
class IniFileDirect {
 public:
  explicit IniFileDirect(const QString& path) : path_(path) {}
  QString FileName() const { return path_; }
  // Error of the last write (or of the last read of an unreadable file).
  QString LastError() const;

  QStringList Sections() const;
  QStringList Keys(const QString& section) const;
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
  int ReadInteger(const QString& section, const QString& key, int def) const;
  int64_t ReadInt64(const QString& section, const QString& key, int64_t def) const;
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  double ReadFloat(const QString& section, const QString& key, double def) const;

  bool WriteString(const QString& section, const QString& key, const QString& value);
  bool WriteInteger(const QString& section, const QString& key, int64_t value);
  bool WriteBool(const QString& section, const QString& key, bool value);
  bool WriteFloat(const QString& section, const QString& key, double value);
  bool DeleteKey(const QString& section, const QString& key);
  bool EraseSection(const QString& section);

  // Single calls without keeping an object.
  static QString ReadStringNow(const QString& path, const QString& section, const QString& key,
                               const QString& def = {});
  static bool WriteStringNow(const QString& path, const QString& section, const QString& key,
                             const QString& value, QString* error = nullptr);

 private:
  std::shared_ptr<const IniFile> Current() const;
  template <typename F>
  bool Change(F&& f);
  QString path_;
  mutable std::mutex lock_;  // guards error_, cache_ and stamp_
  mutable QString error_;
  mutable std::shared_ptr<const IniFile> cache_;
  mutable IniFileStamp stamp_;
};

}  // namespace nv
