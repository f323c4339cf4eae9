// Start, progress window and Stop through the real main window, with the
// real encoder.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QProgressBar>
#include <QSpinBox>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QCheckBox>
#include <QProcess>
#include <cmath>

#include "Quill/QuillFrm.h"
#include "Quill/editors/BorderGallery.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/EditVideoFrm.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/editors/VideoCrop.h"
#include "Quill/lists/SlideOps.h"
#include "Quill/ui/ListTrees.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/QuillFrmMaking.h"
#include "quill_media_util.h"
#include "Quill/core/Languages.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/ProgressFrm.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SelectFrm.h"
#include "Quill/ui/StatusLine.h"
#include "making_fixture.h"
#include "platform/base/ini.h"
#include "quill_test_util.h"

using namespace quill;
using namespace quilltest;
using namespace makingtest;

namespace {

struct Env {
  QTemporaryDir runtime, data, home, media;
  FakeDialogs dialogs;
  FakePrompts prompts;
  std::vector<TMyRec> slides;
  TAlbumSettings album;
  std::unique_ptr<TfrmQuill> w;

  explicit Env(int64_t display = 0) {
    qputenv("NORVANE_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    MakeSlideshow(media, slides, album);
    if (display > 0)
      for (TMyRec& r : slides) r.PictureDelay = display;
    TQuillStartup s;
    s.ProgramFolder = BinFolder();
    s.ConfigFolder = data.path() + "/";
    s.DataFolder = data.path() + "/";
    s.Dialogs = &dialogs;
    s.ServeWindowClass = false;
    w = std::make_unique<TfrmQuill>(s);
    w->SetPrompts(&prompts);
    // Prepared slides go straight into the slide list; the grid is not needed to make a video.
    for (TMyRec r : slides) {
      r.Id = kPictureIdPrefix + QString::number(w->PanelList->vsttree->topLevelItemCount() + 1);
      AppendNode(w->PanelList->vsttree, r);
    }
    w->MutableSettings().OutputPath = media.path();
    w->MutableSettings().TensileID = 100;  // enlarge, without asking
    w->MutableSettings().EnlargeSmallPictures = true;
    w->Making()->AlbumSource = [this] { return album; };
  }
  // A music item of a tone of that many seconds with its lyric file; no
  // lyric file when it cannot be written.
  TMyRec Song(int seconds, const QByteArray& lyrics) {
    TMyRec music;
    music.Id = QString::fromLatin1(kMusicIdPrefix) + "1";
    music.ImageFileName = media.filePath("song.mp3");
    MakeTone(music.ImageFileName, 440, 44100, 2, seconds);
    music.MusicDuration = seconds * int64_t(1000000);
    QFile lrc(media.filePath("song.lrc"));
    if (lrc.open(QIODevice::WriteOnly) && lrc.write(lyrics) == lyrics.size())
      music.LrcFileName = lrc.fileName();
    return music;
  }
  void Choose(const TMakingOutput& out, const QString& name) {
    w->Making()->OutputSource = [out] { return out; };
    w->Making()->ChooseOutput = [name](const TOutputChoiceRequest&) {
      return TOutputChoice{omEndWithPictures, name};
    };
  }
};

// Answers the output choice dialog as soon as it is up: OK or Cancel, and
// tells the file name it showed.
void AnswerOutputChoice(bool ok, QString* name) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, ok, name] {
    auto* dlg = qobject_cast<TfrmSelect*>(QApplication::activeModalWidget());
    if (!dlg) return;
    poll->stop();
    poll->deleteLater();
    *name = dlg->edtOutputFile->text();
    (ok ? dlg->btnOK : dlg->btnCancel)->click();
  });
  poll->start(20);
}

bool Near(QRgb p, QRgb q, int tol = 60) {
  return std::abs(qRed(p) - qRed(q)) <= tol && std::abs(qGreen(p) - qGreen(q)) <= tol &&
         std::abs(qBlue(p) - qBlue(q)) <= tol;
}

// The runs here make a few seconds of video; the cap on their end only
// catches a run that never ends, also in a sanitizer build on a busy machine
// (many times slower).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kRunEndCapMs = 1200000;
#else
constexpr int kRunEndCapMs = 300000;
#endif

bool WaitForEnd(TfrmQuill& w) {
  bool ended = false;
  QMetaObject::Connection conn = QObject::connect(w.Making(), &TMakingControl::RunEnded,
                                                  [&](bool, bool, const QString&) { ended = true; });
  const bool r = WaitFor([&] { return ended; }, kRunEndCapMs);
  QObject::disconnect(conn);
  return r;
}

// Starts the run into `folder` with small pictures enlarged, confirming the
// output choice, and waits for its end: the output file's name, empty when
// it did not start or end.
QString MakeVideoInto(TfrmQuill& w, const QString& folder) {
  w.MutableSettings().OutputPath = folder;
  w.MutableSettings().TensileID = 100;
  w.MutableSettings().EnlargeSmallPictures = true;
  QString name;
  AnswerOutputChoice(true, &name);
  w.Panel2->btnStartConvert->click();
  if (!w.Making()->Running() || !WaitForEnd(w)) return {};
  return name;
}

}  // namespace

