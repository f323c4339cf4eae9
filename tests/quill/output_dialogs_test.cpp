// The output parameter dialog and the output choice dialog over a session
// made of plain state, settings, a working table and a profile list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "Quill/core/Languages.h"
#include "Quill/lists/AlbumSettings.h"
#include "Quill/profiles/ProfileString.h"
#include "Quill/profiles/ProfileTable.h"
#include "Quill/ui/SelectFrm.h"
#include "Quill/ui/SettingsFrm.h"
#include "platform/base/ini.h"
#include "quill_test_util.h"

using namespace quill;

namespace {

// clang-format off
const char* const kRows[] = {
    "MP4||mp4&mp4@1280*720&MPEG4&25&AAC&3+&MPEG4|H264&&AAC|MP3",
    "HD||mp4&mp4@1280*720&H264&25&AAC+1280*720|1920*1080&H264|H265&25|29.97&AAC",
    "ipad||ipod&mp4@1024*768&H264&25&AAC&3+640*480|1024*768&H264|MPEG4&25|30&AAC",
    "3gp||3gp&3gp@176*144&h263&15&amr_nb&3+128*96|176*144&h263&10|15&amr_nb",
};
// clang-format on

struct Session {
  // Its path names the settings file and is both the documents folder and the output folder, so
  // the naming and folder tests create and remove files here.
  QTemporaryDir dir;
  TQuillState state;
  TQuillSettings settings;
  TPicPram pram;
  QComboBox main;
  bool selected = false;
  quilltest::FakePrompts prompts;
  TAlbumSettings album;
  QStringList saved;  // "key=value" of section "options"
  // Declared after state, settings and pram because members are built in declaration order, so the
  // session binds to objects that already exist.
  TOutputSession s{state, settings, pram};

