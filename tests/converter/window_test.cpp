// Zentor's main window, offscreen: start-up values, adding generated files
// off the GUI thread, the list commands and their enable rules, the file
// information window, the close sequence; screenshots for review.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <csignal>

#include "converter/core/Languages.h"
#include "converter/core/Profiles.h"
#include "converter/main/FileInfoFrm.h"
#include "converter/main/ProgressFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/format.h"
#include "platform/base/ini.h"
#include "platform/media/player.h"
#include "platform/suite/messages.h"
#include "platform/suite/terminate.h"
#include "platform/ui/pngimageview.h"
#include "resources/profiletable/scramble.h"
#include "zentor_fixtures.h"
#include "zentor_window.h"
#include "../suite/suite_env.h"

using namespace zentor;
using zentortest::F;
using zentortest::kBin;
using zentortest::Shot;
using zentortest::WaitFor;
using zentortest::Window;

// Checks the window straight after the Window helper builds it: the profile table loads without
// error, the work folder and options file exist, the shipped Chinese texts are shown, and with an
// empty list the empty panel replaces the tree and only the add, options, settings and update
// commands are enabled.
TEST(ZentorWindow, StartsWithTheProfileTableAndEveryCommandState) {
  Window win;
  TfrmMain& w = *win.w;
  // No hub is registered here, and the window is expected at the origin; the close test below
  // registers a hub whose rectangle puts the window at (120, 80) instead.
  EXPECT_EQ(w.pos(), QPoint(0, 0));
  EXPECT_TRUE(w.Profiles.Error.isEmpty()) << w.Profiles.Error.toStdString();
  // This build has every codec the shipped profiles name.
  EXPECT_FALSE(w.StartupError.contains("Register Server Failed")) << w.StartupError.toStdString();
  // At least five categories fill the first profile box, and the second box holds the profiles of
  // the selected category.
  EXPECT_GE(w.cbxProfile1->count(), 5);
  EXPECT_GT(w.cbxProfile2->count(), 0);
  EXPECT_FALSE(w.SelectedProfileCell().isEmpty());
  EXPECT_TRUE(QFileInfo(w.TempFolder).isDir());
  EXPECT_TRUE(QFileInfo::exists(w.OptionsFile));
  EXPECT_FALSE(w.edOutPath->text().isEmpty());
  // The Chinese texts of the shipped language file.
  EXPECT_EQ(w.menuFile->title(), QString::fromUtf8("  文件(&F)  "));
  EXPECT_TRUE(w.PanelFGimage->isVisible());
  EXPECT_FALSE(w.vsttree->isVisible());
  // Empty list: add only; later features disabled and saying so.
  EXPECT_TRUE(w.btnAdd->isEnabled());
  EXPECT_FALSE(w.btnRemove->isEnabled());
  EXPECT_FALSE(w.menuMainClear->isEnabled());
  EXPECT_FALSE(w.menuMainFileinformation->isEnabled());
  EXPECT_FALSE(w.menuEdit->isEnabled());
  EXPECT_FALSE(w.menuEdit->toolTip().contains(QString::fromUtf8(kLaterFeature)));
  EXPECT_TRUE(w.menuCheckforupdates->isEnabled());
  // Nothing to merge, start, pause or stop yet.
  EXPECT_FALSE(w.btnMerge->isEnabled());
  EXPECT_FALSE(w.pupmenuMerge->isEnabled());
  // Every run command is off while the list holds nothing.
  for (QAction* a : {w.menuStart, w.menuPause, w.menuMailnStopAll, w.menuMainStopSelected})
    EXPECT_FALSE(a->isEnabled());
  EXPECT_FALSE(w.btnStart->isEnabled());
  EXPECT_FALSE(w.btnEdit->isEnabled());
  // The options and settings buttons stay usable with an empty list, and none of the three buttons
  // carries the later-feature note in its tooltip.
  for (QWidget* b : std::initializer_list<QWidget*>{w.btnOptions, static_cast<QWidget*>(w.btnSettings)})
    EXPECT_TRUE(b->isEnabled());
  for (QWidget* b :
       std::initializer_list<QWidget*>{w.btnOptions, static_cast<QWidget*>(w.btnSettings), w.btnEdit}) {
    EXPECT_FALSE(b->toolTip().contains(QString::fromUtf8(kLaterFeature)));
  }
  // By default the second after-done choice is the checked one.
  EXPECT_TRUE(w.menuAfterDoneItems[1]->isChecked());
  w.close();
}

