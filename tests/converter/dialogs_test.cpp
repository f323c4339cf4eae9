// Zentor's dialogs, offscreen: the program options, the profile editor with
// its name dialog, the About window.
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
  w.DialogHook = [&](QDialog& d) {
    auto* o = qobject_cast<TfrmMainSet*>(&d);
    if (!o) return int(QDialog::Rejected);
    shown = true;
    o->show();
    body(*o);
    return o->result();
  };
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
    EXPECT_EQ(d.ThreadMode->currentText(), "2");
    EXPECT_EQ(d.ThreadMode->itemText(3), "4 ( " + lang::Options_Recommended + " )");
    EXPECT_EQ(d.ThreadMode->itemText(2), "3");
    Shot(&d, "zentor_options_cpu.png");
    d.ThreadMode->setCurrentIndex(5);
    d.rgThreadPriority->button(2)->click();  // "in Highter priority"
    d.cmbAfterConversionDone->setCurrentIndex(0);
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
  w.CPUThreadsCount = 24;
  WithOptions(w, [&](TfrmMainSet& d) {
    for (int i = 0; i < d.ThreadMode->count(); ++i)
      EXPECT_EQ(d.ThreadMode->itemText(i), QString::number(i + 1));
    d.ChooseFolder = [&](const QString&, const QString&) { return snap2.path(); };
    d.spSkinButton2->click();
    d.ThreadMode->setCurrentIndex(0);
    d.btnCancel->click();
  });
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
  w.Options.ThreadCount = 25;  // a stored count above the list is shown as 20, never 0
  WithOptions(w, [&](TfrmMainSet& d) {
    EXPECT_EQ(d.ThreadMode->currentIndex(), 19);
    d.ChooseFolder = [&](const QString&, const QString&) { return goneName; };
    d.spSkinButton1->click();
    gone.reset();  // deleted while the dialog is open
    d.btnOK->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.spSkinPageControl1->currentIndex(), 1);
    EXPECT_EQ(win.messages, QStringList{lang::Dialog_InvalidDir});
    d.btnCancel->click();
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(w.edOutPath->text(), before);

  // A missing output folder stops the adding commands with the message and
  // opens the options on the folders' page.
  w.edOutPath->setText(goneName + "/");
  int page = -1;
  w.DialogHook = [&](QDialog& d) {
    if (auto* o = qobject_cast<TfrmMainSet*>(&d)) page = o->spSkinPageControl1->currentIndex();
    return int(QDialog::Rejected);
  };
  win.messages.clear();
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
    QTest::mouseClick(shown++ == 0 ? a->Label3 : a->Image1, Qt::LeftButton);
    EXPECT_FALSE(a->isVisible());
    return a->result();
  };
  w.menuAbout->trigger();
  w.menuAbout->trigger();
  EXPECT_EQ(shown, 2);
}

namespace {

// Every value the editor binds, as text, to compare items whole.
QStringList EditorFields(const TOutFileSet& o) {
  QStringList f;
  auto add = [&](const auto&... v) { (f << ... << QVariant::fromValue(v).toString()); };
  add(o.trcPreviewSelStart, o.trcPreviewSelEnd, o.StartPositionFrames, o.chkCutClipChecked,
      o.grpNormItemIndex, o.grpAspectRatioItemIndex, o.chkAudioVolumeChecked, o.edtAudioVolumeText,
      int(o.AudioFilterChennls));
  add(o.chkCropChecked, o.chkCropAddBarChecked, o.edtCropTopText, o.edtCropBottomText, o.edtCropLeftText,
      o.edtCropRightText, o.chkPadChecked, o.edtPadTopText, o.edtPadBottomText, o.edtPadLeftText,
      o.edtPadRightText);
  add(o.chkVertFlipChecked, o.chkHoriFlipChecked, o.chkNegateChecked, o.RotateDegree, o.chkScaleChecked,
      o.chkRotateChecked, o.chkSetPTSChecked, o.edtScaleText, o.edtRotateText, o.edtSetPTSText,
      o.trbBrightnessPosition, o.trbHuePosition, o.trbSaturationPosition);
  add(o.chkAddImageChecked, o.edtImageFileText, o.edtAlphaBlendValue, o.sEdAddImageLeftValue,
      o.sEdAddImageTopValue, o.btnTransparentColorColorValue, o.AddImgStartTimeValue, o.AddImgEndTimeValue);
  add(o.chkAddTextChecked, o.edtAddTextText, o.sEdAddTextLeftValue, o.sEdAddTextTopValue,
      o.TextFontDalog.Name, o.TextFontDalog.Size, o.TextFontDalog.Color, FontStyleText(o.TextFontDalog),
      o.AddTextStartTimeValue, o.AddTextEndTimeValue);
  add(o.SubtitleEnabled, o.SubtitleFile, o.SubtitleFontSize, o.SubMarginV, o.btnPrimaryColourValue,
      o.btnOutlineColourValue, int(o.SubtitleEncoding), o.chkCopyTimestampChecked, o.chkConvertToRGB32,
      o.chbUseExternaDecoderChecked, o.EnabledCBR, int(o.AutoPadBlackBarOrCropLeftRight), o.ProfileStr,
      o.MyExtOptions, o.FileName);
  return f;
}

// An item with every edited value away from the defaults.
TOutFileSet FullItem() {
  TOutFileSet o;
  o.FileName = "/v/a.mp4";
  o.ProfileStr = "C||K||T||mp4||0&MP4@320*240&h264&25&800&44100&aac&2&128+";
  o.MyExtOptions = " -sn";
  o.trcPreviewSelStart = 2500000000LL;  // beyond 2^31 µs
  o.trcPreviewSelEnd = 3723004000LL;
  o.StartPositionFrames = 2500000000LL;
  o.chkCutClipChecked = true;
  o.grpNormItemIndex = 2, o.grpAspectRatioItemIndex = 1;
  o.chkAudioVolumeChecked = true, o.edtAudioVolumeText = "512", o.AudioFilterChennls = 2;
  o.chkCropChecked = true, o.chkCropAddBarChecked = false;
  o.edtCropTopText = "8", o.edtCropBottomText = "16", o.edtCropLeftText = "24", o.edtCropRightText = "32";
  o.chkPadChecked = true, o.edtPadTopText = "4", o.edtPadRightText = "6";
  o.chkVertFlipChecked = o.chkHoriFlipChecked = o.chkNegateChecked = true;
  o.RotateDegree = 2, o.chkScaleChecked = o.chkRotateChecked = o.chkSetPTSChecked = true;
  o.edtScaleText = "640:360", o.edtRotateText = "45", o.edtSetPTSText = "2*PTS";
  o.trbBrightnessPosition = -20, o.trbHuePosition = 30, o.trbSaturationPosition = 40;
  o.chkAddImageChecked = true, o.edtImageFileText = "/p/logo.png", o.edtAlphaBlendValue = 100;
  o.sEdAddImageLeftValue = 33, o.sEdAddImageTopValue = 44, o.btnTransparentColorColorValue = 0x00FF00;
  o.AddImgStartTimeValue = 1000000, o.AddImgEndTimeValue = 2147483648LL + 1000;
  o.chkAddTextChecked = true, o.edtAddTextText = "Hello";
  o.sEdAddTextLeftValue = 55, o.sEdAddTextTopValue = 66;
  o.TextFontDalog.Name = "DejaVu Sans", o.TextFontDalog.Size = 40, o.TextFontDalog.Color = 0x0000FF;
  o.TextFontDalog.Bold = false, o.TextFontDalog.Underline = true;
  o.AddTextStartTimeValue = 3000000, o.AddTextEndTimeValue = 2147483648LL * 3;
  o.SubtitleEnabled = true, o.SubtitleFile = "/s/a.srt", o.SubtitleFontSize = 30, o.SubMarginV = 12;
  o.btnPrimaryColourValue = 0x123456, o.btnOutlineColourValue = 0x654321, o.SubtitleEncoding = 134;
  o.chkCopyTimestampChecked = o.chkConvertToRGB32 = o.chbUseExternaDecoderChecked = o.EnabledCBR = true;
  o.AutoPadBlackBarOrCropLeftRight = 2;
  return o;
}

}  // namespace

