// Zentor's runs through the main window, offscreen: the commands over a fake
// encoder (stop selected and the finished list, stop all, failures, the
// after-done action through a fake power control, drops during a run), the
// progress window's tabs, and one real run of eight generated files by four
// encoders into three profiles, with a screenshot of the run window.
#include <gtest/gtest.h>

#include <QScreen>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QPushButton>
#include <QTimer>
#include <QBuffer>
#include <QCryptographicHash>
#include <QTest>
#include <QUrlQuery>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QTabWidget>

#include "converter/core/Languages.h"
#include "converter/dialogs/OptionFrm.h"
#include "converter/main/FinishedFrm.h"
#include "converter/main/ProgressFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/UpdateFrm.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/codepage.h"
#include "platform/base/format.h"
#include "platform/base/ini.h"
#include "platform/desktop/power.h"
#include "tests/common/loopback_http.h"
#include "tests/converter/fake_pool_encoder.h"
#include "tests/converter/editor_fixtures.h"
#include "tests/converter/run_window_fixture.h"
#include "tests/converter/zentor_fixtures.h"

using namespace zentor;
using zentortest::Drain;
using zentortest::FakeEncoder;
using zentortest::FakeFactory;
using zentortest::WaitFor;

using zentortest::FakePower;
using zentortest::kAvi;
using zentortest::kMp3;
using zentortest::kMp4;
using zentortest::RunWindow;

TEST(ZentorRunWindow, StopSelectedIsListedAtTheEndInsteadOfTheAfterDoneAction) {
  RunWindow rw(true);
  TfrmMain& w = *rw.w;
  w.Options.ThreadCount = 2;
  w.SetAfterConverterDone(3);  // shut down
  TTaskNode* a = rw.AddItem("a");
  rw.AddItem("b");
  rw.AddItem("c");
  EXPECT_TRUE(w.menuStart->isEnabled());
  EXPECT_FALSE(w.menuPause->isEnabled());
  w.btnStartClick();
  rw.Settle();
  ASSERT_TRUE(w.Converting);
  EXPECT_FALSE(w.menuStart->isEnabled());
  EXPECT_TRUE(w.menuPause->isEnabled());
  EXPECT_FALSE(w.menuAddFiles->isEnabled());
  ASSERT_EQ(rw.factory->Running().size(), 2u);
  // A drop during a run is ignored.
  w.DropFiles({zentortest::F().video}, false);
  EXPECT_FALSE(w.AddingFiles());
  EXPECT_EQ(w.List->TopCount(), 3);

  rw.Select(a);
  EXPECT_TRUE(w.menuMainStopSelected->isEnabled());
  w.menuMainStopSelectedClick();
  ASSERT_TRUE(w.frmFinished);
  EXPECT_EQ(w.frmFinished->Lines(), QStringList({"1. a.avi -- " + lang::Finished_UserStop}));
  rw.Settle();
  EXPECT_NE(rw.factory->RunningOn("/in/c.avi"), nullptr) << "the slot goes on with the next item";
  rw.FinishAll();
  ASSERT_FALSE(w.Converting);
  ASSERT_EQ(rw.messages.size(), 1);
  EXPECT_EQ(rw.messages[0], lang::Finished_Caption + "\n1. a.avi -- " + lang::Finished_UserStop);
  QCoreApplication::processEvents();
  EXPECT_TRUE(rw.power->asked.empty()) << "no after-done action after single stops";
  EXPECT_FALSE(w.frmFinished);
  EXPECT_FALSE(w.frmProgress) << "the progress window goes with the run";
  EXPECT_TRUE(w.menuStart->isEnabled());
  EXPECT_TRUE(w.isEnabled());
}

