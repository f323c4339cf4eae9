// The album extras dialog: its OK step over the album settings, the dialog
// driven offscreen, the main window's Preview command that opens it, and the
// taskbar progress of a run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "Quill/QuillFrm.h"
#include "Quill/QuillFrmMaking.h"
#include "Quill/core/Languages.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/editors/MoreSet.h"
#include "Quill/ui/ListTrees.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SelectFrm.h"
#include "Quill/ui/SlideArea.h"
#include "making_fixture.h"
#include "platform/base/color.h"
#include "platform/desktop/taskbar.h"
#include "quill_media_util.h"
#include "quill_test_util.h"
#include "tests/desktop/fake_launcher.h"

using namespace quill;
using namespace quilltest;

namespace {

// Durations and offsets in these tests count a second as 1,000,000, so 7 * kSecond is 7,000,000
// and 500000 is half a second.
constexpr int64_t kSecond = 1000000;

// Clips and pictures shared by the tests of this file.
struct Media {
  // Owns the folder the files are written to; they last as long as this object.
  QTemporaryDir dir;
  QString picture, other, silent, sound;
  Media() {
    picture = dir.filePath("head.png");
    other = dir.filePath("bg.jpg");
    // A two-colour palette picture, as drawing programs save a plain header.
    QImage mono(320, 240, QImage::Format_Mono);
    // Colour index 0 is orange and index 1 is black, so fill(0) paints the whole picture orange.
    // The dialog test later expects orange at the preview's centre.
    mono.setColorTable({QColor(255, 165, 0).rgb(), qRgb(0, 0, 0)});
    mono.fill(0);
    mono.save(picture);
    MakePicture(other, 160, 120, QColor(200, 40, 40));
    silent = dir.filePath("silent.mp4");
    sound = dir.filePath("sound.mkv");
    // Two seconds and no sound track: the header test expects a 2 s duration from this file, not
    // the 9 s asked for in the spin.
    MakeMedia(silent, "testsrc=size=64x48:rate=25:duration=2", {"-pix_fmt", "yuv420p"});
    // Three seconds at 30 frames of 64 x 36 with a sine track, cut to the shorter stream. The
    // tests expect 3 s, a rate of 30 and an aspect of 64 / 36 (about 1.78).
    MakeMedia(sound, "testsrc=size=64x36:rate=30:duration=3",
              {"-f", "lavfi", "-i", "sine=duration=3", "-shortest", "-pix_fmt", "yuv420p"});
  }
};

// A function-local static, so the media is made on the first call and then reused for the rest of
// the run.
Media& Files() {
  static Media m;
  return m;
}

// Builds a dialog clip from its five inputs. The cases below use kind 0 for a picture and kind 1
// for a video.
TMoreSetClip ClipOf(bool checked, int kind, const QString& file, int seconds, bool music) {
  TMoreSetClip c;
  c.Checked = checked;
  c.Kind = kind;
  c.File = file;
  c.Seconds = seconds;
  c.MusicChecked = music;
  return c;
}

// Stands in for the file dialog. It logs each folder and filter asked for and hands out queued
// answers.
struct FakeFiles : IQuillFiles {
  QStringList answers;  // handed out in order
  QStringList folders, filters;
  QStringList OpenFiles(const QString&, const QString& folder, const QString& filter, bool) override {
    folders << folder;
    filters << filter;
    // Each answer is used once. With the queue empty it returns no files, so a later click chooses
    // nothing.
    return answers.isEmpty() ? QStringList() : QStringList{answers.takeFirst()};
  }
};

}  // namespace

