// The main window's preview group, driven as the user drives it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

#include "converter/core/Languages.h"
#include "converter/core/ZentorSettings.h"
#include "converter/dialogs/MainSetFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/ini.h"
#include "platform/media/player.h"
#include "platform/media/player_view.h"
#include "platform/ui/pngimageview.h"
#include "tests/converter/zentor_window.h"

using namespace zentor;
using nv::TFFPlayer;
using zentortest::F;
using zentortest::Select;
using zentortest::WaitFor;
using zentortest::Window;

namespace {

QString Clip(const QString& name, int w, int h, double seconds) {
  return F().Make(
      name, {"-f", "lavfi", "-i",
             QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3").arg(w).arg(h).arg(seconds), "-f",
             "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
             "-shortest", "-c:v", "mpeg4", "-c:a", "aac"});
}

bool Playing(TfrmMain& w) {
  return w.FFPlayer->State() == TFFPlayer::psPlay || w.FFPlayer->State() == TFFPlayer::psResume;
}

// Plays the focused item until its picture shows.
void PlayFocused(TfrmMain& w) {
  ASSERT_TRUE(w.btnPlay->isEnabled());
  w.btnPlay->click();
  ASSERT_TRUE(WaitFor([&] { return Playing(w) && !w.FFPlayer->CurrentFrame().isNull(); }, 30000))
      << w.Label1->toolTip().toStdString();
}

}  // namespace

TEST(ZentorPreview, PlaysTheFocusedItemSeeksWithTheSliderAndStopsWhenTheFocusMoves) {
  const QString a = Clip("prev_a.mp4", 320, 240, 4), b = Clip("prev_b.mp4", 160, 120, 1);
  Window win;
  TfrmMain& w = *win.w;
  EXPECT_FALSE(w.btnPlay->isEnabled());  // nothing focused
  EXPECT_TRUE(w.btnSnapshotFolder->isEnabled());
  win.Add({a, b});
  ASSERT_EQ(w.List->TopCount(), 2);
  Select(w, {w.List->Top(0), w.List->Top(1)});
  EXPECT_FALSE(w.btnPlay->isEnabled());  // two selected
  Select(w, {w.List->Top(0)});
  EXPECT_EQ(w.Label1->text(), "0:00:00 / 0:00:00");

  w.btnPlay->click();
  // Opening: the waiting picture, Play disabled until the file is open.
  EXPECT_TRUE(w.PreviewOpenning);
  EXPECT_TRUE(w.ImagePreview->isVisible());
  EXPECT_FALSE(w.btnPlay->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return Playing(w) && !w.FFPlayer->CurrentFrame().isNull(); }, 30000));
  EXPECT_FALSE(w.ImagePreview->isVisible());
  EXPECT_EQ(w.PlayID, w.List->Top(0)->Rec.Id);
  EXPECT_NEAR(double(w.FDuration), 4e6, 0.1e6);
  EXPECT_EQ(w.spSkinSlider1->maximum(), w.spSkinSlider1->width());
  EXPECT_TRUE(w.btnStopPlay->isEnabled());
  EXPECT_TRUE(w.btnSnapShot->isEnabled());
  EXPECT_EQ(w.btnPlay->toolTip(), lang::Hint_PausePreHint);
  ASSERT_TRUE(WaitFor([&] { return w.Label1->text().endsWith(" / 00:04"); }, 5000))
      << w.Label1->text().toStdString();

  // Pause and play on with the same button.
  w.btnPlay->click();
  EXPECT_EQ(w.FFPlayer->State(), TFFPlayer::psPause);
  EXPECT_EQ(w.btnPlay->toolTip(), lang::Hint_PlayHint);
  w.btnPlay->click();
  EXPECT_EQ(w.FFPlayer->State(), TFFPlayer::psResume);

  // Dragging the handle seeks; held still, the handle does not jump back.
  QSlider* s = w.spSkinSlider1;
  QStyleOptionSlider opt;
  opt.initFrom(s);
  opt.orientation = s->orientation();
  opt.minimum = s->minimum();
  opt.maximum = s->maximum();
  opt.sliderPosition = opt.sliderValue = s->value();
  const QPoint handle =
      s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
  QTest::mousePress(s, Qt::LeftButton, {}, handle);
  ASSERT_TRUE(w.UserMove);
  QTest::mouseMove(s, QPoint(s->width() * 3 / 4, s->height() / 2));
  const int held = s->value();
  EXPECT_GT(held, s->maximum() / 2);
  EXPECT_GE(w.FFPlayer->Position(), w.FDuration / 2);
  QTest::qWait(400);
  EXPECT_EQ(s->value(), held);
  QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(s->width() * 3 / 4, s->height() / 2));
  EXPECT_FALSE(w.UserMove);
  EXPECT_GE(w.FFPlayer->Position(), w.FDuration / 2);

  // Another item gets the focus: the preview stops, the idle picture is back.
  Select(w, {w.List->Top(1)});
  EXPECT_FALSE(w.FFPlayer->Opened());
  EXPECT_TRUE(w.ImagePreview->isVisible());
  EXPECT_EQ(w.Label1->text(), "0:00:00 / 0:00:00");
  EXPECT_FALSE(w.btnStopPlay->isEnabled());
  EXPECT_TRUE(w.btnPlay->isEnabled());

  // The end: stopped texts, slider at 0, paused at the start; Play resumes.
  PlayFocused(w);
  ASSERT_TRUE(WaitFor([&] { return w.PreviewOpened && w.FFPlayer->State() == TFFPlayer::psPause; }, 30000));
  EXPECT_EQ(w.Label1->text(), "00:00 / 00:00");
  EXPECT_EQ(w.spSkinSlider1->value(), 0);
  EXPECT_EQ(w.FFPlayer->Position(), 0);
  w.btnPlay->click();
  EXPECT_EQ(w.FFPlayer->State(), TFFPlayer::psResume);
  // Removing the played item stops it.
  w.menuMainRemoveClick();
  EXPECT_FALSE(w.FFPlayer->Opened());
  w.close();
}