TEST(ZentorRunWindow, StartAsksAboutDiskSpaceAndOverwrites) {
  RunWindow rw(true);
  TfrmMain& w = *rw.w;
  TTaskNode* a = rw.AddItem("a");
  const QString out = a->Rec.OutputFileName;
  a->Rec.InputLength = 1e13;  // some 115 days: more than any disk holds at this rate
  rw.answer = false;
  w.btnStartClick();
  ASSERT_EQ(rw.questions.size(), 1);
  EXPECT_EQ(rw.questions[0], nv::Format(lang::Dialog_OutputDisksizeConfirm, QStringLiteral("\n\n")));
  EXPECT_FALSE(w.Converting);
  EXPECT_EQ(a->Rec.OutputFileName, out);
  EXPECT_EQ(rw.factory->created, 0);

  a->Rec.InputLength = 10000000;
  QFile old(out);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an earlier output");
  old.close();
  w.btnStartClick();
  ASSERT_EQ(rw.questions.size(), 2);
  EXPECT_EQ(rw.questions[1], nv::Format(lang::Dialog_ReConConfirmatiom, QStringLiteral("\n\n")));
  EXPECT_FALSE(w.Converting);
  EXPECT_EQ(QFileInfo(out).size(), 17) << "No leaves the file alone";
  rw.answer = true;
  w.btnStartClick();
  EXPECT_TRUE(w.Converting);
  rw.Settle();
  rw.FinishAll();
  EXPECT_FALSE(w.Converting);
}

TEST(ZentorRunWindow, AfterDonePowerActionFollowsOnlyACleanRun) {
  RunWindow rw(true);
  TfrmMain& w = *rw.w;
  w.Options.ThreadCount = 3;
  w.SetAfterConverterDone(4);  // hibernate
  rw.AddItem("a");
  rw.AddItem("b");
  w.btnStartClick();
  rw.Settle();
  rw.FinishAll();
  ASSERT_FALSE(w.Converting);
  EXPECT_TRUE(WaitFor([&] { return !rw.power->asked.empty(); }, 5000));
  EXPECT_EQ(rw.power->asked, std::vector<nv::desktop::TPowerAction>{nv::desktop::TPowerAction::Hibernate});
  EXPECT_TRUE(rw.messages.isEmpty());

  // A failed item: its error lines are shown, and nothing is powered.
  rw.power->asked.clear();
  w.btnStartClick();
  rw.Settle();
  ASSERT_EQ(rw.factory->Running().size(), 2u);
  rw.factory->RunningOn("/in/a.avi")->Fail("broken stream");
  rw.FinishAll();
  ASSERT_FALSE(w.Converting);
  QCoreApplication::processEvents();
  // The task's exception is said at once; the error list follows at the end,
  // both in the language of the texts.
  ASSERT_EQ(rw.messages.size(), 2);
  EXPECT_EQ(rw.messages[0], "(ID:002) /in/a.avi: " + lang::Messages_MediaInvalidData);
  EXPECT_EQ(rw.messages[1], lang::AddFile_Error + "\n1. /in/a.avi\n    Cannot convert, error: " +
                                lang::Messages_MediaInvalidData);
  EXPECT_TRUE(rw.power->asked.empty());
}

// Yes to overwriting and to lowering the profile to the input's values: the
// item writes the file it showed, over the earlier one.
TEST(ZentorRunWindow, AnOptimisedItemOverwritesItsOwnOutput) {
  RunWindow rw(true);
  TfrmMain& w = *rw.w;
  w.AddFiles({zentortest::F().video});  // 320x240 at 400 kbit/s; the profile asks for more
  ASSERT_TRUE(WaitFor([&] { return !w.AddingFiles(); }));
  ASSERT_EQ(w.List->TopCount(), 1);
  TTaskNode* n = w.List->Top(0);
  const QString out = n->Rec.OutputFileName;
  const QString profile = n->Rec.OutFileSet->ProfileStr;
  QFile old(out);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an earlier output");
  old.close();
  w.btnStartClick();
  rw.Settle();
  ASSERT_EQ(rw.questions.size(), 2);
  EXPECT_EQ(rw.questions[0], nv::Format(lang::Dialog_ReConConfirmatiom, QStringLiteral("\n\n")));
  EXPECT_TRUE(rw.questions[1].contains(QFileInfo(zentortest::F().video).fileName()))
      << rw.questions[1].toStdString();
  EXPECT_NE(n->Rec.OutFileSet->ProfileStr, profile) << "the profile was lowered";
  ASSERT_EQ(rw.factory->Running().size(), 1u);
  EXPECT_EQ(rw.factory->Running()[0]->outputs[0].FileName, out);
  EXPECT_EQ(n->Rec.OutputFileName, out);
  EXPECT_EQ(w.List->CellText(n, colOutput), QFileInfo(out).fileName());
  rw.FinishAll();
  EXPECT_FALSE(w.Converting);
}