TEST(MakingOutput, ProfileValuesMakeTheOptionText) {
  struct Case {
    const char* profile;
    QString ext, start;
    QStringList has;
  } cases[] = {
      {"MP4||mp4&mp4@1280*720&MPEG4&25&AAC&3+",
       ".mp4",
       " -q:v 3 -c:v mpeg4 -f mp4 -r 25/1",
       {"-vf \"scale=1280:720\"", "-c:a aac -astrict experimental -b:a 128k -ac 2 -ar 44100",
        "-aspect 16:9"}},
      // The target presets come first and their rate is the only one.
      {"VCD(*.mpg)||pvcd&mpg@352*288&mpeg1video&25&mp2&0+",
       ".mpg",
       " -target pal-vcd -r 25 -q:v 0",
       {"-c:v mpeg1video", "-c:a mp2"}},
      {"avi||avi&avi@640*480&xvid&29.97&MP3&3+",
       ".avi",
       " -q:v 3 -c:v libxvid -f avi -r 30000/1001",
       {"-c:a libmp3lame", "-aspect 4:3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    TMakingOutput out;
    QString error;
    ASSERT_TRUE(MakingOutputFromProfile(c.profile, out, &error)) << error.toStdString();
    EXPECT_EQ(out.Ext, c.ext);
    TTimeLine time;
    time.TimeLength = 12000000;
    const QString text = OutputOptionText(out, ParseFrameSize(out.LFrameSize), time, 2);
    EXPECT_TRUE(text.startsWith(c.start)) << text.toStdString();
    EXPECT_EQ(text.count(QLatin1String("-r ")), 1) << text.toStdString();
    for (const QString& h : c.has)
      EXPECT_TRUE(text.contains(h)) << h.toStdString() << " in " << text.toStdString();
  }
  // A damaged profile is refused with its reason.
  TMakingOutput out;
  QString error;
  EXPECT_FALSE(MakingOutputFromProfile("no profile", out, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(MakingWindow, StartUsesTheChosenProfileTheOutputChoiceAndTheAlbum) {
  Env env;
  TfrmQuill& w = *env.w;
  // Nothing replaced: the profile list, the dialog and the window's album settings.
  w.Making()->OutputSource = nullptr;
  w.Making()->AlbumSource = nullptr;
  w.Album = env.album;
  // Cancelling the dialog starts nothing.
  QString shown;
  AnswerOutputChoice(false, &shown);
  w.Panel2->btnStartConvert->click();
  EXPECT_FALSE(w.Making()->Running());
  EXPECT_TRUE(w.isEnabled());
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(env.media.filePath(shown)));
  struct Case {
    QString title, ext, codec;
    QSize size;
  } cases[] = {{"MP4", ".mp4", "mpeg4", {1280, 720}},
               {"avi", ".avi", "mpeg4", {640, 480}},
               {"VCD(*.mpg)", ".mpg", "mpeg1video", {352, 288}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    const int index = w.Panel2->cbxProfile->findText(c.title);
    ASSERT_GE(index, 0);
    w.Panel2->cbxProfile->setCurrentIndex(index);
    w.cbxProfileChange(index);
    QString name;
    AnswerOutputChoice(true, &name);
    w.Panel2->btnStartConvert->click();
    ASSERT_TRUE(w.Making()->Running()) << env.prompts.errors.join("\n").toStdString();
    EXPECT_TRUE(name.endsWith(c.ext)) << name.toStdString();
    ASSERT_TRUE(WaitForEnd(w));
    const Probe pr = ProbeVideo(env.media.filePath(name));
    EXPECT_EQ(pr.codec, c.codec);
    EXPECT_EQ(QSize(pr.width, pr.height), c.size);
    EXPECT_EQ(pr.rate, "25/1");
    // Ten one-second slides and the album's one-second header and trailer.
    EXPECT_NEAR(pr.duration, 12.0, 0.04 + 1e-9);
  }
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  // The run marked itself in the settings and saved the lists for a restore.
  nv::IniFile ini(w.State().SettingsFileName);
  EXPECT_EQ(ini.ReadString("options", "NonNormalExit"), "1");
  EXPECT_TRUE(ini.ValueExists("options", "LastFileName"));
  EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(env.data.filePath("Temp/Last.pad")); }, 10000));
}

TEST(MakingWindow, StartMakesTheVideoForThreeProfiles) {
  Env env;
  TfrmQuill& w = *env.w;
  struct Case {
    TMakingOutput out;
    QSize size;
  } cases[] = {{Mp4(), {640, 360}}, {Avi(), {640, 480}}, {Vcd(), {352, 288}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out.Ext.toStdString());
    const QString name = "window" + c.out.Ext;
    env.Choose(c.out, name);
    bool ended = false, finished = false;
    int previewFrames = 0;
    QMetaObject::Connection conn =
        QObject::connect(w.Making(), &TMakingControl::RunEnded, [&](bool f, bool, const QString&) {
          ended = true;
          finished = f;
        });
    w.Panel2->btnStartConvert->click();
    ASSERT_TRUE(w.Making()->Running()) << env.prompts.errors.join("\n").toStdString();
    // While it runs: the window is disabled, Start has become Stop, the
    // progress window shows the frames being made.
    EXPECT_FALSE(w.isEnabled());
    EXPECT_EQ(w.Panel2->btnStartConvert->text(), lang::Menu_StopConverter);
    EXPECT_TRUE(w.Menus->menuPause->isEnabled());
    ASSERT_NE(w.Making()->ProgressWindow(), nullptr);
    TPregressFrm* p = w.Making()->ProgressWindow();
    bool grabbed = false;
    ASSERT_TRUE(WaitFor(
        [&] {
          if (w.Making()->ProgressWindow()) {
            previewFrames = p->PageControlFPreview->FramesShown();
            // The window as a person sees it, once the preview and the gauge have moved.
            if (!grabbed && c.out.Ext == ".mp4" && previewFrames > 3 && p->spSkinGauge1->value() > 20) {
              QDir().mkpath(NORVANE_BINARY_DIR "/screenshots");
              grabbed = p->grab().save(NORVANE_BINARY_DIR "/screenshots/making_progress.png");
            }
          }
          return ended;
        },
        120000));
    QObject::disconnect(conn);
    EXPECT_TRUE(finished);
    EXPECT_GT(previewFrames, 0);
    // Back to idle.
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(w.Making()->ProgressWindow(), nullptr);
    EXPECT_EQ(w.Panel2->btnStartConvert->text(), lang::ToolBar_StartConvert);
    EXPECT_FALSE(w.Menus->menuPause->isEnabled());
    const Probe pr = ProbeVideo(env.media.filePath(name));
    EXPECT_EQ(QSize(pr.width, pr.height), c.size);
    EXPECT_EQ(pr.rate, "25/1");
    EXPECT_NEAR(pr.duration, 12.0, 0.04 + 1e-9);
  }
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  EXPECT_TRUE(env.prompts.warnings.isEmpty()) << env.prompts.warnings.join("\n").toStdString();
}

TEST(MakingWindow, ShorteningToTheMusicShowsTheNewPictureTime) {
  Env env;
  TfrmQuill& w = *env.w;
  TMyRec music;
  music.ImageFileName = env.media.filePath("tone.mp3");
  MakeTone(music.ImageFileName, 8);
  music.MusicDuration = 8000000;
  AppendNode(w.MusicList->vsttree1, music);
  w.Making()->OutputSource = [] { return Mp4(); };
  w.Making()->ChooseOutput = [](const TOutputChoiceRequest&) {
    return TOutputChoice{omShortenPictures, "shortened.mp4"};
  };
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << env.prompts.errors.join("\n").toStdString();
  int64_t total = 0;
  for (int i = 0; i < w.PanelList->vsttree->topLevelItemCount(); ++i) {
    const PMyRec r = NodeData(w.PanelList->vsttree->topLevelItem(i));
    total += r->PictureDelay + r->TransitionDelay;
  }
  EXPECT_LT(total, 10000000);
  EXPECT_TRUE(w.Panel2->lblImageTime->text().contains(DurationWords(total))) << total;
  ASSERT_TRUE(WaitForEnd(w));
}

// Files gone since they were added. At Start each missing picture and song
// is said and its item leaves the list, and a missing header picture is said
// before the video is made; the totals shown then match the video.
TEST(MakingWindow, MissingFilesAreSaidAtStartAndLeaveTheLists) {
  Env env;
  TfrmQuill& w = *env.w;
  TMyRec song;
  song.ImageFileName = env.media.filePath("tone.mp3");
  MakeTone(song.ImageFileName, 440, 44100, 2, 3);
  song.MusicDuration = 3000000;
  TMyRec gone = song;
  gone.ImageFileName = env.media.filePath("gone.mp3");
  for (const TMyRec& r : {gone, song}) AppendNode(w.MusicList->vsttree1, r);
  const QString missingSlide = env.slides[3].ImageFileName;
  ASSERT_TRUE(QFile::remove(missingSlide));
  ASSERT_TRUE(QFile::remove(env.album.Header.File));
  env.Choose(Mp4(), "missing.mp4");
  TOutputChoiceRequest asked{};
  w.Making()->ChooseOutput = [&](const TOutputChoiceRequest& rq) {
    asked = rq;
    return TOutputChoice{omEndWithPictures, "missing.mp4"};
  };
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << env.prompts.errors.join("\n").toStdString();
  const QStringList said = env.prompts.errors;
  ASSERT_EQ(said.size(), 3) << said.join("\n").toStdString();
  EXPECT_TRUE(said[0].contains(missingSlide));
  EXPECT_TRUE(said[1].contains(gone.ImageFileName));
  EXPECT_TRUE(said[2].contains(env.album.Header.File));
  ASSERT_EQ(w.PanelList->vsttree->topLevelItemCount(), 9);
  ASSERT_EQ(w.MusicList->vsttree1->topLevelItemCount(), 1);
  for (int i = 0; i < 9; ++i)
    EXPECT_NE(NodeData(w.PanelList->vsttree->topLevelItem(i))->ImageFileName, missingSlide);
  const int64_t pictures = 9 * 1000000;
  EXPECT_EQ(asked.PicCount, 9);
  EXPECT_EQ(asked.VideoDuration, pictures);
  EXPECT_EQ(asked.MusicCount, 1);
  EXPECT_EQ(asked.AudioDuration, 3000000);
  EXPECT_TRUE(w.Panel2->lblImageTime->text().contains(DurationWords(pictures)))
      << w.Panel2->lblImageTime->text().toStdString();
  EXPECT_TRUE(w.Panel2->lblAudioTime->text().contains(DurationWords(3000000)))
      << w.Panel2->lblAudioTime->text().toStdString();
  ASSERT_TRUE(WaitForEnd(w));
  EXPECT_EQ(env.prompts.errors, said);  // nothing said again after the run
  // The header, the nine pictures and the trailer.
  EXPECT_NEAR(ProbeVideo(env.media.filePath("missing.mp4")).duration, 11.0, 0.04 + 1e-9);
}

TEST(MakingWindow, StopAsksAndRestoresTheWindow) {
  Env fresh(20000000);  // long enough not to end by itself
  TfrmQuill& win = *fresh.w;
  fresh.Choose(Mp4(), "stopped.mp4");
  const QStringList threadsBefore = RunThreads();
  bool ended = false, stopped = false;
  QObject::connect(win.Making(), &TMakingControl::RunEnded, [&](bool, bool s, const QString&) {
    ended = true;
    stopped = s;
  });
  win.menuStartConverterClick();
  ASSERT_TRUE(win.Making()->Running());
  TPregressFrm* p = win.Making()->ProgressWindow();
  ASSERT_TRUE(WaitFor([&] { return p->PageControlFPreview->FramesShown() > 0; }, 60000));
  ASSERT_TRUE(win.Making()->Run()->Running());
  // Pause twice comes back to running.
  p->btnPause->click();
  EXPECT_TRUE(win.Making()->Run()->Paused());
  EXPECT_EQ(p->btnPause->text(), lang::Menu_Resume);
  p->btnPause->click();
  EXPECT_FALSE(win.Making()->Run()->Paused());
  EXPECT_EQ(p->btnPause->text(), lang::Menu_Pause);
  // Closing the progress window asks; No keeps everything as it was.
  fresh.prompts.answers = {TAnswer::No};
  p->close();
  EXPECT_TRUE(p->isVisible());
  EXPECT_FALSE(win.isEnabled());
  EXPECT_FALSE(win.Making()->Run()->Paused());
  ASSERT_EQ(fresh.prompts.asked.size(), 1);
  EXPECT_EQ(fresh.prompts.asked[0], lang::Dialog_StopCurConver);
  // Escape is the same request: it never hides the window of a running run.
  fresh.prompts.answers = {TAnswer::No};
  p->reject();
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(fresh.prompts.asked.size(), 2);
  // The progress window's Stop asks again; Yes ends the run.
  fresh.prompts.answers = {TAnswer::Yes};
  p->btnOK->click();
  ASSERT_TRUE(WaitFor([&] { return ended; }, 20000));
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(win.Making()->UserStop());
  EXPECT_TRUE(win.isEnabled());
  EXPECT_EQ(win.Making()->ProgressWindow(), nullptr);
  EXPECT_EQ(win.StatusBar->Status1->text(), lang::Status_Stoped);
  EXPECT_EQ(win.Panel2->btnStartConvert->text(), lang::ToolBar_StartConvert);
  EXPECT_EQ(RunThreads(), threadsBefore);
  EXPECT_GT(ProbeVideo(fresh.media.filePath("stopped.mp4")).duration, 0);
}

TEST(MakingWindow, LyricsSetForAnotherWidthAreAskedAboutFirst) {
  Env env;
  TfrmQuill& w = *env.w;
  env.Choose(Mp4(), "lyrics.mp4");
  env.album.LogoResolution = "1*1";  // the watermark question comes next
  TMyRec music = env.Song(1, "[00:00.50]Hello\n");
  music.LrcFrameWidth = "1";  // set up for an output one pixel wide
  AppendNode(w.MusicList->vsttree1, music);
  struct Case {
    QList<TAnswer> answers;
    int asked;
  } cases[] = {{{TAnswer::No}, 1}, {{TAnswer::Yes, TAnswer::No}, 2}};
  for (const Case& c : cases) {
    env.prompts.asked.clear();
    env.prompts.answers = c.answers;
    w.Panel2->btnStartConvert->click();
    EXPECT_FALSE(w.Making()->Running());
    ASSERT_EQ(env.prompts.asked.size(), c.asked);
    EXPECT_TRUE(env.prompts.asked[0].startsWith("您已修改了输出视频分辨率，之前设置好的歌词参数"))
        << env.prompts.asked[0].toStdString();
    if (c.asked > 1) {
      EXPECT_TRUE(env.prompts.asked[1].contains("相册水印"));
    }
  }
  EXPECT_FALSE(QFileInfo::exists(env.media.filePath("lyrics.mp4")));
  // Going on makes the video with the song's lyrics.
  env.prompts.answers = {TAnswer::Yes, TAnswer::Yes};
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << env.prompts.errors.join("\n").toStdString();
  EXPECT_TRUE(w.Making()->Run()->Lyrics().HasLines());
  ASSERT_TRUE(WaitForEnd(w));
  EXPECT_TRUE(QFileInfo::exists(env.media.filePath("lyrics.mp4")));
}

// A document keeps the output profile and the slide edits of the window that
// saved it: a fresh window opens it and makes the video with both.
TEST(MakingWindow, AReopenedDocumentMakesItsVideoInItsProfileWithItsEdits) {
  QTemporaryDir media;
  // Left half red, right half blue.
  QImage picture(320, 160, QImage::Format_RGB32);
  picture.fill(Qt::red);
  {
    QPainter p(&picture);
    p.fillRect(160, 0, 160, 160, Qt::blue);
  }
  const QString file = media.filePath("halves.png");
  ASSERT_TRUE(picture.save(file));
  const QString doc = media.filePath("album.pad");
  int avi = -1;
  {
    WindowEnv env;
    TfrmQuill w(env.Startup());
    w.SetPrompts(&env.prompts);
    w.AddImageFiles({file});
    ASSERT_TRUE(WaitFor([&] { return !w.Opening && w.Slides().size() == 1; }));
    avi = w.Panel2->cbxProfile->findText("avi");
    ASSERT_GT(avi, 0);
    w.Panel2->cbxProfile->setCurrentIndex(avi);
    w.cbxProfileChange(avi);
    // The custom size as the parameter dialog's spin edits leave it.
    w.MutableSettings().CustomWidth = 1000;
    w.MutableSettings().CustomHeight = 600;
    // A still slide cut in, cropped to its left three quarters, then turned right.
    QTreeWidgetItem* node = w.PanelList->vsttree->topLevelItem(0);
    // Transition, show mode and crop, set in the slide editor as the user sets them.
    emit w.frmImageList->EditRequested(0);
    TfrmEdit* editor = w.Editor();
    ASSERT_NE(editor, nullptr);
    editor->spSkinComboBox1->setCurrentIndex(176);
    editor->spSkinComboBox2->setCurrentIndex(0);
    editor->cboCutMode->setCurrentIndex(3);
    editor->edtCutLeft->setValue(0);
    editor->edtCutTop->setValue(0);
    editor->edtCutWidth->setValue(240);
    editor->edtCutHeight->setValue(160);
    editor->btnCutImage->click();
    editor->btnOk->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.Editor(), nullptr);
    TMyRec* r = NodeData(node);
    ASSERT_EQ(r->CutImageMode, 3);
    ASSERT_EQ(std::make_pair(int(r->TransitionID), int(r->PushPullLen)), std::make_pair(177, 0));
    w.PanelList->vsttree->setCurrentItem(node);
    w.btnHoriFlipClick(2);
    ASSERT_TRUE(r->beEdited);
    env.dialogs.saveAs = doc;
    w.Menus->menuSaveDoc->trigger();
    ASSERT_EQ(w.State().DocumentFileName, doc) << env.prompts.errors.join("\n").toStdString();
  }

  WindowEnv env;  // a new user's settings and work folders
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  ASSERT_EQ(w.Panel2->cbxProfile->currentIndex(), 0);
  env.dialogs.openName = doc;
  w.Menus->menuOpenDoc->trigger();
  ASSERT_TRUE(WaitFor([&] { return !w.Opening; }));
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  // The combo, the label, the state and the settings name the same profile.
  EXPECT_EQ(w.Panel2->cbxProfile->currentIndex(), avi);
  EXPECT_EQ(w.Settings().ProfileIndex, avi);
  EXPECT_EQ(w.State().Profile, w.PicPram.Cell(TPicPram::colProfile, avi));
  EXPECT_TRUE(w.Panel2->lblFormat->text().endsWith("avi")) << w.Panel2->lblFormat->text().toStdString();
  EXPECT_EQ(w.State().OutputWidthText, "640");
  EXPECT_EQ(QSize(w.Settings().CustomWidth, w.Settings().CustomHeight), QSize(1000, 600));
  ASSERT_EQ(w.Slides().size(), 1);
  const TMyRec* r = w.Slides()[0];
  EXPECT_TRUE(r->beEdited);
  EXPECT_NE(r->ImageFileName, r->OriginalImageFileName);
  EXPECT_EQ(QSize(r->ImageSizeW, r->ImageSizeH), QSize(160, 240));
  EXPECT_EQ(w.frmImageList->ImageFileList.value(0), r->ImageFileName);

  const QString name = MakeVideoInto(w, media.path());
  ASSERT_FALSE(name.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  EXPECT_TRUE(name.endsWith(".avi")) << name.toStdString();
  const Probe pr = ProbeVideo(media.filePath(name));
  EXPECT_EQ(QSize(pr.width, pr.height), QSize(640, 480));
  EXPECT_EQ(pr.codec, "mpeg4");
  // The output choice dialog stored the same profile.
  EXPECT_EQ(nv::IniFile(w.State().SettingsFileName).ReadString("options", "ProfileIndex"),
            QString::number(avi));
  // The portrait work picture fills the height: red above, blue below, black beside.
  const std::vector<QImage> frames = DecodeAll(media.filePath(name));
  ASSERT_GT(frames.size(), 10u);
  const QImage& f = frames[frames.size() - 5];
  EXPECT_TRUE(Near(f.pixel(400, 150), qRgb(255, 0, 0))) << std::hex << f.pixel(400, 150);
  EXPECT_TRUE(Near(f.pixel(400, 420), qRgb(0, 0, 255))) << std::hex << f.pixel(400, 420);
  EXPECT_TRUE(Near(f.pixel(60, 240), qRgb(0, 0, 0))) << std::hex << f.pixel(60, 240);
}

// Open-file dialogs that answer from a script.
struct ScriptedFiles : IQuillFiles {
  QList<QStringList> answers;
  QStringList OpenFiles(const QString&, const QString&, const QString&, bool) override {
    return answers.isEmpty() ? QStringList() : answers.takeFirst();
  }
};

// A text and a picture put on a slide with the editor's own controls are
// saved with the document, come back with it, and are in its video.
TEST(MakingWindow, OverlaysSetInTheEditorReachTheReopenedDocumentsVideo) {
  QTemporaryDir media;
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(QColor(128, 128, 128));
  const QString file = media.filePath("grey.png");
  ASSERT_TRUE(picture.save(file));
  QImage green(80, 60, QImage::Format_RGB32);
  green.fill(Qt::green);
  const QString greenFile = media.filePath("green.png");
  ASSERT_TRUE(green.save(greenFile));
  const QString doc = media.filePath("overlays.pad");
  QString texts, pictures;
  {
    WindowEnv env;
    ScriptedFiles files;
    files.answers << QStringList{greenFile};
    TQuillStartup s = env.Startup();
    s.Files = &files;
    TfrmQuill w(s);
    w.SetPrompts(&env.prompts);
    w.AddImageFiles({file});
    ASSERT_TRUE(WaitFor([&] { return !w.Opening && w.Slides().size() == 1; }));
    const int avi = w.Panel2->cbxProfile->findText("avi");
    ASSERT_GT(avi, 0);
    w.Panel2->cbxProfile->setCurrentIndex(avi);
    w.cbxProfileChange(avi);
    emit w.frmImageList->EditRequested(0);
    TfrmEdit* e = w.Editor();
    ASSERT_NE(e, nullptr);
    e->ChooseColor = [](const QColor&) { return QColor(Qt::red); };
    e->PageControl1->setCurrentWidget(e->tabAddText);
    e->edtAddText->setText(QStringLiteral("Hi"));
    e->btnAddText->click();
    e->FontfColor->click();
    e->FonttColor->click();
    e->edtFontShadowCount->setValue(0);
    e->edtFontSize->setValue(90);
    e->seAddTextLeft->setValue(20);
    e->seAddTextTop->setValue(130);
    e->PageControl1->setCurrentWidget(e->TabPicInPic);
    e->btnAddImageBrower->click();
    ASSERT_EQ(e->chlbAddImage->count(), 1);
    e->cmbShapeMode->setCurrentIndex(0);
    e->edFrameWidth->setValue(0);
    e->sEdAddImageLeft->setValue(200);
    e->sEdAddImageTop->setValue(20);
    e->btnOk->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.Editor(), nullptr);
    const TMyRec* r = w.Slides()[0];
    texts = r->AddTexts;
    pictures = r->AddImages;
    ASSERT_TRUE(texts.startsWith("|%|1&Hi|&|20&130&")) << texts.toStdString();
    ASSERT_EQ(pictures, "|%|1&" + greenFile + "|&|200&20&100&100&100&0&0&0&0&16777215");
    ASSERT_TRUE(r->hasAddImage);
    env.dialogs.saveAs = doc;
    w.Menus->menuSaveDoc->trigger();
    ASSERT_EQ(w.State().DocumentFileName, doc) << env.prompts.errors.join("\n").toStdString();
  }

  WindowEnv env;
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  env.dialogs.openName = doc;
  w.Menus->menuOpenDoc->trigger();
  ASSERT_TRUE(WaitFor([&] { return !w.Opening; }));
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  ASSERT_EQ(w.Slides().size(), 1);
  EXPECT_EQ(w.Slides()[0]->AddTexts, texts);
  EXPECT_EQ(w.Slides()[0]->AddImages, pictures);
  // The editor lists them again.
  emit w.frmImageList->EditRequested(0);
  TfrmEdit* e = w.Editor();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->chlbAddText->count(), 1);
  EXPECT_EQ(e->chlbAddText->item(0)->text(), "Hi");
  ASSERT_EQ(e->chlbAddImage->count(), 1);
  EXPECT_EQ(e->chlbAddImage->item(0)->text(), "green.png");
  e->btnCancel->click();
  QCoreApplication::processEvents();

  const QString name = MakeVideoInto(w, media.path());
  ASSERT_FALSE(name.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  const std::vector<QImage> frames = DecodeAll(media.filePath(name));
  ASSERT_GT(frames.size(), 10u);
  const QImage& f = frames[frames.size() - 5];
  ASSERT_EQ(f.size(), QSize(640, 480));
  // The picture, twice its size in the 640 x 480 frame, and the red text
  // below it on the left; grey elsewhere.
  EXPECT_TRUE(Near(f.pixel(480, 100), qRgb(0, 255, 0))) << std::hex << f.pixel(480, 100);
  EXPECT_TRUE(Near(f.pixel(560, 400), qRgb(128, 128, 128))) << std::hex << f.pixel(560, 400);
  int red = 0;
  for (int y = 260; y < 480; ++y)
    for (int x = 0; x < 320; ++x) red += Near(f.pixel(x, y), qRgb(255, 0, 0), 50) ? 1 : 0;
  EXPECT_GT(red, 1000);
  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR "/screenshots"));
  f.save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/overlays_in_video.png"));
}

