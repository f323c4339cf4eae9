// Document file types for the user: the take-over rule, what is written on a
// fresh system, on a second start, after the program moved and beside a
// sibling, and the generated texts (checked by the real mime database tool).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/desktop/filetypes.h"

using namespace nv::desktop;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails any comparison
// against non-empty expected bytes.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first; a failed open ends only this helper under gtest's ASSERT, and
// the calling test then fails on its later checks.
void Write(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// Each test gets a fresh temporary home holding the data, config and system folders, so every run
// starts from an empty system and shares no files.
class FileTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    s_.PackageName = "norvane-quillet";
    s_.AppName = "Quillet";
    s_.Executable = "/opt/Norvane Suite/Quillet";
    // The fourth field's bytes become the icon file's content, as the checks of Icon("pad")
    // against "PAD-ICON" show; the non-ASCII descriptions put UTF-8 text into the written files.
    s_.Types = {{"application/x-norvane-pad", "*.pad", "Norvane设置文档", "PAD-ICON"},
                {"application/x-norvane-padx", "*.padx", "Norvane完整文档", "PADX-ICON"}};
    // A sibling's entry found under DataDirs makes the run keep the defaults that sibling already
    // holds.
    s_.SiblingDesktopIds = {"norvane-lirova.desktop", "norvane-pellora.desktop"};
    s_.DataHome = home_.filePath("data");
    s_.ConfigHome = home_.filePath("config");
    s_.DataDirs = {home_.filePath("system")};
  }
  FileTypeResult Run() {
    // Reset before each call so notified_ counts only this run's notifications.
    notified_ = 0;
    return RegisterFileTypes(s_, [this](const FileTypeSetup&) { ++notified_; });
  }
  // What a rebuilt mime database leaves behind.
  void MarkDatabaseBuilt() {
    // The type's slash becomes a folder, e.g. mime/application/x-norvane-pad.xml; the unbuilt case
    // later removes exactly these paths.
    for (const auto& t : s_.Types) Write(s_.DataHome + "/mime/" + t.MimeType + ".xml", "built");
  }
  QString Apps() const { return s_.ConfigHome + "/mimeapps.list"; }
  // Icon("pad") gives .../48x48/mimetypes/application-x-norvane-pad.png: the type name with its
  // slash turned into a dash.
  QString Icon(const char* name) const {
    return s_.DataHome + "/icons/hicolor/48x48/mimetypes/application-x-norvane-" + name + ".png";
  }
  QTemporaryDir home_;
  FileTypeSetup s_;
  int notified_ = 0;
};

}  // namespace