TEST(ZentorRunWindow, StopAllAsksThenEndsWithoutListOrAction) {
  RunWindow rw(true);
  TfrmMain& w = *rw.w;
  w.Options.ThreadCount = 2;
  w.SetAfterConverterDone(3);
  TTaskNode* a = rw.AddItem("a");
  rw.AddItem("b");
  rw.AddItem("c");
  w.btnStartClick();
  rw.Settle();
  rw.Select(a);
  w.menuMainStopSelectedClick();  // a single stop first ...
  rw.Settle();
  rw.answer = false;
  w.menuMailnStopAllClick();
  EXPECT_EQ(rw.questions.last(), lang::Dialog_BeforeStop);
  EXPECT_TRUE(w.Converting) << "No keeps the run";
  rw.answer = true;
  w.menuMailnStopAllClick();  // ... then the whole run
  rw.Settle();
  ASSERT_FALSE(w.Converting);
  QCoreApplication::processEvents();
  EXPECT_TRUE(rw.messages.isEmpty()) << rw.messages.join('|').toStdString();
  EXPECT_TRUE(rw.power->asked.empty());
  EXPECT_EQ(rw.factory->created, 3) << "two slots, one fresh encoder after the single stop";
}

TEST(ZentorRunWindow, ProgressWindowTabsCountUpAndATabCloseStopsItsTask) {
  RunWindow rw(true);
  TfrmMain& w = *rw.w;
  w.Options.ThreadCount = 2;
  w.Options.ShowRTPreview = true;
  rw.AddItem("a");
  rw.AddItem("b");
  rw.AddItem("c");
  // The main window at the top of the screen, lower than the progress window.
  const QRect screen = w.screen()->availableGeometry();
  w.resize(w.width(), 400);
  w.move(screen.topLeft());
  w.btnStartClick();
  rw.Settle();
  ASSERT_TRUE(w.frmProgress);
  TfrmProgress& p = *w.frmProgress;
  // The tasks' preview objects make the tabs, as the engine would with its first frames.
  auto preview = [&](FakeEncoder* e) { return rw.ShowTab(e); };
  auto running = rw.factory->Running();
  ASSERT_EQ(running.size(), 2u);
  nv::TPreviewer* pa = preview(rw.factory->RunningOn("/in/a.avi"));
  preview(rw.factory->RunningOn("/in/b.avi"));
  ASSERT_EQ(p.PageControlFPreview->count(), 2);
  EXPECT_EQ(p.PageControlFPreview->tabText(0), lang::RunProgress_Task.trimmed() + " 1");
  EXPECT_EQ(p.PageControlFPreview->tabText(1), lang::RunProgress_Task.trimmed() + " 2");
  EXPECT_TRUE(p.isVisible());
  EXPECT_TRUE(screen.contains(p.frameGeometry().topLeft())) << "the title bar is on the screen";
  EXPECT_NEAR(p.frameGeometry().center().x(), w.frameGeometry().center().x(), 2);
  EXPECT_FALSE(w.isEnabled()) << "the main window waits while tabs show";
  rw.factory->RunningOn("/in/b.avi")->Progress(2500000, 10000000, 2 * 1048576);
  rw.Settle();
  p.Timer1Timer();
  EXPECT_EQ(p.spSkinGauge1->value(), 25);
  EXPECT_TRUE(p.spSkinGauge1->format().contains("25.00")) << p.spSkinGauge1->format().toStdString();
  EXPECT_TRUE(p.gbRealtimePreview->title().startsWith("b")) << p.gbRealtimePreview->title().toStdString();

  // The after-done choice here is the main window's.
  p.cmbAfterConversionDone->setCurrentIndex(5);
  emit p.cmbAfterConversionDone->activated(5);
  EXPECT_EQ(w.AfterConversionDoneMode, 5);
  EXPECT_TRUE(w.menuAfterDoneItems[5]->isChecked());

  // Closing a's tab asks, stops only that task and lists its output file.
  const QString outA = w.List->Top(0)->Rec.OutputFileName;
  rw.answer = false;
  p.PageControlFPreviewClose(0);
  EXPECT_FALSE(w.frmFinished);
  rw.answer = true;
  p.PageControlFPreviewClose(0);
  ASSERT_TRUE(w.frmFinished);
  EXPECT_EQ(w.frmFinished->Lines(), QStringList({"1. " + outA + " -- " + lang::Finished_UserStop}));
  pa->Destroy();
  rw.Settle();
  EXPECT_EQ(p.PageControlFPreview->count(), 1);
  // Closing the window asks the stop-all question; No keeps it.
  rw.answer = false;
  EXPECT_FALSE(p.close());
  EXPECT_TRUE(p.isVisible());
  EXPECT_TRUE(w.Converting);
}