// A program folder without Languages/ and without a profile table gives the built-in English
// texts, an output path ending in OutPut/ and an empty first profile box.
TEST(ZentorWindow, WithoutLanguageFileTheTextsAreEnglish) {
  QTemporaryDir program;  // no Languages/, no profile table
  Window win(program.path() + "/");
  EXPECT_EQ(win.w->menuFile->title(), "  &File  ");
  // The leading spaces are part of the header text and must match exactly.
  EXPECT_EQ(win.w->List->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "           Input File");
  EXPECT_TRUE(win.w->edOutPath->text().endsWith("/OutPut/"));
  EXPECT_EQ(win.w->cbxProfile1->count(), 0);
  win.w->close();
  // Puts the shipped Chinese strings back, because the other tests compare against them, for
  // example the File menu title at start-up.
  LoadLanguageStrings(kBin + "Languages/CHS.lang");
}

// The user's copy of the profile table cut right after its last category's
// "ii" line, or holding a profile with a 5,000-character caption, is put
// aside at start with a message naming the category or the profile and why;
// the installed profiles are used.
TEST(ZentorWindow, AnUnusableUserProfileTableIsPutAsideByName) {
  const QString installed = kBin + kProfileTableFileName;
  QFile f(installed);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));  // UTF-16: a character is two bytes after the mark
  const QString text = nv::IniFile::DecodeFileText(bytes);
  // Index of the "[" that opens the last section, found as the character after the last newline
  // followed by "[".
  const qsizetype header = text.lastIndexOf("\n[") + 1;
  // The last section's name, between "[" and "]"; for a header "[Audio]" this takes the five
  // characters after "[".
  const QString last = text.mid(header + 1, text.indexOf(']', header) - header - 1);
  // Start of the line right after the last header, which must be that category's ii line.
  const qsizetype ii = text.indexOf('\n', header) + 1;
  ASSERT_TRUE(text.mid(ii).startsWith("ii="));
  // Turns a character position into a byte count: two bytes of mark plus two per character through
  // the newline ending the ii line. If that newline is character 99, the copy keeps 2 + 2 × 100 =
  // 202 bytes.
  const QByteArray cut = bytes.left(2 + 2 * (text.indexOf('\n', ii) + 1));

  nv::IniFile table(installed);
  // The second key of the first section is the profile whose caption is lengthened.
  const QString first = table.Sections().value(0), profile = table.Keys(first).value(1);
  // The table entries are decoded with a key derived from the program file's path.
  const uint32_t key = ProgramTableKey(kBin + "Zentor");
  QString value;
  ASSERT_TRUE(nv::DecodeProfileTable(table.ReadString(first, profile), key, &value));
  // Keeps the first "||" field and every field from the third on, and puts 5,000 'x' characters in
  // place of the second; section(..., 2) returns all remaining fields.
  value = value.section("||", 0, 0) + "||" + QString(5000, 'x') + "||" + value.section("||", 2);
  table.WriteString(first, profile, nv::EncodeProfileTable(value, key));

  // Pairs the bytes written as the user's copy with the refusal text expected for it, built from
  // the path the copy gets.
  struct Case {
    QByteArray copy;
    std::function<QString(const QString& file)> reason;
  } cases[] = {
      {cut, [&](const QString& file) { return nv::Format(lang::ProfileTable_CutAfter, file, last); }},
      {table.ToBytes(),
       [&](const QString& file) {
         return nv::Format(lang::ProfileTable_TooLong, profile, first, file, kMaxProfileValueLength);
       }},
  };
  for (const Case& c : cases) {
    QString copy;
    // The helper's callback receives the options file path before the window starts, so the bad
    // copy is written beside it, where the window finds the user's table.
    Window win(kBin, {}, [&](const QString& options) {
      copy = QFileInfo(options).path() + "/" + kProfileTableFileName;
      QFile out(copy);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(c.copy);
    });
    TfrmMain& w = *win.w;
    // The messages can come after construction, so the test polls for up to ten seconds.
    ASSERT_TRUE(WaitFor([&] { return !win.messages.isEmpty(); }, 10000));
    const QString said = win.messages.join('\n');
    SCOPED_TRACE(said.toStdString());
    // The copy is renamed with ".unreadable" appended, and the message names both paths.
    EXPECT_TRUE(said.contains(nv::Format(lang::ProfileTable_SetAside, copy, copy + ".unreadable")));
    EXPECT_TRUE(said.contains(c.reason(copy)));
    EXPECT_TRUE(QFileInfo::exists(copy + ".unreadable"));
    // The installed table is used instead: one category for each of its sections.
    EXPECT_EQ(w.cbxProfile1->count(), table.Sections().size());
    EXPECT_TRUE(w.Profiles.Error.isEmpty());
    w.close();
  }
}

