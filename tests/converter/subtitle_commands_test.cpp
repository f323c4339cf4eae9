// The main window's subtitle commands, offscreen, with generated media: the
// subtitle added, chosen in the editor it opens, deleted and hidden, and real
// runs that burn it in, also into one part of a merged item.
#include <gtest/gtest.h>

#include <QLabel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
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

// An added subtitle opens the editor on its subtitle tab. A GBK and a short
// Big5 file with the charset AUTO are shown in the preview and burnt in as
// the same text written in UTF-8, whatever syntax characters the name holds;
// Big5 chosen by name does the same.
TEST(ZentorCommands, ChineseSubtitlesInAutoArePreviewedAndBurntInReadably) {
  QStringList clips;
  for (const char* name : {"blue_gbk.mp4", "blue_big5.mp4", "blue_utf8.mp4"})
    clips << Clip(name, "color=c=blue:size=320x240:rate=25", 2,
                  {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  const QByteArray cue = "1\n00:00:00,000 --> 00:00:02,000\n";
  // "中文字幕" in GBK, in Big5 and in UTF-8.
  // (The open dialog reads double quotes in a typed name as a list of names.)
  const QStringList files = {WriteText("gbk.srt", cue + "\xD6\xD0\xCE\xC4\xD7\xD6\xC4\xBB\n"),
                             WriteText(QString::fromUtf8("字幕 it's a:b,c [1];x\\y.srt"),
                                       cue + "\xA4\xA4\xA4\xE5\xA6\x72\xB9\xF5\n"),
                             WriteText("utf8.srt", cue + QString::fromUtf8("中文字幕").toUtf8() + "\n")};
  const auto textPixels = [](const QImage& f) {
    int text = 0;
    for (int y = 0; y < f.height(); ++y)
      for (int x = 0; x < f.width(); ++x) text += qRed(f.pixel(x, y)) > 150;
    return text;
  };
  const auto differing = [](const QImage& a, const QImage& b) {
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        differ += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40;
    return differ;
  };
  Window win;
  TfrmMain& w = *win.w;
  win.Add(clips);
  ASSERT_EQ(w.List->TopCount(), 3);
  QImage previews[3];
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(files[i].toStdString());
    TTaskNode* n = w.List->Top(i);
    SetProfile(w, n, kMp4);
    Select(w, {n});
    int editors = 0;
    w.DialogHook = ChooseThenEdit(files[i], [&](TfrmOption* e) {
      ++editors;
      e->show();
      EXPECT_EQ(e->TntPageControl1->currentWidget(), e->tabSutitle);
      EXPECT_EQ(e->edtSubtitleFile->text(), files[i]);
      EXPECT_TRUE(e->chkEnableSubtitle->isChecked());
      EXPECT_EQ(e->cbxEncoding->currentText(), "AUTO");
      const auto shown = [&] {
        previews[i] = e->FFPlayer1->CurrentFrame();
        return e->FFPlayer1->FileName().endsWith(".avs") && textPixels(previews[i]) > 300;
      };
      EXPECT_TRUE(WaitFor(shown, 20000)) << e->lblCurrentPTS->toolTip().toStdString();
      EXPECT_TRUE(WaitFor([&] { return e->btnOk->isEnabled(); }, 20000));
      if (i == 1) {
        zentortest::Shot(e, "zentor_editor_subtitle_big5.png");
        e->cbxEncoding->setCurrentIndex(e->cbxEncoding->findText("CHINESEBIG5"));
        EXPECT_TRUE(WaitFor(shown, 20000)) << e->lblCurrentPTS->toolTip().toStdString();
      }
      e->EdtSubtitleFontSize->setValue(40);
      e->btnOk->click();
      return e->result();
    });
    w.PopUpMenuAddSubtitleFile->trigger();
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(n->Rec.OutFileSet->SubtitleFile, files[i]);
    EXPECT_TRUE(n->Rec.OutFileSet->SubtitleEnabled);
  }
  EXPECT_EQ(w.List->Top(0)->Rec.OutFileSet->SubtitleEncoding, 100);
  EXPECT_EQ(w.List->Top(1)->Rec.OutFileSet->SubtitleEncoding, 136);
  // The preview at the default size: the same characters as the UTF-8 text.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(previews[i].size(), previews[2].size());
    EXPECT_LT(differing(previews[i], previews[2]), 30) << files[i].toStdString();
  }

  Convert(win);
  EXPECT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  const QImage utf8 = enctest::DecodeFrame(w.List->Top(2)->Rec.OutputFileName, 10);
  ASSERT_FALSE(utf8.isNull());
  EXPECT_GT(textPixels(utf8), 300) << "the UTF-8 text is drawn";
  for (int i = 0; i < 2; ++i) {
    const QImage frame = enctest::DecodeFrame(w.List->Top(i)->Rec.OutputFileName, 10);
    ASSERT_EQ(frame.size(), utf8.size());
    EXPECT_LT(differing(frame, utf8), 30) << files[i].toStdString() << " is drawn as the same characters";
  }
}

