/*
 * Checks nv's path helpers: splitting a path into name, folder and extension, turning stored
 * Windows-style paths into slash paths, vetting single file names, and finding the program and
 * per-user folders. It also checks private temporary work folders. MakePrivateWorkFolder creates
 * one with a marker file naming the owning process, RemovePrivateWorkFolder and its AndContents
 * form remove it, and RemoveStaleWorkFolders and AdoptStaleWorkFolder act on folders left by
 * processes that ended. Some tests change environment variables or create folders in the system
 * temporary folder, and restore or remove them before they end.
 */
#include "platform/base/paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(Paths, FileNameHelpers) {
  struct {
    const char* path;
    const char* name;
    const char* dir;
    const char* ext;
  } cases[] = {
      {"/a/b/clip.mp4", "clip.mp4", "/a/b/", ".mp4"},
      {"/a/b.d/clip", "clip", "/a/b.d/", ""},
      {"/a/arch.tar.gz", "arch.tar.gz", "/a/", ".gz"},
      {"name.", "name.", "", "."},
      {"/x/.hidden", ".hidden", "/x/", ".hidden"},
      {"/a/b/", "", "/a/b/", ""},
      {"plain", "plain", "", ""},
      {"", "", "", ""},
  };
  // The extension runs from the last dot of the name part only, so a dot in a folder gives none
  // and a leading dot makes ".hidden" the whole extension; the folder keeps its trailing slash.
  for (auto& c : cases) {
    EXPECT_EQ(nv::ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(nv::ExtractFilePath(c.path), c.dir) << c.path;
    EXPECT_EQ(nv::ExtractFileExt(c.path), c.ext) << c.path;
  }
  // Only the last extension is replaced; one is appended when there is none, and an empty
  // extension removes it.
  EXPECT_EQ(nv::ChangeFileExt("/a/b.jpg", ".png"), "/a/b.png");
  EXPECT_EQ(nv::ChangeFileExt("/a.d/b", ".png"), "/a.d/b.png");
  EXPECT_EQ(nv::ChangeFileExt("/a/b.srt", ".srt.style"), "/a/b.srt.style");
  EXPECT_EQ(nv::ChangeFileExt("/a/b.srt", ""), "/a/b");
  EXPECT_EQ(nv::ExtractFileDir("/a/b/c.txt"), "/a/b");
  // The root keeps its slash, and a bare name has no folder.
  EXPECT_EQ(nv::ExtractFileDir("/c.txt"), "/");
  EXPECT_EQ(nv::ExtractFileDir("c.txt"), "");
  EXPECT_EQ(nv::IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(nv::IncludeTrailingPathDelimiter("/a/"), "/a/");
  // Every trailing slash goes, but the root is left as it is.
  EXPECT_EQ(nv::ExcludeTrailingPathDelimiter("/a//"), "/a");
  EXPECT_EQ(nv::ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(Paths, StoredWindowsPaths) {
  struct {
    const char* stored;
    const char* path;
    bool drive;
  } cases[] = {
      {"C:\\Users\\张\\Pictures\\a.JPG", "C:/Users/张/Pictures/a.JPG", true},
      {"\\\\host\\share\\m.mp3", "//host/share/m.mp3", false},
      {"Template\\T3.gif", "Template/T3.gif", false},
      {"/home/u/a.png", "/home/u/a.png", false},
      {"  d:/x.png ", "d:/x.png", true},
      {"C:", "C:", true},
  };
  // Backslashes become slashes and surrounding spaces are trimmed; only a letter and colon at the
  // start count as a drive, so //host/share is not one.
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
  // A name must be nonempty, not "." or "..", free of either slash and of control characters such
  // as tab or U+0085, and at most 31 characters: the 31-digit name passes and the 32-digit one
  // fails.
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
  // Two calls give distinct folders under the temporary folder, named with the prefix and a dash,
  // ending in a slash, owned by this user with mode 0700.
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.startsWith(QDir::tempPath() + "/nvtest-"));
  EXPECT_TRUE(a.endsWith('/'));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  // A folder that still holds something keeps its marker, so a later start
  // can clean it up; removing it with its contents takes the marker last.
  ASSERT_TRUE(QDir().mkpath(a + "sub/deeper"));
  QFile f(a + "sub/deeper/work.jpg");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // A link to b inside a checks that removal does not follow it into b.
  ASSERT_TRUE(QFile::link(b, a + "link"));
  // The plain removal refuses a folder that has contents.
  EXPECT_FALSE(nv::RemovePrivateWorkFolder(a));
  EXPECT_TRUE(QFileInfo::exists(a + ".norvane-work"));
  EXPECT_TRUE(nv::RemovePrivateWorkFolderAndContents(a));
  EXPECT_FALSE(QFileInfo::exists(a));
  EXPECT_TRUE(QFileInfo::exists(b + ".norvane-work"));  // the link was not followed
  EXPECT_TRUE(nv::RemovePrivateWorkFolder(b));
  EXPECT_FALSE(QFileInfo::exists(b));
}

TEST(Paths, ProgramFolderIsWhereTheExecutableIs) {
  const QString prog = nv::ProgramFolder();
  EXPECT_TRUE(prog.endsWith('/'));
  // The test binary is named base_tests, so it must be found in the program folder.
  EXPECT_TRUE(QFileInfo::exists(prog + "base_tests")) << prog.toStdString();
}

// Settings and data go to the user's XDG folders, never beside the program.
TEST(Paths, UserFoldersFollowTheXdgRules) {
  QTemporaryDir tmp;
  const QString t = tmp.path();
  QFile plain(t + "/plain");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  struct Case {
    const char *home, *config, *data;  // "-" unsets
    const char *wantConfig, *wantData;  // "" when it cannot be made
  } cases[] = {
      {"/h", "/c", "/d", "/c/norvane/Quillet/", "/d/norvane/Quillet/"},
      {"/h", "-", "-", "/h/.config/norvane/Quillet/", "/h/.local/share/norvane/Quillet/"},
      {"/h", "rel", "", "/h/.config/norvane/Quillet/", "/h/.local/share/norvane/Quillet/"},
      {"-", "-", "/d", "", "/d/norvane/Quillet/"},
      {"-", "-", "-", "", ""},
      {"/h", "/plain/c", "/d", "", "/d/norvane/Quillet/"},
  };
  // A null array records a variable that was unset, so the end of the test can unset it again.
  const QByteArray saved[3] = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME")};
  const char* vars[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(row++);
    // Each row gets its own base folder; absolute values go inside it, except /plain, which points
    // under the regular file made above so nothing can be created there.
    const QString base = t + QStringLiteral("/%1").arg(row);
    const char* values[3] = {c.home, c.config, c.data};
    for (int i = 0; i < 3; ++i) {
      const QString v = QString::fromLatin1(values[i]);
      if (v == "-") qunsetenv(vars[i]);
      else
        qputenv(vars[i], (v.startsWith('/') ? (v.startsWith("/plain") ? t + v : base + v) : v).toLocal8Bit());
    }
    // A relative or empty XDG value falls back to the HOME default, and without HOME only an
    // absolute XDG value yields a folder; Problem is empty exactly when both folders were made.
    const nv::UserFolders f = nv::MakeUserFolders("Quillet");
    const QString wc = QString::fromLatin1(c.wantConfig), wd = QString::fromLatin1(c.wantData);
    EXPECT_EQ(f.Config, wc.isEmpty() ? wc : base + wc);
    EXPECT_EQ(f.Data, wd.isEmpty() ? wd : base + wd);
    EXPECT_EQ(f.Problem.isEmpty(), !wc.isEmpty() && !wd.isEmpty()) << f.Problem.toStdString();
    if (!f.Problem.isEmpty()) {
      EXPECT_TRUE(f.Problem.contains("settings will not be kept"));
    }
    // Each folder that was made is private to the user and lies outside the program folder.
    for (const QString& made : {f.Config, f.Data}) {
      if (made.isEmpty()) continue;
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      EXPECT_FALSE(made.startsWith(nv::ProgramFolder()));
    }
  }
  // Puts each variable back as it was before the test.
  for (int i = 0; i < 3; ++i) saved[i].isNull() ? qunsetenv(vars[i]) : qputenv(vars[i], saved[i]);
}

// Work folders of processes that were killed go at the next start; nothing
// else in the temporary folder is touched.
TEST(Paths, StaleWorkFoldersAreRemoved) {
  const QString prefix = "nvstale";
  QString err;
  const QString live = nv::MakePrivateWorkFolder(prefix, &err);
  ASSERT_FALSE(live.isEmpty()) << err.toStdString();
  // Builds a folder named like a work folder of this user with a random 16-hex-digit tail and the
  // given mode, adds a file, and writes a marker only when marker is not null.
  auto makeLike = [&](const QByteArray& marker, int mode) {
    const QString path =
        QDir::tempPath() + QStringLiteral("/%1-%2-%3")
                               .arg(prefix)
                               .arg(::getuid())
                               .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar('0'));
    EXPECT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
    ::chmod(QFile::encodeName(path).constData(), mode);
    QFile f(path + "/work.jpg");
    f.open(QIODevice::WriteOnly);
    if (!marker.isNull()) {
      QFile m(path + "/.norvane-work");
      m.open(QIODevice::WriteOnly);
      m.write(marker);
    }
    return path;
  };
  // A process that has ended, and a live pid whose start time is not the marker's.
  QProcess ended;
  ended.start("sleep", {"0.1"});
  ASSERT_TRUE(ended.waitForStarted());
  const qint64 endedPid = ended.processId();
  ASSERT_TRUE(ended.waitForFinished());
  // gone names a pid that has exited; reused names the parent's live pid with start time 1, which
  // does not match, so both are stale.
  const QString gone = makeLike(QByteArray::number(endedPid) + " 1\n", 0700);
  const QString reused = makeLike(QByteArray::number(qint64(::getppid())) + " 1\n", 0700);
  // A folder without a marker, or with mode 0755, is not taken as a work folder and must survive.
  const QString unmarked = makeLike(QByteArray(), 0700);
  const QString open = makeLike(QByteArray::number(endedPid) + " 1\n", 0755);
  QFile stat("/proc/" + QByteArray::number(qint64(::getppid())) + "/stat");
  ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
  // Splitting after the last ")" skips the command name, which may contain spaces; the state field
  // is then index 0, so the start time, field 22 of the stat line, is index 19.
  const QByteArray started = stat.readAll().split(')').last().trimmed().split(' ').value(19);
  const QString alive = makeLike(QByteArray::number(qint64(::getppid())) + " " + started + "\n", 0700);
  // At least the two stale folders go; other leftovers with this prefix may raise the count.
  EXPECT_GE(nv::RemoveStaleWorkFolders(prefix), 2);
  EXPECT_FALSE(QFileInfo::exists(gone));
  EXPECT_FALSE(QFileInfo::exists(reused));
  EXPECT_TRUE(QFileInfo::exists(unmarked));
  EXPECT_TRUE(QFileInfo::exists(open));
  EXPECT_TRUE(QFileInfo::exists(alive));
  EXPECT_TRUE(QFileInfo::exists(live));
  // Our own folder goes when emptied, marker and all.
  EXPECT_TRUE(nv::RemovePrivateWorkFolder(live));
  EXPECT_FALSE(QFileInfo::exists(live));
  // Removes the folders the scan was meant to keep.
  for (const QString& p : {unmarked, open, alive}) QDir(p).removeRecursively();
}

// The folder a killed process left is taken over with what is to be kept;
// a live one, or one that is not a work folder, is not.
TEST(Paths, StaleWorkFolderIsTakenOverWithWhatItKeeps) {
  const QString prefix = "nvadopt";
  QString err;
  const QString live = nv::MakePrivateWorkFolder(prefix, &err);
  ASSERT_FALSE(live.isEmpty()) << err.toStdString();
  QProcess ended;
  ended.start("sleep", {"0.1"});
  ASSERT_TRUE(ended.waitForStarted());
  const qint64 endedPid = ended.processId();
  ASSERT_TRUE(ended.waitForFinished());
  // The trailing slash matches the form MakePrivateWorkFolder returns.
  const QString left =
      QDir::tempPath() + QStringLiteral("/%1-%2-%3/")
                             .arg(prefix)
                             .arg(::getuid())
                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar('0'));
  ASSERT_EQ(::mkdir(QFile::encodeName(left).constData(), 0700), 0);
  QTemporaryDir outside;
  // The marker names the ended pid, so this folder counts as left by a killed process, with one
  // document to keep, one to drop and other content beside them.
  for (const QString& f : {left + ".norvane-work", left + "NVTmp1/doc-a/p.png", left + "NVTmp1/doc-b/q.png",
                           left + "NVTmp2/x", outside.filePath("kept")}) {
    QDir().mkpath(QFileInfo(f).path());
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    if (f.endsWith(".norvane-work")) file.write(QByteArray::number(endedPid) + " 1\n");
  }
  ASSERT_TRUE(QFile::link(outside.path(), left + "NVTmp1/link"));

  // Named in a text among other paths, once each.
  const QString text = "5=" + left + "NVTmp1/doc-a/p.png\n6=/elsewhere/" +
                       QFileInfo(live.chopped(1)).fileName() + "/x\n7=" + left + "NVTmp1/doc-a/p.png|" +
                       live + "y\n";
  EXPECT_EQ(nv::WorkFoldersNamedIn(text, prefix), QStringList({left, live}));

  const QStringList keep{"NVTmp1/doc-a"};
  EXPECT_FALSE(nv::AdoptStaleWorkFolder(live, prefix, keep));  // this process's own
  EXPECT_FALSE(nv::AdoptStaleWorkFolder(outside.path(), prefix, keep));
  // Only paths under keep survive; the link inside is removed without following it outside.
  ASSERT_TRUE(nv::AdoptStaleWorkFolder(left, prefix, keep));
  EXPECT_TRUE(QFileInfo::exists(left + "NVTmp1/doc-a/p.png"));
  for (const char* gone : {"NVTmp1/doc-b", "NVTmp1/link", "NVTmp2"})
    EXPECT_FALSE(QFileInfo::exists(left + gone) || QFileInfo(left + gone).isSymLink()) << gone;
  EXPECT_TRUE(QFileInfo::exists(outside.filePath("kept")));  // the link was not followed
  // Now it is this process's: no start removes it, and it cannot be taken again.
  nv::RemoveStaleWorkFolders(prefix);
  EXPECT_TRUE(QFileInfo::exists(left + "NVTmp1/doc-a/p.png"));
  EXPECT_FALSE(nv::AdoptStaleWorkFolder(left, prefix, keep));
  // Cleans up both folders so the temporary folder is left as it was.
  EXPECT_TRUE(nv::RemovePrivateWorkFolderAndContents(left));
  EXPECT_TRUE(nv::RemovePrivateWorkFolder(live));
}

}  // namespace