// Six inputs go in; the broken file and the missing path fail, leaving four listed items.
TEST(ZentorWindow, AddsGeneratedFilesListsFailuresAndRunsTheListCommands) {
  Window win;
  TfrmMain& w = *win.w;
  const QString missing = F().dir.path() + "/missing.avi";
  win.Add({F().video, F().audio, F().picture, F().portrait, F().broken, missing});
  ASSERT_EQ(w.List->TopCount(), 4);
  EXPECT_EQ(w.FailedFiles().size(), 2);
  // Failures are kept in the order the inputs were given: broken first, missing second.
  EXPECT_TRUE(w.FailedFiles()[0].startsWith(F().broken));
  // The add-file window listed both and was closed with OK.
  ASSERT_EQ(win.errorLists.size(), 1);
  EXPECT_EQ(win.errorLists[0], w.FailedFiles());
  EXPECT_TRUE(win.errorLists[0][1].startsWith(missing));
  // The add-file window is gone once confirmed, and the main window is enabled again.
  EXPECT_FALSE(w.frmAddFile);
  EXPECT_TRUE(w.isEnabled());
  EXPECT_TRUE(w.vsttree->isVisible());
  EXPECT_FALSE(w.PanelFGimage->isVisible());
  TTaskNode* video = w.List->Top(0);
  EXPECT_EQ(video->Rec.AudioList.size(), 2);
  EXPECT_EQ(video->Rec.OutFileSet->ProfileStr, w.SelectedProfileCell());
  EXPECT_TRUE(video->Rec.OutputFileName.startsWith(w.edOutPath->text()));
  EXPECT_EQ(w.List->CellText(video, colInput), "1.two.mkv");
  // The two-second generated clip shows its duration as 00:02.
  EXPECT_EQ(w.List->CellText(video, colDuration), "00:02");
  // The fourth item is the portrait picture, whose output settings keep a video height of 320.
  EXPECT_EQ(w.List->Top(3)->Rec.OutFileSet->IFP_VideoHeight, 320);
  EXPECT_TRUE(w.chkAll->isChecked());

  // One selected: remove and file information; two: no file information.
  w.vsttree->setCurrentIndex(w.List->index(0, 0));
  EXPECT_TRUE(w.btnRemove->isEnabled());
  EXPECT_TRUE(w.menuMainFileinformation->isEnabled());
  w.vsttree->selectionModel()->select(w.List->index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // With two rows selected, file information is off while clear stays on.
  EXPECT_FALSE(w.menuMainFileinformation->isEnabled());
  EXPECT_TRUE(w.menuMainClear->isEnabled());

  // Choosing another profile applies it to the selected items.
  const int audioCategory = w.cbxProfile1->count() - 1;
  w.cbxProfile1->setCurrentIndex(audioCategory);
  // Setting the index in code does not emit activated, the user signal the window reacts to, so
  // the test emits it itself.
  emit w.cbxProfile1->activated(audioCategory);
  EXPECT_EQ(w.List->Top(0)->Rec.FileExt, GetProfileFileExt(w.SelectedProfileCell()));
  // Rows 0 and 1 are selected and take the new category; row 2 is not selected and keeps its own.
  EXPECT_EQ(w.List->Top(1)->Rec.OutFileSet->cbxProfile1ItemIndex, audioCategory);
  EXPECT_NE(w.List->Top(2)->Rec.OutFileSet->cbxProfile1ItemIndex, audioCategory);

  // Unchecking one item clears "all"; the check box in code changes nothing.
  w.List->SetChecked(w.List->Top(2), false);
  EXPECT_FALSE(w.chkAll->isChecked());
  w.vsttree->clearSelection();
  w.vsttree->setCurrentIndex(w.List->index(3, 0));
  Shot(&w, "zentor_main.png");

  w.vsttree->setCurrentIndex(w.List->index(0, 0));
  // File information needs exactly one selected row, so row 0 is made current again first.
  w.popmenuFileinformationClick();
  auto* info = w.findChild<TfrmFileInfo*>();
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->isVisible());
  EXPECT_EQ(info->TreeView1->topLevelItemCount(), 4);
  EXPECT_EQ(info->windowTitle(), lang::FileInfo_Caption);
  // Pending events are handled so the information window is drawn before its screenshot.
  QCoreApplication::processEvents();
  Shot(info, "zentor_fileinfo.png");
  info->close();
  QCoreApplication::processEvents();

  // Remove takes only the selected row 0, leaving three; clear then empties the list, brings back
  // the empty panel and resets "all" to checked.
  w.menuMainRemoveClick();
  EXPECT_EQ(w.List->TopCount(), 3);
  w.menuMainClearClick();
  EXPECT_EQ(w.List->TopCount(), 0);
  EXPECT_TRUE(w.PanelFGimage->isVisible());
  EXPECT_TRUE(w.chkAll->isChecked());
  EXPECT_FALSE(w.menuMainClear->isEnabled());
  w.close();
}

