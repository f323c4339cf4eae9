// Compound files: what the writer puts in comes back from the reader and from
// olefile, names a compound file cannot hold are refused, and a write that
// fails half-way leaves the old file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "platform/storage/compound.h"
#include "tests/common/write_faults.h"
#include "tests/storage/olefile_tool.h"

using nv::storage::CompoundReader;
using nv::storage::CompoundWriter;

namespace {

QByteArray RandomBytes(int n) {
  QByteArray b(n, Qt::Uninitialized);
  for (char& c : b) c = char(QRandomGenerator::global()->bounded(256));
  return b;
}

bool WriteDoc(const QString& path, const QList<QPair<QString, QByteArray>>& streams, QString* error) {
  auto w = CompoundWriter::Create(path, error);
  if (!w) return false;
  for (const auto& [name, data] : streams) {
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    if (!w->AddStream(name, in, error)) return false;
  }
  return w->Commit(error);
}

QByteArray ReadStream(const CompoundReader& r, int index) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QString error;
  EXPECT_TRUE(r.CopyStream(index, out, &error)) << error.toStdString();
  return out.data();
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QList<QPair<QString, QByteArray>> kStreams = {
    {"image.lif", QByteArray("[Ver]\r\nv=201\r\n")},
    {"empty.txt", QByteArray()},
    {"large.jpg", RandomBytes(300 * 1024)},  // big blocks, several chunks
    {"border_4096.png", RandomBytes(4096)},  // just past the small-stream limit
    {QString::fromUtf8("相册图片~1.JPG"), RandomBytes(100)},
    {QString(31, u'n'), QByteArray("longest name")},
};

}  // namespace

TEST(Compound, StreamsComeBackFromTheReaderAndFromOlefile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("doc.pad");
  QString error;
  ASSERT_TRUE(WriteDoc(path, kStreams, &error)) << error.toStdString();
  EXPECT_TRUE(nv::storage::HasCompoundSignature(FileBytes(path).left(8)));

  auto r = CompoundReader::Open(path, &error);
  ASSERT_TRUE(r) << error.toStdString();
  ASSERT_EQ(r->Entries().size(), kStreams.size());
  QMap<QString, QByteArray> read;
  for (int i = 0; i < r->Entries().size(); ++i) {
    EXPECT_FALSE(r->Entries()[i].IsStorage);
    read[r->Entries()[i].Name] = ReadStream(*r, i);
    EXPECT_EQ(r->Entries()[i].Size, read[r->Entries()[i].Name].size());
  }
  for (const auto& [name, data] : kStreams) EXPECT_EQ(read.value(name), data) << name.toStdString();

  QByteArray json;
  ASSERT_TRUE(nv::test::RunCfbTool({"dump", path}, &json)) << json.toStdString();
  const QJsonArray items = QJsonDocument::fromJson(json).array();
  ASSERT_EQ(items.size(), kStreams.size());
  for (const auto& v : items) {
    const QString name = v.toObject()["name"].toString();
    EXPECT_EQ(QByteArray::fromHex(v.toObject()["data"].toString().toLatin1()), read.value(name))
        << name.toStdString();
  }
}

TEST(Compound, EmptyDocumentHasNoEntries) {
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(WriteDoc(dir.filePath("e.pad"), {}, &error)) << error.toStdString();
  auto r = CompoundReader::Open(dir.filePath("e.pad"), &error);
  ASSERT_TRUE(r) << error.toStdString();
  EXPECT_TRUE(r->Entries().isEmpty());
}

