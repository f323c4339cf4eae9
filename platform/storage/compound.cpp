// Compound files through libgsf. This is the only file that sees GLib: its
// "signals" and "slots" keywords would clash with Qt's anywhere else.
#include "platform/storage/compound.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#undef signals
#undef slots
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "platform/storage/compound_directory.h"

namespace nv::storage {

namespace {

// The copy chunk for both directions. A 1 MiB stream takes 16 reads and writes, and no buffer
// grows past this.
constexpr int64_t kChunk = 64 * 1024;

// Initialises the library once per process, whichever thread gets here first; Open, FromBytes and
// Create each call it first.
void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

// Returns the GError's message and frees the error, so each GError may be passed only once. A null
// error yields fallback.
QString TakeError(GError* err, const QString& fallback) {
  if (!err) return fallback;
  const QString text = QString::fromUtf8(err->message);
  g_error_free(err);
  return text;
}

QString ErrnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

void Unref(void* object) {
  if (object) g_object_unref(object);
}

// The library reads the directory only after our own walk found it sound.
GsfInfile* OpenRoot(GsfInput* source, QString* error) {
  // Adapts the source to the walk. The seek returns FALSE on success and the read returns null
  // when it fails, so true means n bytes landed in out.
  const ReadAt read = [source](int64_t offset, char* out, int64_t n) {
    return !gsf_input_seek(source, offset, G_SEEK_SET) &&
           gsf_input_read(source, size_t(n), reinterpret_cast<guint8*>(out)) != nullptr;
  };
  QString why;
  if (!CompoundDirectoryIsSound(gsf_input_size(source), read, &why)) {
    if (error) *error = QStringLiteral("The compound file is damaged: %1").arg(why);
    return nullptr;
  }
  GError* err = nullptr;
  GsfInfile* root = gsf_infile_msole_new(source, &err);
  if (!root && error) *error = TakeError(err, QStringLiteral("No compound file"));
  return root;
}

}  // namespace

// Length counts UTF-16 code units, so a 31-unit name passes and a 32-unit one fails. Any control
// character below U+0020 is refused too.
bool IsValidStreamName(const QString& name) {
  if (name.isEmpty() || name.size() > kMaxStreamName) return false;
  for (QChar c : name)
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c.unicode() < 0x20) return false;
  return true;
}

bool HasCompoundSignature(const QByteArray& head) {
  static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  return head.startsWith(QByteArray::fromRawData(kSignature, 8));
}

// ---------------------------------------------------------------- reading

struct CompoundReader::Impl {
  // The memory source is made without taking ownership of these bytes. Members are destroyed after
  // the destructor body releases source, so the bytes outlive it.
  QByteArray data;  // the bytes a memory source reads from
  GsfInput* source = nullptr;
  GsfInfile* root = nullptr;
  ~Impl() {
    Unref(root);
    Unref(source);
  }
};

// Lists the root's entries once, in the library's index order, so an index into entries_ is the
// same index CopyStream gives back to the library. Each child is opened only to read its size and
// kind.
CompoundReader::CompoundReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  const int n = gsf_infile_num_children(impl_->root);
  for (int i = 0; i < n; ++i) {
    CompoundEntry e;
    const char* name = gsf_infile_name_by_index(impl_->root, i);
    e.Name = name ? QString::fromUtf8(name) : QString();
    GsfInput* child = gsf_infile_child_by_index(impl_->root, i);
    if (child) {
      e.Size = gsf_input_size(child);
      // A storage is a child the library opens as an infile with a non-negative child count;
      // CopyStream refuses it.
      e.IsStorage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
      g_object_unref(child);
    } else {
      e.Size = -1;  // unreadable: copying it fails
    }
    entries_.append(e);
  }
}

CompoundReader::~CompoundReader() = default;

std::unique_ptr<CompoundReader> CompoundReader::Open(const QString& path, QString* error, bool* damaged) {
  InitGsf();
  // damaged stays false when the file itself cannot be opened. It turns true only once the bytes
  // were reached and then rejected by the walk or the library.
  if (damaged) *damaged = false;
  auto impl = std::make_unique<Impl>();
  GError* err = nullptr;
  impl->source = gsf_input_stdio_new(QFile::encodeName(path).constData(), &err);
  if (!impl->source) {
    if (error) *error = TakeError(err, QStringLiteral("Cannot open %1").arg(path));
    return nullptr;
  }
  impl->root = OpenRoot(impl->source, error);
  if (!impl->root) {
    if (damaged) *damaged = true;
    return nullptr;
  }
  return std::unique_ptr<CompoundReader>(new CompoundReader(std::move(impl)));
}

