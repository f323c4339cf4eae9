// The picture and picture-in-picture tabs of the slide editor: one list of
// a slide's picture overlays and one set of controls, shown on whichever of
// the two tabs is active; the adornment tiles on the picture tab; the
// selected overlay's box on the canvas.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTransform>
#include <QVBoxLayout>
#include <cmath>

#include "Quill/core/Languages.h"
#include "Quill/editors/AdornTiles.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/EditFrmWidgets.h"
#include "Quill/editors/OverlayList.h"
#include "Quill/render/overlaycommon.h"
#include "Quill/render/overlaystrings.h"
#include "Quill/render/picoverlay.h"
#include "Quill/render/textoverlay.h"
#include "Quill/ui/FileChooser.h"
#include "platform/base/format.h"
#include "platform/base/paths.h"
#include "platform/gfx/picturefile.h"

namespace quill {

namespace {

// An overlay picture's own size; empty when it cannot be read.
QSize PictureSize(const QString& path, QString* why) {
  // Every message the loader reports is collected, so the caller can show all of them at once.
  QStringList reports;
  const QImage picture = LoadOverlayPicture(path, [&](const QString& m) { reports << m; });
  if (why) *why = reports.join(QLatin1Char('\n'));
  return picture.size();
}

// An overlay picture's size as it is drawn: upright, as the compositor
// reads it; empty when it cannot be told.
QSize DrawnPictureSize(const QString& storedPath) {
  // This reads the size of the stored path's file rather than decoding the picture.
  return nv::PictureFileSize(nv::FromStoredPath(storedPath));
}

}  // namespace

QWidget* TfrmEdit::CreateImagePanel() {
  // One panel serves both picture tabs. PlaceImagePanel moves it into whichever tab is current.
  imagePanel = new QWidget;
  imagePanel->setObjectName("imagePanel");
  auto* row = new QHBoxLayout(imagePanel);
  row->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* left =
      OverlayListColumn(imagePanel, "chlbAddImage", chlbAddImage, btnDeleteImage, btnImageUp, btnImageDown);
  btnAddImageBrower = new QPushButton(lang::Editfrm_AddImage, imagePanel);
  left->addWidget(btnAddImageBrower);
  row->addLayout(left, 2);

  spSkinPageControlAddImage = new QTabWidget(imagePanel);
  spSkinPageControlAddImage->setObjectName("spSkinPageControlAddImage");
  Adorn = new TAdornTiles(spSkinPageControlAddImage);
  Adorn->Face = palette().button().color();
  auto* box = new QScrollArea;
  box->setObjectName("spSkinScrollBox1");
  // The scroll area's viewport gets this form as event filter, like the two picture tabs below, so
  // clicks on their background reach this form.
  box->viewport()->installEventFilter(this);
  box->setWidgetResizable(true);
  auto* settings = new QWidget;
  TSettingsLines lines(settings);
  edtImageFile = new QLineEdit(settings);
  edtImageFile->setReadOnly(true);
  sEdAddImageLeft =
      NamedSpin(settings, kOverlayPositionRange.Min, kOverlayPositionRange.Max, "sEdAddImageLeft");
  sEdAddImageTop =
      NamedSpin(settings, kOverlayPositionRange.Min, kOverlayPositionRange.Max, "sEdAddImageTop");
  edtHPecent = NamedSpin(settings, kStretchRange.Min, kStretchRange.Max, "edtHPecent");
  edtVPecent = NamedSpin(settings, kStretchRange.Min, kStretchRange.Max, "edtVPecent");
  chkKeepProportion = new QCheckBox(lang::Editfrm_Proportion, settings);
  chkKeepProportion->setChecked(true);
  sEAlphaBlendValue = NamedSpin(settings, 0, 100, "sEAlphaBlendValue");
  edImageRotate = NamedSpin(settings, 0, 360, "edImageRotate");
  // Wrapping lets the rotation run past 360 back to 0, and below 0 to 360.
  edImageRotate->setWrapping(true);  // up at 360 gives 0
  edImageFlip = new QComboBox(settings);
  // The three flip items match the clamp to 0..2 in ShowPictureValues.
  edImageFlip->addItems({QStringLiteral("  -- "), QStringLiteral("水平"), QStringLiteral("垂直")});
  cmbShapeMode = new QComboBox(settings);
  // The nine shape items match the clamp to 0..8 in ShowPictureValues.
  cmbShapeMode->addItems({QStringLiteral("方形"), QStringLiteral("椭圆形"), QStringLiteral("圆形"),
                          QStringLiteral("星形"), QStringLiteral("五边形"), QStringLiteral("六边形"),
                          QStringLiteral("菱形"), QStringLiteral("梯形"), QStringLiteral("平行四边形")});
  edFrameWidth = NamedSpin(settings, kFrameWidthRange.Min, kFrameWidthRange.Max, "edFrameWidth");
  btnFrameColor = new QPushButton(settings);
  lines.Line(lang::Editfrm_Image, edtImageFile);
  lines.Line(lang::Editfrm_Left, sEdAddImageLeft);
  lines.Line(lang::Editfrm_Top, sEdAddImageTop);
  lines.Line(lang::Editfrm_HTensile, edtHPecent, new QLabel(QStringLiteral("%"), settings));
  lines.Line(lang::Editfrm_VTensile, edtVPecent, chkKeepProportion);
  lines.Line(lang::Editfrm_Transparency, sEAlphaBlendValue);
  lines.Line(QStringLiteral("旋转角度："), edImageRotate);
  lines.Line(QStringLiteral("翻转："), edImageFlip);
  lines.Line(QStringLiteral("图片轮廓："), cmbShapeMode);
  lines.Line(QStringLiteral("图片边框："), edFrameWidth, new QLabel(lang::LRC_Pixels, settings));
  lines.Line(QStringLiteral("边框颜色："), btnFrameColor);
  box->setWidget(settings);
  spSkinPageControlAddImage->addTab(Adorn, QStringLiteral("图片"));
  spSkinPageControlAddImage->addTab(box, QStringLiteral("设置"));
  row->addWidget(spSkinPageControlAddImage, 3);
  // Each picture tab gets an empty layout to receive the shared panel. The panel starts on the
  // plain picture tab.
  for (QWidget* page : {tabAddImage, TabPicInPic}) {
    new QVBoxLayout(page);
    page->installEventFilter(this);
  }
  tabAddImage->layout()->addWidget(imagePanel);
  SetColorButton(btnFrameColor, frameColor_);
  return imagePanel;
}

void TfrmEdit::ConnectImageTab() {
  // Every plain control funnels into one writer, which stores the whole control set into the
  // selected row.
  const auto writer = [this] { sEdAddImageLeftChange(); };
  for (QSpinBox* s : {sEdAddImageLeft, sEdAddImageTop, sEAlphaBlendValue, edImageRotate, edFrameWidth})
    connect(s, &QSpinBox::valueChanged, this, writer);
  for (QComboBox* c : {edImageFlip, cmbShapeMode}) connect(c, &QComboBox::currentIndexChanged, this, writer);
  // The stretch edits: with the proportion kept the other follows.
  const auto stretch = [this](QSpinBox* other) {
    return [this, other](int value) {
      // The check comes first, so while controls are being filled the other stretch box is not
      // mirrored.
      if (!WritersAllowed()) return;
      if (chkKeepProportion->isChecked()) {
        // Blocking the other box keeps its own stretch handler from firing. Without that, the two
        // boxes would echo each other and the row would be written twice.
        const QSignalBlocker block(other);
        other->setValue(value);
      }
      sEdAddImageLeftChange();
    };
  };
  connect(edtHPecent, &QSpinBox::valueChanged, this, stretch(edtVPecent));
  connect(edtVPecent, &QSpinBox::valueChanged, this, stretch(edtHPecent));
  connect(btnFrameColor, &QPushButton::clicked, this, [this] {
    if (PickColor(btnFrameColor, &frameColor_)) sEdAddImageLeftChange();
  });
  connect(btnAddImageBrower, &QPushButton::clicked, this, [this] { btnAddImageBrowerClick(); });
  connect(btnDeleteImage, &QPushButton::clicked, this, [this] { btnDeleteImageClick(); });
  connect(btnImageUp, &QPushButton::clicked, this, [this] { MoveOverlay(true, -1); });
  connect(btnImageDown, &QPushButton::clicked, this, [this] { MoveOverlay(true, 1); });
  connect(chlbAddImage, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Ticking opens the settings tab, and the list string is rebuilt so the tick is stored.
    spSkinPageControlAddImage->setCurrentIndex(1);
    const int row = chlbAddImage->row(item);
    pictureList_->SetTicked(row, item->checkState() == Qt::Checked);
    // A picture that cannot be read is not drawn.
    if (item->checkState() == Qt::Checked) CheckOverlayPicture(row);
    edits_.Pictures = pictureList_->String();
    edits_.HasPictures = HasDrawnOverlay(edits_.Pictures);
    UpdatePreview();
    Changed();
  });
  connect(chlbAddImage, &QListWidget::currentRowChanged, this, [this](int row) {
    // isChangeListI is raised by code that changes the row itself, so those changes are not
    // handled again here.
    if (isChangeListI || row < 0) return;
    spSkinPageControlAddImage->setCurrentIndex(1);
    pictureList_->Select(row);
    // The flag is held while the controls are filled from the row. The controls' own change
    // handlers then do not write back a half-filled row.
    isChangeListI = true;
    TPictureValues v = PictureControls();
    ReadPictureValues(pictureList_->Row(row).Item, v, TabShape(PictureInPicture()),
                      TabFrameWidth(PictureInPicture()));
    ShowPictureValues(v);
    SetOverlayListHint(chlbAddImage, pictureList_->Row(row).Caption);
    isChangeListI = false;
    // Selecting a ticked row that cannot be read unticks it. Only in that case is the stored list
    // rewritten.
    if (pictureList_->Row(row).Ticked && !CheckOverlayPicture(row)) {
      edits_.Pictures = pictureList_->String();
      edits_.HasPictures = HasDrawnOverlay(edits_.Pictures);
      Changed();
    }
    if (isVisible()) UpdatePreview();
    ImageEnabling();
  });
  for (QObject* o : std::initializer_list<QObject*>{chlbAddImage->viewport(), chlbAddImage})
    o->installEventFilter(this);
  // Clicking an adornment tile adds it as a picture overlay through the same checks as a browsed
  // file.
  Adorn->OnClick = [this](const QString& file) { AddPictureOverlay(file); };
}