TEST(MoreSetOk, HeaderValuesFollowKindFileAndMusic) {
  const Media& m = Files();
  struct Case {
    const char* name;
    TMoreSetClip clip;
    bool enabled;
    int64_t duration, offset;
    bool startsMusic;
  } cases[] = {
      {"picture, music starts with it", ClipOf(true, 0, m.picture, 7, true), true, 7 * kSecond, -7 * kSecond,
       true},
      {"picture, music after it", ClipOf(true, 0, m.picture, 7, false), true, 7 * kSecond, 0, false},
      {"video without sound", ClipOf(true, 1, m.silent, 9, false), true, 2 * kSecond, 0, true},
      {"video with sound, unchecked", ClipOf(true, 1, m.sound, 9, false), true, 3 * kSecond, 0, false},
      {"video with sound, checked", ClipOf(true, 1, m.sound, 9, true), true, 3 * kSecond, 0, true},
      {"file deleted meanwhile", ClipOf(true, 0, m.dir.filePath("gone.png"), 7, true), false, 0, 0, true},
      {"group unchecked", ClipOf(false, 0, m.picture, 7, true), false, 0, 0, true},
  };
  // Each case starts from new settings with an offset of 123 and texts "t". An expected offset of
  // 0 shows that the apply step overwrote it, and the texts check shows it left them alone.
  for (const Case& c : cases) {
    TAlbumSettings a;
    a.MusicStartOffset = 123;
    a.Header.Texts = "t";
    TMoreSetValues v;
    v.Header = c.clip;
    ApplyMoreSetValues(v, a);
    EXPECT_EQ(a.Header.Enabled, c.enabled) << c.name;
    EXPECT_EQ(a.Header.Duration, c.duration) << c.name;
    EXPECT_EQ(a.MusicStartOffset, c.offset) << c.name;
    EXPECT_EQ(a.Header.StartsMusic, c.startsMusic) << c.name;
    EXPECT_EQ(a.Header.File, c.clip.File) << c.name << ": the path is kept, in its case";
    EXPECT_EQ(a.Header.Texts, "t") << c.name;
  }
  // The probe's frame rate and aspect come with a video clip.
  TAlbumSettings a;
  TMoreSetValues v;
  v.Trailer = ClipOf(true, 1, m.sound, 5, false);
  ApplyMoreSetValues(v, a);
  EXPECT_EQ(a.Trailer.FrameRate, 30);
  EXPECT_NEAR(a.Trailer.AspectRatio, 64.0 / 36.0, 0.01);
  EXPECT_FALSE(a.Trailer.StartsMusic);
}

// Clearing the header field switches the header off and drops its texts, images and edge. The
// trailer, still holding a file, keeps its overlays and its music flag. A background whose file is
// missing stays off but keeps the path.
TEST(MoreSetOk, EmptiedFieldDropsOverlaysAndMissingFilesSwitchOff) {
  const Media& m = Files();
  TAlbumSettings a;
  for (TAlbumClip* c : {&a.Header, &a.Trailer}) {
    c->Enabled = true;
    c->File = m.picture;
    c->Texts = "texts";
    c->Images = "images|%|1";
    c->EdgeImage = "edge.png";
    c->StartsMusic = true;
  }
  // A marker colour: the final check shows that applying a missing background file leaves the
  // colour as it was.
  a.BGColor = 0x112233;
  TMoreSetValues v = LoadMoreSetValues(a);
  v.Header.File.clear();  // Backspace in the field
  // The trailer here is a picture, and the expectation below shows that this unchecked box does
  // not reach StartsMusic.
  v.Trailer.MusicChecked = false;  // hidden for a picture trailer: not stored
  v.BGChecked = true;
  v.BGFile = m.dir.filePath("missing.jpg");
  ApplyMoreSetValues(v, a);
  EXPECT_FALSE(a.Header.Enabled);
  EXPECT_TRUE(a.Header.Texts.isEmpty() && a.Header.Images.isEmpty() && a.Header.EdgeImage.isEmpty());
  EXPECT_TRUE(a.Trailer.Enabled);
  EXPECT_EQ(a.Trailer.Texts, "texts");
  EXPECT_TRUE(a.Trailer.StartsMusic);
  EXPECT_FALSE(a.BGEnabled);
  EXPECT_EQ(a.BGImageFile, v.BGFile);
  EXPECT_EQ(a.BGColor, 0x112233u);
}

// Only clips that are switched on give their seconds to the spins. An off clip leaves the spin at
// its default of 5.
TEST(MoreSetOk, LoadTakesSecondsOnlyOfClipsThatAreOn) {
  TAlbumSettings a;
  a.Header.Enabled = true;
  // 7.5 s loads as 7: the seconds are cut down to a whole number, not rounded.
  a.Header.Duration = 7500000;
  a.Trailer.Duration = 9 * kSecond;  // off: the spin keeps its default
  a.BGEnabled = true;
  // A background file that does not exist loads with its box unchecked, even though BGEnabled is
  // set.
  a.BGImageFile = "/nowhere/bg.png";
  const TMoreSetValues v = LoadMoreSetValues(a);
  EXPECT_EQ(v.Header.Seconds, 7);
  EXPECT_EQ(v.Trailer.Seconds, 5);
  EXPECT_FALSE(v.BGChecked);
}

