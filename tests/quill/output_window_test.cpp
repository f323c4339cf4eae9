// The main window's output profiles: loaded from the table built for
// Quillet and the user's overrides, shown in the profile list and the
// format and size labels; screenshots of the list and both dialogs.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "Quill/QuillFrm.h"
#include "Quill/editors/ImageListPanel.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/lists/AlbumSettings.h"
#include "Quill/profiles/ProfileString.h"
#include "Quill/profiles/ProfileTable.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/OutputSession.h"
#include "Quill/ui/SelectFrm.h"
#include "Quill/ui/SettingsFrm.h"
#include "Quill/ui/SlideArea.h"
#include "platform/base/format.h"
#include "platform/base/ini.h"
#include "quill_media_util.h"
#include "quill_test_util.h"

using namespace quill;
using namespace quilltest;

namespace {

struct Env {
  QTemporaryDir runtime, data, home;
  FakeDialogs dialogs;
  FakePrompts prompts;
  Env() {
    qputenv("NORVANE_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
  }
  QString SettingsFile() const { return data.path() + "/Settings.nvs"; }
  TQuillStartup Startup() {
    TQuillStartup s;
    s.ProgramFolder = BinFolder();
    s.ConfigFolder = data.path() + "/";
    s.DataFolder = data.path() + "/";
    s.Dialogs = &dialogs;
    s.ServeWindowClass = false;
    return s;
  }
};

QString Screenshots() {
  const QString dir = QStringLiteral(NORVANE_BINARY_DIR "/screenshots/");
  QDir().mkpath(dir);
  return dir;
}

// The duration labels as the making run fills them.
void FillDurations(TfrmSelect& dlg, int musicFiles) {
  dlg.lblImageTotal->setText(nv::Format(dlg.lblImageTotal->text(), QStringLiteral("00:01:24"), 28));
  dlg.lblMusicTotal->setText(nv::Format(dlg.lblMusicTotal->text(), QStringLiteral("00:03:35"), musicFiles));
}

// Works the next modal window once it is up (the command that opens it is
// still inside its modal loop), then leaves it to `work` to close it.
void WhenModalOpens(const std::function<void(QWidget&)>& work) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, work] {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || !m->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    work(*m);
  });
  poll->start(10);
}

// The first-choice form: the profile, the size and the level, nothing to
// cancel or restore; the custom size only with its entry.
void ExpectFirstChoiceForm(TfrmSettings& d) {
  EXPECT_EQ(d.windowTitle().toStdString(), "选择输出视频格式及其分辨率");
  EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
  for (QWidget* w : std::initializer_list<QWidget*>{d.btnCancel, d.btnDefualt, d.Label1, d.cboVEncoder,
                                                    d.Label2, d.Label4, d.cboAEncoder, d.cboFrameRate})
    EXPECT_FALSE(w->isVisible()) << w->metaObject()->className() << " " << w->objectName().toStdString();
  for (QWidget* w : std::initializer_list<QWidget*>{d.cbxProfile, d.cboFrameSize, d.cmbVClass, d.btnOK})
    EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(d.cboFrameSize->currentText().toStdString(), "1280*720(16:9)");
  EXPECT_FALSE(d.edtWidth->isVisible());
  EXPECT_FALSE(d.edtHeight->isVisible());
}

// A window as a new user first starts it: nothing to restore, so no output
// size has been chosen yet.
struct NewUserWindow {
  WindowEnv env;
  QTemporaryDir media;
  std::unique_ptr<TfrmQuill> w;
  NewUserWindow() {
    w = std::make_unique<TfrmQuill>(env.ScriptedStartup());
    w->SetPrompts(&env.prompts);
    w->show();
    EXPECT_TRUE(WaitFor([&] { return env.dialogs.hints == 1; }));  // the welcome of the first activation
    EXPECT_FALSE(w->hasSelectedResolution);
  }
  ~NewUserWindow() {
    env.prompts.answers = {TAnswer::No, TAnswer::No};
    w->close();
  }
};

}  // namespace