bool TfrmEdit::PictureInPicture() const { return PageControl1->currentWidget() == TabPicInPic; }

// The shared controls go to the picture tab shown; with nothing selected
// they take that tab's shape and frame.
void TfrmEdit::PlaceImagePanel() {
  QWidget* page = PageControl1->currentWidget();
  if (page != tabAddImage && page != TabPicInPic) return;
  const bool pip = page == TabPicInPic;
  // With no row selected, the shape and frame controls show the defaults of the tab now open. The
  // flag stops these writes from being stored.
  if (pictureList_->Selected() < 0) {
    isChangeListI = true;
    cmbShapeMode->setCurrentIndex(TabShape(pip));
    edFrameWidth->setValue(TabFrameWidth(pip));
    isChangeListI = false;
  }
  // Adding the panel to another layout moves it there. It is shown again because the move can
  // leave it hidden.
  if (imagePanel->parentWidget() != page) {
    page->layout()->addWidget(imagePanel);
    imagePanel->show();
  }
  // The adornment tiles exist only on the plain picture tab, and the browse button only on the
  // picture-in-picture tab. Each tab opens on the page it has.
  spSkinPageControlAddImage->setTabVisible(0, !pip);
  btnAddImageBrower->setVisible(pip);
  spSkinPageControlAddImage->setCurrentIndex(pip ? 1 : 0);
}