// The task a tab shows may end while a question about the run is open (a
// real message box, answered from a timer): its previewer frees the tab, and
// with the last task the run ends and frees the progress window, which owns
// the box. The question then stops nothing, and nothing freed is read (the
// sanitizer build catches the box freed under its own event loop).
TEST(ZentorRunWindow, ATaskEndingUnderAStopQuestionStopsNothing) {
  enum TAskedBy { TabClose, StopButton, WindowClose, MainWindowClose };
  struct Case {
    const char* name;
    TAskedBy by;
    bool last;  // the ending task is the run's last one
  } cases[] = {{"the tab's close, another task goes on", TabClose, false},
               {"the tab's close, the last task", TabClose, true},
               {"Stop, the last task", StopButton, true},
               {"closing the window, the last task", WindowClose, true},
               {"closing the main window, the last task", MainWindowClose, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunWindow rw(true);
    TfrmMain& w = *rw.w;
    w.Options.ThreadCount = 2;
    rw.AddItem("a");
    if (!c.last) rw.AddItem("b");
    w.btnStartClick();
    rw.Settle();
    ASSERT_TRUE(w.frmProgress);
    const QPointer<TfrmProgress> p = w.frmProgress.data();
    FakeEncoder* a = rw.factory->RunningOn("/in/a.avi");
    ASSERT_TRUE(a);
    TTabPreviewer* pv = rw.ShowTab(a);
    ASSERT_EQ(p->PageControlFPreview->count(), 1);
    ASSERT_TRUE(p->isVisible());

    const auto hook = w.QuestionHook;
    w.QuestionHook = nullptr;  // the window's own message boxes
    QString asked;
    bool answered = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      asked = box->text();
      const QPointer<QMessageBox> open = box;
      // The task ends by itself: the engine closes its previewer.
      pv->Destroy();
      a->Finish();
      rw.Settle();
      if (open && open->isVisible()) {
        answered = true;
        open->button(QMessageBox::Yes)->click();
      }
    });
    if (c.by == TabClose) {
      QTabBar* bar = p->PageControlFPreview->tabBar();
      QWidget* x = bar->tabButton(0, QTabBar::RightSide) ? bar->tabButton(0, QTabBar::RightSide)
                                                         : bar->tabButton(0, QTabBar::LeftSide);
      ASSERT_TRUE(x);
      QTest::mouseClick(x, Qt::LeftButton);
    } else if (c.by == StopButton) {
      QTest::mouseClick(p->btnStop, Qt::LeftButton);
    } else if (c.by == WindowClose) {
      p->close();
    } else {
      w.close();
    }
    rw.Settle();
    w.QuestionHook = hook;
    EXPECT_EQ(asked, c.by == TabClose          ? lang::Dialog_StopSelect
                     : c.by == MainWindowClose ? lang::Dialog_BeforeExit
                                               : lang::Dialog_BeforeStop);
    EXPECT_FALSE(w.frmFinished) << "nothing was stopped";
    EXPECT_FALSE(w.UserStopedAll);
    if (c.last) {
      // The run's end withdrew the question with its window.
      EXPECT_FALSE(answered);
      EXPECT_FALSE(w.Converting);
      EXPECT_FALSE(w.frmProgress);
      EXPECT_TRUE(WaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !p;
      }));
      // A close asked for goes on: the run it asked about is over.
      if (c.by == MainWindowClose) EXPECT_FALSE(w.isVisible());
      else EXPECT_TRUE(w.isVisible() && w.isEnabled());
    } else {
      EXPECT_TRUE(answered);
      EXPECT_TRUE(w.Converting);
      EXPECT_EQ(p->PageControlFPreview->count(), 0);
      ASSERT_EQ(rw.factory->Running().size(), 1u);
      EXPECT_TRUE(rw.factory->RunningOn("/in/b.avi"));
    }
  }
}

