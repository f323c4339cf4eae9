#pragma once
// The options dialog: after-done action, the two length policies, the output
// folder and the five switches.
#include <QDialog>
#include <functional>

#include "Quill/core/QuillSettings.h"
#include "Quill/core/QuillState.h"
#include "Quill/ui/QuillPrompts.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quill {

class TfrmOptions : public QDialog {
  Q_OBJECT
 public:
  TfrmOptions(TQuillSettings& settings, const QString& settingsFile, IQuillPrompts& prompts,
              QWidget* owner = nullptr);

  // Picks a folder starting at `start`; empty when cancelled. Replaceable.
  std::function<QString(const QString& start)> ChooseFolder;
  // Tells whether a folder lies on an optical disc. Replaceable.
  std::function<bool(const QString& folder)> IsOpticalDisc;

  void btnOKClick();
  void btnCancelClick();
  void edtOutputButtonClick();

  QLabel* lblAfterConvertedDone;
  QComboBox* cbAfterDone;
  QGroupBox* spSkinGroupBox1;
  QLabel* lblPicLengther;
  QComboBox* cbPicFirst;
  QLabel* lblMusicLonger;
  QComboBox* cbMusicFirst;
  QLabel* lblOutput;
  QLineEdit* edtOutput;
  QPushButton* btnOutput;
  QCheckBox* chkTensile;
  QCheckBox* chkSaveLoadList;
  QCheckBox* chkAutoAddLRC;
  QCheckBox* chbLRCBig2GB;
  QCheckBox* chbAutoUpdate;
  QCheckBox* chkAutoModifyTime;
  QPushButton* btnCancel;
  QPushButton* btnOK;

 signals:
  // The output folder changed (at once, even when the dialog is cancelled).
  void OutputFolderChanged(const QString& folder);
  // Confirmed: whether the update timer should run.
  void AutoUpdateChanged(bool on);

 private:
  void GetLanguage();
  TQuillSettings& settings_;
  QString file_;
  IQuillPrompts& prompts_;
};

}  // namespace quill