TPictureValues TfrmEdit::PictureControls() const {
  TPictureValues v;
  // The full path lives in the tooltip, while the line edit shows only the file name.
  v.FileName = edtImageFile->toolTip();
  v.Left = sEdAddImageLeft->value();
  v.Top = sEdAddImageTop->value();
  v.HPercent = edtHPecent->value();
  v.VPercent = edtVPecent->value();
  v.Alpha = sEAlphaBlendValue->value();
  v.Rotate = edImageRotate->value();
  // currentIndex is -1 when nothing is chosen, and max turns that into 0.
  v.Flip = std::max(edImageFlip->currentIndex(), 0);
  v.Shape = std::max(cmbShapeMode->currentIndex(), 0);
  v.FrameWidth = edFrameWidth->value();
  v.FrameColor = frameColor_;
  return v;
}

void TfrmEdit::ShowPictureValues(const TPictureValues& v) {
  edtImageFile->setToolTip(v.FileName);
  edtImageFile->setText(QFileInfo(v.FileName).fileName());
  // The position is truncated toward zero, so 12.7 shows as 12 and -3.9 as -3.
  sEdAddImageLeft->setValue(int(std::trunc(v.Left)));
  sEdAddImageTop->setValue(int(std::trunc(v.Top)));
  edtHPecent->setValue(v.HPercent);
  edtVPecent->setValue(v.VPercent);
  sEAlphaBlendValue->setValue(v.Alpha);
  edImageRotate->setValue(v.Rotate);
  edImageFlip->setCurrentIndex(std::clamp(v.Flip, 0, 2));
  cmbShapeMode->setCurrentIndex(std::clamp(v.Shape, 0, 8));
  edFrameWidth->setValue(v.FrameWidth);
  frameColor_ = v.FrameColor;
  SetColorButton(btnFrameColor, frameColor_);
}

