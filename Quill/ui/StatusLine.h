#pragma once
// The status line at the foot of the main window (`StatusBar`).
#include <QWidget>

class QLabel;

namespace quill {

class TStatusLine : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 22;

  explicit TStatusLine(QWidget* parent);
  void Layout();

  QLabel* Status1;
  QLabel* spSkinStatusPanel7;  // video slides
  // Pictures, music items and the current template, right of the status text.
  QLabel *spSkinStatusPanel4, *spSkinStatusPanel2, *spSkinStatusPanel6;
};

}  // namespace quill