TEST(ZentorEditor, TabsByItemKind) {
  TfrmOption d(nullptr);
  TOutFileSet o;
  const QStringList order = {"tabTrim",    "tabAddText", "tabImage", "tabFilter", "TabAudio",
                             "tabCropPad", "tabSutitle", "tabNorm",  "tabOthers"};
  for (int i = 0; i < order.size(); ++i) EXPECT_EQ(d.TntPageControl1->widget(i)->objectName(), order[i]);
  struct Case {
    int kind;
    bool subtitleAndOthers, crop;
  };
  for (const Case& c :
       {Case{1, false, true}, Case{3, true, false}, Case{4, true, true}, Case{6, true, true}}) {
    d.EditFileIndex = uint8_t(c.kind);
    d.InitOptions(o);
    d.show();
    QTabWidget* t = d.TntPageControl1;
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(t->isTabVisible(t->indexOf(d.tabSutitle)), c.subtitleAndOthers);
    EXPECT_EQ(t->isTabVisible(t->indexOf(d.tabOthers)), c.subtitleAndOthers);
    EXPECT_EQ(t->isTabVisible(t->indexOf(d.tabCropPad)), c.crop);
    EXPECT_EQ(d.cboAutoPadBlackBarOrCropLeftRight->isVisibleTo(d.tabOthers), c.crop);
    // Save as default and Apply to All are hidden on the Trim tab.
    EXPECT_FALSE(d.btnSaveAsDefault->isVisible());
    EXPECT_FALSE(d.btnApplyToAlls->isVisible());
    t->setCurrentWidget(d.tabFilter);
    EXPECT_TRUE(d.btnSaveAsDefault->isVisible());
    EXPECT_TRUE(d.btnApplyToAlls->isVisible());
    if (c.kind == nkFile)
      for (int i = 0; i < t->count(); ++i) {
        t->setCurrentIndex(i);
        Shot(&d, "zentor_editor_" + t->widget(i)->objectName() + ".png");
      }
    d.hide();
  }
  o.MyExtOptions = " -map 0";
  d.InitOptions(o);
  EXPECT_FALSE(d.chkEnableSubtitle->isEnabled());
}

TEST(ZentorEditor, FinishKeepsEveryValueAndTheNextItemGetsItsOwn) {
  TfrmOption d(nullptr);
  d.EditFileIndex = nkFile;
  TOutFileSet a = FullItem();
  const QStringList before = EditorFields(a);
  d.InitOptions(a);
  d.show();
  EXPECT_EQ(d.edtStartTime->text(), "00:41:40.000");
  EXPECT_EQ(d.edtEndTime->text(), "01:02:03.004");
  EXPECT_EQ(d.cmbRotate->currentIndex(), 2);
  d.btnOk->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(EditorFields(a), before);

  // A plain item next: nothing of the first one shows or leaks into it.
  TOutFileSet b;
  b.FileName = "/v/b.mp4";
  const QStringList plain = EditorFields(b);
  d.InitOptions(b);
  d.show();
  EXPECT_EQ(d.cmbRotate->currentIndex(), 0);
  EXPECT_FALSE(d.chkCrop->isChecked());
  EXPECT_EQ(d.edtStartTime->text(), "00:00:00.000");
  d.chkNegate->setChecked(true);
  d.btnCancel->click();
  EXPECT_EQ(EditorFields(b), plain) << "Cancel keeps the item as it was";
  d.InitOptions(b);
  d.btnOk->click();
  EXPECT_EQ(EditorFields(b), plain);
}

