// The window's document commands: File → Save and File → Open through the
// menu, opening documents that cannot be read, and the autosave restored at
// the next start.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/document/AutoSave.h"
#include "Quill/document/DocumentFiles.h"
#include "Quill/ui/ListTrees.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "platform/base/ini.h"
#include "quill_test_util.h"
#include "tests/storage/olefile_tool.h"

using namespace quill;
using namespace quilltest;

namespace {

// A window's folders, with media files to put in its lists.
struct Env : WindowEnv {
  // Kept apart from the window's folders, so that a test can delete every original and show that a
  // document carries its own media.
  QTemporaryDir media;
  // Pictures are real, so that the thumbnail grid keeps their slides.
  QString Media(const QString& name) {
    const QString path = media.filePath(name);
    if (name.endsWith(".jpg") || name.endsWith(".png")) {
      QImage img(64, 48, QImage::Format_RGB32);
      img.fill(Qt::darkCyan);
      EXPECT_TRUE(img.save(path));
      return path;
    }
    // Files other than pictures hold their own name as content.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());
    return f.fileName();
  }
  void AddSlide(TfrmQuill& w, TMyRec r) {
    // IDs follow the tree's count before the node is added, so the first slide gets the prefix
    // followed by "1".
    r.Id = kPictureIdPrefix + QString::number(w.PanelList->vsttree->topLevelItemCount() + 1);
    w.State().ProjectModified = true;  // as adding through the commands does
    AppendNode(w.PanelList->vsttree, r);
  }
  // Two slides, a song and a background.
  void Fill(TfrmQuill& w) {
    TMyRec a = NewSlideRec(Media("a.jpg"), {});
    a.Text = "第一张";
    a.PictureDelay = 4000000;
    AddSlide(w, a);
    AddSlide(w, NewSlideRec(Media("b b.png"), {}));
    w.MusicList->AddNode(NewMusicRec(Media("song.mp3"), {}), QIcon());
    w.Album.BGImageFile = Media("bg.jpg");
    w.Album.BGEnabled = true;
  }
};

// Collects each top-level node's file name in tree order. Used for both the picture tree and the
// music tree.
QStringList Files(QTreeWidget* tree) {
  QStringList files;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    files << NodeData(tree->topLevelItem(i))->OriginalImageFileName;
  return files;
}

}  // namespace

TEST(QuillDocumentWindow, SaveThenOpenInAFreshWindowBringsBackTheLists) {
  Env env;
  const QString doc = env.home.filePath("docs/Album.padx");
  QDir().mkpath(env.home.filePath("docs"));
  QStringList pictures, music;
  {
    // The window lives only in this scope. The reopen below starts a fresh window on the same
    // folders.
    TfrmQuill w(env.Startup());
    w.SetPrompts(&env.prompts);
    env.Fill(w);
    pictures = Files(w.PanelList->vsttree);
    music = Files(w.MusicList->vsttree1);
    // Cancelling the dialog saves nothing and keeps the lists modified.
    w.Menus->menuSaveDoc1->trigger();
    EXPECT_TRUE(w.State().ProjectModified);
    EXPECT_FALSE(w.State().SaveSucceeded);
    EXPECT_EQ(env.dialogs.lastName, lang::Selectfrm_MyVideoAlbum);
    EXPECT_TRUE(env.dialogs.lastFilter.endsWith("(*.padx)")) << env.dialogs.lastFilter.toStdString();
    EXPECT_EQ(env.dialogs.hints, 1);
    env.dialogs.saveAs = env.home.filePath("docs/Album");  // the extension is added
    w.Menus->menuSaveDoc1->trigger();
    EXPECT_EQ(w.State().DocumentFileName, doc);
    EXPECT_FALSE(w.State().ProjectModified);
    EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join('\n').toStdString();
    // A successful save stores the document's folder, with a trailing slash, as SDD in the options
    // section of the settings file.
    EXPECT_EQ(nv::IniFile(w.State().SettingsFileName).ReadString("options", "SDD"),
              env.home.filePath("docs/"));
  }
  ASSERT_TRUE(QFileInfo(doc).isFile());
  // The complete document carries its media: the originals may go.
  ASSERT_TRUE(QDir(env.media.path()).removeRecursively());

  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  env.dialogs.openName = doc;
  w.Menus->menuOpenDoc->trigger();
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join('\n').toStdString();
  EXPECT_EQ(w.State().DocumentFileName, doc);
  EXPECT_FALSE(w.State().ProjectModified);
  ASSERT_EQ(w.PanelList->vsttree->topLevelItemCount(), 2);
  ASSERT_EQ(w.MusicList->vsttree1->topLevelItemCount(), 1);
  const TMyRec* first = NodeData(w.PanelList->vsttree->topLevelItem(0));
  EXPECT_EQ(first->Text, QString::fromUtf8("第一张"));
  EXPECT_EQ(first->PictureDelay, 4000000);
  EXPECT_EQ(first->Id, "Pictrues1");  // numbered once, as the nodes are added
  // Every list file must exist and lie under the new window's work base folder, since the
  // originals are gone.
  for (const QString& f : Files(w.PanelList->vsttree) + Files(w.MusicList->vsttree1)) {
    EXPECT_TRUE(QFileInfo(f).isFile()) << f.toStdString();
    EXPECT_TRUE(f.startsWith(w.State().WorkBaseFolder)) << f.toStdString();
  }
  // An unpacked file keeps its original name, space included.
  EXPECT_EQ(QFileInfo(Files(w.PanelList->vsttree)[1]).fileName(), QFileInfo(pictures[1]).fileName());
  EXPECT_TRUE(w.Album.BGEnabled);
  EXPECT_TRUE(QFileInfo(w.Album.BGImageFile).isFile());
}

