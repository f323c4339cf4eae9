/*
 * Draws the thumbnail cells of its owning TfrmImageList and turns mouse input into selection,
 * hover, description edits and drag reordering. Every slot fact (thumbnail, description, load
 * state, selection) is read from the owner, and the panel writes back ImageSelectedID,
 * ImageInsertedID and SelectionAnchor and emits the owner's signals. A left press arms a drag by
 * recording the grab offset and DragTopLeft. Each move then shifts the dragged thumbnail and
 * recomputes the drop slot with GetNewLocationIndex. Release emits ItemMoved, calls MoveSlot and
 * updates the selection. ThumbRect is where every slot is placed, including the one being dragged.
 */
#include "Quill/editors/ImageListPanel.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include "Quill/editors/ImageListPlan.h"
#include "Quill/editors/ImageListUnit.h"

namespace quill {

namespace {
const QColor kPanelColor(0xd9, 0xd9, 0xd9);
const QColor kFrameColor(0xf0, 0x8a, 0x24);
// Added to the slot number sent with EditRequested, so the receiver can tell a description edit
// from a full edit; slot 3 goes out as 10000002.
constexpr int kDescriptionId = 9999999;  // added to a slot: edit its description only
}  // namespace

TGridPanel::TGridPanel(TfrmImageList* grid) : QWidget(grid), grid_(grid) {
  setObjectName(QStringLiteral("Panel1"));
  setMouseTracking(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kPanelColor);
  setPalette(pal);
}

// A 404-pixel panel gives (404 - 4) / 100 = 4 columns.
int TGridPanel::Columns() const { return GridColumns(width()); }

QRect TGridPanel::ThumbRect(int slot) const {
  // While dragging, the selected slot is placed at DragTopLeft instead of its cell, so painting
  // and hit tests follow the pointer.
  if (DragImageing && slot == grid_->ImageSelectedID)
    return QRect(DragTopLeft, QSize(kThumbSize, kThumbSize));
  const int c = Columns();
  return QRect(SlotLeft(slot, c), SlotTop(slot, c), kThumbSize, kThumbSize);
}

QRect TGridPanel::BadgeRect(int slot) const {
  // An 84 x 20 strip near the bottom of the thumbnail, inset 6 from its left and 70 from its top.
  return QRect(ThumbRect(slot).topLeft() + QPoint(6, 70), QSize(84, 20));
}

int TGridPanel::SlotAt(QPoint p) const {
  if (p.x() < kGridMargin || p.y() < kGridMargin) return -1;
  const int c = Columns();
  // Division by the cell pitch gives the cell; the ThumbRect check below makes the 4-pixel gaps
  // hit nothing. With 4 columns, (210, 110) is column 2, row 1, slot 6, whose thumbnail starts at
  // (204, 104).
  const int col = (p.x() - kGridMargin) / kGridCell, row = (p.y() - kGridMargin) / kGridCell;
  if (col >= c) return -1;
  const int slot = row * c + col;
  if (slot >= grid_->ImageTotalCount() || !ThumbRect(slot).contains(p)) return -1;
  return slot;
}

void TGridPanel::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.fillRect(e->rect(), kPanelColor);
  const int c = Columns();
  // Only rows meeting the dirty rectangle are painted, with a margin past its bottom row, clamped
  // to the last slot.
  const int first = std::max(0, (e->rect().top() - kGridMargin) / kGridCell * c);
  const int last =
      std::min(grid_->ImageTotalCount() - 1, ((e->rect().bottom() - kGridMargin) / kGridCell + 1) * c + c);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  p.setFont(f);
  auto paintSlot = [&](int i) {
    const QRect r = ThumbRect(i);
    if (grid_->IsSelected(i)) {
      p.setPen(QPen(kFrameColor, 3));
      p.drawRect(r.adjusted(-2, -2, 1, 1));
    }
    if (grid_->SlotLoaded(i)) p.drawImage(r.topLeft(), grid_->Thumbnail(i));
    else p.fillRect(r, QColor(0xc4, 0xc4, 0xc4));
    const QString text = grid_->Description(i);
    // An empty badge on the hovered, loaded picture shows a blue prompt strip inviting a
    // description; videos never get one.
    const bool prompt = text.isEmpty() && i == hoverSlot_ && !grid_->SlotIsVideo(i) && grid_->SlotLoaded(i);
    if (!text.isEmpty() || prompt) {
      const QRect b = BadgeRect(i);
      p.fillRect(b, prompt ? QColor(40, 110, 200, 190) : QColor(0, 0, 0, 150));
      p.setPen(Qt::white);
      p.drawText(QRect(b.topLeft() + QPoint(2, 3), QSize(80, 13)), Qt::AlignLeft | Qt::AlignVCenter,
                 prompt ? QStringLiteral("添加图片描述文字") : text);
    }
  };
  // The dragged slot is skipped here and painted last, so it lies above the others even when its
  // cell is outside the dirty range.
  for (int i = first; i <= last; ++i)
    if (!(DragImageing && i == grid_->ImageSelectedID)) paintSlot(i);
  if (DragImageing && grid_->ImageSelectedID >= 0) paintSlot(grid_->ImageSelectedID);
}

