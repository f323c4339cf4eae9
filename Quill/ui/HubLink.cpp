/*
 * Links this window to a hub window through suite window messages. PlaceOverHub records the hub
 * handle and moves this window over the hub's rectangle. When that hub is live, HandShake hides it
 * and starts a one-second timer that rechecks the hub class and emits HubGone once none exists.
 * HandBack asks the hub to show again at a position worked out from where this window closes, and
 * Serve answers activate and open-document messages through callbacks.
 */
#include "Quill/ui/HubLink.h"

#include <QTimer>
#include <QWidget>

#include "platform/suite/messages.h"
#include "platform/suite/window.h"

namespace quill {

namespace suite = nv::suite;

THubLink::THubLink(TQuillState& state, QWidget* window) : QObject(window), state_(state), window_(window) {
  TimerFindHome = new QTimer(this);
  TimerFindHome->setInterval(1000);
  TimerFindHome->setSingleShot(true);
  connect(TimerFindHome, &QTimer::timeout, this, &THubLink::TimerFindHomeTimer);
}

void THubLink::PlaceOverHub(int64_t hubWindow) {
  state_.HubWindow = hubWindow;
  QRect hub;
  if (hubWindow != 0 && suite::GetWindowRect(suite::kHubWindowClass, hubWindow, &hub))
    hubStarted_ = true;  // the argument names a live hub: it started us
  // When the handle is zero or the lookup fails, hub stays a default, empty QRect, and placement
  // is then worked out from that.
  hubRect_ = hub;
  PlaceOver(window_->size());
}

void THubLink::PlaceOver(const QSize& own) {
  placement_ = quill::PlaceOverHub(hubRect_, own.width(), own.height());
  window_->move(placement_.Left, placement_.Top);
}

void THubLink::HandShake() {
  if (!hubStarted_) return;
  TimerFindHome->start();
  suite::SendMessage(suite::kHubWindowClass, state_.HubWindow, suite::WM_HIDEWIN, 1, 1);
}

bool THubLink::WatchActive() const { return TimerFindHome->isActive(); }

void THubLink::StopWatch() { TimerFindHome->stop(); }

void THubLink::HandBack(int left, int top) {
  if (state_.HubWindow == 0) return;
  const QPoint hub = HubPositionOnClose(left, top, placement_);
  suite::SendMessage(suite::kHubWindowClass, state_.HubWindow, suite::WM_SHOWWIN, hub.x(), hub.y(), nullptr,
                     2000);
}

void THubLink::TimerFindHomeTimer() {
  // The timer is single-shot and restarted only while the hub class still exists, so the check
  // repeats each second until HubGone is emitted once.
  TimerFindHome->stop();
  if (!suite::WindowExists(suite::kHubWindowClass)) {
    emit HubGone();
    return;
  }
  TimerFindHome->start();
}

bool THubLink::Serve(std::function<qint64()> activate, std::function<qint64(const QString&)> open) {
  windowClass_ = new suite::WindowClass(this);
  windowClass_->SetHandler(suite::WM_ACTIVATEINSTANCE,
                           [activate](const suite::WindowMessage&) { return activate(); });
  windowClass_->SetHandler(suite::WM_OPENDOCUMENT,
                           [open](const suite::WindowMessage& m) { return open(m.text); });
  windowClass_->SetRectProvider([this] { return window_->frameGeometry(); });
  return windowClass_->Register(suite::kQuilletWindowClass);
}

}  // namespace quill