  // row picks the starting profile; music becomes MusicCount, which ResultCodes varies to give the
  // dialog music or none.
  explicit Session(int row = 0, int music = 1) {
    LoadLanguage(QString());  // the English defaults
    state.SettingsFileName = dir.filePath("Settings.nvs");
    settings.MyDOC = dir.path() + "/";
    settings.OutputPath = dir.path() + "/";
    // Fills 15 rows, the first four from kRows and the rest empty; both columns get the same text,
    // and the tests rely on colProfile taking edits while colProfile2 keeps the row as first
    // given.
    for (int i = 0; i < 15; ++i) {
      const QString p = i < 4 ? QString::fromUtf8(kRows[i]) : QString();
      pram.SetCell(TPicPram::colProfile, i, p);
      pram.SetCell(TPicPram::colProfile2, i, p);
      main.addItem(ProfileTitle(p));
    }
    // Only the four filled rows are counted, though the main combo holds 15 titles.
    state.ProfileCount = 4;
    Choose(row);
    s.MainProfiles = &main;
    s.hasSelectedResolution = &selected;
    s.Prompts = &prompts;
    s.Album = &album;
    s.MusicCount = music;
    // Records each persisted option as "key=value" instead of writing it, so tests can assert
    // exactly what OK or a folder choice saved.
    s.SaveOption = [this](const QString& k, const QString& v) { saved << k + "=" + v; };
  }
  // Keeps the three views of the current profile in step: the settings index, the main combo's
  // selection and the profile text in state.
  void Choose(int row) {
    settings.ProfileIndex = row;
    main.setCurrentIndex(row);
    state.Profile = pram.Cell(TPicPram::colProfile, row);
  }
  // Returns the stored override text as written; tests pass it through UnscrambleProfile before
  // comparing.
  QString StoredOverride(int row) const {
    return nv::IniFile(state.SettingsFileName).ReadString("Profile", QString::number(row));
  }
};

// The texts of a combo box in item order.
QStringList Items(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- parameters

TEST(QuillSettingsDialog, FixedSizesAndTheProfileValues) {
  // Row 0 has nothing between '+' and the next '&' and an empty rate list, so the dialog offers
  // its built-in 37 sizes and six rates; its stored 1280*720 matches the built-in
  // "1280*720(16:9)".
  Session t;
  TfrmSettings dlg(t.s, true);
  const QStringList sizes = Items(dlg.cboFrameSize);
  ASSERT_EQ(sizes.size(), 37);
  EXPECT_EQ(sizes.first(), "320*240(4:3)");
  EXPECT_EQ(sizes[1], "320*214(3:2)");
  EXPECT_EQ(sizes[25], "1280*852(3:2)");
  EXPECT_EQ(sizes[31], "1600*1066(3:2)");
  EXPECT_EQ(sizes[35], "1920*1080(16:9)");
  EXPECT_EQ(sizes.last(), QString::fromUtf8(kCustomSizeItem));
  EXPECT_EQ(dlg.cboFrameSize->currentText(), "1280*720(16:9)");
  EXPECT_EQ(Items(dlg.cboVEncoder), QStringList({"MPEG4", "H264"}));
  EXPECT_EQ(dlg.cboVEncoder->currentText(), "MPEG4");
  EXPECT_EQ(Items(dlg.cboFrameRate), QStringList({"10", "15", "20", "25", "29.97", "30"}));  // built-in
  EXPECT_EQ(dlg.cboFrameRate->currentText(), "25");
  EXPECT_EQ(dlg.cboAEncoder->currentText(), "AAC");
  // Level 3 in row 0 selects index 1; from the tests below, index 0 writes level 0 and index 3
  // writes level 8.
  EXPECT_EQ(dlg.cmbVClass->currentIndex(), 1);
  // LastStr is the part of the profile after its '+': here "&MPEG4|H264&&AAC|MP3".
  EXPECT_EQ(dlg.LastStr, "&MPEG4|H264&&AAC|MP3");

  // A profile with its own sizes: "W*H (aspect)"; a size not offered selects the last.
  dlg.SetParams(QString::fromUtf8(kRows[1]));
  // Row 1 lists its own sizes, shown as "W*H (aspect)" with a space, unlike the built-in entries.
  EXPECT_EQ(Items(dlg.cboFrameSize), QStringList({"1280*720 (16:9)", "1920*1080 (16:9)"}));
  EXPECT_EQ(dlg.cboFrameSize->currentIndex(), 0);
  EXPECT_EQ(dlg.cmbVClass->currentIndex(), 0);  // no level: the first
  dlg.SetParams("X||mp4&mp4@800*600&H264&25&AAC&7+1280*720|1920*1080&H264&25&AAC");
  // 800*600 is not among 1280*720 and 1920*1080, so the last entry, index 1, is selected.
  EXPECT_EQ(dlg.cboFrameSize->currentIndex(), 1);
  EXPECT_EQ(dlg.cmbVClass->currentIndex(), 0);  // level 7 leaves the list as it was
}

TEST(QuillSettingsDialog, OkWritesTheProfileAndItsOverride) {
  Session t(1);
  TfrmSettings dlg(t.s, true);
  t.settings.CustomWidth = 1000;
  t.settings.CustomHeight = 500;
  // Row 1 has its own size list, so the last entry is 1920*1080; the custom size set above is
  // still saved on OK but not used.
  dlg.cboFrameSize->setCurrentIndex(dlg.cboFrameSize->count() - 1);  // no custom entry here: 1920*1080
  dlg.cboVEncoder->setCurrentIndex(1);
  dlg.cboFrameRate->setCurrentIndex(1);
  dlg.cmbVClass->setCurrentIndex(3);
  dlg.btnOKClick();
  // Traced: size 1920*1080, codec index 1 gives H265, rate index 1 gives 29.97, level index 3
  // gives 8; the part after '+' is kept as it was.
  const QString expected = "HD||mp4&mp4@1920*1080&H265&29.97&AAC&8+1280*720|1920*1080&H264|H265&25|29.97&AAC";
  EXPECT_EQ(dlg.Tag, 1);
  EXPECT_EQ(t.state.Profile, expected);
  EXPECT_EQ(t.pram.Cell(TPicPram::colProfile, 1), expected);
  // The second column keeps the row as given, so the dialog's default button has it to go back to.
  EXPECT_EQ(t.pram.Cell(TPicPram::colProfile2, 1), QString::fromUtf8(kRows[1]));
  QString stored;
  ASSERT_TRUE(UnscrambleProfile(t.StoredOverride(1), &stored));
  EXPECT_EQ(stored, expected);
  EXPECT_TRUE(t.state.ProjectModified);
  EXPECT_TRUE(t.selected);
  EXPECT_EQ(t.saved, QStringList({"CustomWidth=1000", "CustomHeight=500"}));

  // The custom entry: the spin edits show the stored size, OK writes W*H.
  Session c(0);
  TfrmSettings custom(c.s, true);
  c.settings.CustomWidth = 1000;
  c.settings.CustomHeight = 600;
  custom.cboFrameSize->setCurrentIndex(custom.cboFrameSize->count() - 1);
  // Called directly after the index change so the dialog reacts to the size choice and shows the
  // spin edits.
  custom.cboFrameSizeClick();
  EXPECT_FALSE(custom.edtWidth->isHidden());
  EXPECT_EQ(custom.edtWidth->value(), 1000);
  custom.edtHeight->setValue(720);
  // The spin edit writes through to the settings at once, before OK.
  EXPECT_EQ(c.settings.CustomHeight, 720);
  custom.cmbVClass->setCurrentIndex(0);
  custom.btnOKClick();
  EXPECT_EQ(c.state.Profile, "MP4||mp4&mp4@1000*720&MPEG4&25&AAC&0+&MPEG4|H264&&AAC|MP3");
  // A custom size is marked with the "(自)" suffix instead of an aspect ratio.
  EXPECT_EQ(custom.SelectedSizeText(), QStringLiteral("1000*720(自)"));
  custom.cboFrameSize->setCurrentIndex(0);
  custom.cboFrameSizeClick();
  EXPECT_TRUE(custom.edtWidth->isHidden());
}

TEST(QuillSettingsDialog, ChoicesWithoutASelectionKeepTheStoredValues) {
  Session t;
  // The stored codec and rate are not among the offered ones.
  t.state.Profile = "MP4||mp4&mp4@640*480&libxvid&12&AAC&3+&MPEG4|H264&25|30&MP3";
  TfrmSettings dlg(t.s, true);
  EXPECT_EQ(dlg.cboVEncoder->currentIndex(), -1);
  EXPECT_EQ(dlg.cboFrameRate->currentIndex(), -1);
  EXPECT_EQ(dlg.cboAEncoder->currentIndex(), -1);
  dlg.btnOKClick();
  // With no selection in a combo, OK writes back the stored value, leaving the profile text
  // unchanged.
  EXPECT_EQ(t.state.Profile, "MP4||mp4&mp4@640*480&libxvid&12&AAC&3+&MPEG4|H264&25|30&MP3");
}

TEST(QuillSettingsDialog, DefaultThenCancelTouchesOnlyTheWorkingTable) {
  Session t;
  const QString mine = "MP4||mp4&mp4@640*480&H264&30&MP3&8+&MPEG4|H264&&AAC|MP3";
  t.pram.SetCell(TPicPram::colProfile, 0, mine);
  t.state.Profile = mine;
  // The override in the settings file must survive the cancel below.
  ASSERT_TRUE(SaveProfileOverride(t.state.SettingsFileName, 0, mine));
  const QString before = t.StoredOverride(0);
  TfrmSettings dlg(t.s, true);
  EXPECT_EQ(dlg.cboFrameSize->currentText(), "640*480(4:3)");
  // Default reloads the fields from the untouched second column, here kRows[0] with 1280*720.
  dlg.btnDefualtClick();
  EXPECT_EQ(dlg.cboFrameSize->currentText(), "1280*720(16:9)");
  dlg.btnCancelClick();
  EXPECT_EQ(dlg.Tag, 0);
  // Cancel leaves the defaulted row in state and in the working table but does not write the
  // settings file.
  EXPECT_EQ(t.state.Profile, QString::fromUtf8(kRows[0]));
  EXPECT_EQ(t.pram.Cell(TPicPram::colProfile, 0), QString::fromUtf8(kRows[0]));
  EXPECT_EQ(t.StoredOverride(0), before);
}

TEST(QuillSettingsDialog, ProfileChoiceAndTheDeviceCodecRule) {
  Session t;
  TfrmSettings dlg(t.s, true);
  dlg.cbxProfile->setCurrentIndex(2);
  // Called directly so the profile change also reaches the main combo, settings.ProfileIndex and
  // state.Profile.
  dlg.cbxProfileChange(2);
  EXPECT_EQ(t.main.currentIndex(), 2);
  EXPECT_EQ(t.settings.ProfileIndex, 2);
  EXPECT_EQ(t.state.Profile, QString::fromUtf8(kRows[2]));
  EXPECT_EQ(dlg.cboFrameSize->currentText(), "1024*768 (4:3)");
  // Rows 2 to 6 with the second codec: the first size, and no other.
  dlg.cboVEncoder->setCurrentIndex(1);
  // For row 2 the second codec forces the first size and disables the size choice; row 1 below
  // keeps it enabled.
  dlg.cboVEncoderChange();
  EXPECT_EQ(dlg.cboFrameSize->currentIndex(), 0);
  EXPECT_FALSE(dlg.cboFrameSize->isEnabled());
  dlg.cbxProfile->setCurrentIndex(1);
  dlg.cbxProfileChange(1);
  dlg.cboVEncoder->setCurrentIndex(1);
  dlg.cboVEncoderChange();
  EXPECT_TRUE(dlg.cboFrameSize->isEnabled());
}

TEST(QuillSettingsDialog, ReducedFormWithoutSender) {
  Session t;
  // Without a sender the dialog counts as a size already chosen as soon as it is built, and offers
  // only the profile, size and level.
  TfrmSettings dlg(t.s, false);
  EXPECT_TRUE(t.selected);
  EXPECT_TRUE(dlg.btnCancel->isHidden());
  EXPECT_TRUE(dlg.btnDefualt->isHidden());
  for (QWidget* w : std::initializer_list<QWidget*>{dlg.cboVEncoder, dlg.cboAEncoder, dlg.cboFrameRate})
    EXPECT_TRUE(w->isHidden());
  EXPECT_FALSE(dlg.cboFrameSize->isHidden());
  // The reduced form has no close button, so it can only be left through OK.
  EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(dlg.windowTitle(), lang::fxChooseFormat);
}

// The custom fields show only with the custom entry, in both forms, and
// hold the size the entry stands for: the kept custom size when it is
// chosen, the profile's own when that is not on the list. OK takes what
// they show.
TEST(QuillSettingsDialog, CustomFieldsShowOnlyWithTheirEntryAndHoldTheChosenSize) {
  for (const bool withSender : {true, false}) {
    SCOPED_TRACE(withSender ? "opened by a button" : "first choice");
    {
      Session t;
      TfrmSettings dlg(t.s, withSender);
      EXPECT_EQ(dlg.cboFrameSize->currentText(), "1280*720(16:9)");
      EXPECT_FALSE(dlg.edtWidth->isVisibleTo(&dlg));
      EXPECT_FALSE(dlg.spSkinStdLabel1->isVisibleTo(&dlg));
      // End selects the last entry, the custom one; its fields then show the settings' custom
      // size, 1280*852 here since Session sets none.
      QTest::keyClick(dlg.cboFrameSize, Qt::Key_End);  // "自定义..."
      EXPECT_TRUE(dlg.edtWidth->isVisibleTo(&dlg));
      EXPECT_EQ(dlg.edtWidth->value(), 1280);
      EXPECT_EQ(dlg.edtHeight->value(), 852);
      QTest::keyClick(dlg.cboFrameSize, Qt::Key_Home);
      EXPECT_FALSE(dlg.edtWidth->isVisibleTo(&dlg));
    }
    {
      // A profile of its own sizes offers no custom entry.
      Session t(1);
      TfrmSettings dlg(t.s, withSender);
      EXPECT_FALSE(dlg.edtWidth->isVisibleTo(&dlg));
    }
    {
      // The profile holds a size that is not on the list.
      Session t;
      t.state.Profile = "MP4||mp4&mp4@1000*600&MPEG4&25&AAC&3+&MPEG4|H264&&AAC|MP3";
      TfrmSettings dlg(t.s, withSender);
      EXPECT_EQ(dlg.cboFrameSize->currentText(), QString::fromUtf8(kCustomSizeItem));
      EXPECT_TRUE(dlg.edtWidth->isVisibleTo(&dlg));
      EXPECT_EQ(dlg.edtWidth->value(), 1000);
      EXPECT_EQ(dlg.edtHeight->value(), 600);
      // The profile's own size is shown in the fields but copied into the settings only by OK.
      EXPECT_EQ(t.settings.CustomWidth, 1280);  // kept only by OK
      dlg.btnOKClick();
      EXPECT_TRUE(t.state.Profile.contains("@1000*600&")) << t.state.Profile.toStdString();
      EXPECT_EQ(t.settings.CustomWidth, 1000);
      EXPECT_EQ(t.settings.CustomHeight, 600);
      EXPECT_EQ(t.saved, QStringList({"CustomWidth=1000", "CustomHeight=600"}));
      EXPECT_EQ(dlg.SelectedSizeText(), QString::fromUtf8("1000*600(自)"));
    }
  }
}

// ---------------------------------------------------------------- choice

TEST(QuillSelectDialog, IllegalCharacters) {
  // Each of these nine characters is refused; the empty name below is not flagged.
  for (const char* bad : {"a/b", "a\\b", "a|b", "a<b", "a>b", "a?b", "a:b", "a*b", "a\"b"})
    EXPECT_TRUE(HasIllegalFileNameChar(QString::fromUtf8(bad))) << bad;
  for (const char* good : {"My Video Album", "旅行 2024", "a.b-c_(1)", ""})
    EXPECT_FALSE(HasIllegalFileNameChar(QString::fromUtf8(good))) << good;
}

TEST(QuillSelectDialog, ProposedNames) {
  Session t;
  t.state.DocumentFileName = "/home/me/Trip.pad";
  const QString folder = t.dir.path() + "/";
  TfrmSelect dlg(t.s);
  // With a document open, the proposal is its base name plus the given extension.
  EXPECT_EQ(dlg.GetOutputFile(".mp4"), "Trip.mp4");
  EXPECT_EQ(dlg.edtOutputFile->text(), "Trip.mp4");
  for (const char* taken : {"Trip.mp4", "My Video Album1.mp4"}) {
    QFile f(folder + QString::fromUtf8(taken));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Traced: Trip.mp4 and My Video Album1.mp4 exist in the output folder, so the proposal moves to
  // the default name and the next free number, 2.
  EXPECT_EQ(dlg.GetOutputFile(".mp4"), "My Video Album2.mp4");
  // Taken names are checked per extension: Trip.avi is still free.
  EXPECT_EQ(dlg.GetOutputFile(".avi"), "Trip.avi");
  t.state.DocumentFileName.clear();
  EXPECT_EQ(ProposeOutputFile(folder, QString(), "My Video Album", ".mp4"), "My Video Album.mp4");
}

TEST(QuillSelectDialog, LeavingTheNameField) {
  Session t;
  TfrmSelect dlg(t.s);
  t.state.OutputFileName = "Earlier.mp4";
  QFile taken(t.dir.filePath("Taken.mp4"));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  struct Case {
    const char* typed;
    QWidget* next;
    const char* after;
    int warnings;
  };
  // Each case types a name, moves focus to next, and expects the resulting text and the number of
  // warnings.
  const Case cases[] = {
      {"Holiday", dlg.btnOK, "Holiday.mp4", 0},
      {"a:b", dlg.btnOK, "Earlier.mp4", 1},  // illegal: the previous name comes back
      {"", dlg.btnOK, "My Video Album.mp4", 0},  // empty: a fresh proposal
      {"Taken", dlg.btnOK, "Taken", 1},  // exists: the text stays for correcting
      {"Taken", dlg.btnCancel, "My Video Album.mp4", 0},  // leaving for Cancel does not warn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    t.prompts.warnings.clear();
    dlg.edtOutputFile->setText(QString::fromUtf8(c.typed));
    // Gets the widget focus is moving to; leaving for Cancel skips the checks and puts a fresh
    // proposal in.
    dlg.edtOutputFileExit(c.next);
    EXPECT_EQ(dlg.edtOutputFile->text(), c.after);
    EXPECT_EQ(t.prompts.warnings.size(), c.warnings);
  }
  EXPECT_TRUE(t.prompts.warnings.isEmpty());
  t.prompts.warnings.clear();

  // Entering removes the extension; Enter runs the same check as leaving.
  dlg.show();
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  dlg.Button1->setFocus();
  dlg.edtOutputFile->setText("Taken.mp4");
  dlg.edtOutputFile->setFocus();
  EXPECT_EQ(dlg.edtOutputFile->text(), "Taken");
  QTest::keyClick(dlg.edtOutputFile, Qt::Key_Return);
  ASSERT_EQ(t.prompts.warnings.size(), 1);
  EXPECT_TRUE(t.prompts.warnings[0].contains("Taken.mp4"));
  dlg.edtOutputFile->setText("Fresh");
  QTest::keyClick(dlg.edtOutputFile, Qt::Key_Return);
  // Enter adds the extension to an accepted name but does not close the dialog, so Tag stays 0.
  EXPECT_EQ(dlg.edtOutputFile->text(), "Fresh.mp4");
  EXPECT_EQ(dlg.Tag, 0);
}

TEST(QuillSelectDialog, ResultCodes) {
  struct Case {
    int music;
    int shown;  // 1 pictures longer, 2 music longer, 0 none
    int checked;  // radio button, 0: none
    int tag;
  };
  // Traced: with the picture group shown the checked button is the code; with the music group
  // shown and none checked the code is 8; with no music and no group the code is 6.
  const Case cases[] = {{2, 1, 3, 3}, {2, 1, 1, 1}, {2, 2, 6, 6}, {2, 2, 0, 8}, {0, 0, 0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Session t(0, c.music);
    t.settings.MusicFirstIndex = 1;
    TfrmSelect dlg(t.s);
    EXPECT_FALSE(t.state.NoModalWindow);
    // With MusicFirstIndex 1 the dialog starts with button 6 checked.
    EXPECT_TRUE(dlg.RadioButton[6]->isChecked());
    dlg.gbPicFirst->setVisible(c.shown == 1);
    dlg.gbMusicFirst->setVisible(c.shown == 2);
    if (c.checked) {
      dlg.RadioButton[c.checked]->setChecked(true);
    } else if (c.shown == 2) {
      for (int i = 5; i <= 7; ++i)
        dlg.RadioButton[i]->setAutoExclusive(false), dlg.RadioButton[i]->setChecked(false);
    }
    dlg.btnOkClick();
    EXPECT_EQ(dlg.Tag, c.tag);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // OK also sets the output file name and saves the profile index along with the result code.
    EXPECT_TRUE(t.state.NoModalWindow);
    EXPECT_EQ(t.state.OutputFileName, "My Video Album.mp4");
    EXPECT_TRUE(t.saved.contains("ProfileIndex=0"));
  }
  Session t;
  TfrmSelect dlg(t.s);
  dlg.btnCancelClick();
  EXPECT_EQ(dlg.Tag, 0);
}

TEST(QuillSelectDialog, OkRefusesAFolderThatIsGone) {
  Session t;
  QDir(t.dir.path()).mkdir("out");
  t.settings.OutputPath = t.dir.filePath("out") + "/";
  TfrmSelect dlg(t.s);
  EXPECT_EQ(dlg.OutputFolder(), t.settings.OutputPath);
  // The folder is removed after the dialog took it, so only the check in OK sees it missing.
  QDir(t.dir.filePath("out")).removeRecursively();
  dlg.btnOkClick();
  EXPECT_EQ(dlg.Tag, 0);
  ASSERT_EQ(t.prompts.warnings.size(), 1);
  EXPECT_TRUE(t.prompts.warnings[0].contains(t.settings.OutputPath));
  // A folder that is missing from the start falls back to the documents default.
  t.settings.OutputPath = t.dir.filePath("none") + "/";
  // A folder missing when the dialog is built is replaced by the documents folder.
  TfrmSelect second(t.s);
  EXPECT_EQ(second.OutputFolder(), t.settings.MyDOC);
}

TEST(QuillSelectDialog, AlbumExtrasAndTheirBoxes) {
  Session t;
  t.album.Trailer.Enabled = true;
  t.album.LogoImages = "pic.png|%|1";
  QList<int> pages;
  // Each extras call records its page and changes one setting, standing for what the user did on
  // that page.
  t.s.ShowAlbumExtras = [&](int page) {
    pages << page;
    t.album.BGEnabled = true;  // what the user changed there
  };
  TfrmSelect dlg(t.s);
  dlg.FormShow();
  EXPECT_FALSE(dlg.chkAddHeader->isChecked());
  EXPECT_TRUE(dlg.chkAddTrailer->isChecked());
  // LogoImages holding a picture entry checks the logo box.
  EXPECT_TRUE(dlg.chbAddLogo->isChecked());  // only a picture watermark is drawn
  EXPECT_FALSE(dlg.chbAddBG->isChecked());
  dlg.chkAddVedioFrame->click();
  dlg.btnMore->click();
  // The frame box opens page 2 and the More button page -1.
  EXPECT_EQ(pages, QList<int>({2, -1}));
  // After each extras call the boxes are reloaded from the album settings, so the click does not
  // stick while BGEnabled now shows.
  EXPECT_FALSE(dlg.chkAddVedioFrame->isChecked());  // the box shows the setting, not the click
  EXPECT_TRUE(dlg.chbAddBG->isChecked());
}

TEST(QuillSelectDialog, ProfileChoiceAndOutputFolder) {
  Session t;
  int sizes = 0;
  t.s.UpdateOutputSize = [&] { ++sizes; };
  TfrmSelect dlg(t.s);
  dlg.cbxProfile->setCurrentIndex(3);
  dlg.cbxProfileChange(3);
  EXPECT_EQ(t.main.currentIndex(), 3);
  EXPECT_EQ(t.state.Profile, QString::fromUtf8(kRows[3]));
  // The proposed name follows the new profile's extension, .3gp for row 3.
  EXPECT_EQ(dlg.edtOutputFile->text(), "My Video Album.3gp");
  EXPECT_EQ(sizes, 1);

  QDir(t.dir.path()).mkdir("videos");
  QString offered = t.dir.filePath("videos");
  // Both hooks are replaced so no folder dialog opens and no disc check runs.
  dlg.ChooseFolder = [&](const QString&) { return offered; };
  dlg.IsOpticalDisc = [](const QString&) { return false; };
  dlg.edtOutputButtonClick();
  EXPECT_EQ(t.settings.OutputPath, offered + "/");
  // The chosen folder gets a trailing slash and is saved under the key OPP.
  EXPECT_TRUE(t.saved.contains("OPP=" + offered + "/"));
  offered = t.dir.filePath("missing");
  dlg.edtOutputButtonClick();
  EXPECT_EQ(t.settings.OutputPath, t.dir.filePath("videos") + "/");
  // A folder that does not exist is refused with one warning and the earlier path kept.
  EXPECT_EQ(t.prompts.warnings, QStringList({lang::Optionsfrm_ReSelect}));
}
