#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <QTreeWidget>
#include <QLabel>
#include <atomic>
#include <thread>
#include <QPushButton>
#include <QRadioButton>
#include "platform/ui/pngimageview.h"
#include "platform/ui/skin.h"

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OptionsFrm.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/StatusLine.h"
#include "Quill/ui/ToolBand.h"
#include "platform/base/ini.h"
#include "Quill/document/Document.h"
#include "platform/suite/messages.h"
#include "quill_test_util.h"
#include "../common/write_faults.h"

using namespace quill;
using namespace quilltest;

namespace {

using Env = WindowEnv;

TMyRec Music(const QString& file, const QString& format, const QString& lrc = {}) {
  TMyRec r = NewMusicRec(file, {});
  r.MusicFormat = format;
  r.MusicDuration = 215000000;
  r.LrcFileName = lrc;
  return r;
}

}  // namespace

TEST(QuillWindow, StartsWithItsTextsPicturesAndLayout) {
  Env env;
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  EXPECT_EQ(w.windowTitle(), "Quillet");
  EXPECT_EQ(w.size(), QSize(747, 578));
  EXPECT_EQ(w.pos(), QPoint(0, 0));  // no hub
  EXPECT_FALSE(w.HubStarted());
  EXPECT_TRUE(w.State().NoModalWindow);
  // The shipped Chinese texts were loaded, and the menu titles keep their blanks.
  EXPECT_EQ(w.Menus->menuFile->title(), QString::fromUtf8("   文件(&F)   "));
  EXPECT_EQ(w.Menus->menuOpenDoc->text(), QString::fromUtf8("打开文档(&O)..."));
  EXPECT_EQ(w.Menus->menuTemplates.size(), 14);
  EXPECT_TRUE(w.Menus->menuTemplates[0]->isChecked());
  EXPECT_FALSE(w.Menus->menuCheckforupdates->isVisible());
  EXPECT_TRUE(w.PanelList->vsttree->isHidden());
  EXPECT_EQ(w.MusicList->vsttree1->columnCount(), 6);
  EXPECT_EQ(w.MusicList->vsttree1->headerItem()->text(4), QString::fromUtf8("操作"));
  EXPECT_EQ(w.Panel2->cbxProfile->count(), 15);
  EXPECT_TRUE(w.ToolBand->btnAddVideoFiles->isHidden());
  EXPECT_EQ(w.Panel2->btnStartConvert->size(), QSize(70, 70));
  // Every hint of the window stays up ten seconds.
  for (QWidget* hinted : std::initializer_list<QWidget*>{
           w.ToolBand->btnAddImageFile, w.ToolBand->btnTemplate, w.Panel2->btnStartConvert,
           w.Panel2->btnStartPreview, w.ToolBand->ImageHelp, w.btnTurnRigth90, w.btnAddEdge})
    EXPECT_EQ(hinted->toolTipDuration(), 10000) << hinted->toolTip().toStdString();
  // Every named picture is there.
  EXPECT_FALSE(w.ImageAlphaBg.isNull());
  EXPECT_EQ(w.spPngImageListFormat->Count(), 10);
  EXPECT_EQ(w.spPngImageListTurnRigth->Count(), 7);
  for (int i : {0, 1, 2, 3, 5, 6}) EXPECT_FALSE(w.spPngImageListTopButton->Picture(i).isNull()) << i;
  // The list trees' image list: slot 0 is an empty, fully transparent picture.
  const QImage slot0 = w.spPngImageList1->Picture(0).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(slot0.size(), QSize(16, 16));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(qAlpha(slot0.pixel(x, y)), 0) << x << "," << y;
  // The settings file was made in the data folder, as UTF-16 text.
  QFile f(w.State().SettingsFileName);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("\xFF\xFE"));
  EXPECT_TRUE(w.State().SettingsFileName.startsWith(env.data.path()));
  EXPECT_GE(w.CPUCount, 1);
}

