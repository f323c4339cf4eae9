#pragma once
// The output choice dialog shown when the user starts making the video: the
// input durations, how pictures and music are fitted to each other when
// their lengths differ (the output mode), the album extras, and the output
// file name. Its Tag becomes the making run's OutputMode:
//   0 cancelled; 1-4 pictures longer (loop the music, stop with the music,
//   shorten the pictures, do nothing); 5-7 music longer or no music (stop
//   after the pictures, loop the pictures, lengthen the pictures); 8 none of
//   the group's buttons was selected.
// Names are checked against the one folder the run writes to.
#include <QDialog>
#include <functional>

#include "Quill/ui/OutputSession.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quill {

// True when the name holds / \ | < > ? : * or a double quote.
bool HasIllegalFileNameChar(const QString& name);

// A free output file name in `folder` (with a trailing "/"): the document's
// base name (or `defaultBase` without a document) + ext, else defaultBase +
// 1, 2, ... + ext.
QString ProposeOutputFile(const QString& folder, const QString& documentFileName, const QString& defaultBase,
                          const QString& ext);

class TfrmSelect : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelect(TOutputSession& session, QWidget* owner = nullptr);
  ~TfrmSelect() override;

  QString GetOutputFile(const QString& ext) const;
  void GetLanguage();
  // The folder the run writes to: the output folder, or the documents
  // default when that folder no longer exists.
  QString OutputFolder() const;

  void FormShow();
  void edtOutputFileEnter();
  // Runs the name check; `next` is the control taking the focus.
  void edtOutputFileExit(QWidget* next);
  void btnOkClick();
  void btnCancelClick();
  void cbxProfileChange(int index);
  void btnSettingsClick();
  void edtOutputButtonClick();
  void btnOpenClick();
  // A check box or "more": the album extras dialog on that page.
  void OpenAlbumExtras(int page);

  // Picks a folder starting at `start`; empty when cancelled. Replaceable.
  std::function<QString(const QString& start)> ChooseFolder;
  // Tells whether a folder lies on an optical disc. Replaceable.
  std::function<bool(const QString& folder)> IsOpticalDisc;
  // Shows a folder in the file manager. Replaceable.
  std::function<void(const QString& folder)> OpenFolder;

  int Tag = 0;
  bool Creating = false;

  QLabel *lblImageTotal, *lblMusicTotal, *lblImageMusic;
  QLabel *spPngImageView1, *spPngImageView2, *spPngImageView3;
  QGroupBox *gbPicFirst, *gbMusicFirst;
  QRadioButton* RadioButton[8];  // 1..7 used, as the mode numbers
  QGroupBox* gbVideoSettings;
  QCheckBox *chkAddHeader, *chkAddTrailer, *chkAddVedioFrame, *chbAddBG, *chbAddLogo;
  QPushButton* btnMore;
  QComboBox* cbxProfile;
  QPushButton* btnSettings;
  QLabel* lblFormats;
  QGroupBox* gbOutputFile;
  QLineEdit* edtOutputFile;
  QLabel* lblFileName;
  QLineEdit* edtOutput;
  QPushButton* btnOutputBrowse;
  QPushButton* btnOpen;
  QLabel* lblOutputForder;
  QPushButton *btnOK, *btnCancel, *btnPreview, *Button1;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void done(int r) override;

 private:
  QString Ext() const;
  // The name in the edit is usable: no illegal character and no existing file.
  bool CheckName(const QString& name);
  TOutputSession& s_;
  bool checking_ = false;  // a name check is showing its message
};

}  // namespace quill