namespace {

// Holds every value the dialog host points at, so a test can set slide counts and resolution and
// then read back what the dialog wrote, saved or warned.
struct DialogEnv {
  TAlbumSettings album;
  bool modified = false;
  FakeFiles files;
  FakePrompts prompts;
  QString hod, tod, bod;
  QStringList saved;
  int slides = 0, settingsRuns = 0;
  bool resolution = false;
  TMoreSetHost host;
  DialogEnv() {
    LoadLanguage(QString());
    host.Album = &album;
    host.DocumentModified = &modified;
    host.Files = &files;
    host.Prompts = &prompts;
    host.HeaderFolder = &hod;
    host.TrailerFolder = &tod;
    host.BGFolder = &bod;
    // Each saved option is logged as "key=value", for example "BOD=<folder>" after a background is
    // chosen.
    host.SaveOption = [this](const QString& k, const QString& v) { saved << k + "=" + v; };
    host.SlideCount = [this] { return slides; };
    host.HasSelectedResolution = [this] { return resolution; };
    // Counts the runs of the output settings and marks a resolution as chosen, so a later
    // HasSelectedResolution answers true.
    host.OutputSettings = [this] { ++settingsRuns, resolution = true; };
  }
};

}  // namespace

TEST(MoreSetDialog, LoadsChangesAndWritesOnlyOnOk) {
  const Media& m = Files();
  // The same edits are made twice, once ended with OK and once with Cancel, each on a fresh
  // environment.
  for (bool ok : {true, false}) {
    DialogEnv env;
    env.album.Header = TAlbumClip{true, 0, m.picture, "texts", "", "", 6 * kSecond, true};
    env.album.Trailer = TAlbumClip{true, 1, m.silent, "", "", "", 2 * kSecond, true};
    env.album.LogoInTrailer = true;
    // The file dialog should open in this folder. After a choice it should hold the chosen file's
    // folder.
    env.bod = m.dir.path() + "/old";
    const TAlbumSettings before = env.album;
    TfrmMoreSet dlg(env.host);
    EXPECT_EQ(dlg.windowTitle(), lang::Selectfrm_MoreFrmCaption);
    // The field shows only the file name, and the tooltip holds the full path.
    EXPECT_EQ(dlg.edtHeaderFile->text(), "head.png");
    EXPECT_EQ(dlg.edtHeaderFile->toolTip(), m.picture);
    EXPECT_TRUE(dlg.gbAddHeader->isChecked());
    EXPECT_EQ(dlg.sedtHeader->value(), 6);
    EXPECT_TRUE(dlg.chkHeaderMute->isChecked());
    const QImage preview = dlg.ImageHeader->pixmap().toImage();
    ASSERT_FALSE(preview.isNull()) << "the header picture is previewed";
    EXPECT_EQ(preview.pixelColor(preview.rect().center()), QColor(255, 165, 0)) << "in its colours";
    EXPECT_TRUE(dlg.sedtTrailer->isHidden()) << "a video clip has no duration spin";
    EXPECT_FALSE(env.modified) << "loading is no change";

    // Typing is ignored; Backspace clears the trailer.
    QTest::keyClicks(dlg.edtHeaderFile, "abc");
    EXPECT_EQ(dlg.edtHeaderFile->text(), "head.png");
    QTest::keyClick(dlg.edtTrailerFile, Qt::Key_Backspace);
    EXPECT_TRUE(dlg.edtTrailerFile->text().isEmpty());
    // A background chosen in the file dialog; its folder is remembered.
    env.files.answers = {m.other};
    dlg.gbBG->setChecked(true);
    dlg.btnSelectBG->click();
    EXPECT_EQ(env.files.folders.value(0), m.dir.path() + "/old");
    EXPECT_TRUE(env.files.filters.value(0).contains("*.jpe"));
    EXPECT_EQ(env.bod, m.dir.path());
    EXPECT_TRUE(env.saved.contains("BOD=" + m.dir.path()));
    EXPECT_FALSE(dlg.ImageBG->pixmap().isNull());
    // Replaces the colour picker with a fixed answer, so the click needs no user.
    dlg.ChooseColor = [](const QColor&) { return QColor(0x10, 0x20, 0x30); };
    dlg.btnColor->click();
    dlg.sedtHeader->setValue(4);
    dlg.chbShowLogoInTrailer->setChecked(false);
    EXPECT_TRUE(env.modified);

    (ok ? dlg.btnOK : dlg.btnCancel)->click();
    if (!ok) {
      EXPECT_EQ(env.album.Header.Duration, before.Header.Duration);
      EXPECT_EQ(env.album.Trailer.File, before.Trailer.File);
      EXPECT_FALSE(env.album.BGEnabled);
      EXPECT_TRUE(env.album.LogoInTrailer);
      continue;
    }
    EXPECT_EQ(env.album.Header.Duration, 4 * kSecond);
    // With the header's music starting with it, the offset is minus the new 4 s header length.
    EXPECT_EQ(env.album.MusicStartOffset, -4 * kSecond);
    EXPECT_FALSE(env.album.Trailer.Enabled);
    EXPECT_TRUE(env.album.Trailer.File.isEmpty());
    EXPECT_TRUE(env.album.BGEnabled);
    EXPECT_EQ(env.album.BGImageFile, m.other);
    // Red 0x10, green 0x20, blue 0x30 are packed blue-high as 0x302010.
    EXPECT_EQ(env.album.BGColor, 0x302010u) << "stored as 0x00BBGGRR";
    EXPECT_FALSE(env.album.LogoInTrailer);
  }
}

