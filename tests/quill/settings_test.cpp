/*
 * Drives the settings reader, SaveOption, CheckLyricFont and the two remembering dialogs against a
 * settings file in a temporary folder. Fixture gives each test fresh folders and an installed-font
 * list, and the local FakeDialogs scripts the dialog answers and counts the calls. Tests read the
 * file back with nv::IniFile to check its bytes and keys, then read the settings again to see what
 * a later start gets. Order matters: a first ReadQuillSettings or CreateSettingsFileIfMissing
 * makes the file that later calls edit.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Quill/core/QuillSettings.h"
#include "platform/base/ini.h"

using namespace quill;

namespace {
// A file that cannot be opened gives an empty array, which then fails the byte-order-mark checks.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// dir is declared first so it exists when path is built from it. path points into a data subfolder
// that is not created here.
struct Fixture {
  QTemporaryDir dir;
  QString path = dir.filePath("data/Settings.nvs");
  TSettingsContext ctx;
  Fixture() {
    ctx.ProgramFolder = dir.filePath("prog") + "/";
    ctx.DocumentsFolder = dir.filePath("docs");
    ctx.HomeFolder = dir.filePath("home");
    ctx.OutputWord = "Output";
    ctx.InstalledFonts = {"DejaVu Sans", QString::fromUtf8("黑体")};
  }
};

// Scripted dialogs: answers handed out in order, calls counted.
struct FakeDialogs : IQuillDialogs {
  // hintTick is what every ShowHint returns, and answer is what every ShowSelect returns.
  bool hintTick = false;
  TSelectAnswer answer;
  int hints = 0, selects = 0;
  TSelectRequest lastRequest;
  bool ShowHint(const QString&, const QString&) override {
    ++hints;
    return hintTick;
  }
  TSelectAnswer ShowSelect(const TSelectRequest& r) override {
    ++selects;
    lastRequest = r;
    return answer;
  }
};
}  // namespace

// A missing file is created in UTF-16 little-endian with a byte-order mark. Reading the section as
// options still finds Options, so section names match without regard to case.
TEST(QuillSettings, FreshFileIsUtf16WithDefaults) {
  Fixture fx;
  const TQuillSettings s = ReadQuillSettings(fx.path, fx.ctx);
  const QByteArray bytes = ReadAll(fx.path);
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  nv::IniFile ini;
  ini.LoadFromBytes(bytes);
  EXPECT_TRUE(ini.SectionExists("Options"));
  EXPECT_EQ(ini.ReadInteger("options", "ProfileVersion", 0), 100);

  EXPECT_TRUE(s.ReadError.isEmpty());
  EXPECT_EQ(s.PictureDelayTime, 3000000.0);
  EXPECT_EQ(s.TransitionDelayTime, 1000000.0);
  // MyDOC joins DocumentsFolder, /Norvane/Quillet/, OutputWord and a slash, and the read creates
  // that folder.
  EXPECT_EQ(s.MyDOC, fx.ctx.DocumentsFolder + "/Norvane/Quillet/Output/");
  EXPECT_TRUE(QDir(s.MyDOC).exists());
  EXPECT_EQ(s.OutputPath, s.MyDOC);
  EXPECT_EQ(s.AfterDoneIndex, 1);
  EXPECT_EQ(s.MusicFirstIndex, 1);
  EXPECT_EQ(s.CustomWidth, 1280);
  EXPECT_EQ(s.CustomHeight, 852);
  EXPECT_TRUE(s.AutoSaveLoadList);
  EXPECT_TRUE(s.AutoAddLRC);
  EXPECT_FALSE(s.EnlargeSmallPictures);
  // ProgramFolder already ends in a slash, while HomeFolder gets one added for IOD.
  EXPECT_EQ(s.AOD, fx.ctx.ProgramFolder + "Music");
  EXPECT_EQ(s.HOD, fx.ctx.ProgramFolder + "pictures");
  EXPECT_EQ(s.IOD, fx.ctx.HomeFolder + "/");
  EXPECT_EQ(s.LrcStyle.Name, QString::fromUtf8("黑体"));
  EXPECT_EQ(s.KscStyle.DblManAfterfColor, 16737843);
  EXPECT_EQ(s.KscStyle.PYSize, 14);
}

TEST(QuillSettings, WrittenByOneRunReadByTheNext) {
  Fixture fx;
  ReadQuillSettings(fx.path, fx.ctx);
  // Another program's key and a comment must survive single-key writes.
  {
    nv::IniFile ini(fx.path);
    ini.WriteString("Other", "Keep", QString::fromUtf8("保留"));
    ASSERT_TRUE(ini.Save());
  }
  const QString out = fx.dir.filePath("out");
  QDir().mkpath(out);
  ASSERT_TRUE(SaveOption(fx.path, "OPP", out));
  ASSERT_TRUE(SaveOption(fx.path, "AfterDone", "2"));
  ASSERT_TRUE(SaveOption(fx.path, "TensileID", "100"));
  ASSERT_TRUE(SaveOption(fx.path, "AutoSaveLoadList", "0"));
  ASSERT_TRUE(SaveOption(fx.path, "LastFileName", QString::fromUtf8("/文档/相册.pad")));

  const QByteArray bytes = ReadAll(fx.path);
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  nv::IniFile ini;
  ini.LoadFromBytes(bytes);
  EXPECT_EQ(ini.ReadString("Other", "Keep"), QString::fromUtf8("保留"));
  EXPECT_EQ(ini.ReadInteger("Options", "ProfileVersion", 0), 100);

  const TQuillSettings s = ReadQuillSettings(fx.path, fx.ctx);
  EXPECT_EQ(s.OutputPath, out);
  EXPECT_EQ(s.AfterDoneIndex, 2);
  EXPECT_TRUE(s.EnlargeSmallPictures);
  EXPECT_FALSE(s.AutoSaveLoadList);
  EXPECT_EQ(s.LastFileName, QString::fromUtf8("/文档/相册.pad"));
  // An after-done value outside the list does nothing, never a power action.
  struct Case {
    const char* stored;
    int expected;
  } cases[] = {{"99", 0}, {"6", 0}, {"-2", 0}, {"5", 5}};
  for (const Case& c : cases) {
    ASSERT_TRUE(SaveOption(fx.path, "AfterDone", c.stored));
    EXPECT_EQ(ReadQuillSettings(fx.path, fx.ctx).AfterDoneIndex, c.expected) << c.stored;
  }
}

// A file as an older run might leave it: Windows paths, a comma decimal, ProfileVersion 5 and a
// Profile section. The read converts 2,5 s to 2500000 µs, turns backslashes into slashes, drops
// the Profile section and writes ProfileVersion 100 back to the file.
TEST(QuillSettings, StoredValuesOfOlderVersionsAndGoneFolders) {
  Fixture fx;
  QDir().mkpath(fx.dir.filePath("data"));
  {
    nv::IniFile ini;
    ini.WriteString("options", "OPP", "C:\\Users\\me\\Videos\\");
    ini.WriteString("options", "IOD", "D:\\Pics\\");
    ini.WriteString("options", "PictureDelay", "2,5");
    ini.WriteString("options", "ProfileVersion", "5");
    ini.WriteString("Profile", "3", "ABCD");
    ini.WriteString("LRC", "Name", "NoSuchFont");
    ini.WriteString("KSC", "PYName", "NoSuchFont");
    ASSERT_TRUE(ini.SaveAs(fx.path));
  }
  const TQuillSettings s = ReadQuillSettings(fx.path, fx.ctx);
  EXPECT_EQ(s.OutputPath, s.MyDOC);  // a folder that is not there falls back
  EXPECT_EQ(s.IOD, "D:/Pics/");  // read tolerantly, kept as a name
  EXPECT_EQ(s.PictureDelayTime, 2500000.0);  // "," accepted
  EXPECT_EQ(s.LrcStyle.Name, QString::fromUtf8("宋体"));
  EXPECT_EQ(s.KscStyle.PYName, "NoSuchFont");  // used as stored
  nv::IniFile after(fx.path);
  EXPECT_FALSE(after.SectionExists("Profile"));
  EXPECT_EQ(after.ReadInteger("options", "ProfileVersion", 0), 100);
}

// A stored name counts as installed when it is a substring of any listed name, as Sans CJK is of
// Noto Sans CJK SC. Anything else, the empty name included, becomes the fallback name.
TEST(QuillSettings, LyricFontFallsBackWhenItIsNotInTheFontList) {
  const QStringList installed{"DejaVu Sans", QString::fromUtf8("黑体"), "Noto Sans CJK SC"};
  struct Case {
    const char* stored;
    const char* expect;
  } cases[] = {
      {"黑体", "黑体"},
      {"Sans CJK", "Sans CJK"},  // a substring of the list counts as installed
      {"NoSuchFont", "宋体"},
      {"", "宋体"},  // an empty name is no font at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckLyricFont(QString::fromUtf8(c.stored), installed), QString::fromUtf8(c.expect))
        << c.stored;
}

// A folder at the file's path makes the read fail. The result still holds the defaults, and
// ReadError is set.
TEST(QuillSettings, UnreadableFileStartsFromDefaultsAndSaysSo) {
  Fixture fx;
  QDir().mkpath(fx.path);  // a folder where the file should be
  const TQuillSettings s = ReadQuillSettings(fx.path, fx.ctx);
  EXPECT_FALSE(s.ReadError.isEmpty());
  EXPECT_EQ(s.AfterDoneIndex, 1);
  EXPECT_TRUE(s.AutoSaveLoadList);
}

// The oversized file is renamed with the suffix .too-large and named in ReadError. The next
// SaveOption then writes to the freed path, and the read after it succeeds with ProfileIndex 2.
TEST(QuillSettings, AFileTooLargeIsSetAsideAndTheNextStartReadsAgain) {
  Fixture fx;
  ReadQuillSettings(fx.path, fx.ctx);
  ASSERT_TRUE(SaveOption(fx.path, "ProfileIndex", "4", nullptr));
  ASSERT_TRUE(QFile::resize(fx.path, 65 * 1024 * 1024));  // sparse
  TQuillSettings s = ReadQuillSettings(fx.path, fx.ctx);
  EXPECT_TRUE(s.ReadError.contains(fx.path + ".too-large")) << qPrintable(s.ReadError);
  EXPECT_EQ(QFileInfo(fx.path + ".too-large").size(), 65 * 1024 * 1024);
  EXPECT_TRUE(SaveOption(fx.path, "ProfileIndex", "2", nullptr));
  s = ReadQuillSettings(fx.path, fx.ctx);
  EXPECT_TRUE(s.ReadError.isEmpty()) << qPrintable(s.ReadError);
  EXPECT_EQ(s.ProfileIndex, 2);
}

// Trace: the first call returns no tick, so the hint is asked again. The second call ticks and
// stores 1 under Hint/Welcome. The third finds that value and shows nothing, so the count stays at
// 2.
TEST(QuillSettings, HintIsShownUntilSilenced) {
  Fixture fx;
  ASSERT_TRUE(CreateSettingsFileIfMissing(fx.path));
  FakeDialogs d;
  ShowHintDialog(fx.path, d, "t", "x", "Hint", "Welcome");
  EXPECT_EQ(d.hints, 1);
  d.hintTick = true;
  ShowHintDialog(fx.path, d, "t", "x", "Hint", "Welcome");
  EXPECT_EQ(d.hints, 2);
  ShowHintDialog(fx.path, d, "t", "x", "Hint", "Welcome");
  EXPECT_EQ(d.hints, 2);
  EXPECT_EQ(nv::IniFile(fx.path).ReadString("Hint", "Welcome"), "1");
}

// A ticked answer is stored as 100 plus the index. A later call returns the stored value minus 100
// without asking, capped at ItemCount - 1, so 102 gives 1. Stored values below 100 are asked
// again, and a cancel (-1) is never stored.
TEST(QuillSettings, SelectDialogRemembersAnswers) {
  Fixture fx;
  ASSERT_TRUE(CreateSettingsFileIfMissing(fx.path));
  TSelectRequest r;
  r.Caption = "c";
  r.ItemCount = 2;
  r.Default = 0;
  struct Case {
    const char* stored;  // nullptr: no value
    int answer;
    bool tick;
    int expectReturn;
    int expectAsked;
    const char* expectStored;
  } cases[] = {
      {nullptr, 1, false, 1, 1, nullptr},  // asked, not remembered
      {nullptr, -1, true, -1, 1, nullptr},  // cancelled: nothing stored even when ticked
      {nullptr, 0, true, 0, 1, "100"},  // remembered as 100 + index
      {"5", 1, true, 1, 1, "101"},  // a value below 100 asks again
      {"101", 0, false, 1, 0, "101"},  // remembered: no question
      {"102", 0, false, 1, 0, "102"},  // clamped to the two items offered
  };
  for (const Case& c : cases) {
    // The same object deletes, writes and then reads back what ShowSelectDialog stored, so its
    // reads must see the file as it is on disk.
    nv::IniFileDirect ini(fx.path);
    ini.DeleteKey("Options", "TensileID");
    if (c.stored) ini.WriteString("Options", "TensileID", c.stored);
    FakeDialogs d;
    d.answer = {c.answer, c.tick};
    EXPECT_EQ(ShowSelectDialog(fx.path, d, r, "Options", "TensileID"), c.expectReturn)
        << (c.stored ? c.stored : "-");
    EXPECT_EQ(d.selects, c.expectAsked);
    EXPECT_EQ(ini.ReadString("Options", "TensileID"), c.expectStored ? c.expectStored : "");
  }
}