// A subtitle file that holds no text is refused by its name, in the preview
// and in the conversion, and the video is not blamed.
TEST(ZentorCommands, SubtitleThatIsNoTextIsNamedInTheMessage) {
  const QString blue =
      Clip("blue_bad.mp4", "color=c=blue:size=320x240:rate=25", 2,
           {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  const QString bad = WriteText("broken.srt", QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07", 8).repeated(40));
  Window win;
  TfrmMain& w = *win.w;
  win.Add({blue});
  TTaskNode* n = w.List->Top(0);
  SetProfile(w, n, kMp4);
  Select(w, {n});
  w.DialogHook = ChooseThenEdit(bad, [&](TfrmOption* e) {
    e->show();
    EXPECT_TRUE(WaitFor([&] { return e->lblCurrentPTS->toolTip().contains("broken.srt"); }, 20000))
        << e->lblCurrentPTS->toolTip().toStdString();
    e->btnOk->click();
    return e->result();
  });
  w.PopUpMenuAddSubtitleFile->trigger();
  Convert(win);
  QStringList lines = win.messages;
  for (const QStringList& l : win.errorLists) lines += l;
  const QString said = lines.join('\n');
  EXPECT_TRUE(said.contains("broken.srt")) << said.toStdString();
  EXPECT_FALSE(QFile::exists(n->Rec.OutputFileName) && QFileInfo(n->Rec.OutputFileName).size() > 0);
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

// A device, FIFO or socket chosen by the subtitle command is refused as the
// editor's "..." refuses it, at once and named for what it is (the preview
// and the run would read it without end, or block); the item keeps none.
TEST(ZentorCommands, ASubtitleThatIsNoFileIsRefusedWhenChosen) {
  const QString blue =
      Clip("blue_nofile.mp4", "color=c=blue:size=320x240:rate=25", 1,
           {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  const NoFiles chosen(".srt");
  Window win;
  TfrmMain& w = *win.w;
  win.Add({blue});
  ASSERT_EQ(w.List->TopCount(), 1);
  TTaskNode* n = w.List->Top(0);
  Select(w, {n});
  for (const auto& [file, said] : chosen.cases) {
    SCOPED_TRACE(file.toStdString());
    win.messages.clear();
    int shown = 0, editors = 0;
    const auto choose = Choose(file, &shown);
    w.DialogHook = [&](QDialog& d) {
      editors += qobject_cast<TfrmOption*>(&d) != nullptr;
      return choose(d);
    };
    w.PopUpMenuAddSubtitleFile->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(win.messages, QStringList{said});
    EXPECT_EQ(editors, 0);
    EXPECT_FALSE(n->Rec.OutFileSet->SubtitleEnabled);
    EXPECT_TRUE(n->Rec.OutFileSet->SubtitleFile.isEmpty());
  }
}