// Probes 300 copies of one audio file while a 10 ms timer counts ticks, to show the event loop
// keeps running during the pass.
TEST(ZentorWindow, ManyFilesAreProbedWhileTheWindowKeepsWorking) {
  Window win;
  QStringList files;
  for (int i = 0; i < 300; ++i) files << F().audio;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  win.w->AddFiles(files);
  EXPECT_TRUE(win.w->AddingFiles());
  // A file added during the pass waits for it to finish and ends up last, at index 300.
  win.w->AddFiles({F().portrait});  // dropped during the pass: added after it
  int seenWhileAdding = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        // Records the tick count only while the list is partly filled; a count above zero means
        // the timer fired while rows were still arriving.
        if (win.w->AddingFiles() && win.w->List->TopCount() > 0 && win.w->List->TopCount() < 300)
          seenWhileAdding = ticks;
        return !win.w->AddingFiles();
      },
      240000));
  ASSERT_TRUE(WaitFor([&] { return !win.w->AddingFiles(); }));
  EXPECT_EQ(win.w->List->TopCount(), 301);
  EXPECT_EQ(win.w->List->Top(300)->Rec.InputFileName, F().portrait);
  EXPECT_GT(seenWhileAdding, 0);  // the timers ran while the list was filling
  // Every output name is its own.
  QSet<QString> names;
  for (TTaskNode* n : win.w->List->AllNodes()) names.insert(n->Rec.OutputFileName.toLower());
  EXPECT_EQ(names.size(), 301);
  win.w->close();
}

