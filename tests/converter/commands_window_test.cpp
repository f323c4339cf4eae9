// The main window's merge, subtitle and audio-track commands, offscreen,
// with generated media: the commands' refusals and enabling, and real runs
// of a merged item, a subtitled item and an item with its second track.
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
#include "tests/converter/zentor_window.h"
#include "tests/media/encoder_support_test.h"

using namespace zentor;
using zentortest::F;
using zentortest::Select;
using zentortest::WaitFor;
using zentortest::Window;

namespace {

const QString kMp4 = "C||K||T||mp4||0&MP4@320*240&h264&25&800&44100&aac&2&128+";
const QString kAvi = "C||K||T||avi||1&AVI@Original&mpeg4&Original&1000&44100&mp3&2&128+";
const QString kMp3 = "C||K||T||mp3||0&MP3@&&&0&44100&mp3&2&128+";

QString Clip(const QString& name, const QString& source, double seconds, const QStringList& codec) {
  return F().Make(
      name, QStringList{"-f", "lavfi", "-i", QStringLiteral("%1:duration=%2").arg(source).arg(seconds), "-f",
                        "lavfi", "-i",
                        QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
                        "-shortest"} +
                codec);
}

QString WriteText(const QString& name, const QByteArray& text) {
  const QString file = F().dir.path() + "/" + name;
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
  return file;
}

void SetProfile(TfrmMain& w, TTaskNode* n, const QString& cell) {
  n->Rec.OutFileSet->ProfileStr = cell;
  w.List->ApplyProfile(n);
}

// Converts the checked items and waits for the run's end; `yes` answers
// the questions before the run (a smaller profile for a small input).
void Convert(Window& win, bool yes = true) {
  TfrmMain& w = *win.w;
  w.Options.AutoOpt = false;
  w.QuestionHook = [yes](const QString&) { return yes; };
  w.SetAfterConverterDone(0);
  w.btnStartClick();
  ASSERT_TRUE(w.Converting);
  ASSERT_TRUE(WaitFor([&] { return !w.Converting; }, 240000));
}

// The open dialog answers with `file`, and records that it was shown.
std::function<int(QDialog&)> Choose(const QString& file, int* shown) {
  return [file, shown](QDialog& d) {
    // The editor the command opens next is closed with Cancel: the item keeps the subtitle.
    if (qobject_cast<TfrmOption*>(&d)) return int(QDialog::Rejected);
    auto& f = static_cast<QFileDialog&>(d);
    EXPECT_EQ(f.windowTitle(), lang::OutputSettings_OpenSubtitleFile);
    EXPECT_TRUE(f.nameFilters().value(0).contains("*.srt *.SRT *.ssa *.SSA *.ass *.ASS *.sub *.SUB"));
    EXPECT_EQ(f.nameFilters().size(), 6);
    f.setDirectory(QFileInfo(file).absolutePath());
    f.selectFile(file);
    ++*shown;
    return int(QDialog::Accepted);
  };
}

// The open dialog answers with `file`; the editor the command opens then runs `edit`.
std::function<int(QDialog&)> ChooseThenEdit(const QString& file, std::function<int(TfrmOption*)> edit) {
  return [file, edit](QDialog& d) {
    if (auto* e = qobject_cast<TfrmOption*>(&d)) return edit(e);
    auto& f = static_cast<QFileDialog&>(d);
    f.setDirectory(QFileInfo(file).absolutePath());
    f.selectFile(file);
    return int(QDialog::Accepted);
  };
}

// The length and pitch of a file's sound, from its zero crossings.
struct Tone {
  double seconds = 0, hertz = 0;
};
Tone MeasureTone(const QString& file) {
  int channels = 0, rate = 0;
  const std::vector<int16_t> s = enctest::DecodeAudio(file, channels, rate);
  EXPECT_GT(channels, 0);
  EXPECT_GT(rate, 0);
  if (channels <= 0 || rate <= 0 || s.empty()) return {};
  int crossings = 0;
  for (size_t i = size_t(channels); i < s.size(); i += size_t(channels))
    if ((s[i - size_t(channels)] < 0) != (s[i] < 0)) ++crossings;
  const double seconds = double(s.size() / size_t(channels)) / rate;
  return {seconds, crossings / 2.0 / seconds};
}

}  // namespace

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

