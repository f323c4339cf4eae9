// Editing profiles without a window: cells taken apart and put together, the
// checks of typed values and names, user profiles in the scrambled table.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "converter/core/ProfileEdit.h"
#include "platform/base/ini.h"
#include "resources/profiletable/scramble.h"

using namespace zentor;

namespace {

// A cell is category||key||title||extension||values+lists. The values come first, with the
// resolution after "@". After "+" come eight "&"-separated lists with "|" between items, in the
// same field order as the values.
const QString kMp4 =
    "Common||MP4 (H.264)||MP4 - H.264||mp4||0&MP4@640*480&libx264&25&1000&44100&aac&2&128+"
    "Original|320*240|640*480&libx264|mpeg4&Original|15|25&512|1000&22050|44100&aac&&64|128";
// An audio-only cell: its video values and lists are empty, and its audio bitrate list offers 0.
const QString kWav =
    "Audio||WAV||WAV - lossless||wav||21&WAV@&&&0&44100&pcm_s16le&2&0+&&&&44100|48000&pcm_s16le&&0";
// Any fixed key works here, since the same one scrambles the test tables and loads them.
constexpr uint32_t kKey = 0x1234ABCD;

// A table with one built-in category and, when asked, a user section.
struct Table {
  QTemporaryDir dir;
  QString file = dir.path() + "/NVVCD_CHS.nvd";
  TProfileTable grid;
  explicit Table(const QStringList& userNames = {}) {
    nv::IniFile ini;
    ini.WriteInteger("Common", "ii", 0);
    ini.WriteString("Common", "MP4 (H.264)", nv::EncodeProfileTable(kMp4.section("||", 2), kKey));
    if (!userNames.isEmpty()) ini.WriteInteger("User defined", "ii", 0);
    for (const QString& n : userNames) {
      // User profiles reuse kMp4 with the name as title, so entry key and title match.
      const QString cell = QString(kMp4).replace("MP4 - H.264", n);
      ini.WriteString("User defined", n, nv::EncodeProfileTable(cell.section("||", 2), kKey));
    }
    EXPECT_TRUE(ini.SaveAs(file));
    Reload();
  }
  // Rereads the file, so checks made after a store call see what was written, not only the grid in
  // memory.
  void Reload() { grid = LoadProfileTable(file, kKey); }
  // Keys of the "User defined" category in row order, or an empty list when that category is
  // absent.
  QStringList UserKeys() {
    for (const TProfileCategory& c : grid.Categories)
      if (c.Caption == "User defined") {
        QStringList k;
        for (const TProfileItem& p : c.Profiles) k << p.Key;
        return k;
      }
    return {};
  }
};

}  // namespace

TEST(ZentorProfileEdit, CellRoundTripAndEditedValuesExtendTheLists) {
  // Parse and Compose must give back the exact text, for a video cell and for an audio-only cell.
  for (const QString& cell : {kMp4, kWav}) EXPECT_EQ(TProfileCell::Parse(cell).Compose(), cell);
  TProfileCell c = TProfileCell::Parse(kMp4);
  EXPECT_EQ(c.Title(), "MP4 - H.264");
  EXPECT_EQ(c.Values[pfFrameRate], "25");
  // List items come back upper-case, although the cell stores them lower-case.
  EXPECT_EQ(ProfileListItems(c, pfVEncoder), (QStringList{"LIBX264", "MPEG4"}));
  // The audio-only profile has no video items but keeps its audio lists.
  const TProfileCell w = TProfileCell::Parse(kWav);
  EXPECT_TRUE(ProfileListItems(w, pfResolution).isEmpty());
  EXPECT_EQ(ProfileListItems(w, pfABitRate), QStringList{"0"});

  // Typed values join their lists once; Original becomes an empty field.
  SetEditedValues(c, {"1280*720", "MPEG4", "", "1800", "22050", "AAC", "1", "96"});
  // Worked result: 1280*720 and the bitrates 1800 and 96 are appended to their lists, and 22050 is
  // already there. MPEG4 and AAC match the stored lower-case items and stay single, and the empty
  // channels list does not get 1.
  EXPECT_EQ(c.Compose(),
            "Common||MP4 (H.264)||MP4 - H.264||mp4||0&MP4@1280*720&mpeg4&&1800&22050&aac&1&96+"
            "Original|320*240|640*480|1280*720&libx264|mpeg4&Original|15|25&512|1000|1800&22050|44100&aac&&"
            "64|128|96");
  // Editing again with values that are already listed adds nothing: 1280*720 stays once and 15 is
  // taken from its list.
  SetEditedValues(c, {"1280*720", "MPEG4", "15", "1800", "22050", "AAC", "1", "96"});
  EXPECT_EQ(TProfileCell::Parse(c.Compose()).Lists, c.Lists);
  EXPECT_EQ(c.Lists[pfResolution].count("1280*720"), 1);
  EXPECT_EQ(c.Values[pfFrameRate], "15");
}