// "设置歌词" of a song before any output size was chosen opens the first
// choice of the size, not the whole parameter dialog; the size chosen there
// is the output size, and the next click sets the lyrics.
TEST(QuillOutputWindow, TheLyricCommandFirstAsksForTheSizeInTheFirstChoiceForm) {
  NewUserWindow u;
  TfrmQuill& w = *u.w;
  const QString song = u.media.filePath("song.mp3");
  MakeTone(song, 2);
  u.env.files.answers << QStringList{song};
  w.btnAddAudioFileClick();
  QTreeWidget* music = w.MusicList->vsttree1;
  ASSERT_TRUE(WaitFor([&] { return music->topLevelItemCount() == 1; }));
  QCoreApplication::processEvents();
  ASSERT_FALSE(w.hasSelectedResolution);
  const QRect row = music->visualItemRect(music->topLevelItem(0));
  QHeaderView* header = music->header();
  const QPoint lyricCell(header->sectionViewportPosition(TMusicList::kLyricColumn) +
                             header->sectionSize(TMusicList::kLyricColumn) / 2,
                         row.center().y());

  bool asked = false;
  WhenModalOpens([&](QWidget& m) {
    auto* d = qobject_cast<TfrmSettings*>(&m);
    ASSERT_TRUE(d) << m.metaObject()->className();
    asked = true;
    ExpectFirstChoiceForm(*d);
    EXPECT_TRUE(d->grab().save(Screenshots() + "quill_output_first_choice.png"));
    // The custom entry, chosen from the keyboard: its fields hold the custom size.
    d->cboFrameSize->setFocus();
    QTest::keyClick(d->cboFrameSize, Qt::Key_End);
    EXPECT_EQ(d->cboFrameSize->currentText(), QString::fromUtf8(kCustomSizeItem));
    EXPECT_TRUE(d->edtWidth->isVisible());
    EXPECT_EQ(d->edtWidth->value(), w.Settings().CustomWidth);
    EXPECT_EQ(d->edtHeight->value(), w.Settings().CustomHeight);
    QTest::keyClick(d->edtWidth, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->edtWidth, "1000");
    EXPECT_TRUE(d->grab().save(Screenshots() + "quill_output_first_choice_custom.png"));
    d->btnOK->click();
  });
  QTest::mouseClick(music->viewport(), Qt::LeftButton, {}, lyricCell);
  ASSERT_TRUE(asked);
  EXPECT_TRUE(w.hasSelectedResolution);
  EXPECT_TRUE(w.State().Profile.contains("@1000*852&")) << w.State().Profile.toStdString();
  EXPECT_EQ(w.State().OutputResolution, "1000*852");
  EXPECT_EQ(w.Panel2->lblRe->text(), QString::fromUtf8("输出视频分辨率：1000*852(自)"));

  // Now the lyric command itself.
  QString next;
  WhenModalOpens([&](QWidget& m) {
    next = QString::fromLatin1(m.metaObject()->className());
    m.close();
  });
  QTest::mouseClick(music->viewport(), Qt::LeftButton, {}, lyricCell);
  ASSERT_TRUE(WaitFor([&] { return !next.isEmpty(); }));
  EXPECT_EQ(next.toStdString(), "quill::TLRCFrm");
}

