#pragma once
// Preview of the frames a task encodes. The encoder creates one previewer per
// task at its first preview frame (through the factory the program sets) and
// hands frames over from its worker without waiting; the previewer shows them
// on the GUI thread, newest frame first.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <mutex>

namespace nv {

using TTabSheetShowHide = std::function<void(QObject* sender)>;

class TPreviewer : public QObject {
  Q_OBJECT
 public:
  // Created on any thread; lives on the GUI thread.
  TPreviewer(QObject* pageCtrl, const QString& fileName, TTabSheetShowHide showEvent);
  ~TPreviewer() override;

  // Worker side: keeps the newest frame and asks the GUI thread to show it.
  // false once the previewer is closed: the encoder stops sending frames.
  bool PaintFrame(const QImage& frame, int frameNumber, int64_t pts);
  // Worker side: closes the previewer; the GUI thread frees it later.
  void Destroy();
  bool Closed() const;

  QPointer<QObject> FPagectrl;
  QString Ffn;
  TTabSheetShowHide FTabSheetShowEvent;
  // Last frame shown, GUI thread only.
  QImage FBitmap;
  int FFrameNumber = 0;
  int64_t FPTS = 0;
  int ShownCount = 0;

 signals:
  void frameShown(const QImage& frame, int frameNumber, qint64 pts);

 protected:
  // GUI thread: the program's previewer puts the frame on its tab.
  virtual void ShowFrame();
  // GUI thread: the previewer's tab goes away.
  virtual void FreeTabSheet() {}

 private:
  void Deliver();
  mutable std::mutex FLock;
  bool FClosed = false;
  bool FPending = false;
  QImage FNext;
  int FNextNumber = 0;
  int64_t FNextPTS = 0;
};

using TPreviewerFactory =
    std::function<TPreviewer*(QObject* pageCtrl, const QString& fileName, TTabSheetShowHide)>;

}  // namespace nv
