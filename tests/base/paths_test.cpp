#include "platform/base/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(Paths, FileNameHelpers) {
  struct { const char* path; const char* name; const char* dir; const char* ext; } cases[] = {
      {"/a/b/clip.mp4", "clip.mp4", "/a/b/", ".mp4"},
      {"/a/b.d/clip", "clip", "/a/b.d/", ""},
      {"/a/arch.tar.gz", "arch.tar.gz", "/a/", ".gz"},
      {"name.", "name.", "", "."},
      {"/x/.hidden", ".hidden", "/x/", ".hidden"},
      {"/a/b/", "", "/a/b/", ""},
      {"plain", "plain", "", ""},
      {"", "", "", ""},
  };
  for (auto& c : cases) {
    EXPECT_EQ(nv::ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(nv::ExtractFilePath(c.path), c.dir) << c.path;
    EXPECT_EQ(nv::ExtractFileExt(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(nv::ChangeFileExt("/a/b.jpg", ".png"), "/a/b.png");
  EXPECT_EQ(nv::ChangeFileExt("/a.d/b", ".png"), "/a.d/b.png");
  EXPECT_EQ(nv::ChangeFileExt("/a/b.srt", ".srt.style"), "/a/b.srt.style");
  EXPECT_EQ(nv::ChangeFileExt("/a/b.srt", ""), "/a/b");
  EXPECT_EQ(nv::ExtractFileDir("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(nv::ExtractFileDir("/c.txt"), "/");
  EXPECT_EQ(nv::ExtractFileDir("c.txt"), "");
  EXPECT_EQ(nv::IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(nv::IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(nv::ExcludeTrailingPathDelimiter("/a//"), "/a");
  EXPECT_EQ(nv::ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(Paths, StoredWindowsPaths) {
  struct { const char* stored; const char* path; bool drive; } cases[] = {
      {"C:\\Users\\张\\Pictures\\a.JPG", "C:/Users/张/Pictures/a.JPG", true},
      {"\\\\host\\share\\m.mp3", "//host/share/m.mp3", false},
      {"Template\\T3.gif", "Template/T3.gif", false},
      {"/home/u/a.png", "/home/u/a.png", false},
      {"  d:/x.png ", "d:/x.png", true},
      {"C:", "C:", true},
  };
  for (auto& c : cases) {
    QString p = nv::FromStoredPath(QString::fromUtf8(c.stored));
    EXPECT_EQ(p, QString::fromUtf8(c.path)) << c.stored;
    EXPECT_EQ(nv::IsDrivePath(p), c.drive) << c.stored;
  }
  // File name and extension stay usable for messages and type checks.
  QString p = nv::FromStoredPath("C:\\Music\\Song.MP3");
  EXPECT_EQ(nv::ExtractFileName(p), "Song.MP3");
  EXPECT_EQ(nv::ExtractFileExt(p), ".MP3");
}

TEST(Paths, SafeLeafNames) {
  for (const char* good : {"image.lif", "a.jpg", "照片01.png", "1234567890123456789012345678901"})
    EXPECT_TRUE(nv::IsSafeLeafName(QString::fromUtf8(good))) << good;
  for (const char* bad : {"", ".", "..", "a/b", "..\\x", "a\tb", "12345678901234567890123456789012"})
    EXPECT_FALSE(nv::IsSafeLeafName(QString::fromUtf8(bad))) << bad;
  EXPECT_FALSE(nv::IsSafeLeafName(QString("a") + QChar(0x85)));
}

TEST(Paths, PrivateWorkFolder) {
  QString err;
  const QString a = nv::MakePrivateWorkFolder("nvtest", &err);
  const QString b = nv::MakePrivateWorkFolder("nvtest", &err);
  ASSERT_FALSE(a.isEmpty()) << err.toStdString();
  ASSERT_FALSE(b.isEmpty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.startsWith(QDir::tempPath() + "/nvtest-"));
  EXPECT_TRUE(a.endsWith('/'));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  QDir(a).removeRecursively();
  QDir(b).removeRecursively();
}

TEST(Paths, ProgramAndDataFolders) {
  const QString prog = nv::ProgramFolder();
  EXPECT_TRUE(prog.endsWith('/'));
  EXPECT_TRUE(QFileInfo::exists(prog + "base_tests")) << prog.toStdString();
  // The build tree is writable: data lives beside the program.
  EXPECT_EQ(nv::DataFolder("Quillet"), prog);
}

} // namespace
