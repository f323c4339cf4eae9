// Zentor's dialogs, offscreen: the program options and the About window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QFile>
#include <QSlider>
#include <QSpinBox>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTabWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVariant>
#include <QTest>

#include "converter/core/Languages.h"
#include "converter/core/ScriptWriter.h"
#include "converter/dialogs/MainSetFrm.h"
#include "converter/dialogs/WelcomeFrm.h"
#include "converter/dialogs/OptionFrm.h"
#include "converter/core/OverlayWindows.h"
#include "converter/core/Probe.h"
#include "converter/core/SubtitleStyle.h"
#include "platform/media/decoder.h"
#include "converter/core/TaskHooks.h"
#include "platform/media/encoder.h"
#include <QGroupBox>
#include "platform/media/player.h"
#include "platform/media/player_view.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/ini.h"
#include "platform/ui/pngimageview.h"
#include "zentor_window.h"

using namespace zentor;
using zentortest::Shot;
using zentortest::Window;

namespace {

// Runs the options dialog the main window opens through `body`, shown.
void WithOptions(TfrmMain& w, const std::function<void(TfrmMainSet&)>& body) {
  bool shown = false;
  // The hook rejects any dialog that is not the options dialog. It shows the options dialog so its
  // widgets take clicks, runs body, and returns the dialog's result as the main window's modal
  // call would.
  w.DialogHook = [&](QDialog& d) {
    auto* o = qobject_cast<TfrmMainSet*>(&d);
    if (!o) return int(QDialog::Rejected);
    shown = true;
    o->show();
    body(*o);
    return o->result();
  };
  // The dialog is opened by a real click on the Options button, so the button's own slot is what
  // runs; shown turns false-free only if that slot reached the hook.
  QTest::mouseClick(w.btnOptions, Qt::LeftButton);
  EXPECT_TRUE(shown);
}

}  // namespace

TEST(ZentorOptions, EncoderCountPriorityAndFoldersAreTakenOverAndKept) {
  Window win;
  TfrmMain& w = *win.w;
  w.CPUThreadsCount = 4;
  w.Options.ThreadCount = 2;
  QTemporaryDir out, snap;
  WithOptions(w, [&](TfrmMainSet& d) {
    // With 2 threads stored and 4 processors, the list selects "2" and marks item 3, the fourth,
    // as the recommended count; index 5 chosen below is stored as 6, the index plus one.
    EXPECT_EQ(d.ThreadMode->currentText(), "2");
    EXPECT_EQ(d.ThreadMode->itemText(3), "4 ( " + lang::Options_Recommended + " )");
    EXPECT_EQ(d.ThreadMode->itemText(2), "3");
    Shot(&d, "zentor_options_cpu.png");
    d.ThreadMode->setCurrentIndex(5);
    d.rgThreadPriority->button(2)->click();  // "in Highter priority"
    d.cmbAfterConversionDone->setCurrentIndex(0);
    // Folder choices are answered without a dialog: the output folder's title gets out, any other
    // title gets snap, so spSkinButton1 and spSkinButton2 set one each.
    d.ChooseFolder = [&](const QString& title, const QString&) {
      return title == lang::Main_SelectOutputDialogTitle ? out.path() : snap.path();
    };
    d.spSkinButton1->click();
    d.spSkinButton2->click();
    d.spSkinPageControl1->setCurrentIndex(1);
    Shot(&d, "zentor_options_general.png");
    d.btnOK->click();
    EXPECT_FALSE(d.isVisible());
  });
  // OK applies every choice to the window at once; the paths gain a trailing slash in memory but
  // are written to the ini file without it.
  EXPECT_EQ(w.Options.ThreadCount, 6);
  EXPECT_EQ(w.Options.ThreadPriority, 4);
  EXPECT_EQ(w.AfterConversionDoneMode, 0);
  EXPECT_TRUE(w.menuAfterDoneItems[0]->isChecked());
  EXPECT_EQ(w.edOutPath->text(), out.path() + "/");
  EXPECT_EQ(w.Options.ImgOPP, snap.path() + "/");
  nv::IniFile ini(w.OptionsFile);
  EXPECT_EQ(ini.ReadInteger("Options", "ThreadCount", 0), 6);
  EXPECT_EQ(ini.ReadInteger("Options", "ThreadPriority", 0), 4);
  EXPECT_EQ(ini.ReadString("Options", "VideoOPP"), out.path());
  EXPECT_EQ(ini.ReadString("Options", "ImgOPP"), snap.path());

  // A snapshot folder chosen and then cancelled stays in effect; the other
  // choices are dropped. More processors than list items mark none.
  QTemporaryDir snap2;
  // With 24 processors no list item is the recommended count, so each item reads only its number.
  w.CPUThreadsCount = 24;
  WithOptions(w, [&](TfrmMainSet& d) {
    for (int i = 0; i < d.ThreadMode->count(); ++i)
      EXPECT_EQ(d.ThreadMode->itemText(i), QString::number(i + 1));
    d.ChooseFolder = [&](const QString&, const QString&) { return snap2.path(); };
    d.spSkinButton2->click();
    d.ThreadMode->setCurrentIndex(0);
    d.btnCancel->click();
  });
  // Cancel drops the thread choice, but the snapshot folder picked before it was already applied
  // and written to the ini file.
  EXPECT_EQ(w.Options.ThreadCount, 6);
  EXPECT_EQ(w.Options.ImgOPP, snap2.path() + "/");
  EXPECT_EQ(nv::IniFile(w.OptionsFile).ReadString("Options", "ImgOPP"), snap2.path());
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
}