TEST(ZentorProfileEdit, TypedValuesAndNamesAreChecked) {
  const TProfileCell c = TProfileCell::Parse(kMp4);
  const QStringList good = {"1280*720", "libx264", "29.97", "1000", "44100", "aac", "2", "128"};
  // CheckProfileValues returns the first field that fails, or kProfileFieldCount when all pass.
  // Passing true asks for the video fields to be checked too.
  EXPECT_EQ(CheckProfileValues(c, good, true), kProfileFieldCount);
  struct Case {
    TProfileField field;
    QString text;
    TProfileField expected;
  } cases[] = {
      {pfResolution, "*720", pfResolution},
      {pfResolution, "1280*", pfResolution},
      {pfResolution, "0*0", pfResolution},
      {pfResolution, "1280", pfResolution},
      {pfResolution, "1280*0", pfResolution},
      {pfResolution, "", kProfileFieldCount},
      {pfFrameRate, "0", pfFrameRate},
      {pfFrameRate, "abc", pfFrameRate},
      {pfFrameRate, "", kProfileFieldCount},
      {pfVBitRate, "12.5", pfVBitRate},
      {pfVBitRate, "0", pfVBitRate},
      {pfABitRate, "0", pfABitRate},
      {pfABitRate, "12.2", kProfileFieldCount},
  };
  // Each case changes one field of the good set. A resolution needs a positive number on both
  // sides of "*", a frame rate must be a positive number, and a video bitrate must be a positive
  // whole number. An empty resolution or frame rate passes. Audio bitrate 0 fails because kMp4's
  // list lacks it, while 12.2 passes.
  for (const Case& k : cases) {
    QStringList v = good;
    v[k.field] = k.text;
    EXPECT_EQ(CheckProfileValues(c, v, true), k.expected) << k.text.toStdString();
  }
  // Without video only the audio bitrate counts; 0 passes where the list offers it.
  const TProfileCell w = TProfileCell::Parse(kWav);
  // With false, even "x" in the video fields is ignored. kWav's list has 0, so that audio bitrate
  // passes, while "x" fails.
  EXPECT_EQ(CheckProfileValues(w, {"x", "", "x", "", "44100", "pcm_s16le", "2", "0"}, false),
            kProfileFieldCount);
  EXPECT_EQ(CheckProfileValues(w, {"", "", "", "", "44100", "pcm_s16le", "2", "x"}, false), pfABitRate);

  // Letters of any script, inner spaces, dots, dashes, underscores and parentheses are accepted.
  for (const char* n : {"My phone", "手机 720p", "A.B-C_(1)"})
    EXPECT_TRUE(IsValidProfileName(QString::fromUtf8(n))) << n;
  // Rejected names: the empty name, a leading space, the cell separators || | & @ +, the ini
  // characters = [ ;, the section marker ii in any letter case, and a line break.
  for (const char* n :
       {"", " lead", "a||b", "a|b", "a&b", "x@y", "p+q", "k=v", "[s]", ";c", "ii", "II", "a\nb"})
    EXPECT_FALSE(IsValidProfileName(QString::fromUtf8(n))) << n;
}

