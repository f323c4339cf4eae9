#pragma once
// The item panel of the thumbnail grid (`Panel1`): paints the visible cells
// (selection frame, thumbnail, description badge) and turns the pointer into
// the grid's selection, hover and drag gestures.
#include <QPoint>
#include <QWidget>

namespace quill {

class TfrmImageList;

class TGridPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TGridPanel(TfrmImageList* grid);
  int Columns() const;
  // The slot whose thumbnail is under p, -1 none.
  int SlotAt(QPoint p) const;
  QRect ThumbRect(int slot) const;
  bool DragImageing = false;
  int OldX = 0, OldY = 0;  // press point inside the thumbnail
  QPoint DragTopLeft;  // where the dragged thumbnail is drawn

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  QRect BadgeRect(int slot) const;
  void AutoScroll();
  TfrmImageList* grid_;
  int hoverSlot_ = -1;
};

}  // namespace quill
