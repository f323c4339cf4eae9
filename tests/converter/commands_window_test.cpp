// The main window's merge, audio-track, pad and profile commands, offscreen,
// with generated media: the commands' refusals and enabling, and real runs
// of merged items, an item with its second track and a profile made in the editor.
#include <gtest/gtest.h>

#include <QLabel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "converter/core/CodecEnvironment.h"
#include "converter/core/Languages.h"
#include "converter/dialogs/OptionFrm.h"
#include "converter/dialogs/SettingsFrm.h"
#include "platform/media/player.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/format.h"
#include "platform/ui/pngimageview.h"
#include "tests/converter/commands_fixtures.h"
#include "tests/media/encoder_support_test.h"

using namespace zentor;
using namespace zentortest;

TEST(ZentorCommands, MergeRefusesWithItsWarningsThenJoinsTwoSizesIntoOneOutput) {
  const QString a = Clip("wide.mp4", "testsrc=size=480x270:rate=25", 2, {"-c:v", "mpeg4", "-c:a", "aac"});
  const QString b = Clip("small.mp4", "testsrc=size=320x240:rate=25", 1, {"-c:v", "mpeg4", "-c:a", "aac"});
  Window win;
  TfrmMain& w = *win.w;
  EXPECT_FALSE(w.btnMerge->isEnabled());
  win.Add({a});
  EXPECT_FALSE(w.btnMerge->isEnabled());
  w.popupMenuMergeAllFiles->trigger();
  EXPECT_EQ(win.messages, QStringList{lang::Dialog_MergeLess2});
  win.Add({b});
  ASSERT_EQ(w.List->TopCount(), 2) << w.FailedFiles().join('\n').toStdString();
  EXPECT_TRUE(w.btnMerge->isEnabled());
  EXPECT_TRUE(w.btnMergeDown->isEnabled());
  EXPECT_TRUE(w.pupmenuMerge->isEnabled());

  win.messages.clear();
  Select(w, {w.List->Top(0)});
  EXPECT_TRUE(w.btnAddSubtitieFile->isEnabled());
  w.popupMenuMergetheseletedfiles1->trigger();
  EXPECT_EQ(win.messages, QStringList{lang::Dialog_MergeMore1});
  Select(w, {w.List->Top(0), w.List->Top(1)});
  EXPECT_FALSE(w.btnAddSubtitieFile->isEnabled());
  emit w.btnMerge->Click();
  ASSERT_EQ(w.List->TopCount(), 3);
  TTaskNode* merged = w.List->Top(2);
  const TMyRec& m = merged->Rec;
  EXPECT_EQ(m.ImageIndex, nkMerged);
  EXPECT_EQ(m.Caption, lang::Main_MergeTitle + "1");
  ASSERT_EQ(merged->Children.size(), 2u);
  EXPECT_EQ(m.InputFileNameList, (QStringList{a, b}));
  EXPECT_FALSE(w.List->Top(0)->Rec.Checked);
  EXPECT_FALSE(w.List->Top(1)->Rec.Checked);
  EXPECT_EQ(QSize(m.OutFileSet->IFP_VideoWidth, m.OutFileSet->IFP_VideoHeight), QSize(320, 240));
  EXPECT_NEAR(m.InputLength, 3e6, 0.1e6);
  EXPECT_EQ(w.SelectedNodes(), std::vector<TTaskNode*>{merged});
  EXPECT_FALSE(w.btnAddSubtitieFile->isEnabled());
  zentortest::Shot(&w, "zentor_merged_item.png");

  // A merged item is not merged again.
  win.messages.clear();
  Select(w, {w.List->Top(0), merged});
  w.popupMenuMergeTheSeletedFiles->trigger();
  EXPECT_EQ(win.messages, QStringList{lang::Dialog_CannotMerge});
  EXPECT_EQ(w.List->TopCount(), 3);

  SetProfile(w, merged, kMp4);
  win.messages.clear();
  Convert(win);
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  const QJsonObject p = enctest::Probe(m.OutputFileName);
  const QJsonObject v = enctest::ProbeStream(p, "video");
  EXPECT_EQ(QSize(v["width"].toInt(), v["height"].toInt()), QSize(320, 240));
  EXPECT_NEAR(v["duration"].toString().toDouble(), 3.0, 0.041);
  // The parts were not converted on their own.
  EXPECT_FALSE(QFileInfo::exists(w.List->Top(0)->Rec.OutputFileName));
}