// Saving and opening complete documents uses work folders under the system
// temporary folder; once the window has closed none of them is left.
TEST(QuillDocumentWindow, NoWorkFolderIsLeftAfterSavingAndClosing) {
  Env env;
  QTemporaryDir tmp;
  // TMPDIR points at a fresh folder before the window starts, so every work folder the window
  // makes lands there. The previous value is put back afterwards, or the variable is removed if it
  // was not set.
  const QByteArray savedTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", tmp.path().toLocal8Bit());
  const QString doc = env.home.filePath("Album.padx");
  {
    TfrmQuill w(env.Startup());
    w.SetPrompts(&env.prompts);
    EXPECT_TRUE(w.State().WorkBaseFolder.startsWith(tmp.path())) << w.State().WorkBaseFolder.toStdString();
    env.Fill(w);
    env.dialogs.saveAs = doc;
    // Saving a complete document, opening it, and saving it again under another name each use work
    // folders. All of them must be gone once the window closes.
    w.Menus->menuSaveDoc1->trigger();
    ASSERT_TRUE(QFileInfo(doc).isFile()) << env.prompts.errors.join('\n').toStdString();
    env.dialogs.openName = doc;
    w.Menus->menuOpenDoc->trigger();
    EXPECT_EQ(w.State().DocumentFileName, doc);
    env.dialogs.saveAs = env.home.filePath("Album2.padx");
    w.Menus->menuSaveDoc1->trigger();
    EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join('\n').toStdString();
    w.close();
  }
  savedTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTmp);
  const QStringList left = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST(QuillDocumentWindow, DocumentsThatCannotBeReadLeaveTheListsAlone) {
  Env env;
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  env.Fill(w);
  // The complete document saved through the first command is the source that is damaged further
  // down.
  const QString whole = env.home.filePath("whole.padx");
  env.dialogs.saveAs = whole;
  w.Menus->menuSaveDoc1->trigger();
  ASSERT_TRUE(QFileInfo(whole).isFile()) << env.prompts.errors.join('\n').toStdString();
  const QString saved = env.home.filePath("kept.pad");
  env.dialogs.saveAs = saved;
  // The second save command writes kept.pad, which becomes the window's document.
  w.Menus->menuSaveDoc->trigger();
  ASSERT_EQ(w.State().DocumentFileName, saved);
  const QStringList before = Files(w.PanelList->vsttree);

  QFile text(env.home.filePath("text.pad"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("[Ver]\r\nv=201\r\n");
  text.close();
  // The handover returns 1 at once and the failed read is reported later. WaitFor polls for up to
  // 5000 ms until the error prompt arrives.
  EXPECT_EQ(w.WMOpenDocument(text.fileName()), 1);  // handed over, but it cannot be read
  EXPECT_TRUE(WaitFor([&] { return !env.prompts.errors.isEmpty(); }, 5000));
  EXPECT_EQ(env.prompts.errors.size(), 1);
  EXPECT_TRUE(env.prompts.errors.value(0).startsWith(QString::fromUtf8("打开文件错误！")));
  EXPECT_EQ(Files(w.PanelList->vsttree), before);
  EXPECT_EQ(w.State().DocumentFileName, saved);

  // The complete document with a picture whose chain of sectors loops: the
  // user's Open says the document they chose is damaged, the log says why.
  const QString damaged = env.home.filePath("damaged.padx");
  QByteArray out;
  // The 64×48 picture is small enough to sit in the mini stream, where the loop is made.
  ASSERT_TRUE(nv::test::RunCfbTool({"damage", whole, damaged, "miniloop", "a.jpg"}, &out)) << out.constData();
  env.prompts.errors.clear();
  env.dialogs.openName = damaged;
  w.Menus->menuOpenDoc->trigger();
  EXPECT_EQ(env.prompts.errors,
            QStringList{QString::fromUtf8("打开文件错误！\n") + lang::Messages_DocumentDamaged.arg(damaged)});
  EXPECT_TRUE(w.mmoLog->toPlainText().contains("\"a.jpg\" is damaged"))
      << w.mmoLog->toPlainText().toStdString();
  EXPECT_EQ(Files(w.PanelList->vsttree), before);
  EXPECT_EQ(w.State().DocumentFileName, saved);
  // The refused document leaves nothing in the window's unpack folder.
  EXPECT_TRUE(QDir(w.State().WorkBaseFolder + kUnpackFolderName)
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .isEmpty());

  // A picture list of a newer version: the music opens, the document is not ours.
  QDir().mkpath(env.home.filePath("newer"));
  const QString newer = env.home.filePath("newer/new.pad");
  const TDocumentContent c = w.CurrentContent();
  const QString lists = env.home.filePath("lists");
  QDir().mkpath(lists);
  ASSERT_TRUE(
      SaveListFile(lists + "/image.lif", c.Pictures, TListKind::Pictures, &c.Album, nullptr, nullptr));
  ASSERT_TRUE(SaveListFile(lists + "/music.lif", c.Music, TListKind::Music, nullptr, nullptr, nullptr));
  // The version is raised after the list is written, so everything else in it stays as the program
  // writes it.
  nv::IniFileDirect(lists + "/image.lif").WriteString("Ver", "v", "202");
  ASSERT_TRUE(PackFolderToDocument(lists, newer));
  // Cleared so that opening asks nothing about unsaved lists.
  w.State().ProjectModified = false;
  EXPECT_EQ(w.WMOpenDocument(newer), 1);
  // The open runs later, so the test waits for the picture tree to empty.
  EXPECT_TRUE(WaitFor([&] { return w.PanelList->vsttree->topLevelItemCount() == 0; }, 5000));
  EXPECT_EQ(w.MusicList->vsttree1->topLevelItemCount(), 1);
  EXPECT_TRUE(w.State().DocumentFileName.isEmpty()) << "a later save must not overwrite it";
}

TEST(QuillDocumentWindow, AutosaveIsRestoredAtTheNextStart) {
  Env env;
  const QString named = env.home.filePath("named.pad");
  QStringList pictures;
  {
    TfrmQuill w(env.Startup());
    w.SetPrompts(&env.prompts);
    env.Fill(w);
    pictures = Files(w.PanelList->vsttree);
    // These options are set as a run that never finished would leave them, before the autosave
    // writes Temp/Last.pad under the data folder.
    w.SaveOptionsToINI("NonNormalExit", "1");
    w.SaveOptionsToINI("LastFileName", named);
    w.StartAutoSave();
    TAutoSaveList::WaitAll();
    // The run ended badly: the window goes without its close.
  }
  ASSERT_TRUE(QFileInfo(env.data.filePath("Temp/Last.pad")).isFile());
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  // Activation decides what to restore. With NonNormalExit set, the autosave is loaded and the
  // document name comes back from LastFileName.
  w.FormActivate();
  EXPECT_EQ(w.LastRestoreAction(), TRestoreAction::RestoreLastPad);
  EXPECT_EQ(Files(w.PanelList->vsttree), pictures);
  EXPECT_EQ(w.MusicList->vsttree1->topLevelItemCount(), 1);
  EXPECT_TRUE(w.Album.BGEnabled);
  EXPECT_EQ(w.State().DocumentFileName, named);
}

// After a crash, a document named on the command line is opened: it is what
// the user asked for, not the lists of the session that ended badly.
TEST(QuillDocumentWindow, DocumentOnTheCommandLineOpensAfterACrash) {
  Env env;
  const QString named = env.home.filePath("named.padx");
  {
    TfrmQuill w(env.Startup());
    w.SetPrompts(&env.prompts);
    env.Fill(w);
    env.dialogs.saveAs = named;
    w.Menus->menuSaveDoc1->trigger();
    ASSERT_TRUE(QFileInfo(named).isFile()) << env.prompts.errors.join('\n').toStdString();
    // Then a picture is added, a run starts and the program crashes.
    env.AddSlide(w, NewSlideRec(env.Media("c.jpg"), {}));
    w.State().DocumentFileName.clear();
    w.SaveOptionsToINI("NonNormalExit", "1");
    w.SaveOptionsToINI("LastFileName", QString());
    w.StartAutoSave();
    TAutoSaveList::WaitAll();
  }
  ASSERT_TRUE(QFileInfo(env.data.filePath("Temp/Last.pad")).isFile());
  // The document is passed as a start argument. After activation the restore action is
  // OpenArgument and the two saved slides are shown.
  TfrmQuill w(env.Startup({named}));
  w.SetPrompts(&env.prompts);
  w.FormActivate();
  EXPECT_EQ(w.LastRestoreAction(), TRestoreAction::OpenArgument);
  EXPECT_EQ(w.State().DocumentFileName, named);
  EXPECT_EQ(w.PanelList->vsttree->topLevelItemCount(), 2);
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join('\n').toStdString();
}

TEST(QuillDocumentWindow, AListNamingAVideoIsRefusedOnEveryPath) {
  // The refusal text is compared verbatim.
  const QString refusal =
      QString::fromUtf8("此文档包含视频文件信息，当前软件不支持！您需要下载安装《Lirova》来打开它。");
  // The same lists reach the window three ways: opened through the menu, restored from the
  // autosave document, or read at start from lastimage.lif and lastMusic.lif in the data folder.
  enum Path { MenuOpen, AutosaveDocument, AutomaticLists };
  for (Path path : {MenuOpen, AutosaveDocument, AutomaticLists}) {
    SCOPED_TRACE(int(path));
    Env env;
    // The lists as the program writes them, with a clip among the slides.
    TRecList pictures{NewSlideRec(env.Media("a.jpg"), {}), NewSlideRec(env.Media("clip.mp4"), {})};
    pictures[0].Id = "Pictrues1";
    pictures[1].Id = "Pictrues2";
    const TRecList music{NewMusicRec(env.Media("song.mp3"), {})};
    const QString lists = env.home.filePath("lists/");
    QDir().mkpath(lists);
    TAlbumSettings album;
    ASSERT_TRUE(SaveListFile(lists + "image.lif", pictures, TListKind::Pictures, &album, nullptr, nullptr));
    ASSERT_TRUE(SaveListFile(lists + "music.lif", music, TListKind::Music, nullptr, nullptr, nullptr));
    if (path == AutomaticLists) {
      QDir().mkpath(env.data.path());
      ASSERT_TRUE(QFile::copy(lists + "image.lif", env.data.filePath("lastimage.lif")));
      ASSERT_TRUE(QFile::copy(lists + "music.lif", env.data.filePath("lastMusic.lif")));
    } else {
      const QString doc =
          path == MenuOpen ? env.home.filePath("clip.pad") : env.data.filePath("Temp/Last.pad");
      ASSERT_TRUE(PackFolderToDocument(lists, doc));
      env.dialogs.openName = doc;
    }
    TfrmQuill w(env.Startup());
    w.SetPrompts(&env.prompts);
    if (path == MenuOpen) {
      env.Fill(w);
      // Filled lists make the menu open ask about saving them first, and the answer is No.
      env.prompts.answers = {TAnswer::No};  // the unsaved lists
      w.Menus->menuOpenDoc->trigger();
    } else {
      w.FormActivate();
    }
    // On each path there is exactly one error. Both lists end empty, even the ones filled before
    // the menu open, and the window has no document name.
    EXPECT_EQ(env.prompts.errors, QStringList{refusal});
    EXPECT_EQ(w.PanelList->vsttree->topLevelItemCount(), 0);
    EXPECT_EQ(w.MusicList->vsttree1->topLevelItemCount(), 0);
    EXPECT_TRUE(w.State().DocumentFileName.isEmpty());
  }
}
