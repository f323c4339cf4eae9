#pragma once
// Picture buttons of the skin: an image list of equal-sized pictures and a
// view that shows the picture at its image index.
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QVector>
#include <QWidget>

namespace nv::ui {

class PngImageList : public QObject {
  Q_OBJECT
 public:
  explicit PngImageList(QObject* parent = nullptr) : QObject(parent) {}

  // Every picture of the list has this size; a picture of another size is
  // scaled to it when added.
  void SetSize(int width, int height);
  int Width() const { return size_.width(); }
  int Height() const { return size_.height(); }
  QSize Size() const { return size_; }

  // Appends a picture; answers its index, -1 for a null picture.
  int Add(const QImage& picture);
  void Clear();
  int Count() const { return int(pictures_.size()); }
  // The picture at index, a null pixmap when index is out of range.
  QPixmap Picture(int index) const;

 signals:
  void Changed();

 private:
  QSize size_{16, 16};
  QVector<QPixmap> pictures_;
};

class PngImageView : public QWidget {
  Q_OBJECT
 public:
  explicit PngImageView(QWidget* parent = nullptr);

  void SetImageList(PngImageList* list);
  PngImageList* ImageList() const { return list_; }
  // Shows the picture at index and takes the list's picture size.
  void SetImageIndex(int index);
  int ImageIndex() const { return index_; }
  // Free for the program's own use (the index of the normal picture).
  int Tag = 0;

 signals:
  void MouseMove(QPoint pos);
  void MouseDown(Qt::MouseButton button, QPoint pos);
  void MouseUp(Qt::MouseButton button, QPoint pos);
  void MouseLeave();
  // A left press and release both over the view.
  void Click();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent*) override;

 private:
  void FitToList();
  PngImageList* list_ = nullptr;
  int index_ = -1;
  bool leftDown_ = false;
};

}  // namespace nv::ui
