#pragma once
// The profile editor: the eight values of an output profile chosen from the
// lists the profile carries (typed in for user profiles), applied to the
// focused item or to all items, kept as the profile's default, and the user
// profiles saved, renamed and deleted through the name dialog.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "converter/core/ProfileEdit.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zentor {

struct TOutFileSet;

// The small name dialog of Save as (Tag 0) and of a rename (Tag 1).
class TfrmUserDefined : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmUserDefined(QWidget* owner, bool rename);
  QLineEdit* edTitle = nullptr;
  QPushButton *btnOk = nullptr, *btnCancel = nullptr;
  QLabel* lblTitle = nullptr;
  // Asked with a valid name on OK; answers whether the dialog closes.
  std::function<bool(const QString& name)> Accept;
  // Told of a name the table cannot keep (separators, "=", brackets ...).
  std::function<void()> Refused;

 private:
  void btnOkClick();
};

class TfrmSettings : public QDialog {
  Q_OBJECT
 public:
  // grid: the profiles the main window shows (edited in place); store writes
  // the table; item: the focused item's settings, or null.
  TfrmSettings(TProfileTable& grid, TProfileStore& store, TOutFileSet* item, QWidget* owner);

  // Selects a category and a profile as the main window has them.
  void Select(int category, int profile);
  int Category() const;
  int Profile() const;
  bool Accepted() const { return accepted_; }

  // Tests answer the name dialog, the questions and the boxes here; unset,
  // they are shown.
  std::function<int(QDialog& dialog)> DialogHook;
  std::function<bool(const QString& text)> QuestionHook;
  std::function<void(const QString& text)> MessageHook;
  // The main window applies the profile string to all items (category, profile).
  std::function<void(const QString& profileStr, int category, int profile)> SettingsApplyToAll;

  QComboBox *cbxProfile1 = nullptr, *cbxProfile2 = nullptr;
  QComboBox *cmbResolution = nullptr, *cmbVEncoder = nullptr, *cmbFrameRate = nullptr, *cmbVBitRate = nullptr,
            *cmbSampleRate = nullptr, *cmbAEncoder = nullptr, *cmbChannel = nullptr, *cmbABitRate = nullptr;
  QGroupBox *gbVideo = nullptr, *gbAudio = nullptr;
  QPushButton *btnSaveAs = nullptr, *btnDefault = nullptr, *btnApplyToAll = nullptr, *btnOK = nullptr,
              *btnCancel = nullptr;
  QAction *pupmenuSaveas = nullptr, *pupmenuDelete = nullptr, *pupmenuModify = nullptr;
  QString CurUserDifinedCaption;

  // The boxes' values as the profile stores them ("" for Original).
  QStringList EditedValues() const;
  void GetProfileOptions(const QString& cell);
  // Composes the edited profile into grid cell (i, j) and the item; writes
  // the table when write. False with *error when the table was not written.
  bool SaveProfileOptions(int i, int j, bool write, QString* error);

  void btnOKClick();
  void btnDefaultClick();
  void btnApplytoAllClick();
  void pupmenuSaveasClick();
  void pupmenuModifyClick();
  void pupmenuDeleteClick();

 private:
  void UpdateLanguage();
  void UpdateEditShow();
  void cbxProfile1Change();
  void cbxProfile2Change();
  bool UserCategorySelected() const;
  // The checks of OK, Save as default and Apply to all: the failing box
  // gets the focus and the error box is shown.
  bool CheckValues();
  bool CheckResolution();
  void ShowError(const QString& text);
  bool Ask(const QString& text);
  int RunDialog(QDialog& d);
  void FillCategories();

  TProfileTable& grid_;
  TProfileStore& store_;
  TOutFileSet* item_ = nullptr;
  int nextProfile_ = 0;  // the profile the next category change selects
  bool userPick_ = false;  // the user chose in the combos: show the table's profile
  bool checking_ = false;
  bool accepted_ = false;
  QList<QLabel*> labels_;
};

}  // namespace zentor
