#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/editors/LrcFrm.h"
#include "Quill/ui/MusicList.h"
#include "platform/base/codepage.h"
#include "platform/base/ini.h"
#include "tests/common/fake_frames.h"
#include "tests/quill/quill_media_util.h"
#include "tests/quill/quill_test_util.h"

using namespace quill;
using namespace quilltest;

namespace {

struct FakeFiles : IQuillFiles {
  QList<QStringList> answers;
  QStringList folders;
  QStringList OpenFiles(const QString&, const QString& folder, const QString&, bool) override {
    folders << folder;
    return answers.isEmpty() ? QStringList() : answers.takeFirst();
  }
};

// Works the lyrics dialog once it is shown modally, then closes it.
void WhenDialogOpens(const std::function<void(TLRCFrm&)>& work) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, work] {
    auto* f = qobject_cast<TLRCFrm*>(QApplication::activeModalWidget());
    if (!f) return;
    poll->stop();
    poll->deleteLater();
    work(*f);
  });
  poll->start(10);
}

}  // namespace

class QuillLyricsWindow : public ::testing::Test {
 protected:
  QuillLyricsWindow() {
    TQuillStartup s = env_.Startup();
    s.Files = &files_;
    w_ = std::make_unique<TfrmQuill>(s);
    w_->SetPrompts(&env_.prompts);
    w_->hasSelectedResolution = true;
  }
  ~QuillLyricsWindow() override {
    env_.prompts.answers = {TAnswer::No, TAnswer::No};
    w_->close();
  }
  QTreeWidget* Music() const { return w_->MusicList->vsttree1; }
  WindowEnv env_;
  QTemporaryDir media_;
  FakeFiles files_;
  std::unique_ptr<TfrmQuill> w_;
};

TEST_F(QuillLyricsWindow, LyricSettingsAttachAGbkLrcAndItsStyleToTheSong) {
  const QString song = media_.filePath("song.mp3"), lrc = media_.filePath("words.lrc");
  MakeTone(song, 4);
  ASSERT_TRUE(WriteBytes(
      lrc,
      nv::EncodeCodePage(QString::fromUtf8("[00:01.00]第一行\r\n[00:02.50]第二行\r\n"), nv::kCodePageGbk)));

  // An empty music list: told to add music first, and the add command runs.
  files_.answers << QStringList{song};
  w_->menuAddLRCFileClick();
  ASSERT_EQ(env_.prompts.warnings, QStringList{lang::Dialog_AddMusicFirst});
  ASSERT_EQ(Music()->topLevelItemCount(), 1);
  // No song selected.
  Music()->clearSelection();
  w_->menuAddLRCFileClick();
  EXPECT_EQ(env_.prompts.warnings.last(), lang::Dialog_SelectMusicFirst);

  // The song has no lyrics: the dialog starts by choosing a file.
  Music()->topLevelItem(0)->setSelected(true);
  files_.answers << QStringList{lrc};
  bool sawDialog = false;
  WhenDialogOpens([&](TLRCFrm& f) {
    sawDialog = true;
    EXPECT_EQ(f.AudioFileName, song);
    EXPECT_NEAR(double(f.AudioFileDuration), 4e6, 0.2e6);
    EXPECT_EQ(f.edtLRCFile->text(), "words.lrc");
    EXPECT_FALSE(w_->State().NoModalWindow);
    EXPECT_TRUE(f.SetLRC(lrc));  // the GBK text is read as such
    EXPECT_EQ(f.Timeline().LyricTexts.value(0), QString::fromUtf8("第一行"));
    f.cboStyle->setCurrentIndex(2);
    f.pngLrcPresetClick(7);
    f.ShiftLyrics(-100000);  // "<": the lyrics come 0.1 s later
    f.btnOKClick();
  });
  w_->menuAddLRCFileClick();
  ASSERT_TRUE(sawDialog);
  EXPECT_TRUE(w_->State().NoModalWindow);

  const TMyRec* r = w_->Musics().at(0);
  EXPECT_EQ(r->LrcFileName, lrc);
  EXPECT_EQ(r->LrcDelayTime, 100000);
  EXPECT_EQ(r->LrcFrameWidth, QString::number(w_->Settings().CustomWidth));
  const TLrcStyle& style = w_->Settings().LrcStyle;
  EXPECT_EQ(style.Style, 2);
  EXPECT_EQ(style.fColor, 0x00F0FF);
  EXPECT_EQ(r->LrcTextProperty, LrcPropertyString(style));
  // The list shows the lyric file and the command to change it.
  EXPECT_EQ(TMusicList::CellText(Music()->topLevelItem(0), 3), "words.lrc");
  EXPECT_EQ(TMusicList::CellText(Music()->topLevelItem(0), 4), lang::fxSetLyrics);
  EXPECT_TRUE(w_->State().ProjectModified);
  nv::IniFile ini(w_->State().SettingsFileName);
  EXPECT_EQ(ini.ReadInteger("LRC", "Style", -1), 2);
  EXPECT_EQ(ini.ReadInteger("LRC", "fColor", -1), 0x00F0FF);
  EXPECT_EQ(ini.ReadString("Options", "LOD"), media_.path());

  // The lyric command of the row opens the dialog on the song's file;
  // Cancel changes nothing.
  const QString before = r->LrcTextProperty;
  sawDialog = false;
  WhenDialogOpens([&](TLRCFrm& f) {
    sawDialog = true;
    EXPECT_EQ(f.LrcFilePath(), lrc);
    EXPECT_EQ(f.AudioDelayTime, -100000);
    EXPECT_TRUE(f.btnOK->isEnabled());
    f.cboStyle->setCurrentIndex(0);
    f.btnDeleteClick();
    f.reject();
  });
  emit w_->MusicList->CommandClicked(Music()->topLevelItem(0), TMusicList::kLyricColumn);
  ASSERT_TRUE(sawDialog);
  EXPECT_EQ(r->LrcFileName, lrc);
  EXPECT_EQ(r->LrcTextProperty, before);
  EXPECT_EQ(w_->Settings().LrcStyle.Style, 2);
}

// A new user's window has its frame at the screen's top-left corner: the
// lyrics dialog, centred on it and taller than it, opens with its caption
// bar on the screen.
TEST_F(QuillLyricsWindow, TheLyricsDialogOpensWithItsCaptionBarOnTheScreen) {
  nvtest::FakeFrames frames;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  w_->move(screen.topLeft());
  w_->show();
  const QString song = media_.filePath("song.mp3"), lrc = media_.filePath("song.lrc");
  MakeTone(song, 2);
  ASSERT_TRUE(WriteBytes(lrc, "[00:01.00]one\r\n"));
  files_.answers << QStringList{song};
  w_->menuAddLRCFileClick();  // the music is added first
  ASSERT_EQ(Music()->topLevelItemCount(), 1);
  Music()->topLevelItem(0)->setSelected(true);
  files_.answers << QStringList{lrc};
  bool sawDialog = false;
  WhenDialogOpens([&](TLRCFrm& f) {
    sawDialog = true;
    const QRect frame = frames.FrameOf(f);
    EXPECT_EQ(frame.top(), screen.top()) << "Qt placed the inner area at the top: " << f.geometry().y();
    EXPECT_TRUE(screen.contains(frame)) << frame.height();
    f.reject();
  });
  w_->menuAddLRCFileClick();
  ASSERT_TRUE(sawDialog);
}
