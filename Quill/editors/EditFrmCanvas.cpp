// The preview canvas with its crop box, the crop tab and the preview the
// editor draws on it.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "Quill/editors/EditFrm.h"
#include "Quill/editors/EditFrmWidgets.h"
#include "Quill/render/picshow.h"

namespace quill {

namespace {

// The cursor over a box: its handle's resize arrow, the move cross inside
// it, the arrow elsewhere.
Qt::CursorShape BoxCursor(int handle, bool inside) {
  static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeHorCursor,   Qt::SizeBDiagCursor,
                                            Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeHorCursor,
                                            Qt::SizeBDiagCursor, Qt::SizeVerCursor};
  return handle >= 0 ? shapes[handle] : inside ? Qt::SizeAllCursor : Qt::ArrowCursor;
}

}  // namespace

// The picture is drawn at Offset() in paintEvent, and scale_ converts its pixels to the shown
// picture's pixels. ReSetImagePanel passes 2.5 when a 2000-pixel-wide picture is drawn 800 wide.
void TEditCanvas::SetPicture(const QImage& preview, double scale) {
  preview_ = preview;
  scale_ = scale;
  update();
}

// The box is in preview pixels. With shown false it is kept but neither drawn nor draggable.
void TEditCanvas::SetBox(const TCropBox& box, bool shown) {
  box_ = box;
  boxShown_ = shown;
  update();
}

// While an overlay drag runs, the canvas keeps its own box. A preview refresh in the middle of the
// drag therefore cannot snap the dragged box back to the stored place.
void TEditCanvas::SetOverlay(int kind, const QRect& box) {
  if (overlayDrag_) return;
  overlay_ = kind;
  overlayBox_ = box;
  update();
}

// An overlay with a non-empty box is painted instead of the crop box. With an empty overlay box,
// painting falls through to the crop box.
void TEditCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  // Everything below is painted in preview pixels, so each box is translated by the same Offset()
  // as the picture.
  p.drawImage(Offset(), preview_);
  if (overlay_ != ovNone && !overlayBox_.isEmpty()) {
    p.translate(Offset());
    const QRect& b = overlayBox_;
    // During a drag, the sprite from OnOverlayPressed is stretched into the moving box. The
    // preview underneath was redrawn without that overlay.
    if (overlayDrag_ && !sprite_.isNull()) p.drawImage(b, sprite_);
    if (overlay_ == ovText) {
      // One pixel outside the text.
      p.setPen(QPen(Qt::white, 1, Qt::DashLine));
      p.drawRect(b.adjusted(-1, -1, 0, 0));
      return;
    }
    // A picture overlay gets the dashed box plus eight square handles. The handles are 6×6 and
    // centred on the points that HandleAt tests.
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    p.drawRect(b.x(), b.y(), b.width(), b.height());
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    for (const QPoint& c : FramePoints({b.left(), b.top(), b.left() + b.width(), b.top() + b.height()}))
      p.drawRect(c.x() - 3, c.y() - 3, 6, 6);
    return;
  }
  if (!boxShown_) return;
  p.translate(Offset());
  p.setPen(QPen(Qt::white, 1, Qt::DashLine));
  p.drawRect(box_.L, box_.T, box_.Width(), box_.Height());
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  for (const QPoint& c : FramePoints(box_)) p.drawRect(c.x() - 3, c.y() - 3, 6, 6);
}

// In overlay mode the crop box takes no presses. A press that hits neither a handle nor the box
// interior leaves handle_ at -1 and moving_ false, so later moves only change the cursor.
void TEditCanvas::mousePressEvent(QMouseEvent* e) {
  if (overlay_ != ovNone) {
    if (e->button() == Qt::LeftButton) OverlayPress(e->position().toPoint() - Offset());
    return;
  }
  if (!boxShown_ || e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint() - Offset();
  handle_ = HandleAt(box_, p);
  moving_ = handle_ < 0 && box_.Contains(p);
  anchor_ = p;
}

void TEditCanvas::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint() - Offset();
  // Only picture overlays get resize handles. A text overlay can only be moved, so it shows the
  // move cross inside it and the arrow elsewhere.
  if (overlay_ != ovNone) {
    if (overlayDrag_ && (e->buttons() & Qt::LeftButton)) {
      OverlayStep(p, e->modifiers() == Qt::ShiftModifier);
      return;
    }
    const TCropBox b{overlayBox_.left(), overlayBox_.top(), overlayBox_.left() + overlayBox_.width(),
                     overlayBox_.top() + overlayBox_.height()};
    const int h = overlay_ == ovPicture && !overlayBox_.isEmpty() ? HandleAt(b, p) : -1;
    setCursor(BoxCursor(h, b.Contains(p)));
    return;
  }
  // If the button is up, or the press missed the box, the move only updates the hover cursor.
  // Shift must be the only modifier held to lock the aspect.
  if (!(e->buttons() & Qt::LeftButton) || (handle_ < 0 && !moving_)) {
    const int h = boxShown_ ? HandleAt(box_, p) : -1;
    setCursor(BoxCursor(h, boxShown_ && box_.Contains(p)));
    return;
  }
  Step(p, e->modifiers() == Qt::ShiftModifier);
}

