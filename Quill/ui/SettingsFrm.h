#pragma once
// The output parameter dialog: the user picks a profile and changes its
// current frame size (also a free custom size), codecs, frame rate and
// compression level. OK writes the edited profile into the working table
// and stores it as the profile's override; the default button brings back
// the table's value. Opened without a sender it is the reduced form that
// only asks for the profile, the size and the level.
#include <QDialog>

#include "Quill/ui/OutputSession.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

namespace quill {

// The 36 fixed frame sizes, "W*H(aspect)" joined by ",".
extern const char* const kFixedFrameSizes;
// The custom entry of the size list.
extern const char* const kCustomSizeItem;

class TfrmSettings : public QDialog {
  Q_OBJECT
 public:
  // withSender: opened by a button (full form); false: the reduced form.
  TfrmSettings(TOutputSession& session, bool withSender, QWidget* owner = nullptr);

  void SetParams(const QString& str);
  void GetLanguage();

  void cbxProfileChange(int index);
  void cboFrameSizeClick();
  void cboVEncoderChange();
  void edtWidthChange();
  void edtHeightChange();
  void btnOKClick();
  void btnDefualtClick();
  void btnCancelClick();

  // The size the user confirmed, as the list shows it (custom: "W*H(自)").
  QString SelectedSizeText() const;

  int Tag = 0;  // 1 after OK
  int CloseID = 0;
  QString LastStr;  // the offered lists of the profile, written back unchanged

  QComboBox* cbxProfile;
  QComboBox* cboFrameSize;
  QSpinBox *edtWidth, *edtHeight;
  QLabel* spSkinStdLabel1;
  QComboBox *cboVEncoder, *cboFrameRate, *cboAEncoder, *cmbVClass;
  QPushButton *btnOK, *btnCancel, *btnDefualt;
  QLabel *Label1, *Label2, *Label4, *Label5, *lblProfile, *lblLevel;
  QFrame* spSkinPanel1;
  QLabel* spSkinShadowLabel[5];
  QFrame* Panel1;

 protected:
  void done(int r) override;
  void showEvent(QShowEvent* e) override;

 private:
  void FormClose();
  void ShowCustomSize(bool on);
  void SetCustomSizeVisible(bool on);
  TOutputSession& s_;
  bool withSender_;
  bool activated_ = false;
};

}  // namespace quill