TEST(Compound, NamesACompoundFileCannotHoldAreRefused) {
  QTemporaryDir dir;
  QString error;
  auto w = CompoundWriter::Create(dir.filePath("n.pad"), &error);
  ASSERT_TRUE(w);
  for (const QString& name : {QString(), QString(32, u'x'), QString("a/b"), QString("a\\b"), QString("a:b"),
                              QString("a!b"), QString("tab\there")}) {
    QBuffer in;
    in.open(QIODevice::ReadOnly);
    EXPECT_FALSE(w->AddStream(name, in, &error)) << name.toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
  QBuffer in;
  in.open(QIODevice::ReadOnly);
  ASSERT_TRUE(w->AddStream("Music.lif", in, &error));
  EXPECT_FALSE(w->AddStream("music.LIF", in, &error)) << "names differ only by case";
  EXPECT_TRUE(w->Commit(&error)) << error.toStdString();
}

TEST(Compound, FailedWriteLeavesTheOldFileAndNoLeftovers) {
  QTemporaryDir dir;
  const QString path = dir.filePath("keep.padx");
  QString error;
  ASSERT_TRUE(WriteDoc(path, {{"image.lif", "old"}}, &error));
  const QByteArray before = FileBytes(path);
  {
    FileSizeLimit limit(8 * 1024);
    ASSERT_TRUE(limit.Active());
    EXPECT_FALSE(WriteDoc(path, {{"image.lif", "new"}, {"big.jpg", RandomBytes(256 * 1024)}}, &error));
  }
  // The cause is named, not the errno a later call left behind.
  EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << error.toStdString();
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.padx"});
}

TEST(Compound, DamagedOrForeignFilesAreRefused) {
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(WriteDoc(dir.filePath("ok.pad"), kStreams, &error));
  const QByteArray good = FileBytes(dir.filePath("ok.pad"));
  const QByteArray cases[] = {QByteArray(), QByteArray("[Ver]\nv=201\n"), good.left(512), good.left(2048),
                              RandomBytes(4096)};
  for (const QByteArray& bytes : cases) {
    auto r = CompoundReader::FromBytes(bytes, &error);
    if (!r) {
      EXPECT_FALSE(error.isEmpty());
      continue;
    }
    // Whatever was parsed, every stream copies whole or fails with a reason.
    for (int i = 0; i < r->Entries().size(); ++i) {
      QBuffer out;
      out.open(QIODevice::WriteOnly);
      if (!r->CopyStream(i, out, &error)) {
        EXPECT_FALSE(error.isEmpty());
      }
    }
  }
  EXPECT_FALSE(CompoundReader::Open(dir.filePath("missing.pad"), &error));
}

TEST(Compound, OlefileWrittenFileWithAStorageIsRead) {
  QTemporaryDir dir;
  QFile a(dir.filePath("a"));
  ASSERT_TRUE(a.open(QIODevice::WriteOnly));
  a.write("list bytes");
  a.close();
  QByteArray out;
  const QString path = dir.filePath("ole.pad");
  ASSERT_TRUE(nv::test::RunCfbTool({"write", path, "image.lif=" + a.fileName(), "Sub/"}, &out))
      << out.toStdString();
  QString error;
  auto r = CompoundReader::Open(path, &error);
  ASSERT_TRUE(r) << error.toStdString();
  ASSERT_EQ(r->Entries().size(), 2);
  for (int i = 0; i < 2; ++i) {
    const auto& e = r->Entries()[i];
    if (e.Name == "Sub") {
      EXPECT_TRUE(e.IsStorage);
    } else {
      EXPECT_EQ(e.Name, "image.lif");
      EXPECT_EQ(ReadStream(*r, i), "list bytes");
    }
  }
}

// A sound directory over a stream that cannot be read as it claims: its
// chain loops back before its end (in the allocation table, in the mini
// stream's table, or the mini stream's own chain) or holds less than its
// size. Copying it fails as the file's damage, told from a destination that
// refuses a write; a size past the whole file (the library left the stream
// out without a word), 1 TB among them, refuses the file at once.
TEST(Compound, DamagedStreamsAreToldFromRefusedWrites) {
  QTemporaryDir dir;
  const QString sound = dir.filePath("sound.pad");
  // The list fills more than two sectors of the mini stream.
  const QByteArray large = RandomBytes(20000), list = RandomBytes(3000);
  QString error;
  ASSERT_TRUE(WriteDoc(sound, {{"large.jpg", large}, {"image.lif", list}}, &error)) << error.toStdString();
  const QString past = QString::number(FileBytes(sound).size() + 1);
  struct Case {
    QStringList damage;
    bool opens;
  } cases[] = {
      {{"fatloop", "large.jpg"}, true},
      {{"fatloop", "Root Entry"}, true},
      {{"miniloop", "image.lif"}, true},
      {{"size", "large.jpg", "21000"}, true},
      {{"size", "image.lif", "4000"}, true},
      {{"size", "large.jpg", past}, false},
      {{"size", "image.lif", past}, false},
      {{"size", "image.lif", QString::number(int64_t(1) << 40)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage.join(' ').toStdString());
    const QString path = dir.filePath("damaged.pad");
    QByteArray out;
    ASSERT_TRUE(nv::test::RunCfbTool(QStringList{"damage", sound, path} + c.damage, &out))
        << out.toStdString();
    bool damaged = false;
    auto r = CompoundReader::Open(path, &error, &damaged);
    ASSERT_EQ(bool(r), c.opens) << error.toStdString();
    if (!r) {
      EXPECT_TRUE(damaged);
      EXPECT_TRUE(error.contains("claims more bytes")) << error.toStdString();
      continue;
    }
    // The damaged stream fails to copy; a sound one beside it still copies.
    const QString name = c.damage[1] == "Root Entry" ? "image.lif" : c.damage[1];
    ASSERT_EQ(r->Entries().size(), 2);
    for (int i = 0; i < 2; ++i) {
      QBuffer copy;
      copy.open(QIODevice::WriteOnly);
      error.clear();
      damaged = false;
      const bool copied = r->CopyStream(i, copy, &error, {}, &damaged);
      if (r->Entries()[i].Name == name) {
        EXPECT_FALSE(copied);
        EXPECT_TRUE(damaged);
        EXPECT_TRUE(error.contains(name)) << error.toStdString();
      } else {
        EXPECT_TRUE(copied) << error.toStdString();
        EXPECT_FALSE(damaged);
        EXPECT_EQ(copy.data(), r->Entries()[i].Name == "large.jpg" ? large : list);
      }
    }
  }
  // A destination that refuses the bytes (a full disk) is no damage of the
  // file, and its cause is said even where the write stopped part-way.
  auto r = CompoundReader::Open(sound, &error);
  ASSERT_TRUE(r) << error.toStdString();
  QFile full(dir.filePath("full"));
  ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  bool damaged = true, copied = true;
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Active());
    copied = r->CopyStream(r->Entries()[0].Name == "large.jpg" ? 0 : 1, full, &error, {}, &damaged);
  }
  EXPECT_FALSE(copied);
  EXPECT_FALSE(damaged);
  EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << error.toStdString();
}