void TEditCanvas::mouseReleaseEvent(QMouseEvent* e) {
  if (overlay_ != ovNone) {
    if (!overlayDrag_) return;
    // The release point is applied as a last step. handle_ is read before it is reset, so the
    // callback learns whether this was a resize or a move.
    OverlayStep(e->position().toPoint() - Offset(), e->modifiers() == Qt::ShiftModifier);
    overlayDrag_ = false;
    sprite_ = QImage();
    const bool resized = handle_ >= 0;
    handle_ = -1;
    moving_ = false;
    setCursor(Qt::ArrowCursor);
    // moved_ is the total move in preview pixels since the press. The callback converts it back to
    // picture coordinates.
    if (OnOverlayDragged) OnOverlayDragged(moved_, overlayBox_, resized);
    return;
  }
  if (handle_ >= 0 || moving_) Step(e->position().toPoint() - Offset(), e->modifiers() == Qt::ShiftModifier);
  handle_ = -1;
  moving_ = false;
}

// The anchor is the last pointer position already applied. Each step uses only the travel since
// that position.
void TEditCanvas::Step(QPoint p, bool shift) {
  const QPoint d = p - anchor_;
  if (moving_) {
    // A move is clamped to the preview size, yet the anchor still jumps to the pointer. Travel
    // lost at an edge is therefore dropped.
    MoveCropBox(box_, d.x(), d.y(), preview_.size());
    anchor_ = p;
  } else {
    TCropDrag drag;
    drag.Mode = CropMode;
    drag.AspectLock = shift;
    drag.OutputRate = OutputRate;
    drag.Picture = Picture;
    drag.Preview = preview_.size();
    // The anchor advances only by what ResizeCropBox returns. Pointer travel it did not apply is
    // carried into the next step, so the handle catches up once the pointer comes back within
    // reach.
    anchor_ += ResizeCropBox(box_, handle_, d.x(), d.y(), drag);
  }
  update();
  // OnBoxChanged is called on every step, not only at release. The crop values update live while
  // dragging.
  if (OnBoxChanged) OnBoxChanged(box_);
}

// The overlay box is converted to the TCropBox edge form, so HandleAt and Contains can be reused.
// Right and bottom are left plus width and top plus height.
bool TEditCanvas::OverlayPress(QPoint p) {
  if (overlayBox_.isEmpty()) return false;
  const TCropBox b{overlayBox_.left(), overlayBox_.top(), overlayBox_.left() + overlayBox_.width(),
                   overlayBox_.top() + overlayBox_.height()};
  handle_ = overlay_ == ovPicture ? HandleAt(b, p) : -1;
  moving_ = handle_ < 0 && b.Contains(p);
  // overlayDrag_ is set before OnOverlayPressed runs. Any SetOverlay call made while the sprite is
  // built is therefore ignored.
  overlayDrag_ = handle_ >= 0 || moving_;
  anchor_ = p;
  moved_ = {};
  if (overlayDrag_ && OnOverlayPressed) sprite_ = OnOverlayPressed();
  return overlayDrag_;
}

// Overlay boxes are neither bounded nor kept at a minimum size; with Shift a
// handle keeps the picture's aspect.
void TEditCanvas::OverlayStep(QPoint p, bool shift) {
  int dx = p.x() - anchor_.x(), dy = p.y() - anchor_.y();
  int L = overlayBox_.left(), T = overlayBox_.top();
  int R = L + overlayBox_.width(), B = T + overlayBox_.height();
  if (moving_) {
    L += dx, R += dx, T += dy, B += dy;
    moved_ += QPoint(dx, dy);
  } else if (shift && OverlayAspect > 0) {
    const double k = OverlayAspect;
    const int w = std::max(R - L, 1), h = std::max(B - T, 1);
    switch (handle_) {
      case 0: dy = RoundHalf(dx * k), L += dx, T += dy; break;
      case 1:
      case 2: dy = RoundHalf(dx * k), L += dx, B -= dy; break;
      case 3: dx = dy * w / h, R += dx, B += dy; break;
      case 4:
      case 5: dy = RoundHalf(dx * k), R += dx, B += dy; break;
      default: dx = dy * w / h, R -= dx, T += dy; break;
    }
  } else {
    switch (handle_) {
      case 0: L += dx, T += dy; break;
      case 1: L += dx; break;
      case 2: L += dx, B += dy; break;
      case 3: B += dy; break;
      case 4: R += dx, B += dy; break;
      case 5: R += dx; break;
      case 6: R += dx, T += dy; break;
      default: T += dy; break;
    }
  }
  // The anchor moves by the dx/dy actually used. In aspect mode that can differ from the pointer's
  // travel on the derived axis.
  anchor_ += QPoint(dx, dy);
  // Nothing here orders the edges, so crossing them yields a QRect with negative width or height.
  overlayBox_ = QRect(L, T, R - L, B - T);
  update();
}

