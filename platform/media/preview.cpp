/*
 * Carries frames from an encoder worker to the GUI thread through a one-frame slot guarded by
 * FLock, with at most one queued Deliver. Destroy closes the slot, and the object is freed later
 * on its own thread.
 */
#include "platform/media/preview.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace nv {

TPreviewer::TPreviewer(QObject* pageCtrl, const QString& fileName, TTabSheetShowHide showEvent)
    : FPagectrl(pageCtrl), Ffn(fileName), FTabSheetShowEvent(std::move(showEvent)) {
  // Queued lambdas run on the object's thread, so it must live on the GUI thread.
  if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
    moveToThread(QCoreApplication::instance()->thread());
}

TPreviewer::~TPreviewer() = default;

bool TPreviewer::PaintFrame(const QImage& frame, int frameNumber, int64_t pts) {
  std::lock_guard<std::mutex> l(FLock);
  if (FClosed) return false;
  // Newest frame wins: a frame the GUI has not shown yet is simply replaced.
  FNext = frame;
  FNextNumber = frameNumber;
  FNextPTS = pts;
  // Frames arriving while a Deliver is queued only overwrite FNext.
  if (!FPending) {
    FPending = true;
    QMetaObject::invokeMethod(
        this, [this] { Deliver(); }, Qt::QueuedConnection);
  }
  return true;
}

void TPreviewer::Deliver() {
  {
    std::lock_guard<std::mutex> l(FLock);
    // Cleared under the lock, so a frame arriving after this copy queues a fresh Deliver.
    FPending = false;
    if (FClosed) return;
    FBitmap = FNext;
    FNext = QImage();
    FFrameNumber = FNextNumber;
    FPTS = FNextPTS;
  }
  ++ShownCount;
  ShowFrame();
}

void TPreviewer::ShowFrame() { emit frameShown(FBitmap, FFrameNumber, FPTS); }

void TPreviewer::Destroy() {
  {
    std::lock_guard<std::mutex> l(FLock);
    // A second Destroy does nothing, so the tab is freed and the object deleted only once.
    if (FClosed) return;
    FClosed = true;
    FNext = QImage();
  }
  // Never wait for the GUI thread here: it may be waiting for the worker.
  QMetaObject::invokeMethod(
      this,
      [this] {
        FreeTabSheet();
        deleteLater();
      },
      Qt::QueuedConnection);
}

bool TPreviewer::Closed() const {
  std::lock_guard<std::mutex> l(FLock);
  return FClosed;
}

}  // namespace nv
