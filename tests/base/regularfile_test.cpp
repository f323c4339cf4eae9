// Files named by users and stored values are read only when they are regular
// files of a bounded size: a device is never read and a FIFO never blocks.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/base/regularfile.h"

using nv::TRegularFile;

TEST(RegularFile, OnlyRegularFilesUpToTheLimitAreRead) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo"), small = dir.filePath("small.txt"), link = dir.filePath("link");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QFile f(small);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("0123456789");
  f.close();
  ASSERT_TRUE(QFile::link(small, link));
  struct Case {
    QString path;
    qint64 max;
    TRegularFile want;
    QByteArray data;
  } cases[] = {
      {small, 10, TRegularFile::Opened, "0123456789"},
      {link, 100, TRegularFile::Opened, "0123456789"},  // a link to a file is that file
      {small, 9, TRegularFile::TooLarge, {}},
      {"/dev/zero", 1 << 20, TRegularFile::NotRegular, {}},
      {fifo, 1 << 20, TRegularFile::NotRegular, {}},  // no writer: a blocking open would hang here
      {dir.path(), 1 << 20, TRegularFile::NotRegular, {}},
      {dir.filePath("none"), 1 << 20, TRegularFile::Missing, {}},
      {QString(), 1 << 20, TRegularFile::Missing, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    TRegularFile r = TRegularFile::Opened;
    EXPECT_EQ(nv::ReadRegularFile(c.path, c.max, &r), c.data);
    EXPECT_EQ(r, c.want);
    EXPECT_EQ(nv::RegularFileProblem(r).isEmpty(), c.want == TRegularFile::Opened);
  }
}

namespace {

// A device that tells one size and holds another, as a file does that grows
// or shrinks after it was measured.
class TToldSize : public QIODevice {
 public:
  TToldSize(qint64 told, QByteArray held) : told_(told), held_(std::move(held)) { open(ReadOnly); }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    return std::max<qint64>(told_ - at_, 0) + QIODevice::bytesAvailable();
  }

 protected:
  qint64 readData(char* data, qint64 max) override {
    // A few bytes at a time, as a slow file gives them.
    const qint64 n = std::min<qint64>({max, held_.size() - at_, 7});
    std::memcpy(data, held_.constData() + at_, size_t(n));
    at_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  qint64 told_, at_ = 0;
  QByteArray held_;
};

}  // namespace

// A bound is no size: a small file under a large bound takes room for what it
// holds (the bound was allocated whole each time, 16 MiB for a 500-byte table).
TEST(RegularFile, ReadsWhatTheFileHoldsWithinTheBound) {
  QTemporaryDir dir;
  QFile f(dir.filePath("small.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("0123456789");
  f.close();
  const QByteArray data = nv::ReadRegularFile(f.fileName(), 64 << 20);
  EXPECT_EQ(data, "0123456789");
  EXPECT_LT(data.capacity(), 4096);

  QByteArray held(100, 'x');
  for (int i = 0; i < held.size(); ++i) held[i] = char('a' + i % 26);
  struct Case {
    qint64 told, most;
    int held;
    QByteArray want;
  } cases[] = {
      {10, 1000, 100, held},  // grew: read on to its end
      {10, 50, 100, held.left(50)},  // grew past the bound: never more than it
      {100, 1000, 10, held.left(10)},  // shrank
      {0, 1000, 100, held},  // told nothing
      {100, 0, 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    TToldSize in(c.told, held.left(c.held));
    EXPECT_EQ(nv::ReadUpTo(in, c.most), c.want);
  }
}

TEST(RegularFile, PathKindSaysWhatAPathIsWithoutOpeningIt) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo.jpg"), file = dir.filePath("a.jpg"), socket = dir.filePath("sock");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, QFile::encodeName(socket).constData(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const nv::TNotAFileTexts texts{"missing %s", "folder %s", "device %s", "fifo %s", "socket %s"};
  struct Case {
    QString path;
    nv::TPathKind kind;
    QString message;
  } cases[] = {
      {file, nv::TPathKind::File, {}},
      {fifo, nv::TPathKind::Fifo, "fifo " + fifo},  // no writer: an open would hang here
      {"/dev/null", nv::TPathKind::Device, "device /dev/null"},
      {socket, nv::TPathKind::Socket, "socket " + socket},
      {dir.path(), nv::TPathKind::Folder, "folder " + dir.path()},
      {dir.filePath("none"), nv::TPathKind::Missing, "missing " + dir.filePath("none")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(nv::PathKind(c.path), c.kind);
    EXPECT_EQ(nv::NotAFileMessage(c.path, texts), c.message);
  }
  ::close(s);
}