// With no slides, the frame and watermark buttons only warn and never open the output settings.
TEST(MoreSetDialog, EditorButtonsSayWhatIsMissingFirst) {
  DialogEnv env;
  TfrmMoreSet empty(env.host);
  EXPECT_FALSE(empty.btnEditHeaderFile->isEnabled());
  empty.btnSetVideoEdge->click();
  empty.btnSetWaterMark->click();
  ASSERT_EQ(env.prompts.warnings.size(), 2);
  EXPECT_EQ(env.prompts.warnings[0], "请先添加图片，然后再设置相册相框。");
  EXPECT_EQ(env.prompts.warnings[1], "请先添加图片，然后再设置相册水印。");
  EXPECT_EQ(env.settingsRuns, 0);

  // A second dialog built after the slide count changes, so it starts with two slides.
  env.slides = 2;
  TfrmMoreSet dlg(env.host);
  EXPECT_FALSE(dlg.btnSetVideoEdge->isEnabled());
  ASSERT_TRUE(dlg.btnSetWaterMark->isEnabled());
  // The first click with no resolution chosen runs the output settings once, with no warning, and
  // leaves the button disabled.
  dlg.btnSetWaterMark->click();  // no output size yet: the output settings
  EXPECT_EQ(env.settingsRuns, 1);
  EXPECT_EQ(env.prompts.warnings.size(), 2);
  EXPECT_FALSE(dlg.btnSetWaterMark->isEnabled());
}

// The header Edit runs the slide editor on the header picture alone; what it
// takes back is written into the album at once, so Cancel keeps it.
TEST(MoreSetDialog, HeaderEditRunsTheEditorOnThePicture) {
  const Media& m = Files();
  DialogEnv env;
  env.album.Header = TAlbumClip{true, 0, m.picture, "|%|1&hello|&|0|0|Tahoma", "", "", 6 * kSecond, false};
  env.album.Trailer = TAlbumClip{true, 1, m.silent, "", "", "", 2 * kSecond, true};
  TfrmMoreSet dlg(env.host);
  // Of the two clips, only a picture can be edited, so the video trailer's Edit stays off.
  EXPECT_FALSE(dlg.btnEditTrailerFile->isEnabled()) << "a video trailer is not edited";
  env.files.answers = {m.other};
  dlg.btnSelectHeaderFile->click();
  ASSERT_TRUE(dlg.btnEditHeaderFile->isEnabled());

  QString title, picture;
  QStringList tabs;
  bool stripShown = true, applyShown = true;
  // Clicking Edit blocks in the editor's own loop, so this timer reads the open editor from inside
  // that loop. If no editor is up yet it does nothing, and the defaults then fail the checks.
  QTimer::singleShot(50, [&] {
    auto* e = qobject_cast<TfrmEdit*>(QApplication::activeModalWidget());
    if (!e) return;
    title = e->windowTitle();
    // Read while the editor is still open: it shows the album's header file before the run writes
    // anything.
    picture = env.album.Header.File;
    for (int i = 0; i < e->PageControl1->count(); ++i)
      if (e->PageControl1->isTabVisible(i)) tabs << e->PageControl1->tabText(i);
    stripShown = e->PanelShowPng->isVisible();
    applyShown = e->btnApplication->isVisible();
    EXPECT_EQ(e->PageControl1->currentWidget(), e->tabAddText);
    e->btnOk->click();
  });
  dlg.btnEditHeaderFile->click();
  EXPECT_EQ(title, QStringLiteral("片头图片编辑"));
  EXPECT_EQ(picture, m.picture) << "nothing written while the editor is open";
  EXPECT_EQ(tabs, (QStringList{lang::Editfrm_tab3Caption, lang::Editfrm_tab4Caption, QStringLiteral("画中画"),
                               lang::Editfrm_tab5Caption}));
  EXPECT_FALSE(stripShown);
  EXPECT_FALSE(applyShown);
  const QImage preview = dlg.ImageHeader->pixmap().toImage();
  ASSERT_FALSE(preview.isNull());
  const QColor centre = preview.pixelColor(preview.rect().center());
  // The middle of the new picture's gradient, not the old header's orange.
  EXPECT_NEAR(centre.red(), 71, 16);
  EXPECT_NEAR(centre.green(), 167, 16);
  dlg.btnCancel->click();
  // The editor run writes the chosen file into the album directly, so the dialog's Cancel cannot
  // undo it.
  EXPECT_EQ(env.album.Header.File, m.other) << "taken from the editor run, kept on Cancel";
  EXPECT_EQ(env.album.Header.Texts, "|%|1&hello|&|0|0|Tahoma") << "the header's texts survive the run";
}

