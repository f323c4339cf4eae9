#pragma once
// Quillet's side of the suite: the placement over the hub that started it,
// the hand-shake at the first activation and the hand-back when closing,
// the watch on the hub's presence, and serving the window class through
// which a second instance reaches this one.
#include <QObject>
#include <QRect>
#include <functional>

#include "Quill/core/QuillStart.h"
#include "Quill/core/QuillState.h"

class QTimer;
class QWidget;

namespace nv::suite {
class WindowClass;
}

namespace quill {

class THubLink : public QObject {
  Q_OBJECT
 public:
  THubLink(TQuillState& state, QWidget* window);

  // Takes the hub's handle, reads its rectangle and centres the window on it
  // (at (0, 0) without a hub).
  void PlaceOverHub(int64_t hubWindow);
  // Centres again for the given own size (the frame is known after the show).
  void PlaceOver(const QSize& own);
  const TPlacement& Placement() const { return placement_; }
  // The argument named a live hub: it started this program.
  bool HubStarted() const { return hubStarted_; }

  // First activation: the hub hides and its watch starts.
  void HandShake();
  bool WatchActive() const;
  void StopWatch();
  // Closing at (left, top): the hub comes back where this window was.
  void HandBack(int left, int top);

  // Serves the window class with the two handlers of a second instance
  // (both run on the GUI thread, while the sender waits); false when it could
  // not be registered.
  bool Serve(std::function<qint64()> activate, std::function<qint64(const QString&)> open);

  QTimer* TimerFindHome;

 signals:
  // The hub's window is gone (seen by the watch, on the GUI thread).
  void HubGone();

 private:
  void TimerFindHomeTimer();

  TQuillState& state_;
  QWidget* window_;
  TPlacement placement_;
  QRect hubRect_;
  bool hubStarted_ = false;
  nv::suite::WindowClass* windowClass_ = nullptr;
};

}  // namespace quill
