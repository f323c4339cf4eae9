#pragma once
// The slide editor's own widgets (private to EditFrm*.cpp): the preview
// canvas with the crop box and the strip of slide thumbnails.
#include <QImage>
#include <QWidget>
#include <functional>

#include "Quill/editors/CropGeometry.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/SlideEdits.h"

class QGridLayout;
class QListWidget;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace quill {

class TOverlayList;

// The strip's cells: one thumbnail every kStripPitch pixels down a column
// kStripWidth wide.
inline constexpr int kStripPitch = 102;
inline constexpr int kStripWidth = 111;

// The preview with the crop box: a handle drag resizes the box, a drag
// inside it moves it; Shift keeps the picture's aspect.
class TEditCanvas : public QWidget {
 public:
  explicit TEditCanvas(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

  void SetPicture(const QImage& preview, double scale);
  double Scale() const { return scale_; }
  QSize PreviewSize() const { return preview_.size(); }
  void SetBox(const TCropBox& box, bool shown);
  const TCropBox& Box() const { return box_; }

  int CropMode = cmFree;
  double OutputRate = 0;
  QSize Picture;  // the working picture as shown
  std::function<void(const TCropBox&)> OnBoxChanged;

  // The selected overlay instead of the crop box: a picture's box with
  // handles (moved and resized), or a text's outline (moved). Preview pixels;
  // an empty box shows none.
  enum TOverlayKind { ovNone, ovPicture, ovText };
  void SetOverlay(int kind, const QRect& box);
  int Overlay() const { return overlay_; }
  const QRect& OverlayBox() const { return overlayBox_; }
  double OverlayAspect = 0;  // height / width of the picture, for Shift
  // At the release: how far the box was moved, the box, and whether a
  // handle resized it.
  std::function<void(QPoint moved, const QRect& box, bool resized)> OnOverlayDragged;
  // At the press: the overlay as a picture of its box, drawn over the
  // preview (stretched to the box) while it is dragged.
  std::function<QImage()> OnOverlayPressed;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QPoint Offset() const { return {(width() - preview_.width()) / 2, (height() - preview_.height()) / 2}; }
  void Step(QPoint p, bool shift);
  bool OverlayPress(QPoint p);
  void OverlayStep(QPoint p, bool shift);

  QImage preview_;
  double scale_ = 1;
  TCropBox box_;
  bool boxShown_ = false;
  int handle_ = -1;
  bool moving_ = false;
  QPoint anchor_;
  int overlay_ = ovNone;
  QRect overlayBox_;
  QPoint moved_;  // the whole move of an overlay drag
  bool overlayDrag_ = false;
  QImage sprite_;
};

// The thumbnails of all slides in a column; a click moves the editor.
class TfrmPngList : public QWidget {
 public:
  TfrmPngList(IEditHost& host, QWidget* parent);
  void ShowPng(int count);
  void ShowFrame1(int index) {
    SelectedImage = index;
    update();
  }
  void RepaintSlide(int) { update(); }
  int SelectedImage = -1;
  int aSetMode = edSlide;  // the description texts mode marks the slides that have one
  std::function<void(int)> OnSelect;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent*) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int At(QPoint p) const;
  IEditHost& host_;
  int count_ = 0;
  int hover_ = -1;
};

// What the text and picture tabs share (EditFrmText.cpp): the rows of an
// overlay list shown in its check list (its signals blocked meanwhile), no
// row selected, the up, down and delete buttons as the selection allows,
// and a named spin edit.
void ShowOverlayRows(QListWidget* list, const TOverlayList& rows);
void ClearOverlayRow(QListWidget* list);
void EnableOverlayButtons(const TOverlayList& rows, QPushButton* up, QPushButton* down, QPushButton* del);
QSpinBox* NamedSpin(QWidget* parent, int min, int max, const char* name);
// A list's hint, shown wherever the pointer is over the list.
void SetOverlayListHint(QListWidget* list, const QString& text);
// A check list named `name` over its delete, up and down buttons.
QVBoxLayout* OverlayListColumn(QWidget* parent, const char* name, QListWidget*& list, QPushButton*& del,
                               QPushButton*& up, QPushButton*& down);
// The settings of a tab, a label and its control (and what follows it) a line.
class TSettingsLines {
 public:
  explicit TSettingsLines(QWidget* box);
  void Line(const QString& label, QWidget* control, QWidget* after = nullptr);
  QGridLayout* Grid() const { return grid_; }
  int Row() const { return row_; }
  void Skip() { ++row_; }

 private:
  QWidget* box_;
  QGridLayout* grid_;
  int row_ = 0;
};

}  // namespace quill
