#pragma once
// The finished window: the tasks the user stopped one by one during a run,
// shown once at the run's end instead of the after-done action. One window
// at a time; its creators add the lines.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace zentor {

class TfrmFinished : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmFinished(QWidget* owner);
  void UpdateLanguage();
  // Adds "n. name -- " + [Finished] UserStop, n counting from 1.
  void AddStoppedLine(const QString& name);
  QStringList Lines() const;

  QLabel* llbFile = nullptr;
  QListWidget* lbxErrFile = nullptr;
  QPushButton* btnOk = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;
};

}  // namespace zentor