TEST(ZentorEditor, SaveAsDefaultTakesTheActiveTabOnly) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Options.nvs");
  const TEditDefaults saved = EditDefaults();
  TfrmOption d(nullptr);
  d.OptionsFile = file;
  TOutFileSet o = FullItem();
  d.InitOptions(o);
  d.show();
  d.TntPageControl1->setCurrentWidget(d.TabAudio);
  d.btnSaveAsDefault->click();
  TEditDefaults r = ReadEditDefaults(file);
  EXPECT_EQ(r.AudioFilterChennls, 2);
  EXPECT_EQ(r.edtAudioVolumeText, "512");
  EXPECT_TRUE(r.chkAudioVolumeChecked);
  EXPECT_FALSE(r.chkCropChecked) << "the crop tab was not the active one";
  EXPECT_EQ(r.RotateDegree, saved.RotateDegree);
  // The text tab: a window beyond 2^31 µs and the font style survive the file.
  d.TntPageControl1->setCurrentWidget(d.tabAddText);
  d.btnSaveAsDefault->click();
  r = ReadEditDefaults(file);
  EXPECT_EQ(r.AddTextEndTimeValue, 2147483648LL * 3);
  EXPECT_EQ(FontStyleText(r.TextFont), "[fsUnderline]");
  EXPECT_EQ(r.AudioFilterChennls, 2) << "earlier tabs stay";
  EXPECT_EQ(TOutFileSet().AudioFilterChennls, 2) << "new items take the new defaults";
  EditDefaults() = saved;
}

