#pragma once
// The video slide dialog: how one video of the slide list is used in the
// album (turn, kept sound and the mix volumes, album frame and watermark over
// it, a crop rectangle), with the clip playing silently beside the controls.
// The opener fills the public fields and controls, runs it modally and reads
// them back when Tag is 1.
#include <QDialog>

#include "Quill/editors/VideoCrop.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace nv {
class TFFPlayer;
class TPlayerView;
}  // namespace nv

namespace quill {

class TfrmEditVideo : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmEditVideo(QWidget* owner = nullptr);
  ~TfrmEditVideo() override;

  int W = 0, H = 0;  // the video's display size
  double RRate = 0;  // output width / height; 0 when unknown
  int Tag = 0;  // 1 once OK was pressed

  // Sets W and H and the crop limits (X up to W - 100, Y up to H - 100,
  // width up to W, height up to H) and the crop group's caption.
  void SetFrameSize(int w, int h);
  // Plays the clip (muted) in the dialog.
  void ShowClip(const QString& fileName);
  TVideoCrop Crop() const;
  void SetCrop(const TVideoCrop& c);

  QComboBox* spSkinComboBox1;
  QCheckBox* chbEnableAudio;
  QGroupBox* gbMix;
  QLabel *lblMixNote, *lblVolume, *lblVolume0;
  QSpinBox *spSkinSpinEdit1, *spSkinSpinEdit2;
  QCheckBox *chbVideoShowEdge, *chbVideoShowLogo;
  QGroupBox* gbCut;
  QComboBox* cboCutMode;
  QSpinBox *edtX, *edtY, *edtW, *edtH;
  QPushButton *btnOK, *btnCancel;
  nv::TPlayerView* PanelVideo;

  void chbEnableAudioClick();
  void cboCutModeChange();

 private:
  void GetLanguage();
  void CropEdited(TCropField field);
  nv::TFFPlayer* player_;
  bool syncing_ = false;  // the spins are being set from a rule
};

}  // namespace quill
