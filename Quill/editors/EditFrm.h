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
#include <memory>

#include "Quill/editors/ApplyToAll.h"
#include "Quill/editors/CropGeometry.h"
#include "Quill/editors/SlideEdits.h"
#include "platform/base/color.h"

class QCheckBox;
class QAction;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QMenu;
class QProgressBar;
class QLabel;
class QLineEdit;
class QListWidget;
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
  // Writes the values into slide `index`; false when that failed (the host
  // has said why). Where the host keeps work pictures (WorkPictures) the
  // editor renders the slide's picture afterwards, on its worker.
  virtual bool WriteBack(int index, const TSlideEdits& edits, int mode) = 0;
  // Photo slides have work pictures, rendered through SlideRenderer after
  // each write of a slide.
  virtual bool WorkPictures() const { return false; }
  // Every change the user makes marks the project as changed.
  virtual void MarkModified() = 0;
  // "Save the changes?" when moving to another slide with changes pending.
  virtual bool AskSaveChanged() = 0;
  virtual void ShowError(const QString& text) = 0;
  // Something to know about a picture that was written all the same.
  virtual void ShowWarning(const QString& text) { ShowError(text); }
  // Output width / height (0 when no output size is chosen).
  virtual double OutputRate() const = 0;
  // The output size text ("width*height").
  virtual QString OutputResolution() const { return {}; }
  // The album frame picture the album-frame mode starts from.
  virtual QString AlbumFrameFile() const { return {}; }
  // A picture file for a picture-in-picture overlay, from the open dialog
  // with this filter (Qt's form) in the remembered folder; empty: cancelled.
  virtual QString ChooseOverlayPicture(const QString& filter) {
    (void)filter;
    return {};
  }
  // The folder of the adornment pictures.
  virtual QString AdornFolder() const { return {}; }

  // The program's picture folders and the user's (imported borders), each
  // ending in "pictures/"; empty when there is none.
  virtual QString ProgramPictures() const { return {}; }
  virtual QString UserPictures() const { return {}; }
  // Files chosen in an open dialog (filter as "Name (*.x)|*.x|"); empty
  // when cancelled.
  virtual QStringList OpenFiles(const QString& title, const QString& filter) {
    (void)title, (void)filter;
    return {};
  }
  // A question answered Yes (true) or No.
  virtual bool Ask(const QString& text) {
    (void)text;
    return false;
  }
  virtual void ShowInformation(const QString& text) { (void)text; }

  // Work pictures and apply to all (GUI thread): the record of slide
  // `index` to change, the renderer a worker runs on record copies, a
  // rendered slide's new thumbnail, and the taskbar progress (maximum 0 ends
  // it).
  virtual TMyRec* EditableSlide(int index) {
    (void)index;
    return nullptr;
  }
  virtual TSlideRenderer SlideRenderer() const { return {}; }
  virtual void SlideRendered(int index, const QImage& thumbnail, const QString& sizeText) {
    (void)index, (void)thumbnail, (void)sizeText;
  }
  virtual void ApplyProgress(int value, int maximum) { (void)value, (void)maximum; }
};