// The combo's item index becomes edits_.CropMode when the crop is applied.
QWidget* TfrmEdit::CreateCropTab() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  cboCutMode = new QComboBox(page);
  cboCutMode->addItems({QStringLiteral("按输出视频宽高比裁剪（无黑边）"),
                        QStringLiteral("按原图片宽高比裁剪"), QStringLiteral("按方形裁剪"),
                        QStringLiteral("自由裁剪")});
  // The lambda makes the X and Y boxes with one decimal and a wide upper limit. Their real limits
  // come from the crop logic, not from the spin box.
  const auto spin = [page](double max) {
    auto* s = new QDoubleSpinBox(page);
    s->setRange(0, max);
    s->setDecimals(1);
    return s;
  };
  edtCutLeft = spin(100000);
  edtCutTop = spin(100000);
  // A position is taken when it is finished, not digit by digit: one past
  // the edge is moved back onto the picture.
  for (QDoubleSpinBox* s : {edtCutLeft, edtCutTop}) s->setKeyboardTracking(false);
  edtCutWidth = new QSpinBox(page);
  edtCutHeight = new QSpinBox(page);
  for (QSpinBox* s : {edtCutWidth, edtCutHeight}) {
    // Width and height start at 14 and step by 2. ShowCropValues later lowers the maximum to the
    // shown picture's size.
    s->setRange(14, 100000);
    s->setSingleStep(2);
  }
  btnCutImage = new QPushButton(QStringLiteral("裁剪"), page);
  btnCancelCut = new QPushButton(QStringLiteral("取消裁剪"), page);
  g->addWidget(new QLabel(QStringLiteral("裁剪方式："), page), 0, 0);
  g->addWidget(cboCutMode, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("X:"), page), 1, 0);
  g->addWidget(edtCutLeft, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Y:"), page), 1, 2);
  g->addWidget(edtCutTop, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("W:"), page), 2, 0);
  g->addWidget(edtCutWidth, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("H:"), page), 2, 2);
  g->addWidget(edtCutHeight, 2, 3);
  g->addWidget(btnCutImage, 3, 1);
  g->addWidget(btnCancelCut, 3, 3);
  return page;
}

QSize TfrmEdit::ShownSize() const {
  // A quarter turn swaps width and height, so a 4000×3000 source shows as 3000×4000 at 90 or 270.
  return edits_.Rotation == 90 || edits_.Rotation == 270 ? source_.transposed() : source_;
}

// loading_ is raised around these programmatic writes so that they are distinguishable from edits
// typed by the user.
void TfrmEdit::ShowCropValues() {
  const TCropValues v = ShownCrop(edits_, source_);
  const QSize shown = ShownSize();
  loading_ = true;
  // The maxima are set before the values, so a value is not clipped by the previous picture's
  // limits. max(...,14) keeps each maximum at least the minimum.
  edtCutWidth->setMaximum(std::max(shown.width(), 14));
  edtCutHeight->setMaximum(std::max(shown.height(), 14));
  edtCutLeft->setValue(v.X);
  edtCutTop->setValue(v.Y);
  // Width and height are rounded half away from zero, so 123.5 shows as 124.
  edtCutWidth->setValue(int(std::lround(v.W)));
  edtCutHeight->setValue(int(std::lround(v.H)));
  loading_ = false;
}

QSize TfrmEdit::PreviewBox(QSize full) const { return PreviewPanelRect(full, spSkinPanel2->size()).size(); }

// The preview may have been read smaller than the file. A larger copy is read only when the shown
// size needs more detail than the current one holds.
void TfrmEdit::EnsurePreviewSource(QSize full, QSize box) {
  const QSize fit = PreviewFit(full, box);
  // No re-read happens when there is no file, when the copy is already full scale (Factor ≥ 1), or
  // when nothing is shown.
  if (previewFile_.isEmpty() || previewSource_.Factor >= 1 || fit.isEmpty()) return;
  // needed is shown width over full width. A 4000-wide picture fitted into 1000 pixels needs 0.25.
  const double needed = double(fit.width()) / full.width();
  // A little softness is not worth a second reading.
  if (previewSource_.Factor >= needed * 0.9) return;
  const QSize work = previewSource_.Work;
  // The requested long side is the work size scaled by needed. A 4000×3000 work size at 0.5 asks
  // for 2000.
  const int side = int(std::ceil(std::max(work.width(), work.height()) * needed));
  TPreviewSource larger = LoadPreviewSource(previewFile_, side, nullptr);
  // The new copy replaces the old one only if it loaded and is actually larger. A failed read
  // keeps the current preview.
  if (!larger.Picture.isNull() && larger.Factor > previewSource_.Factor) previewSource_ = std::move(larger);
}