// The watermark runs the editor on the first picture slide fitted into the
// output size; drawn texts take the output size along.
TEST(MoreSetDialog, WatermarkRunsTheEditorOnTheFittedSlide) {
  const Media& m = Files();
  QTemporaryDir temp;
  DialogEnv env;
  env.slides = 2;
  env.resolution = true;
  // The watermark background is the first picture, 160 x 120 (4:3), fitted into 320 x 180. It
  // becomes 240 x 180 at x 40 to 280, so x 20 is black and x 160 is picture.
  env.host.OutputResolution = [] { return QStringLiteral("320*180"); };
  env.host.FirstPictureFile = [&] { return m.other; };  // 160 x 120
  env.host.TempFolder = temp.filePath("Temp");
  env.album.LogoTexts = "|%|1&logo|&|0|0|Tahoma";
  const TAlbumClip header = env.album.Header =
      TAlbumClip{true, 0, m.picture, "h", "", "", 6 * kSecond, false};
  TfrmMoreSet dlg(env.host);
  ASSERT_TRUE(dlg.btnSetWaterMark->isEnabled());
  QString title;
  QStringList tabs;
  bool waits = false;
  QTimer::singleShot(50, [&] {
    auto* e = qobject_cast<TfrmEdit*>(QApplication::activeModalWidget());
    if (!e) return;
    title = e->windowTitle();
    for (int i = 0; i < e->PageControl1->count(); ++i)
      if (e->PageControl1->isTabVisible(i)) tabs << e->PageControl1->tabText(i);
    // While the editor runs, the watermark button is disabled. It is enabled again after the
    // editor closes.
    waits = !dlg.btnSetWaterMark->isEnabled();
    e->btnCancel->click();
  });
  dlg.btnSetWaterMark->click();
  EXPECT_EQ(title, QStringLiteral("水印设置"));
  EXPECT_EQ(tabs, (QStringList{"文字水印", "图片水印", "画中画"})) << "no border for the watermark";
  EXPECT_TRUE(waits);
  EXPECT_TRUE(dlg.btnSetWaterMark->isEnabled());
  const QImage bg(temp.filePath("Temp/~logo.bmp"));
  ASSERT_EQ(bg.size(), QSize(320, 180));
  EXPECT_EQ(bg.pixelColor(20, 90), QColor(Qt::black)) << "the 4:3 slide fills the height, centred";
  EXPECT_NE(bg.pixelColor(160, 90), QColor(Qt::black));
  EXPECT_EQ(env.album.LogoTexts, "|%|1&logo|&|0|0|Tahoma");
  // Even though the editor was cancelled, the existing logo text leads the album to take the
  // output size.
  EXPECT_EQ(env.album.LogoResolution, "320*180") << "a drawn text takes the output size";
  EXPECT_EQ(env.album.Header.Texts, header.Texts);
  EXPECT_EQ(env.album.Header.File, header.File);
}

