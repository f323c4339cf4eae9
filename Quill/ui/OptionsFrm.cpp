/*
 * Builds the options dialog with fixed geometry, fills its lists and texts in GetLanguage, and
 * then loads the controls from the shared settings. OK writes the choices to the settings file and
 * into the settings object before accepting. The output folder button instead checks, saves and
 * applies a new folder at once, whether the dialog later ends with OK or Cancel. Failures are
 * reported through the prompts object.
 */
#include "Quill/ui/OptionsFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Quill/core/Languages.h"
#include "platform/base/ini.h"
#include "platform/base/paths.h"
#include "platform/ui/filedialog.h"

namespace quill {

TfrmOptions::TfrmOptions(TQuillSettings& settings, const QString& settingsFile, IQuillPrompts& prompts,
                         QWidget* owner)
    : QDialog(owner), settings_(settings), file_(settingsFile), prompts_(prompts) {
  setFixedSize(533, 463);
  lblAfterConvertedDone = new QLabel(this);
  lblAfterConvertedDone->move(16, 18);
  cbAfterDone = new QComboBox(this);
  spSkinGroupBox1 = new QGroupBox(this);
  spSkinGroupBox1->setGeometry(14, 52, 504, 158);
  lblPicLengther = new QLabel(spSkinGroupBox1);
  lblPicLengther->setGeometry(14, 24, 475, 20);
  cbPicFirst = new QComboBox(spSkinGroupBox1);
  cbPicFirst->setGeometry(14, 46, 475, 24);
  lblMusicLonger = new QLabel(spSkinGroupBox1);
  lblMusicLonger->setGeometry(14, 88, 475, 20);
  cbMusicFirst = new QComboBox(spSkinGroupBox1);
  cbMusicFirst->setGeometry(14, 110, 475, 24);
  lblOutput = new QLabel(this);
  lblOutput->setGeometry(16, 222, 300, 20);
  edtOutput = new QLineEdit(this);
  edtOutput->setGeometry(14, 244, 473, 24);
  edtOutput->setReadOnly(true);
  btnOutput = new QPushButton(QStringLiteral("..."), this);
  btnOutput->setGeometry(489, 244, 28, 24);
  int y = 282;
  // Stacks the five switches 26 pixels apart, starting at y 282: 282, 308, 334, 360 and 386.
  auto box = [&](QCheckBox*& b) {
    b = new QCheckBox(this);
    b->setGeometry(16, y, 500, 22);
    y += 26;
  };
  box(chkTensile);
  box(chkSaveLoadList);
  box(chkAutoAddLRC);
  box(chbLRCBig2GB);
  box(chbAutoUpdate);
  chkAutoModifyTime = new QCheckBox(this);
  chkAutoModifyTime->hide();
  btnCancel = new QPushButton(this);
  btnCancel->setGeometry(443, 426, 75, 25);
  btnOK = new QPushButton(this);
  btnOK->setGeometry(360, 426, 75, 25);
  btnOK->setDefault(true);

  // Defaults for the two replaceable hooks, which edtOutputButtonClick calls.
  ChooseFolder = [this](const QString& start) {
    return nv::ui::ChooseFolder(this, lang::Optionsfrm_SelOutPutDir, start);
  };
  IsOpticalDisc = nv::OnOpticalDisc;

  // FormCreate
  GetLanguage();
  // The label is sized to its text so that the combo box can start 5 pixels to the right of it.
  lblAfterConvertedDone->adjustSize();
  cbAfterDone->setGeometry(lblAfterConvertedDone->x() + lblAfterConvertedDone->width() + 5, 14, 260, 24);
  setWindowTitle(QString::fromLatin1(kApplicationTitle) + " - " + lang::Optionsfrm_Caption);
  // Falls back to MyDOC when the stored output path is not an existing folder.
  edtOutput->setText(QFileInfo(settings_.OutputPath).isDir() ? settings_.OutputPath : settings_.MyDOC);
  cbAfterDone->setCurrentIndex(settings_.AfterDoneIndex);
  cbPicFirst->setCurrentIndex(settings_.PicFirstIndex);
  cbMusicFirst->setCurrentIndex(settings_.MusicFirstIndex);
  chkSaveLoadList->setChecked(settings_.AutoSaveLoadList);
  chkTensile->setChecked(settings_.EnlargeSmallPictures);
  chkAutoAddLRC->setChecked(settings_.AutoAddLRC);
  chbLRCBig2GB->setChecked(settings_.LRCBig2GB);
  chbAutoUpdate->setChecked(settings_.AutoUpdateChecked);

  connect(btnOK, &QPushButton::clicked, this, &TfrmOptions::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmOptions::btnCancelClick);
  connect(btnOutput, &QPushButton::clicked, this, &TfrmOptions::edtOutputButtonClick);
}

void TfrmOptions::GetLanguage() {
  lblAfterConvertedDone->setText(lang::Optionsfrm_AfterDone);
  cbAfterDone->addItems({lang::Optionsfrm_AfterDone0, lang::Optionsfrm_AfterDone1,
                         lang::Optionsfrm_AfterDone2, lang::Optionsfrm_AfterDone3,
                         lang::Optionsfrm_AfterDone4, lang::Optionsfrm_AfterDone5});
  spSkinGroupBox1->setTitle(lang::Optionsfrm_OutputMode);
  lblPicLengther->setText(lang::Optionsfrm_PicLengther);
  cbPicFirst->addItems(
      {lang::Optionsfrm_PicL0, lang::Optionsfrm_PicL1, lang::Optionsfrm_PicL2, lang::Optionsfrm_PicL3});
  lblMusicLonger->setText(lang::Optionsfrm_MusicLonger);
  cbMusicFirst->addItems(
      {lang::Optionsfrm_MusicLonger0, lang::Optionsfrm_MusicLonger1, lang::Optionsfrm_MusicLonger2});
  lblOutput->setText(lang::Optionsfrm_Output);
  chkTensile->setText(lang::Optionsfrm_Tensile0);
  chkSaveLoadList->setText(lang::Optionsfrm_SaveLoadList);
  chkAutoAddLRC->setText(lang::Optionsfrm_AutoAddLRC);
  chbLRCBig2GB->setText(lang::fxConvertLyricsBig2GB);
  chbAutoUpdate->setText(lang::Optionsfrm_AutoDetect);
  btnCancel->setText(lang::Main_Cancel);
  btnOK->setText(lang::Main_OK);
}

void TfrmOptions::btnOKClick() {
  nv::IniFile ini;
  // If loading fails, nothing is saved: the check below reports the error without calling Save.
  const bool loaded = ini.Load(file_);
  const QString o = QString::fromLatin1(kOptionsSection);
  const int afterDone = cbAfterDone->currentIndex();
  // Shut down, hibernate and stand by last only for this run.
  if (afterDone < 3) ini.WriteInteger(o, "AfterDone", afterDone);
  ini.WriteInteger(o, "PicFirst", cbPicFirst->currentIndex());
  ini.WriteInteger(o, "MusicFirst", cbMusicFirst->currentIndex());
  ini.WriteBool(o, "AutoUpdate", chbAutoUpdate->isChecked());
  // Stored either way, so that unticking it sticks.
  ini.WriteBool(o, "AutoSaveLoadList", chkSaveLoadList->isChecked());
  // The switch is stored as a code, 100 when ticked and 101 when not, both in the file and in
  // TensileID.
  const int tensile = chkTensile->isChecked() ? 100 : 101;
  ini.WriteInteger(o, "TensileID", tensile);
  ini.WriteBool(o, "AutoAddLRC", chkAutoAddLRC->isChecked());
  ini.WriteBool(o, "LRCBig2GB", chbLRCBig2GB->isChecked());
  // The settings object below is updated and the dialog is accepted even when the file could not
  // be written.
  if (!loaded || !ini.Save()) prompts_.Error(lang::Dialog_FileError);

  settings_.AfterDoneIndex = afterDone;
  settings_.PicFirstIndex = cbPicFirst->currentIndex();
  settings_.MusicFirstIndex = cbMusicFirst->currentIndex();
  settings_.AutoUpdateChecked = chbAutoUpdate->isChecked();
  // Emitted before the remaining fields are assigned, so a slot sees only the first four new
  // values.
  emit AutoUpdateChanged(settings_.AutoUpdateChecked);
  // The output folder is not written to the file here; edtOutputButtonClick has already stored it
  // under OPP.
  settings_.OutputPath = edtOutput->text();
  settings_.TensileID = tensile;
  settings_.EnlargeSmallPictures = chkTensile->isChecked();
  settings_.AutoSaveLoadList = chkSaveLoadList->isChecked();
  settings_.AutoAddLRC = chkAutoAddLRC->isChecked();
  settings_.LRCBig2GB = chbLRCBig2GB->isChecked();
  accept();
}

void TfrmOptions::btnCancelClick() { reject(); }

void TfrmOptions::edtOutputButtonClick() {
  // The folder dialog starts in the current folder, given with a trailing delimiter.
  const QString chosen = ChooseFolder(nv::IncludeTrailingPathDelimiter(edtOutput->text()));
  if (chosen.isEmpty()) return;
  // From here on, the chosen path keeps a trailing delimiter in the check, the edit, the signal
  // and the saved value.
  const QString folder = nv::IncludeTrailingPathDelimiter(chosen);
  if (!QFileInfo(folder).isDir()) {
    prompts_.Error(lang::Optionsfrm_ReSelect);
    return;
  }
  if (IsOpticalDisc(folder)) {
    prompts_.Error(lang::Optionsfrm_SelCDROM);
    return;
  }
  // The new folder is applied at once: the edit, the signal, the file and the settings all change
  // before OK or Cancel.
  edtOutput->setText(folder);
  emit OutputFolderChanged(folder);
  QString error;
  if (!SaveOption(file_, "OPP", folder, &error))
    prompts_.Error(lang::Dialog_FileError + QStringLiteral("\n") + error);
  settings_.OutputPath = folder;
}

}  // namespace quill