void TfrmEdit::UpdatePreview() {
  // The picture as the making run draws it; with the crop tab showing and no
  // crop applied, the whole picture with the box on it.
  const bool choosing = mode_ == edSlide && PageControl1->currentWidget() == TabCut && !edits_.CropOn;
  const QSize full = EditedSize(previewSource_.Work, edits_);
  const QSize box = PreviewBox(full);
  // The source is enlarged before rendering so that this render already uses it.
  EnsurePreviewSource(full, box);
  shown_ = RenderEditedPreview(previewSource_, edits_, box, &shownSize_);
  ShowCropValues();
  ReSetImagePanel();
  ImagePreview->CropMode = edits_.CropMode;
  ImagePreview->Picture = ShownSize();
  // The scale is read after ReSetImagePanel has set the new picture, so the box below matches it.
  const double scale = ImagePreview->Scale();
  ImagePreview->SetBox(CropBoxFromValues(ShownCrop(edits_, source_), scale), choosing);
  // ShowOverlayFrame comes last because it uses the scale just set.
  ShowOverlayFrame();
}

// The preview is drawn at the size it is shown; only a picture drawn for
// another size is scaled here.
void TfrmEdit::ReSetImagePanel() {
  // ImagePreview and PicShow share one rectangle, so the canvas lies exactly over the picture
  // shown.
  const QRect r = PreviewPanelRect(shownSize_, spSkinPanel2->size());
  ImagePreview->setGeometry(r);
  PicShow->setGeometry(r);
  QImage preview;
  double scale = 1;
  // With no picture or an empty panel, the canvas gets an empty image and scale 1.
  if (!shown_.isNull() && r.width() > 0 && r.height() > 0) {
    const QSize fit = PreviewFit(shownSize_, r.size());
    preview =
        shown_.size() == fit ? shown_ : shown_.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The scale is shown width over drawn width: 2000 shown across 800 drawn gives 2.5.
    if (preview.width() > 0) scale = double(shownSize_.width()) / preview.width();
  }
  ImagePreview->SetPicture(preview, scale);
}

// The box for the mode on the picture as it now stands (turned or not); a
// crop already applied keeps its box.
void TfrmEdit::InitCropFrame() {
  // When a crop is already applied, the box is only placed, hidden, from the stored values.
  const double scale = ImagePreview->Scale();
  if (edits_.CropOn) {
    ImagePreview->CropMode = edits_.CropMode;
    ImagePreview->SetBox(CropBoxFromValues(ShownCrop(edits_, source_), scale), false);
    return;
  }
  TCropBox box;
  TCropValues v;
  const QSize preview = ImagePreview->PreviewSize();
  ::quill::InitCropFrame(edits_.CropMode, preview, ShownSize(), host_.OutputRate(), scale, &box, &v);
  // The new frame is written into the edits at once, so an unapplied crop is already stored.
  SetShownCrop(edits_, v, source_);
  ShowCropValues();
  ImagePreview->CropMode = edits_.CropMode;
  ImagePreview->SetBox(box, true);
}

void TfrmEdit::CropBoxDragged(const TCropBox& box) {
  // The box is in preview pixels. Dividing by nothing here, CropValuesFromBox converts it with the
  // canvas scale into shown-picture values, and SetShownCrop stores them against source_.
  SetShownCrop(edits_, CropValuesFromBox(box, ImagePreview->Scale()), source_);
  ShowCropValues();
  Changed();
}

void TfrmEdit::btnCutImageClick() {
  edits_.CropOn = true;
  // The mode is taken from the combo only when the crop is applied. The combo is then locked until
  // the crop is cancelled.
  edits_.CropMode = cboCutMode->currentIndex();
  btnCutImage->setEnabled(false);
  cboCutMode->setEnabled(false);
  btnCancelCut->setEnabled(true);
  // With CropOn set, UpdatePreview renders the cropped picture and hides the box.
  UpdatePreview();
  Changed();
}

void TfrmEdit::btnCancelCutClick() {
  edits_.CropOn = false;
  btnCancelCut->setEnabled(false);
  btnCutImage->setEnabled(true);
  cboCutMode->setEnabled(true);
  // With the crop off and the crop tab showing, the whole picture is drawn again with the box on
  // it.
  UpdatePreview();
  Changed();
}

}  // namespace quill