// Borders chosen in the slide editor travel in a complete document: a fresh
// window opens it with the slides' borders and the made video shows them.
TEST(MakingWindow, ADocumentWithBordersReopensWithThemAndTheVideoShowsThem) {
  QTemporaryDir media;
  QStringList files;
  for (const char* name : {"a.png", "b.png"}) {
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::red);
    files << media.filePath(name);
    ASSERT_TRUE(picture.save(files.last()));
  }
  // A green band round the edge, a tenth of each side; clear inside.
  QImage border(100, 100, QImage::Format_ARGB32);
  border.fill(Qt::transparent);
  {
    QPainter p(&border);
    p.fillRect(0, 0, 100, 10, Qt::green);
    p.fillRect(0, 90, 100, 10, Qt::green);
  }
  const QString borderFile = media.filePath("band.png");
  ASSERT_TRUE(border.save(borderFile));
  const QString doc = media.filePath("album.padx");
  int avi = -1;
  {
    WindowEnv env;
    TfrmQuill w(env.Startup());
    w.SetPrompts(&env.prompts);
    w.AddImageFiles(files);
    ASSERT_TRUE(WaitFor([&] { return !w.Opening && w.Slides().size() == 2; }));
    avi = w.Panel2->cbxProfile->findText("avi");
    ASSERT_GT(avi, 0);
    w.Panel2->cbxProfile->setCurrentIndex(avi);
    w.cbxProfileChange(avi);
    // Imported on the border page, chosen there, and applied to all.
    emit w.frmImageList->EditRequested(0);
    TfrmEdit* editor = w.Editor();
    ASSERT_NE(editor, nullptr);
    editor->PageControl1->setCurrentWidget(editor->tabAddEdge);
    ASSERT_EQ(editor->BorderGalleries->ImportFiles({borderFile}).size(), 1);
    QListWidget* imported = editor->BorderGalleries->spSkinHorzListBox3;
    QTest::mouseClick(imported->viewport(), Qt::LeftButton, {},
                      imported->visualItemRect(imported->item(1)).center());
    editor->ApplyItems[aiBorder]->trigger();
    editor->btnOk->click();
    ASSERT_TRUE(WaitFor([&] { return w.Editor() == nullptr; }));
    for (const TMyRec* r : w.Slides()) ASSERT_TRUE(r->AddEdgeImage.endsWith("pictures/rim2/band.png"));
    env.dialogs.saveAs = doc;
    w.Menus->menuSaveDoc1->trigger();
    ASSERT_EQ(w.State().DocumentFileName, doc) << env.prompts.errors.join("\n").toStdString();
  }

  WindowEnv env;  // another user: the imported border is not in its folders
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  env.dialogs.openName = doc;
  w.Menus->menuOpenDoc->trigger();
  ASSERT_TRUE(WaitFor([&] { return !w.Opening; }));
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  ASSERT_EQ(w.Slides().size(), 2);
  for (const TMyRec* r : w.Slides()) {
    EXPECT_TRUE(QFileInfo(r->AddEdgeImage).isFile()) << r->AddEdgeImage.toStdString();
    EXPECT_TRUE(r->beEdited);
  }
  w.MutableSettings().OutputPath = media.path();
  QString name;
  AnswerOutputChoice(true, &name);
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << env.prompts.errors.join("\n").toStdString();
  ASSERT_TRUE(WaitForEnd(w));
  const std::vector<QImage> frames = DecodeAll(media.filePath(name));
  ASSERT_GT(frames.size(), 10u);
  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR "/screenshots"));
  frames[frames.size() - 5].save(
      QStringLiteral(NORVANE_BINARY_DIR "/screenshots/video_frame_with_border.png"));
  // The first slide and the last: green bands above and below, red between.
  for (const QImage& f : {frames[5], frames[frames.size() - 5]}) {
    ASSERT_EQ(f.size(), QSize(640, 480));
    EXPECT_TRUE(Near(f.pixel(320, 20), qRgb(0, 255, 0))) << std::hex << f.pixel(320, 20);
    EXPECT_TRUE(Near(f.pixel(320, 460), qRgb(0, 255, 0))) << std::hex << f.pixel(320, 460);
    EXPECT_TRUE(Near(f.pixel(320, 240), qRgb(255, 0, 0))) << std::hex << f.pixel(320, 240);
  }
}