TEST(ZentorOptions, DeletedOutputFolderRefusesOkButNeverTrapsTheUser) {
  Window win;
  TfrmMain& w = *win.w;
  const QString before = w.edOutPath->text();
  auto gone = std::make_unique<QTemporaryDir>();
  const QString goneName = gone->path();
  // Index 19 is the list's last item, the value 20, so a stored count past the list falls back to
  // it rather than to the empty selection.
  w.Options.ThreadCount = 25;  // a stored count above the list is shown as 20, never 0
  WithOptions(w, [&](TfrmMainSet& d) {
    EXPECT_EQ(d.ThreadMode->currentIndex(), 19);
    d.ChooseFolder = [&](const QString&, const QString&) { return goneName; };
    d.spSkinButton1->click();
    // The folder disappears between being chosen and OK, so the check on OK sees a missing folder;
    // OK then stays open on the folders' page with one message, and Cancel still closes.
    gone.reset();  // deleted while the dialog is open
    d.btnOK->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.spSkinPageControl1->currentIndex(), 1);
    EXPECT_EQ(win.messages, QStringList{lang::Dialog_InvalidDir});
    d.btnCancel->click();
    EXPECT_FALSE(d.isVisible());
  });
  // The refused folder never reached the main window's output field.
  EXPECT_EQ(w.edOutPath->text(), before);

  // A missing output folder stops the adding commands with the message and
  // opens the options on the folders' page.
  w.edOutPath->setText(goneName + "/");
  // page stays -1 unless the options dialog is opened; the hook reads which page it opened on and
  // rejects it.
  int page = -1;
  w.DialogHook = [&](QDialog& d) {
    if (auto* o = qobject_cast<TfrmMainSet*>(&d)) page = o->spSkinPageControl1->currentIndex();
    return int(QDialog::Rejected);
  };
  win.messages.clear();
  // Adding a file checks the output folder first, so the missing folder gives the message and the
  // options dialog instead of a new item.
  w.AddFiles({zentortest::F().tone});
  EXPECT_EQ(page, 1);
  EXPECT_EQ(win.messages, QStringList{lang::Dialog_InvalidDir});
}

TEST(ZentorAbout, StaysUntilAClickOnPictureOrText) {
  Window win;
  TfrmMain& w = *win.w;
  int shown = 0;
  w.DialogHook = [&](QDialog& d) {
    auto* a = qobject_cast<TfrmWelcome*>(&d);
    if (!a) return int(QDialog::Rejected);
    a->show();
    EXPECT_TRUE(a->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(a->size(), QSize(469, 250));
    EXPECT_FALSE(a->Timer1->isActive());  // no closing by itself
    EXPECT_EQ(a->Label2->text(), "Version: 4.00.509");
    Shot(a, "zentor_about.png");
    // The first opening is closed by a click on Label3, the second on Image1, so each of the two
    // click targets is shown to close the window.
    QTest::mouseClick(shown++ == 0 ? a->Label3 : a->Image1, Qt::LeftButton);
    EXPECT_FALSE(a->isVisible());
    return a->result();
  };
  w.menuAbout->trigger();
  w.menuAbout->trigger();
  EXPECT_EQ(shown, 2);
}