namespace {

// A main window whose taskbar progress talks to a fake launcher. Every update it sends is logged
// in launcher, which the test keeps a share of.
struct ExtrasWindow : WindowEnv {
  std::shared_ptr<desktoptest::LauncherLog> launcher = std::make_shared<desktoptest::LauncherLog>();
  std::unique_ptr<TfrmQuill> w;
  ExtrasWindow() {
    w = std::make_unique<TfrmQuill>(Startup());
    w->SetPrompts(&prompts);
    w->SetTaskbar(std::make_unique<nv::desktop::TTaskbarProgress>(
        "norvane-quillet.desktop", std::make_unique<desktoptest::FakeLauncher>(launcher)));
  }
  // Two small picture slides, made in dir, which also takes the output.
  void AddSlides(const QTemporaryDir& dir) {
    // Adds two 320 x 240 slides of different blue-grey shades, each shown 1 s with a 0.5 s
    // transition of ID 1. They are added to the tree directly, not through the file dialog.
    for (int i = 0; i < 2; ++i) {
      TMyRec r;
      r.ImageFileName = dir.filePath(QString("p%1.png").arg(i));
      MakePicture(r.ImageFileName, 320, 240, QColor(30 + 100 * i, 90, 160));
      r.ImageSizeW = 320;
      r.ImageSizeH = 240;
      r.PictureDelay = kSecond;
      r.TransitionDelay = 500000;
      r.TransitionID = 1;
      r.Id = kPictureIdPrefix + QString::number(i + 1);
      AppendNode(w->PanelList->vsttree, r);
    }
    // A trailing slash is needed, because the run writes the output file name right after this
    // path.
    w->MutableSettings().OutputPath = dir.path() + "/";
    w->MutableSettings().TensileID = 100;
  }
};

// Answers the album extras dialog as soon as it is up.
void AnswerAlbumExtras(const std::function<void(TfrmMoreSet&)>& answer) {
  // The dialog is opened by a blocking call, so the answer must come from a timer that runs in the
  // dialog's loop. This one checks every 20 ms for a modal extras dialog.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    auto* dlg = qobject_cast<TfrmMoreSet*>(QApplication::activeModalWidget());
    if (!dlg) return;
    // Stopped before answering: the answer may click buttons that open nested loops, and a later
    // tick would otherwise answer again.
    poll->stop();
    poll->deleteLater();
    answer(*dlg);
  });
  poll->start(20);
}

}  // namespace

TEST(MoreSetWindow, PreviewCommandsOpenTheDialogOnTheAlbum) {
  ExtrasWindow env;
  const Media& m = Files();
  env.w->Album.Header.File = m.picture;
  // A value no page index takes, so the check fails if the answer never ran.
  int page = -2;
  AnswerAlbumExtras([&](TfrmMoreSet& dlg) {
    page = dlg.spSkinPageControl1->currentIndex();
    dlg.gbAddHeader->setChecked(true);
    dlg.btnOK->click();
  });
  env.w->Panel2->btnStartPreview->click();
  EXPECT_EQ(page, 0);
  EXPECT_TRUE(env.w->Album.Header.Enabled);
  // Checking the header without changing its spin gives the default 5 s.
  EXPECT_EQ(env.w->Album.Header.Duration, 5 * kSecond);
  EXPECT_TRUE(env.w->State().ProjectModified);

  AnswerAlbumExtras([&](TfrmMoreSet& dlg) {
    dlg.gbAddHeader->setChecked(false);
    dlg.btnCancel->click();
  });
  env.w->Menus->menuStartPreview->trigger();
  EXPECT_TRUE(env.w->Album.Header.Enabled) << "Cancel writes nothing";
}

