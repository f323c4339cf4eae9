#pragma once
// The slide editor: a preview of the slide with every edit applied and the
// crop box on it, the editing tabs, a strip of all slides' thumbnails to move
// to another slide, and OK, Cancel and Apply. It edits the values of one
// slide at a time (TSlideEdits) and hands them to its host, which writes
// them into the slide and renders its work picture; it knows nothing of the
// main window.
#include <QDialog>
#include <QImage>
#include <functional>

#include "Quill/editors/CropGeometry.h"
#include "Quill/editors/SlideEdits.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;

namespace nv {
class TPicShow;
}

namespace quill {

struct TMyRec;

// What the editor needs of the program around it.
class IEditHost {
 public:
  virtual ~IEditHost() = default;
  virtual int SlideCount() const = 0;
  virtual const TMyRec* Slide(int index) const = 0;
  virtual QImage SlideThumbnail(int index) const = 0;
  // Writes the values into slide `index` and renders its work picture;
  // false when that failed (the host has said why).
  virtual bool WriteBack(int index, const TSlideEdits& edits, int mode) = 0;
  // Every change the user makes marks the project as changed.
  virtual void MarkModified() = 0;
  // "Save the changes?" when moving to another slide with changes pending.
  virtual bool AskSaveChanged() = 0;
  virtual void ShowError(const QString& text) = 0;
  // Output width / height (0 when no output size is chosen).
  virtual double OutputRate() const = 0;
  // The output size text ("width*height").
  virtual QString OutputResolution() const { return {}; }
  // The album frame picture the album-frame mode starts from.
  virtual QString AlbumFrameFile() const { return {}; }
};

class TEditCanvas;
class TfrmPngList;

class TfrmEdit : public QDialog {
  Q_OBJECT
 public:
  TfrmEdit(IEditHost& host, int mode, int slide, QWidget* parent = nullptr);
  ~TfrmEdit() override;

  int Mode() const { return mode_; }
  int CurrentSlide() const { return slide_; }
  const TSlideEdits& Edits() const { return edits_; }
  QSize SourceSize() const { return source_; }
  // The picture the preview shows, and the size it has in working pixels
  // (a large picture is previewed from a smaller copy).
  const QImage& ShownPicture() const { return shown_; }
  QSize ShownWorkSize() const { return shownSize_; }

  // Opened by the album extras dialog on a picture of its own: the header
  // (0), the trailer (1) or the watermark (2). Only the text, picture and
  // border tabs (no border for the watermark); no strip, no Apply.
  void SetOtherEdited(int id);
  bool OtherEdited() const { return otherEdited_; }
  // False until half a second after the first showing.
  bool HaveLoad() const { return haveLoad_; }

  // Moves to slide `index`; answers the slide shown before.
  int SkipToImage(int index);
  // Writes the controls into the slide (Apply).
  void ApplicationToCur();
  // Loads the focused slide into the controls.
  void ShowPreNextImage();
  // Rebuilds the preview from the values.
  void UpdatePreview();

  // Controls, by their names.
  QTabWidget* PageControl1 = nullptr;
  QWidget *TabCut = nullptr, *TabSheetEffect = nullptr, *tabRotationFlip = nullptr, *tabAddText = nullptr,
          *tabAddImage = nullptr, *TabPicInPic = nullptr, *tabAddEdge = nullptr;
  QWidget* spSkinPanel2 = nullptr;  // the preview area
  TEditCanvas* ImagePreview = nullptr;
  nv::TPicShow* PicShow = nullptr;
  QScrollArea* PanelShowPng = nullptr;  // hosts the slide strip
  QLabel* lblShowResolution = nullptr;  // the output size, under the preview (texts and frame)
  TfrmPngList* PngList = nullptr;
  QComboBox *cboCutMode = nullptr, *spSkinComboBox1 = nullptr, *spSkinComboBox2 = nullptr,
            *cmbImageEffects = nullptr;
  QDoubleSpinBox *edtCutLeft = nullptr, *edtCutTop = nullptr, *sePictureDelay = nullptr,
                 *seTransitionDelay = nullptr;
  QSpinBox *edtCutWidth = nullptr, *edtCutHeight = nullptr;
  QPushButton *btnCutImage = nullptr, *btnCancelCut = nullptr, *btnPreview = nullptr,
              *btnApplyToAll = nullptr, *btnApplication = nullptr, *btnCancel = nullptr, *btnOk = nullptr;
  QCheckBox *chbTurnRigth = nullptr, *chbFlipReverse = nullptr, *chbVertReverse = nullptr;
  QRadioButton *chbTurnRigth90 = nullptr, *chbTurnRigth180 = nullptr, *chbTurnRigth270 = nullptr;
  QLabel *lblTranEff = nullptr, *lblDisplayMode = nullptr, *lblPictureDelay = nullptr,
         *lblTransitionDelay = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CreateControls();
  QWidget* CreateCropTab();
  QWidget* CreateTransitionTab();
  QWidget* CreateRotationTab();
  void GetLanguage();
  void ConnectControls();
  void ReSetImagePanel();
  void Changed();
  void ControlsToEdits();
  void EditsToControls();
  void ShowCropValues();
  void InitCropFrame();
  void CropBoxDragged(const TCropBox& box);
  void btnCutImageClick();
  void btnCancelCutClick();
  void btnPreviewClick();
  void btnOkClick();
  void PageControl1Change();
  QSize ShownSize() const;  // the whole working picture, turned

  IEditHost& host_;
  int mode_ = edSlide;
  int slide_ = 0;
  bool loading_ = false;  // controls are filled by code
  bool videoBlocked_ = false;  // moved to a video slide: nothing is written
  bool otherEdited_ = false;
  bool activated_ = false;  // the first showing has run
  bool haveLoad_ = false;  // half a second after it: resizing lays the preview out again
  TSlideEdits edits_;
  QImage decoded_;  // the slide's file as read
  QSize source_;  // the working picture, unturned
  TPreviewSource previewSource_;  // what the preview is drawn from
  QImage shown_;
  QSize shownSize_;  // the working picture's size of what shown_ shows
};

}  // namespace quill