// The defaults are taken from a fresh TPictureValues, with the current tab's shape and frame
// width.
void TfrmEdit::ShowNoPicture() {
  TPictureValues v;
  v.FileName.clear();
  v.Shape = TabShape(PictureInPicture());
  v.FrameWidth = TabFrameWidth(PictureInPicture());
  ShowPictureValues(v);
}

void TfrmEdit::ShowImageRows() { ShowOverlayRows(chlbAddImage, *pictureList_); }

void TfrmEdit::ImageEnabling() {
  EnableOverlayButtons(*pictureList_, btnImageUp, btnImageDown, btnDeleteImage);
}

// A ticked row whose picture cannot be read is unticked and the reason
// shown; the row stays. False when that happened.
bool TfrmEdit::CheckOverlayPicture(int row) {
  // A row out of range counts as fine, so callers do nothing.
  if (row < 0 || row >= pictureList_->Count()) return true;
  QString why;
  if (!PictureSize(OverlayPayload(pictureList_->Row(row).Item), &why).isEmpty()) return true;
  pictureList_->SetTicked(row, false);
  {
    // The signal blocker keeps the untick from re-entering the itemChanged handler.
    const QSignalBlocker block(chlbAddImage);
    if (QListWidgetItem* item = chlbAddImage->item(row)) item->setCheckState(Qt::Unchecked);
  }
  host_.ShowError(why);
  return false;
}