TEST(ZentorPreview, SnapshotsInEveryFormatAreNamedBaseThenNumbered) {
  const QString a = Clip("shot.mp4", 320, 240, 3);
  Window win;
  TfrmMain& w = *win.w;
  QTemporaryDir shots;
  w.Options.ImgOPP = shots.path() + "/";
  win.Add({a});
  Select(w, {w.List->Top(0)});
  PlayFocused(w);
  w.btnPlay->click();  // paused: the picture stands
  const QString base = shots.path() + "/shot";
  w.Options.ImageFormats = 0;
  for (const QString& name : {base + ".bmp", base + "_1.bmp", base + "_2.bmp"}) {
    w.btnSnapShot->click();
    EXPECT_EQ(w.LastSnapshot, name);
  }
  const struct {
    int format;
    QString file;
    QByteArray readAs;
  } cases[] = {{1, base + ".jpg", "jpeg"},
               {2, base + ".gif", "gif"},
               {3, base + ".png", "png"},
               {4, base + ".tiff", "tiff"},
               {5, base + "_1.png", "png"}};
  for (const auto& c : cases) {
    w.Options.ImageFormats = c.format;
    w.btnSnapShot->click();
    EXPECT_EQ(w.LastSnapshot, c.file);
  }
  const QImage shown = w.FFPlayer->CurrentFrame();
  for (const auto& c : cases) {
    QImageReader r(c.file);
    EXPECT_EQ(r.format(), c.readAs) << c.file.toStdString();
    const QImage img = r.read();
    ASSERT_EQ(img.size(), QSize(320, 240)) << c.file.toStdString();
    // Each holds the picture on screen (GIF and JPEG only close to it).
    const QRgb p = img.pixel(40, 60), q = shown.pixel(40, 60);
    EXPECT_NEAR(qGray(p), qGray(q), 40) << c.file.toStdString();
  }
  EXPECT_EQ(QImage(base + "_2.bmp").pixel(40, 60), shown.pixel(40, 60));
  // Nothing else was written into the folder.
  EXPECT_EQ(QDir(shots.path()).entryList(QDir::Files | QDir::Hidden).size(), 8);
  EXPECT_TRUE(win.messages.isEmpty());

  // A folder that is gone is said, nothing is written, and the options open
  // on their folders' page.
  w.Options.ImgOPP = shots.path() + "/gone/";
  int page = -1;
  w.DialogHook = [&](QDialog& d) {
    if (auto* o = qobject_cast<TfrmMainSet*>(&d)) page = o->spSkinPageControl1->currentIndex();
    return int(QDialog::Rejected);
  };
  w.btnSnapShot->click();
  EXPECT_EQ(win.messages, QStringList{lang::Dialog_InvalidSnapshotDir});
  EXPECT_EQ(page, 1);
  w.close();
}

TEST(ZentorPreview, MergedItemPlaysItsScriptAndTheAudioChoiceReachesThePlayer) {
  const QString a = Clip("m_a.mp4", 320, 240, 1), b = Clip("m_b.mp4", 320, 240, 1);
  Window win;
  TfrmMain& w = *win.w;
  win.Add({a, b, F().video, F().picture});
  ASSERT_EQ(w.List->TopCount(), 4);

  // A still picture does not play.
  Select(w, {w.List->Top(3)});
  EXPECT_FALSE(w.btnPlay->isEnabled());

  // Two tracks: the choice in the box is what the preview plays.
  TTaskNode* two = w.List->Top(2);
  Select(w, {two});
  PlayFocused(w);
  const auto choose = [&](int entry) {
    w.cboAudio->setCurrentIndex(entry);
    emit w.cboAudio->activated(entry);
  };
  choose(3);  // no sound
  EXPECT_TRUE(w.FFPlayer->Mute());
  choose(1);  // the second track, stream 2 of the file
  EXPECT_FALSE(w.FFPlayer->Mute());
  EXPECT_EQ(w.FFPlayer->AudioStream(), 2);
  ASSERT_TRUE(WaitFor([&] { return w.FFPlayer->AudioStream() == 2 && Playing(w); }, 5000));
  // Played again, the item's choice is applied at once.
  w.btnStopPlay->click();
  EXPECT_FALSE(w.FFPlayer->Opened());
  PlayFocused(w);
  EXPECT_EQ(w.FFPlayer->AudioStream(), 2);

  // The merge command's item plays the two clips one after the other.
  Select(w, {w.List->Top(0), w.List->Top(1)});
  emit w.btnMerge->Click();
  ASSERT_EQ(w.List->TopCount(), 5);
  TTaskNode* merged = w.List->Top(4);
  ASSERT_EQ(merged->Rec.ImageIndex, nkMerged);
  Select(w, {merged});
  PlayFocused(w);
  EXPECT_TRUE(w.FFPlayer->FileName().endsWith(".avs")) << w.FFPlayer->FileName().toStdString();
  EXPECT_NEAR(double(w.FDuration), 2e6, 0.2e6);
  EXPECT_TRUE(merged->Rec.OutFileSet->FileName.isEmpty() ||
              !merged->Rec.OutFileSet->FileName.endsWith(".avs"));  // the item itself is unchanged
  w.close();
}