TEST(ZentorProfileEdit, SaveAsOverwriteRenameAndDeleteKeepTableAndGridInStep) {
  Table t;  // no user section yet
  // The store changes the grid it is given and writes the file. The last argument names the
  // category that holds user profiles.
  TProfileStore store(t.grid, t.file, "User defined");
  int row = -1;
  QString err;
  // The first save creates the user category after Common, at index 1, and puts the profile in row
  // 0.
  EXPECT_EQ(store.SaveAs(kMp4, "Phone", false, &row, &err), TProfileStore::srAdded) << err.toStdString();
  EXPECT_EQ(row, 0);
  ASSERT_EQ(store.UserCategory(), 1);
  const QString cell = t.grid.Cell(1, 0);
  // The stored cell takes the user category, and the name as both key and title. It keeps kMp4's
  // extension, values and lists.
  EXPECT_EQ(cell, "User defined||Phone||Phone||" + kMp4.section("||", 3));
  EXPECT_EQ(store.SaveAs(kMp4, "Tablet", false, &row, &err), TProfileStore::srAdded);
  EXPECT_EQ(row, 1);
  t.Reload();  // the table holds what the grid shows
  EXPECT_EQ(t.UserKeys(), (QStringList{"Phone", "Tablet"}));
  EXPECT_EQ(t.grid.Cell(1, 0), cell);

  // Another letter case finds the same profile: asked first, then replaced in its own row.
  TProfileStore again(t.grid, t.file, "User defined");
  TProfileCell edited = TProfileCell::Parse(kMp4);
  SetEditedValues(edited, {"320*240", "mpeg4", "15", "512", "22050", "aac", "1", "64"});
  // Without the overwrite flag, an existing name returns srExists and changes nothing. With the
  // flag, the profile is replaced in row 0, and its key keeps the stored spelling, Phone.
  EXPECT_EQ(again.SaveAs(edited.Compose(), "PHONE", false, &row, &err), TProfileStore::srExists);
  EXPECT_EQ(again.SaveAs(edited.Compose(), "PHONE", true, &row, &err), TProfileStore::srOverwritten);
  EXPECT_EQ(row, 0);
  t.Reload();
  EXPECT_EQ(t.UserKeys(), (QStringList{"Phone", "Tablet"}));
  // Only row 0 carries the edited 320*240; Tablet keeps kMp4's 640*480.
  EXPECT_EQ(ParseProfileString(t.grid.Cell(1, 0)).V_Resolution, "320*240");
  EXPECT_EQ(ParseProfileString(t.grid.Cell(1, 1)).V_Resolution, "640*480");

  // A rename keeps the row; the unchanged name is taken.
  TProfileStore third(t.grid, t.file, "User defined");
  // "phone" differs from the current name only in letter case, so it counts as the same name.
  EXPECT_FALSE(third.Rename(0, "phone", &err));
  EXPECT_TRUE(third.Rename(0, "Pocket", &err));
  t.Reload();
  EXPECT_EQ(t.UserKeys(), (QStringList{"Pocket", "Tablet"}));
  EXPECT_EQ(TProfileCell::Parse(t.grid.Cell(1, 0)).Title(), "Pocket");

  // Deleting the last user profile takes the category away, here and at the next start.
  TProfileStore fourth(t.grid, t.file, "User defined");
  // Row 1 goes first, so row 0 still names the same profile. After the last removal the store
  // reports no user category, and the reloaded file has none either and loads without error.
  EXPECT_TRUE(fourth.Remove(1, &err));
  EXPECT_TRUE(fourth.Remove(0, &err));
  EXPECT_EQ(fourth.UserCategory(), -1);
  EXPECT_EQ(t.grid.Categories.size(), 1);
  t.Reload();
  EXPECT_EQ(t.grid.Categories.size(), 1);
  EXPECT_TRUE(t.grid.Error.isEmpty()) << t.grid.Error.toStdString();
}

TEST(ZentorProfileEdit, AFailedWriteChangesNeitherFileNorGrid) {
  Table t({"Phone"});
  // The target lies in a folder that does not exist, so every write fails.
  TProfileStore store(t.grid, t.dir.path() + "/no/such/folder/table.nvd", "User defined");
  const TProfileTable before = t.grid;
  QString err;
  int row = -1;
  // A failed save returns srFailed with a reason and a failed remove returns false. In both cases
  // the grid keeps its one user profile.
  EXPECT_EQ(store.SaveAs(kMp4, "Other", false, &row, &err), TProfileStore::srFailed);
  EXPECT_FALSE(err.isEmpty());
  EXPECT_FALSE(store.Remove(0, &err));
  EXPECT_EQ(t.grid.Categories.size(), before.Categories.size());
  EXPECT_EQ(t.grid.Categories.last().Profiles.size(), 1);
}

TEST(ZentorProfileEdit, ADefaultSavedGoesToTheUsersCopyNotTheInstalledTable) {
  Table installed;
  const QByteArray before = [&] {
    QFile f(installed.file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  QTemporaryDir config;
  const QString copy = config.path() + "/NVVCD_CHS.nvd";
  // Writes go to copy, while SourceFile names the installed table. The cell at category 0, row 0
  // is edited in the grid first, and WriteValue then stores it.
  TProfileStore store(installed.grid, copy, "User defined");
  store.SourceFile = installed.file;
  TProfileCell c = TProfileCell::Parse(installed.grid.Cell(0, 0));
  SetEditedValues(c, {"320*240", "mpeg4", "15", "512", "22050", "aac", "1", "64"});
  installed.grid.Categories[0].Profiles[0].Cell = c.Compose();
  QString err;
  ASSERT_TRUE(store.WriteValue(0, 0, &err)) << err.toStdString();
  QFile f(installed.file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The installed file keeps its bytes. The copy loads on its own as a table with the one category
  // and the edited cell.
  EXPECT_EQ(f.readAll(), before);
  const TProfileTable mine = LoadProfileTable(copy, kKey);
  ASSERT_EQ(mine.Categories.size(), 1);
  EXPECT_EQ(mine.Cell(0, 0), c.Compose());
  EXPECT_TRUE(mine.Error.isEmpty());
}