void TfrmEdit::GetAddImageParms(const QString& pictures) {
  // Every ticked row is checked on load. Unreadable pictures are unticked but stay in the list.
  pictureList_->Load(pictures);
  // Pictures that cannot be read are not drawn; the list keeps them.
  QStringList reports;
  bool unticked = false;
  for (int i = 0; i < pictureList_->Count(); ++i) {
    if (!pictureList_->Row(i).Ticked) continue;
    QString why;
    if (PictureSize(OverlayPayload(pictureList_->Row(i).Item), &why).isEmpty()) {
      pictureList_->SetTicked(i, false);
      reports << why;
      unticked = true;
    }
  }
  // The list is reloaded from its own string only when something changed. Otherwise the given
  // string is stored unchanged.
  if (unticked) pictureList_->Load(pictureList_->String());
  edits_.Pictures = unticked ? pictureList_->String() : pictures;
  edits_.HasPictures = HasDrawnOverlay(edits_.Pictures);
  isChangeListI = true;
  ShowImageRows();
  if (pictureList_->Selected() < 0) {
    ShowNoPicture();
  } else {
    TPictureValues v = PictureControls();
    ReadPictureValues(pictureList_->Row(pictureList_->Selected()).Item, v, TabShape(PictureInPicture()),
                      TabFrameWidth(PictureInPicture()));
    ShowPictureValues(v);
  }
  isChangeListI = false;
  ImageEnabling();
  // All the reasons are shown together in one error, after the controls are filled.
  if (!reports.isEmpty()) host_.ShowError(reports.join(QLatin1Char('\n')));
}

void TfrmEdit::sEdAddImageLeftChange() {
  if (!WritersAllowed()) return;
  const int sel = pictureList_->Selected();
  // With nothing selected, no row changes, but the string and the preview are still refreshed.
  if (sel >= 0) pictureList_->SetItem(sel, WritePictureValues(PictureControls()));
  edits_.Pictures = pictureList_->String();
  edits_.HasPictures = HasDrawnOverlay(edits_.Pictures);
  UpdatePreview();
  Changed();
}

void TfrmEdit::AddPictureOverlay(const QString& path) {
  // A path that the list string cannot hold is refused before the picture is read.
  if (!IsStorableOverlayPayload(path)) {
    host_.ShowError(OverlaySeparatorRefusal());
    return;
  }
  QString why;
  if (PictureSize(path, &why).isEmpty()) {
    host_.ShowError(why);
    return;
  }
  const QSize work = shownSize_;
  isChangeListI = true;
  TPictureValues v;
  v.FileName = path;
  // The new place is derived from the current controls and the shown size, so consecutive
  // additions do not land on the same spot.
  v.Left = NextOverlayPosition(sEdAddImageLeft->value(), work.width());
  v.Top = NextOverlayPosition(sEdAddImageTop->value(), work.height());
  v.Shape = TabShape(PictureInPicture());
  v.FrameWidth = TabFrameWidth(PictureInPicture());
  v.FrameColor = frameColor_;
  ShowPictureValues(v);
  // The row is built from the controls just filled, so the list stores exactly what is shown.
  pictureList_->Insert(WritePictureValues(PictureControls()));
  isChangeListI = false;
  OverlayListChanged(true, WritersAllowed());
}

void TfrmEdit::btnAddImageBrowerClick() {
  // The filter is written as description|pattern pairs and turned into a Qt filter. %s and %1:s
  // take the two language strings.
  const QString pairs = nv::Format(
      QStringLiteral("%s (*.gif;*.png;*.jpg;*.jpe;*.jpeg;*.bmp)|*.gif;*.png;*.jpg;*.jpe;*.jpeg;*.bmp|"
                     "GIF %1:s (*.gif)|*.gif|Portable Network Graphics (*.png)|*.png|"
                     "JPEG %1:s (*.jpg;*.jpe;*.jpeg)|*.jpg;*.jpe;*.jpeg|Bitmaps (*.bmp)|*.bmp"),
      {lang::Dialog_AllSupportedFile, lang::Dialog_ImageFormat});
  const QString file = host_.ChooseOverlayPicture(QtFileFilter(pairs));
  // Cancelling the dialog returns an empty name, and nothing happens.
  if (file.isEmpty()) return;
  AddPictureOverlay(file);
}

