// Video slides in the window: the clip batch the grid hands over and the
// video slide dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "Quill/core/Languages.h"
#include "Quill/editors/EditVideoFrm.h"
#include "Quill/lists/SlideOps.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/ToolBand.h"
#include "platform/base/format.h"
#include "platform/media/mediainfo.h"
#include "tests/common/fake_mediainfo_reader.h"
#include "tests/quill/lists_window_fixture.h"

using namespace quill;
using namespace quilltest;

namespace {

// A phone clip as phones store it: landscape pixels with a turn in the
// metadata. The clip plays upright, so the slide is portrait.
QString MakePhoneClip(const QTemporaryDir& dir) {
  const QString stored = dir.filePath("stored.mp4"), phone = dir.filePath("phone.mp4");
  MakeMedia(stored, "testsrc=size=1280x720:rate=30:duration=2",
            {"-f", "lavfi", "-i", "sine=duration=2", "-shortest", "-pix_fmt", "yuv420p"});
  QProcess p;
  p.start("ffmpeg", {"-v", "error", "-y", "-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", phone});
  EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
  return phone;
}

}  // namespace

// A video slide opens the video slide dialog from the grid; OK writes the
// turn, the sound, the boxes and the crop into the slide, Cancel nothing.
TEST_F(QuillListsWindow, AVideoSlideOpensTheVideoDialog) {
  const QString clip = media_.filePath("phone.mp4");
  MakeMedia(clip, "testsrc=size=1920x1080:rate=25:duration=2",
            {"-f", "lavfi", "-i", "sine=duration=2", "-shortest", "-pix_fmt", "yuv420p"});
  AddClips({clip}, 1);
  ASSERT_TRUE(w_->Slides()[0]->hasAudio);
  // A 4:3 output, chosen in the profile list.
  const int avi = w_->Panel2->cbxProfile->findText("avi");
  ASSERT_GE(avi, 0);
  w_->Panel2->cbxProfile->setCurrentIndex(avi);
  w_->cbxProfileChange(avi);
  ASSERT_EQ(w_->State().OutputResolution, "640*480");
  w_->State().ProjectModified = false;
  TfrmImageList& grid = *w_->frmImageList;

  const auto answer = [](const std::function<void(TfrmEditVideo&)>& act) {
    QTimer::singleShot(0, [act] {
      auto* dlg = qobject_cast<TfrmEditVideo*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      act(*dlg);
    });
  };
  answer([](TfrmEditVideo& dlg) {
    EXPECT_TRUE(dlg.chbEnableAudio->isEnabled());
    EXPECT_EQ(dlg.Crop(), (TVideoCrop{0, 0, 1920, 1080}));
    dlg.spSkinComboBox1->setCurrentIndex(1);
    dlg.spSkinSpinEdit1->setValue(80);
    dlg.spSkinSpinEdit2->setValue(30);
    dlg.chbVideoShowLogo->setChecked(true);
    dlg.cboCutMode->setCurrentIndex(vcOutputAspect);
    dlg.btnCancel->click();
  });
  emit grid.EditRequested(0);
  const TMyRec* r = w_->Slides()[0];
  EXPECT_EQ(r->VideoRotateMode, 0);
  EXPECT_EQ(r->Volume, 100);
  EXPECT_EQ(r->CutImageMode, 0);
  EXPECT_FALSE(w_->State().ProjectModified);

  answer([](TfrmEditVideo& dlg) {
    dlg.spSkinComboBox1->setCurrentIndex(1);
    dlg.spSkinSpinEdit1->setValue(80);
    dlg.spSkinSpinEdit2->setValue(30);
    dlg.chbEnableAudio->setChecked(false);
    dlg.chbVideoShowLogo->setChecked(true);
    dlg.cboCutMode->setCurrentIndex(vcOutputAspect);
    // A picture of the dialog with the clip playing, for people to look at.
    WaitFor([] { return false; }, 1500);
    const QString dir = QStringLiteral(NORVANE_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg.grab().toImage().save(dir + "/quill_video_dialog.png"));
    dlg.btnOK->click();
  });
  emit grid.EditRequested(0);
  r = w_->Slides()[0];
  EXPECT_EQ(r->VideoRotateMode, 1);
  EXPECT_FALSE(r->keepAudio);
  EXPECT_EQ(r->Volume, 80);
  EXPECT_EQ(r->Volume0, 30);
  EXPECT_TRUE(r->VideoShowLogo);
  EXPECT_EQ(r->CutImageMode, vcOutputAspect);
  EXPECT_EQ(r->CutX, 240);
  EXPECT_EQ(r->CutWidth, 1440);
  EXPECT_EQ(r->CutHeight, 1080);
  EXPECT_TRUE(w_->State().ProjectModified);
  EXPECT_TRUE(grid.isEnabled());

  // A clip without sound: the keep-audio box cannot be ticked.
  const QString silent = media_.filePath("silent.mp4");
  MakeMedia(silent, "testsrc=size=640x360:rate=25:duration=1", {"-pix_fmt", "yuv420p"});
  AddClips({silent}, 2);
  answer([](TfrmEditVideo& dlg) {
    EXPECT_FALSE(dlg.chbEnableAudio->isEnabled());
    EXPECT_FALSE(dlg.chbEnableAudio->isChecked());
    EXPECT_FALSE(dlg.spSkinSpinEdit1->isEnabled());
    dlg.btnOK->click();
  });
  emit grid.EditRequested(1);
  EXPECT_FALSE(w_->Slides()[1]->keepAudio);

  // Wide pixels (720 x 576 shown at 16:9): the dialog works on the shown size.
  const QString pal = media_.filePath("pal.mp4");
  MakeMedia(pal, "testsrc=size=720x576:rate=25:duration=1", {"-vf", "setsar=64/45", "-pix_fmt", "yuv420p"});
  AddClips({pal}, 3);
  answer([](TfrmEditVideo& dlg) {
    EXPECT_EQ(dlg.H, 405);
    EXPECT_EQ(dlg.Crop(), (TVideoCrop{0, 0, 720, 405}));
    dlg.btnCancel->click();
  });
  emit grid.EditRequested(2);

  // Asking for a video slide's description texts opens its dialog as well.
  bool opened = false;
  answer([&opened](TfrmEditVideo& dlg) {
    opened = true;
    dlg.btnCancel->click();
  });
  EXPECT_EQ(w_->EditImages(9999999 + 1), nullptr);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(grid.isEnabled());
  EXPECT_TRUE(prompts_.errors.isEmpty()) << prompts_.errors.join("\n").toStdString();
  EXPECT_TRUE(prompts_.infos.isEmpty()) << prompts_.infos.join("\n").toStdString();
}