// From a main window at the bottom of the screen the progress window is
// placed by its frame: the title bar and the button row both stay on the
// screen's free area.
TEST(ZentorRunWindow, ProgressWindowFromTheScreensBottomKeepsItsFrameOnTheScreen) {
  RunWindow rw(true);
  TfrmMain& w = *rw.w;
  w.Options.ShowRTPreview = true;
  w.BannerHidden = true;  // lower than the screen, so the frame alone decides
  rw.AddItem("a");
  const QRect screen = w.screen()->availableGeometry();
  // Its lower part beyond the screen: centred over it the progress window
  // would be too.
  w.move(screen.left(), screen.bottom() - w.frameGeometry().height() + 41);
  ASSERT_EQ(w.frameGeometry().bottom(), screen.bottom() + 40);
  ASSERT_GT(w.frameGeometry().height(), w.height()) << "the main window has a frame";
  w.btnStartClick();
  rw.Settle();
  ASSERT_TRUE(w.frmProgress);
  TfrmProgress& p = *w.frmProgress;
  rw.ShowTab(rw.factory->RunningOn("/in/a.avi"));
  ASSERT_TRUE(p.isVisible());
  // The next tick sees the frame the window system gave it.
  p.Timer1Timer();
  ASSERT_GT(p.frameGeometry().height(), p.height()) << "the window has a frame";
  EXPECT_TRUE(screen.contains(p.frameGeometry())) << p.frameGeometry().bottom() << " " << screen.bottom();
  EXPECT_EQ(p.frameGeometry().bottom(), screen.bottom());
  EXPECT_TRUE(screen.contains(p.btnStop->mapToGlobal(p.btnStop->rect().bottomRight())));
  // Placed once: later ticks leave it where the user may move it.
  p.move(p.frameGeometry().topLeft() - QPoint(0, 20));
  const QPoint at = p.frameGeometry().topLeft();
  p.Timer1Timer();
  EXPECT_EQ(p.frameGeometry().topLeft(), at);
}

namespace {

struct Probe {
  QString vcodec, acodec;
  int width = 0, height = 0;
  double fps = 0, duration = 0;
};

Probe ProbeFile(const QString& file) {
  QProcess p;
  p.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", file});
  p.waitForFinished(30000);
  const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  Probe r;
  for (const QJsonValue& v : o["streams"].toArray()) {
    const QJsonObject s = v.toObject();
    if (s["codec_type"] == "video" && r.vcodec.isEmpty()) {
      r.vcodec = s["codec_name"].toString();
      r.width = s["width"].toInt();
      r.height = s["height"].toInt();
      const QStringList q = s["avg_frame_rate"].toString().split('/');
      if (q.size() == 2 && q[1].toDouble() > 0) r.fps = q[0].toDouble() / q[1].toDouble();
    } else if (s["codec_type"] == "audio" && r.acodec.isEmpty()) {
      r.acodec = s["codec_name"].toString();
    }
  }
  r.duration = o["format"].toObject()["duration"].toString().toDouble();
  return r;
}

}  // namespace

