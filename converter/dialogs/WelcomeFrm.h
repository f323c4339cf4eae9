#pragma once
// The About window: a borderless picture with the version, closed by a click.
#include <QDialog>

class QLabel;
class QTimer;

namespace zentor {

class TfrmWelcome : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmWelcome(QWidget* owner);
  QLabel *Image1 = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
  // Closes the window after three seconds while it runs; the About command
  // switches it off, so the window stays until it is clicked.
  QTimer* Timer1 = nullptr;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace zentor