// Lyrics remember the width of the profile they were attached under; another
// profile's width asks about them at Start, the same one does not.
TEST(MakingWindow, LyricsFollowTheChosenProfilesWidth) {
  Env env;
  TfrmQuill& w = *env.w;
  w.Making()->AlbumSource = nullptr;
  auto choose = [&](const char* title) {
    const int index = w.Panel2->cbxProfile->findText(title);
    ASSERT_GE(index, 0);
    w.Panel2->cbxProfile->setCurrentIndex(index);
    w.cbxProfileChange(index);
  };
  choose("avi");
  const QString song = env.media.filePath("song.mp3");
  MakeTone(song, 440, 44100, 2, 1);
  QFile lrc(env.media.filePath("song.lrc"));
  ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
  lrc.write("[00:00.50]Hello\n");
  lrc.close();
  w.AddAudioFiles({song});  // the lyric file beside the song comes with it
  ASSERT_EQ(w.Musics().size(), 1);
  EXPECT_EQ(w.Musics()[0]->LrcFileName, lrc.fileName());
  EXPECT_EQ(w.Musics()[0]->LrcFrameWidth, "640");
  const QString question = QString::fromUtf8("您已修改了输出视频分辨率，之前设置好的歌词参数");
  choose("MP4");
  env.prompts.answers = {TAnswer::No};
  QString name;
  AnswerOutputChoice(true, &name);
  w.Panel2->btnStartConvert->click();
  EXPECT_FALSE(w.Making()->Running());
  ASSERT_EQ(env.prompts.asked.size(), 1);
  EXPECT_TRUE(env.prompts.asked[0].startsWith(question)) << env.prompts.asked[0].toStdString();
  // Back to the width they were set for: no question, the video is made.
  choose("avi");
  env.prompts.asked.clear();
  AnswerOutputChoice(true, &name);
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << env.prompts.errors.join("\n").toStdString();
  ASSERT_TRUE(WaitForEnd(w));
  for (const QString& asked : env.prompts.asked) EXPECT_FALSE(asked.startsWith(question));
}