std::unique_ptr<CompoundReader> CompoundReader::FromBytes(const QByteArray& data, QString* error) {
  InitGsf();
  auto impl = std::make_unique<Impl>();
  impl->data = data;
  impl->source =
      gsf_input_memory_new(reinterpret_cast<const guint8*>(impl->data.constData()), impl->data.size(), FALSE);
  if (impl->source) impl->root = OpenRoot(impl->source, error);
  if (!impl->root) return nullptr;
  return std::unique_ptr<CompoundReader>(new CompoundReader(std::move(impl)));
}

bool CompoundReader::CopyStream(int index, QIODevice& out, QString* error,
                                const std::function<void(int64_t)>& progress, bool* damaged) const {
  if (damaged) *damaged = false;
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // Storages hold no bytes of their own, so they are refused like an index out of range.
  if (index < 0 || index >= entries_.size() || entries_[index].IsStorage)
    return fail(QStringLiteral("No stream at %1").arg(index));
  const QString name = entries_[index].Name;
  // No stream comes of an entry whose sectors the library cannot follow as
  // far as its size (a chain that ends or loops back before it).
  GsfInput* child = gsf_infile_child_by_index(impl_->root, index);
  if (!child) {
    if (damaged) *damaged = true;
    return fail(QStringLiteral("The stream \"%1\" is damaged: its sectors do not hold its size").arg(name));
  }
  int64_t left = gsf_input_size(child);
  // The buffer is one chunk or the stream's size, whichever is smaller, but at least one byte. A
  // 100-byte stream gets 100, a 1 MiB stream 64 KiB, and an empty stream 1 byte and no reads.
  QByteArray buffer(int(std::min<int64_t>(kChunk, std::max<int64_t>(left, 1))), Qt::Uninitialized);
  bool ok = true;
  QString why;
  while (left > 0) {
    const int64_t n = std::min<int64_t>(left, buffer.size());
    if (!gsf_input_read(child, size_t(n), reinterpret_cast<guint8*>(buffer.data()))) {
      ok = false;
      if (damaged) *damaged = true;
      // left counts the bytes not yet read, so a 100 000-byte stream whose second read fails
      // reports 34 464 of its 100 000 bytes.
      why = QStringLiteral("The stream \"%1\" is damaged: %2 of its %3 bytes could not be read")
                .arg(name)
                .arg(left)
                .arg(gsf_input_size(child));
      break;
    }
    // A short write says nothing of its cause: the rest is written until
    // out refuses it, and its errorString says why.
    int64_t done = 0;
    while (done < n) {
      const int64_t w = out.write(buffer.constData() + done, n - done);
      // A result of zero or less stops the loop; done then falls short of n, and the cause comes
      // from out.
      if (w <= 0) break;
      done += w;
    }
    if (done != n) {
      ok = false;
      why = QStringLiteral("Cannot write the stream \"%1\": %2").arg(name, out.errorString());
      break;
    }
    left -= n;
    // Gets each chunk's byte count once it is written, so on success the calls add up to the
    // stream's size.
    if (progress) progress(n);
  }
  g_object_unref(child);
  return ok ? true : fail(why);
}

// ---------------------------------------------------------------- writing

struct CompoundWriter::Impl {
  QString target;
  QString temp;
  FILE* file = nullptr;
  GsfOutput* sink = nullptr;
  GsfOutfile* root = nullptr;
  QSet<QString> names;  // lower case: compound names ignore case
  bool committed = false;

  // Closes the root before the sink it writes into, then the FILE, then removes an uncommitted
  // temp file, so a writer dropped without Commit leaves the target untouched.
  ~Impl() {
    if (root) {
      if (!gsf_output_is_closed(GSF_OUTPUT(root))) gsf_output_close(GSF_OUTPUT(root));
      g_object_unref(root);
    }
    if (sink) {
      if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
      g_object_unref(sink);
    }
    if (file) std::fclose(file);
    if (!committed && !temp.isEmpty()) QFile::remove(temp);
  }
};

CompoundWriter::CompoundWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CompoundWriter::~CompoundWriter() = default;