namespace {

// A hub stand-in served on its own thread, so the window can wait for it.
// At WM_SHOWWIN it notes the size of each file of StatAtShow (-1: none).
struct Hub {
  QThread thread;
  // Created on the heap because it is moved to the hub thread and deleted there by the destructor.
  nv::suite::WindowClass* cls = new nv::suite::WindowClass;
  QMutex lock;  // guards the three lists
  QList<nv::suite::WindowMessage> got;
  QStringList StatAtShow;
  QList<qint64> sizesAtShow;
  Hub() {
    IsolatedRuntime();
    thread.start();
    cls->moveToThread(&thread);
    // The blocking call makes the constructor wait until both handlers are set and the class is
    // registered on the hub thread, so a window built afterwards finds the hub.
    QMetaObject::invokeMethod(
        cls,
        [this] {
          for (int id : {nv::suite::WM_HIDEWIN, nv::suite::WM_SHOWWIN})
            cls->SetHandler(id, [this](const nv::suite::WindowMessage& m) {
              QMutexLocker l(&lock);
              got << m;
              if (m.msg == nv::suite::WM_SHOWWIN)
                for (const QString& f : StatAtShow)
                  sizesAtShow << (QFileInfo::exists(f) ? QFileInfo(f).size() : -1);
              return qint64(1);
            });
          // The rectangle the window reads to place itself; its top-left corner (120, 80) is the
          // position the close test expects.
          cls->SetRectProvider([] { return QRect(120, 80, 786, 456); });
          cls->Register(nv::suite::kHubWindowClass);
        },
        Qt::BlockingQueuedConnection);
  }
  ~Hub() {
    // The class is deleted on its own thread, and waited for, before that thread stops.
    QMetaObject::invokeMethod(
        cls, [this] { delete cls; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
  }
  // Returns a copy taken under the lock, because the hub thread may still be appending.
  QList<nv::suite::WindowMessage> Got() {
    QMutexLocker l(&lock);
    return got;
  }
};

}  // namespace

// With a hub running and the test's process id passed as an argument, start and close each send
// the hub one message.
TEST(ZentorWindow, CloseExportsTheLogKeepsTheProfileAndTellsTheHub) {
  Hub hub;
  Window win(kBin, {QString::number(QCoreApplication::applicationPid())});
  TfrmMain& w = *win.w;
  EXPECT_EQ(w.pos(), QPoint(120, 80));
  ASSERT_TRUE(WaitFor([&] { return !hub.Got().isEmpty(); }, 20000));
  // The first message at start is WM_HIDEWIN.
  EXPECT_EQ(hub.Got()[0].msg, nv::suite::WM_HIDEWIN);
  const int last = w.cbxProfile1->count() - 1;
  w.cbxProfile1->setCurrentIndex(last);
  const QString temp = w.TempFolder;
  const QString dataFolder = win.data.path() + "/";
  w.move(200, 150);
  // Nothing is running, so close is not refused and the work folder is removed.
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(QFileInfo::exists(temp));
  QFile log(dataFolder + "Converter.Log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  QByteArray plain;
  // The exported log is stored scrambled and must descramble to text holding the version line.
  ASSERT_TRUE(DescrambleConverterLog(log.readAll(), &plain));
  EXPECT_TRUE(nv::IniFile::DecodeFileText(plain).contains(",Version: 20150509"));
  // The chosen category, the last index, is saved to the options file as profile1.
  EXPECT_EQ(nv::IniFile(dataFolder + "Options.nvs").ReadInteger("Options", "profile1", -1), last);
  const QList<nv::suite::WindowMessage> got = hub.Got();
  ASSERT_EQ(got.size(), 2);
  EXPECT_EQ(got[1].msg, nv::suite::WM_SHOWWIN);
  // WM_SHOWWIN carries the window's final position, (200, 150) after the move, in wParam and
  // lParam.
  EXPECT_EQ(got[1].wParam, w.x());
  EXPECT_EQ(got[1].lParam, w.y());
}

// Closing during a real run: No keeps it; Yes stops every encoder and waits
// for the run's end, then the work folder goes, then the hub is told. No
// box follows, and nothing writes any more.
TEST(ZentorWindow, CloseDuringARunStopsItBeforeTheRestOfTheClose) {
  // Generates a 60-second 640x360 clip with a sine tone, long enough for the run still to be going
  // when close is tried.
  const QString clip =
      F().Make("long.mp4", {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=60", "-f", "lavfi",
                            "-i", "sine=duration=60", "-c:v", "mpeg4", "-q:v", "8", "-c:a", "aac"});
  Hub hub;
  Window win(kBin, {QString::number(QCoreApplication::applicationPid())});
  TfrmMain& w = *win.w;
  QStringList questions;
  bool answer = true;
  // The hook stands in for the question box, so each answer can be switched between the two close
  // attempts.
  w.QuestionHook = [&](const QString& text) {
    questions << text;
    return answer;
  };
  win.Add({clip});
  ASSERT_EQ(w.List->TopCount(), 1);
  TTaskNode* n = w.List->Top(0);
  w.btnStartClick();
  ASSERT_TRUE(w.Converting);
  ASSERT_TRUE(WaitFor([&] { return n->Rec.Progress > 0; }, 120000));
  ASSERT_LT(n->Rec.Progress, 100);
  const QString out = n->Rec.OutputFileName;
  const QString temp = w.TempFolder;
  // While it is written the output has a hidden name beside its own.
  const QFileInfo outInfo(out);
  EXPECT_FALSE(outInfo.exists());
  EXPECT_EQ(
      QDir(outInfo.path()).entryList({".nvpart-*-" + outInfo.fileName()}, QDir::Files | QDir::Hidden).size(),
      1);

  // Answering No refuses the close: the window stays shown and the run keeps going.
  answer = false;
  EXPECT_FALSE(w.close());
  EXPECT_EQ(questions.last(), lang::Dialog_BeforeExit);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Converting);

  {
    // Set under the hub's lock, since its handler reads this list on the hub thread.
    QMutexLocker l(&hub.lock);
    hub.StatAtShow = {temp, out};
  }
  answer = true;
  w.close();
  // Answering Yes lets the close go ahead; the test allows up to three minutes for the run to stop
  // and the window to hide.
  ASSERT_TRUE(WaitFor([&] { return !w.isVisible(); }, 180000));
  EXPECT_FALSE(w.Converting);
  EXPECT_FALSE(w.frmProgress);
  ASSERT_TRUE(w.Pool);
  // Every encoder slot of the pool is empty once the close is done.
  for (int s = 0; s < w.Pool->SlotCount(); ++s) EXPECT_EQ(w.Pool->Encoder(s), nullptr) << s;
  EXPECT_LT(n->Rec.Progress, 100);
  EXPECT_FALSE(QFileInfo::exists(temp));
  const qint64 size = QFileInfo::exists(out) ? QFileInfo(out).size() : -1;
  // After a pause of 1.5 seconds the output's size must be unchanged, which catches any late
  // writer.
  QThread::msleep(1500);
  QCoreApplication::processEvents();
  EXPECT_EQ(QFileInfo::exists(out) ? QFileInfo(out).size() : -1, size)
      << "nothing writes the output any more";
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  const QList<nv::suite::WindowMessage> got = hub.Got();
  ASSERT_EQ(got.size(), 2);
  EXPECT_EQ(got[1].msg, nv::suite::WM_SHOWWIN);
  QMutexLocker l(&hub.lock);
  // At WM_SHOWWIN the work folder was already gone (-1) and the output already had its final size.
  EXPECT_EQ(hub.sizesAtShow, QList<qint64>({-1, size})) << "the hub is told last";
}

// A kill after a preview with sound, during a run, with the signals taken as
// the program's main takes them: nothing is asked, the run stops and its
// hidden file goes, the rest of the close follows.
TEST(ZentorWindow, ATerminateSignalAfterAPreviewStopsTheRunAndCloses) {
  const QString clip =
      F().Make("long.mp4", {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=60", "-f", "lavfi",
                            "-i", "sine=duration=60", "-c:v", "mpeg4", "-q:v", "8", "-c:a", "aac"});
  Window win;
  TfrmMain& w = *win.w;
  // Installs the process's terminate handlers, which call Terminate on the window; Active confirms
  // they took hold.
  nv::suite::TerminateSignals terminate([&w] { w.Terminate(); });
  ASSERT_TRUE(terminate.Active());
  QStringList questions;
  w.QuestionHook = [&](const QString& text) {
    questions << text;
    // Every question is answered No, so any question asked during the terminate shows up in the
    // list checked afterwards.
    return false;
  };
  win.Add({clip});
  ASSERT_EQ(w.List->TopCount(), 1);
  TTaskNode* n = w.List->Top(0);
  zentortest::Select(w, {n});
  w.btnPlay->click();
  // A preview with sound plays and is stopped before the run starts.
  ASSERT_TRUE(WaitFor([&] { return w.FFPlayer->State() == nv::TFFPlayer::psPlay; }, 30000));
  w.btnStopPlayClick();
  w.btnStartClick();
  ASSERT_TRUE(w.Converting);
  ASSERT_TRUE(WaitFor([&] { return n->Rec.Progress > 0; }, 120000));
  const QFileInfo out(n->Rec.OutputFileName);
  const auto parts = [&] {
    return QDir(out.path()).entryList({".nvpart-*-" + out.fileName()}, QDir::Files | QDir::Hidden);
  };
  ASSERT_EQ(parts().size(), 1);
  const QString temp = w.TempFolder;
  questions.clear();  // those of the start

  ::raise(SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return !w.isVisible(); }, 180000));
  EXPECT_TRUE(questions.isEmpty()) << questions.join('|').toStdString();
  EXPECT_FALSE(w.Converting);
  // The run's hidden part file is removed along with the work folder.
  EXPECT_TRUE(parts().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(temp));
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
}