// A song whose lyric file holds one line of 10 MB: the run makes progress,
// and Stop gives the window back once the run's end has come.
TEST(MakingWindow, AHugeLyricLineNeitherStallsTheRunNorItsStop) {
  Env env(20000000);  // long enough not to end by itself
  TfrmQuill& w = *env.w;
  env.Choose(Mp4(), "huge.mp4");
  const TMyRec music = env.Song(4, "[00:00.10]" + QByteArray(10 * 1024 * 1024, 'W') + "\n");
  ASSERT_FALSE(music.LrcFileName.isEmpty());
  AppendNode(w.MusicList->vsttree1, music);
  QStringList events;
  QObject::connect(w.Making(), &TMakingControl::RunEnded, [&](bool, bool stopped, const QString&) {
    events << QStringLiteral("ended %1").arg(stopped);
  });
  env.prompts.answers = {TAnswer::Yes};  // the lyrics were set up for no size yet: go on
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << env.prompts.asked.join("\n").toStdString();
  ASSERT_TRUE(w.Making()->Run()->Lyrics().HasLines());
  TPregressFrm* p = w.Making()->ProgressWindow();
  ASSERT_TRUE(WaitFor([&] { return p->spSkinGauge1->value() >= 3; }, 120000)) << p->spSkinGauge1->value();
  env.prompts.answers = {TAnswer::Yes};
  p->btnOK->click();
  events << QStringLiteral("stop returned");
  ASSERT_TRUE(WaitFor([&] { return events.size() == 2; }, 20000));
  EXPECT_EQ(events, (QStringList{"stop returned", "ended 1"}));
  EXPECT_TRUE(w.isEnabled());
  EXPECT_GT(ProbeVideo(env.media.filePath("huge.mp4")).duration, 0);
}