// The library reads a directory by recursion and sizes tables on its stack
// from counts the file gives: a file anyone may send must be refused before
// it does, whatever its shape, and a directory within the bounds still opens.
TEST(Compound, DirectoriesThatWouldOverflowTheLibraryAreRefused) {
  QTemporaryDir dir;
  struct Case {
    QStringList tool;
    bool opens;
    int entries;
  } cases[] = {
      // 55,000 siblings in one chain, or storages each holding the next:
      // the library recursed 32,700 calls deep and crashed on both.
      {{"tree", "chain", "55000"}, false, 0},
      {{"tree", "nest", "55000"}, false, 0},
      // The last sibling links back to the first; a storage whose sibling
      // is the root that holds it.
      {{"tree", "loop", "5"}, false, 0},
      {{"tree", "back", "5"}, false, 0},
      // The same loop where only index sectors name the table that chains
      // the directory (past 7 MB), and a sound directory there.
      {{"tree", "loop", "5", "far"}, false, 0},
      {{"tree", "chain", "5", "far"}, true, 5},
      // A 3 MB file claiming a mini-stream table of 700,000 sectors: the
      // library put a 10 MB bitmap on its stack.
      {{"minichain", "700000"}, false, 0},
      // A table longer than the small streams could use, in a file that holds it.
      {{"minichain", "300", "whole"}, false, 0},
      // Our own writer chains its siblings as well: the longest chain that is
      // let through opens, as do storages within storages.
      {{"tree", "chain", QString::number(nv::storage::kMostDirectoryEntries - 1)},
       true,
       nv::storage::kMostDirectoryEntries - 1},
      {{"tree", "nest", QString::number(nv::storage::kDeepestStorage)}, true, 1},
      {{"minichain", "1", "whole"}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool.join(' ').toStdString());
    const QString path = dir.filePath("doc.padx");
    QByteArray out;
    ASSERT_TRUE(nv::test::RunCfbTool(QStringList{c.tool[0], path} + c.tool.mid(1), &out))
        << out.toStdString();
    QString error;
    bool damaged = false;
    auto r = CompoundReader::Open(path, &error, &damaged);
    EXPECT_EQ(bool(r), c.opens) << error.toStdString();
    EXPECT_EQ(damaged, !c.opens);
    if (r) {
      EXPECT_EQ(r->Entries().size(), c.entries);
    } else {
      EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
      EXPECT_FALSE(CompoundReader::FromBytes(FileBytes(path), &error));
    }
  }
  // Past 7 MB the allocation table is named by index sectors beyond the
  // header's 109: a complete document with a video is read through them.
  const QByteArray video = RandomBytes(8 << 20);
  QString error;
  ASSERT_TRUE(WriteDoc(dir.filePath("video.padx"), {{"clip.mp4", video}, {"image.lif", "list"}}, &error))
      << error.toStdString();
  auto r = CompoundReader::Open(dir.filePath("video.padx"), &error);
  ASSERT_TRUE(r) << error.toStdString();
  ASSERT_EQ(r->Entries().size(), 2);
  EXPECT_EQ(ReadStream(*r, r->Entries()[0].Name == "clip.mp4" ? 0 : 1), video);
  // A file that cannot be read is not called damaged.
  bool damaged = true;
  EXPECT_FALSE(CompoundReader::Open(dir.filePath("missing.pad"), &error, &damaged));
  EXPECT_FALSE(damaged);
}
