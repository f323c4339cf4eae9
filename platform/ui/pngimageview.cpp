/*
 * PngImageList holds pixmaps all scaled to one size and emits Changed after every edit.
 * PngImageView draws the list's picture at its index at the list's size. It repaints on Changed
 * and drops its list pointer when the list is destroyed. It turns mouse events into signals, with
 * Click only for a left press and release inside it.
 */
#include "platform/ui/pngimageview.h"

#include <QMouseEvent>
#include <QPainter>

namespace nv::ui {

void PngImageList::SetSize(int width, int height) {
  // Sizes below 1 are clamped, so SetSize(0, -5) gives 1x1.
  const QSize s(qMax(1, width), qMax(1, height));
  if (s == size_) return;
  size_ = s;
  // Rescaling starts from the current pixmap, not the added image; aspect is ignored.
  for (QPixmap& p : pictures_)
    if (p.size() != size_) p = p.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  emit Changed();
}

int PngImageList::Add(const QImage& picture) {
  if (picture.isNull()) return -1;
  QPixmap p = QPixmap::fromImage(picture);
  if (p.size() != size_) p = p.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  pictures_.push_back(p);
  emit Changed();
  // The new picture is last, so its index is the count less one.
  return int(pictures_.size()) - 1;
}

void PngImageList::Clear() {
  pictures_.clear();
  emit Changed();
}

QPixmap PngImageList::Picture(int index) const {
  if (index < 0 || index >= pictures_.size()) return {};
  return pictures_[index];
}

PngImageView::PngImageView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);  // hover pictures need moves without a pressed button
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
}

void PngImageView::SetImageList(PngImageList* list) {
  if (list_ == list) return;
  // Cuts every link from the old list to this view, so it no longer repaints it.
  if (list_) disconnect(list_, nullptr, this, nullptr);
  list_ = list;
  if (list_) {
    connect(list_, &PngImageList::Changed, this, [this] { update(); });
    // list_ is a plain pointer, so it is cleared here to keep paintEvent off a deleted list.
    connect(list_, &QObject::destroyed, this, [this] {
      list_ = nullptr;
      update();
    });
  }
  FitToList();
  update();
}

void PngImageView::SetImageIndex(int index) {
  index_ = index;
  FitToList();
  update();
}

void PngImageView::FitToList() {
  if (list_) resize(list_->Size());
}

void PngImageView::paintEvent(QPaintEvent*) {
  if (!list_) return;
  const QPixmap p = list_->Picture(index_);
  // An out-of-range index, including the initial -1, paints nothing over the translucent
  // background.
  if (p.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, p);
}

void PngImageView::mouseMoveEvent(QMouseEvent* e) { emit MouseMove(e->position().toPoint()); }

void PngImageView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) leftDown_ = true;
  emit MouseDown(e->button(), e->position().toPoint());
}

void PngImageView::mouseReleaseEvent(QMouseEvent* e) {
  // Worked out before leftDown_ is reset: a left release outside rect() still sends MouseUp, but
  // not Click.
  const bool click = e->button() == Qt::LeftButton && leftDown_ && rect().contains(e->position().toPoint());
  if (e->button() == Qt::LeftButton) leftDown_ = false;
  emit MouseUp(e->button(), e->position().toPoint());
  if (click) emit Click();
}

void PngImageView::leaveEvent(QEvent*) { emit MouseLeave(); }

}  // namespace nv::ui