TEST(ZentorPreview, AFileThatCannotPlayIsSaidAndPlayStaysEnabled) {
  // Damaged, or gone, on disk after it was added: the preview's line says
  // why in the language of the texts.
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed" : "damaged");
    const QString gone = Clip(removed ? "soon_gone.mp4" : "soon_broken.mp4", 160, 120, 1);
    Window win;
    TfrmMain& w = *win.w;
    win.Add({gone});
    ASSERT_EQ(w.List->TopCount(), 1);
    if (removed) {
      ASSERT_TRUE(QFile::remove(gone));
    } else {
      QFile f(gone);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(4096, 'x'));
    }
    Select(w, {w.List->Top(0)});
    w.btnPlay->click();
    ASSERT_TRUE(WaitFor([&] { return !w.PreviewOpenning; }, 30000));
    EXPECT_EQ(w.Label1->toolTip(),
              removed ? lang::Messages_MediaNoSuchFile : lang::Messages_MediaInvalidData);
    EXPECT_NE(w.Label1->text(), "0:00:00 / 0:00:00");
    EXPECT_TRUE(w.ImagePreview->isVisible());
    EXPECT_TRUE(w.btnPlay->isEnabled());
    EXPECT_FALSE(w.btnStopPlay->isEnabled());
    EXPECT_FALSE(w.FFPlayer->Opened());
    w.close();
  }
}

TEST(ZentorPreview, SnapshotFolderMenuOpensAndChoosesTheFolder) {
  Window win;
  TfrmMain& w = *win.w;
  QString opened;
  w.OpenFolderHook = [&](const QString& folder) { opened = folder; };
  w.pupmenuOpenfolder->trigger();
  EXPECT_EQ(opened, w.Options.ImgOPP);
  EXPECT_TRUE(QFileInfo(opened).isDir());

  QTemporaryDir chosen;
  w.DialogHook = [&](QDialog& d) {
    auto& f = static_cast<QFileDialog&>(d);
    EXPECT_EQ(f.windowTitle(), lang::Main_SelectSnapShotDialogTitle);
    f.setDirectory(chosen.path());
    f.selectFile(chosen.path());
    return int(QDialog::Accepted);
  };
  w.pupmenuSeletimgfolder->trigger();
  EXPECT_EQ(w.Options.ImgOPP, chosen.path() + "/");
  EXPECT_EQ(nv::IniFileDirect::ReadStringNow(w.OptionsFile, "Options", "ImgOPP", ""), chosen.path());
  EXPECT_TRUE(win.messages.isEmpty());

  // A folder that does not exist is refused and changes nothing.
  w.ChooseSnapshotFolder(chosen.path() + "/missing");
  EXPECT_EQ(win.messages, QStringList{lang::Dialog_InvalidSnapshotDir});
  EXPECT_EQ(w.Options.ImgOPP, chosen.path() + "/");
  w.close();
}

TEST(ZentorPreview, PhoneVideoPlaysUprightAndKeepsItsShape) {
  Window win;
  TfrmMain& w = *win.w;
  QTemporaryDir shots;
  w.Options.ImgOPP = shots.path() + "/";
  w.Options.ImageFormats = 3;
  win.Add({F().turned});  // stored 320x180, shown turned a quarter
  ASSERT_EQ(w.List->TopCount(), 1);
  Select(w, {w.List->Top(0)});
  PlayFocused(w);
  EXPECT_EQ(w.FFPlayer->FrameSize(), QSize(180, 320));
  // Black beside the picture, which fills the panel's height.
  const QRect r = w.FFPlayer->DisplayRect();
  EXPECT_EQ(r.height(), w.PanelDisplay->height());
  EXPECT_NEAR(double(r.width()), w.PanelDisplay->height() * 180.0 / 320, 1.0);
  EXPECT_EQ(r.center().x(), w.PanelDisplay->rect().center().x());
  w.btnSnapShot->click();
  EXPECT_EQ(QImage(w.LastSnapshot).size(), QSize(180, 320));
  w.close();
}