// The album frame button runs the slide editor in its album-frame mode on
// the first slide; the extras dialog waits for it.
TEST(MoreSetWindow, AlbumFrameButtonRunsTheEditorOnTheFrame) {
  ExtrasWindow env;
  QTemporaryDir dir;
  env.AddSlides(dir);
  const QString frame = dir.filePath("frame.png");
  MakePicture(frame, 320, 240, QColor(200, 40, 40));
  env.w->Album.FrameImageFile = frame;
  env.w->Album.FrameEnabled = false;
  // Each flag starts at the opposite of what the test expects, so a missing editor shows up as a
  // failure.
  bool buttonWaits = true, gridWaits = false, mainFree = false;
  int mode = -1, slide = -1;
  QString title;
  QStringList tabs;
  AnswerAlbumExtras([&](TfrmMoreSet& dlg) {
    EXPECT_EQ(dlg.spSkinPageControl1->currentIndex(), int(TfrmMoreSet::tabVideoFrame));
    ASSERT_TRUE(dlg.btnSetVideoEdge->isEnabled());
    // The frame button at the end of this answer blocks in the editor, so this later timer reads
    // and closes the editor from inside that loop.
    QTimer::singleShot(50, [&] {
      TfrmEdit* e = env.w->Editor();
      if (e) {
        mode = e->Mode(), slide = e->CurrentSlide(), title = e->windowTitle();
        for (int i = 0; i < e->PageControl1->count(); ++i)
          if (e->PageControl1->isTabVisible(i)) tabs << e->PageControl1->tabText(i);
        buttonWaits = !dlg.btnSetVideoEdge->isEnabled();
        gridWaits = !env.w->frmImageList->isEnabled();
        mainFree = env.w->isEnabled();
        e->ApplicationToCur();  // takes the editor's frame
        e->btnOk->click();
      }
      // Queued for the next loop pass after the editor's OK, with the dialog as context, so the
      // extras dialog closes once the frame button has returned.
      QTimer::singleShot(0, &dlg, [&dlg] { dlg.btnCancel->click(); });
    });
    dlg.btnSetVideoEdge->click();
    EXPECT_TRUE(dlg.btnSetVideoEdge->isEnabled()) << "enabled again after the editor";
  });
  env.w->ShowAlbumExtras(TfrmMoreSet::tabVideoFrame);
  EXPECT_EQ(mode, int(edAlbumFrame));
  EXPECT_EQ(slide, 0);
  EXPECT_EQ(title, QStringLiteral("设置相册相框"));
  EXPECT_EQ(tabs, QStringList{QString(lang::Selectfrm_FrameCaption)});
  EXPECT_TRUE(buttonWaits);
  EXPECT_TRUE(gridWaits);
  EXPECT_TRUE(mainFree) << "only the grid waits for the album frame";
  EXPECT_EQ(env.w->Editor(), nullptr);
  EXPECT_TRUE(env.w->frmImageList->isEnabled());
  EXPECT_EQ(env.w->Album.FrameImageFile, frame);
  // The frame file exists, so the editor run switches the frame on, even though the extras dialog
  // was cancelled.
  EXPECT_TRUE(env.w->Album.FrameEnabled) << "an existing frame file switches the frame on";
}

TEST(MoreSetWindow, ProgressStatesReachTheLauncher) {
  ExtrasWindow env;
  ASSERT_TRUE(env.w->TaskbarUsable());
  ASSERT_EQ(env.launcher->updates.size(), 1) << "no progress at start";
  EXPECT_FALSE(env.launcher->updates[0].second.value("progress-visible").toBool());
  // Pairs of the id passed in and the launcher state it gives. An unknown id (7) falls back to 0,
  // urgent is set only for state 4, and the bar shows for every state but 0.
  const std::pair<int, int> table[] = {{1, 1}, {2, 2}, {3, 4}, {4, 8}, {0, 0}, {7, 0}};
  for (auto [id, state] : table) {
    env.launcher->updates.clear();
    EXPECT_EQ(env.w->SetProgressState(id), state) << id;
    ASSERT_EQ(env.launcher->updates.size(), 1);
    EXPECT_EQ(env.launcher->updates[0].second.value("urgent").toBool(), state == 4) << id;
    EXPECT_EQ(env.launcher->updates[0].second.value("progress-visible").toBool(), state != 0) << id;
  }
}

TEST(MoreSetWindow, AddingFilesShowsTheGaugeOnTheTaskbar) {
  ExtrasWindow env;
  env.w->show();
  env.launcher->updates.clear();
  TListReadResult r;
  r.Ok = true;
  // Two song entries only; no file is read. The gauge is driven by the reading result alone.
  for (int i = 0; i < 2; ++i) {
    TMyRec song;
    song.ImageFileName = song.OriginalImageFileName = QString("/music/song%1.mp3").arg(i);
    song.Text = QString("song%1.mp3").arg(i);
    song.ValueType = TMyValueType::vtButton;
    r.Items.push_back(song);
  }
  env.w->ShowListRead(r, false);
  const auto& u = env.launcher->updates;
  ASSERT_GE(u.size(), 4);
  EXPECT_TRUE(u.front().second.value("progress-visible").toBool());
  QList<double> values;
  for (const auto& update : u)
    if (update.second.contains("progress")) values << update.second.value("progress").toDouble();
  // The gauge passes through a quarter and a half as the entries are shown.
  EXPECT_TRUE(values.contains(0.25) && values.contains(0.5)) << values.size();
  EXPECT_FALSE(u.back().second.value("progress-visible").toBool()) << "off when the panel goes";
}