// Each row asks whether the wanted entry replaces the current default: an empty value is filled, a
// value differing only in case is left, and beside a sibling a value already set is kept.
TEST(FileTypeRule, TakeOver) {
  struct Case {
    const char *current, *wanted;
    bool sibling, write;
  } cases[] = {
      {"", "q.desktop", false, true},  // fresh: fill
      {"", "q.desktop", true, true},  // missing is filled even beside a sibling
      {"old/q", "new/q", false, true},  // moved: ours again
      {"Q.DESKTOP", "q.desktop", false, false},  // same but for case
      {"lirova.desktop", "q.desktop", true, false},  // a sibling keeps what it took
      {"q.desktop", "q.desktop", true, false},
      {"other.desktop", "q.desktop", false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TakeOver(c.current, c.wanted, c.sibling), c.write) << c.current << " sibling=" << c.sibling;
}

TEST_F(FileTypes, FreshSystemGetsEverythingAndOneNotification) {
  const FileTypeResult r = Run();
  EXPECT_TRUE(r.Changed);
  EXPECT_TRUE(r.Problems.isEmpty()) << r.Problems.join('\n').toStdString();
  EXPECT_EQ(notified_, 1);
  EXPECT_EQ(ReadAll(s_.DataHome + "/mime/packages/norvane-quillet.xml"), MimePackageXml(s_.Types));
  EXPECT_EQ(ReadAll(s_.DataHome + "/applications/norvane-quillet.desktop"), DesktopEntryText(s_));
  EXPECT_EQ(ReadAll(Icon("pad")), "PAD-ICON");
  EXPECT_EQ(ReadAll(Icon("padx")), "PADX-ICON");
  const QByteArray apps = ReadAll(Apps());
  EXPECT_TRUE(apps.contains("[Default Applications]\n"));
  EXPECT_TRUE(apps.contains("application/x-norvane-pad=norvane-quillet.desktop;\n"));
  EXPECT_TRUE(apps.contains("application/x-norvane-padx=norvane-quillet.desktop;\n"));

  // Second start with the database built: nothing to do, nobody told.
  MarkDatabaseBuilt();
  const FileTypeResult again = Run();
  EXPECT_FALSE(again.Changed);
  EXPECT_TRUE(again.Written.isEmpty()) << again.Written.join('\n').toStdString();
  EXPECT_EQ(notified_, 0);
  // All values ours but the database lacks the types: told anyway.
  QFile::remove(s_.DataHome + "/mime/application/x-norvane-pad.xml");
  QFile::remove(s_.DataHome + "/mime/application/x-norvane-padx.xml");
  // Nothing is rewritten, yet one notification goes out, so notifying follows the missing built
  // types and not only the writes.
  const FileTypeResult unbuilt = Run();
  EXPECT_TRUE(unbuilt.Written.isEmpty());
  EXPECT_EQ(notified_, 1);
}

TEST_F(FileTypes, MovedProgramPointsEverythingToTheNewPlace) {
  Run();
  MarkDatabaseBuilt();
  // The pad default names an unrelated entry and the pad icon holds other bytes; with no sibling
  // installed, both are taken back.
  Write(Apps(), "[Default Applications]\napplication/x-norvane-pad=someone-else.desktop;\n");
  Write(Icon("pad"), "OLD-ICON");
  s_.Executable = "/home/u/Quillet";
  const FileTypeResult r = Run();
  EXPECT_TRUE(r.Changed);
  EXPECT_EQ(notified_, 1);
  EXPECT_TRUE(
      ReadAll(s_.DataHome + "/applications/norvane-quillet.desktop").contains("Exec=/home/u/Quillet %f\n"));
  EXPECT_EQ(ReadAll(Icon("pad")), "PAD-ICON");
  EXPECT_TRUE(ReadAll(Apps()).contains("application/x-norvane-pad=norvane-quillet.desktop;\n"));
}

// Only pellora is installed, in the system folder, so the pad default it holds stays while the
// missing padx default is added.
TEST_F(FileTypes, BesideASiblingOnlyWhatIsMissingIsFilled) {
  Write(s_.DataDirs[0] + "/applications/norvane-pellora.desktop", "[Desktop Entry]\n");
  Write(Apps(),
        "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
        "application/x-norvane-pad=norvane-pellora.desktop;other.desktop;\nimage/png=viewer.desktop;\n");
  Write(Icon("pad"), "SIBLING-ICON");
  const FileTypeResult r = Run();
  EXPECT_TRUE(r.Changed);
  // The type names and our own entry are written all the same.
  EXPECT_EQ(ReadAll(s_.DataHome + "/mime/packages/norvane-quillet.xml"), MimePackageXml(s_.Types));
  EXPECT_TRUE(QFileInfo::exists(s_.DataHome + "/applications/norvane-quillet.desktop"));
  EXPECT_EQ(ReadAll(Icon("pad")), "SIBLING-ICON");
  EXPECT_EQ(ReadAll(Icon("padx")), "PADX-ICON");
  // The whole file is compared: the other section and lines keep their bytes and order, and the
  // padx line comes after the section's existing lines.
  EXPECT_EQ(ReadAll(Apps()),
            "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
            "application/x-norvane-pad=norvane-pellora.desktop;other.desktop;\nimage/png=viewer.desktop;\n"
            "application/x-norvane-padx=norvane-quillet.desktop;\n");
}

TEST(FileTypeTexts, ExecLineForPathsWithBlanksAndSpecialCharacters) {
  struct Case {
    const char *exe, *exec;
  } cases[] = {
      {"/usr/bin/quillet", "Exec=/usr/bin/quillet %f"},
      {"/opt/My Apps/Quillet", "Exec=\"/opt/My Apps/Quillet\" %f"},
      {"/opt/a$b/Quillet", "Exec=\"/opt/a\\\\$b/Quillet\" %f"},
      {"/opt/a\\b/Quillet", "Exec=\"/opt/a\\\\\\\\b/Quillet\" %f"},
      {"/opt/100% \"x\"/Q", "Exec=\"/opt/100%% \\\\\"x\\\\\"/Q\" %f"},
  };
  for (const Case& c : cases) {
    FileTypeSetup s;
    s.AppName = "Quillet";
    s.Executable = QString::fromUtf8(c.exe);
    s.Types = {{"application/x-norvane-pad", "*.pad", "x", {}}};
    const QString text = QString::fromUtf8(DesktopEntryText(s));
    // Splitting into lines makes the Exec text match a whole line, not a prefix of a longer one.
    EXPECT_TRUE(text.split('\n').contains(QString::fromUtf8(c.exec))) << text.toStdString();
    EXPECT_TRUE(text.contains("MimeType=application/x-norvane-pad;\n"));
  }
}

TEST(FileTypeTexts, MimePackageIsAcceptedByTheMimeDatabase) {
  const QString tool = QStandardPaths::findExecutable("update-mime-database");
  // Without the tool on the path the test fails here instead of passing unchecked.
  ASSERT_FALSE(tool.isEmpty()) << "set-up installs shared-mime-info";
  QTemporaryDir dir;
  // The <&> in the first description checks that markup characters are escaped, read back in the
  // last check.
  const QList<DocumentType> types = {{"application/x-norvane-pad", "*.pad", "Norvane设置文档 <&>", {}},
                                     {"application/x-norvane-padx", "*.padx", "Norvane完整文档", {}}};
  Write(dir.filePath("mime/packages/test.xml"), MimePackageXml(types));
  QProcess p;
  p.start(tool, {dir.filePath("mime")});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // Lines in globs2 carry a weight before the type, so only the ":type:glob" tail is matched.
  const QByteArray globs = ReadAll(dir.filePath("mime/globs2"));
  EXPECT_TRUE(globs.contains(":application/x-norvane-pad:*.pad")) << globs.toStdString();
  EXPECT_TRUE(globs.contains(":application/x-norvane-padx:*.padx"));
  const QByteArray magic = ReadAll(dir.filePath("mime/magic"));
  // The compound-file signature, as two nested four-byte matches.
  EXPECT_TRUE(magic.contains("\xD0\xCF\x11\xE0") && magic.contains("\xA1\xB1\x1A\xE1"));
  EXPECT_TRUE(
      ReadAll(dir.filePath("mime/application/x-norvane-pad.xml")).contains("Norvane设置文档 &lt;&amp;&gt;"));
}
