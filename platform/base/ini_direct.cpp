// The one-key form of the INI engine: reads share one load while the file is
// unchanged; every write loads, changes and saves the file.
#include "platform/base/ini.h"

#include <QFile>
#include <sys/stat.h>

namespace nv {

namespace {

// Describes the file by device, inode, size and modification time in nanoseconds, so a file
// replaced by rename (new inode) or rewritten in place (new size or time) gets different field
// values; when stat fails the default stamp comes back with exists left unset.
IniFileStamp StampOf(const QString& path) {
  IniFileStamp s;
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
  s.exists = true;
  s.device = quint64(st.st_dev);
  s.inode = quint64(st.st_ino);
  s.size = qint64(st.st_size);
  // Whole seconds and nanoseconds are joined into one count: tv_sec 2 and tv_nsec 5 give
  // 2000000005.
  s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

// Writers in one process take turns, so two threads changing different keys
// of one file never lose each other's change.
std::mutex g_directWriteLock;

}  // namespace

// Taken under lock_ because both a failed read in Current and every Change set error_.
QString IniFileDirect::LastError() const {
  std::lock_guard<std::mutex> g(lock_);
  return error_;
}

// Hands back a shared pointer, so a caller keeps reading its copy without the lock while another
// thread replaces cache_.
std::shared_ptr<const IniFile> IniFileDirect::Current() const {
  std::lock_guard<std::mutex> g(lock_);
  // Taken before the read: a change made meanwhile only makes the next read load again.
  const IniFileStamp now = StampOf(path_);
  // The parsed file is reused only while the stamp taken now equals the one stored when it was
  // loaded.
  if (cache_ && now == stamp_) return cache_;
  auto ini = std::make_shared<IniFile>();
  if (!ini->Load(path_)) {
    error_ = ini->LastError();
    cache_.reset();
    // The reader whose Load failed is still returned, so callers never get null; dropping the
    // cache makes the next call try the file again.
    return ini;
  }
  cache_ = ini;
  stamp_ = now;
  return ini;
}

template <typename F>
bool IniFileDirect::Change(F&& f) {
  std::lock_guard<std::mutex> guard(g_directWriteLock);
  IniFile ini;
  QString error;
  // A file that cannot be read is never replaced by one holding only this key.
  const bool ok = ini.Load(path_) && f(ini) && ini.Save();
  // The error comes from the IniFile, whichever of the three steps stopped the chain; on success
  // error_ becomes empty.
  if (!ok) error = ini.LastError();
  // lock_ is always taken after g_directWriteLock, and Current takes only lock_, so the two locks
  // are never taken in the opposite order.
  std::lock_guard<std::mutex> g(lock_);
  error_ = error;
  // The cache is dropped even on success, because a save that keeps the size within the clock's
  // resolution could leave the stamp unchanged.
  cache_.reset();
  return ok;
}

// Each read calls Current on its own, so one stat per read, and two reads in a row may see
// different saves of the file.
QStringList IniFileDirect::Sections() const { return Current()->Sections(); }
QStringList IniFileDirect::Keys(const QString& section) const { return Current()->Keys(section); }
bool IniFileDirect::SectionExists(const QString& section) const { return Current()->SectionExists(section); }
bool IniFileDirect::ValueExists(const QString& section, const QString& key) const {
  return Current()->ValueExists(section, key);
}
QString IniFileDirect::ReadString(const QString& section, const QString& key, const QString& def) const {
  return Current()->ReadString(section, key, def);
}
int IniFileDirect::ReadInteger(const QString& section, const QString& key, int def) const {
  return Current()->ReadInteger(section, key, def);
}
int64_t IniFileDirect::ReadInt64(const QString& section, const QString& key, int64_t def) const {
  return Current()->ReadInt64(section, key, def);
}
bool IniFileDirect::ReadBool(const QString& section, const QString& key, bool def) const {
  return Current()->ReadBool(section, key, def);
}
double IniFileDirect::ReadFloat(const QString& section, const QString& key, double def) const {
  return Current()->ReadFloat(section, key, def);
}

bool IniFileDirect::WriteString(const QString& section, const QString& key, const QString& value) {
  return Change([&](IniFile& i) { return i.WriteString(section, key, value); });
}
bool IniFileDirect::WriteInteger(const QString& section, const QString& key, int64_t value) {
  return Change([&](IniFile& i) { return i.WriteInteger(section, key, value); });
}
bool IniFileDirect::WriteBool(const QString& section, const QString& key, bool value) {
  return Change([&](IniFile& i) { return i.WriteBool(section, key, value); });
}
bool IniFileDirect::WriteFloat(const QString& section, const QString& key, double value) {
  return Change([&](IniFile& i) { return i.WriteFloat(section, key, value); });
}
bool IniFileDirect::DeleteKey(const QString& section, const QString& key) {
  // f answers true whatever DeleteKey did, so the file is saved even when the key was absent.
  return Change([&](IniFile& i) {
    i.DeleteKey(section, key);
    return true;
  });
}
bool IniFileDirect::EraseSection(const QString& section) {
  return Change([&](IniFile& i) {
    i.EraseSection(section);
    return true;
  });
}

QString IniFileDirect::ReadStringNow(const QString& path, const QString& section, const QString& key,
                                     const QString& def) {
  // A temporary object starts with no cache, so this always loads the file once.
  return IniFileDirect(path).ReadString(section, key, def);
}

bool IniFileDirect::WriteStringNow(const QString& path, const QString& section, const QString& key,
                                   const QString& value, QString* error) {
  IniFileDirect d(path);
  bool ok = d.WriteString(section, key, value);
  // The error is copied on success too, when it is empty.
  if (error) *error = d.LastError();
  return ok;
}

}  // namespace nv
