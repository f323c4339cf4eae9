#pragma once
// The small modal windows Quillet's settings helpers open: the hint box that
// can be silenced, the choice dialog with a remembered answer, the About
// picture, and the message boxes with the application title.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <functional>

#include "Quill/core/QuillSettings.h"
#include "Quill/core/QuillState.h"
#include "Quill/ui/QuillPrompts.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace nv::ui {
class PngImageList;
class PngImageView;
}  // namespace nv::ui

namespace nv {
class TPicShow;
}

class QMessageBox;

namespace quill {

class TfrmHint : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHint(QWidget* owner = nullptr);
  QPlainTextEdit* Memo1;
  QCheckBox* chbNoShowAgain;
  QPushButton* btnOK;

 protected:
  void showEvent(QShowEvent* e) override;
};

class TfrmSelectDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelectDlg(QWidget* owner = nullptr);
  // Two or three answers (their texts set first); with two the dialog is 20
  // pixels narrower. Answers too long for their place go one per line.
  void SetItemCount(int count);
  QLabel* lblDescription;
  QRadioButton* Items[3];
  QCheckBox* chbNoShowAgain;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  int Sid = -1;
  int Tag = -1;  // the answer: the chosen item after OK, -1 otherwise
  int SelectedItem() const;

 protected:
  void done(int r) override;
};

// The share dialog: three picture buttons that open the share pages.
class TfrmShare : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmShare(QWidget* owner = nullptr);
  QLabel* lblTitle;
  nv::ui::PngImageList* spPngImageListWB;
  nv::ui::PngImageView *btnSinaWB, *btnTXWB, *btnQQKJ;
  QWidget* Panel1;
  QCheckBox* chbNoShowAgain;
  QPushButton* btnOK;
  // Opens a page in the browser; set by the opener.
  std::function<void(const QUrl&)> OpenPage;
};

// The pages the share buttons open (0, 1, 2 for the three buttons).
QUrl SharePageUrl(int button);

// The About box: the picture, and over it a transition player showing the
// same picture (the About command hides the player: a still picture).
class TSplashForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSplashForm(const QImage& picture, QWidget* owner = nullptr);
  int ID = 0;  // the style the player turns to once it has played through
  nv::TPicShow* PicShow;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
};

// The real question windows.
class TQuillDialogs : public IQuillDialogs {
 public:
  explicit TQuillDialogs(QWidget* owner) : owner_(owner) {}
  bool ShowHint(const QString& title, const QString& texts) override;
  TSelectAnswer ShowSelect(const TSelectRequest& request) override;
  int ChooseTemplate(int current, const QString& programFolder) override;

 private:
  QWidget* owner_;
};

// Message boxes with the application title as caption.
class TMessagePrompts : public IQuillPrompts {
 public:
  explicit TMessagePrompts(QWidget* owner) : owner_(owner) {}
  TAnswer Ask(const QString& text, bool withCancel) override;
  void Warning(const QString& text) override;
  void Error(const QString& text) override;
  void Information(const QString& text) override;
  void WithdrawQuestion() override;

 private:
  QWidget* owner_;
  QPointer<QMessageBox> question_;  // the question on screen
};

}  // namespace quill