TEST(ZentorCommands, AudioBoxChoosesTheSecondTrackWithItsRefusals) {
  Window win;
  TfrmMain& w = *win.w;
  win.Add({F().video});  // two tracks: 440 Hz, then 880 Hz
  ASSERT_EQ(w.List->TopCount(), 1);
  TTaskNode* n = w.List->Top(0);
  TOutFileSet& o = *n->Rec.OutFileSet;
  SetProfile(w, n, kMp4);
  Select(w, {n});
  ASSERT_EQ(w.cboAudio->count(), 4);
  EXPECT_TRUE(w.cboAudio->isEnabled());
  EXPECT_EQ(w.cboAudio->itemText(0), n->Rec.AudioList[0]);
  EXPECT_EQ(w.cboAudio->itemText(1), n->Rec.AudioList[1]);
  EXPECT_EQ(w.cboAudio->itemText(2), lang::Main_KeepOriginal);
  EXPECT_EQ(w.cboAudio->itemText(3), lang::Main_DisableAudio);
  auto choose = [&](int entry) {
    w.cboAudio->setCurrentIndex(entry);
    emit w.cboAudio->activated(entry);
  };
  int shown = 0;
  const QString srt = WriteText("two.srt", "1\n00:00:00,000 --> 00:00:01,000\nHI\n");
  w.DialogHook = Choose(srt, &shown);

  // Every track kept: no subtitle can be added.
  choose(2);
  EXPECT_EQ(o.MyExtOptions, " -map 0");
  w.PopUpMenuAddSubtitleFile->trigger();
  EXPECT_EQ(win.messages, QStringList{lang::Dialog_KeepMulAudio});
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(o.SubtitleEnabled);

  // With a subtitle, keeping every track is refused; a track is chosen
  // through the script, without a map option.
  choose(1);
  w.PopUpMenuAddSubtitleFile->trigger();
  ASSERT_TRUE(o.SubtitleEnabled);
  win.messages.clear();
  choose(2);
  EXPECT_EQ(win.messages, QStringList{lang::Dialog_KeepMulAudio1});
  EXPECT_EQ(w.cboAudio->currentIndex(), 0);
  EXPECT_EQ(n->Rec.AudioIndex, 0);
  choose(1);
  EXPECT_TRUE(o.MyExtOptions.isEmpty());
  EXPECT_EQ(o.IFP_AudioTrackIndex, 2);
  // Deleting the subtitle applies the choice again, now as a map option.
  w.PopUpMenuDeleteSubtitle->trigger();
  EXPECT_FALSE(o.SubtitleEnabled);
  EXPECT_EQ(o.MyExtOptions, " -map 0:v -map 0:a:1");

  // An audio-only output cannot drop its audio.
  SetProfile(w, n, kMp3);
  win.messages.clear();
  choose(3);
  EXPECT_EQ(win.messages, QStringList{lang::Dialog_CanNotDisAudio});
  EXPECT_EQ(w.cboAudio->currentIndex(), 0);
  SetProfile(w, n, kMp4);
  choose(1);
  EXPECT_EQ(n->Rec.AudioIndex, 1);

  // The item shows its choice again when it gets the focus back.
  Select(w, {});
  EXPECT_EQ(w.cboAudio->count(), 0);
  EXPECT_FALSE(w.cboAudio->isEnabled());
  Select(w, {n});
  EXPECT_EQ(w.cboAudio->currentIndex(), 1);

  win.messages.clear();
  Convert(win);
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  const Tone t = MeasureTone(n->Rec.OutputFileName);
  EXPECT_NEAR(t.hertz, 880, 60);
}