// The description badge of a thumbnail before any output size was chosen
// asks for the size first, in the same first-choice form.
TEST(QuillOutputWindow, TheDescriptionBadgeFirstAsksForTheSize) {
  NewUserWindow u;
  TfrmQuill& w = *u.w;
  const QString picture = u.media.filePath("a.png");
  ASSERT_TRUE(MakePicture(picture, 320, 240));
  u.env.files.answers << QStringList{picture};
  w.btnAddImageFileClick();
  ASSERT_TRUE(WaitFor([&] { return !w.Opening && w.PanelList->vsttree->topLevelItemCount() == 1; }));
  ASSERT_FALSE(w.hasSelectedResolution);
  TGridPanel* panel = w.frmImageList->Panel1;
  ASSERT_TRUE(WaitFor([&] { return w.frmImageList->SlotLoaded(0); }));
  const QRect thumb = panel->ThumbRect(0);
  QTest::mouseMove(panel, thumb.center());  // the badge offers a description
  const QPoint badge = thumb.topLeft() + QPoint(48, 80);

  QString opened;
  WhenModalOpens([&](QWidget& m) {
    opened = QString::fromLatin1(m.metaObject()->className());
    if (auto* d = qobject_cast<TfrmSettings*>(&m)) {
      ExpectFirstChoiceForm(*d);
      d->btnOK->click();
    } else {
      m.close();
    }
  });
  QTest::mouseClick(panel, Qt::LeftButton, {}, badge);
  ASSERT_TRUE(WaitFor([&] { return !opened.isEmpty(); }));
  EXPECT_EQ(opened.toStdString(), "quill::TfrmSettings");
  EXPECT_TRUE(w.hasSelectedResolution);
}

TEST(QuillOutputWindow, StartsWithTheInstalledProfiles) {
  Env env;
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  QCoreApplication::processEvents();
  EXPECT_TRUE(env.prompts.warnings.isEmpty()) << env.prompts.warnings.join("\n").toStdString();
  EXPECT_EQ(w.State().ProfileCount, 15);
  QComboBox* list = w.Panel2->cbxProfile;
  QStringList titles;
  for (int i = 0; i < list->count(); ++i) titles << list->itemText(i);
  EXPECT_EQ(titles,
            QStringList({"MP4", "高清H264", "ipad3-4", "ipad1-2-mini", "iphone5", "iphone4,4s", "iphone1-3gs",
                         "3gp", " PAL(*.vob)", " NTSC(*.vob)", "VCD(*.mpg)", "flv", "swf", "avi", "wmv"}));
  EXPECT_EQ(list->currentIndex(), 0);
  EXPECT_EQ(w.State().Profile, w.PicPram.Cell(TPicPram::colProfile, 0));
  EXPECT_EQ(w.Panel2->lblFormat->text(), QString::fromUtf8("输出视频格式：MP4"));
  EXPECT_EQ(w.Panel2->lblRe->text(), QString::fromUtf8("输出视频分辨率：1280*720 (16:9)"));
  EXPECT_FALSE(w.Panel2->btnModifyFormat->isHidden());
  EXPECT_TRUE(w.hasSelectedResolution);
  EXPECT_EQ(w.State().OutputWidthText, "1280");
  EXPECT_EQ(w.State().OutputResolution, "1280*720");

  // Choosing another profile moves the labels and the output size with it.
  list->setCurrentIndex(7);
  w.cbxProfileChange(7);
  EXPECT_EQ(w.Settings().ProfileIndex, 7);
  EXPECT_EQ(GetOutputFileExt(w.State().Profile), ".3gp");
  EXPECT_EQ(w.Panel2->lblRe->text(), QString::fromUtf8("输出视频分辨率：176*144 (11:9)"));
  EXPECT_EQ(w.State().OutputResolution, "176*144");

  // The list open, as the user sees it: each profile with its name and size.
  list->setCurrentIndex(1);
  w.cbxProfileChange(1);
  w.show();
  QCoreApplication::processEvents();
  list->showPopup();
  QCoreApplication::processEvents();
  QWidget* popup = list->view()->window();
  ASSERT_TRUE(popup->isVisible());
  QImage shot = w.grab().toImage();
  {
    QPainter p(&shot);
    p.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - w.mapToGlobal(QPoint(0, 0)), popup->grab());
  }
  EXPECT_TRUE(shot.save(Screenshots() + "quill_profile_list.png"));
  list->hidePopup();
}

