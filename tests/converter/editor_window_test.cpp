// Zentor's item editor, offscreen: its tabs by item kind, the values it keeps
// and saves as defaults, the subtitle tab and the picture and sound choices.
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
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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
#include "tests/common/fake_frames.h"
#include "zentor_window.h"

using namespace zentor;
using zentortest::Shot;
using zentortest::Window;

namespace {

// Every value the editor binds, as text, to compare items whole.
QStringList EditorFields(const TOutFileSet& o) {
  // Each field becomes one string in a fixed order, so two lists compare equal only when every
  // field matches, and a failing comparison shows the first position that differs.
  QStringList f;
  // The fold expression streams each argument through QVariant into text; fields passed as
  // int(...) at the call sites reach it as plain numbers.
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
  // The font's style flags go through FontStyleText, so the whole flag set compares as one string
  // next to name, size and colour.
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
  // Every value differs from a default-constructed item, so a control that drops, clamps or mixes
  // up a value makes EditorFields differ after a round trip.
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
  // RotateDegree holds a combo index, not degrees: the editor shows 2 as cmbRotate's index 2.
  o.RotateDegree = 2, o.chkScaleChecked = o.chkRotateChecked = o.chkSetPTSChecked = true;
  o.edtScaleText = "640:360", o.edtRotateText = "45", o.edtSetPTSText = "2*PTS";
  o.trbBrightnessPosition = -20, o.trbHuePosition = 30, o.trbSaturationPosition = 40;
  o.chkAddImageChecked = true, o.edtImageFileText = "/p/logo.png", o.edtAlphaBlendValue = 100;
  o.sEdAddImageLeftValue = 33, o.sEdAddImageTopValue = 44, o.btnTransparentColorColorValue = 0x00FF00;
  // 2147483648 + 1000 and three times 2^31 put the image and text end times past the signed 32-bit
  // range, so any narrowing on the way through the editor or the defaults file would change them.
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

// Each case gives an item kind and which tabs it should show; one dialog is reused for all kinds,
// so a later case also checks that an earlier kind's hidden tabs are shown again.
TEST(ZentorEditor, TabsByItemKind) {
  TfrmOption d(nullptr);
  TOutFileSet o;
  // The pages are checked by object name in their fixed order, with the names spelled as they
  // stand.
  const QStringList order = {"tabTrim",    "tabAddText", "tabImage", "tabFilter", "TabAudio",
                             "tabCropPad", "tabSutitle", "tabNorm",  "tabOthers"};
  for (int i = 0; i < order.size(); ++i) EXPECT_EQ(d.TntPageControl1->widget(i)->objectName(), order[i]);
  struct Case {
    int kind;
    bool subtitleAndOthers, crop;
  };
  for (const Case& c :
       {Case{1, false, true}, Case{3, true, false}, Case{4, true, true}, Case{6, true, true}}) {
    // EditFileIndex is set before InitOptions, which reads it to choose the visible tabs.
    // InitOptions must also return to the Trim page, because the previous case left Filter current
    // and the checks below expect the Trim state.
    d.EditFileIndex = uint8_t(c.kind);
    d.InitOptions(o);
    // The dialog is shown before the checks because isVisible is false for any child of a hidden
    // window.
    d.show();
    QTabWidget* t = d.TntPageControl1;
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(t->isTabVisible(t->indexOf(d.tabSutitle)), c.subtitleAndOthers);
    EXPECT_EQ(t->isTabVisible(t->indexOf(d.tabOthers)), c.subtitleAndOthers);
    EXPECT_EQ(t->isTabVisible(t->indexOf(d.tabCropPad)), c.crop);
    // isVisibleTo the Others page tests the combo's own hidden state whichever page is current.
    EXPECT_EQ(d.cboAutoPadBlackBarOrCropLeftRight->isVisibleTo(d.tabOthers), c.crop);
    // Save as default and Apply to All are hidden on the Trim tab.
    EXPECT_FALSE(d.btnSaveAsDefault->isVisible());
    EXPECT_FALSE(d.btnApplyToAlls->isVisible());
    t->setCurrentWidget(d.tabFilter);
    EXPECT_TRUE(d.btnSaveAsDefault->isVisible());
    EXPECT_TRUE(d.btnApplyToAlls->isVisible());
    // Screenshots are taken only for the kind equal to nkFile, one PNG per page named after the
    // page's object name.
    if (c.kind == nkFile)
      for (int i = 0; i < t->count(); ++i) {
        t->setCurrentIndex(i);
        Shot(&d, "zentor_editor_" + t->widget(i)->objectName() + ".png");
      }
    d.hide();
  }
  // Every audio track kept through the main window's audio box: no subtitle.
  Window win;
  // With automatic subtitle loading off, a disabled subtitle box below can only come from the
  // audio choice.
  win.w->Options.AutoLoadSubtitle = false;
  win.Add({zentortest::F().video});
  ASSERT_EQ(win.w->List->TopCount(), 1);
  TTaskNode* n = win.w->List->Top(0);
  zentortest::Select(*win.w, {n});
  // This fake video gives four audio entries; index 2 keeps every audio track and writes " -map 0"
  // into the item's extra options.
  ASSERT_EQ(win.w->cboAudio->count(), 4);
  win.w->cboAudio->setCurrentIndex(2);
  // setCurrentIndex does not emit activated, the signal the main window acts on, so the test emits
  // it itself.
  emit win.w->cboAudio->activated(2);
  ASSERT_EQ(n->Rec.OutFileSet->MyExtOptions, " -map 0");
  // The same editor dialog is filled from the main window's item; with " -map 0" in its options,
  // the subtitle box must be disabled.
  d.InitOptions(*n->Rec.OutFileSet);
  EXPECT_FALSE(d.chkEnableSubtitle->isEnabled());
}

TEST(ZentorEditor, FinishKeepsEveryValueAndTheNextItemGetsItsOwn) {
  TfrmOption d(nullptr);
  d.EditFileIndex = nkFile;
  TOutFileSet a = FullItem();
  const QStringList before = EditorFields(a);
  d.InitOptions(a);
  d.show();
  // Times are in microseconds: 2500000000 is 2500 s, shown as 00:41:40.000; 3723004000 is 3723.004
  // s, shown as 01:02:03.004.
  EXPECT_EQ(d.edtStartTime->text(), "00:41:40.000");
  EXPECT_EQ(d.edtEndTime->text(), "01:02:03.004");
  EXPECT_EQ(d.cmbRotate->currentIndex(), 2);
  // OK writes the controls back into the same item. The field list must equal the one taken
  // before, so a control that rounds, clamps or truncates a value, for example a 64-bit time,
  // fails here.
  d.btnOk->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(EditorFields(a), before);

  // A plain item next: nothing of the first one shows or leaks into it.
  TOutFileSet b;
  b.FileName = "/v/b.mp4";
  const QStringList plain = EditorFields(b);
  d.InitOptions(b);
  d.show();
  // Rotation, crop and start time show this item's own values, not those left from the first item.
  EXPECT_EQ(d.cmbRotate->currentIndex(), 0);
  EXPECT_FALSE(d.chkCrop->isChecked());
  EXPECT_EQ(d.edtStartTime->text(), "00:00:00.000");
  // A changed control followed by Cancel must not reach the item.
  d.chkNegate->setChecked(true);
  d.btnCancel->click();
  EXPECT_EQ(EditorFields(b), plain) << "Cancel keeps the item as it was";
  // Opened again and accepted with no change, the item still compares equal, so OK writes back
  // exactly what InitOptions read.
  d.InitOptions(b);
  d.btnOk->click();
  EXPECT_EQ(EditorFields(b), plain);
}

TEST(ZentorEditor, SaveAsDefaultTakesTheActiveTabOnly) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Options.nvs");
  // EditDefaults() is process-wide state that new TOutFileSet values start from. It is copied here
  // and put back at the end so later tests see the original defaults.
  const TEditDefaults saved = EditDefaults();
  TfrmOption d(nullptr);
  // The save goes to a temporary file, which ReadEditDefaults then parses.
  d.OptionsFile = file;
  TOutFileSet o = FullItem();
  d.InitOptions(o);
  d.show();
  // Only the Audio page's values are written: the item has crop and rotation set, yet the file
  // keeps crop unchecked and rotation at the earlier default.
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
  // A second save from the text page adds its values to the same file and keeps those of the Audio
  // save.
  d.btnSaveAsDefault->click();
  r = ReadEditDefaults(file);
  EXPECT_EQ(r.AddTextEndTimeValue, 2147483648LL * 3);
  // FullItem sets Bold false and Underline true, so the style reads back as underline alone.
  EXPECT_EQ(FontStyleText(r.TextFont), "[fsUnderline]");
  EXPECT_EQ(r.AudioFilterChennls, 2) << "earlier tabs stay";
  EXPECT_EQ(TOutFileSet().AudioFilterChennls, 2) << "new items take the new defaults";
  EditDefaults() = saved;
}

// The ranges stored defaults are clamped to when read are the controls' own:
// every control at either end of its range is saved as a default and read
// back as it was.
TEST(ZentorEditor, DefaultsAtTheEndsOfTheControlsReadBackAsSaved) {
  QTemporaryDir dir;
  const TEditDefaults saved = EditDefaults();
  TfrmOption d(nullptr);
  d.OptionsFile = dir.filePath("Options.nvs");
  TOutFileSet o = FullItem();
  d.InitOptions(o);
  d.show();
  // The rotation combo's highest index must equal the constant used as its limit.
  EXPECT_EQ(d.cmbRotate->count() - 1, kMaxRotateIndex) << "the rotation is not saved as a default";
  const std::vector<QSlider*> sliders = {d.trbBrightness, d.trbHue, d.trbSaturation, d.tbAudioVolume};
  const std::vector<QComboBox*> combos = {d.rgAudioFilter, d.grpNorm, d.grpAspectRatio,
                                          d.cboAutoPadBlackBarOrCropLeftRight};
  // Two passes: every control at its minimum, then every control at its maximum. Each pass saves
  // from all four pages that own these controls, then reads the file once.
  for (const bool top : {false, true}) {
    SCOPED_TRACE(top ? "top" : "bottom");
    for (QSlider* s : sliders) s->setValue(top ? s->maximum() : s->minimum());
    // For the combos the bottom end is index 0 and the top end is count() - 1.
    for (QComboBox* c : combos) c->setCurrentIndex(top ? c->count() - 1 : 0);
    for (QWidget* page : {d.tabFilter, d.TabAudio, d.tabNorm, d.tabOthers}) {
      d.TntPageControl1->setCurrentWidget(page);
      d.btnSaveAsDefault->click();
    }
    const TEditDefaults r = ReadEditDefaults(d.OptionsFile);
    // read and limit are parallel arrays. The first four entries match the four sliders in order
    // (the volume is read from its text), and the rest match the four combos.
    const int read[] = {r.trbBrightnessPosition,   r.trbHuePosition,
                        r.trbSaturationPosition,   r.edtAudioVolumeText.toInt(),
                        r.AudioFilterChennls,      r.grpNormItemIndex,
                        r.grpAspectRatioItemIndex, r.AutoPadBlackBarOrCropLeftRight};
    const int limit[] = {kFilterSliderLimit,   kFilterSliderLimit,   kFilterSliderLimit,
                         kMaxAudioVolume,      kMaxAudioFilterIndex, kMaxNormIndex,
                         kMaxAspectRatioIndex, kMaxAspectChangeIndex};
    for (size_t i = 0; i < std::size(read); ++i) {
      // The index picks a slider for the first sliders.size() entries and a combo for the rest,
      // giving the value the control shows after its own clamping.
      const int shown = i < sliders.size() ? sliders[i]->value() : combos[i - sliders.size()]->currentIndex();
      EXPECT_EQ(read[i], shown) << i;
      // At the top every value equals its limit. At the bottom the three filter sliders reach
      // minus their limit, while the volume and the combos bottom out at 0; brightness, for
      // example, reads -kFilterSliderLimit.
      EXPECT_EQ(read[i], top ? limit[i] : (i < 3 ? -limit[i] : 0)) << i;
    }
  }
  EditDefaults() = saved;
}

// The subtitle tab writes the item as it changes (kept after Cancel), offers
// size, colours, margin and charset only for SRT and SSA files, keeps its
// defaults in [Options], and refuses a subtitle on a merged item.
TEST(ZentorEditor, SubtitleTabWritesTheItemAndKeepsItsDefaults) {
  QTemporaryDir dir;
  // The three files hold the same SRT text and differ only by extension, including an upper-case
  // one, because the tab enables style options by extension.
  for (const char* name : {"a.srt", "b.ass", "c.SRT"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\n00:00:00,000 --> 00:00:01,000\nHI\n");
  }
  // The subtitle defaults are global, like the edit defaults, and are put back after the save
  // below.
  const TSubtitleDefaults savedDefaults = SubtitleDefaults();
  TfrmOption d(nullptr);
  d.OptionsFile = dir.filePath("Options.nvs");
  QString next;
  QStringList messages;
  // The hooks stand in for modal dialogs. Messages are collected instead of shown. The file dialog
  // is checked for title and six filters and set to the temporary folder with next selected. Any
  // colour dialog picks green. Each returns Accepted as if the user confirmed.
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
  // With the group unticked its file box is disabled, and Save as default is hidden on this page.
  EXPECT_FALSE(d.edtSubtitleFile->isEnabled());
  EXPECT_FALSE(d.btnSaveAsDefault->isVisible());
  d.chkEnableSubtitle->click();
  EXPECT_TRUE(d.btnOpenSubtitleFile->isEnabled());
  EXPECT_FALSE(d.cbxEncoding->isEnabled()) << "no file yet";
  next = dir.filePath("a.srt");
  d.btnOpenSubtitleFile->click();
  // The tab writes straight into o rather than on OK, which is why the Cancel below keeps these
  // values.
  EXPECT_EQ(o.SubtitleFile, next) << "written at once";
  EXPECT_TRUE(d.cbxEncoding->isEnabled());
  // Choosing the charset by name writes its number into the item at once.
  d.cbxEncoding->setCurrentIndex(d.cbxEncoding->findText("CHINESEBIG5"));
  EXPECT_EQ(o.SubtitleEncoding, 136);
  d.EdtSubtitleFontSize->setValue(40);
  d.edtMarginV->setValue(33);
  d.btnPrimaryColour->click();
  EXPECT_EQ(o.btnPrimaryColourValue, 0x00FF00);
  EXPECT_EQ(o.SubtitleFontSize, 40);
  EXPECT_EQ(o.SubMarginV, 33);
  // The subtitle Save writes to the [Options] section. The outline colour was never changed, so it
  // is stored as 0; the -1 fallback makes a missing key fail.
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

  // Opened again and ticked: the charset shows; an ".ass" file takes no
  // style, ".SRT" does.
  d.InitOptions(o);
  d.show();
  d.chkEnableSubtitle->click();
  ASSERT_TRUE(d.chkEnableSubtitle->isChecked());
  EXPECT_EQ(d.cbxEncoding->currentText(), "CHINESEBIG5");
  EXPECT_EQ(d.EdtSubtitleFontSize->value(), 40);
  next = dir.filePath("b.ass");
  d.btnOpenSubtitleFile->click();
  // An .ass file disables the size and colour controls, and .SRT enables them, so the extension
  // check ignores case.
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

  // A merged item, made by the merge command, refuses the subtitle in the
  // editor its Edit command opens.
  Window win;
  TfrmMain& w = *win.w;
  w.Options.AutoLoadSubtitle = false;
  // Merging the two selected items adds a third top-level node, which is then selected alone.
  win.Add({zentortest::F().video, zentortest::F().portrait});
  ASSERT_EQ(w.List->TopCount(), 2);
  zentortest::Select(w, {w.List->Top(0), w.List->Top(1)});
  emit w.btnMerge->Click();
  ASSERT_EQ(w.List->TopCount(), 3);
  TTaskNode* merged = w.List->Top(2);
  zentortest::Select(w, {merged});
  // The commands are updated so the Edit command follows the new selection before it is triggered.
  w.UpdateCommands();
  win.messages.clear();
  bool edited = false;
  // The main window passes each dialog it opens to this hook, and anything but the editor is
  // rejected. The editor's OK becomes enabled only later, so it is waited for (up to 20 s) before
  // the subtitle box is tried.
  w.DialogHook = [&](QDialog& dlg) {
    auto* e = qobject_cast<TfrmOption*>(&dlg);
    if (!e) return int(QDialog::Rejected);
    edited = true;
    e->show();
    EXPECT_TRUE(zentortest::WaitFor([&] { return e->btnOk->isEnabled(); }, 20000));
    // On a merged item the click leaves the box unticked and yields exactly one message.
    e->chkEnableSubtitle->click();
    EXPECT_FALSE(e->chkEnableSubtitle->isChecked());
    EXPECT_EQ(win.messages, QStringList{lang::OutputSettings_AddSubInfo});
    e->btnOk->click();
    return e->result();
  };
  w.menuEdit->trigger();
  EXPECT_TRUE(edited);
  // After OK the merged item still has no subtitle.
  EXPECT_FALSE(merged->Rec.OutFileSet->SubtitleEnabled);
}

// The editor is taller than the main window: with the main window's frame at
// the screen's top-left corner, the editor opens with its caption bar on the
// screen.
TEST(ZentorEditor, OpensWithItsCaptionBarOnTheScreen) {
  // FakeFrames reports each window's outer frame, caption included, so the test can compare that
  // frame's top, not only the inner area, with the screen's top.
  nvtest::FakeFrames frames;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  Window win;
  TfrmMain& w = *win.w;
  // The main window's frame sits at the screen's top-left, which leaves no room above it for the
  // taller editor.
  w.move(screen.topLeft());
  w.Options.AutoLoadSubtitle = false;
  win.Add({zentortest::F().video});
  ASSERT_EQ(w.List->TopCount(), 1);
  zentortest::Select(w, {w.List->Top(0)});
  w.UpdateCommands();
  bool shown = false;
  w.DialogHook = [&](QDialog& dlg) {
    auto* e = qobject_cast<TfrmOption*>(&dlg);
    if (!e) return int(QDialog::Rejected);
    shown = true;
    e->show();
    const QRect frame = frames.FrameOf(*e);
    EXPECT_EQ(frame.top(), screen.top()) << "Qt placed the inner area at the top: " << e->geometry().y();
    EXPECT_GE(frame.left(), screen.left());
    EXPECT_LE(frame.right(), screen.right());
    EXPECT_TRUE(zentortest::WaitFor([&] { return e->btnOk->isEnabled(); }, 20000));
    // Rejecting closes the editor without writing anything to the item.
    e->reject();
    return e->result();
  };
  w.menuEdit->trigger();
  EXPECT_TRUE(shown);
}

// The volume pair, the cinema aspects, the filter reset and the automatic
// pad or side crop chosen in the editor reach the item and its script.
TEST(ZentorEditor, VolumeAspectResetAndAspectChangeChoices) {
  TfrmOption d(nullptr);
  TOutFileSet o;
  o.FileName = "/nowhere/wide.mp4";
  // A 640x360 input with a 1.778 display aspect gives the 16:9 source that the pad and crop
  // choices below work on.
  o.IFP_VideoWidth = 640, o.IFP_VideoHeight = 360, o.IFP_VideoFrameRate = 25;
  o.IFP_DisplayAspectRatio = "1.778";
  o.ProfileStr = "C||K||T||mp4||0&MP4@320*240&libx264&25&1000&44100&aac&2&128+";
  d.InitOptions(o);
  d.show();
  d.TntPageControl1->setCurrentWidget(d.TabAudio);
  // The volume box stays disabled until its checkbox is ticked.
  EXPECT_FALSE(d.edtAudioVolume->isEnabled());
  d.chkAudioVolume->click();
  d.edtAudioVolume->setFocus();
  d.edtAudioVolume->selectAll();
  // Typing replaces the selected text. Return then commits it: 150% sets the slider to 384, so
  // 100% is 256 on the slider, and the tooltip shows that raw value.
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
  // The slider goes back to 384, which the item must hold after OK.
  d.tbAudioVolume->setValue(384);

  // The aspect combo has five entries. 37:20 is 1.85, and the preview player takes that ratio as
  // soon as it is chosen.
  EXPECT_EQ(d.grpAspectRatio->count(), 5);
  d.grpAspectRatio->setCurrentIndex(d.grpAspectRatio->findText("37:20"));
  EXPECT_NEAR(d.FFPlayer1->AspectRatio(), 1.85, 1e-6);

  d.trbBrightness->setValue(50);
  d.trbHue->setValue(100);
  // Hue accepts 100, so its range reaches at least that far.
  EXPECT_EQ(d.trbHue->value(), 100);
  d.trbSaturation->setValue(-30);
  d.chkHoriFlip->setChecked(true);
  d.chkNegate->setChecked(true);
  d.cmbRotate->setCurrentIndex(1);
  // Reset puts brightness and hue at 0 and saturation at 10, not 0. It also clears the flips and
  // negate and sets rotation to 0°; OK then stores these values.
  d.btnReSet->click();
  EXPECT_EQ(d.trbBrightness->value(), 0);
  EXPECT_EQ(d.trbHue->value(), 0);
  EXPECT_EQ(d.trbSaturation->value(), 10);
  EXPECT_FALSE(d.chkHoriFlip->isChecked() || d.chkNegate->isChecked());
  EXPECT_EQ(d.cmbRotate->currentText(), QString::fromUtf8("0°"));
  d.btnOk->click();
  EXPECT_EQ(o.edtAudioVolumeText, "384");
  // 37:20 is index 3 in the aspect combo.
  EXPECT_EQ(o.grpAspectRatioItemIndex, 3);
  EXPECT_EQ(o.trbSaturationPosition, 10);

  // A 16:9 input for a 4:3 profile: black bars of 60 above and below, or
  // 80 taken off each side.
  for (const auto& [choice, line] : std::vector<std::pair<int, QString>>{
           {1, "clip=clip.AddBorders(0,60,0,60)"}, {2, "clip=clip.Crop(80,0,480,360)"}}) {
    // Padding: 640 columns at 4:3 need 480 rows, so (480-360)/2 = 60 rows go above and below.
    // Cropping: 360 rows at 4:3 need 480 columns, so (640-480)/2 = 80 come off each side, which
    // gives Crop(80,0,480,360).
    d.InitOptions(o);
    d.show();
    d.TntPageControl1->setCurrentWidget(d.tabOthers);
    d.cboAutoPadBlackBarOrCropLeftRight->setCurrentIndex(choice);
    d.btnOk->click();
    TScriptContext ctx;
    // The context's temp folder is given with a trailing slash. The error text is printed only
    // when the expected line is missing.
    ctx.TempFolder = QDir::tempPath() + "/";
    QString error;
    // The script is built from a copy, so whatever ItemScriptLines does to its item never reaches
    // o, which the next pass opens in the editor again.
    TOutFileSet item = o;
    const QStringList lines = ItemScriptLines(item, ctx, &error);
    EXPECT_TRUE(lines.contains(line)) << lines.join('\n').toStdString() << error.toStdString();
  }
}

// The combos of the tabs laid out anew take a click anywhere on them: no
// label of the first layout is left lying over them.
TEST(ZentorEditor, ComboBoxesTakeAClickInTheirMiddle) {
  TfrmOption d(nullptr);
  TOutFileSet o;
  o.FileName = "/nowhere/a.mp4";
  d.InitOptions(o);
  d.show();
  for (const auto& [tab, combo] : std::vector<std::pair<QWidget*, QComboBox*>>{{d.TabAudio, d.rgAudioFilter},
                                                                               {d.tabFilter, d.cmbRotate}}) {
    d.TntPageControl1->setCurrentWidget(tab);
    // The test waits until the window is exposed so that geometry and childAt reflect the page
    // just made current.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The combo's centre in dialog coordinates; childAt returns the topmost child at that point,
    // which must be the combo itself.
    const QPoint middle = combo->mapTo(&d, combo->rect().center());
    QWidget* under = d.childAt(middle);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under, combo) << under->metaObject()->className() << " lies over the combo";
    // The click goes to that widget at the same point in its own coordinates, and the combo's
    // popup list must open within 2 s; it is closed before the next page.
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&d, middle));
    EXPECT_TRUE(zentortest::WaitFor([&] { return combo->view()->isVisible(); }, 2000));
    combo->hidePopup();
  }
  d.btnCancel->click();
}