TEST(ZentorCommands, MergeWithBlackBarsConvertsEveryPart) {
  std::vector<QString> files;
  for (const char* name : {"w1.mp4", "w2.mp4", "w3.mp4"})
    files.push_back(Clip(name, "testsrc=size=320x180:rate=25", 2, {"-c:v", "mpeg4", "-c:a", "aac"}));
  Window win;
  TfrmMain& w = *win.w;
  win.Add({files[0], files[1], files[2]});
  ASSERT_EQ(w.List->TopCount(), 3);
  Select(w, {w.List->Top(0), w.List->Top(1), w.List->Top(2)});
  emit w.btnMerge->Click();
  ASSERT_EQ(w.List->TopCount(), 4);
  TTaskNode* merged = w.List->Top(3);
  SetProfile(w, merged, kMp4);
  ChoosePad(w, merged);
  Convert(win, false);  // the profile's 4:3 frame, not one of the parts' size
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  const QString out = merged->Rec.OutputFileName;
  const QJsonObject v = enctest::ProbeStream(enctest::Probe(out), "video");
  EXPECT_EQ(QSize(v["width"].toInt(), v["height"].toInt()), QSize(320, 240));
  EXPECT_NEAR(v["duration"].toString().toDouble(), 6.0, 0.1);
  // Bars above and below the 16:9 picture, in every part.
  for (int frame : {25, 125}) {
    const QImage f = enctest::DecodeFrame(out, frame);
    ASSERT_FALSE(f.isNull()) << frame;
    EXPECT_LT(qGray(f.pixel(160, 8)), 40) << frame;
    EXPECT_LT(qGray(f.pixel(160, 232)), 40) << frame;
  }

  // Parts of different sizes: still joined whole.
  const QString big = Clip("w4.mp4", "testsrc=size=480x270:rate=25", 2, {"-c:v", "mpeg4", "-c:a", "aac"});
  win.Add({big});
  ASSERT_EQ(w.List->TopCount(), 5);
  Select(w, {w.List->Top(0), w.List->Top(4)});
  emit w.btnMerge->Click();
  ASSERT_EQ(w.List->TopCount(), 6);
  TTaskNode* mixed = w.List->Top(5);
  for (int i = 0; i < 5; ++i) w.List->SetChecked(w.List->Top(i), false);
  SetProfile(w, mixed, kMp4);
  ChoosePad(w, mixed);
  Convert(win, false);
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  EXPECT_NEAR(enctest::ProbeDuration(enctest::Probe(mixed->Rec.OutputFileName)), 4.0, 0.1);
}

TEST(ZentorCommands, SecondAudioTrackWithBlackBarsKeepsThatTrack) {
  Window win;
  TfrmMain& w = *win.w;
  w.Options.AutoLoadSubtitle = false;  // another test leaves a subtitle beside the file
  win.Add({F().video});  // two tracks: 440 Hz, then 880 Hz
  ASSERT_EQ(w.List->TopCount(), 1);
  TTaskNode* n = w.List->Top(0);
  SetProfile(w, n, kMp4);
  Select(w, {n});
  w.cboAudio->setCurrentIndex(1);
  emit w.cboAudio->activated(1);
  ASSERT_EQ(n->Rec.OutFileSet->MyExtOptions, " -map 0:v -map 0:a:1");
  ChoosePad(w, n);
  Convert(win);
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  EXPECT_FALSE(enctest::ProbeStream(enctest::Probe(n->Rec.OutputFileName), "audio").isEmpty());
  const Tone t = MeasureTone(n->Rec.OutputFileName);
  EXPECT_NEAR(t.seconds, 2.0, 0.2);
  EXPECT_NEAR(t.hertz, 880, 60);
}