namespace {

// Zero crossings per second of the first channel over [from, to) seconds.
double Crossings(const std::vector<int16_t>& left, double from, double to) {
  const size_t a = size_t(from * 44100), b = std::min(left.size(), size_t(to * 44100));
  int n = 0;
  for (size_t i = a + 1; i < b; ++i) n += (left[i - 1] < 0) != (left[i] < 0);
  return b > a ? n / (double(b - a) / 44100) : 0;
}

double Rms(const std::vector<int16_t>& left, double from, double to) {
  const size_t a = size_t(from * 44100), b = std::min(left.size(), size_t(to * 44100));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += double(left[i]) * left[i];
  return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

}  // namespace

// A phone clip added through the add-video command, cropped and turned in its
// dialog, with its sound kept at half and the music off meanwhile: the made
// video shows the slide's picture so, and plays the clip's sound in the
// slide's time at that volume.
TEST(MakingWindow, AVideoSlideIsMadeAsItsDialogSetIt) {
  QTemporaryDir runtime, data, home, media;
  qputenv("NORVANE_RUNTIME_DIR", runtime.path().toLocal8Bit());
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
  // Stored landscape (red top left, green bottom left, blue right half) with
  // a quarter turn in the metadata: it plays upright (as the ffmpeg tool
  // shows it), blue above, red and green below.
  const QString stored = media.filePath("stored.mp4"), phone = media.filePath("phone.mp4");
  MakeMedia(stored,
            "color=c=red:s=1280x720:r=30:d=2,drawbox=x=640:y=0:w=640:h=720:c=blue:t=fill,"
            "drawbox=x=0:y=360:w=640:h=360:c=green:t=fill",
            {"-f", "lavfi", "-i", "sine=frequency=1000:duration=2", "-shortest", "-pix_fmt", "yuv420p"});
  QProcess ff;
  ff.start("ffmpeg",
           {"-v", "error", "-y", "-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", phone});
  ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0);
  const QString picture = media.filePath("picture.png"), song = media.filePath("song.mp3");
  ASSERT_TRUE(MakePicture(picture, 640, 360));
  MakeTone(song, 440, 44100, 2, 8);

