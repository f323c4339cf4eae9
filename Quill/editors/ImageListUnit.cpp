/*
 * TfrmImageList keeps parallel per-slot lists (file names, size texts, thumbnails, load states,
 * selection, descriptions, video flags) in the same order; RemoveSlot and MoveSlot change all of
 * them together, and ShowImage pads the private ones up to ImageTotalCount. A load starts
 * LoaderSlots threads that make thumbnails from captured copies and post each one to the GUI
 * thread with a queued call. When a thread ends, the next batch of its slot starts, and once every
 * slot chain is done LoadEnded removes the failed slots and reports them. generation_ tags each
 * load so results of a cleared load are dropped. The hover bar (a strip and two buttons) is placed
 * over one slot by the panel.
 */
#include "Quill/editors/ImageListUnit.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>

#include "Quill/editors/ImageListPanel.h"
#include "Quill/editors/ImageListPlan.h"
#include "Quill/lists/ListFile.h"

namespace quill {

namespace {
// The two hover bar buttons: a pencil and a cross on a round plate.
QIcon BarIcon(bool remove) {
  // A 17 x 17 plate drawn at run time: blue with a pencil stroke, or red with a cross.
  QImage img(17, 17, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(remove ? QColor(0xc0, 0x40, 0x30) : QColor(0x2f, 0x80, 0xd0));
  p.drawEllipse(QRectF(0.5, 0.5, 16, 16));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  if (remove) {
    p.drawLine(QPointF(5.5, 5.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(5.5, 11.5));
  } else {
    p.drawLine(QPointF(5, 12), QPointF(12, 5));
    p.drawPoint(QPointF(4.5, 12.5));
  }
  p.end();
  return QIcon(QPixmap::fromImage(img));
}
}  // namespace

TfrmImageList::TfrmImageList(QWidget* parent)
    : QWidget(parent), cancel_(std::make_shared<std::atomic<bool>>(false)) {
  setObjectName(QStringLiteral("frmImageList"));
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  Panel1 = new TGridPanel(this);
  ScrollBox1->setWidget(Panel1);
  // Not resizable: ReShowImage sets the panel size from the slot count.
  ScrollBox1->setWidgetResizable(false);
  // The scroll area lays out its viewport on its own resize, which a hidden
  // grid gets only when shown: the panel follows the viewport itself.
  ScrollBox1->viewport()->installEventFilter(this);
  ImageU = new QLabel(Panel1);
  ImageU->setFixedSize(94, 20);
  ImageU->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 110);"));
  btnPreview = new QToolButton(Panel1);
  btnRemoved = new QToolButton(Panel1);
  const std::pair<QToolButton*, bool> bar[] = {{btnPreview, false}, {btnRemoved, true}};
  for (const auto& [b, remove] : bar) {
    b->setFixedSize(17, 17);
    b->setAutoRaise(true);
    b->setIcon(BarIcon(remove));
    b->setIconSize(QSize(17, 17));
    b->setToolTip(remove ? QStringLiteral("移除") : QStringLiteral("编辑"));
  }
  btnPreview->setObjectName(QStringLiteral("btnPreview"));
  btnRemoved->setObjectName(QStringLiteral("btnRemoved"));
  HideHoverBar();
  // The edit button edits the slot the bar was last shown for, not the one under the pointer.
  connect(btnPreview, &QToolButton::clicked, this, [this] {
    if (hoverBarSlot_ >= 0) emit EditRequested(hoverBarSlot_);
  });
  connect(btnRemoved, &QToolButton::clicked, this, &TfrmImageList::RemoveHovered);
  // The default confirmation is a Yes/No box; RemoveHovered removes nothing while Confirm is
  // unset.
  Confirm = [this](const QString& text) {
    return QMessageBox::question(this, QString(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
  ReShowImage();
}

TfrmImageList::~TfrmImageList() {
  // Loaders read only their own copies; they are told to stop and waited for.
  cancel_->store(true);
  // A thread checks the flag only between files, so this can wait for one thumbnail in progress.
  for (QThread* t : std::as_const(threads_)) {
    t->wait();
    delete t;
  }
}

void TfrmImageList::resizeEvent(QResizeEvent*) {
  ScrollBox1->setGeometry(rect());
  ReShowImage();
}

bool TfrmImageList::eventFilter(QObject* watched, QEvent* e) {
  if (watched == ScrollBox1->viewport() && e->type() == QEvent::Resize) ReShowImage();
  return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- loading

void TfrmImageList::ShowImage(const QStringList& images, int formIndex, int openMode) {
  // An empty list only clears the status text; no loader starts.
  if (images.isEmpty()) {
    emit StatusText(QString());
    return;
  }
  // The panel stays disabled for the load; LoadEnded enables it again only after a restore.
  Panel1->setEnabled(false);
  InfoReaderMissing = false;
  emit StatusText(QStringLiteral("正在载入文件(共 %1 个)。。。").arg(images.size()));
  // Slots of the batch exist at once, so the layout shows before any picture.
  while (thumbs_.size() < ImageTotalCount()) {
    thumbs_.append(QImage());
    state_.append(0);
    selected_.append(false);
    descriptions_.append(QString());
    isVideo_.append(false);
  }
  loadFiles_ = images;
  loadFrom_ = formIndex;
  loadMode_ = openMode;
  // The ready thumbnails apply to this load only: they are taken and MadeThumbnails is left empty.
  loadMade_ = std::exchange(MadeThumbnails, {});
  ReShowImage();
  const int n = int(images.size());
  const int loaders = LoaderSlots(n), b = LoaderBatchSize(n);
  // Counts slot chains, not threads; each chain decrements it once, at its end.
  runningLoaders_ += loaders;
  for (int k = 0; k < loaders; ++k) StartLoader({b * k, b * (k + 1) - 1, k, k});
}

void TfrmImageList::StartLoader(const TLoaderBatch& batch) {
  // Runs on its own thread: reads only the copies captured here.
  const QStringList files = loadFiles_.mid(batch.from, batch.to - batch.from + 1);
  // firstSlot maps file `from` of the load to its grid slot, loadFrom_ + from.
  const int firstSlot = loadFrom_ + batch.from, gen = generation_, mode = loadMode_, number = batch.number;
  const QImage alphaBg = ImageAlphaBg, badge = VideoBadge;
  auto cancel = cancel_;
  QThread* t = QThread::create([this, files, firstSlot, gen, mode, alphaBg, badge, cancel, made = loadMade_] {
    for (int i = 0; i < files.size() && !cancel->load(); ++i) {
      const bool picture = IsImageFile(files[i]);
      TThumbnail th;
      // Mode 2 skips pictures and mode 1 skips clips; a skipped file posts a thumbnail that is not
      // Ok. A ready-made thumbnail is used before decoding the file.
      if (picture && mode != 2) th = made.value(files[i]);
      if (picture && mode != 2 && !th.Ok) th = MakePictureThumbnail(files[i], alphaBg);
      else if (!picture && mode != 1) th = MakeVideoThumbnail(files[i], badge);
      // Runs on the GUI thread; the generation goes with it so results of a cleared load are
      // dropped.
      QMetaObject::invokeMethod(
          this, [=, this] { ThumbnailArrived(gen, firstSlot + i, th, picture); }, Qt::QueuedConnection);
    }
  });
  threads_.append(t);
  // On thread end the thread is removed and freed later, and LoaderEnded starts the next batch of
  // the same slot.
  connect(t, &QThread::finished, this, [this, t, gen, number] {
    threads_.removeOne(t);
    t->deleteLater();
    LoaderEnded(gen, number);
  });
  t->start();
}

void TfrmImageList::ThumbnailArrived(int generation, int slot, const TThumbnail& th, bool picture) {
  // Drops results of an older load or for slots that no longer exist.
  if (generation != generation_ || slot < 0 || slot >= thumbs_.size()) return;
  emit ProgressStep();
  const bool ok = th.Ok;
  thumbs_[slot] = th.Image;
  InfoReaderMissing = InfoReaderMissing || th.ReaderMissing;
  // A clip counts as loaded only in a load of video files (mode 2); in any
  // other load it is a file that is not a picture.
  const bool clips = loadMode_ == 2;
  // 1 loaded, 2 failed picture, 3 clip not counted: a picture that fails is 2, a clip read in mode
  // 1 or 0 is 3 even when it decoded.
  state_[slot] = ok && (picture || clips) ? 1 : (picture ? 2 : 3);
  if (ok) SizeList[slot] = th.SizeText;
  if (ok) emit ThumbnailShown();
  // Repaints only that cell, with room for its selection frame.
  Panel1->update(Panel1->ThumbRect(slot).adjusted(-3, -3, 3, 3));
}

void TfrmImageList::LoaderEnded(int generation, int number) {
  // Stale ends are ignored, so a cleared load's threads neither chain nor touch the reset count.
  if (generation != generation_) return;
  TLoaderBatch next;
  if (NextLoaderBatch(int(loadFiles_.size()), number, &next)) {
    StartLoader(next);
    return;
  }
  // Only the last chain to finish ends the load.
  if (--runningLoaders_ == 0) LoadEnded();
}

void TfrmImageList::LoadEnded() {
  // Slots that failed go before the window adds slides, so slot i and slide
  // i never part.
  // A restored list has its slides already: those go with their slots.
  const bool restore = RestoreMode;
  QStringList failed;
  // Back to front so removals do not shift slots still to visit, and only over this load's slots;
  // failed names are prepended to stay in slot order.
  for (int i = ImageTotalCount() - 1; i >= loadFrom_; --i) {
    if (state_[i] == 1) continue;
    failed.prepend(ImageFileList[i]);
    // A restore also removes the slide through DeleteImageVideoItem; a fresh load removes only the
    // grid slot.
    if (restore) DeleteImageVideoItem(i);
    else RemoveSlot(i);
  }
  RestoreMode = false;
  // The flag is read before it is reset so BatchLoaded can report it.
  const bool video = addvideofile;
  addvideofile = false;
  tempList.clear();
  loadFiles_.clear();
  ReShowImage();
  emit StatusText(QStringLiteral("文件载入完成。"));
  if (restore) {
    Panel1->setEnabled(true);
    emit RestoreLoaded(failed);
  } else {
    emit BatchLoaded(loadFrom_, video, failed);
  }
}

// ---------------------------------------------------------------- loaders

void TfrmImageList::RemoveSlot(int index) {
  // Grid only, no signal; an anchor past the new end is cleared.
  if (index < 0 || index >= ImageTotalCount()) return;
  ImageFileList.removeAt(index);
  SizeList.removeAt(index);
  thumbs_.removeAt(index);
  state_.removeAt(index);
  selected_.removeAt(index);
  descriptions_.removeAt(index);
  isVideo_.removeAt(index);
  if (SelectionAnchor >= ImageTotalCount()) SelectionAnchor = -1;
  HideHoverBar();
}

void TfrmImageList::DeleteImageVideoItem(int index) {
  if (index < 0 || index >= ImageTotalCount()) return;
  // RemoveSlide tells the slide list to drop the same index, keeping slot i and slide i together.
  RemoveSlot(index);
  emit RemoveSlide(index);
  ReShowImage();
}

void TfrmImageList::ClearBadImageVideo() {
  // Back to front, so each deletion leaves earlier indices valid; states 2 and 3 are the failed
  // ones.
  for (int i = ImageTotalCount() - 1; i >= 0; --i)
    if (state_[i] == 2 || state_[i] == 3) DeleteImageVideoItem(i);
}

bool TfrmImageList::GetImageFile(const QString& fn, int index) {
  if (index < 0 || index >= ImageTotalCount()) return false;
  // Decodes on the calling thread, unlike the loaders.
  const TThumbnail th = MakePictureThumbnail(fn, ImageAlphaBg);
  if (!th.Ok) return false;
  ShowThumbnail(index, fn, th.Image, th.SizeText);
  return true;
}

void TfrmImageList::ShowThumbnail(int index, const QString& fn, const QImage& thumb,
                                  const QString& sizeText) {
  if (index < 0 || index >= ImageTotalCount() || thumb.isNull()) return;
  // Marks the slot loaded and replaces its file name as well as its picture.
  thumbs_[index] = thumb;
  state_[index] = 1;
  SizeList[index] = sizeText;
  ImageFileList[index] = fn;
  emit ThumbnailShown();
  Panel1->update();
}

void TfrmImageList::btnClearImageClick() {
  ImageSelectedID = ImageInsertedID = SelectionAnchor = -1;
  // Loaders still running finish into nothing.
  ++generation_;
  // The old chains will be ignored by LoaderEnded, so the count restarts at zero.
  runningLoaders_ = 0;
  ScrollBox1->verticalScrollBar()->setValue(0);
  ImageFileList.clear();
  SizeList.clear();
  tempList.clear();
  thumbs_.clear();
  state_.clear();
  selected_.clear();
  descriptions_.clear();
  isVideo_.clear();
  HideHoverBar();
  Panel1->setEnabled(true);
  ReShowImage();
}

void TfrmImageList::MoveSlot(int from, int to) {
  const int n = ImageTotalCount();
  if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
  // The item at `from` ends at `to`: moving 1 to 3 turns ABCD into ACDB.
  ImageFileList.move(from, to);
  SizeList.move(from, to);
  thumbs_.move(from, to);
  state_.move(from, to);
  selected_.move(from, to);
  descriptions_.move(from, to);
  isVideo_.move(from, to);
  Panel1->update();
}

QList<int> TfrmImageList::SelectedSlots() const {
  QList<int> out;
  for (int i = 0; i < selected_.size(); ++i)
    if (selected_[i]) out.append(i);
  return out;
}

void TfrmImageList::SetSelected(int slot, bool on) {
  // Setting an unchanged state returns without a repaint.
  if (slot < 0 || slot >= selected_.size() || selected_[slot] == on) return;
  selected_[slot] = on;
  // The 4-pixel margin covers the 3-pixel frame drawn 2 pixels outside the thumbnail.
  Panel1->update(Panel1->ThumbRect(slot).adjusted(-4, -4, 4, 4));
}

void TfrmImageList::UpdateDescription(const QStringList& descriptions, const QList<bool>& isVideo) {
  for (int i = 0; i < ImageTotalCount(); ++i) {
    // Missing entries mean not a video with no description; videos never keep one.
    isVideo_[i] = isVideo.value(i, false);
    descriptions_[i] = isVideo_[i] ? QString() : descriptions.value(i);
  }
  Panel1->update();
}

void TfrmImageList::ReShowImage() {
  // At least one cell wide. Ten slots in 4 columns need 3 rows, 304 pixels, unless the viewport is
  // taller.
  const int w = std::max(kGridCell + kGridMargin, ScrollBox1->viewport()->width());
  const int c = GridColumns(w);
  const int rows = (ImageTotalCount() + c - 1) / c;
  Panel1->resize(w, std::max(rows * kGridCell + kGridMargin, ScrollBox1->viewport()->height() - 1));
  Panel1->update();
}

// ---------------------------------------------------------------- hover bar

void TfrmImageList::ShowHoverBar(int slot) {
  // An out-of-range slot hides the bar instead.
  if (slot < 0 || slot >= ImageTotalCount()) return HideHoverBar();
  hoverBarSlot_ = slot;
  const QRect r = Panel1->ThumbRect(slot);
  // The strip spans the thumbnail's top, with the pencil at its left and the cross 75 pixels in.
  ImageU->move(r.left() + 1, r.top());
  btnPreview->move(r.left() + 6, r.top() + 2);
  btnRemoved->move(r.left() + 75, r.top() + 2);
  for (QWidget* w : {static_cast<QWidget*>(ImageU), static_cast<QWidget*>(btnPreview),
                     static_cast<QWidget*>(btnRemoved)}) {
    w->show();
    w->raise();
  }
}

void TfrmImageList::HideHoverBar() {
  hoverBarSlot_ = -1;
  ImageU->hide();
  btnPreview->hide();
  btnRemoved->hide();
}

void TfrmImageList::RemoveHovered() {
  const int slot = hoverBarSlot_;
  // Nothing is removed without a hovered slot and a Yes from Confirm.
  if (slot < 0 || !Confirm || !Confirm(QStringLiteral("您确定要移除此图片吗？"))) return;
  DeleteImageVideoItem(slot);
}

}  // namespace quill