// The add-video commands are hidden and do nothing; a batch of clips handed
// over by the grid becomes video slides with the probed values.
TEST_F(QuillListsWindow, AClipBatchMakesVideoSlides) {
  const QString phone = MakePhoneClip(media_), silent = media_.filePath("silent.mp4");
  MakeMedia(silent, "testsrc=size=640x360:rate=25:duration=1", {"-pix_fmt", "yuv420p"});
  const QString still = Picture("still.jpg", 320, 240);  // not a clip
  // A download whose damaged tags crash the media-information library.
  const QString damaged = QStringLiteral(NORVANE_SOURCE_DIR "/tests/data/damaged-tags.mkv");
  EXPECT_TRUE(w_->ToolBand->btnAddVideoFiles->isHidden());
  w_->UpdatePopupMenuInList(true);
  EXPECT_FALSE(w_->Menus->popupMenuAddVideoFile->isVisible());
  w_->Menus->popupMenuAddVideoFile->trigger();
  EXPECT_TRUE(files_.titles.isEmpty()) << "no dialog";
  EXPECT_EQ(Slides(), 0);

  w_->AddImageFiles({phone, silent, still, damaged}, true);
  ASSERT_TRUE(WaitFor([&] { return !w_->Opening && Slides() == 2; }));
  const TRecPtrs slides = w_->Slides();
  const TMyRec& p = *slides[0];
  EXPECT_TRUE(p.isVideo);
  EXPECT_EQ(p.ImageFileName, phone);
  EXPECT_TRUE(p.hasAudio && p.keepAudio);
  EXPECT_EQ(p.Volume, 100);
  EXPECT_EQ(p.Volume0, 50);
  EXPECT_EQ(p.VideoFrameRate, 30);
  EXPECT_NEAR(double(p.PictureDelay), 2e6, 0.1e6);
  EXPECT_EQ(p.TransitionDelay, 0);
  EXPECT_EQ(QSize(p.ImageSizeW, p.ImageSizeH), QSize(720, 1280));
  EXPECT_NEAR(p.AspectRatio, 720.0 / 1280, 0.01) << "the shape it plays in";
  EXPECT_EQ(p.CutImageMode, 0);
  EXPECT_TRUE(p.VideoShowLogo);
  EXPECT_FALSE(p.VideoShowEdge);
  const TMyRec& s = *slides[1];
  EXPECT_TRUE(s.isVideo);
  EXPECT_FALSE(s.hasAudio || s.keepAudio);
  EXPECT_EQ(s.Volume + s.Volume0, 0);
  EXPECT_EQ(s.VideoFrameRate, 25);
  EXPECT_NEAR(s.AspectRatio, 16.0 / 9, 0.01);
  // The picture is no clip and the damaged clip cannot be read: both named,
  // and no slide made for them.
  ASSERT_EQ(prompts_.errors.size(), 1);
  EXPECT_TRUE(prompts_.errors[0].contains(still));
  EXPECT_TRUE(prompts_.errors[0].contains(damaged));
  TfrmImageList& grid = *w_->frmImageList;
  EXPECT_EQ(grid.ImageFileList, (QStringList{phone, silent}));
  EXPECT_TRUE(grid.SlotIsVideo(0) && grid.SlotLoaded(0));

  // The phone slide's dialog works on the upright clip.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TfrmEditVideo*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Crop(), (TVideoCrop{0, 0, 720, 1280}));
    dlg->btnCancel->click();
  });
  emit grid.EditRequested(0);
}

