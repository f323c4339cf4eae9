/*
 * Tests the lyric support of the music list: the free helpers that detect a file's byte-order
 * mark, read an LRC file into a preview timeline, find the line due at a time, shift the lyric
 * delay and paint the faded sample, then the TLRCFrm dialog itself. The dialog tests build it
 * against FakeLrcHost, which stands in for the main window and records each request, so the tests
 * can check what the dialog asked for and what it stored into the TLrcStyle it was given. The
 * fixture writes a two-line GBK lyric file before each dialog test.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTemporaryDir>

#include "Quill/core/Languages.h"
#include "Quill/editors/LrcFrm.h"
#include "Quill/ui/QuillFonts.h"
#include "platform/base/codepage.h"
#include "platform/base/ini.h"
#include "tests/quill/quill_media_util.h"
#include "tests/quill/quill_test_util.h"

using namespace quill;
using namespace quilltest;

namespace {

// Timeline and player times here are in microseconds, so an LRC offset of 500 ms shows up as
// 500000.
constexpr int64_t kSec = 1000000;

// The lyric files are written in GBK, so the reader has to turn that code page back into the
// Chinese texts the tests expect.
QByteArray Gbk(const char* utf8) { return nv::EncodeCodePage(QString::fromUtf8(utf8), nv::kCodePageGbk); }

// The main window as the dialog sees it.
struct FakeLrcHost : ILrcFrmHost {
  // Whatever OpenFiles returns; an empty list acts as a cancelled open dialog.
  QStringList answer;  // what the open dialog gives
  QString lod = QStringLiteral("/start"), openedIn, settings;
  QStringList warnings, hintKeys;
  // noModal starts true, so a test can see the dialog switch it off while it is open and back on
  // when it is destroyed.
  bool modified = false, noModal = true;
  // Records the folder the dialog opened in, so a test can check that the last lyrics folder was
  // used.
  QStringList OpenFiles(const QString&, const QString& folder, const QString&, bool) override {
    openedIn = folder;
    return answer;
  }
  QString LastLyricsFolder() const override { return lod; }
  void SetLastLyricsFolder(const QString& folder) override { lod = folder; }
  void ShowHintDialog(const QString&, const QString&, const QString&, const QString& key) override {
    hintKeys << key;
  }
  void Warning(const QString& text) override { warnings << text; }
  void SetDocumentModified() override { modified = true; }
  // The dialog writes its LRC section into this file on OK; the tests read it back with
  // nv::IniFile.
  QString SettingsFileName() const override { return settings; }
  void SettingsNotSaved(const QString& error) override { warnings << error; }
  bool LyricsToSimplified() const override { return false; }
  void SetNoModalWindow(bool on) override { noModal = on; }
  QStringList FontNames() const override { return InstalledFontNames(); }
};

// Builds the parallel time and text lists of a timeline from pairs, keeping the order given.
TLyricTimeline Timeline(std::initializer_list<std::pair<int64_t, const char*>> entries) {
  TLyricTimeline tl;
  for (const auto& [t, text] : entries) {
    tl.LyricTimes << t;
    tl.LyricTexts << QString::fromUtf8(text);
  }
  return tl;
}

}  // namespace

TEST(LyricsDialogUnit, DetectFileBomTable) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QByteArray bytes;
    int kind;
  };
  // Kinds: 1 is UTF-16 LE, 2 is UTF-16 BE, 3 is UTF-8 and 0 is none. The last byte of the three
  // question marks is needed: cut to 9 bytes, the same text counts as having no mark.
  const Case cases[] = {
      {"le", QByteArray("\xFF\xFE[\0", 4), 1},
      {"be", QByteArray("\xFE\xFF\0[", 4), 2},
      {"utf8", QByteArray("\xEF\xBB\xBF[00:01]", 10), 3},
      {"plain", QByteArray("[00:01.00]hello"), 0},
      // Three UTF-16 LE question marks in bytes 5 to 10 count as UTF-8.
      {"marks", QByteArray("[\0t\0?\0?\0?\0", 10), 3},
      {"marks cut", QByteArray("[\0t\0?\0?\0?", 9), 0},
      {"one byte", QByteArray("\xFF"), 0},
      {"empty", QByteArray(), 0},
  };
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    EXPECT_EQ(DetectFileBom(path), c.kind) << c.name;
  }
  EXPECT_EQ(DetectFileBom(dir.filePath("missing")), 0);
}

TEST(LyricsDialogUnit, FindLyricLineWalksTheTimeline) {
  const TLyricTimeline tl = Timeline({{1 * kSec, "A"}, {5 * kSec, "B"}, {10 * kSec, ""}});
  struct Step {
    int64_t t;
    const char* text;
    int cursor;
    bool fadeRestarts;
  };
  const Step steps[] = {
      {0, "", 0, false},        {1 * kSec, "", 0, false},  {2 * kSec, "A", 0, false},
      {5 * kSec, "", 1, true},  {6 * kSec, "B", 1, false}, {10 * kSec, "", 2, true},
      {99 * kSec, "", 2, true}, {3 * kSec, "A", 0, false},  // a seek back finds the line again
  };
  // Each step starts again from cursor -1 and fade 100, so every lookup is fresh. At a line's
  // exact time the text is still empty and the fade restarts at 0; one second later the text shows
  // and the fade is left alone.
  for (const Step& s : steps) {
    int cursor = -1, fade = 100;
    EXPECT_EQ(FindLyricLine(tl, s.t, cursor, fade), QString::fromUtf8(s.text)) << s.t;
    EXPECT_EQ(cursor, s.cursor) << s.t;
    EXPECT_EQ(fade, s.fadeRestarts ? 0 : 100) << s.t;
  }
  int cursor = 0, fade = 0;
  // An empty timeline gives no text, whatever the time.
  EXPECT_EQ(FindLyricLine(TLyricTimeline(), 3 * kSec, cursor, fade), QString());
}

TEST(LyricsDialogUnit, PreviewTimelineFromAGbkFile) {
  QTemporaryDir dir;
  const QString lrc = dir.filePath("song.LRC");  // the extension in capitals is accepted
  ASSERT_TRUE(WriteBytes(lrc, Gbk("[ti:歌]\r\n[offset:500]\r\n[00:20.00][00:30.00]同一行\r\n"
                                  "  [00:25.00]缩进的行\r\n[00:05.00]第一行\r\n[01:00.00]最后\r\n")));
  TLyricTimeline tl;
  int64_t first = -1;
  // The music length is 90 s. The lines come out sorted by time, a line with two time tags appears
  // twice, and the indented line is left out.
  ASSERT_TRUE(SetLrcForPreview(lrc, 90 * kSec, false, tl, first));
  EXPECT_EQ(first, 5 * kSec);  // without the offset
  // The offset moves the lines, not the closing entry: 60 s + 20 s.
  EXPECT_EQ(tl.LyricTimes, (QVector<int64_t>{5500000, 20500000, 30500000, 60500000, 80 * kSec}));
  EXPECT_EQ(tl.LyricTexts, (QStringList{"第一行", "同一行", "同一行", "最后", ""}));
  // Music of 70 s: the last line ends one second before the music.
  ASSERT_TRUE(SetLrcForPreview(lrc, 70 * kSec, false, tl, first));
  // 70 s of music gives a closing entry at 70 s − 1 s = 69 s, earlier than the 80 s it had with 90
  // s of music.
  EXPECT_EQ(tl.LyricTimes.last(), 69 * kSec);

  // Every line at or after the end of the music: only the closing entry.
  ASSERT_TRUE(SetLrcForPreview(lrc, 4 * kSec, false, tl, first));
  EXPECT_EQ(tl.LyricCount(), 1);
  int cursor = 0, fade = 0;
  EXPECT_EQ(FindLyricLine(tl, 2 * kSec, cursor, fade), QString());

  const QString txt = dir.filePath("song.txt"), empty = dir.filePath("empty.lrc");
  ASSERT_TRUE(WriteBytes(txt, "[00:01.00]a\n"));
  ASSERT_TRUE(WriteBytes(empty, ""));
  // A file that is not .lrc, an empty file and a missing file are all refused.
  for (const QString& bad : {txt, empty, dir.filePath("missing.lrc")})
    EXPECT_FALSE(SetLrcForPreview(bad, 90 * kSec, false, tl, first)) << bad.toStdString();
}

TEST(LyricsDialogUnit, ShiftStopsAtTheFirstLineOnlyForward) {
  int64_t delay = 0;
  // Forward steps stop at the first line's time: 0 → 1 → 2 → 2.5 s, then stay at 2.5 s. The ten
  // backward steps have no floor: 2.5 − 10 = −7.5 s.
  for (int i = 0; i < 5; ++i) delay = ShiftLyricDelay(delay, kSec, 2500000);
  EXPECT_EQ(delay, 2500000);
  for (int i = 0; i < 10; ++i) delay = ShiftLyricDelay(delay, -kSec, 2500000);
  EXPECT_EQ(delay, -7500000);
  // The fraction of a second is dropped, and hours appear only when the time reaches one hour.
  EXPECT_EQ(FormatPlayerTime(65 * kSec + 999999), "01:05");
  EXPECT_EQ(FormatPlayerTime(3723 * kSec), "01:02:03");
}

TEST(LyricsDialogUnit, SampleFadesInEachNewLine) {
  TLrcSamplePainter p;
  TLrcSampleStyle st;
  st.FontName = InstalledFontNames().value(0);
  // First draw with nothing due: the idle example.
  ASSERT_TRUE(p.Draw(QString(), st, "Example"));
  EXPECT_NE(p.Canvas, p.Background());
  // Nothing due and no line shown before: nothing to redraw.
  EXPECT_FALSE(p.Draw(QString(), st, "Example"));
  // Each draw of a line raises the alpha by 10, up to a cap of 255: the 26th draw would give 260
  // but gives 255.
  for (int i = 1; i <= 26; ++i) {
    ASSERT_TRUE(p.Draw("第一行", st, "Example"));
    EXPECT_EQ(p.FadeAlpha, std::min(10 * i, 255)) << i;
  }
  const QImage full = p.Canvas;
  // A different line restarts the fade at 10 rather than carrying on from 255.
  ASSERT_TRUE(p.Draw("第二行", st, "Example"));
  EXPECT_EQ(p.FadeAlpha, 10);
  EXPECT_NE(p.Canvas, full);
  // The line ended: the background alone.
  ASSERT_TRUE(p.Draw(QString(), st, "Example"));
  EXPECT_EQ(p.Canvas, p.Background());
}

// A lyric file of one 10 MB line: the sample shows the start of the line,
// fading in as any other, without stalling the dialog.
TEST(LyricsDialogUnit, SampleOfAHugeLine) {
  QTemporaryDir dir;
  const QString lrc = dir.filePath("huge.lrc");
  // The file is one 10 MB line with a single time tag and no other break.
  ASSERT_TRUE(WriteBytes(lrc, "[00:01.00]" + QByteArray(10 * 1024 * 1024, 'W') + "\n"));
  TLyricTimeline tl;
  int64_t first = -1;
  ASSERT_TRUE(SetLrcForPreview(lrc, 90 * kSec, false, tl, first));
  ASSERT_GE(tl.LyricCount(), 1);
  ASSERT_GT(tl.LyricTexts[0].size(), 1000);
  TLrcSamplePainter p;
  TLrcSampleStyle st;
  st.FontName = InstalledFontNames().value(0);
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(p.Draw(tl.LyricTexts[0], st, "Example"));
  EXPECT_NE(p.Canvas, p.Background());
}

class LyricsDialog : public ::testing::Test {
 protected:
  // Every test gets its own settings file path and a GBK lyric file with lines at 0.5 s and 1.5 s.
  LyricsDialog() {
    host_.settings = dir_.filePath("Settings.nvs");
    lrcFile_ = dir_.filePath("song.lrc");
    EXPECT_TRUE(WriteBytes(lrcFile_, Gbk("[00:00.50]一\n[00:01.50]二\n")));
  }
  // The rate scales between the stored style size and the size shown in the sample: a stored 40 at
  // rate 2.0 shows as 20.
  std::unique_ptr<TLRCFrm> Open(double rate = 2.0) {
    auto f = std::make_unique<TLRCFrm>(host_, lrc_, ksc_, rate);
    // Three seconds of music by default; the preview test sets its own length.
    f->AudioFileDuration = 3 * kSec;
    return f;
  }
  QTemporaryDir dir_;
  FakeLrcHost host_;
  TLrcStyle lrc_;
  TKscStyle ksc_;
  QString lrcFile_;
};

TEST_F(LyricsDialog, OkStoresTheStyleAndItsSettingsSection) {
  lrc_.Size = 40;
  lrc_.Position = 5;
  auto f = Open(2.0);
  EXPECT_FALSE(host_.noModal);
  EXPECT_DOUBLE_EQ(f->edtSize->value(), 20);  // sample pixels
  EXPECT_EQ(f->cboLocation->currentIndex(), 5);
  EXPECT_FALSE(f->btnOK->isEnabled());
  f->SetLrcFile(lrcFile_);
  EXPECT_EQ(f->edtLRCFile->text(), "song.lrc");
  EXPECT_EQ(f->LyricsMode, 0);
  ASSERT_TRUE(f->btnOK->isEnabled());

  f->edtSize->setValue(25.3);
  f->cboStyle->setCurrentIndex(3);
  f->edtPixels->setValue(7);
  f->sEAlphaBlendValue0->setValue(60);
  // Preset 4 sets the text, tint and shadow colours that are checked below.
  f->pngLrcPresetClick(4);
  f->btnOKClick();
  ASSERT_TRUE(f->Confirmed());
  EXPECT_EQ(lrc_.Size, 51);  // Trunc(25.3 x 2 + 0.5)
  EXPECT_EQ(lrc_.Style, 3);
  EXPECT_EQ(lrc_.Shadow, 7);
  EXPECT_EQ(lrc_.AlphaValue, 60);
  EXPECT_EQ(lrc_.fColor, 0x0099FF);
  EXPECT_EQ(lrc_.tColor, 0x0000FF);
  EXPECT_EQ(lrc_.ShadowColor, 0xFFFFFF);
  EXPECT_EQ(lrc_.Position, 5);

  nv::IniFile ini(host_.settings);
  // The keys are checked in order, so adding, removing or reordering a stored field changes this
  // expectation.
  EXPECT_EQ(ini.Keys("LRC"), (QStringList{"Name", "Size", "Style", "Position", "Shadow", "fColor", "tColor",
                                          "Direction", "AlphaValue", "ShadowMode", "ShadowColor", "FadeIn"}));
  EXPECT_EQ(ini.ReadString("LRC", "Name"), lrc_.Name);
  EXPECT_EQ(ini.ReadInteger("LRC", "Size", 0), 51);
  EXPECT_EQ(ini.ReadInteger("LRC", "fColor", 0), 0x0099FF);
  // Destroying the dialog gives the window back its modeless state.
  f.reset();
  EXPECT_TRUE(host_.noModal);
}

TEST_F(LyricsDialog, CancelAndRefusedFilesStoreNothing) {
  const TLrcStyle before = lrc_;
  {
    auto f = Open();
    f->SetLrcFile(lrcFile_);
    f->cboStyle->setCurrentIndex(0);
    f->pngLrcPresetClick(8);
    // Cancel leaves the style unchanged and creates no settings file.
    f->reject();
    EXPECT_FALSE(f->Confirmed());
  }
  EXPECT_EQ(LrcPropertyString(lrc_), LrcPropertyString(before));
  EXPECT_FALSE(QFile::exists(host_.settings));

  // Another kind of file: OK stays disabled.
  const QString txt = dir_.filePath("song.txt");
  ASSERT_TRUE(WriteBytes(txt, "[00:01.00]a\n"));
  auto f = Open();
  f->SetLrcFile(txt);
  // 255 marks a file that is not LRC, and OK stays disabled for it.
  EXPECT_EQ(f->LyricsMode, 255);
  EXPECT_FALSE(f->btnOK->isEnabled());

  // An LRC file without a usable line: a warning, and the dialog stays.
  const QString bad = dir_.filePath("bad.lrc");
  ASSERT_TRUE(WriteBytes(bad, "no time tags here\n"));
  f->SetLrcFile(bad);
  ASSERT_TRUE(f->btnOK->isEnabled());
  // OK is enabled for this file, but the dialog refuses it on OK with one warning and stays open.
  f->btnOKClick();
  EXPECT_FALSE(f->Confirmed());
  EXPECT_EQ(host_.warnings.size(), 1);

  // Remove: confirming stores an item without lyrics.
  f->btnDeleteClick();
  EXPECT_TRUE(f->edtLRCFile->text().isEmpty());
  f->btnOKClick();
  EXPECT_TRUE(f->Confirmed());
  EXPECT_TRUE(f->LrcFilePath().isEmpty());
}

TEST_F(LyricsDialog, BrowseRemembersTheFolderAndResetTakesEffectAtOnce) {
  auto f = Open();
  host_.answer = {lrcFile_};
  f->btnAddLRCClick();
  // The open dialog starts in the host's last lyrics folder, and the chosen file's folder is
  // stored back.
  EXPECT_EQ(host_.openedIn, "/start");
  EXPECT_EQ(host_.lod, dir_.path());
  EXPECT_TRUE(f->Started);
  EXPECT_EQ(f->LrcFilePath(), lrcFile_);
  EXPECT_EQ(host_.hintKeys, QStringList{"PreviewLRC"});
  EXPECT_TRUE(f->btnOK->isEnabled());

  f->sEAlphaBlendValue0->setValue(30);
  // Reset writes the default style into lrc_ straight away: the reject that follows does not undo
  // it.
  f->btnResetClick();
  f->reject();
  EXPECT_EQ(lrc_.Size, 40);
  EXPECT_EQ(lrc_.fColor, 0x0000FF);
  EXPECT_EQ(lrc_.Shadow, 3);
  EXPECT_EQ(f->sEAlphaBlendValue0->value(), 30);  // transparency is kept
  EXPECT_DOUBLE_EQ(f->edtSize->value(), 20);
}

TEST_F(LyricsDialog, PreviewShowsEachLineAgainstTheMusic) {
  const QString music = dir_.filePath("tone.mp3");
  MakeTone(music, 10);
  auto f = Open();
  f->AudioFileName = music;
  f->AudioFileDuration = 10 * kSec;
  f->SetLrcFile(lrcFile_);
  f->show();
  const QImage idle = f->SampleImage();
  f->btnPlayClick();
  ASSERT_TRUE(f->Playing());
  EXPECT_EQ(f->btnPlay->text(), lang::LRC_Stop);
  // The first line is due at 0.5 s, so by 0.9 s the sample has to differ from the idle picture.
  ASSERT_TRUE(WaitFor([&] { return f->CurPTS >= 900000; }, 10000));
  const QImage first = f->SampleImage();
  EXPECT_NE(first, idle);
  ASSERT_TRUE(WaitFor([&] { return f->CurPTS >= 2000000; }, 10000));
  EXPECT_NE(f->SampleImage(), first);
  // A click on the slider's groove right of the knob moves the music on.
  const int64_t before = f->CurPTS;
  // A click near the right end of the groove has to move the music at least 3 s forward within 1.5
  // s.
  QTest::mouseClick(f->trcPreview, Qt::LeftButton, {},
                    QPoint(f->trcPreview->width() - 2, f->trcPreview->height() / 2));
  ASSERT_TRUE(WaitFor([&] { return f->CurPTS >= before + 3000000; }, 1500));
  // The music ends: the preview goes back to idle.
  ASSERT_TRUE(WaitFor([&] { return !f->Playing(); }, 10000));
  EXPECT_EQ(f->btnPlay->text(), lang::LRC_Preview);
}
