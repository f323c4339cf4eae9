#pragma once
// The picture band under the menu: the big tool buttons on the band's tiled
// background, the logo and the help picture at the right edge.
#include <QWidget>

class QLabel;
class QToolButton;

namespace quill {

class TToolBand : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 80;

  explicit TToolBand(QWidget* parent);
  // Places the buttons that are not hidden side by side, the logo and the
  // help picture 10 pixels from the right edge.
  void Layout();
  // The buttons in band order.
  QList<QToolButton*> Buttons() const;

  QLabel* ImageHF;  // the band's background
  QToolButton *btnAddImageFile, *btnAddVideoFiles, *btnTemplate, *btnAddAudioFile, *btnRemoveSelected,
      *btnOptions, *btnShare, *btnLRCSet;
  QLabel *ImageLogo, *ImageHelp;

 signals:
  void HelpClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
};

}  // namespace quill
