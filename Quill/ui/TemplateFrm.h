#pragma once
// The template dialog: the album templates by name, with an animated
// preview of the one selected (ProgramFolder + "Template/T<n>.gif").
// Confirming hands the chosen template back; it applies nothing itself.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QMovie;
class QPushButton;

namespace quill {

class TfrmTemplate : public QDialog {
  Q_OBJECT
 public:
  // `current` is selected at the start.
  TfrmTemplate(int current, const QString& programFolder, QWidget* owner = nullptr);
  // The template of the selected row; -1 for none.
  int SelectedTag() const;
  // Shows the preview of the template in `row`.
  void spSkinListBox1ListBoxClick(int row);

  QListWidget* spSkinListBox1;
  QStringList fn;  // the rows' templates as decimal text
  QLabel* Image1;  // 320 x 240
  QPushButton *btnOK, *btnCancel;
  int Tag = 0;  // 1 once confirmed

 private:
  void ShowPreview(const QString& tag);
  QString programFolder_;
  QMovie* movie_ = nullptr;
};

}  // namespace quill