TEST(MoreSetWindow, OutputChoiceStaysOpenAroundTheExtras) {
  ExtrasWindow env;
  QTemporaryDir media;
  env.AddSlides(media);
  QStringList seen;
  auto* poll = new QTimer;
  // One poller walks the whole chain. The first choice window opens the extras, the extras dialog
  // is cancelled, and the second choice window is cancelled too.
  QObject::connect(poll, &QTimer::timeout, [&] {
    QWidget* top = QApplication::activeModalWidget();
    // Clicked from the event loop: a click that opens a dialog returns only when it closes.
    QPushButton* next = nullptr;
    if (auto* select = qobject_cast<TfrmSelect*>(top))
      next = seen.isEmpty() ? select->btnMore : select->btnCancel;
    else if (auto* more = qobject_cast<TfrmMoreSet*>(top)) next = more->btnCancel;
    // The "clicking" mark keeps a button from being queued again while its own click is still
    // running a nested dialog loop.
    if (!next || next->property("clicking").toBool()) return;
    seen << (qobject_cast<TfrmSelect*>(top) ? "select" : "more");
    next->setProperty("clicking", true);
    QTimer::singleShot(0, next, &QPushButton::click);
  });
  poll->start(20);
  env.w->btnStartConvertClick();
  // btnStartConvertClick returns only after the last choice window closes, so the poller can then
  // be removed.
  delete poll;
  EXPECT_EQ(seen.join(' '), "select more select");
  EXPECT_FALSE(env.w->Making()->Running());
}

// The run of the window: the taskbar follows it, and the album colour the
// dialog stores (a TColor) fills the frame around the letterboxed slides.
TEST(MoreSetWindow, ARunShowsItsProgressOnTheTaskbarAndTheAlbumColour) {
  ExtrasWindow env;
  QTemporaryDir media;
  env.AddSlides(media);
  // Small slides are not enlarged, so the area around them shows the album colour. The corner
  // check below reads it.
  env.w->MutableSettings().EnlargeSmallPictures = false;
  env.w->Album.BGColor = nv::RGBColor(230, 20, 20);
  env.w->Making()->OutputSource = [] { return makingtest::Mp4(); };
  env.w->Making()->ChooseOutput = [](const TOutputChoiceRequest&) {
    return TOutputChoice{omEndWithPictures, "out.mp4"};
  };
  bool ended = false, finished = false;
  QObject::connect(env.w->Making(), &TMakingControl::RunEnded, [&](bool f, bool, const QString&) {
    ended = true;
    finished = f;
  });
  env.launcher->updates.clear();
  env.w->btnStartConvertClick();
  // Waits up to two minutes for the run to end, then checks that it finished and was not stopped.
  ASSERT_TRUE(WaitFor([&] { return ended; }, 120000));
  EXPECT_TRUE(finished);
  const auto& u = env.launcher->updates;
  ASSERT_GE(u.size(), 3);
  EXPECT_TRUE(u.first().second.value("progress-visible").toBool()) << "the run starts a normal bar";
  EXPECT_FALSE(u.last().second.value("progress-visible").toBool()) << "the end takes the bar away";
  // Every progress value must be at least the one before it, and the last must pass one half.
  double last = -1;
  for (const auto& [uri, p] : u)
    if (p.contains("progress")) {
      EXPECT_GE(p.value("progress").toDouble(), last);
      last = p.value("progress").toDouble();
    }
  EXPECT_GT(last, 0.5);

  const QString frame = media.filePath("frame.png");
  QProcess ff;
  // Takes one frame half a second in. It falls inside the first slide, whose corner should be the
  // album red.
  ff.start("ffmpeg",
           {"-v", "error", "-y", "-ss", "0.5", "-i", media.filePath("out.mp4"), "-frames:v", "1", frame});
  ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0);
  const QColor corner = QImage(frame).pixelColor(4, 4);
  EXPECT_GT(corner.red(), 200) << corner.name().toStdString();
  EXPECT_LT(corner.blue(), 60) << corner.name().toStdString();
}
