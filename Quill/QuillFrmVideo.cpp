// The video slide dialog opened for a video slide of the list, and its
// results written back into the slide. GUI thread.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTreeWidget>
#include <cmath>

#include "Quill/QuillFrm.h"
#include "Quill/editors/EditVideoFrm.h"
#include "Quill/editors/SlideEdits.h"
#include "Quill/ui/SlideArea.h"

namespace quill {

// Fills a modal dialog from the slide record at index and writes the results back only when the
// dialog's Tag is 1. It returns false when the node has no record, is not a video, or the dialog
// ends otherwise.
bool TfrmQuill::EditVideo(int index) {
  const PMyRec r = NodeData(PanelList->vsttree->topLevelItem(index));
  if (!r || !r->isVideo) return false;
  TfrmEditVideo dlg(this);
  dlg.chbEnableAudio->setEnabled(r->hasAudio);
  dlg.chbEnableAudio->setChecked(r->hasAudio && r->keepAudio);
  // setChecked does not emit clicked, so the click handler is called directly to react to the
  // preset state.
  dlg.chbEnableAudioClick();
  dlg.spSkinSpinEdit1->setValue(r->Volume);
  dlg.spSkinSpinEdit2->setValue(r->Volume0);
  dlg.chbVideoShowEdge->setChecked(r->VideoShowEdge);
  dlg.chbVideoShowLogo->setChecked(r->VideoShowLogo);
  dlg.RRate = OutputAspect(state_.OutputResolution);
  // The display size: the rendered height follows the display aspect.
  int w = r->ImageSizeW, h = r->ImageSizeH;
  // Take a stored size of 1920×1080 with AspectRatio 2.0. The ratio 1.78 differs from 2.0 by more
  // than 0.01, so h becomes int(1920/2.0+0.5), which is 960. With AspectRatio 1.7778 the height
  // would stay 1080.
  if (r->AspectRatio > 0 && (h <= 0 || std::fabs(double(w) / h - r->AspectRatio) > 0.01))
    h = int(r->ImageSizeW / r->AspectRatio + 0.5);
  dlg.SetFrameSize(w, h);
  {
    // Blocking signals keeps the index change from reaching the combo's handlers while the crop is
    // not yet set.
    const QSignalBlocker b(dlg.cboCutMode);
    const int mode = r->CutImageMode >= 0 && r->CutImageMode <= 2 ? r->CutImageMode : 0;
    dlg.cboCutMode->setCurrentIndex(mode);
  }
  // A mode of -1 (a new record) or 0, or an empty cut, starts the dialog on the whole display
  // frame.
  if (r->CutImageMode <= 0 || r->CutWidth <= 0 || r->CutHeight <= 0) dlg.SetCrop({0, 0, w, h});
  else dlg.SetCrop({int(r->CutX + 0.5), int(r->CutY + 0.5), int(r->CutWidth + 0.5), int(r->CutHeight + 0.5)});
  dlg.spSkinComboBox1->setCurrentIndex(r->VideoRotateMode <= 3 ? r->VideoRotateMode : 0);
  dlg.ShowClip(r->OriginalImageFileName);
  dlg.exec();
  if (dlg.Tag != 1) return false;
  r->keepAudio = dlg.chbEnableAudio->isChecked();
  r->Volume = dlg.spSkinSpinEdit1->value();
  r->Volume0 = dlg.spSkinSpinEdit2->value();
  r->VideoRotateMode = uint8_t(dlg.spSkinComboBox1->currentIndex());
  r->VideoShowEdge = dlg.chbVideoShowEdge->isChecked();
  r->VideoShowLogo = dlg.chbVideoShowLogo->isChecked();
  state_.ProjectModified = true;
  const TVideoCrop c = dlg.Crop();
  r->CutX = c.X;
  r->CutY = c.Y;
  r->CutWidth = c.W;
  r->CutHeight = c.H;
  // A crop equal to the whole frame is stored as mode 0 even when a cut mode is selected, so the
  // slide counts as uncut.
  const bool whole = c == TVideoCrop{0, 0, w, h};
  if (dlg.cboCutMode->currentIndex() > 0 && !whole) r->CutImageMode = dlg.cboCutMode->currentIndex();
  else r->CutImageMode = 0;
  return true;
}

}  // namespace quill