// Raw video in NUT: the information reader knows no length, the decoder
// does. The slide lasts the clip's length, not nothing.
TEST_F(QuillListsWindow, AClipWhoseInformationHasNoLengthLastsTheDecodersLength) {
  const QString nut = media_.filePath("raw.nut");
  MakeMedia(nut, "testsrc=size=160x120:rate=25:duration=3",
            {"-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-f", "nut"});
  AddClips({nut}, 1);
  const TMyRec& s = *w_->Slides()[0];
  EXPECT_TRUE(s.isVideo);
  EXPECT_NEAR(double(s.PictureDelay), 2.96e6, 0.05e6);
  EXPECT_TRUE(prompts_.errors.isEmpty()) << prompts_.errors.join("\n").toStdString();
}

// Without its information reader no clip or song can be read: that is said
// once, naming the reader, rather than that each file is damaged. A reader
// that fails on the questions after it opened a song names the song as one
// that cannot be read, as a crash at the opening does.
TEST_F(QuillListsWindow, AMissingOrFailingInformationReaderIsNamed) {
  const QString clip = media_.filePath("clip.mp4"), other = media_.filePath("other.mp4");
  MakeMedia(clip, "testsrc=size=320x240:rate=25:duration=1", {"-pix_fmt", "yuv420p"});
  ASSERT_TRUE(QFile::copy(clip, other));
  MakeTone(media_.filePath("song.mp3"), 2);
  const QString song = media_.filePath("song.mp3");
  QTemporaryDir dir;
  const QString reader = dir.filePath("nvmediainfo");
  nv::SetMediaInfoReader(reader, 0);
  w_->AddImageFiles({clip, other}, true);
  ASSERT_TRUE(WaitFor([&] { return !w_->Opening; }));
  files_.answers << QStringList{song};
  w_->btnAddAudioFileClick();
  nv::SetMediaInfoReader(QString(), 0);
  EXPECT_EQ(Slides(), 0);
  EXPECT_EQ(w_->MusicList->vsttree1->topLevelItemCount(), 0);
  const QString missing = nv::Format(lang::Messages_InfoReaderMissing, reader);
  ASSERT_EQ(prompts_.errors.size(), 2) << prompts_.errors.join("\n").toStdString();
  EXPECT_EQ(prompts_.errors[0], missing + "\n\n" + clip + "\n" + other);
  EXPECT_EQ(prompts_.errors[1], song + "\n" + missing);

  prompts_.errors.clear();
  {
    const nv::test::TFakeReader fake(dir, "die");
    files_.answers << QStringList{song};
    w_->btnAddAudioFileClick();
  }
  EXPECT_EQ(w_->MusicList->vsttree1->topLevelItemCount(), 0);
  ASSERT_EQ(prompts_.errors.size(), 1);
  EXPECT_EQ(prompts_.errors[0], song + "\n" + nv::Format(lang::Messages_Unreadable, song));
}