void TfrmEdit::btnDeleteImageClick() {
  const int sel = pictureList_->Selected();
  if (sel < 0) return;
  pictureList_->Remove(sel);
  isChangeListI = true;
  // The controls are cleared only when the list becomes empty. Otherwise they keep the last values
  // until another row is selected.
  if (pictureList_->Count() == 0) ShowNoPicture();
  isChangeListI = false;
  OverlayListChanged(true);
}

// A click on the tab's background: no picture selected.
void TfrmEdit::tabAddImageMouseDown() {
  const bool had = pictureList_->Selected() >= 0;
  pictureList_->Select(-1);
  ClearOverlayRow(chlbAddImage);
  isChangeListI = true;
  ShowNoPicture();  // a white frame colour too
  isChangeListI = false;
  // The preview is redrawn only when something had been selected, because only then does its box
  // disappear.
  if (had) UpdatePreview();
  ImageEnabling();
}

// The selected overlay's box on the canvas: a picture's on the picture
// tabs, a text's outline on the text tab, each only while it is drawn.
void TfrmEdit::ShowOverlayFrame() {
  QWidget* page = PageControl1->currentWidget();
  const double scale = ImagePreview->Scale();
  // toPreview turns picture pixels into preview pixels by dividing by the scale: a left of 500 at
  // scale 2.5 becomes 200.
  const auto toPreview = [scale](const QRectF& r) {
    return QRect(Rnd(r.left() / scale), Rnd(r.top() / scale), Rnd(r.width() / scale),
                 Rnd(r.height() / scale));
  };
  if ((page == tabAddImage || page == TabPicInPic) && pictureList_->DrawnIndex() >= 0) {
    TPictureValues v;
    ReadPictureValues(pictureList_->Row(pictureList_->Selected()).Item, v, 0, 0);
    // The size is read from the file as the compositor reads it. If it cannot be read, an empty
    // box hides the frame.
    const QSize natural = DrawnPictureSize(v.FileName);
    if (natural.isEmpty()) {
      ImagePreview->SetOverlay(TEditCanvas::ovPicture, {});
      return;
    }
    // The placed size is the natural size times the stretch percentages. An 800-wide picture at
    // 50% is 400 wide.
    const QRectF place(v.Left, v.Top, Rnd(natural.width() * v.HPercent / 100.0),
                       Rnd(natural.height() * v.VPercent / 100.0));
    QRectF box = place;
    // A turned picture is framed by the bounding box of its turn about its centre. A 200×100
    // picture at 90° gives a 100×200 box with the same centre.
    if (v.Rotate > 0) {
      QTransform t;
      t.translate(place.center().x(), place.center().y());
      t.rotate(v.Rotate);
      t.translate(-place.center().x(), -place.center().y());
      box = t.mapRect(place);
    }
    // The canvas uses this height-to-width ratio when Shift keeps the aspect while resizing.
    ImagePreview->OverlayAspect = double(natural.height()) / natural.width();
    ImagePreview->SetOverlay(TEditCanvas::ovPicture, toPreview(box));
    return;
  }
  if (page == tabAddText && textList_->DrawnIndex() >= 0) {
    // The box of what the preview draws, outline included.
    const std::optional<TOverlayItemParts> parts =
        SplitOverlayItem(kOverlayDrawnHead + textList_->Row(textList_->Selected()).Item);
    TextOverlayItem item;
    nv::TRect r;
    // If parsing fails, r stays default-constructed and the canvas gets that box.
    if (parts && ReadTextOverlayItem(*parts, &item, nullptr)) r = DrawnTextBox(item, scale);
    ImagePreview->SetOverlay(TEditCanvas::ovText, QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
    return;
  }
  ImagePreview->SetOverlay(TEditCanvas::ovNone, {});
}

// A drag on the canvas begins: the preview without the overlay, and the
// overlay alone as the picture that follows the pointer.
QImage TfrmEdit::OverlayPressed() {
  const bool picture = ImagePreview->Overlay() == TEditCanvas::ovPicture;
  const TOverlayList& list = picture ? *pictureList_ : *textList_;
  const int sel = list.Selected();
  if (sel < 0) return {};
  const std::optional<TOverlayItemParts> parts = SplitOverlayItem(kOverlayDrawnHead + list.Row(sel).Item);
  // A copy of the list with the selected row unticked renders the preview without that overlay.
  // edits_ itself is left untouched.
  TOverlayList without = list;
  without.SetTicked(sel, false);
  TSlideEdits hidden = edits_;
  (picture ? hidden.Pictures : hidden.Texts) = without.String();
  shown_ = RenderEditedPreview(previewSource_, hidden, PreviewBox(EditedSize(previewSource_.Work, hidden)),
                               &shownSize_);
  ReSetImagePanel();
  const QRect box = ImagePreview->OverlayBox();
  if (!parts || box.isEmpty()) return {};
  // The sprite is exactly the box's size and transparent. The painter is shifted so the overlay's
  // preview position lands at the sprite's origin.
  QImage sprite(box.size(), QImage::Format_ARGB32_Premultiplied);
  sprite.fill(Qt::transparent);
  QPainter p(&sprite);
  p.translate(-box.topLeft());
  const double scale = ImagePreview->Scale();
  if (picture) {
    PictureOverlayItem item;
    if (ReadPictureOverlayItem(*parts, &item, nullptr))
      DrawPictureOverlayItem(p, item, LoadOverlayPicture(item.FileName, {}), scale);
  } else {
    TextOverlayItem item;
    if (ReadTextOverlayItem(*parts, &item, nullptr)) DrawTextOverlayItem(p, item, scale);
  }
  // A null sprite is returned when there is no selection or no box. The canvas then drags only its
  // outline.
  return sprite;
}

// A drag on the canvas ended: a move gives the overlay its new place, a
// resize its new percentages (its place stays).
void TfrmEdit::OverlayDragged(QPoint moved, const QRect& box, bool resized) {
  const double scale = ImagePreview->Scale();
  // shifted converts a picture-pixel value to preview pixels, adds the move, and converts back.
  // 500 at scale 2.5 moved by 40 gives (200+40)×2.5 = 600.
  const auto shifted = [scale](int value, int by) { return Rnd((Rnd(value / scale) + by) * scale); };
  if (ImagePreview->Overlay() == TEditCanvas::ovText) {
    // isChangeList is held while both positions are written, and the single comboFontNameChange
    // call then applies them together.
    isChangeList = true;
    seAddTextLeft->setValue(shifted(seAddTextLeft->value(), moved.x()));
    seAddTextTop->setValue(shifted(seAddTextTop->value(), moved.y()));
    isChangeList = false;
    comboFontNameChange();
    return;
  }
  isChangeListI = true;
  if (!resized) {
    sEdAddImageLeft->setValue(shifted(sEdAddImageLeft->value(), moved.x()));
    sEdAddImageTop->setValue(shifted(sEdAddImageTop->value(), moved.y()));
  } else {
    const QSize natural = DrawnPictureSize(edtImageFile->toolTip());
    if (!natural.isEmpty()) {
      // The percentage is box width over the natural width in preview pixels. An 800-wide picture
      // at scale 2 is 400 preview pixels, so a 200-wide box gives 50.
      const int h = Rnd(box.width() * 100.0 / (natural.width() / scale));
      edtHPecent->setValue(h);
      // With the proportion kept, the vertical percentage copies the horizontal one instead of
      // following the box's height.
      edtVPecent->setValue(
          chkKeepProportion->isChecked() ? h : Rnd(box.height() * 100.0 / (natural.height() / scale)));
    }
  }
  isChangeListI = false;
  // The flag was held during the writes, and this one call stores the row and refreshes the
  // preview.
  sEdAddImageLeftChange();
}

}  // namespace quill