TEST(ZentorRunWindow, EightFilesByFourEncodersIntoThreeProfiles) {
  zentortest::Fixtures& f = zentortest::F();
  const QStringList av = {"-f", "lavfi", "-i", "testsrc=size=480x270:rate=25:duration=6",
                          "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=6"};
  const QStringList inputs = {
      f.Make("e1.mp4", av + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}),
      f.Make("e2.mkv", av + QStringList{"-c:v", "mpeg4", "-c:a", "libvorbis"}),
      f.Make("e3.avi", av + QStringList{"-c:v", "mjpeg", "-c:a", "pcm_s16le"}),
      f.Make("e4.mov", av + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}),
      f.Make("e5.flv", av + QStringList{"-c:v", "flv", "-c:a", "libmp3lame", "-ar", "44100"}),
      f.Make("e6.ts", av + QStringList{"-c:v", "mpeg2video", "-c:a", "mp2"}),
      f.Make("e7.webm", av + QStringList{"-c:v", "libvpx", "-deadline", "realtime", "-c:a", "libopus"}),
      f.Make("e8.wav", {"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=6"}),
  };
  RunWindow rw(false);
  rw.answer = false;  // profiles stay as chosen
  TfrmMain& w = *rw.w;
  w.Options.ThreadCount = 4;
  w.Options.ShowRTPreview = true;
  w.SetAfterConverterDone(0);
  w.AddFiles(inputs);
  ASSERT_TRUE(WaitFor([&] { return !w.AddingFiles(); }));
  QCoreApplication::processEvents();
  ASSERT_EQ(w.List->TopCount(), 8) << w.FailedFiles().join('\n').toStdString();
  // Three profiles: H.264 320x240 25 fps, MPEG-4 at the input's size and rate, MP3.
  // The first four have pictures, so that each of the four slots shows a tab.
  auto profileOf = [](int i) { return i >= 6 ? kMp3 : i % 2 ? kAvi : kMp4; };
  for (int i = 0; i < 8; ++i) {
    TTaskNode* n = w.List->Top(i);
    n->Rec.OutFileSet->ProfileStr = profileOf(i);
    w.List->ApplyProfile(n);
  }
  // Paused at once, so that every slot holds a task before any can end;
  // resumed together, each shows its first frame in a tab of its own.
  w.btnStartClick();
  ASSERT_TRUE(w.Converting);
  ASSERT_TRUE(w.frmProgress);
  w.btnPauseResumeClick();
  auto running = [&] {
    int n = 0;
    for (int s = 0; w.Pool && s < w.Pool->SlotCount(); ++s) n += w.Pool->SlotTag(s) > 0 ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return running() == 4; }, 120000));
  w.btnPauseResumeClick();
  ASSERT_TRUE(
      WaitFor([&] { return w.frmProgress && w.frmProgress->PageControlFPreview->count() >= 4; }, 120000));
  w.btnPauseResumeClick();
  EXPECT_EQ(running(), 4);
  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR "/screenshots"));
  w.frmProgress->PageControlFPreview->setCurrentIndex(0);
  QCoreApplication::processEvents();
  w.frmProgress->grab().save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/zentor_run_four_tasks.png"));
  w.btnPauseResumeClick();
  ASSERT_TRUE(WaitFor([&] { return !w.Converting; }, 300000));
  EXPECT_TRUE(rw.messages.isEmpty()) << rw.messages.join('\n').toStdString();
  for (int i = 0; i < 8; ++i) {
    const TMyRec& r = w.List->Top(i)->Rec;
    SCOPED_TRACE(r.OutputFileName.toStdString());
    EXPECT_EQ(r.Progress, 100);
    const Probe p = ProbeFile(r.OutputFileName);
    EXPECT_NEAR(p.duration, 6.0, 0.35);
    const QString profile = profileOf(i);
    if (profile == kMp4) {
      EXPECT_EQ(p.vcodec, "h264");
      EXPECT_EQ(p.acodec, "aac");
      EXPECT_EQ(QSize(p.width, p.height), QSize(320, 240));
      EXPECT_NEAR(p.fps, 25, 0.01);
    } else if (profile == kAvi) {
      EXPECT_EQ(p.vcodec, "mpeg4");
      EXPECT_EQ(p.acodec, "mp3");
      EXPECT_EQ(QSize(p.width, p.height), QSize(480, 270));
      EXPECT_NEAR(p.fps, 25, 0.01);
    } else {
      EXPECT_TRUE(p.vcodec.isEmpty());
      EXPECT_EQ(p.acodec, "mp3");
    }
  }
}