// The main window's own file only creates and connects; what grows there
// belongs to a feature's file.
TEST(QuillWindow, TheMainWindowFileStaysWiring) {
  QFile f(QStringLiteral(NORVANE_SOURCE_DIR "/Quill/QuillFrm.cpp"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_LT(f.readAll().count('\n'), 500);
}

TEST(QuillWindow, ResizeRules) {
  Env env;
  TfrmQuill w(env.Startup());
  w.show();
  w.resize(600, 400);
  EXPECT_EQ(w.size(), QSize(747, 555));
  w.resize(1000, 700);
  EXPECT_EQ(w.size(), QSize(1000, 700));
  // The LRC column takes the rest, less 25.
  int others = 25;
  for (int c : {0, 1, 2, 4, 5}) others += w.MusicList->vsttree1->columnWidth(c);
  EXPECT_EQ(w.MusicList->vsttree1->columnWidth(3), w.MusicList->vsttree1->width() - others);
  w.MusicList->vsttree1->setColumnWidth(0, 250);
  EXPECT_EQ(w.MusicList->vsttree1->columnWidth(3), w.MusicList->vsttree1->width() - others - 60);
  // The drop hint covers the picture area and the music list, the logo keeps 10 pixels.
  EXPECT_EQ(w.PanelFG->geometry().top(), w.PanelList->geometry().top());
  EXPECT_EQ(w.PanelFG->height(), w.PanelList->height() + w.MusicList->vsttree1->height() + 2);
  EXPECT_EQ(w.ToolBand->ImageLogo->geometry().right() + 1, 1000 - 10);
  EXPECT_EQ(w.PanelList->PanelAddProgress->width(), 600);
  EXPECT_EQ(w.PanelList->PanelAddProgress->x(), 200);
  w.close();
}

TEST(QuillWindow, FileMenuStates) {
  Env env;
  TfrmQuill w(env.Startup());
  struct Case {
    int slides, music;
    const char* doc;
    bool selectMusic;
    bool saveDoc, openLocation, saveDoc1;
  } cases[] = {
      {0, 0, "", false, false, false, false},
      {0, 1, "", false, true, false, true},
      {2, 0, "/d/album.pad", false, true, false, true},
      {1, 1, "/d/album.PADX", true, false, true, true},
  };
  for (const Case& c : cases) {
    w.PanelList->vsttree->clear();
    w.MusicList->vsttree1->clear();
    for (int i = 0; i < c.slides; ++i) w.AddNodeToList(NewSlideRec(QString("/p/%1.jpg").arg(i), {}), 0);
    for (int i = 0; i < c.music; ++i) w.AddMusicNodeToList(Music(QString("/m/%1.mp3").arg(i), "mp3"));
    if (c.selectMusic) w.MusicList->vsttree1->topLevelItem(0)->setSelected(true);
    w.State().DocumentFileName = c.doc;
    w.spSkinMainMenuBar1MouseEnter();
    EXPECT_EQ(w.Menus->menuSaveDoc->isEnabled(), c.saveDoc) << c.slides << c.music << c.doc;
    EXPECT_EQ(w.Menus->menuOpenFileLocation->isEnabled(), c.openLocation);
    EXPECT_EQ(w.Menus->menuSaveDoc1->isEnabled(), c.saveDoc1);
  }
  w.State().DocumentFileName.clear();
  // Without a grid selection the popup offers no replace command.
  w.spSkinPopupMenu1Popup();
  EXPECT_FALSE(w.Menus->popupMenuReplace->isVisible());
}

TEST(QuillWindow, NodesCarryRecordsAndNeverReuseIdentifiers) {
  Env env;
  TfrmQuill w(env.Startup());
  QTreeWidgetItem* a = w.AddNodeToList(NewSlideRec("/p/a.jpg", {}), 0);
  EXPECT_EQ(NodeData(a)->Id, "Pictrues1");
  w.AddMusicNodeToList(Music("/m/a.mp3", "mp3 (MPEG audio layer 3)"));
  QTreeWidgetItem* m = w.AddMusicNodeToList(Music("/m/b.mp3", "vorbis", "/m/b.lrc"));
  EXPECT_EQ(NodeData(m)->Id, "Musics2");
  // Both trees: 22-pixel headers and 40-pixel rows.
  for (QTreeWidget* tree : {w.PanelList->vsttree, w.MusicList->vsttree1}) {
    EXPECT_EQ(tree->header()->height(), 22);
    EXPECT_EQ(tree->visualItemRect(tree->topLevelItem(0)).height(), 40);
  }
  QString t;
  w.vsttreeGetText(w.MusicList->vsttree1->topLevelItem(0), 0, t);
  EXPECT_EQ(t, "1.a.mp3");
  w.vsttreeGetText(w.MusicList->vsttree1->topLevelItem(0), 1, t);
  EXPECT_EQ(t, "MP3");
  w.vsttreeGetText(m, 1, t);
  EXPECT_EQ(t, "");  // no parenthesis, no format text
  w.vsttreeGetText(m, 3, t);
  EXPECT_EQ(t, "b.lrc");
  w.vsttreeGetText(a, 0, t);
  EXPECT_EQ(t, "");  // slides have no cell texts
  w.PanelList->vsttree->clear();
  w.MusicList->vsttree1->clear();
  EXPECT_EQ(NodeData(w.AddNodeToList(NewSlideRec("/p/c.jpg", {}), 0))->Id, "Pictrues2");
  // A large list goes away with its records.
  for (int i = 0; i < 1000; ++i) w.AddMusicNodeToList(Music(QString("/m/%1.mp3").arg(i), "mp3"));
  EXPECT_EQ(NodeData(w.MusicList->vsttree1->topLevelItem(999))->Id, "Musics1002");
  w.MusicList->vsttree1->clear();
  EXPECT_EQ(w.MusicList->vsttree1->topLevelItemCount(), 0);
}

TEST(QuillWindow, FirstActivationWithNothingToRestoreWelcomesOnce) {
  Env env;
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  w.show();
  ASSERT_TRUE(WaitFor([&] { return env.dialogs.hints == 1; }));
  EXPECT_FALSE(w.hasSelectedResolution);
  EXPECT_EQ(w.LastRestoreAction(), TRestoreAction::None);
  EXPECT_EQ(env.dialogs.lastTitle, QString::fromUtf8("Quillet - 欢迎使用"));
  EXPECT_TRUE(env.dialogs.lastText.startsWith(
      QString::fromUtf8("欢迎使用Quillet！只需图片、MP3歌曲及其歌\n\r\n\r\n\r词文件")));
  EXPECT_FALSE(env.dialogs.lastText.contains("%0:s"));
  // A screen lower than 720 pixels gets the warning, once.
  const bool small = w.screen()->size().height() < 720;
  ASSERT_EQ(env.prompts.warnings.size(), small ? 1 : 0);
  if (small) {
    EXPECT_TRUE(env.prompts.warnings[0].contains("\n\r\n\r"));
  }
  EXPECT_FALSE(w.HubWatchActive());
  w.close();
  // Silenced: a second start shows nothing.
  env.dialogs.tick = true;
  {
    TfrmQuill w2(env.Startup());
    w2.SetPrompts(&env.prompts);
    w2.FormActivate();
    ASSERT_TRUE(WaitFor([&] { return !w2.WelcomePending(); }));
    EXPECT_EQ(env.dialogs.hints, 2);
    w2.close();
  }
  TfrmQuill w3(env.Startup());
  w3.FormActivate();
  ASSERT_TRUE(WaitFor([&] { return !w3.WelcomePending(); }));
  EXPECT_EQ(env.dialogs.hints, 2);
  EXPECT_EQ(nv::IniFile(w3.State().SettingsFileName).ReadString("Hint", "Welcome"), "1");
}

TEST(QuillWindow, AutomaticFilesAreDeletedWhenRestoringIsOff) {
  Env env;
  QDir().mkpath(env.data.path() + "/Temp");
  ASSERT_TRUE(CreateSettingsFileIfMissing(env.data.path() + "/Settings.nvs"));
  nv::IniFileDirect(env.data.path() + "/Settings.nvs").WriteString("options", "AutoSaveLoadList", "0");
  for (const char* f : {"/Temp/Last.pad", "/lastimage.lif", "/lastMusic.lif"}) {
    QFile file(env.data.path() + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  TfrmQuill w(env.Startup({"/no/such/document.pad"}));
  w.FormActivate();
  EXPECT_EQ(w.LastRestoreAction(), TRestoreAction::DeleteAutoFiles);
  EXPECT_FALSE(w.WelcomePending());
  for (const char* f : {"/Temp/Last.pad", "/lastimage.lif", "/lastMusic.lif"})
    EXPECT_FALSE(QFileInfo::exists(env.data.path() + f)) << f;
}

TEST(QuillWindow, CentresOnTheHubAndHandsItBackItsPlace) {
  Env env;
  FakeHub hub(QRect(100, 50, 786, 456));
  ASSERT_TRUE(hub.Registered());
  {
    TfrmQuill w(env.Startup({QString::number(QCoreApplication::applicationPid())}));
    w.SetPrompts(&env.prompts);
    EXPECT_TRUE(w.HubStarted());
    EXPECT_EQ(w.WinLeftSpace, 19);
    EXPECT_EQ(w.pos(), QPoint(119, 0));
    w.FormActivate();
    EXPECT_TRUE(w.HubWatchActive());
    ASSERT_EQ(hub.Messages().size(), 1);
    EXPECT_EQ(hub.Messages()[0].msg, nv::suite::WM_HIDEWIN);
    w.move(119, 200);
    w.close();
  }
  const auto msgs = hub.Messages();
  ASSERT_EQ(msgs.size(), 2);
  EXPECT_EQ(msgs[1].msg, nv::suite::WM_SHOWWIN);
  EXPECT_EQ(msgs[1].wParam, 100);
  EXPECT_EQ(msgs[1].lParam, 200 + 61);
}

TEST(QuillWindow, ClosingAsksAndCleansUp) {
  Env env;
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  w.show();
  w.AddNodeToList(NewSlideRec("/p/a.jpg", {}), 0);
  // Unsaved lists: Cancel keeps the window.
  env.prompts.answers = {TAnswer::Cancel};
  EXPECT_FALSE(w.close());
  EXPECT_EQ(env.prompts.asked.size(), 1);
  // Yes, but saving documents is not part of this build: the window stays.
  env.prompts.answers = {TAnswer::Yes};
  EXPECT_FALSE(w.close());
  // A run in progress: No keeps it going.
  w.Converting = true;
  env.prompts.answers = {TAnswer::No};
  EXPECT_FALSE(w.close());
  EXPECT_EQ(env.prompts.asked.last(), lang::Dialog_StopCurConver);
  // Yes, then No to saving: the window closes and the automatic lists go.
  QFile auto1(env.data.path() + "/lastimage.lif");
  ASSERT_TRUE(auto1.open(QIODevice::WriteOnly));
  auto1.close();
  nv::IniFileDirect(w.State().SettingsFileName).WriteString("options", "NonNormalExit", "1");
  env.prompts.answers = {TAnswer::Yes, TAnswer::No};
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(QFileInfo::exists(auto1.fileName()));
  nv::IniFile ini(w.State().SettingsFileName);
  EXPECT_EQ(ini.ReadString("options", "NonNormalExit"), "0");
  EXPECT_TRUE(ini.ValueExists("options", "LastFileName"));
  EXPECT_EQ(ini.ReadString("options", "ProfileIndex"), "0");
}

TEST(QuillWindow, TurnAndMirrorButtonsRenderTheWorkPicture) {
  Env env;
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  const QString file = env.data.filePath("slide.png");
  ASSERT_TRUE(img.save(file));
  QTreeWidgetItem* node = w.AddNodeToList(NewSlideRec(file, {}), 0);
  w.PanelList->vsttree->setCurrentItem(node);
  const PMyRec r = NodeData(node);
  const QString work = env.data.path() + "/Temp/" + r->Id + ".jpg";

  w.btnTurnRigth90->click();
  EXPECT_EQ(r->ImageFileName, work);
  EXPECT_EQ(QImage(work).size(), QSize(20, 40));
  w.btnTurnRigth270->click();  // turned back: the source again, the picture gone
  EXPECT_EQ(r->ImageFileName, file);
  EXPECT_FALSE(QFileInfo::exists(work));
  w.btnHoriFlip->click();
  EXPECT_TRUE(r->FlipHorizontal);
  EXPECT_EQ(r->ImageFileName, work);
  EXPECT_TRUE(env.prompts.errors.isEmpty());

  // A source gone missing: said, and the last work picture stays.
  QFile::remove(file);
  w.btnTurnRigth180->click();
  EXPECT_EQ(env.prompts.errors.size(), 1);
  EXPECT_EQ(r->ImageFileName, work);
  EXPECT_TRUE(QFileInfo::exists(work));
}

TEST(QuillWindow, SecondInstanceDocumentMessage) {
  Env env;
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);  // the empty file is no document: it is reported
  QTemporaryDir docs;
  const QString doc = docs.path() + QString::fromUtf8("/我的 相册.pad");
  QFile f(doc);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QStringList handed;
  QObject::connect(&w, &TfrmQuill::DocumentHandedOver, [&](const QString& p) { handed << p; });
  EXPECT_EQ(w.WMOpenDocument(docs.path() + "/missing.pad"), 0);
  EXPECT_EQ(w.State().PendingDocumentName, docs.path() + "/missing.pad");
  // Taken at once, opened after the message has been answered.
  EXPECT_EQ(w.WMOpenDocument(doc), 1);
  EXPECT_TRUE(handed.isEmpty());
  EXPECT_TRUE(WaitFor([&] { return handed == QStringList{doc}; }, 5000));
  // While an editor or another blocking window is open the document is ignored.
  w.State().NoModalWindow = false;
  EXPECT_EQ(w.WMOpenDocument(doc), 0);
  WaitFor([] { return false; }, 300);
  w.State().NoModalWindow = true;
  EXPECT_EQ(handed.size(), 1);
  // A box waiting for an answer holds the lists: a document that arrives
  // inside its event loop is taken, and opened once the box is answered.
  {
    QDialog box(&w);
    qint64 answer = -1;
    QTimer::singleShot(0, &box, [&] {
      answer = w.WMOpenDocument(doc);
      QTimer::singleShot(500, &box, [&] {
        EXPECT_EQ(handed.size(), 1);  // nothing replaced the lists under the box
        box.reject();
      });
    });
    box.exec();
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(WaitFor([&] { return handed.size() == 2; }, 5000));
  }
  EXPECT_EQ(w.WMActivateMe(), 1);
}

// The real hand-over through the window class: a second start hands a
// document over while the lists are unsaved, the running window asks whether
// to save, and a third start hands another one over while the Save As
// dialog is still open. Each request is answered at once; the documents are
// opened one after the other once the dialog is done.
TEST(QuillWindow, DocumentsHandedOverDuringASaveAsAreAnsweredThenOpenedInTurn) {
  Env env;
  QTemporaryDir docs;
  const QString a = docs.filePath("a.pad"), b = docs.filePath("b.pad"), saved = docs.filePath("mine.pad");
  for (const QString& d : {a, b}) ASSERT_TRUE(SaveProjectDocument({}, d, false, docs.filePath("pack")).Ok);
  struct SaveAsDialogs : FakeDialogs {
    std::function<QString()> onSaveAs;
    QString GetSaveDocumentName(const QString&, const QString&, const QString&) override {
      return onSaveAs();
    }
  } dialogs;
  TQuillStartup s = env.Startup({}, true);
  s.Dialogs = &dialogs;
  TfrmQuill w(s);
  w.SetPrompts(&env.prompts);
  QImage img(32, 24, QImage::Format_RGB32);
  img.fill(Qt::green);
  ASSERT_TRUE(img.save(docs.filePath("p.png")));
  w.AddNodeToList(NewSlideRec(docs.filePath("p.png"), {}), 0);
  QStringList handed;
  QObject::connect(&w, &TfrmQuill::DocumentHandedOver, [&](const QString& p) { handed << p; });

  struct Sender {
    std::atomic<int> done{0};
    std::atomic<bool> ok{false};
    qint64 result = -1;
    std::thread t;
    void Send(const QString& doc) {
      t = std::thread([this, doc] {
        ok = nv::suite::SendMessageText(nv::suite::kQuilletWindowClass, QCoreApplication::applicationPid(),
                                        nv::suite::WM_OPENDOCUMENT, 0, 0, doc, &result, 1500);
        done = 1;
      });
    }
    ~Sender() {
      if (t.joinable()) t.join();
    }
  } first, second;
  bool dialogShown = false;
  dialogs.onSaveAs = [&] {
    dialogShown = true;
    QDialog saveAs(&w);
    QTimer::singleShot(0, &saveAs, [&] {
      second.Send(b);
      // Both senders have their answers while the dialog is still open; the
      // second document waits: nothing replaces the lists under the dialog.
      WaitFor([&] { return first.done && second.done; }, 10000);
      EXPECT_EQ(handed, QStringList{a});
      WaitFor([] { return false; }, 300);
      saveAs.accept();
    });
    saveAs.exec();
    return saved;
  };
  env.prompts.answers = {TAnswer::Yes};  // save the lists first
  first.Send(a);
  ASSERT_TRUE(WaitFor([&] { return handed.size() == 2; }, 30000)) << handed.join(", ").toStdString();
  EXPECT_TRUE(dialogShown);
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.result, 1);
  EXPECT_TRUE(second.ok);
  EXPECT_EQ(second.result, 1);
  EXPECT_EQ(handed, (QStringList{a, b}));
  EXPECT_TRUE(QFileInfo(saved).isFile());
  EXPECT_TRUE(WaitFor([&] { return w.State().DocumentFileName == b; }, 10000));
  EXPECT_EQ(env.prompts.asked.size(), 1);  // only the unsaved lists were asked about
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join('\n').toStdString();
}

TEST(QuillWindow, HelpAndHomePageAddresses) {
  Env env;
  TfrmQuill w(env.Startup());
  w.menuHelpContentClick();
  EXPECT_TRUE(w.OpenedAddress().endsWith("/help/help.php?id=201"));
  EXPECT_EQ(w.OpenedAddress(), w.OpenedAddress().toLower());
  w.menuHomepageClick();
  EXPECT_TRUE(w.OpenedAddress().endsWith("/mtv.html"));
  w.Menus->menuHomepage->setToolTip("https://www.norvane.example/Download/Quillet.html");
  w.menuHomepageClick();
  EXPECT_EQ(w.OpenedAddress(), "https://www.norvane.example/download/quillet.html");
  w.Menus->menuHomepage->setToolTip("file:///etc/passwd");
  w.menuHomepageClick();
  EXPECT_TRUE(w.OpenedAddress().endsWith("/mtv.html"));
}

TEST(QuillWindow, Screenshot) {
  Env env;
  nv::ui::ApplySuiteSkin(*qApp);
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  for (const char* f : {"sunrise.jpg", "harbour.jpg", "garden.png"})
    w.AddNodeToList(NewSlideRec(QString("/home/me/Pictures/") + f, {}), 0);
  w.AddMusicNodeToList(Music("/home/me/Music/Morning Light.mp3", "mp3 (MPEG audio layer 3)",
                             "/home/me/Music/Morning Light.lrc"));
  w.AddMusicNodeToList(Music(QString::fromUtf8("/home/me/Music/月光.flac"), "flac (FLAC)"));
  w.AddMusicNodeToList(Music("/home/me/Music/Waves.ogg", "vorbis (Vorbis)"));
  w.show();
  QCoreApplication::processEvents();
  const QString dir = QStringLiteral(NORVANE_BINARY_DIR "/screenshots");
  QDir().mkpath(dir);
  const QImage shot = w.grab().toImage();
  EXPECT_EQ(shot.size(), QSize(747, 578));
  EXPECT_TRUE(shot.save(dir + "/quill_main_window.png"));
  w.PanelFG->show();
  w.MusicList->vsttree1->clear();
  w.PanelList->vsttree->clear();
  EXPECT_TRUE(w.grab().toImage().save(dir + "/quill_main_window_empty.png"));
  {
    TfrmOptions dlg(w.MutableSettings(), w.State().SettingsFileName, env.prompts, &w);
    EXPECT_TRUE(dlg.grab().toImage().save(dir + "/quill_options.png"));
  }
  env.prompts.answers = {TAnswer::No};
  w.close();
}

// On the suite's dark skin: the music list grows with the window (several
// rows once maximised, the design height at the design size), and the lyric
// commands read well on the list and on a selected row.
TEST(QuillWindow, MusicListGrowsWithTheWindowAndItsCommandsRead) {
  Env env;
  nv::ui::ApplySuiteSkin(*qApp);
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  for (int i = 0; i < 8; ++i)
    w.AddMusicNodeToList(Music(QString("/m/%1.mp3").arg(i), "mp3 (MPEG audio layer 3)",
                               i % 2 ? QString("/m/%1.lrc").arg(i) : QString()));
  w.show();
  QTreeWidget* tree = w.MusicList->vsttree1;
  auto rowsShown = [&] {
    QCoreApplication::processEvents();
    return double(tree->viewport()->height()) / tree->visualItemRect(tree->topLevelItem(0)).height();
  };
  EXPECT_EQ(w.MusicList->height(), 87);
  w.resize(1600, 980);
  EXPECT_GE(rowsShown(), 4.0);
  EXPECT_GT(w.PanelList->height(), 400);
  w.resize(747, 578);
  EXPECT_EQ(w.MusicList->height(), 87);

  // WCAG contrast ratio of two colours.
  auto contrast = [](const QColor& a, const QColor& b) {
    auto lum = [](const QColor& c) {
      auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
      return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double x = lum(a), y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
  };
  const QPalette pal = tree->palette();
  for (int i = 0; i < 2; ++i) {
    QTreeWidgetItem* node = tree->topLevelItem(i);
    const QColor shown = node->foreground(TMusicList::kLyricColumn).color();
    EXPECT_GE(contrast(shown, pal.color(QPalette::Base)), 4.5) << i << " " << shown.name().toStdString();
    // Selected in the focused list.
    const QColor selected = TMusicList::LyricCommandColor(i % 2 == 1, true, pal.color(QPalette::Highlight));
    EXPECT_GE(contrast(selected, pal.color(QPalette::Highlight)), 4.5)
        << i << " " << selected.name().toStdString();
  }
  env.prompts.answers = {TAnswer::No};
  w.close();
}

TEST(QuillWindow, SourceColumnStaysWithinItsLimits) {
  Env env;
  TfrmQuill w(env.Startup());
  w.show();
  for (int asked : {40, 320, 900}) {
    w.MusicList->vsttree1->setColumnWidth(0, asked);
    EXPECT_EQ(w.MusicList->vsttree1->columnWidth(0), std::clamp(asked, 100, 500)) << asked;
  }
  w.close();
}

TEST(QuillWindow, WithoutALanguageFileTheTextsAreEnglish) {
  Env env;
  QTemporaryDir prog;  // no Languages folder
  TQuillStartup s = env.Startup();
  s.ProgramFolder = prog.path() + "/";
  TfrmQuill w(s);
  EXPECT_EQ(w.Menus->menuFile->title(), "   &File   ");
  EXPECT_EQ(w.Panel2->lblOutputForder->text(), "Output : ");
  EXPECT_EQ(w.Menus->menuOpenDoc->text(), QString::fromUtf8("打开文档(&O)..."));  // fixed texts stay Chinese
  // Labels and other buttons, each from its own text.
  const std::pair<QString, const char*> labels[] = {
      {w.StatusBar->Status1->text(), "Ready"},
      {w.gbRealtimePreview->title(), "Preview"},
      {w.PanelList->btnCancelAdd->text(), "Cancel"},
      {w.Panel2->btnSettings->text(), "Settings"},
      {w.Panel2->lblProfile->text(), "Profile : "},
      {w.Panel2->btnOpen->text(), "Open"},
      {w.lblSaving->text(), "正在保存，请稍候。。。"},
      {w.Panel2->btnModifyFormat->text(), "変更"},
      {w.Menus->popupMenuEdit->text(), "Edit(&E)"},
      {w.Menus->menuAddLRCFile->text(), "Lyrics(&L)"},
      {w.Menus->popupMenuReplace->text(), "替换图片(&R)"},
  };
  for (const auto& [shown, expected] : labels) EXPECT_EQ(shown, QString::fromUtf8(expected));
  LoadLanguage(BinFolder() + "Languages/Quill_CHS.lang");
}

// A full disk: the settings file stays as it was and the user hears it once.
TEST(QuillWindow, SettingsThatCannotBeSavedAreToldOnce) {
  Env env;
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  auto read = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray before = read(w.State().SettingsFileName);
  ASSERT_FALSE(before.isEmpty());
  env.dialogs.tick = true;
  {
    FileSizeLimit full;
    ASSERT_TRUE(full.Active());
    w.SaveOptionsToINI("PicFirst", "2");
    w.ShowHintDialog("t", "x", "Hint", "Welcome");
    w.SaveOptionsToINI("MusicFirst", "0");
  }
  EXPECT_EQ(read(w.State().SettingsFileName), before);
  ASSERT_EQ(env.prompts.warnings.size(), 1);
  EXPECT_TRUE(env.prompts.warnings[0].startsWith(lang::Dialog_FileError));
  EXPECT_TRUE(w.mmoLog->toPlainText().contains(w.State().SettingsFileName));
  // With room again the writes reach the file, and nothing more is said.
  w.SaveOptionsToINI("PicFirst", "2");
  EXPECT_EQ(nv::IniFile(w.State().SettingsFileName).ReadInteger("options", "PicFirst", 0), 2);
  EXPECT_EQ(env.prompts.warnings.size(), 1);
}

// When the hub goes, the window closes the normal way: unsaved work is asked
// about, and Cancel keeps it open.
TEST(QuillWindow, HubGoneClosesThroughTheCloseQuestions) {
  for (TAnswer answer : {TAnswer::Cancel, TAnswer::No}) {
    Env env;
    FakeHub hub(QRect(100, 50, 786, 456));
    ASSERT_TRUE(hub.Registered());
    TfrmQuill w(env.Startup({QString::number(QCoreApplication::applicationPid())}));
    w.SetPrompts(&env.prompts);
    w.show();
    w.FormActivate();
    ASSERT_TRUE(w.HubWatchActive());
    w.AddNodeToList(NewSlideRec("/p/a.jpg", {}), 0);
    env.prompts.answers = {answer};
    hub.Stop();
    ASSERT_TRUE(WaitFor([&] { return !env.prompts.asked.isEmpty(); }));
    EXPECT_EQ(env.prompts.asked.size(), 1);
    EXPECT_FALSE(w.HubWatchActive());
    EXPECT_EQ(w.isVisible(), answer == TAnswer::Cancel);
    EXPECT_EQ(hub.Messages().size(), 1);  // only the hide: no hub to send the place to
  }
}