TEST(ZentorCommands, ProfileMadeInTheEditorConvertsAndIsDeletedAgain) {
  const QString clip =
      Clip("editor.mp4", "testsrc=size=640x480:rate=25", 1, {"-c:v", "mpeg4", "-c:a", "aac"});
  Window win;
  TfrmMain& w = *win.w;
  win.Add({clip});
  ASSERT_EQ(w.List->TopCount(), 1) << w.FailedFiles().join('\n').toStdString();
  Select(w, {w.List->Top(0)});
  // The first profile of the first category: MP4 with H.264.
  w.cbxProfile1->setCurrentIndex(0);
  w.cbxProfile2->setCurrentIndex(0);
  const int categories = w.cbxProfile1->count();
  ASSERT_TRUE(w.btnSettings->isEnabled());

  // Save as "Small phone", then type a frame size and pick a codec in it.
  bool nameShown = false;
  w.DialogHook = [&](QDialog& d) {
    if (auto* n = qobject_cast<TfrmUserDefined*>(&d)) {
      nameShown = true;
      n->edTitle->setText("Small|phone");  // a separator of the table: refused
      n->btnOk->click();
      EXPECT_EQ(n->result(), int(QDialog::Rejected));
      n->edTitle->setText("Small phone");
      n->btnOk->click();
      return n->result();
    }
    auto* e = qobject_cast<TfrmSettings*>(&d);
    if (!e) return int(QDialog::Rejected);
    e->show();
    EXPECT_FALSE(e->cmbResolution->isEditable());
    e->pupmenuSaveas->trigger();
    EXPECT_EQ(e->cbxProfile1->currentText(), lang::Main_Userdefined);
    EXPECT_EQ(e->cbxProfile2->currentText(), "Small phone");
    EXPECT_TRUE(e->cmbResolution->isEditable());
    EXPECT_TRUE(e->pupmenuDelete->isEnabled());
    // No height: refused by Apply to All as by OK.
    const QString before = w.List->Top(0)->Rec.OutFileSet->ProfileStr;
    e->cmbResolution->setEditText("320*");
    e->btnApplyToAll->click();
    EXPECT_EQ(w.List->Top(0)->Rec.OutFileSet->ProfileStr, before);
    e->btnOK->click();
    EXPECT_TRUE(e->isVisible());
    e->cmbResolution->setEditText("320*240");
    e->cmbVEncoder->setCurrentIndex(e->cmbVEncoder->findText("MPEG4"));
    zentortest::Shot(e, "zentor_profile_editor.png");
    e->btnOK->click();
    return e->result();
  };
  w.btnSettings->click();
  EXPECT_TRUE(nameShown);
  EXPECT_EQ(win.messages, QStringList(3, lang::Dialog_InputWrong));
  EXPECT_EQ(w.cbxProfile1->count(), categories + 1);
  EXPECT_EQ(w.cbxProfile1->currentText(), lang::Main_Userdefined);
  EXPECT_EQ(w.cbxProfile2->currentText(), "Small phone");
  TTaskNode* n = w.List->Top(0);
  EXPECT_TRUE(
      n->Rec.OutFileSet->ProfileStr.startsWith(lang::Main_Userdefined + "||Small phone||Small phone||"));
  // Kept in the user's copy of the table, not beside the program.
  const TProfileTable kept = LoadProfileTable(w.ProfileTableFile, w.Profiles.Key);
  ASSERT_EQ(kept.Categories.size(), categories + 1);
  EXPECT_EQ(ParseProfileString(kept.Categories.last().Profiles.value(0).Cell).V_Resolution, "320*240");

  win.messages.clear();
  Convert(win);
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  const QJsonObject v = enctest::ProbeStream(enctest::Probe(n->Rec.OutputFileName), "video");
  EXPECT_EQ(QSize(v["width"].toInt(), v["height"].toInt()), QSize(320, 240));
  EXPECT_EQ(v["codec_name"].toString(), "mpeg4");

  // Opened again, the typed size is offered; deleting the only user
  // profile takes its category out of both windows.
  // A rename to the unchanged name is refused, to a new one kept.
  w.QuestionHook = [](const QString&) { return true; };
  QString newName = "Small phone";
  w.DialogHook = [&](QDialog& d) {
    if (auto* n = qobject_cast<TfrmUserDefined*>(&d)) {
      n->edTitle->setText(newName);
      n->btnOk->click();
      return n->result();
    }
    auto* e = qobject_cast<TfrmSettings*>(&d);
    if (!e) return int(QDialog::Rejected);
    EXPECT_EQ(e->cbxProfile2->currentText(), "Small phone");
    EXPECT_GE(e->cmbResolution->findText("320*240"), 0);
    win.messages.clear();
    e->pupmenuModify->trigger();
    EXPECT_EQ(win.messages, QStringList{nv::Format(lang::Dialog_SaveProfile1, "Small phone")});
    newName = "Pocket";
    e->pupmenuModify->trigger();
    EXPECT_EQ(e->cbxProfile2->currentText(), "Pocket");
    EXPECT_EQ(LoadProfileTable(w.ProfileTableFile, w.Profiles.Key).Categories.last().Profiles.value(0).Key,
              "Pocket");
    e->pupmenuDelete->trigger();
    EXPECT_EQ(e->cbxProfile1->count(), categories);
    EXPECT_FALSE(e->pupmenuDelete->isEnabled());
    e->btnCancel->click();
    return e->result();
  };
  Select(w, {n});
  w.btnSettings->click();
  EXPECT_EQ(w.cbxProfile1->count(), categories);
  EXPECT_EQ(LoadProfileTable(w.ProfileTableFile, w.Profiles.Key).Categories.size(), categories);
}