// Edit → two clips typed into the Trim tab → Finish: the item becomes one
// merged trimmed output of the clips' summed length.
TEST(ZentorRunWindow, ClipsTrimmedInTheEditorConvertToTheirSummedLength) {
  const QString input =
      zentortest::F().Make("trim6.mp4", {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=6", "-f",
                                         "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=6",
                                         "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"});
  RunWindow rw(false);
  TfrmMain& w = *rw.w;
  w.SetAfterConverterDone(0);
  w.AddFiles({input});
  ASSERT_TRUE(WaitFor([&] { return !w.AddingFiles(); }));
  QCoreApplication::processEvents();
  ASSERT_EQ(w.List->TopCount(), 1);
  TTaskNode* n = w.List->Top(0);
  rw.Select(n);
  // The first profile of the first category, MP4 with H.264, chosen in the boxes.
  w.cbxProfile1->setCurrentIndex(0);
  emit w.cbxProfile1->activated(0);
  w.cbxProfile2->setCurrentIndex(0);
  emit w.cbxProfile2->activated(0);
  w.UpdateCommands();
  ASSERT_TRUE(w.menuEdit->isEnabled());
  bool shown = false;
  w.DialogHook = zentortest::EditThenOk(&shown, [&](TfrmOption* e) {
    EXPECT_EQ(e->edtInputfile->text(), input);
    auto type = [](QLineEdit* f, const QString& text) {
      f->selectAll();
      QTest::keyClicks(f, text);
      QTest::keyClick(f, Qt::Key_Return);
    };
    EXPECT_EQ(e->edtEndTime->text(), "00:00:06.000");
    type(e->edtEndTime, "00:00:03.000");
    type(e->edtStartTime, "00:00:01.000");
    EXPECT_TRUE(e->btnAddClip->isEnabled());
    e->btnAddClip->click();
    type(e->edtEndTime, "00:00:05.500");
    type(e->edtStartTime, "00:00:04.000");
    e->btnAddClip->click();
    EXPECT_EQ(e->ClipCaptions(), QStringList({"00:00:01.000-00:00:03.000", "00:00:04.000-00:00:05.500"}));
    EXPECT_TRUE(e->chbMergeOneFile->isEnabled());
    e->chbMergeOneFile->setChecked(true);
  });
  w.menuEdit->trigger();
  ASSERT_TRUE(shown);
  ASSERT_EQ(n->Rec.ImageIndex, nkTrimmed);
  ASSERT_EQ(n->Children.size(), 2u);
  EXPECT_DOUBLE_EQ(n->Rec.InputLength, 3.5e6);
  w.btnStartClick();
  ASSERT_TRUE(WaitFor([&] { return !w.Converting; }, 300000));
  EXPECT_TRUE(rw.messages.isEmpty()) << rw.messages.join('\n').toStdString();
  const Probe p = ProbeFile(n->Rec.OutputFileName);
  EXPECT_NEAR(p.duration, 3.5, 0.3) << n->Rec.OutputFileName.toStdString();
  EXPECT_EQ(p.vcodec, "h264");

  // Edited again, the list shows the clips; with all deleted the item is a
  // plain file again.
  shown = false;
  w.DialogHook = zentortest::EditThenOk(&shown, [&](TfrmOption* e) {
    EXPECT_EQ(e->lbClipList->count(), 2);
    EXPECT_TRUE(e->chbMergeOneFile->isChecked());
    for (int i = 0; i < 2; ++i) {
      QListWidget* l = e->lbClipList;
      QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
      EXPECT_EQ(e->edtStartTime->text(), i == 0 ? "00:00:01.000" : "00:00:04.000");
      e->btnDeleteClip->click();
    }
    EXPECT_FALSE(e->chbMergeOneFile->isEnabled());
    EXPECT_FALSE(e->chbMergeOneFile->isChecked());
  });
  rw.Select(n);
  w.UpdateCommands();
  ASSERT_TRUE(w.menuEdit->isEnabled());
  w.menuEdit->trigger();
  ASSERT_TRUE(shown);
  EXPECT_EQ(n->Rec.ImageIndex, nkFile);
  EXPECT_TRUE(n->Children.empty());
}
