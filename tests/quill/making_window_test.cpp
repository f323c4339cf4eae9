// Start, the progress window, Pause and Stop through the real main window,
// with the real encoder.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <csignal>

#include "Quill/core/Languages.h"
#include "Quill/lists/SlideOps.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/ProgressFrm.h"
#include "Quill/ui/StatusLine.h"
#include "platform/base/ini.h"
#include "platform/suite/terminate.h"

#include "tests/quill/making_window_fixture.h"

using namespace quill;
using namespace quilltest;
using namespace makingtest;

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
    ASSERT_GE(ChooseProfile(w, c.title), 0);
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
  // The run's threads end right after its end is said (later on a slow build).
  EXPECT_TRUE(WaitFor([&] { return RunThreads() == threadsBefore; }, 10000))
      << RunThreads().join(' ').toStdString();
  EXPECT_GT(ProbeVideo(fresh.media.filePath("stopped.mp4")).duration, 0);
}

// Stopped before the first picture (here before the encoder has started, as
// a kill right after Start does): no file, the box and the status line say
// that nothing was made, and the folder is not opened as after a stop.
TEST(MakingWindow, AStopBeforeTheFirstPictureSaysNothingWasMade) {
  Env env(20000000);
  TfrmQuill& w = *env.w;
  env.Choose(Mp4(), "early.mp4");
  bool ended = false, stopped = false;
  QString message;
  QObject::connect(w.Making(), &TMakingControl::RunEnded, [&](bool, bool s, const QString& m) {
    ended = true;
    stopped = s;
    message = m;
  });
  w.menuStartConverterClick();
  ASSERT_TRUE(w.Making()->Running());
  w.Making()->StopWithoutAsking();
  ASSERT_TRUE(WaitFor([&] { return ended; }, 20000));
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(w.Making()->NothingMade());
  EXPECT_EQ(message, lang::Messages_NothingMade);
  EXPECT_EQ(env.prompts.warnings, QStringList{lang::Messages_NothingMade});
  ASSERT_TRUE(WaitFor([&] { return w.StatusBar->Status1->text() == lang::Messages_NothingMade; }, 5000));
  EXPECT_FALSE(QFileInfo::exists(env.media.filePath("early.mp4")));
  EXPECT_TRUE(QDir(env.media.path()).entryList({".nvpart-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A question that stays open as a message box does, with the run going on
// under it, until it is answered or withdrawn.
struct OpenQuestion : FakePrompts {
  QEventLoop* loop = nullptr;
  bool withdrawn = false;
  TAnswer Ask(const QString& text, bool) override {
    asked << text;
    QEventLoop open;
    loop = &open;
    open.exec();
    loop = nullptr;
    return TAnswer::No;
  }
  void WithdrawQuestion() override {
    withdrawn = true;
    if (loop) loop->quit();
  }
};

// The stop question of a close closes itself when the run ends under it: no
// stale question stays behind the run's end, and the window stays open.
TEST(MakingWindow, TheStopQuestionClosesItselfWhenTheRunEnds) {
  Env fresh;
  TfrmQuill& win = *fresh.w;
  OpenQuestion question;
  win.SetPrompts(&question);
  fresh.Choose(Mp4(), "ended.mp4");
  bool staleAtEnd = false, ended = false;
  QObject::connect(win.Making(), &TMakingControl::RunEnded, [&](bool finished, bool, const QString&) {
    ended = finished;
    staleAtEnd = question.loop && !question.withdrawn;
    if (question.loop) question.loop->quit();  // what a user would do at last
  });
  win.show();
  win.menuStartConverterClick();
  ASSERT_TRUE(win.Making()->Running());
  ASSERT_TRUE(WaitFor([&] { return win.Converting; }, 60000));
  EXPECT_FALSE(win.close());
  EXPECT_TRUE(ended);
  EXPECT_FALSE(staleAtEnd);
  ASSERT_EQ(question.asked.size(), 1);
  EXPECT_EQ(question.asked[0], lang::Dialog_StopCurConver);
  EXPECT_TRUE(win.isVisible());
  EXPECT_FALSE(win.Making()->Running());
  win.SetPrompts(&fresh.prompts);
}

// The stop question of the progress window's own close (the run waits,
// paused, under it) while the session ends: the run stops, its end frees the
// progress window while the window's close still waits for the answer, and
// nothing of the window is read afterwards (the sanitizer build reads every
// freed byte).
TEST(MakingWindow, TheProgressWindowsCloseOutlivesTheRunEndingUnderItsQuestion) {
  Env fresh(20000000);  // long enough not to end by itself
  TfrmQuill& win = *fresh.w;
  OpenQuestion question;
  win.SetPrompts(&question);
  fresh.Choose(Mp4(), "closed.mp4");
  bool ended = false, stopped = false;
  QObject::connect(win.Making(), &TMakingControl::RunEnded, [&](bool, bool s, const QString&) {
    ended = true;
    stopped = s;
  });
  win.show();
  win.menuStartConverterClick();
  ASSERT_TRUE(win.Making()->Running());
  const QPointer<TPregressFrm> p = win.Making()->ProgressWindow();
  ASSERT_TRUE(p);
  ASSERT_TRUE(WaitFor([&] { return p->PageControlFPreview->FramesShown() > 0; }, 60000));
  // The session ends while the question is open, as its signal arrives.
  // Closed from the event loop, as the window's close box closes it.
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] {
    QTimer::singleShot(0, &win, [&win] { win.Terminate(); });
    p->close();
    loop.quit();
  });
  loop.exec();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(question.withdrawn);
  ASSERT_EQ(question.asked.size(), 1);
  EXPECT_EQ(question.asked[0], lang::Dialog_StopCurConver);
  EXPECT_TRUE(WaitFor([&] { return !p && !win.isVisible(); }, 10000));
  EXPECT_GT(ProbeVideo(fresh.media.filePath("closed.mp4")).duration, 0);
  win.SetPrompts(&fresh.prompts);
}

// A picture gone from the disk is said at the start and its slide leaves the
// list. While the box is open a load that ends may remove another slide
// (here the first): the slide that leaves is still the one whose picture is
// gone, not the one at its old place.
TEST(MakingWindow, AMissingPictureLeavesByItselfWhenASlideGoesUnderItsBox) {
  Env fresh;
  TfrmQuill& win = *fresh.w;
  struct LoadEndsUnderTheBox : FakePrompts {
    TfrmQuill* w = nullptr;
    void Error(const QString& text) override {
      FakePrompts::Error(text);
      if (errors.size() == 1) w->RemoveImageFromList(0);
    }
  } prompts;
  prompts.w = &win;
  win.SetPrompts(&prompts);
  const auto files = [&] {
    QStringList out;
    for (const TMyRec* r : win.Slides()) out << QFileInfo(r->ImageFileName).fileName();
    return out;
  };
  ASSERT_EQ(files().size(), 10);
  ASSERT_TRUE(QFile::remove(fresh.slides[4].ImageFileName));
  // No output chosen: the start ends after its checks.
  win.Making()->ChooseOutput = [](const TOutputChoiceRequest&) { return TOutputChoice{omNone, {}}; };
  win.menuStartConverterClick();
  ASSERT_EQ(prompts.errors.size(), 1);
  EXPECT_TRUE(prompts.errors[0].contains("pic4.jpg")) << prompts.errors[0].toStdString();
  EXPECT_EQ(files().join(' ').toStdString(),
            "pic1.png pic2.jpg pic3.png pic5.png pic6.jpg pic7.png pic8.jpg pic9.png");
  win.SetPrompts(&fresh.prompts);
}

// A kill during a run, with the signals taken as the program's main takes
// them: nothing is asked, the run stops as its Stop does and the window
// closes; the automatic files and the work pictures they may name stay for
// the next start.
TEST(MakingWindow, ATerminateSignalStopsTheRunAndKeepsWhatTheNextStartRestores) {
  Env env(20000000);  // long enough not to end by itself
  TfrmQuill& w = *env.w;
  env.Choose(Mp4(), "killed.mp4");
  w.show();
  nv::suite::TerminateSignals terminate([&w] { w.Terminate(); });
  ASSERT_TRUE(terminate.Active());
  w.menuStartConverterClick();
  ASSERT_TRUE(w.Making()->Running());
  TPregressFrm* p = w.Making()->ProgressWindow();
  ASSERT_TRUE(WaitFor([&] { return p->PageControlFPreview->FramesShown() > 0; }, 60000));
  const QString lastPad = env.data.filePath("Temp/Last.pad");
  ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(lastPad); }, 10000));
  const QString work = w.State().WorkBaseFolder;
  const QString settings = w.State().SettingsFileName;

  ::raise(SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return !w.isVisible(); }));
  EXPECT_FALSE(w.Making()->Running());
  EXPECT_TRUE(env.prompts.asked.isEmpty()) << env.prompts.asked.join('|').toStdString();
  EXPECT_TRUE(QDir(env.media.path()).entryList({".nvpart-*"}, QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_GT(ProbeVideo(env.media.filePath("killed.mp4")).duration, 0) << "the stopped video is whole";
  env.w.reset();  // the window goes as main's loop ends
  EXPECT_TRUE(QFileInfo::exists(lastPad));
  EXPECT_EQ(nv::IniFile(settings).ReadString("options", "NonNormalExit"), "1");
  EXPECT_TRUE(QFileInfo(work).isDir());
  QDir(work).removeRecursively();
}
