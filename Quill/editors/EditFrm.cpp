/*
 * Implements the slide editor dialog. The constructor builds the controls, sets their captions and
 * wires their signals. ShowPreNextImage then loads one slide's values into edits_, fills the
 * controls from them and draws the preview. Each user change flows back through ControlsToEdits
 * into edits_, may redraw the preview, and enables Apply through Changed. The loading_ flag stops
 * handlers from treating code-filled controls as user edits. Apply, OK and moving to another slide
 * in the strip write edits_ through the host, which may start a worker run.
 */
#include "Quill/editors/EditFrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "Quill/core/Languages.h"
#include "Quill/core/MyRec.h"
#include "Quill/editors/AdornTiles.h"
#include "Quill/editors/BorderGallery.h"
#include "Quill/editors/EditFrmWidgets.h"
#include "Quill/editors/OverlayList.h"
#include "Quill/making/PicturePrep.h"
#include "Quill/render/picshow.h"
#include "platform/media/decoder.h"

namespace quill {

namespace {

// The window and its preview area as designed.
constexpr int kDesignWidth = 834, kDesignHeight = 669;
// The 420-pixel preview height sets the tab area's height, and the 690 width is the smallest side
// a slide photo is read at for the preview.
constexpr int kDesignPreviewWidth = 690, kDesignPreviewHeight = 420;
constexpr int kEdge = 6, kGap = 6;  // margins and spacing of the layout

}  // namespace

// The order matters: the captions and connections need the widgets that CreateControls makes, and
// the slide is loaded only after the handlers exist, under loading_.
TfrmEdit::TfrmEdit(IEditHost& host, int mode, int slide, QWidget* parent)
    : QDialog(parent), host_(host), mode_(mode), slide_(slide) {
  textList_ = std::make_unique<TOverlayList>(false);
  pictureList_ = std::make_unique<TOverlayList>(true);
  setWindowTitle(mode == edDescription  ? QStringLiteral("设置描述文字")
                 : mode == edAlbumFrame ? QStringLiteral("设置相册相框")
                                        : QStringLiteral("图片编辑"));
  CreateControls();
  GetLanguage();
  ConnectControls();
  setMinimumSize(600, 400);
  resize(kDesignWidth, kDesignHeight);
  // The tabs give the preview area its designed height, whatever the
  // style's buttons take.
  layout()->activate();
  // After layout, any difference between the preview's real height and 420 moves to the tabs. For
  // example, a preview of 430 makes the tabs 10 pixels taller, so the preview shrinks back to 420.
  PageControl1->setFixedHeight(PageControl1->height() + spSkinPanel2->height() - kDesignPreviewHeight);
  ShowPreNextImage();
  PngList->ShowFrame1(slide_);
  // The dialog opens with nothing pending to apply.
  btnApplication->setEnabled(false);
  // Wheel steps over the strip reach eventFilter below instead of the scroll area's own handling.
  PanelShowPng->viewport()->installEventFilter(this);
  // Brings the dialog to the front once the event loop has shown it.
  QTimer::singleShot(100, this, [this] {
    raise();
    activateWindow();
  });
}

// The strip scrolls 20 pixels a wheel step.
bool TfrmEdit::eventFilter(QObject* watched, QEvent* e) {
  // A click on a list tab's background leaves nothing selected.
  if (e->type() == QEvent::MouseButtonPress && watched == tabAddText) tabAddTextMouseDown();
  // The picture tab and the picture-in-picture tab share one press handler.
  if (e->type() == QEvent::MouseButtonPress && (watched == tabAddImage || watched == TabPicInPic))
    tabAddImageMouseDown();
  // Sees every event and consumes none, so the checks below still run.
  OverlayListEvent(watched, e);
  // The text and picture settings boxes.
  if (auto* box = qobject_cast<QScrollArea*>(watched->parent());
      e->type() == QEvent::Wheel && box && watched == box->viewport() && box != PanelShowPng) {
    // The event is consumed, so the settings box does not scroll a second time.
    WheelFivePixels(box->verticalScrollBar(), static_cast<QWheelEvent*>(e)->angleDelta().y());
    return true;
  }
  // Anything but a wheel step over the strip goes on to the default handling.
  if (watched != PanelShowPng->viewport() || e->type() != QEvent::Wheel)
    return QDialog::eventFilter(watched, e);
  QScrollBar* bar = PanelShowPng->verticalScrollBar();
  const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
  // Down adds 20, or jumps straight to the maximum when the range is under 20. Up subtracts 20,
  // never below 0. For example, value 30 with maximum 100 goes to 50 on a down step; value 10 goes
  // to 0 on an up step.
  if (dy < 0) bar->setValue(bar->maximum() >= 20 ? bar->value() + 20 : bar->maximum());
  else if (dy > 0) bar->setValue(std::max(bar->value() - 20, 0));
  // Returning true keeps the scroll area from also scrolling by its own step.
  return true;
}

TfrmEdit::~TfrmEdit() {
  // Blocks until the running worker has finished before freeing it.
  if (applyThread_) {
    applyThread_->wait();
    delete applyThread_;
  }
}

// id picks the caption: 0 and 1 get their own titles, and any other value gets the watermark
// title.
void TfrmEdit::SetOtherEdited(int id) {
  otherEdited_ = true;
  setWindowTitle(id == 0   ? QStringLiteral("片头图片编辑")
                 : id == 1 ? QStringLiteral("片尾图片编辑")
                           : QStringLiteral("水印设置"));
  if (id == 2) {
    PageControl1->setTabText(PageControl1->indexOf(tabAddText), QStringLiteral("文字水印"));
    PageControl1->setTabText(PageControl1->indexOf(tabAddImage), QStringLiteral("图片水印"));
  }
  // The combo box is refilled under loading_, so its index signal does not mark a change. It ends
  // with a single item at index 0.
  loading_ = true;
  spSkinComboBox1->clear();
  spSkinComboBox1->addItem(QStringLiteral("0"));
  spSkinComboBox1->setCurrentIndex(0);
  loading_ = false;
  btnApplyToAll->hide();
  btnApplication->hide();
  PanelShowPng->hide();
  // Crop, transition and rotation do not apply here. The border tab stays only for ids other than
  // 2.
  for (QWidget* page : {TabCut, TabSheetEffect, tabRotationFlip})
    PageControl1->setTabVisible(PageControl1->indexOf(page), false);
  PageControl1->setTabVisible(PageControl1->indexOf(tabAddEdge), id != 2);
  PageControl1->setCurrentWidget(tabAddText);
}

void TfrmEdit::CreateControls() {
  auto* top = new QHBoxLayout;
  spSkinPanel2 = new QWidget(this);
  spSkinPanel2->setObjectName("spSkinPanel2");
  spSkinPanel2->setMinimumSize(400, 260);
  spSkinPanel2->setAutoFillBackground(true);
  ImagePreview = new TEditCanvas(spSkinPanel2);
  ImagePreview->setObjectName("ImagePreview");
  // The output ratio is read once, when the canvas is built.
  ImagePreview->OutputRate = host_.OutputRate();
  PicShow = new nv::TPicShow(spSkinPanel2);
  PicShow->setObjectName("PicShow");
  PicShow->hide();
  auto* previewColumn = new QVBoxLayout;
  previewColumn->addWidget(spSkinPanel2, 1);
  // The host's "width*height" text is shown with " x ", so "1280*720" reads "1280 x 720".
  lblShowResolution =
      new QLabel(QStringLiteral("当前输出视频分辨率：%1")
                     .arg(host_.OutputResolution().replace(QLatin1Char('*'), QStringLiteral(" x "))),
                 this);
  lblShowResolution->setAlignment(Qt::AlignCenter);
  // The output size is only shown for descriptions and the album frame, whose preview is the whole
  // output frame.
  lblShowResolution->setVisible(mode_ != edSlide);
  previewColumn->addWidget(lblShowResolution);
  top->addLayout(previewColumn, 1);

  PanelShowPng = new QScrollArea(this);
  PanelShowPng->setObjectName("PanelShowPng");
  PngList = new TfrmPngList(host_, PanelShowPng);
  PngList->aSetMode = mode_;
  PanelShowPng->setWidget(PngList);
  PanelShowPng->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // More than four slides add 16 pixels of width for the strip's vertical scroll bar.
  PanelShowPng->setFixedWidth(host_.SlideCount() <= 4 ? kStripWidth : kStripWidth + 16);
  top->addWidget(PanelShowPng);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  TabCut = CreateCropTab();
  TabSheetEffect = CreateTransitionTab();
  tabRotationFlip = CreateRotationTab();
  tabAddText = CreateTextTab();
  // Both picture tabs start as empty pages. CreateImagePanel builds the one set of picture
  // controls, which is moved to whichever of these tabs is shown.
  tabAddImage = new QWidget;
  TabPicInPic = new QWidget;
  CreateImagePanel();
  tabAddEdge = CreateBorderTab();
  PageControl1->addTab(TabCut, QStringLiteral("裁剪"));
  PageControl1->addTab(TabSheetEffect, QStringLiteral("过渡效果"));
  PageControl1->addTab(tabRotationFlip, QStringLiteral("旋转翻转"));
  PageControl1->addTab(tabAddText,
                       mode_ == edDescription ? QStringLiteral("描述文字") : QStringLiteral("添加文字"));
  PageControl1->addTab(tabAddImage, QStringLiteral("添加图片"));
  PageControl1->addTab(TabPicInPic, QStringLiteral("画中画"));
  PageControl1->addTab(tabAddEdge, QStringLiteral("加边框"));
  // Slide mode shows every tab; description mode shows only the text tab; album frame mode shows
  // only the border tab.
  for (int i = 0; i < PageControl1->count(); ++i) {
    const QWidget* page = PageControl1->widget(i);
    const bool visible = mode_ == edSlide || (mode_ == edDescription && page == tabAddText) ||
                         (mode_ == edAlbumFrame && page == tabAddEdge);
    PageControl1->setTabVisible(i, visible);
  }
  PageControl1->setCurrentWidget(mode_ == edSlide         ? TabCut
                                 : mode_ == edDescription ? tabAddText
                                                          : tabAddEdge);

  btnApplyToAll = new QPushButton(QStringLiteral("应用到所有"), this);
  btnApplyToAll->setVisible(mode_ == edSlide);
  btnApplication = new QPushButton(QStringLiteral("应用(&A)"), this);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnOk = new QPushButton(QStringLiteral("确定"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnApplyToAll);
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnApplication);

  // The preview area takes what the tabs and the buttons leave: the designed
  // 690 x 420 at the designed size of the window (with the strip's scroll
  // bar), and all that the window grows.
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(kEdge, kEdge, kEdge, kEdge);
  all->setSpacing(kGap);
  top->setSpacing(kGap - 1);
  all->addLayout(top, 1);
  all->addWidget(PageControl1);
  all->addLayout(buttons);
  PageControl1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // A first estimate: 669 - 12 - 420 - 12 minus the OK button's height. For example, a 30-pixel
  // button gives 195. The constructor corrects it once the layout has run.
  PageControl1->setFixedHeight(kDesignHeight - 2 * kEdge - kDesignPreviewHeight - 2 * kGap -
                               btnOk->sizeHint().height());
  CreateApplyToAllMenu();
  // Enter is OK wherever the focus stands: a focused crop or preview button
  // must not take it and change the picture.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  btnOk->setDefault(true);
}

// Captions from the language file where it has them; the show modes, the
// crop and filter lists keep their fixed texts.
void TfrmEdit::GetLanguage() {
  // Only slide mode takes the language file's title; the other modes keep the title the
  // constructor set.
  if (mode_ == edSlide) setWindowTitle(lang::Editfrm_Caption);
  PageControl1->setTabText(PageControl1->indexOf(TabCut), lang::Editfrm_tab1Caption);
  PageControl1->setTabText(PageControl1->indexOf(TabSheetEffect), lang::Editfrm_TranEff);
  PageControl1->setTabText(PageControl1->indexOf(tabRotationFlip), lang::Editfrm_tab2Caption);
  // Description mode keeps its own text tab caption.
  if (mode_ != edDescription)
    PageControl1->setTabText(PageControl1->indexOf(tabAddText), lang::Editfrm_tab3Caption);
  PageControl1->setTabText(PageControl1->indexOf(tabAddImage), lang::Editfrm_tab4Caption);
  PageControl1->setTabText(PageControl1->indexOf(tabAddEdge),
                           mode_ == edAlbumFrame ? lang::Selectfrm_FrameCaption : lang::Editfrm_tab5Caption);
  lblTranEff->setText(lang::Editfrm_TranEff);
  lblDisplayMode->setText(lang::Editfrm_DisplayMode);
  lblPictureDelay->setText(lang::Previewfrm_Imagedisplaytime);
  lblTransitionDelay->setText(lang::Previewfrm_ImageTranTime);
  for (QDoubleSpinBox* s : {sePictureDelay, seTransitionDelay})
    s->setSuffix(QLatin1Char(' ') + lang::Previewfrm_Second);
  sePictureDelay->setToolTip(lang::Selectfrm_PicDelayHint);
  seTransitionDelay->setToolTip(lang::Selectfrm_TranDelayHint);
  btnPreview->setText(lang::Editfrm_Preview);
  chbTurnRigth->setText(lang::Editfrm_Rotation);
  chbTurnRigth90->setText(lang::Editfrm_TurnRight);
  chbTurnRigth180->setText(lang::Editfrm_180);
  chbTurnRigth270->setText(lang::Editfrm_TurnLeft);
  chbFlipReverse->setText(lang::Editfrm_Horizontal);
  chbVertReverse->setText(lang::Editfrm_Vertical);
  btnApplyToAll->setText(lang::Editfrm_ApplyToAll);
  // The ampersand suffixes keep the Alt mnemonics on the translated captions.
  btnApplication->setText(lang::Editfrm_Apply + QStringLiteral("(&A)"));
  btnCancel->setText(lang::Main_Cancel + QStringLiteral("(&C)"));
  btnOk->setText(lang::Main_OK + QStringLiteral("(&O)"));
}

void TfrmEdit::ConnectControls() {
  // Controls that change the picture redraw the preview. Transition, show mode and timing only
  // change stored values, so changedOnly skips the redraw.
  const auto changedAndRedrawn = [this] {
    if (loading_) return;
    ControlsToEdits();
    UpdatePreview();
    Changed();
  };
  const auto changedOnly = [this] {
    if (loading_) return;
    ControlsToEdits();
    Changed();
  };
  // The tooltip shows the full transition name, which the box may cut short.
  connect(spSkinComboBox1, &QComboBox::currentIndexChanged, this, [this, changedOnly] {
    spSkinComboBox1->setToolTip(spSkinComboBox1->currentText());
    changedOnly();
  });
  connect(spSkinComboBox2, &QComboBox::currentIndexChanged, this, changedOnly);
  connect(sePictureDelay, &QDoubleSpinBox::valueChanged, this, changedOnly);
  connect(seTransitionDelay, &QDoubleSpinBox::valueChanged, this, changedOnly);
  for (QCheckBox* b : {chbFlipReverse, chbVertReverse})
    connect(b, &QCheckBox::toggled, this, changedAndRedrawn);
  connect(cmbImageEffects, &QComboBox::currentIndexChanged, this, changedAndRedrawn);
  for (QRadioButton* b : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270})
    connect(b, &QRadioButton::toggled, this, [changedAndRedrawn](bool on) {
      if (on) changedAndRedrawn();
    });
  // Ticking only enables the angle buttons and marks a change. Until a radio is chosen,
  // ControlsToEdits still gives rotation 0, so nothing needs redrawing.
  connect(chbTurnRigth, &QCheckBox::toggled, this, [this, changedAndRedrawn](bool on) {
    if (loading_) return;
    for (QRadioButton* b : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270}) b->setEnabled(on);
    if (!on) {
      // Unticked: no angle at all.
      auto* group = chbTurnRigth90->group();
      // An exclusive group will not uncheck its checked button, so exclusivity is lifted while all
      // three are cleared.
      group->setExclusive(false);
      for (QRadioButton* b : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270}) b->setChecked(false);
      group->setExclusive(true);
      changedAndRedrawn();
    } else {
      Changed();
    }
  });
  connect(cboCutMode, &QComboBox::currentIndexChanged, this, [this] {
    if (loading_) return;
    // A new crop mode rebuilds the crop box for that mode.
    edits_.CropMode = cboCutMode->currentIndex();
    InitCropFrame();
    Changed();
  });
  const auto cropEdited = [this] {
    if (loading_) return;
    // Typed values are first kept on the picture's shown size, then stored against the unturned
    // working size source_.
    const TCropValues typed{edtCutLeft->value(), edtCutTop->value(), double(edtCutWidth->value()),
                            double(edtCutHeight->value())};
    SetShownCrop(edits_, KeepCropOnPicture(typed, ShownSize()), source_);
    UpdatePreview();
    Changed();
  };
  for (QDoubleSpinBox* s : {edtCutLeft, edtCutTop})
    connect(s, &QDoubleSpinBox::valueChanged, this, cropEdited);
  for (QSpinBox* s : {edtCutWidth, edtCutHeight}) connect(s, &QSpinBox::valueChanged, this, cropEdited);
  connect(btnCutImage, &QPushButton::clicked, this, [this] { btnCutImageClick(); });
  connect(btnCancelCut, &QPushButton::clicked, this, [this] { btnCancelCutClick(); });
  connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  // Dragging the box on the canvas comes back through CropBoxDragged.
  ImagePreview->OnBoxChanged = [this](const TCropBox& box) { CropBoxDragged(box); };
  // Picking a slide in the strip moves to it and repaints the thumbnail of the slide shown before,
  // which may just have been written.
  PngList->OnSelect = [this](int i) {
    const int before = SkipToImage(i);
    PngList->RepaintSlide(before);
  };
  connect(btnApplication, &QPushButton::clicked, this, [this] { ApplicationToCur(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  ConnectTextTab();
  ConnectImageTab();
  ImagePreview->OnOverlayPressed = [this] { return OverlayPressed(); };
  ImagePreview->OnOverlayDragged = [this](QPoint moved, const QRect& box, bool resized) {
    OverlayDragged(moved, box, resized);
  };
}

void TfrmEdit::Changed() {
  // Apply lights up on any change and stays lit until a write or a move to another slide.
  btnApplication->setEnabled(true);
  host_.MarkModified();
}

void TfrmEdit::ControlsToEdits() {
  edits_.Transition = spSkinComboBox1->currentIndex();
  // An empty combo box reports index -1. The show mode and the filter are clamped to 0, but the
  // transition is not.
  edits_.ShowMode = std::max(spSkinComboBox2->currentIndex(), 0);
  edits_.PictureSeconds = sePictureDelay->value();
  edits_.TransitionSeconds = seTransitionDelay->value();
  edits_.FlipH = chbFlipReverse->isChecked();
  edits_.FlipV = chbVertReverse->isChecked();
  edits_.Filter = std::max(cmbImageEffects->currentIndex(), 0);
  // Rotation is 0 when the box is unticked or no angle is checked, so ticking alone does not turn
  // the picture.
  edits_.Rotation = !chbTurnRigth->isChecked()     ? 0
                    : chbTurnRigth90->isChecked()  ? 90
                    : chbTurnRigth180->isChecked() ? 180
                    : chbTurnRigth270->isChecked() ? 270
                                                   : 0;
}

void TfrmEdit::EditsToControls() {
  // Under loading_ every handler returns at once, so filling the controls marks no change and
  // writes nothing back.
  loading_ = true;
  spSkinComboBox1->setCurrentIndex(edits_.Transition);
  spSkinComboBox1->setToolTip(spSkinComboBox1->currentText());
  spSkinComboBox2->setCurrentIndex(edits_.ShowMode);
  sePictureDelay->setValue(edits_.PictureSeconds);
  seTransitionDelay->setValue(edits_.TransitionSeconds);
  chbFlipReverse->setChecked(edits_.FlipH);
  chbVertReverse->setChecked(edits_.FlipV);
  cmbImageEffects->setCurrentIndex(edits_.Filter);
  chbTurnRigth->setChecked(edits_.Rotation > 0);
  // Exclusivity is lifted so that all three radios can be unchecked when the rotation is 0.
  auto* group = chbTurnRigth90->group();
  group->setExclusive(false);
  chbTurnRigth90->setChecked(edits_.Rotation == 90);
  chbTurnRigth180->setChecked(edits_.Rotation == 180);
  chbTurnRigth270->setChecked(edits_.Rotation == 270);
  group->setExclusive(true);
  // The tick box's handler is skipped under loading_, so the radios are enabled here directly.
  for (QRadioButton* b : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270})
    b->setEnabled(edits_.Rotation > 0);
  cboCutMode->setCurrentIndex(edits_.CropMode);
  // While a crop is applied, the mode and the crop button are locked and only cancelling is
  // allowed.
  cboCutMode->setEnabled(!edits_.CropOn);
  btnCutImage->setEnabled(!edits_.CropOn);
  btnCancelCut->setEnabled(edits_.CropOn);
  loading_ = false;
}

void TfrmEdit::ShowPreNextImage() {
  const TMyRec* r = host_.Slide(slide_);
  // An index the host does not know leaves the editor as it was.
  if (!r) return;
  edits_ = LoadSlideEdits(*r, mode_);
  if (mode_ == edAlbumFrame) edits_.Border = host_.AlbumFrameFile();
  BorderGalleries->SelectBorder(edits_.Border);
  QStringList reports;
  previewFile_.clear();
  if (mode_ == edSlide) {
    // Read once, at the size the preview area shows it.
    previewFile_ = r->OriginalImageFileName;
    // The photo is read with its longer side at least 690 pixels, or the preview area's larger
    // side if bigger.
    const int side = std::max({kDesignPreviewWidth, spSkinPanel2->width(), spSkinPanel2->height()});
    previewSource_ = LoadPreviewSource(previewFile_, side, &reports);
  } else {
    // Descriptions and the album frame lie over the whole output frame: the
    // slide as it is shown, fitted into the output size with black bars.
    const QString file = r->ImageFileName.isEmpty() ? r->OriginalImageFileName : r->ImageFileName;
    QImage shown;
    if (r->isVideo) {
      // A video slide is shown by its first picture.
      QString error;
      if (!nv::GetVideoFirstFrame(shown, file, &error) || shown.isNull()) {
        shown = QImage();
        // The reported message is the decoder's error, or the file name when the decoder gave
        // none.
        reports << (error.isEmpty() ? file : error);
      }
    } else {
      shown = ReadPicture(file, &reports);
    }
    // Without an output size the picture is previewed as read, with no fitting.
    const QSize out = OutputSize(host_.OutputResolution());
    previewSource_ =
        MakePreviewSource(shown.isNull() || out.isEmpty()
                              ? shown
                              : GetBitmap(shown, QString(), TCrop(), 1, out, nullptr).ToQImage(true),
                          0);
  }
  // All failures from this load are reported together in one message.
  if (!reports.isEmpty()) host_.ShowError(reports.join(QLatin1Char('\n')));
  source_ = previewSource_.Work;
  // A slide that never had a crop starts with the mode's box.
  if (edits_.Crop.W < 1 || edits_.Crop.H < 1) {
    TCropBox box;
    TCropValues v;
    ::quill::InitCropFrame(edits_.CropMode, ShownSize(), ShownSize(), host_.OutputRate(), 1.0, &box, &v);
    SetShownCrop(edits_, v, source_);
  }
  EditsToControls();
  // The album frame mode has no text overlays to load.
  if (mode_ != edAlbumFrame) GetAddTextParms(edits_.Texts);
  GetAddImageParms(edits_.Pictures);
  UpdatePreview();
}

void TfrmEdit::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Resizes before haveLoad_ is set, during the first layout, do not rebuild the preview.
  if (haveLoad_ && HasPicture()) UpdatePreview();
}