// The preview plays the item's file with the crop shading drawn around the
// rectangle the crop values give; a damaged file leaves the window usable.
TEST(ZentorEditor, PreviewShadesAroundTheCropAndSurvivesADamagedFile) {
  const QString grey = zentortest::F().Make(
      "grey.mp4", {"-f", "lavfi", "-i", "color=c=0x646464:size=320x240:rate=25:duration=3", "-c:v", "libx264",
                   "-pix_fmt", "yuv420p"});
  TfrmOption d(nullptr);
  TOutFileSet o;
  o.FileName = grey;
  o.chkCropChecked = true;
  o.edtCropTopText = "40", o.edtCropBottomText = "40", o.edtCropLeftText = "80", o.edtCropRightText = "80";
  d.InitOptions(o);
  d.show();
  // While the preview opens the window waits: no button, the "please wait" panel.
  EXPECT_TRUE(d.PanelBuffering->isVisible());
  EXPECT_FALSE(d.btnOk->isEnabled());
  EXPECT_FALSE(d.btnCancel->isEnabled());
  EXPECT_FALSE(d.btnPlay->isEnabled());
  ASSERT_TRUE(zentortest::WaitFor([&] { return d.FDuration > 0 && !d.FFPlayer1->CurrentFrame().isNull(); }));
  EXPECT_EQ(d.trcPreview->maximum(), 3);
  EXPECT_FALSE(d.PanelBuffering->isVisible());
  EXPECT_TRUE(d.btnOk->isEnabled());
  EXPECT_TRUE(d.btnSaveAsDefault->isEnabled());
  // A rotation reopens the preview turned; the shading stays on the part
  // the conversion keeps, which crops before it turns: the top and bottom
  // edges of the file are the right and left of the picture turned
  // clockwise, its top and bottom turned counter-clockwise.
  d.edtCropTop->setValue(10);
  d.cmbRotate->setCurrentIndex(1);
  ASSERT_TRUE(zentortest::WaitFor(
      [&] { return d.FDuration > 0 && d.FFPlayer1->FrameSize() == QSize(240, 320); }, 10000));
  EXPECT_EQ(d.CropRect(), QRect(40, 80, 240 - 40 - 10, 160));
  d.cmbRotate->setCurrentIndex(2);
  ASSERT_TRUE(zentortest::WaitFor(
      [&] { return d.FDuration > 0 && d.FFPlayer1->FrameSize() == QSize(240, 320); }, 10000));
  EXPECT_EQ(d.CropRect(), QRect(10, 80, 240 - 10 - 40, 160));
  d.edtCropTop->setValue(40);
  d.cmbRotate->setCurrentIndex(0);
  ASSERT_TRUE(zentortest::WaitFor(
      [&] { return d.FDuration > 0 && d.FFPlayer1->FrameSize() == QSize(320, 240); }, 10000));
  EXPECT_EQ(d.CropRect(), QRect(80, 40, 160, 160));
  ASSERT_TRUE(zentortest::WaitFor(
      [&] {
        const QImage f = d.FFPlayer1->CurrentFrame();
        return !f.isNull() && qGray(f.pixel(20, 20)) > qGray(f.pixel(160, 120)) + 50;
      },
      10000));
  Shot(&d, "zentor_editor_crop.png");
  // The bottom-right handle dragged up-left by half the shown rectangle:
  // the right and bottom values follow.
  const QRect shown = d.FFPlayer1->DisplayRect();
  // The screen point of the crop rectangle's bottom-right handle.
  auto handle = [&] {
    const QRect c = d.CropRect();
    return QPointF(shown.left() + (c.left() + c.width()) * shown.width() / 320.0 - 2,
                   shown.top() + (c.top() + c.height()) * shown.height() / 240.0 - 2);
  };
  auto mouse = [&](QEvent::Type t, QPointF at, Qt::MouseButtons held) {
    QMouseEvent e(t, at, d.ScreenPreview->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(d.ScreenPreview, &e);
  };
  QPointF at = handle();
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  mouse(QEvent::MouseMove, at - QPointF(shown.width() / 4.0, shown.height() / 6.0), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  EXPECT_NEAR(d.edtCropRight->value(), 160, 3);
  EXPECT_NEAR(d.edtCropBottom->value(), 80, 3);
  EXPECT_EQ(d.edtCropLeft->value(), 80);
  EXPECT_EQ(d.edtCropTop->value(), 40);
  // Dragged far past the top-left, it stops at the smallest size.
  at = handle();
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  mouse(QEvent::MouseMove, QPointF(shown.left() - 50, shown.top() - 50), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, QPointF(0, 0), Qt::NoButton);
  EXPECT_NEAR(d.CropRect().width() * shown.width() / 320.0, 30, 1.5);
  EXPECT_NEAR(d.CropRect().height() * shown.height() / 240.0, 30, 1.5);
  EXPECT_EQ(d.edtCropLeft->value(), 80);
  d.edtCropRight->setValue(80);
  d.edtCropBottom->setValue(40);
  // Flipped upside down, the bottom edge on the screen is the file's top.
  d.chkVertFlip->setChecked(true);
  at = handle();
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  mouse(QEvent::MouseMove, at - QPointF(0, shown.height() / 6.0), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  EXPECT_NEAR(d.edtCropTop->value(), 80, 3);
  EXPECT_EQ(d.edtCropBottom->value(), 40);
  d.chkVertFlip->setChecked(false);
  d.edtCropTop->setValue(40);
  d.edtCropRight->setValue(80);
  // Typed values move the rectangle at once; unticking the group ends the shading.
  d.edtCropLeft->setValue(100);
  EXPECT_EQ(d.CropRect(), QRect(100, 40, 140, 160));
  d.chkCrop->setChecked(false);
  EXPECT_TRUE(d.CropRect().isEmpty());
  // Trim markers: the end dragged to a third of the track, the start far
  // right stops one marker before it; both times on whole seconds.
  auto drag = [&](int from, int to) {
    for (auto [t, x, held] : {std::tuple{QEvent::MouseButtonPress, from, Qt::MouseButtons(Qt::LeftButton)},
                              std::tuple{QEvent::MouseMove, to, Qt::MouseButtons(Qt::LeftButton)},
                              std::tuple{QEvent::MouseButtonRelease, to, Qt::MouseButtons(Qt::NoButton)}}) {
      QMouseEvent e(t, QPointF(x, 4), d.pnlMarkers->mapToGlobal(QPointF(x, 4)), Qt::LeftButton, held,
                    Qt::NoModifier);
      QApplication::sendEvent(d.pnlMarkers, &e);
    }
  };
  ASSERT_EQ(d.EndMarker, 467);
  drag(470, 170);
  EXPECT_EQ(d.EndMarker, 167);
  EXPECT_EQ(d.edtEndTime->text(), "00:00:01.000");  // round(3 * 159 / 459) = 1 s
  EXPECT_EQ(d.Image5->x(), 156) << "the thumb follows the slider to 1 s of 3";
  drag(0, 600);
  EXPECT_EQ(d.StartMarker, 167 - 9);
  EXPECT_EQ(d.edtStartTime->text(), "00:00:01.000");
  EXPECT_FALSE(d.btnAddClip->isEnabled()) << "start and end on the same second";
  drag(160, 2);
  EXPECT_EQ(d.edtStartTime->text(), "00:00:00.000");
  EXPECT_TRUE(d.btnAddClip->isEnabled());
  d.btnCancel->click();
  EXPECT_FALSE(d.FFPlayer1->Opened()) << "the preview stops with the window";

  QTemporaryDir dir;
  QFile bad(dir.filePath("bad.mp4"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray(4096, 'x'));
  bad.close();
  o.FileName = bad.fileName();
  d.InitOptions(o);
  d.show();
  EXPECT_EQ(d.EndMarker, 467) << "the markers of the last item do not stay";
  EXPECT_EQ(d.Image5->x(), 3) << "the thumb is home while the length is unknown";
  ASSERT_TRUE(
      zentortest::WaitFor([&] { return d.lblCurrentPTS->text() != "00:00:00.000/00:00:00.000"; }, 10000));
  // The file that cannot open still lets the window close.
  EXPECT_TRUE(d.btnOk->isEnabled());
  EXPECT_TRUE(d.btnCancel->isEnabled());
  EXPECT_FALSE(d.PanelBuffering->isVisible());
  d.btnOk->click();
  EXPECT_FALSE(d.isVisible());

  // A file removed since it was added: the preview says why it shows nothing.
  o.FileName = dir.filePath(QString::fromUtf8("gone é.mp4"));
  d.InitOptions(o);
  d.show();
  EXPECT_TRUE(zentortest::WaitFor([&] { return d.lblCurrentPTS->toolTip().contains(o.FileName); }, 10000))
      << d.lblCurrentPTS->text().toStdString();
  EXPECT_TRUE(d.btnCancel->isEnabled());
  d.btnCancel->click();
  EXPECT_FALSE(d.isVisible());
}

// The conversion flips the picture before it turns it; the turned preview
// shows the same picture: a red band on top, flipped to the bottom and
// turned clockwise, ends on the left (only mirrored, on the right).
TEST(ZentorEditor, TurnedAndFlippedPreviewShowsWhatTheConversionMakes) {
  const QString band = zentortest::F().Make(
      "band.mp4", {"-f", "lavfi", "-i",
                   "color=c=blue:size=320x240:rate=25:duration=2,drawbox=x=0:y=0:w=320:h=60:color=red:t=fill",
                   "-c:v", "libx264", "-pix_fmt", "yuv420p"});
  auto red = [](QRgb c) { return qRed(c) > 150 && qBlue(c) < 100; };
  struct Case {
    bool vertical, horizontal;
    bool redLeft;
  };
  for (const Case c : {Case{true, false, true}, Case{false, true, false}, Case{true, true, true}}) {
    SCOPED_TRACE(c.vertical * 2 + c.horizontal);
    TfrmOption d(nullptr);
    TOutFileSet o;
    o.FileName = band;
    o.RotateDegree = 1;
    o.chkVertFlipChecked = c.vertical, o.chkHoriFlipChecked = c.horizontal;
    d.InitOptions(o);
    d.show();
    QImage f;
    ASSERT_TRUE(zentortest::WaitFor([&] {
      f = d.FFPlayer1->CurrentFrame();
      return d.FDuration > 0 && f.size() == QSize(240, 320);
    }));
    EXPECT_EQ(red(f.pixel(10, 160)), c.redLeft);
    EXPECT_EQ(red(f.pixel(229, 160)), !c.redLeft);
    d.btnCancel->click();
  }
}

// The subtitle tab writes the item as it changes (kept after Cancel), offers
// size, colours, margin and charset only for SRT and SSA files, keeps its
// defaults in [Options], and refuses a subtitle on a merged item.
TEST(ZentorEditor, SubtitleTabWritesTheItemAndKeepsItsDefaults) {
  QTemporaryDir dir;
  for (const char* name : {"a.srt", "b.ass", "c.SRT"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\n00:00:00,000 --> 00:00:01,000\nHI\n");
  }
  const TSubtitleDefaults savedDefaults = SubtitleDefaults();
  TfrmOption d(nullptr);
  d.OptionsFile = dir.filePath("Options.nvs");
  QString next;
  QStringList messages;
  d.MessageHook = [&](const QString& m) { messages << m; };
  d.DialogHook = [&](QDialog& dlg) {
    if (auto* f = qobject_cast<QFileDialog*>(&dlg)) {
      EXPECT_EQ(f->windowTitle(), lang::OutputSettings_OpenSubtitleFile);
      EXPECT_EQ(f->nameFilters().size(), 6);
      f->setDirectory(dir.path());
      f->selectFile(next);
    }
    if (auto* c = qobject_cast<QColorDialog*>(&dlg)) c->setCurrentColor(QColor(0, 255, 0));
    return int(QDialog::Accepted);
  };
  TOutFileSet o;
  o.FileName = dir.filePath("none.mp4");
  d.InitOptions(o);
  d.show();
  d.TntPageControl1->setCurrentWidget(d.tabSutitle);
  EXPECT_FALSE(d.edtSubtitleFile->isEnabled());
  EXPECT_FALSE(d.btnSaveAsDefault->isVisible());
  d.chkEnableSubtitle->click();
  EXPECT_TRUE(d.btnOpenSubtitleFile->isEnabled());
  EXPECT_FALSE(d.cbxEncoding->isEnabled()) << "no file yet";
  next = dir.filePath("a.srt");
  d.btnOpenSubtitleFile->click();
  EXPECT_EQ(o.SubtitleFile, next) << "written at once";
  EXPECT_TRUE(d.cbxEncoding->isEnabled());
  d.cbxEncoding->setCurrentIndex(d.cbxEncoding->findText("CHINESEBIG5"));
  EXPECT_EQ(o.SubtitleEncoding, 136);
  d.EdtSubtitleFontSize->setValue(40);
  d.edtMarginV->setValue(33);
  d.btnPrimaryColour->click();
  EXPECT_EQ(o.btnPrimaryColourValue, 0x00FF00);
  EXPECT_EQ(o.SubtitleFontSize, 40);
  EXPECT_EQ(o.SubMarginV, 33);
  d.btnSubtitleSave->click();
  nv::IniFile ini(d.OptionsFile);
  EXPECT_EQ(ini.ReadInteger("Options", "SubTitleFontSize", 0), 40);
  EXPECT_EQ(ini.ReadInteger("Options", "SubTitleMarginV", 0), 33);
  EXPECT_EQ(ini.ReadInteger("Options", "SubTitleColorValue", 0), 0x00FF00);
  EXPECT_EQ(ini.ReadInteger("Options", "SubTitleOutlineColorValue", -1), 0);
  EXPECT_EQ(ini.ReadInteger("Options", "SubtitleEncoding", 0), 136);
  EXPECT_EQ(TOutFileSet().SubtitleEncoding, 136) << "new items take the new defaults";
  SubtitleDefaults() = savedDefaults;
  // Cancel: the values the tab wrote stay, the group's check does not.
  d.btnCancel->click();
  EXPECT_FALSE(o.SubtitleEnabled);
  EXPECT_EQ(o.SubtitleFile, dir.filePath("a.srt"));
  EXPECT_EQ(o.SubtitleEncoding, 136);
  EXPECT_EQ(o.SubtitleFontSize, 40);

  // Opened again: the charset shows; an ".ass" file takes no style, ".SRT" does.
  o.SubtitleEnabled = true;
  d.InitOptions(o);
  d.show();
  EXPECT_EQ(d.cbxEncoding->currentText(), "CHINESEBIG5");
  EXPECT_EQ(d.EdtSubtitleFontSize->value(), 40);
  next = dir.filePath("b.ass");
  d.btnOpenSubtitleFile->click();
  EXPECT_FALSE(d.EdtSubtitleFontSize->isEnabled());
  EXPECT_FALSE(d.btnPrimaryColour->isEnabled());
  next = dir.filePath("c.SRT");
  d.btnOpenSubtitleFile->click();
  EXPECT_TRUE(d.EdtSubtitleFontSize->isEnabled());
  // Unticking keeps the file; Finish stores the group as unticked.
  d.chkEnableSubtitle->click();
  d.btnOk->click();
  EXPECT_FALSE(o.SubtitleEnabled);
  EXPECT_EQ(o.SubtitleFile, dir.filePath("c.SRT"));

  // A merged item refuses the subtitle.
  d.EditFileIndex = nkMerged;
  TOutFileSet merged;
  d.InitOptions(merged);
  d.show();
  d.chkEnableSubtitle->click();
  EXPECT_FALSE(d.chkEnableSubtitle->isChecked());
  EXPECT_EQ(messages, QStringList{lang::OutputSettings_AddSubInfo});
  d.btnOk->click();
  EXPECT_FALSE(merged.SubtitleEnabled);
}

// The volume pair, the cinema aspects, the filter reset and the automatic
// pad or side crop chosen in the editor reach the item and its script.
TEST(ZentorEditor, VolumeAspectResetAndAspectChangeChoices) {
  TfrmOption d(nullptr);
  TOutFileSet o;
  o.FileName = "/nowhere/wide.mp4";
  o.IFP_VideoWidth = 640, o.IFP_VideoHeight = 360, o.IFP_VideoFrameRate = 25;
  o.IFP_DisplayAspectRatio = "1.778";
  o.ProfileStr = "C||K||T||mp4||0&MP4@320*240&libx264&25&1000&44100&aac&2&128+";
  d.InitOptions(o);
  d.show();
  d.TntPageControl1->setCurrentWidget(d.TabAudio);
  EXPECT_FALSE(d.edtAudioVolume->isEnabled());
  d.chkAudioVolume->click();
  d.edtAudioVolume->setFocus();
  d.edtAudioVolume->selectAll();
  QTest::keyClicks(d.edtAudioVolume, "150");
  EXPECT_EQ(d.edtAudioVolume->text(), "150") << "typing is not rewritten";
  QTest::keyClick(d.edtAudioVolume, Qt::Key_Return);
  EXPECT_EQ(d.tbAudioVolume->value(), 384);
  EXPECT_EQ(d.edtAudioVolume->text(), "150%");
  EXPECT_EQ(d.edtAudioVolume->toolTip(), "384");
  // 32 is 12.5 %: shown as 13 %, the pair settles on 13 % (33).
  d.tbAudioVolume->setValue(32);
  EXPECT_EQ(d.edtAudioVolume->text(), "13%");
  EXPECT_EQ(d.tbAudioVolume->value(), 33);
  d.tbAudioVolume->setValue(384);

  EXPECT_EQ(d.grpAspectRatio->count(), 5);
  d.grpAspectRatio->setCurrentIndex(d.grpAspectRatio->findText("37:20"));
  EXPECT_NEAR(d.FFPlayer1->AspectRatio(), 1.85, 1e-6);

  d.trbBrightness->setValue(50);
  d.trbHue->setValue(100);
  EXPECT_EQ(d.trbHue->value(), 100);
  d.trbSaturation->setValue(-30);
  d.chkHoriFlip->setChecked(true);
  d.chkNegate->setChecked(true);
  d.cmbRotate->setCurrentIndex(1);
  d.btnReSet->click();
  EXPECT_EQ(d.trbBrightness->value(), 0);
  EXPECT_EQ(d.trbHue->value(), 0);
  EXPECT_EQ(d.trbSaturation->value(), 10);
  EXPECT_FALSE(d.chkHoriFlip->isChecked() || d.chkNegate->isChecked());
  EXPECT_EQ(d.cmbRotate->currentText(), QString::fromUtf8("0°"));
  d.btnOk->click();
  EXPECT_EQ(o.edtAudioVolumeText, "384");
  EXPECT_EQ(o.grpAspectRatioItemIndex, 3);
  EXPECT_EQ(o.trbSaturationPosition, 10);

  // A 16:9 input for a 4:3 profile: black bars of 60 above and below, or
  // 80 taken off each side.
  for (const auto& [choice, line] : std::vector<std::pair<int, QString>>{
           {1, "clip=clip.AddBorders(0,60,0,60)"}, {2, "clip=clip.Crop(80,0,480,360)"}}) {
    d.InitOptions(o);
    d.show();
    d.TntPageControl1->setCurrentWidget(d.tabOthers);
    d.cboAutoPadBlackBarOrCropLeftRight->setCurrentIndex(choice);
    d.btnOk->click();
    TScriptContext ctx;
    ctx.TempFolder = QDir::tempPath() + "/";
    QString error;
    TOutFileSet item = o;
    const QStringList lines = ItemScriptLines(item, ctx, &error);
    EXPECT_TRUE(lines.contains(line)) << lines.join('\n').toStdString() << error.toStdString();
  }
}

namespace {

// The overlay picture a user picks: green, 40 x 30.
QString OverlayPicture(const QTemporaryDir& dir) {
  QImage p(40, 30, QImage::Format_RGB32);
  p.fill(qRgb(0, 200, 0));
  const QString file = dir.filePath("logo [1], it's: x.png");
  EXPECT_TRUE(p.save(file));
  return file;
}

bool Green(QRgb c) { return qGreen(c) > 150 && qRed(c) < 80 && qBlue(c) < 80; }

int Count(const QImage& f, const QRect& area, bool (*pred)(QRgb)) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (pred(f.pixel(x, y))) ++n;
  return n;
}

void Type(QLineEdit* f, const QString& text) {
  f->setFocus();
  f->selectAll();
  QTest::keyClicks(f, text);
  QTest::keyClick(f, Qt::Key_Return);
}

}  // namespace

// The overlay windows typed in the tabs: the preview and the conversion draw
// strictly inside them. The picture and its name always agree, after Cancel
// and after a picture that cannot be read.
TEST(ZentorEditor, OverlayWindowsPictureAndCancel) {
  QTemporaryDir dir;
  const QString picture = OverlayPicture(dir);
  const QString notPicture = dir.filePath("notes.png");
  QFile bad(notPicture);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();
  TfrmOption d(nullptr);
  QStringList messages;
  d.MessageHook = [&](const QString& m) { messages << m; };
  TOutFileSet o;
  o.FileName = "/v/none.mp4";
  o.IFP_IOFileDuration = 20000000;
  d.InitOptions(o);
  d.show();
  EXPECT_EQ(d.edtAddTextEndTime->text(), "00:00:20.000") << "a window without an end lasts the file";

  // A file that is no picture changes nothing; a picture goes into the item
  // with its name at once, and Cancel keeps both.
  EXPECT_FALSE(d.LoadOverlayPicture(notPicture));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("notes.png"));
  EXPECT_TRUE(d.edtImageFile->text().isEmpty());
  EXPECT_TRUE(o.AddBitmap.isEmpty());
  ASSERT_TRUE(d.LoadOverlayPicture(picture));
  d.btnCancel->click();
  QFile pic(picture);
  ASSERT_TRUE(pic.open(QIODevice::ReadOnly));
  EXPECT_EQ(o.AddBitmap, pic.readAll());
  EXPECT_EQ(o.edtImageFileText, picture);
  EXPECT_FALSE(o.chkAddImageChecked) << "Cancel keeps the group as it was";
  d.InitOptions(o);
  d.show();
  EXPECT_EQ(d.edtImageFile->text(), picture);
  EXPECT_FALSE(d.LoadOverlayPicture(notPicture));
  EXPECT_EQ(d.edtImageFile->text(), picture);
  EXPECT_EQ(o.edtImageFileText, picture);
  EXPECT_EQ(QImage::fromData(o.AddBitmap).size(), QSize(40, 30));

  // Both overlays from 5 s to 10 s, typed as a user types them.
  d.TntPageControl1->setCurrentWidget(d.tabAddText);
  d.chkAddTxt->setChecked(true);
  d.edtHookTxt->setText("XXXX");
  TFontSpec font;
  font.Name = "DejaVu Sans", font.Size = 20, font.Color = 0x0000FF;
  d.SetTextFont(font);
  d.sEdAddTextLeft->setValue(10);
  d.sEdAddTextTop->setValue(10);
  Type(d.edtAddTextStartTime, "00:00:05.000");
  Type(d.edtAddTextEndTime, "00:00:10.000");
  messages.clear();
  Type(d.edtAddTextEndTime, "00:00:1");
  EXPECT_EQ(messages.size(), 1) << "a partly typed time is said";
  EXPECT_EQ(d.edtAddTextEndTime->text(), "00:00:10.000");
  d.TntPageControl1->setCurrentWidget(d.tabImage);
  d.chkAddImage->setChecked(true);
  d.sEdAddImageLeft->setValue(200);
  d.sEdAddImageTop->setValue(150);
  d.edtAlphaBlendValue->setValue(255);
  Type(d.edtAddImgStartTime, "00:00:05.000");
  Type(d.edtAddImgEndTime, "00:00:10.000");
  const nv::TOverlayFields preview = d.PreviewOverlays();
  d.btnOk->click();
  EXPECT_EQ(o.AddTextStartTimeValue, 5000000);
  EXPECT_EQ(o.AddImgEndTimeValue, 10000000);
  nv::TOverlayFields conversionFields;
  OverlayFieldsOf(o, QImage::fromData(o.AddBitmap), &conversionFields);
  const nv::TOverlayFields& conversion = conversionFields;
  struct Case {
    int64_t pts;
    bool shown;
  };
  for (const nv::TOverlayFields* f : {&preview, &conversion})
    for (const Case c :
         {Case{5000000, false}, Case{5001000, true}, Case{9999999, true}, Case{10000000, false}}) {
      QImage frame(320, 240, QImage::Format_RGB32);
      frame.fill(Qt::black);
      DrawOverlays(*f, frame, c.pts);
      SCOPED_TRACE(c.pts);
      EXPECT_EQ(Count(frame, QRect(0, 0, 160, 60), [](QRgb p) { return qRed(p) > 150; }) > 20, c.shown);
      EXPECT_EQ(Count(frame, QRect(200, 150, 40, 30), Green) == 40 * 30, c.shown);
    }
}

// The overlay rectangles over the preview: shown on their own tab only,
// dragged with the mouse, the fields taking the place in video pixels, and
// the picture drawn in the preview's frames.
TEST(ZentorEditor, OverlayRectangleDraggedOverThePreview) {
  QTemporaryDir dir;
  const QString picture = OverlayPicture(dir);
  const QString grey = zentortest::F().Make(
      "grey8.mp4", {"-f", "lavfi", "-i", "color=c=0x646464:size=320x240:rate=25:duration=8", "-c:v",
                    "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
  TfrmOption d(nullptr);
  TOutFileSet o;
  o.FileName = grey;
  d.InitOptions(o);
  d.show();
  d.TntPageControl1->setCurrentWidget(d.tabImage);
  d.chkAddImage->setChecked(true);
  ASSERT_TRUE(d.LoadOverlayPicture(picture));
  ASSERT_TRUE(zentortest::WaitFor([&] { return d.FDuration > 0; }));
  EXPECT_EQ(d.edtAddImgEndTime->text(), "00:00:08.000") << "the end waits for the file's length";
  ASSERT_TRUE(zentortest::WaitFor([&] {
    const QImage f = d.FFPlayer1->CurrentFrame();
    return !f.isNull() && Count(f, QRect(10, 10, 40, 30), Green) > 1000;
  }));
  ASSERT_TRUE(zentortest::WaitFor([&] { return d.ImageAddImageRect->isVisible(); }));
  d.TntPageControl1->setCurrentWidget(d.tabFilter);
  EXPECT_FALSE(d.ImageAddImageRect->isVisible()) << "hidden on the filter tab";
  EXPECT_FALSE(d.ImageAddTextRect->isVisible());
  d.TntPageControl1->setCurrentWidget(d.tabImage);
  ASSERT_TRUE(d.ImageAddImageRect->isVisible());
  const QRect video = d.FFPlayer1->DisplayRect();
  QWidget* r = d.ImageAddImageRect;
  EXPECT_EQ(r->pos(), OverlayScreenPos(video, QSize(320, 240), 10, 10));
  auto drag = [&](QPoint to) {
    const QPoint grip(5, 5);
    auto send = [&](QEvent::Type t, QPoint at, Qt::MouseButtons held) {
      QMouseEvent e(t, QPointF(at), QPointF(r->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(r, &e);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + (to - r->pos()), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip, Qt::NoButton);
  };
  // To the video's top-left corner: 0, 0; beyond it the fields stop at 0.
  drag(video.topLeft());
  EXPECT_EQ(d.sEdAddImageLeft->value(), 0);
  EXPECT_EQ(d.sEdAddImageTop->value(), 0);
  // To the middle of the picture.
  drag(OverlayScreenPos(video, QSize(320, 240), 160, 120));
  EXPECT_NEAR(d.sEdAddImageLeft->value(), 160, 1);
  EXPECT_NEAR(d.sEdAddImageTop->value(), 120, 1);
  Shot(&d, "zentor_editor_image_overlay.png");
  if (d.FFPlayer1->State() != nv::TFFPlayer::psPlay) d.btnPlay->click();
  ASSERT_TRUE(zentortest::WaitFor([&] {
    const QImage f = d.FFPlayer1->CurrentFrame();
    return !f.isNull() &&
           Count(f, QRect(d.sEdAddImageLeft->value(), d.sEdAddImageTop->value(), 40, 30), Green) > 1000 &&
           Count(f, QRect(10, 10, 40, 30), Green) == 0;
  }));
  d.btnOk->click();
  EXPECT_EQ(o.sEdAddImageLeftValue, d.sEdAddImageLeft->value());
  EXPECT_EQ(o.AddImgEndTimeValue, 8000000);
}

namespace {

// A clip whose every picture differs (a counter runs in it), with a tone.
QString CountingClip(const QString& name, int seconds) {
  return zentortest::F().Make(
      name, {"-f", "lavfi", "-i", QString("testsrc=size=320x240:rate=25:duration=%1").arg(seconds), "-f",
             "lavfi", "-i", QString("sine=frequency=440:duration=%1").arg(seconds), "-c:v", "libx264",
             "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

// The item as the main window fills it for that clip.
TOutFileSet CountingItem(const QString& file) {
  TOutFileSet o;
  o.FileName = file;
  o.IFP_VideoWidth = 320, o.IFP_VideoHeight = 240, o.IFP_VideoFrameRate = 25;
  o.IFP_DisplayAspectRatio = "1.333";
  o.IFP_InputChannels = 2;
  o.ProfileStr = "C||K||T||mp4||0&MP4@320*240&libx264&25&1000&44100&aac&2&128+";
  return o;
}

// Mean grey-level difference of two pictures of one size.
double Difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  double sum = 0;
  int n = 0;
  for (int y = 0; y < a.height(); y += 3)
    for (int x = 0; x < a.width(); x += 3, ++n) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
  return n ? sum / n : 255;
}

}  // namespace

// A preview through a script (here: the user ticks the external decoder)
// has the clip's length on its track and its label, and typed times and the
// track move it as they move the file's preview.
TEST(ZentorEditor, PreviewThroughAScriptHasTheClipsLengthAndSeeks) {
  QTemporaryDir temp;
  const QString clip = CountingClip("count6.mp4", 6);
  TfrmOption d(nullptr);
  d.PreviewContext.TempFolder = temp.path() + "/";
  TOutFileSet o = CountingItem(clip);
  d.InitOptions(o);
  d.show();
  ASSERT_TRUE(zentortest::WaitFor([&] { return d.FDuration > 0 && d.btnOk->isEnabled(); }));
  d.TntPageControl1->setCurrentWidget(d.tabOthers);
  d.chbUseExternaDecoder->click();
  ASSERT_TRUE(zentortest::WaitFor([&] {
    return d.FFPlayer1->FileName().endsWith(".avs") && d.FDuration > 0 && d.btnOk->isEnabled();
  })) << d.lblCurrentPTS->text().toStdString();
  EXPECT_NEAR(double(d.FDuration), 6000000, 50000);
  EXPECT_EQ(d.trcPreview->maximum(), 6);
  ASSERT_TRUE(zentortest::WaitFor(
      [&] { return d.lblCurrentPTS->text().endsWith("/" + FormatTimestamp(d.FDuration)); }, 5000))
      << d.lblCurrentPTS->text().toStdString();
  d.btnPlay->click();  // pause
  ASSERT_EQ(d.FFPlayer1->State(), nv::TFFPlayer::psPause);

  nv::TFFDecoder file;
  ASSERT_TRUE(file.LoadFile(clip));
  auto frameAt = [&](int64_t us) {
    QImage f;
    EXPECT_TRUE(file.Seek(us) && file.Decode() && file.CopyToBitmap(f));
    return f;
  };
  const QImage at4 = frameAt(4000000), at1 = frameAt(1000000);
  // The shown picture is that of the file at `at` (the other one differs).
  auto shows = [&](const QImage& at, const QImage& other) {
    const QImage f = d.FFPlayer1->CurrentFrame();
    return Difference(f, at) * 4 < Difference(f, other);
  };
  // A typed start time shows the picture of 4 s, with the track and thumb there.
  d.TntPageControl1->setCurrentWidget(d.tabTrim);
  Type(d.edtEndTime, "00:00:05.000");
  Type(d.edtStartTime, "00:00:04.000");
  ASSERT_TRUE(zentortest::WaitFor([&] { return shows(at4, at1); }, 10000))
      << "at " << d.FFPlayer1->Position();
  EXPECT_EQ(d.FFPlayer1->Position(), 4000000);
  EXPECT_EQ(d.trcPreview->value(), 4);
  EXPECT_EQ(d.Image5->x(), ThumbMarkerLeft(4, 6));
  EXPECT_TRUE(d.lblCurrentPTS->text().startsWith("00:00:04.000/")) << d.lblCurrentPTS->text().toStdString();
  // The track moved back to 1 s shows that picture again.
  d.trcPreview->setValue(1);
  emit d.trcPreview->sliderReleased();
  ASSERT_TRUE(zentortest::WaitFor([&] { return shows(at1, at4); }, 10000));
  EXPECT_EQ(d.FFPlayer1->Position(), 1000000);
  d.btnCancel->click();
}

// After the preview has played to its end it waits on its first picture, and
// one Play plays it again, for a file and for a script alike.
TEST(ZentorEditor, OnePlayAfterTheEndPlaysAgain) {
  QTemporaryDir temp;
  const QString clip = CountingClip("count2.mp4", 2);
  for (const bool script : {false, true}) {
    SCOPED_TRACE(script ? "script" : "file");
    TfrmOption d(nullptr);
    d.PreviewContext.TempFolder = temp.path() + "/";
    TOutFileSet o = CountingItem(clip);
    o.chbUseExternaDecoderChecked = script;
    d.InitOptions(o);
    std::vector<int> states;
    QObject::connect(d.FFPlayer1, &nv::TFFPlayer::StateChanged, [&](int s) { states.push_back(s); });
    d.show();
    ASSERT_TRUE(zentortest::WaitFor(
        [&] { return std::count(states.begin(), states.end(), int(nv::TFFPlayer::psEnd)) == 1; }));
    EXPECT_EQ(d.FFPlayer1->FileName().endsWith(".avs"), script);
    ASSERT_TRUE(zentortest::WaitFor([&] { return d.FFPlayer1->Position() == 0; }, 5000));
    EXPECT_EQ(d.trcPreview->value(), 0);
    EXPECT_TRUE(d.lblCurrentPTS->text().startsWith("00:00:00.000/")) << d.lblCurrentPTS->text().toStdString();
    EXPECT_EQ(d.btnPlay->text(), QString::fromUtf8("▶"));
    ASSERT_TRUE(d.btnPlay->isEnabled());
    d.btnPlay->click();
    EXPECT_TRUE(d.FFPlayer1->State() == nv::TFFPlayer::psResume ||
                d.FFPlayer1->State() == nv::TFFPlayer::psPlay)
        << "state " << d.FFPlayer1->State();
    ASSERT_TRUE(zentortest::WaitFor([&] { return d.FFPlayer1->Position() > 500000; }, 5000));
    EXPECT_EQ(d.btnPlay->text(), QString::fromUtf8("❚❚"));
    d.btnCancel->click();
  }
}
