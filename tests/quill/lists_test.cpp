/*
 * Tests for reading and writing list files and for copying media into a package. A record and its
 * album settings are saved, read back and compared field by field. The tests check that default
 * values are left out, that lists written the Windows way are read, that damaged lengths are
 * clamped, and that unreadable or refused input adds nothing. In packaged mode (load mode 1) only
 * files of the list's own folder are accepted. Saving keeps the old file when a write fails, and
 * complete lists copy each media file once under a unique name. Every test builds real files in a
 * temporary folder, because the reader checks that the files it names exist.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "Quill/lists/ListFile.h"
#include "Quill/lists/PackageCopy.h"
#include "platform/base/ini.h"
#include "tests/common/write_faults.h"

using namespace quill;

namespace {

// Each test gets its own temporary folder and its own identifier counters, so identifiers in every
// test start again at 1.
class QuillListFile : public ::testing::Test {
 protected:
  // Writes "x" by default: the reader needs the file to exist, not to hold a real picture. The
  // call uses EXPECT rather than ASSERT, so the path is returned even when the write fails.
  QString Make(const QString& name, const QByteArray& bytes = "x") {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // The trailing slash matters: this is the base folder passed to ReadListBytes, and packaged
  // paths such as "a.jpg" are joined onto it.
  QString Folder() const { return dir_.path() + "/"; }
  // Returns an empty array when the file cannot be opened, so comparing it with the old bytes
  // still fails visibly.
  static QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Text as the Windows programs wrote it: UTF-16 LE with a byte-order mark.
  static QByteArray WindowsBytes(const QString& text) {
    // The encoder writes no byte-order mark of its own, so FF FE is put in front by hand.
    QStringEncoder enc(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(enc(text));
  }
  // Both counters are shared by every read in one test. This is why the two items read back in the
  // round trip get Pictrues1 and Pictrues2. OutputWidthText "1280" is what an item reads for
  // LrcFrameWidth when the file has no value for it.
  TListReadContext Context(TListKind kind, int loadMode = 0) {
    TListReadContext cx;
    cx.Kind = kind;
    cx.LoadMode = loadMode;
    cx.PictureIds = &pictures_;
    cx.MusicIds = &music_;
    cx.OutputWidthText = "1280";
    return cx;
  }
  QTemporaryDir dir_;
  TIdCounter pictures_{kPictureIdPrefix}, music_{kMusicIdPrefix};
};

// Every field a list file keeps, compared one by one so a failure names it.
void ExpectSameStoredFields(const TMyRec& a, const TMyRec& b) {
// #f turns the field name into the failure message, so a mismatch names the field.
#define SAME(f) EXPECT_EQ(a.f, b.f) << #f
  SAME(Text);
  SAME(ImageIndex);
  SAME(OriginalImageFileName);
  SAME(PictureDelay);
  SAME(TransitionDelay);
  SAME(TransitionID);
  SAME(PushPullLen);
  SAME(LenDirection);
  SAME(isVideo);
  SAME(hasAudio);
  SAME(keepAudio);
  SAME(VideoFrameRate);
  SAME(Volume);
  SAME(Volume0);
  SAME(VideoRotateMode);
  SAME(VideoShowEdge);
  SAME(VideoShowLogo);
  SAME(AspectRatio);
  SAME(LrcFrameWidth);
  SAME(AudioPaused);
  SAME(ImageSizeW);
  SAME(ImageSizeH);
  SAME(MusicDuration);
  SAME(ImageFormat);
  SAME(MusicFormat);
  SAME(LrcFileName);
  SAME(LrcDelayTime);
  SAME(LrcTextProperty);
  SAME(LineMode);
  SAME(SpaceToBotton);
  SAME(SpaceToLeftAndRight);
  SAME(SpaceLines);
  SAME(AddTexts);
  SAME(AddImages);
  SAME(hasAddImage);
  SAME(AddEdgeImage);
  SAME(FlipHorizontal);
  SAME(FlipVertical);
  SAME(Rotate);
  SAME(ImageEfect);
  SAME(VideoAddTexts);
  SAME(CutImageMode);
  SAME(CutX);
  SAME(CutY);
  SAME(CutWidth);
  SAME(CutHeight);
  SAME(beEdited);
#undef SAME
}

}  // namespace

// Saves two copies of one fully filled slide with a full album, then reads them back. Then does
// the same for a music list with the same album.
TEST_F(QuillListFile, RoundTripKeepsEveryFieldAndTheAlbum) {
  const QString pic = Make("slide one.jpg"), edge = Make("edge.png"), over = Make("over.png");
  const QString lrc = Make("song.lrc"), song = Make("song.mp3"), head = Make("head.jpg");
  // The "Pictrues7" given here is not stored; reading hands out new identifiers.
  TMyRec r = NewSlideRec(pic, "Pictrues7");
  r.Text = "第一张";
  r.LrcFrameWidth = "1280";  // a picture list leaves it to the output width
  r.ImageIndex = 4;
  r.PictureDelay = 4500000;
  r.TransitionDelay = 1500000;
  r.TransitionID = 88;
  r.PushPullLen = 3;
  r.LenDirection = 2;
  r.isVideo = true;
  r.hasAudio = r.keepAudio = r.AudioPaused = r.VideoShowEdge = true;
  r.VideoFrameRate = 30;
  r.Volume = 70;
  r.Volume0 = 20;
  r.VideoRotateMode = 1;
  r.VideoShowLogo = false;
  r.AspectRatio = 1.3333;
  r.ImageSizeW = 640;
  r.ImageSizeH = 480;
  // Makes sure durations are read and written as 64-bit values.
  r.MusicDuration = 5000000000LL;  // beyond 32 bits
  r.ImageFormat = "JPEG";
  r.MusicFormat = "MP3";
  r.LrcFileName = lrc;
  r.LrcDelayTime = -250000;
  r.LrcTextProperty = "Tahoma|12";
  r.LineMode = 1;
  r.SpaceToBotton = 5;
  r.SpaceToLeftAndRight = 6;
  r.SpaceLines = 7;
  r.AddTexts = "|%|1&hello|&|10|20|Tahoma";
  r.AddImages = "|%|1&" + over + "|&|1|2|3|4";
  r.hasAddImage = r.FlipHorizontal = r.FlipVertical = r.beEdited = true;
  r.AddEdgeImage = edge;
  r.Rotate = 90;
  r.ImageEfect = 3;
  r.VideoAddTexts = "|%|1&desc|&|0|0|Tahoma";
  r.CutImageMode = 2;
  r.CutX = 1.5;
  r.CutY = 2.25;
  r.CutWidth = 300;
  r.CutHeight = 200.75;
  TAlbumSettings album;
  album.Header = {true, 0, head, "|%|1&T|&|", "", edge, 4000000, true, true, 1.5, 30};
  album.Trailer.Kind = 1;
  album.Trailer.File = song;
  album.Trailer.AspectRatio = 1.25;
  album.Trailer.FrameRate = 30;
  album.FrameImageFile = edge;
  album.FrameEnabled = album.FrameInHeader = album.FrameInTrailer = album.BGEnabled = true;
  album.BGImageFile = head;
  album.BGColor = 0x336699;
  album.LogoTexts = "|%|1&logo|&|";
  album.LogoImages = "|%|0&" + over + "|&|9";
  album.LogoInHeader = album.LogoInTrailer = false;
  album.LogoResolution = "1280*720";
  album.DescriptionResolution = "640*480";
  album.ProfileIndex = 3;
  album.ProfileString = "MP4|H264|...";
  album.CustomWidth = 800;
  album.CustomHeight = 600;

  const QString file = dir_.filePath("image.lif");
  QStringList reports;
  QString error;
  // The picture and overlay files were made above, so nothing is reported as missing and the
  // reports stay empty.
  ASSERT_TRUE(SaveListFile(file, {r, r}, TListKind::Pictures, &album, &reports, &error))
      << error.toStdString();
  EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
  const TListReadResult back = ReadListFile(file, Context(TListKind::Pictures));
  ASSERT_TRUE(back.Ok) << back.Error.toStdString();
  EXPECT_TRUE(back.Reports.isEmpty()) << back.Reports.join('\n').toStdString();
  ASSERT_EQ(back.Items.size(), 2);
  ExpectSameStoredFields(back.Items[0], r);
  EXPECT_EQ(back.Items[0].Id, "Pictrues1");  // identifiers are handed out anew
  EXPECT_EQ(back.Items[1].Id, "Pictrues2");
  ASSERT_TRUE(back.HasAlbum);
  const TAlbumSettings& a = back.Album;
  EXPECT_EQ(a.Header.File, head);
  EXPECT_TRUE(a.Header.Enabled && a.Header.StartsMusic && a.Header.Flag9);
  EXPECT_EQ(a.Header.Duration, 4000000);
  // The header is saved with 1.5 but reads back as 1.778.
  EXPECT_EQ(a.Header.AspectRatio, 1.778);  // kept only for a video clip
  // The album never set an offset. The read gives minus the header's 4000000 duration: -4000000.
  EXPECT_EQ(a.MusicStartOffset, -4000000);
  EXPECT_EQ(a.Trailer.Kind, 1);
  EXPECT_EQ(a.Trailer.AspectRatio, 1.25);
  EXPECT_EQ(a.Trailer.FrameRate, 30);
  EXPECT_EQ(a.FrameImageFile, edge);
  EXPECT_TRUE(a.FrameEnabled && a.FrameInHeader && a.FrameInTrailer && a.BGEnabled);
  EXPECT_EQ(a.BGColor, 0x336699u);
  EXPECT_EQ(a.LogoImages, album.LogoImages);
  EXPECT_FALSE(a.LogoInHeader || a.LogoInTrailer);
  EXPECT_EQ(a.LogoResolution, "1280*720");
  EXPECT_EQ(a.DescriptionResolution, "640*480");
  EXPECT_EQ(a.ProfileIndex, 3);
  EXPECT_EQ(a.ProfileString, album.ProfileString);
  EXPECT_EQ(a.CustomWidth, 800);
  EXPECT_EQ(a.CustomHeight, 600);

  // The music list keeps LrcFrameWidth always and never carries album values.
  TMyRec m = NewMusicRec(song, "Musics3");
  m.LrcFrameWidth = "720";
  m.TransitionID = 1;  // what music items read for the values they do not keep
  m.Volume = 100;
  m.Volume0 = 50;
  m.AspectRatio = 16.0 / 9.0;
  m.MusicDuration = 180000000;
  ASSERT_TRUE(SaveListFile(dir_.filePath("music.lif"), {m}, TListKind::Music, &album, nullptr, &error));
  nv::IniFile ini(dir_.filePath("music.lif"));
  EXPECT_FALSE(ini.SectionExists("Header"));
  // Section "0" key "54" holds the music item's own "720", not the "1280" from the output width.
  EXPECT_EQ(ini.ReadString("0", "54"), "720");
  const TListReadResult music = ReadListFile(dir_.filePath("music.lif"), Context(TListKind::Music));
  ASSERT_EQ(music.Items.size(), 1);
  ExpectSameStoredFields(music.Items[0], m);
  EXPECT_EQ(music.Items[0].Id, "Musics1");
  // Music items read back as the vtButton value type.
  EXPECT_EQ(music.Items[0].ValueType, TMyValueType::vtButton);
}

// Every value below is one the writer leaves out and the reader supplies, so the record must
// survive the round trip unchanged.
TEST_F(QuillListFile, DefaultsAreNotWrittenAndReadBack) {
  // A slide holding the values a list file leaves out.
  TMyRec r = NewSlideRec(Make("a.jpg"), "Pictrues1");
  r.TransitionID = 1;
  r.Volume = 100;
  r.Volume0 = 50;
  r.AspectRatio = 16.0 / 9.0;
  r.LrcFrameWidth = "1280";  // what a picture item reads: the output width
  const QByteArray bytes = ListFileBytes({r}, TListKind::Pictures, nullptr, nullptr);
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  nv::IniFile ini;
  ini.LoadFromBytes(bytes);
  // The version section comes first, before any item.
  EXPECT_EQ(ini.Sections().first(), "Ver");
  EXPECT_EQ(ini.ReadString("Ver", "v"), "201");
  // These keys are left out because this record holds their default values.
  for (const char* key : {"7", "8", "9", "36", "51", "54", "61", "62", "63"})
    EXPECT_FALSE(ini.ValueExists("0", key)) << key;
  // These keys are written even for a default slide.
  for (const char* key : {"3", "5", "6", "10", "11"}) EXPECT_TRUE(ini.ValueExists("0", key)) << key;
  const TListReadResult back = ReadListBytes(bytes, Folder(), Context(TListKind::Pictures));
  ASSERT_EQ(back.Items.size(), 1);
  ExpectSameStoredFields(back.Items[0], r);
}

// The delay keys show the seconds rule: item 0's 7=5 reads as 5000000 and its 8=1 as 1000000. Item
// 2's 7=2500000 is kept as written.
TEST_F(QuillListFile, ReadsAListWrittenTheWindowsWay) {
  // Backslash paths, UTF-16 LE with BOM, CR LF, no version section, delays
  // in seconds, a gap where an item was skipped, a drive path that names no
  // local file, and a ".ksc" lyric that a list item may not name.
  const QString a = Make("a.JPG"), b = Make("b.png"), ksc = Make("b.ksc");
  // Turns the local test paths into backslash paths, as the Windows programs wrote them.
  auto win = [](QString p) { return p.replace('/', '\\'); };
  const QString text = "[0]\r\n3=Pictrues4\r\n5=" + win(a) + "\r\n7=5\r\n8=1\r\n9=0\r\n" +
                       "[1]\r\n3=Pictrues5\r\n5=C:\\Pics\\gone.jpg\r\n" +
                       "[2]\r\n3=Pictrues6\r\n5=" + win(b) + "\r\n15=" + win(ksc) + "\r\n7=2500000\r\n" +
                       "[Header]\r\n0=1\r\n2=D:\\clip.jpg\r\n";
  const TListReadResult r = ReadListBytes(WindowsBytes(text), Folder(), Context(TListKind::Pictures));
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  // Section [1] names a file that does not exist, so it is dropped. Sections [0] and [2] remain as
  // items 0 and 1.
  ASSERT_EQ(r.Items.size(), 2);
  EXPECT_EQ(r.Items[0].OriginalImageFileName, a);
  EXPECT_EQ(r.Items[0].PictureDelay, 5000000);
  EXPECT_EQ(r.Items[0].TransitionDelay, 1000000);
  EXPECT_EQ(r.Items[0].TransitionID, 1);
  EXPECT_EQ(r.Items[1].OriginalImageFileName, b);
  EXPECT_EQ(r.Items[1].PictureDelay, 2500000);
  EXPECT_TRUE(r.Items[1].LrcFileName.isEmpty());
  // The missing slide and the missing header clip are reported, the clip is off.
  ASSERT_EQ(r.Reports.size(), 2);
  // Reported paths use forward slashes, though the file had backslashes.
  EXPECT_TRUE(r.Reports[0].contains("C:/Pics/gone.jpg"));
  EXPECT_TRUE(r.Reports[1].contains("D:/clip.jpg"));
  EXPECT_FALSE(r.Album.Header.Enabled);
  // Without a readable clip, the header keeps the duration of 5 that the reader starts with. The
  // music list test below reads the same 5.
  EXPECT_EQ(r.Album.Header.Duration, 5);
}

// The input here is plain UTF-8 with LF line ends. A delay of 8999999999999999 is cut to one day
// (86400000000), -7000000 becomes 0, and the largest 64-bit value in key 12 also becomes one day.
TEST_F(QuillListFile, LengthsOfADamagedListStayWithinADay) {
  const QString a = Make("a.jpg");
  const QByteArray text =
      "[0]\n3=Pictrues1\n5=" + a.toUtf8() + "\n7=8999999999999999\n8=-7000000\n12=9223372036854775807\n";
  const TListReadResult r = ReadListBytes(text, Folder(), Context(TListKind::Pictures));
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  ASSERT_EQ(r.Items.size(), 1);
  const int64_t day = INT64_C(86400000000);
  EXPECT_EQ(r.Items[0].PictureDelay, day);
  EXPECT_EQ(r.Items[0].TransitionDelay, 0);
  EXPECT_EQ(r.Items[0].MusicDuration, day);
}

// In each case the whole read fails, not just one item. Only the newer version sets
// RefusedVersion.
TEST_F(QuillListFile, RefusedAndUnreadableFilesAddNothing) {
  const QString a = Make("a.jpg");
  struct Case {
    const char* what;
    QByteArray bytes;
    bool refusedVersion;
  };
  const QByteArray item = "[0]\n3=Pictrues1\n5=" + a.toUtf8() + "\n";
  // The video slide case shows that one video item in a picture list refuses the list, even with a
  // valid picture item after it.
  const Case cases[] = {
      {"newer version", "[Ver]\nv=202\n" + item, true},
      {"binary junk", QByteArray("\x00\x01\xFE\x7F garbage\x00\x9C", 14), false},
      {"empty file", "", false},
      {"another INI file", "[Settings]\nLanguage=1\n", false},
      {"video slide", "[0]\n3=Pictrues1\n5=" + Make("clip.mp4").toUtf8() + "\n" + item, false},
  };
  for (const Case& c : cases) {
    const TListReadResult r = ReadListBytes(c.bytes, Folder(), Context(TListKind::Pictures));
    EXPECT_FALSE(r.Ok) << c.what;
    EXPECT_FALSE(r.Error.isEmpty()) << c.what;
    EXPECT_TRUE(r.Items.isEmpty()) << c.what;
    EXPECT_EQ(r.RefusedVersion, c.refusedVersion) << c.what;
  }
  // Version 201 itself is accepted, so the refusal above is for versions newer than 201.
  EXPECT_TRUE(ReadListBytes("[Ver]\nv=201\n" + item, Folder(), Context(TListKind::Pictures)).Ok);

  const TListReadResult missing = ReadListFile(dir_.filePath("none.lif"), Context(TListKind::Music));
  EXPECT_FALSE(missing.Ok);
  // An unreadable file's error message contains its name.
  EXPECT_TRUE(missing.Error.contains("none.lif"));
}

// Load mode 1 reads a packaged list. The relative name "a.jpg" and overlays marked |Z:| resolve
// against the list's folder. A "../" path and an absolute path are both refused, even though both
// point at the same a.jpg.
TEST_F(QuillListFile, PackagedListsOnlyNameFilesOfTheirOwnFolder) {
  const QString over = Make("over.png");
  Make("a.jpg");
  const QByteArray text =
      "[0]\n3=Pictrues1\n5=a.jpg\n41=|%|1&|Z:|over.png|&|1|%|1&|Z:|gone.png|&|2\n"
      "[1]\n3=Pictrues2\n5=../a.jpg\n"
      "[2]\n3=Pictrues3\n5=" +
      Folder().toUtf8() + "a.jpg\n";
  const TListReadResult r = ReadListBytes(text, Folder(), Context(TListKind::Pictures, 1));
  ASSERT_TRUE(r.Ok);
  ASSERT_EQ(r.Items.size(), 1);
  EXPECT_EQ(r.Items[0].OriginalImageFileName, Folder() + "a.jpg");
  // The overlay naming gone.png is dropped together with its values after "|&|". The one naming
  // over.png is resolved to the full path.
  EXPECT_EQ(r.Items[0].AddImages, "|%|1&" + over + "|&|1");
  // Three reports: the missing overlay, the "../" item and the absolute-path item.
  ASSERT_EQ(r.Reports.size(), 3) << r.Reports.join('\n').toStdString();
  EXPECT_TRUE(r.Reports[0].contains("gone.png"));
  EXPECT_TRUE(r.Reports[1].contains("../a.jpg"));
}

TEST_F(QuillListFile, MusicListsNeverChangeTheAlbum) {
  const QByteArray text = "[0]\n3=Musics1\n5=" + Make("s.mp3").toUtf8() + "\n[Header]\n0=1\n7=9000000\n";
  TListReadContext cx = Context(TListKind::Music);
  cx.Album.BGColor = 42;
  const TListReadResult r = ReadListBytes(text, Folder(), cx);
  ASSERT_EQ(r.Items.size(), 1);
  EXPECT_EQ(r.Items[0].LrcFrameWidth, "1280");
  EXPECT_FALSE(r.HasAlbum);
  EXPECT_EQ(r.Album.Header.Duration, 5);
  EXPECT_EQ(r.Album.BGColor, 42u);
}

// Twenty items make a list larger than the size limit allows. FileSizeLimit holds only inside this
// block.
TEST_F(QuillListFile, SavingKeepsTheOldFileWhenItCannotWrite) {
  const QString file = Make("lastimage.lif", "[Ver]\r\nv=201\r\nold list\r\n");
  const QByteArray before = ReadAll(file);
  TRecList items;
  for (int i = 0; i < 20; ++i) items.append(NewSlideRec(Make(QString("p%1.jpg").arg(i)), "Pictrues1"));
  QString error;
  {
    FileSizeLimit limit;
    ASSERT_TRUE(limit.Active());
    EXPECT_FALSE(SaveListFile(file, items, TListKind::Pictures, nullptr, nullptr, &error));
  }
  EXPECT_FALSE(error.isEmpty());
  // After a failed save, the old file is still there byte for byte.
  EXPECT_EQ(ReadAll(file), before);
  // An empty list writes nothing and leaves the old list alone.
  EXPECT_TRUE(SaveListFile(file, {}, TListKind::Pictures, nullptr, nullptr, &error));
  EXPECT_EQ(ReadAll(file), before);
  // A slide whose picture is gone is reported and left out, its index a gap.
  items[1].OriginalImageFileName = dir_.filePath("gone.jpg");
  QStringList reports;
  // The save succeeds. The missing picture is reported and its section "1" is not written, so 19
  // of the 20 items read back.
  ASSERT_TRUE(SaveListFile(file, items, TListKind::Pictures, nullptr, &reports, &error));
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].contains("gone.jpg"));
  nv::IniFile ini(file);
  EXPECT_TRUE(ini.SectionExists("0"));
  EXPECT_FALSE(ini.SectionExists("1"));
  EXPECT_EQ(ReadListFile(file, Context(TListKind::Pictures)).Items.size(), 19);
}

// The last argument 1 makes SaveListFile copy each named file into the list's folder and store
// only its name.
TEST_F(QuillListFile, CompleteListsCopyMediaOnceUnderUniqueNames) {
  QDir(dir_.path()).mkpath("src/other");
  QDir(dir_.path()).mkpath("pkg");
  const QString pic = Make("src/photo.jpg", "one"), same = Make("src/other/photo.jpg", "two");
  const QString over = Make("src/over.png", "ov");
  const QString longName = Make("src/a picture with a very long file name.jpg", "long");
  // A file of the same name already in the package with other bytes.
  Make("pkg/over.png", "different");
  TMyRec a = NewSlideRec(pic, "Pictrues1");
  a.AddImages = "|%|1&" + over + "|&|1|%|1&" + dir_.filePath("src/gone.png") + "|&|2";
  TMyRec b = NewSlideRec(pic, "Pictrues2");  // the same picture again: copied once
  TMyRec c = NewSlideRec(same, "Pictrues3");  // same name, other bytes
  TMyRec d = NewSlideRec(longName, "Pictrues4");
  TMyRec e = NewSlideRec(longName, "Pictrues5");  // its shortened copy is found again
  const QString file = dir_.filePath("pkg/image.lif");
  QStringList reports;
  QString error;
  ASSERT_TRUE(SaveListFile(file, {a, b, c, d, e}, TListKind::Pictures, nullptr, &reports, &error, 1))
      << error.toStdString();
  ASSERT_EQ(reports.size(), 1);  // the missing overlay picture
  nv::IniFile ini(file);
  EXPECT_EQ(ini.ReadString("0", "5"), "photo.jpg");
  // Key "6" holds the |Z:| mark, the same mark that packaged overlay entries carry.
  EXPECT_EQ(ini.ReadString("0", "6"), "|Z:|");
  EXPECT_EQ(ini.ReadString("0", "41"), "|%|1&|Z:|over_1.png|&|1");
  // Slide b names the same file as slide a, so both store photo.jpg and only one copy is made.
  EXPECT_EQ(ini.ReadString("1", "5"), "photo.jpg");
  // other/photo.jpg has different bytes from photo.jpg, so its copy becomes photo_1.jpg.
  EXPECT_EQ(ini.ReadString("2", "5"), "photo_1.jpg");
  const QString stored = ini.ReadString("3", "5");
  // The long name is shortened to at most 31 characters and keeps its extension. Slide e names the
  // same file and finds that copy again instead of making another.
  EXPECT_LE(stored.size(), 31);
  EXPECT_TRUE(stored.endsWith(".jpg"));
  EXPECT_EQ(ini.ReadString("4", "5"), stored);
  EXPECT_EQ(ReadAll(dir_.filePath("pkg/photo_1.jpg")), "two");
  // The existing package file is left as it was; the new overlay went to over_1.png.
  EXPECT_EQ(ReadAll(dir_.filePath("pkg/over.png")), "different");

  // Reading back in load mode 1 turns the stored names into paths under pkg.
  const TListReadResult back = ReadListFile(file, Context(TListKind::Pictures, 1));
  ASSERT_TRUE(back.Ok);
  ASSERT_EQ(back.Items.size(), 5);
  EXPECT_EQ(back.Items[2].OriginalImageFileName, dir_.filePath("pkg/photo_1.jpg"));
  EXPECT_EQ(back.Items[0].AddImages, "|%|1&" + dir_.filePath("pkg/over_1.png") + "|&|1");
  EXPECT_EQ(ReadAll(back.Items[3].OriginalImageFileName), "long");
}

TEST(QuillPackageCopy, SameFileContentAndUniqueNames) {
  QTemporaryDir dir;
  auto make = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  const QString a = make("a.bin", "abcdefg"), b = make("b.bin", "abcdefg");
  const QString c = make("c.bin", "abcdefX"), e1 = make("e1", ""), e2 = make("e2", "");
  // With a third argument of 3, the 7 bytes are compared in blocks of 3, 3 and 1.
  EXPECT_TRUE(SameFileContent(a, b, 3));  // several blocks, the last one short
  EXPECT_FALSE(SameFileContent(a, c, 3));
  EXPECT_FALSE(SameFileContent(a, make("d.bin", "abc"), 0));
  // Two empty files never count as the same content.
  EXPECT_FALSE(SameFileContent(e1, e2, 0));  // two empty files differ
  EXPECT_FALSE(SameFileContent(a, dir.filePath("none"), 0));
  EXPECT_EQ(GetUniqueCopyName(a, dir.filePath("free.bin")), dir.filePath("free.bin"));
  EXPECT_EQ(GetUniqueCopyName(a, b), a);
  make("c_1.bin", "taken");
  // c.bin exists with other content and c_1.bin is taken, so the next free name is c_2.bin.
  EXPECT_EQ(GetUniqueCopyName(a, c), dir.filePath("c_2.bin"));
}

// The font is the third value after "|&|". Names missing from the newline-separated InstalledFonts
// list become Tahoma in AddTexts and in the header texts. VideoAddTexts, which here holds only an
// installed font, stays as it is, and the watermark texts are not checked at all.
TEST_F(QuillListFile, TextOverlaysWithUninstalledFontsGetTahoma) {
  const QString kept = "|%|1&a&b|&|10&20&DejaVu Sans&30&0&255&255&0&0";
  const QString lost = "|%|0&x|&|-5&7&Nowhere Font&12&1&0&0&1&1&80";
  const QString fixed = "|%|0&x|&|-5&7&Tahoma&12&1&0&0&1&1&80";
  const QByteArray text = "[0]\n3=Pictrues1\n5=" + Make("a.jpg").toUtf8() + "\n40=" + (kept + lost).toUtf8() +
                          "\n57=" + kept.toUtf8() + "\n[Header]\n3=" + lost.toUtf8() +
                          "\n[Logo]\n11=" + lost.toUtf8() + "\n";
  TListReadContext cx = Context(TListKind::Pictures);
  cx.InstalledFonts = "DejaVu Sans\nDejaVu Serif\nTahoma";
  const TListReadResult r = ReadListBytes(text, Folder(), cx);
  ASSERT_EQ(r.Items.size(), 1);
  // MissingFonts is set because at least one font was replaced.
  EXPECT_TRUE(r.MissingFonts);
  EXPECT_EQ(r.Items[0].AddTexts, kept + fixed);
  EXPECT_EQ(r.Items[0].VideoAddTexts, kept);
  EXPECT_EQ(r.Album.Header.Texts, fixed);
  EXPECT_EQ(r.Album.LogoTexts, lost);  // the watermark is taken as it is
  // Without a font list nothing is replaced.
  const TListReadResult plain = ReadListBytes(text, Folder(), Context(TListKind::Pictures));
  EXPECT_FALSE(plain.MissingFonts);
  EXPECT_EQ(plain.Items[0].AddTexts, kept + lost);
}