void TfrmEdit::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The work here runs on the first showing only; later showings just scroll the strip.
  if (!activated_) {
    activated_ = true;
    if (mode_ == edSlide) Adorn->LoadAdornments(host_.AdornFolder());
    if (HasPicture()) UpdatePreview();
    QTimer::singleShot(500, this, [this] { haveLoad_ = true; });
  }
  // The strip opens on the slide being edited.
  PanelShowPng->ensureVisible(0, slide_ * kStripPitch + kStripPitch / 2, 0, kStripPitch);
}

void TfrmEdit::PageControl1Change() {
  // Apply to all is offered in slide mode on every tab but the crop tab.
  btnApplyToAll->setVisible(mode_ == edSlide && !otherEdited_ && PageControl1->currentWidget() != TabCut);
  PlaceImagePanel();
  if (!HasPicture()) return;
  UpdatePreview();
  // Entering the crop tab rebuilds the crop box on the fresh preview.
  if (mode_ == edSlide && PageControl1->currentWidget() == TabCut) InitCropFrame();
}

int TfrmEdit::SkipToImage(int index) {
  const int before = slide_;
  // If the user declines to save, Apply is still switched off, so the pending edits are dropped.
  if (mode_ != edAlbumFrame && btnApplication->isEnabled()) {
    if (host_.AskSaveChanged()) ApplicationToCur();
    btnApplication->setEnabled(false);
  }
  const TMyRec* r = host_.Slide(index);
  // An unknown index keeps the current slide, but the pending changes have already been handled.
  if (!r) return before;
  slide_ = index;
  PngList->ShowFrame1(index);
  // Video slides are blocked in the slide and description modes. slide_ has already moved, but
  // WriteCurrent writes nothing while blocked.
  if (r->isVideo && mode_ != edAlbumFrame) {
    // The previous slide's values stay in the controls but are never
    // written into the video slide.
    videoBlocked_ = true;
    for (int i = 0; i < PageControl1->count(); ++i) PageControl1->setTabVisible(i, false);
    btnApplication->setEnabled(false);
    host_.ShowError(mode_ == edSlide ? QStringLiteral("   不支持编辑视频文件！  ")
                                     : QStringLiteral("   视频文件不支持添加描述文字！  "));
    return before;
  }
  if (videoBlocked_) {
    videoBlocked_ = false;
    for (int i = 0; i < PageControl1->count(); ++i) {
      const QWidget* page = PageControl1->widget(i);
      // Restores the tabs: slide mode gets all tabs, and description mode gets only the text tab.
      PageControl1->setTabVisible(i, mode_ == edSlide || page == tabAddText);
    }
  }
  ShowPreNextImage();
  btnApplication->setEnabled(false);
  return before;
}