TEST(QuillOutputWindow, OverridesAndTheirChecks) {
  Env env;
  const QString mine =
      "3gp||3gp&3gp@352*288&MPEG4&25&amr_nb&8+128*96|176*144|352*288&h263|MPEG4&10|15|25&amr_nb";
  {
    nv::IniFile ini(env.SettingsFile());
    ini.WriteString("options", "ProfileVersion", "100");
    ini.WriteString("options", "ProfileIndex", "7");
    ini.WriteString("Profile", "7", ScrambleProfile(mine));
    ini.WriteString("Profile", "3", ScrambleProfile("x||mp4&mp4@640*480&h264 -f null&25&aac"));
    ASSERT_TRUE(ini.Save());
  }
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.State().Profile, mine);
  EXPECT_EQ(w.Panel2->cbxProfile->currentIndex(), 7);
  EXPECT_EQ(w.State().OutputResolution, "352*288");
  // The bad override is refused with one message, and the table's value used.
  ASSERT_EQ(env.prompts.warnings.size(), 1);
  EXPECT_TRUE(env.prompts.warnings[0].contains("Settings.nvs"));
  EXPECT_EQ(w.PicPram.Cell(TPicPram::colProfile, 3), w.PicPram.Cell(TPicPram::colProfile2, 3));
  EXPECT_FALSE(w.PicPram.Cell(TPicPram::colProfile, 3).isEmpty());
}

TEST(QuillOutputWindow, ChangeButtonOpensTheParameterDialog) {
  Env env;
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  bool seen = false;
  QTimer::singleShot(0, &w, [&] {
    auto* dlg = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget());
    if (!dlg) return;
    seen = !dlg->btnCancel->isHidden();
    // The custom size only with its entry: a listed size is selected.
    EXPECT_EQ(dlg->cboFrameSize->currentText(), "1280*720(16:9)");
    EXPECT_FALSE(dlg->edtWidth->isVisible());
    dlg->cboFrameSize->setCurrentIndex(0);
    dlg->btnOK->click();
  });
  w.btnSettingsClick(w.Panel2->btnModifyFormat);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(w.State().Profile.contains("@320*240&")) << w.State().Profile.toStdString();
  EXPECT_EQ(w.State().OutputResolution, "320*240");
  EXPECT_EQ(w.Panel2->lblRe->text(), QString::fromUtf8("输出视频分辨率：320*240(4:3)"));
  QString stored;
  ASSERT_TRUE(UnscrambleProfile(nv::IniFile(env.SettingsFile()).ReadString("Profile", "0"), &stored));
  EXPECT_EQ(stored, w.State().Profile);
  EXPECT_TRUE(w.State().ProjectModified);
}

TEST(QuillOutputWindow, DialogScreenshots) {
  Env env;
  TfrmQuill w(env.Startup());
  w.SetPrompts(&env.prompts);
  TOutputSession session = w.OutputSession();
  {
    TfrmSettings dlg(session, true, &w);
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.grab().save(Screenshots() + "quill_output_parameters.png"));
  }
  {
    TfrmSettings dlg(session, false, &w);
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.grab().save(Screenshots() + "quill_output_parameters_reduced.png"));
  }
  TAlbumSettings album;
  album.Trailer.Enabled = true;
  session.Album = &album;
  session.MusicCount = 2;
  {
    TfrmSelect dlg(session, &w);
    FillDurations(dlg, 2);
    dlg.gbMusicFirst->show();
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.height(), 460);
    EXPECT_TRUE(dlg.grab().save(Screenshots() + "quill_output_choice.png"));
  }
  session.MusicCount = 0;
  TfrmSelect dlg(session, &w);
  FillDurations(dlg, 0);
  dlg.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg.height(), 286);
  EXPECT_TRUE(dlg.grab().save(Screenshots() + "quill_output_choice_no_music.png"));
}