  FakeDialogs dialogs;
  FakePrompts prompts;
  ScriptedFiles files;
  TQuillStartup s;
  s.ProgramFolder = BinFolder();
  s.ConfigFolder = s.DataFolder = data.path() + "/";
  s.Dialogs = &dialogs;
  s.Files = &files;
  s.ServeWindowClass = false;
  TfrmQuill w(s);
  w.SetPrompts(&prompts);
  w.MutableSettings().OutputPath = media.path();
  w.MutableSettings().TensileID = 100;
  w.MutableSettings().EnlargeSmallPictures = true;
  const auto slides = [&w] { return w.PanelList->vsttree->topLevelItemCount(); };
  files.answers << QStringList{picture} << QStringList{song};
  w.btnAddImageFileClick();
  ASSERT_TRUE(WaitFor([&] { return !w.Opening && slides() == 1; }));
  w.AddImageFiles({phone}, true);  // a clip batch, as the grid hands it over
  ASSERT_TRUE(WaitFor([&] { return !w.Opening && slides() == 2; }));
  w.btnAddAudioFileClick();

  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TfrmEditVideo*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->cboCutMode->setCurrentIndex(vcFree);
    dlg->edtH->setValue(640);
    dlg->edtY->setValue(640);  // the lower half: red left, green right
    dlg->spSkinComboBox1->setCurrentIndex(1);  // turned right
    dlg->spSkinSpinEdit1->setValue(50);
    dlg->spSkinSpinEdit2->setValue(0);
    dlg->btnOK->click();
  });
  emit w.frmImageList->EditRequested(1);
  ASSERT_EQ(w.Slides()[1]->CutImageMode, vcFree);

  const QString out = media.filePath("made.mp4");
  w.Making()->OutputSource = [] { return Mp4(); };
  w.Making()->ChooseOutput = [](const TOutputChoiceRequest&) {
    return TOutputChoice{omEndWithPictures, QStringLiteral("made.mp4")};
  };
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << prompts.errors.join("\n").toStdString();
  ASSERT_TRUE(WaitForEnd(w));
  EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join("\n").toStdString();

  // The picture slide takes 1 + 3 s, then the video slide its 2 s; the
  // profile writes 25 frames a second.
  const std::vector<QImage> frames = DecodeAll(out);
  ASSERT_EQ(frames.size(), 150u);
  // The lower half turned right stands 640 x 720: fitted into 640 x 360 it is
  // 320 wide in the middle, red above green.
  const QImage& f = frames[125];
  EXPECT_TRUE(Near(f.pixel(320, 80), qRgb(255, 0, 0))) << QColor(f.pixel(320, 80)).name().toStdString();
  EXPECT_TRUE(Near(f.pixel(320, 280), qRgb(0, 128, 0))) << QColor(f.pixel(320, 280)).name().toStdString();
  EXPECT_TRUE(Near(f.pixel(60, 180), qRgb(0, 0, 0)));
  EXPECT_TRUE(Near(f.pixel(580, 180), qRgb(0, 0, 0)));
  QDir().mkpath(NORVANE_BINARY_DIR "/screenshots");
  f.save(NORVANE_BINARY_DIR "/screenshots/making_video_slide_frame.png");

  nv::TFFDecoder d;
  d.DesireAudioChannels = 2;
  d.DesireAudioSampleRate = 44100;
  d.DesireAudioSampleFormat = 1;
  ASSERT_TRUE(d.LoadFile(out));
  std::vector<int16_t> left;
  nv::TWaveInfo wave;
  while (d.DecodeAudio(wave)) {
    const auto* p = reinterpret_cast<const int16_t*>(wave.Buffer);
    for (int i = 0; i < wave.Samples; ++i) left.push_back(p[2 * i]);
  }
  // The music (440 Hz) under the picture, the clip (1000 Hz) at half under
  // the video slide, the music silent there.
  const double music = Rms(left, 0.5, 3.5), clip = Rms(left, 4.3, 5.7);
  EXPECT_NEAR(Crossings(left, 0.5, 3.5), 880, 40);
  EXPECT_NEAR(Crossings(left, 4.3, 5.7), 2000, 60);
  EXPECT_GT(music, 1500);
  EXPECT_NEAR(clip / music, 0.5, 0.08) << clip << " / " << music;
}