void TfrmEdit::ApplicationToCur() { WriteCurrent(false); }

// Writes the slide; with apply-to-all items ticked it starts the run and
// answers true (the run's end closes the editor or hands it back).
bool TfrmEdit::WriteCurrent(bool closeWin) {
  // Turned off first, so a failed or blocked write leaves nothing pending.
  btnApplication->setEnabled(false);
  if (videoBlocked_) return false;
  const TApplyItems items = TickedItems();
  // The size hint is shown only when all items, the texts or the pictures are ticked for the other
  // slides.
  if (items & (ApplyBit(aiAll) | ApplyBit(aiTexts) | ApplyBit(aiPictures))) NotSameSizeHint();
  // On failure the host has already told the user why.
  if (!host_.WriteBack(slide_, edits_, mode_)) return false;
  PngList->RepaintSlide(slide_);
  // The pictures are rendered on the worker while the window shows the
  // gauge; the run's end closes the editor or hands it back.
  const bool slide = mode_ == edSlide && !otherEdited_;
  // Only a real slide edit renders work pictures or applies items to other slides; the header,
  // trailer, watermark, descriptions and album frame pass 0 items.
  return StartRun(closeWin, slide && host_.WorkPictures(), slide ? items : 0);
}

void TfrmEdit::btnOkClick() {
  // Disabled so a second press cannot start another write.
  btnOk->setEnabled(false);
  // A started run closes the dialog when it ends. When WriteCurrent answers false, or nothing was
  // pending, the dialog closes at once.
  if (btnApplication->isEnabled() && WriteCurrent(true)) return;
  accept();
}

}  // namespace quill