class TEditCanvas;
class TfrmPngList;
class TAdornTiles;
class TOverlayList;
struct TTextValues;
struct TPictureValues;
class TBorderGalleries;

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
  // A run of the worker is going on: the written slide's picture, an apply
  // to all, or both (the editor cannot be closed).
  bool ApplyToAllRunning() const { return applyThread_ != nullptr; }

  // The text and picture overlay lists (EditFrmText.cpp, EditFrmImage.cpp).
  void GetAddTextParms(const QString& texts);
  void GetAddImageParms(const QString& pictures);
  // Adds a picture at the top of the picture list (the adornment tiles).
  void AddPictureOverlay(const QString& path);
  const TOverlayList& TextList() const { return *textList_; }
  const TOverlayList& PictureList() const { return *pictureList_; }
  // The colour choice of the colour buttons (replaceable for tests);
  // answers an invalid colour when cancelled.
  std::function<QColor(const QColor& start)> ChooseColor;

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
  // Text tab.
  QListWidget* chlbAddText = nullptr;
  QLineEdit* edtAddText = nullptr;
  QPushButton *btnAddText = nullptr, *btnDeleteText = nullptr, *btnTextUp = nullptr, *btnTextDown = nullptr,
              *FontfColor = nullptr, *FonttColor = nullptr, *cmbTextBgColor = nullptr;
  QSpinBox *seAddTextLeft = nullptr, *seAddTextTop = nullptr, *edtFontShadowCount = nullptr,
           *sEAlphaBlendValue1 = nullptr, *edTextRotate = nullptr, *edtTextBgShadowCount = nullptr,
           *edBGBlendValue = nullptr;
  QDoubleSpinBox* edtFontSize = nullptr;
  QComboBox *comboFontName = nullptr, *combFontStyle = nullptr, *cmbDirection = nullptr,
            *combTextDirection = nullptr;
  QCheckBox* chbEnabledTextBg = nullptr;
  // Picture and picture-in-picture tabs (one set of controls, moved to the
  // tab shown).
  QWidget* imagePanel = nullptr;
  QListWidget* chlbAddImage = nullptr;
  QLineEdit* edtImageFile = nullptr;
  QPushButton *btnDeleteImage = nullptr, *btnImageUp = nullptr, *btnImageDown = nullptr,
              *btnAddImageBrower = nullptr, *btnFrameColor = nullptr;
  QSpinBox *sEdAddImageLeft = nullptr, *sEdAddImageTop = nullptr, *edtHPecent = nullptr,
           *edtVPecent = nullptr, *sEAlphaBlendValue = nullptr, *edImageRotate = nullptr,
           *edFrameWidth = nullptr;
  QComboBox *edImageFlip = nullptr, *cmbShapeMode = nullptr;
  QCheckBox* chkKeepProportion = nullptr;
  QTabWidget* spSkinPageControlAddImage = nullptr;
  TAdornTiles* Adorn = nullptr;
  // The border page, and the apply-to-all menu with its wait panel.
  TBorderGalleries* BorderGalleries = nullptr;
  QMenu* spSkinPopupMenu1 = nullptr;
  QAction* ApplyItems[aiCount] = {};  // popupAll, popupTran, ... in menu order
  QFrame* spSkinPanel1 = nullptr;
  QLabel* lblWaitting = nullptr;
  QProgressBar* spSkinGauge1 = nullptr;

 public slots:
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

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
  bool HasPicture() const { return !previewSource_.Picture.isNull(); }
  // The preview's box in the preview area for a working picture of `full`.
  QSize PreviewBox(QSize full) const;
  // The photo read again, larger, when the preview is shown larger than it
  // was read for.
  void EnsurePreviewSource(QSize full, QSize box);
  // Text tab.
  QWidget* CreateTextTab();
  void ConnectTextTab();
  void ShowTextValues(const TTextValues& v);
  TTextValues TextControls() const;
  void ShowTextRows();
  void TextEnabling();
  void comboFontNameChange();
  void edtAddTextChange();
  void btnAddTextClick();
  void btnDeleteTextClick();
  // One list's rows moved (-1 up, +1 down) or otherwise changed: its string,
  // rows and buttons follow, and with `mark` the preview and the change mark.
  void MoveOverlay(bool pictures, int delta);
  void OverlayListChanged(bool pictures, bool mark = true);
  void tabAddTextMouseDown();
  // The hints of both lists and of the text box, and the picture list's
  // settings page shown when the list takes the focus.
  void OverlayListEvent(QObject* watched, QEvent* e);
  // Picture tabs.
  QWidget* CreateImagePanel();
  void ConnectImageTab();
  void PlaceImagePanel();
  bool PictureInPicture() const;
  void ShowPictureValues(const TPictureValues& v);
  TPictureValues PictureControls() const;
  void ShowNoPicture();
  void ShowImageRows();
  void ImageEnabling();
  void sEdAddImageLeftChange();
  void btnAddImageBrowerClick();
  void btnDeleteImageClick();
  void tabAddImageMouseDown();
  bool CheckOverlayPicture(int row);
  void AddPictureRow(const QString& path);
  // Overlays on the canvas.
  void ShowOverlayFrame();
  void OverlayDragged(QPoint moved, const QRect& box, bool resized);
  QImage OverlayPressed();
  bool WritersAllowed() const;
  void SetColorButton(QPushButton* b, nv::TColor c);
  bool PickColor(QPushButton* b, nv::TColor* c);
  // Border page (BorderGallery.cpp).
  QWidget* CreateBorderTab();
  void BorderChosen(const QString& file);
  void BorderDeleted(const QString& file);
  // Apply to all (ApplyToAll.cpp).
  void CreateApplyToAllMenu();
  void btnApplyToAllShowTrackMenu();
  void popupAllClick();
  TApplyItems TickedItems() const;
  void NotSameSizeHint();
  bool WriteCurrent(bool closeWin);
  // Renders the written slide (renderSlide) and applies `items` to the
  // others, on the worker; false when there was nothing to run.
  bool StartRun(bool closeWin, bool renderSlide, TApplyItems items);
  void ApplyResultArrived(const TApplyJob& job, const TRenderedSlide& result);
  void ApplyToAllEnded();
  static QString ApplyWaitText();

  IEditHost& host_;
  int mode_ = edSlide;
  int slide_ = 0;
  bool loading_ = false;  // controls are filled by code
  bool videoBlocked_ = false;  // moved to a video slide: nothing is written
  bool otherEdited_ = false;
  bool activated_ = false;  // the first showing has run
  bool haveLoad_ = false;  // half a second after it: resizing lays the preview out again
  TSlideEdits edits_;
  QString previewFile_;  // the photo the preview is read from (slides only)
  QSize source_;  // the working picture, unturned
  TPreviewSource previewSource_;  // what the preview is drawn from
  QImage shown_;
  QSize shownSize_;  // the working picture's size of what shown_ shows
  std::unique_ptr<TOverlayList> textList_, pictureList_;
  bool isChangeList = false;  // the text controls are filled by code
  bool isChangeListI = false;  // the picture controls are filled by code
  nv::TColor fromColor_ = 16777215, toColor_ = 12810270, bgColor_ = 16777215, frameColor_ = 16777215;
  QAction* applySeparators_[3] = {};
  TApplyToAll* applyThread_ = nullptr;  // the running worker
  TMyRec applySource_;  // the slide the run copies from
  TApplyItems applyItems_ = 0;
  bool applyCloses_ = false;
  int applyGauge_ = 0;
  QStringList applyReports_;  // pictures that could not be written
  QStringList applyWarnings_;  // said of the written slide's picture
};

}  // namespace quill