std::unique_ptr<CompoundWriter> CompoundWriter::Create(const QString& path, QString* error) {
  InitGsf();
  auto fail = [&](const QString& why) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
    return nullptr;
  };
  const QFileInfo info(path);
  if (path.isEmpty() || info.fileName().isEmpty()) return fail(QStringLiteral("no file name"));
  auto impl = std::make_unique<Impl>();
  impl->target = info.absoluteFilePath();
  // A hidden new file beside the target, so the rename stays on one file system.
  QByteArray templ = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) return fail(ErrnoText(errno));
  impl->temp = QFile::decodeName(templ);
  // The document gets the mode the old one had, else what the umask allows.
  struct stat st {};
  mode_t mode;
  if (::stat(QFile::encodeName(impl->target).constData(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and put straight back. A umask
    // of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  // The FILE owns fd on success; on failure fd is still ours and is closed by hand.
  impl->file = ::fdopen(fd, "w+b");
  if (!impl->file) {
    ::close(fd);
    return fail(ErrnoText(errno));
  }
  // The sink leaves the FILE open (keep_open), so Commit can flush, sync and close it itself and
  // see each step's error.
  impl->sink = gsf_output_stdio_new_FILE(templ.constData(), impl->file, TRUE);
  if (impl->sink) impl->root = gsf_outfile_msole_new(impl->sink);
  // A failure of either the sink or the root returns null; the Impl destructor then closes the
  // FILE and removes the temp file.
  if (!impl->root) return fail(QStringLiteral("the compound writer could not start"));
  return std::unique_ptr<CompoundWriter>(new CompoundWriter(std::move(impl)));
}

bool CompoundWriter::AddStream(const QString& name, QIODevice& in, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // Commit nulls root whether it succeeds or not, so any stream added after a commit is refused.
  if (!impl_->root || impl_->committed) return fail(QStringLiteral("The document is closed"));
  if (!IsValidStreamName(name))
    return fail(QStringLiteral("\"%1\" cannot be the name of a stream in a document").arg(name));
  // Names are compared in lower case, so "Data" and "data" cannot both be added.
  if (impl_->names.contains(name.toLower()))
    return fail(QStringLiteral("The document already holds a stream \"%1\"").arg(name));
  impl_->names.insert(name.toLower());
  GsfOutput* child = gsf_outfile_new_child(impl_->root, name.toUtf8().constData(), FALSE);
  if (!child) return fail(QStringLiteral("Cannot create the stream \"%1\"").arg(name));
  QByteArray buffer(int(kChunk), Qt::Uninitialized);
  bool ok = true;
  QString why;
  for (;;) {
    const qint64 n = in.read(buffer.data(), buffer.size());
    if (n < 0) {
      ok = false;
      why = QStringLiteral("Cannot read the file of \"%1\": %2").arg(name, in.errorString());
      break;
    }
    if (n == 0) break;
    if (!gsf_output_write(child, size_t(n), reinterpret_cast<const guint8*>(buffer.constData()))) {
      ok = false;
      why = QStringLiteral("Cannot write the stream \"%1\"").arg(name);
      break;
    }
  }
  // Closing the child can fail on its own. Its error is kept only when nothing failed before, so
  // the first cause wins.
  if (!gsf_output_close(child) && ok) {
    ok = false;
    why = QStringLiteral("Cannot write the stream \"%1\"").arg(name);
  }
  g_object_unref(child);
  // The sink remembers a failed write of the stream's big blocks. errno is
  // long gone by now (the library's later calls reset it): the cause is the
  // sink's own error, or what a flush of the file says again.
  if (ok && (gsf_output_error(impl_->sink) || std::ferror(impl_->file))) {
    ok = false;
    QString cause;
    if (const GError* e = gsf_output_error(impl_->sink); e && e->message && *e->message) {
      cause = QString::fromUtf8(e->message);
    } else {
      // Clearing the flag and errno first makes errno after the flush belong to this flush alone.
      // If it stays 0, the fallback text is used.
      std::clearerr(impl_->file);
      errno = 0;
      const bool flushed = std::fflush(impl_->file) == 0;
      cause = !flushed && errno != 0 ? ErrnoText(errno) : QStringLiteral("the data did not reach the disk");
    }
    why = QStringLiteral("Cannot write the stream \"%1\": %2").arg(name, cause);
  }
  return ok ? true : fail(why);
}

bool CompoundWriter::Commit(QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(impl_->target, why);
    return false;
  };
  if (!impl_->root || impl_->committed) return fail(QStringLiteral("the document is closed"));
  // Finishes the file's tables. The root is released whatever the result, so a failed Commit
  // cannot be tried again.
  const bool closed = gsf_output_close(GSF_OUTPUT(impl_->root));
  g_object_unref(impl_->root);
  impl_->root = nullptr;
  const bool sinkClosed = gsf_output_is_closed(impl_->sink) || gsf_output_close(impl_->sink);
  const bool sinkError = gsf_output_error(impl_->sink) != nullptr;
  g_object_unref(impl_->sink);
  impl_->sink = nullptr;
  if (!closed || !sinkClosed || sinkError) return fail(QStringLiteral("the document could not be finished"));
  FILE* f = impl_->file;
  impl_->file = nullptr;
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  int err = flushed ? 0 : errno;
  // Some file systems report a full disk only when the data reaches it.
  if (flushed && ::fsync(::fileno(f)) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  if (std::fclose(f) != 0 && err == 0) err = errno;
  if (!flushed || err != 0) return fail(ErrnoText(err ? err : EIO));
  // The temp file sits in the target's folder, so the rename replaces the target in one step.
  if (::rename(QFile::encodeName(impl_->temp).constData(), QFile::encodeName(impl_->target).constData()) != 0)
    return fail(ErrnoText(errno));
  // Set only after the rename, so after any failed step above the destructor removes the temp
  // file.
  impl_->committed = true;
  return true;
}

}  // namespace nv::storage
