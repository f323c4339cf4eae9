// Files named by users and stored values are read only when they are regular
// files of a bounded size: a device is never read and a FIFO never blocks.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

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