TEST(ZentorCommands, AddedSubtitleIsBurntInAndDeletedAgain) {
  const QString blue =
      Clip("blue.mp4", "color=c=blue:size=320x240:rate=25", 2,
           {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  const QString srt =
      WriteText(QString::fromUtf8("字幕 hello.srt"), "1\n00:00:00,000 --> 00:00:02,000\nHELLO WORLD\n");
  Window win;
  TfrmMain& w = *win.w;
  win.Add({blue});
  ASSERT_EQ(w.List->TopCount(), 1);
  TTaskNode* n = w.List->Top(0);
  Select(w, {n});
  ASSERT_TRUE(w.btnAddSubtitieFile->isEnabled());
  EXPECT_EQ(w.btnAddSubtitieFile->menu(), w.popupmenuAddSubtitle);

  // A name beyond ASCII is taken: the conversion reads it in UTF-8.
  int shown = 0;
  n->Rec.OutFileSet->MyExtOptions = " -map 0";
  w.DialogHook = Choose(srt, &shown);
  w.PopUpMenuAddSubtitleFile->trigger();
  EXPECT_EQ(shown, 1);
  const TOutFileSet& o = *n->Rec.OutFileSet;
  EXPECT_TRUE(o.SubtitleEnabled);
  EXPECT_EQ(o.SubtitleFile, srt);
  EXPECT_TRUE(o.MyExtOptions.isEmpty());
  EXPECT_EQ(w.List->CellText(n, colSubtitle), QString::fromUtf8("字幕 hello.srt"));

  // The editor's preview shows the subtitle the conversion will burn in,
  // through its preview script; the item itself is left as it was.
  bool edited = false;
  w.DialogHook = [&](QDialog& d) {
    auto* e = qobject_cast<TfrmOption*>(&d);
    if (!e) return int(QDialog::Rejected);
    edited = true;
    e->show();
    EXPECT_TRUE(WaitFor([&] {
      const QImage f = e->FFPlayer1->CurrentFrame();
      int text = 0;
      for (int y = f.height() / 2; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
          if (qRed(f.pixel(x, y)) > 150) ++text;
      return text > 100;
    }));
    EXPECT_TRUE(e->FFPlayer1->FileName().endsWith(".avs")) << e->FFPlayer1->FileName().toStdString();
    zentortest::Shot(e, "zentor_editor_subtitle_preview.png");
    // The buttons come back once the player has reported the opened file.
    EXPECT_TRUE(WaitFor([&] { return e->btnCancel->isEnabled(); }));
    e->btnCancel->click();
    return e->result();
  };
  w.UpdateCommands();
  w.menuEdit->trigger();
  EXPECT_TRUE(edited);
  EXPECT_FALSE(o.toAVSFile);
  EXPECT_TRUE(QDir(w.TempFolder).entryList({"~temp*.avs"}, QDir::Files).isEmpty())
      << "scripts go with the editor";

  SetProfile(w, n, kMp4);
  Convert(win);
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  const QImage frame = enctest::DecodeFrame(n->Rec.OutputFileName, 10);
  ASSERT_FALSE(frame.isNull());
  int text = 0;
  for (int y = frame.height() / 2; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      if (qRed(frame.pixel(x, y)) > 150) ++text;
  EXPECT_GT(text, 100);

  Select(w, {n});
  w.PopUpMenuDeleteSubtitle->trigger();
  EXPECT_FALSE(o.SubtitleEnabled);
  EXPECT_TRUE(o.SubtitleFile.isEmpty());
  EXPECT_TRUE(w.List->CellText(n, colSubtitle).isEmpty());
}

// An added subtitle opens the editor on its subtitle tab; a Big5 file with
// its charset chosen there is burnt in as the same text written in UTF-8,
// whatever syntax characters its name holds.
TEST(ZentorCommands, AddedBig5SubtitleIsChosenInTheEditorAndBurntIn) {
  QStringList clips;
  for (const char* name : {"blue_big5.mp4", "blue_utf8.mp4"})
    clips << Clip(name, "color=c=blue:size=320x240:rate=25", 2,
                  {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  const QByteArray cue = "1\n00:00:00,000 --> 00:00:02,000\n";
  // "中文字幕" in Big5 and in UTF-8.
  // (The open dialog reads double quotes in a typed name as a list of names.)
  const QString big5 = WriteText(QString::fromUtf8("字幕 it's a:b,c [1];x\\y.srt"),
                                 cue + "\xA4\xA4\xA4\xE5\xA6\x72\xB9\xF5\n");
  const QString utf8 = WriteText("utf8.srt", cue + QString::fromUtf8("中文字幕").toUtf8() + "\n");
  Window win;
  TfrmMain& w = *win.w;
  win.Add(clips);
  ASSERT_EQ(w.List->TopCount(), 2);
  for (int i = 0; i < 2; ++i) {
    TTaskNode* n = w.List->Top(i);
    SetProfile(w, n, kMp4);
    Select(w, {n});
    const QString file = i == 0 ? big5 : utf8;
    int editors = 0;
    w.DialogHook = ChooseThenEdit(file, [&](TfrmOption* e) {
      ++editors;
      e->show();
      EXPECT_EQ(e->TntPageControl1->currentWidget(), e->tabSutitle);
      EXPECT_EQ(e->edtSubtitleFile->text(), file);
      EXPECT_TRUE(e->chkEnableSubtitle->isChecked());
      EXPECT_TRUE(WaitFor([&] { return e->btnOk->isEnabled(); }, 20000));
      if (i == 0) {
        // Read in no Big5 the text is no subtitle: the preview says why and
        // keeps its buttons; the charset chosen, it opens with the text.
        EXPECT_FALSE(e->FFPlayer1->Opened());
        EXPECT_FALSE(e->lblCurrentPTS->toolTip().isEmpty());
        EXPECT_GE(e->btnPlay->width(), 20);
        EXPECT_GE(e->trcPreview->width(), 400);
        e->cbxEncoding->setCurrentIndex(e->cbxEncoding->findText("CHINESEBIG5"));
        EXPECT_TRUE(WaitFor(
            [&] {
              const QImage f = e->FFPlayer1->CurrentFrame();
              int text = 0;
              for (int y = 0; y < f.height(); ++y)
                for (int x = 0; x < f.width(); ++x) text += qRed(f.pixel(x, y)) > 150;
              return e->FFPlayer1->FileName().endsWith(".avs") && text > 300;
            },
            20000))
            << e->lblCurrentPTS->toolTip().toStdString();
      }
      e->EdtSubtitleFontSize->setValue(40);
      if (i == 0) zentortest::Shot(e, "zentor_editor_subtitle_big5.png");
      e->btnOk->click();
      return e->result();
    });
    w.PopUpMenuAddSubtitleFile->trigger();
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(n->Rec.OutFileSet->SubtitleFile, file);
    EXPECT_TRUE(n->Rec.OutFileSet->SubtitleEnabled);
  }
  EXPECT_EQ(w.List->Top(0)->Rec.OutFileSet->SubtitleEncoding, 136);
  Convert(win);
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  const QImage a = enctest::DecodeFrame(w.List->Top(0)->Rec.OutputFileName, 10);
  const QImage b = enctest::DecodeFrame(w.List->Top(1)->Rec.OutputFileName, 10);
  ASSERT_FALSE(a.isNull());
  ASSERT_EQ(a.size(), b.size());
  int text = 0, differ = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      text += qRed(b.pixel(x, y)) > 150;
      differ += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40;
    }
  EXPECT_GT(text, 300) << "the UTF-8 text is drawn";
  EXPECT_LT(differ, 30) << "the Big5 text is drawn as the same characters";
}

// The editor opened by the subtitle command follows its subtitle group like
// any editor: unticked, the preview shows the file without the subtitle.
TEST(ZentorCommands, SubtitleUntickedInTheEditorItOpenedLeavesThePreview) {
  const QString blue =
      Clip("blue_untick.mp4", "color=c=blue:size=320x240:rate=25", 2,
           {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  const QString srt = WriteText("untick.srt", "1\n00:00:00,000 --> 00:00:02,000\nHELLO WORLD\n");
  Window win;
  TfrmMain& w = *win.w;
  win.Add({blue});
  ASSERT_EQ(w.List->TopCount(), 1);
  TTaskNode* n = w.List->Top(0);
  Select(w, {n});
  int editors = 0;
  w.DialogHook = ChooseThenEdit(srt, [&](TfrmOption* e) {
    ++editors;
    e->show();
    EXPECT_EQ(e->TntPageControl1->currentWidget(), e->tabSutitle);
    EXPECT_TRUE(
        WaitFor([&] { return e->FDuration > 0 && e->FFPlayer1->FileName().endsWith(".avs"); }, 20000));
    e->chkEnableSubtitle->setChecked(false);
    EXPECT_TRUE(WaitFor([&] { return e->FDuration > 0 && e->FFPlayer1->FileName() == blue; }, 20000))
        << e->FFPlayer1->FileName().toStdString();
    e->btnOk->click();
    return e->result();
  });
  w.PopUpMenuAddSubtitleFile->trigger();
  EXPECT_EQ(editors, 1);
  EXPECT_FALSE(n->Rec.OutFileSet->SubtitleEnabled);
  EXPECT_EQ(n->Rec.OutFileSet->SubtitleFile, srt);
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

TEST(ZentorCommands, HideOwnSubtitleItemOnlyForMatroskaWithSubtitlesAndKept) {
  const QString srt = WriteText("own.srt", "1\n00:00:00,000 --> 00:00:01,000\nOWN\n");
  const QString own = F().Make("own.mkv", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
                                           "-i", srt, "-c:v", "mpeg4", "-c:s", "srt"});
  Window win;
  TfrmMain& w = *win.w;
  win.Add({own, F().video});
  ASSERT_EQ(w.List->TopCount(), 2);
  EXPECT_FALSE(w.HideOwnSubtitle);
  struct Case {
    int row;
    bool visible;
  };
  for (const Case c : {Case{1, false}, Case{0, true}}) {
    Select(w, {w.List->Top(c.row)});
    emit w.popupmenuAddSubtitle->aboutToShow();
    EXPECT_EQ(w.popupMenuDisableIntSub->isVisible(), c.visible) << c.row;
    EXPECT_FALSE(w.popupMenuDisableIntSub->isChecked());
  }
  w.popupMenuDisableIntSub->trigger();
  EXPECT_TRUE(w.HideOwnSubtitle);
  EXPECT_TRUE(isDisableMKVInterSub(w.OptionsFile));
  EXPECT_FALSE(w.popupmenuUseInternalDecoder->isVisible());

  // Read again at the next start.
  TZentorStartup s;
  s.ProgramFolder = zentortest::kBin;
  s.ConfigFolder = s.DataFolder = win.data.path() + "/";
  s.ExecutablePath = zentortest::kBin + "Zentor";
  s.ServeWindowClass = false;
  s.OnlineServices = false;
  s.DocumentsFolder = win.docs.path();
  TfrmMain again(s);
  EXPECT_TRUE(again.HideOwnSubtitle);
  emit again.popupmenuAddSubtitle->aboutToShow();
  EXPECT_TRUE(again.popupMenuDisableIntSub->isChecked());

  w.popupMenuDisableIntSub->trigger();
  EXPECT_FALSE(isDisableMKVInterSub(w.OptionsFile));
}

namespace {

// Pixels of a frame's lower half bright in red: burnt-in text on a blue or
// green picture.
int RedTextPixels(const QImage& frame) {
  int n = 0;
  for (int y = frame.height() / 2; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      if (qRed(frame.pixel(x, y)) > 150) ++n;
  return n;
}

// The pad command of the list's pop-up menu, for the item that has the focus.
void ChoosePad(TfrmMain& w, TTaskNode* n) {
  w.vsttree->setCurrentIndex(w.List->IndexOf(n));
  w.popupAutoPad->trigger();
  ASSERT_EQ(n->Rec.OutFileSet->AutoPadBlackBarOrCropLeftRight, 1);
}

}  // namespace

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

// A part with a subtitle is joined by a script; black bars for the merged
// item come on top of it.
TEST(ZentorCommands, MergeWhosePartHasASubtitleShowsItInThatPart) {
  const QString green =
      Clip("green.mp4", "color=c=green:size=320x240:rate=25", 2,
           {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  const QString blue =
      Clip("blue2.mp4", "color=c=blue:size=320x240:rate=25", 2,
           {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  const QString srt = WriteText("blue2.srt", "1\n00:00:00,000 --> 00:00:02,000\nSECOND PART\n");
  Window win;
  TfrmMain& w = *win.w;
  w.Options.AutoLoadSubtitle = false;
  win.Add({green, blue});
  ASSERT_EQ(w.List->TopCount(), 2);
  Select(w, {w.List->Top(1)});
  int shown = 0;
  w.DialogHook = Choose(srt, &shown);
  w.PopUpMenuAddSubtitleFile->trigger();
  ASSERT_TRUE(w.List->Top(1)->Rec.OutFileSet->SubtitleEnabled);
  Select(w, {w.List->Top(0), w.List->Top(1)});
  emit w.btnMerge->Click();
  ASSERT_EQ(w.List->TopCount(), 3);
  TTaskNode* merged = w.List->Top(2);
  EXPECT_FALSE(merged->Rec.MergedUseInCore);
  SetProfile(w, merged, kMp4);
  ChoosePad(w, merged);
  Convert(win);
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  const QString out = merged->Rec.OutputFileName;
  EXPECT_NEAR(enctest::ProbeDuration(enctest::Probe(out)), 4.0, 0.1);
  const QImage first = enctest::DecodeFrame(out, 25), second = enctest::DecodeFrame(out, 75);
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_LT(RedTextPixels(first), 20);
  EXPECT_GT(RedTextPixels(second), 100);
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

// A Matroska file's own subtitle track is drawn when the item goes through a
// script, unless the user hid such subtitles.
TEST(ZentorCommands, MatroskaOwnSubtitleIsDrawnUnlessHidden) {
  const QString srt = WriteText("inner.srt", "1\n00:00:00,000 --> 00:00:02,000\nINNER TEXT\n");
  const QString mkv = F().Make(
      "inner.mkv", {"-f",       "lavfi",   "-i",      "color=c=blue:size=320x240:rate=25:duration=2",
                    "-f",       "lavfi",   "-i",      "sine=frequency=440:sample_rate=44100:duration=2",
                    "-i",       srt,       "-map",    "0",
                    "-map",     "1",       "-map",    "2",
                    "-c:v",     "libx264", "-preset", "ultrafast",
                    "-pix_fmt", "yuv420p", "-c:a",    "aac",
                    "-c:s",     "srt"});
  Window win;
  TfrmMain& w = *win.w;
  w.Options.AutoLoadSubtitle = false;
  win.Add({mkv});
  ASSERT_EQ(w.List->TopCount(), 1);
  TTaskNode* n = w.List->Top(0);
  SetProfile(w, n, kMp4);
  ASSERT_EQ(n->Rec.OutFileSet->AVSFile.SubTitleCount, 1);
  Convert(win);
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  EXPECT_GT(RedTextPixels(enctest::DecodeFrame(n->Rec.OutputFileName, 25)), 100);

  // Hidden: a script made for black bars draws none.
  Select(w, {n});
  emit w.popupmenuAddSubtitle->aboutToShow();
  w.popupMenuDisableIntSub->trigger();
  ASSERT_TRUE(w.HideOwnSubtitle);
  ChoosePad(w, n);
  Convert(win);
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  EXPECT_LT(RedTextPixels(enctest::DecodeFrame(n->Rec.OutputFileName, 25)), 20);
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
