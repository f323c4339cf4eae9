// Project documents without a window: what is saved comes back, a complete
// document carries its media, hostile or damaged documents are refused without
// touching anything, a failed save keeps the old document, and the autosave.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "Quill/core/Languages.h"
#include "Quill/document/AutoSave.h"
#include "Quill/document/Document.h"
#include "Quill/document/DocumentFiles.h"
#include "platform/storage/compound.h"
#include "tests/common/write_faults.h"
#include "tests/storage/olefile_tool.h"

using namespace quill;

namespace {

// Fixture giving every test its own temporary directory, which holds the media, the documents and
// the work folders. It also holds the two ID counters that each open shares between its picture
// and music lists.
class QuillDocument : public ::testing::Test {
 protected:
  // Writes the bytes to a file under the temporary directory, creating its parent folders first,
  // and returns the full path. The default bytes are enough wherever only the file's existence
  // matters.
  QString Make(const QString& relative, const QByteArray& bytes = "media") {
    const QString path = dir_.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Returns an empty array when the file cannot be opened, so a comparison with expected content
  // fails rather than stopping the test.
  static QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Both folders lie under work/. Saves receive Pack as their packing folder and opens receive
  // UnpackRoot as the root for unpacked complete documents. Several tests check that these folders
  // are left empty.
  QString Pack() const { return dir_.filePath("work/NVTmp2"); }
  QString UnpackRoot() const { return dir_.filePath("work/NVTmp1"); }

  // Fills one open request and runs it. freeBytes goes into the request unchanged. Tests that must
  // not be stopped by the room check pass 1 TiB, and the room tests pass a few MiB.
  TDocumentOpenResult Open(const QString& path, int64_t freeBytes = -1) {
    TDocumentOpenRequest rq;
    rq.Path = path;
    rq.UnpackRoot = UnpackRoot();
    rq.FreeBytes = freeBytes;
    // Both lists point at the same two counters, so picture and music IDs come from one pair of
    // sequences.
    rq.Pictures.PictureIds = rq.Music.PictureIds = &pictures_;
    rq.Pictures.MusicIds = rq.Music.MusicIds = &music_;
    // Only the latest progress value is kept. Tests read it afterwards to see whether reading
    // started at all.
    rq.Progress = [this](int64_t n) { unpacked_ = n; };
    return OpenProjectDocument(rq);
  }

  // Two slides, one song with lyrics, and every album value set.
  TDocumentContent FullContent() {
    // Each media file gets distinct short content, so ReadAll can tell which unpacked file a path
    // leads to.
    const QString pic = Make("media/slide one.jpg", "jpeg bytes"), pic2 = Make("media/b.png", "png bytes");
    const QString over = Make("media/over.png", "overlay"), edge = Make("media/edge.png", "edge");
    const QString song = Make("media/song.mp3", "mp3 bytes"), lrc = Make("media/song.lrc", "[00:01]la");
    const QString head = Make("media/head.jpg", "head"), tail = Make("media/tail.mp4", "tail");
    TDocumentContent c;
    TMyRec a = NewSlideRec(pic, "Pictrues1");
    a.Text = "第一张";
    a.PictureDelay = 4500000;
    a.TransitionID = 88;
    // AddImages embeds a full media path inside its string. A complete document therefore has to
    // rewrite paths within strings as well as plain file fields.
    a.AddImages = "|%|1&" + over + "|&|1|2|3|4";
    a.AddEdgeImage = edge;
    TMyRec b = NewSlideRec(pic2, "Pictrues2");
    b.TransitionDelay = 1500000;
    c.Pictures = {a, b};
    TMyRec m = NewMusicRec(song, "Musics1");
    m.LrcFileName = lrc;
    m.LrcFrameWidth = "720";
    m.MusicDuration = 180000000;
    c.Music = {m};
    TAlbumSettings& al = c.Album;
    // The trailer differs from the header in every value but the first, so a header and trailer
    // read back swapped fail the comparison.
    al.Header = {true, 0, head, "|%|1&T|&|", "|%|1&" + over + "|&|5", edge, 4000000, true, true, 1.778, 25};
    al.Trailer = {true, 1, tail, "", "", "", 7000000, false, false, 1.25, 30};
    // A negative offset checks that signed values survive the round trip.
    al.MusicStartOffset = -4000000;
    al.FrameImageFile = edge;
    al.FrameEnabled = al.FrameInHeader = al.FrameInTrailer = al.BGEnabled = true;
    al.BGImageFile = head;
    al.BGColor = 0x336699;
    al.LogoTexts = "|%|1&logo|&|";
    al.LogoImages = "|%|0&" + over + "|&|9";
    al.LogoInHeader = al.LogoInTrailer = false;
    al.LogoResolution = "1280*720";
    al.DescriptionResolution = "640*480";
    al.ProfileIndex = 3;
    al.ProfileString = "MP4|H264";
    al.CustomWidth = 800;
    al.CustomHeight = 600;
    return c;
  }

  QTemporaryDir dir_;
  TIdCounter pictures_{kPictureIdPrefix}, music_{kMusicIdPrefix};
  int64_t unpacked_ = 0;
};

// Compares each clip field with its own expectation. A failure message names the clip and the
// field, for example "Header.Duration".
void ExpectSameClip(const TAlbumClip& a, const TAlbumClip& b, const char* which) {
#define SAME(f) EXPECT_EQ(a.f, b.f) << which << "." #f
  SAME(Enabled);
  SAME(Kind);
  SAME(File);
  SAME(Texts);
  SAME(Images);
  SAME(EdgeImage);
  SAME(Duration);
  SAME(StartsMusic);
  SAME(Flag9);
  SAME(AspectRatio);
  SAME(FrameRate);
#undef SAME
}

// Every album value, compared one by one so a failure names it.
void ExpectSameAlbum(const TAlbumSettings& a, const TAlbumSettings& b) {
  ExpectSameClip(a.Header, b.Header, "Header");
  ExpectSameClip(a.Trailer, b.Trailer, "Trailer");
// This second SAME names only the album field, since these fields are not part of any clip.
#define SAME(f) EXPECT_EQ(a.f, b.f) << #f
  SAME(MusicStartOffset);
  SAME(FrameImageFile);
  SAME(FrameEnabled);
  SAME(FrameInHeader);
  SAME(FrameInTrailer);
  SAME(BGImageFile);
  SAME(BGEnabled);
  SAME(BGColor);
  SAME(LogoTexts);
  SAME(LogoImages);
  SAME(LogoInHeader);
  SAME(LogoInTrailer);
  SAME(LogoResolution);
  SAME(DescriptionResolution);
  SAME(ProfileIndex);
  SAME(ProfileString);
  SAME(CustomWidth);
  SAME(CustomHeight);
#undef SAME
}

}  // namespace

// Empty content must still save as a compound file, and that file must have no entries. Opening it
// succeeds with neither list, and nothing is left in the packing folder.
TEST_F(QuillDocument, EmptyDocumentHasNoStreamsAndOpensEmpty) {
  const QString doc = dir_.filePath("empty.pad");
  const TDocumentSaveResult saved = SaveProjectDocument({}, doc, false, Pack());
  ASSERT_TRUE(saved.Ok) << saved.Error.toStdString();
  QString error;
  auto r = nv::storage::CompoundReader::Open(doc, &error);
  ASSERT_TRUE(r) << error.toStdString();
  EXPECT_TRUE(r->Entries().isEmpty());
  const TDocumentOpenResult open = Open(doc);
  ASSERT_TRUE(open.Ok) << open.Error.toStdString();
  EXPECT_FALSE(open.HasPictures || open.HasMusic);
  EXPECT_TRUE(QDir(Pack()).entryList(QDir::Files).isEmpty());
}

// Saves with the complete flag off, so only the lists go into the document and the media stay
// where they are.
TEST_F(QuillDocument, SettingsDocumentKeepsBothListsAndEveryAlbumValue) {
  const TDocumentContent c = FullContent();
  const QString doc = dir_.filePath("docs/My Video Album.pad");
  const TDocumentSaveResult saved = SaveProjectDocument(c, doc, false, Pack());
  ASSERT_TRUE(saved.Ok) << saved.Error.toStdString();
  EXPECT_TRUE(saved.Reports.isEmpty()) << saved.Reports.join('\n').toStdString();

  // olefile sees the two list streams and nothing else.
  QByteArray json;
  // The tool prints a JSON array with one object per directory entry. Names are sorted so that the
  // directory's own order does not matter.
  ASSERT_TRUE(nv::test::RunCfbTool({"dump", doc}, &json)) << json.toStdString();
  QStringList names;
  for (const auto& v : QJsonDocument::fromJson(json).array()) names << v.toObject()["name"].toString();
  names.sort();
  EXPECT_EQ(names, QStringList({"image.lif", "music.lif"}));

  const TDocumentOpenResult open = Open(doc);
  ASSERT_TRUE(open.Ok) << open.Error.toStdString();
  EXPECT_TRUE(open.UnpackFolder.isEmpty()) << "a settings document needs no unpacked files";
  ASSERT_TRUE(open.HasPictures && open.HasMusic);
  ASSERT_EQ(open.Pictures.Items.size(), 2);
  EXPECT_EQ(open.Pictures.Items[0].OriginalImageFileName, c.Pictures[0].OriginalImageFileName);
  EXPECT_EQ(open.Pictures.Items[0].Text, c.Pictures[0].Text);
  EXPECT_EQ(open.Pictures.Items[0].AddImages, c.Pictures[0].AddImages);
  EXPECT_EQ(open.Pictures.Items[1].TransitionDelay, 1500000);
  ASSERT_EQ(open.Music.Items.size(), 1);
  EXPECT_EQ(open.Music.Items[0].LrcFileName, c.Music[0].LrcFileName);
  ASSERT_TRUE(open.Pictures.HasAlbum);
  ExpectSameAlbum(open.Pictures.Album, c.Album);
  // Progress is reported while the list streams are read, even though nothing is unpacked.
  EXPECT_GT(unpacked_, 0);
}

// Saves with the complete flag on, then deletes every original media file. The open has to take
// each file from the document, and every path in the records and album strings must lead into the
// new unpack folder.
TEST_F(QuillDocument, CompleteDocumentOpensWhereTheMediaAreGone) {
  const TDocumentContent c = FullContent();
  const QString doc = dir_.filePath("all.padx");
  const TDocumentSaveResult saved = SaveProjectDocument(c, doc, true, Pack());
  ASSERT_TRUE(saved.Ok) << saved.Error.toStdString();
  ASSERT_TRUE(QDir(dir_.filePath("media")).removeRecursively());

  const TDocumentOpenResult open = Open(doc);
  ASSERT_TRUE(open.Ok) << open.Error.toStdString();
  EXPECT_TRUE(open.Pictures.Reports.isEmpty()) << open.Pictures.Reports.join('\n').toStdString();
  ASSERT_FALSE(open.UnpackFolder.isEmpty());
  EXPECT_TRUE(open.UnpackFolder.startsWith(UnpackRoot()));
  ASSERT_EQ(open.Pictures.Items.size(), 2);
  const TMyRec& a = open.Pictures.Items[0];
  // absolutePath has no trailing slash and UnpackFolder does, so one slash is appended before
  // comparing.
  EXPECT_EQ(QFileInfo(a.OriginalImageFileName).absolutePath() + "/", open.UnpackFolder);
  EXPECT_EQ(ReadAll(a.OriginalImageFileName), "jpeg bytes");
  EXPECT_EQ(ReadAll(open.Music.Items[0].LrcFileName), "[00:01]la");
  EXPECT_TRUE(a.AddImages.contains(open.UnpackFolder)) << a.AddImages.toStdString();
  const TAlbumSettings& al = open.Pictures.Album;
  EXPECT_EQ(ReadAll(al.Header.File), "head");
  EXPECT_EQ(ReadAll(al.Trailer.File), "tail");
  EXPECT_TRUE(al.BGEnabled);
  EXPECT_TRUE(al.LogoImages.contains(open.UnpackFolder));

  // The next document gets a folder of its own; the first one's goes only
  // when the caller says so.
  const TDocumentOpenResult again = Open(doc);
  ASSERT_TRUE(again.Ok);
  EXPECT_NE(again.UnpackFolder, open.UnpackFolder);
  // Removing the first open's folder must leave the second open's files in place.
  RemoveUnpackFolder(open.UnpackFolder);
  EXPECT_FALSE(QFileInfo::exists(open.UnpackFolder));
  EXPECT_TRUE(QFileInfo::exists(again.Music.Items[0].OriginalImageFileName));
  // The unpack root must be unreadable by group and others.
  EXPECT_EQ(QFileInfo(UnpackRoot()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST_F(QuillDocument, StreamNamesThatAreNoPlainFileNamesRefuseTheDocument) {
  // The smallest valid list file, a version section only, reused as the content of every stream.
  const QString list = Make("src/list", "[Ver]\r\nv=201\r\n");
  // A path outside the unpack root. An escaping stream name would be the thing that creates it.
  const QString outside = dir_.filePath("work/evil");
  // Each bad name sits beside a valid image.lif: a parent reference, a path separator, a
  // 40-character name, a control character, a bare "..", and backslash separators.
  for (const QString& name : {QString("../evil"), QString("a/evil"), QString(40, u'x'), QString("bell\x07"),
                              QString(".."), QString("x\\..\\evil")}) {
    const QString doc = dir_.filePath("bad.pad");
    QByteArray out;
    ASSERT_TRUE(nv::test::RunCfbTool({"write", doc, "image.lif=" + list, name + "=" + list}, &out))
        << out.toStdString();
    const TDocumentOpenResult open = Open(doc);
    EXPECT_FALSE(open.Ok) << name.toStdString();
    EXPECT_FALSE(open.Error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(outside));
    // Nothing of the refused document stays behind.
    EXPECT_TRUE(QDir(UnpackRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  }
}

// A document is a file users send each other: one whose directory would take
// the compound-file library past its stack (55,000 chained siblings, as many
// storages each in the one before) or round a loop is called damaged before
// the library reads it, whichever kind of document it is.
TEST_F(QuillDocument, DocumentsWithHostileDirectoriesAreCalledDamaged) {
  // The tool's "tree" command builds each directory shape with the given count of entries. Each
  // shape is copied to .pad so that both kinds of document are tried.
  const QPair<QString, QString> shapes[] = {{"chain", "55000"}, {"nest", "55000"}, {"loop", "5"}};
  for (const auto& [shape, count] : shapes) {
    const QString padx = dir_.filePath(shape + ".padx"), pad = dir_.filePath(shape + ".pad");
    QByteArray out;
    ASSERT_TRUE(nv::test::RunCfbTool({"tree", padx, shape, count}, &out)) << out.constData();
    ASSERT_TRUE(QFile::copy(padx, pad));
    for (const QString& doc : {padx, pad}) {
      // With 1 TiB free the room check cannot be what refuses the document.
      const TDocumentOpenResult open = Open(doc, int64_t(1) << 40);
      EXPECT_FALSE(open.Ok) << qPrintable(doc);
      // The user-facing text is the damaged message for this exact path. The cause is written only
      // to the log line.
      EXPECT_EQ(open.Error, lang::Messages_DocumentDamaged.arg(doc));
      EXPECT_TRUE(open.LogLine.contains("damaged")) << open.LogLine.toStdString();
      EXPECT_TRUE(QDir(UnpackRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
  }
}

// Documents our writer saved, each damaged below a sound directory: a chain
// of sectors that loops back before its stream ends (in the allocation table,
// in the mini stream's table, or the mini stream's own chain), a stream size
// larger than its chain holds, than the whole file (the library left such a
// stream out without a word) or 1 TB (the library reads the low half: an
// empty stream), and a list stream of no bytes. The user hears that the
// document they opened is damaged, the cause goes to the log, nothing stays
// in the work folder, and the autosave's reader passes such a document by.
TEST_F(QuillDocument, DocumentsWithDamagedStreamsAreCalledDamaged) {
  const TDocumentContent c = FullContent();
  Make("media/slide one.jpg", QByteArray(20000, 'j'));  // a stream of big blocks
  const QString padx = dir_.filePath("sound.padx"), pad = dir_.filePath("sound.pad");
  ASSERT_TRUE(SaveProjectDocument(c, padx, true, Pack()).Ok);
  ASSERT_TRUE(SaveProjectDocument(c, pad, false, Pack()).Ok);
  // 2^40 bytes, 1099511627776, passed as text to the tool's size case.
  const QString tb = QString::number(int64_t(1) << 40);
  // Each case is the source document, the kind of damage and the entry it applies to, plus a size
  // where needed. 24000 exceeds what the chain of the 20000-byte picture holds. 4000 keeps
  // music.lif below the mini stream cutoff. 400000 exceeds the whole file. "0" empties the picture
  // list.
  const QStringList cases[] = {
      {padx, "fatloop", "slide one.jpg"},
      {padx, "fatloop", "Root Entry"},
      {padx, "miniloop", "music.lif"},
      {pad, "miniloop", "image.lif"},
      {padx, "size", "slide one.jpg", "24000"},
      {pad, "size", "music.lif", "4000"},
      {padx, "size", "slide one.jpg", "400000"},
      {padx, "size", "slide one.jpg", tb},
      {pad, "size", "image.lif", tb},
      {pad, "size", "image.lif", "0"},
  };
  // last is the autosave document's path. Every damaged document is also put there, so the
  // autosave reader is tried on it.
  const QString data = dir_.filePath("data"), last = TAutoSaveList::DocumentPath(data);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(last).absolutePath()));
  for (const QStringList& k : cases) {
    SCOPED_TRACE(k.join(' ').toStdString());
    // The damaged copy keeps its source's suffix, so each kind of document is opened as itself.
    const QString doc = dir_.filePath("damaged." + QFileInfo(k[0]).suffix());
    QByteArray out;
    ASSERT_TRUE(nv::test::RunCfbTool(QStringList{"damage", k[0], doc} + k.mid(1), &out)) << out.constData();
    const TDocumentOpenResult open = Open(doc);
    EXPECT_FALSE(open.Ok);
    EXPECT_FALSE(open.NoRoom);
    EXPECT_EQ(open.Error, lang::Messages_DocumentDamaged.arg(doc)) << open.Error.toStdString();
    EXPECT_FALSE(open.LogLine.isEmpty());
    EXPECT_TRUE(
        QDir(UnpackRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    QFile::remove(last);
    ASSERT_TRUE(QFile::copy(doc, last));
    // An empty result means the autosave reader did not take the damaged document.
    EXPECT_EQ(TAutoSaveList::TakeOverWorkFolder(data, "quillet"), QString());
    QFile::remove(doc);
  }
}

// A work file that refuses a write, as on a full disk, is no damage of the
// document: the message names the work file and its cause.
TEST_F(QuillDocument, UnpackingOntoAFullDiskNamesTheWorkFile) {
  const TDocumentContent c = FullContent();
  Make("media/slide one.jpg", QByteArray(20000, 'j'));
  const QString doc = dir_.filePath("all.padx");
  ASSERT_TRUE(SaveProjectDocument(c, doc, true, Pack()).Ok);
  TDocumentOpenResult open;
  {
    // While limit is in scope, any write past 4096 bytes fails with EFBIG, which the expected
    // message quotes. The 20000-byte picture crosses the limit. The scope closes before the
    // assertions run.
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Active());
    open = Open(doc, int64_t(1) << 40);
  }
  EXPECT_FALSE(open.Ok);
  // Pulls the unpack folder's path out of the error text. The pattern is the unpack root, a slash,
  // the folder prefix, then any characters up to the next slash. captured() returns the whole
  // match.
  const QString folder =
      QRegularExpression(QRegularExpression::escape(UnpackRoot() + "/") + kUnpackFolderPrefix + "[^/]+/")
          .match(open.Error)
          .captured();
  ASSERT_FALSE(folder.isEmpty()) << open.Error.toStdString();
  EXPECT_EQ(open.Error, lang::Messages_CannotWriteWhy.arg(folder + "slide one.jpg", std::strerror(EFBIG)))
      << open.Error.toStdString();
  EXPECT_TRUE(QDir(UnpackRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// The list files come from SaveListFile and the external tool packs them, not the document writer.
// The reader therefore has to accept a compound file laid out by another writer.
TEST_F(QuillDocument, OlefileWrittenDocumentOpens) {
  const TDocumentContent c = FullContent();
  QString error;
  QDir().mkpath(dir_.filePath("src"));
  ASSERT_TRUE(SaveListFile(dir_.filePath("src/image.lif"), c.Pictures, TListKind::Pictures, &c.Album, nullptr,
                           &error));
  ASSERT_TRUE(
      SaveListFile(dir_.filePath("src/music.lif"), c.Music, TListKind::Music, nullptr, nullptr, &error));
  const QString doc = dir_.filePath("ole.pad");
  QByteArray out;
  ASSERT_TRUE(nv::test::RunCfbTool({"write", doc, "image.lif=" + dir_.filePath("src/image.lif"),
                                    "music.lif=" + dir_.filePath("src/music.lif")},
                                   &out))
      << out.toStdString();
  const TDocumentOpenResult open = Open(doc);
  ASSERT_TRUE(open.Ok) << open.Error.toStdString();
  EXPECT_EQ(open.Pictures.Items.size(), 2);
  EXPECT_EQ(open.Music.Items.size(), 1);
  ExpectSameAlbum(open.Pictures.Album, c.Album);
}

TEST_F(QuillDocument, DamagedListOrNewerPictureList) {
  // A version-201 music list with one record, alongside a version-202 picture list that this
  // reader is expected to refuse.
  const QString good = Make(
      "src/music.lif", "[Ver]\r\nv=201\r\n[0]\r\n3=Musics1\r\n5=" + Make("media/s.mp3").toUtf8() + "\r\n");
  const QString newer =
      Make("src/image.lif", "[Ver]\r\nv=202\r\n[0]\r\n5=" + Make("media/p.jpg").toUtf8() + "\r\n");
  // Four raw bytes that parse as no list file at all.
  const QString damaged = Make("src/damaged.lif", QByteArray("\xFF\xFE\x00\xD8", 4));
  QByteArray out;
  // A newer picture list is refused; the music list still opens.
  ASSERT_TRUE(nv::test::RunCfbTool(
      {"write", dir_.filePath("newer.pad"), "image.lif=" + newer, "music.lif=" + good}, &out));
  const TDocumentOpenResult refused = Open(dir_.filePath("newer.pad"));
  // A refused picture list still leaves the open successful. Only PicturesRefused and the empty
  // picture list report it.
  ASSERT_TRUE(refused.Ok) << refused.Error.toStdString();
  EXPECT_TRUE(refused.PicturesRefused);
  EXPECT_TRUE(refused.Pictures.Items.isEmpty());
  EXPECT_EQ(refused.Music.Items.size(), 1);
  // A list that is none fails the open as a whole: the document is damaged,
  // not the work file it was unpacked to.
  ASSERT_TRUE(nv::test::RunCfbTool(
      {"write", dir_.filePath("damaged.pad"), "image.lif=" + damaged, "music.lif=" + good}, &out));
  const TDocumentOpenResult bad = Open(dir_.filePath("damaged.pad"));
  EXPECT_FALSE(bad.Ok);
  EXPECT_EQ(bad.Error, lang::Messages_DocumentDamaged.arg(dir_.filePath("damaged.pad")));
  EXPECT_TRUE(bad.LogLine.endsWith(lang::Messages_NotAListFile)) << bad.LogLine.toStdString();
  // Not a compound file at all.
  EXPECT_FALSE(Open(Make("text.pad", "[Ver]\r\nv=201\r\n")).Ok);
  EXPECT_FALSE(Open(dir_.filePath("missing.pad")).Ok);
}

TEST_F(QuillDocument, ReadingStopsAtTheFirstSubStorage) {
  // Entries come in the directory's order: shorter names first, so "zz"
  // stands before "Sub" and "image.lif" after it.
  const QString f = Make("src/f", "[Ver]\r\nv=201\r\n");
  const QString doc = dir_.filePath("sub.padx");
  QByteArray out;
  ASSERT_TRUE(nv::test::RunCfbTool({"write", doc, "zz=" + f, "Sub/", "image.lif=" + f}, &out))
      << out.toStdString();
  // Only zz is unpacked. image.lif comes after Sub and is never read, so the document has no
  // picture list.
  const TDocumentOpenResult open = Open(doc);
  ASSERT_TRUE(open.Ok) << open.Error.toStdString();
  EXPECT_FALSE(open.HasPictures);
  EXPECT_EQ(QDir(open.UnpackFolder).entryList(QDir::Files), QStringList{"zz"});
}

TEST_F(QuillDocument, InterruptedSaveLeavesTheOldDocumentReadable) {
  TDocumentContent c = FullContent();
  const QString doc = dir_.filePath("keep.pad");
  ASSERT_TRUE(SaveProjectDocument(c, doc, false, Pack()).Ok);
  const QByteArray before = ReadAll(doc);
  // Enough slides that the document outgrows the limit while each list file
  // stays below it: the compound writer is what fails.
  for (int i = 0; i < 120; ++i) c.Pictures.append(c.Pictures[1]);
  for (int i = 0; i < 80; ++i) c.Music.append(c.Music[0]);
  QString error;
  QDir().mkpath(dir_.filePath("probe"));
  ASSERT_TRUE(SaveListFile(dir_.filePath("probe/image.lif"), c.Pictures, TListKind::Pictures, &c.Album,
                           nullptr, &error));
  ASSERT_TRUE(
      SaveListFile(dir_.filePath("probe/music.lif"), c.Music, TListKind::Music, nullptr, nullptr, &error));
  const qint64 lists = QFileInfo(dir_.filePath("probe/image.lif")).size();
  const qint64 music = QFileInfo(dir_.filePath("probe/music.lif")).size();
  TDocumentSaveResult failed;
  {
    // The limit is the larger list file plus 1 KiB. If image.lif were 30000 bytes and music.lif
    // 20000, the limit would be 31024: each list can be written, but not the document holding
    // both.
    FileSizeLimit limit(rlim_t(std::max(lists, music) + 1024));
    ASSERT_TRUE(limit.Active());
    failed = SaveProjectDocument(c, doc, false, Pack());
  }
  EXPECT_FALSE(failed.Ok);
  EXPECT_FALSE(failed.Error.isEmpty());
  // The failed save leaves the old document byte for byte as it was. No temporary file named after
  // it remains in the folder either.
  EXPECT_EQ(ReadAll(doc), before);
  const TDocumentOpenResult open = Open(doc);
  ASSERT_TRUE(open.Ok) << open.Error.toStdString();
  EXPECT_EQ(open.Pictures.Items.size(), 2);
  EXPECT_EQ(QDir(dir_.path()).entryList({".keep.pad*"}, QDir::Files | QDir::Hidden), QStringList());
}

// Worked out from the cases: the document size is truncated to whole MiB, the free space is
// rounded to the nearest MiB, and there must be at least 50 MiB more free than the size. For a
// 1000 MiB document, 1049.5 MiB free rounds to 1050 and passes, while one byte less rounds to 1049
// and fails.
TEST(QuillDocumentSpace, FreeSpaceRule) {
  constexpr int64_t MiB = 1024 * 1024;
  struct Case {
    int64_t size, free;
    bool room;
  } cases[] = {
      {1000 * MiB, 1049 * MiB, false},
      {1000 * MiB, 1050 * MiB, true},
      {1000 * MiB + MiB - 1, 1050 * MiB, true},  // the size is truncated
      {1000 * MiB, 1049 * MiB + MiB / 2, true},  // the free space is rounded
      {1000 * MiB, 1049 * MiB + MiB / 2 - 1, false},
      {0, 50 * MiB, true},
      {0, 49 * MiB, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RoomToOpen(c.size, c.free), c.room) << c.size << " in " << c.free;
}

// FullContent's media total well under 1 MiB, so the size truncates to 0 and 50 MiB is needed.
// With 49 MiB free the open is refused with NoRoom before anything is written, and with 51 MiB it
// opens.
TEST_F(QuillDocument, CompleteDocumentWithoutRoomIsRefusedBeforeWriting) {
  const QString doc = dir_.filePath("all.padx");
  ASSERT_TRUE(SaveProjectDocument(FullContent(), doc, true, Pack()).Ok);
  const TDocumentOpenResult open = Open(doc, 49 * 1024 * 1024);
  EXPECT_FALSE(open.Ok);
  EXPECT_TRUE(open.NoRoom);
  EXPECT_TRUE(QDir(UnpackRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_TRUE(Open(doc, 51 * 1024 * 1024).Ok);
}

TEST_F(QuillDocument, StreamsSharingTheirSectorsAreRefusedBeforeWriting) {
  // 40 streams over one 1 MB chain: 40 MB from a 1 MB document.
  const QString bomb = dir_.filePath("bomb.padx");
  QByteArray out;
  // The tool's "shared" command writes 40 streams whose chains all start on the same 1 MiB run of
  // sectors.
  ASSERT_TRUE(nv::test::RunCfbTool({"shared", bomb, "40", QString::number(1 << 20)}, &out))
      << out.constData();
  ASSERT_TRUE(QFile::copy(bomb, dir_.filePath("bomb.pad")));
  for (const QString& path : {bomb, dir_.filePath("bomb.pad")}) {
    // Even with 1 TiB free the open reports NoRoom. Progress stays at zero, so refusal comes
    // before any stream is unpacked.
    const TDocumentOpenResult open = Open(path, int64_t(1) << 40);
    EXPECT_FALSE(open.Ok) << qPrintable(path);
    EXPECT_TRUE(open.NoRoom);
    EXPECT_EQ(unpacked_, 0);
    EXPECT_TRUE(QDir(UnpackRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  }
}

TEST_F(QuillDocument, AutosavesWriteLastPadOneAfterAnother) {
  const TDocumentContent c = FullContent();
  const QString data = dir_.filePath("data");
  // Atomic, since the finishing callbacks may run off the test's thread.
  std::atomic<int> ok{0};
  // Three autosaves started back to back. WaitAll returns only after all of them have finished,
  // and each one must succeed.
  for (int i = 0; i < 3; ++i)
    TAutoSaveList::Start(c, data, [&](const TDocumentSaveResult& r) { ok += r.Ok ? 1 : 0; });
  TAutoSaveList::WaitAll();
  EXPECT_EQ(ok, 3);
  // Every autosave must empty its packing folder, and the document it leaves must open with the
  // full lists.
  EXPECT_TRUE(QDir(TAutoSaveList::PackFolder(data)).entryList(QDir::Files).isEmpty());
  const TDocumentOpenResult open = Open(TAutoSaveList::DocumentPath(data));
  ASSERT_TRUE(open.Ok) << open.Error.toStdString();
  EXPECT_EQ(open.Pictures.Items.size(), 2);
  EXPECT_EQ(open.Music.Items.size(), 1);
}

TEST_F(QuillDocument, ListFilesAndDeleteFolderFiles) {
  for (const char* f : {"f/a.lif", "f/B.LIF", "f/c.jpg", "f/sub.lif/d.lif", "f/other/e.lif"}) Make(f);
  const QString f = dir_.filePath("f");
  QStringList list{"kept"};
  // Appends to the list it is given, keeping "kept". Spaces around the folder are ignored and the
  // mask matches without regard to case. Results come sorted by path with case counting, so B.LIF
  // comes before a.lif.
  ListFiles(list, "  " + f + "  ", "*.lif", false);
  EXPECT_EQ(list, QStringList({"kept", f + "/B.LIF", f + "/a.lif"}));
  list = QStringList();
  ListFiles(list, f, "*.lif", true);  // only subfolders that match the mask
  EXPECT_EQ(list, QStringList({f + "/B.LIF", f + "/a.lif", f + "/sub.lif/d.lif"}));
  list = QStringList();
  // A trailing slash on the folder is accepted. "*.*" recursive finds all five files.
  ListFiles(list, f + "/", "*.*", true);
  EXPECT_EQ(list.size(), 5);
  // A folder that does not exist leaves the list empty, even though it held five entries before.
  ListFiles(list, dir_.filePath("none"), "*.*", false);
  EXPECT_TRUE(list.isEmpty());
  // Deletes matching files in the folder itself only, whatever their case. Files in subfolders
  // stay, as the next listing shows.
  DeleteFolderFiles(f, "*.LIF");
  ListFiles(list, f, "*.*", true);
  EXPECT_EQ(list, QStringList({f + "/c.jpg", f + "/other/e.lif", f + "/sub.lif/d.lif"}));
}
