#pragma once
// The output bar of the main window (`Panel2`): the input durations and the
// output format on the left, profile and output folder below them, and the
// two big start buttons right of the separator.
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quill {

class TOutputBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 82;

  explicit TOutputBar(QWidget* parent);
  void Layout();

  QLabel *lblImageTime, *lblAudioTime, *lblFormat, *lblRe;
  QPushButton* btnModifyFormat;
  QLabel* lblProfile;
  QComboBox* cbxProfile;
  QLabel* lblOutputForder;
  QLineEdit* edtOutput;
  QPushButton *btnOpen, *btnSettings;
  QFrame* Bevel1;
  QToolButton *btnStartPreview, *btnStartConvert;
};

}  // namespace quill