void TGridPanel::mousePressEvent(QMouseEvent* e) {
  // ShowImage disables the panel while a load runs, so clicks are ignored then.
  if (!isEnabled()) return;
  const QPoint pos = e->position().toPoint();
  const int slot = SlotAt(pos);
  if (e->button() == Qt::RightButton) {
    // A right click selects the slot under the pointer, if any, and asks for the popup, telling
    // whether a slot was hit.
    if (slot >= 0) grid_->ImageSelectedID = slot;
    emit grid_->PopupRequested(slot >= 0);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  if (slot < 0) {
    // A click on empty space clears the pending indices and, when an anchor is set, the whole
    // selection.
    grid_->ImageSelectedID = grid_->ImageInsertedID = -1;
    if (grid_->SelectionAnchor >= 0) {
      grid_->SelectionAnchor = -1;
      for (int i : grid_->SelectedSlots()) grid_->SetSelected(i, false);
    }
    return;
  }
  // Slots still loading or failed ignore left clicks.
  if (!grid_->SlotLoaded(slot)) return;
  // The description badge opens the description editor.
  if (!grid_->SlotIsVideo(slot) && BadgeRect(slot).contains(pos) &&
      (!grid_->Description(slot).isEmpty() || slot == hoverSlot_)) {
    // HasSelectedResolution is an optional callable; when it is unset or returns true the
    // description editor is asked for, otherwise the settings.
    if (!grid_->HasSelectedResolution || grid_->HasSelectedResolution())
      emit grid_->EditRequested(slot + kDescriptionId);
    else emit grid_->SettingsRequested();
    return;
  }
  grid_->ImageSelectedID = grid_->ImageInsertedID = slot;
  const QRect r = ThumbRect(slot);
  // The grab offset inside the thumbnail keeps the dragged picture under the same point of the
  // pointer.
  OldX = pos.x() - r.left();
  OldY = pos.y() - r.top();
  DragTopLeft = r.topLeft();
  DragImageing = true;
  // Without Ctrl the press makes this slot the only selection; with Ctrl the selection is left for
  // the release to toggle.
  if (!(e->modifiers() & Qt::ControlModifier)) {
    for (int i : grid_->SelectedSlots()) grid_->SetSelected(i, false);
    grid_->SetSelected(slot, true);
  }
  grid_->ShowHoverBar(slot);
}

void TGridPanel::AutoScroll() {
  QScrollBar* bar = grid_->ScrollBox1->verticalScrollBar();
  // t is the dragged thumbnail's top relative to the view's top; the further above, the faster the
  // scroll up. A thumbnail 40 pixels above gives t = -40 and a step of -5 per move.
  const int t = DragTopLeft.y() - bar->value();
  int step = 0;
  if (t >= -29 && t <= -1) step = -1;
  else if (t >= -59 && t <= -30) step = -5;
  else if (t >= -89 && t <= -60) step = -20;
  else {
    // o is how far the dragged cell's bottom passes the viewport's bottom; beyond 79 (or above
    // -89) nothing scrolls.
    const int o = t + kGridCell - grid_->ScrollBox1->viewport()->height();
    if (o >= 1 && o <= 29) step = 1;
    else if (o >= 30 && o <= 49) step = 5;
    else if (o >= 50 && o <= 79) step = 20;
  }
  if (step) bar->setValue(bar->value() + step);
}

void TGridPanel::mouseMoveEvent(QMouseEvent* e) {
  if (!isEnabled()) return;
  const QPoint pos = e->position().toPoint();
  if (DragImageing && (e->buttons() & Qt::LeftButton)) {
    const int moved = grid_->ImageSelectedID;
    // Each drag move recomputes the drop slot, hides the hover bar and drops the dragged slot's
    // selection frame.
    DragTopLeft = pos - QPoint(OldX, OldY);
    AutoScroll();
    grid_->ImageInsertedID =
        GetNewLocationIndex(DragTopLeft.x(), DragTopLeft.y(), Columns(), grid_->ImageTotalCount(), moved);
    grid_->HideHoverBar();
    grid_->SetSelected(moved, false);
    update();
    return;
  }
  const int slot = SlotAt(pos);
  // Repaints only when the hovered slot changes, to show or hide the description prompt.
  if (slot != hoverSlot_) {
    hoverSlot_ = slot;
    update();
  }
  if (slot < 0 || !grid_->SlotLoaded(slot)) {
    grid_->HideHoverBar();
    return;
  }
  grid_->ImageSelectedID = slot;
  const QRect r = ThumbRect(slot);
  // For a slot at rest this gives back the slot itself: slot 6 of 4 columns at (204, 104) yields s
  // = 6, t = 7 (upper half), then 6 after the decrement, so a press and release without moving
  // moves nothing.
  grid_->ImageInsertedID = GetNewLocationIndex(r.left(), r.top(), Columns(), grid_->ImageTotalCount(), slot);
  setToolTip(QStringLiteral("序号：%1\n文件名：%2\n分辨率：%3")
                 .arg(slot + 1)
                 .arg(QFileInfo(grid_->ImageFileList.value(slot)).fileName(), grid_->SizeList.value(slot)));
  grid_->ShowHoverBar(slot);
}

void TGridPanel::mouseReleaseEvent(QMouseEvent* e) {
  // Only a left release that ends a drag counts.
  if (e->button() != Qt::LeftButton || !DragImageing) return;
  DragImageing = false;
  const int sel = grid_->ImageSelectedID, ins = grid_->ImageInsertedID;
  if (sel >= 0 && ins >= 0) {
    grid_->HideHoverBar();
    if (sel != ins) {
      // ItemMoved is emitted before MoveSlot reorders the owner's lists.
      emit grid_->ItemMoved(sel, ins);
      grid_->MoveSlot(sel, ins);
    }
    grid_->ShowHoverBar(ins);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (e->modifiers() & Qt::ControlModifier) grid_->SetSelected(sel, !grid_->IsSelected(sel));
    else grid_->SetSelected(ins, true);
    const int anchor = grid_->SelectionAnchor;
    // Shift with an anchor replaces the selection by the range between the anchor and the dragged
    // slot's old index; without Shift the drop slot becomes the new anchor.
    if (shift && anchor >= 0 && anchor != sel) {
      for (int i : grid_->SelectedSlots()) grid_->SetSelected(i, false);
      for (int i = std::min(anchor, sel); i <= std::max(anchor, sel); ++i) grid_->SetSelected(i, true);
    }
    if (!shift) grid_->SelectionAnchor = ins;
  }
  // Pending indices are cleared after every drag, so hover sets them afresh.
  grid_->ImageSelectedID = grid_->ImageInsertedID = -1;
  update();
}

void TGridPanel::mouseDoubleClickEvent(QMouseEvent* e) {
  const int slot = SlotAt(e->position().toPoint());
  // A double click on a loaded slot asks for a full edit, with no description offset.
  if (slot >= 0 && grid_->SlotLoaded(slot)) emit grid_->EditRequested(slot);
}

void TGridPanel::leaveEvent(QEvent*) {
  // Leaving clears the hover so the prompt disappears.
  hoverSlot_ = -1;
  update();
}

}  // namespace quill
