#include "platform/ui/dialogplace.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace nv::ui {

namespace {

bool Frameless(const QWidget& w) {
  return w.windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
}

// The available area of the screen the frame is on: the one under its
// centre, else its parent's, else its own.
QRect AvailableArea(const QWidget& w, const QRect& frame) {
  const QScreen* s = QGuiApplication::screenAt(frame.center());
  if (!s && w.parentWidget()) s = w.parentWidget()->window()->screen();
  if (!s) s = w.screen();
  if (!s) s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect();
}

}  // namespace

QPoint FrameInsideArea(const QRect& inner, const QMargins& margins, const QRect& available) {
  if (available.isEmpty()) return inner.topLeft();
  const QRect frame = inner.marginsAdded(margins);
  // Past the far edges first: a frame larger than the area then keeps its
  // top-left corner inside.
  int x = std::min(frame.left(), available.left() + available.width() - frame.width());
  int y = std::min(frame.top(), available.top() + available.height() - frame.height());
  x = std::max(x, available.left());
  y = std::max(y, available.top());
  return QPoint(x + margins.left(), y + margins.top());
}

QMargins WindowSystemFrameMargins(const QWidget& window) {
  const QWindow* h = window.windowHandle();
  return h ? h->frameMargins() : QMargins();
}

TDialogPlacement::TDialogPlacement(FrameMarginsSource margins, QObject* parent)
    : QObject(parent), margins_(margins ? std::move(margins) : FrameMarginsSource(WindowSystemFrameMargins)) {
  frameWait_.setInterval(kFrameWaitMs);
  connect(&frameWait_, &QTimer::timeout, this, [this] { LookForFrames(true); });
}

bool TDialogPlacement::IsDialog(const QWidget& w) {
  if (!w.isWindow() || w.testAttribute(Qt::WA_DontShowOnScreen)) return false;
  return w.windowType() == Qt::Dialog || (w.windowType() == Qt::Window && qobject_cast<const QDialog*>(&w));
}

bool TDialogPlacement::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move: break;
    default: return false;
  }
  if (!watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (e->type() == QEvent::Hide) {
    pending_.removeIf([w](const Pending& p) { return p.window == w; });
    return false;
  }
  if (e->type() == QEvent::Move) {
    // Framing may move the window: looked at at once.
    if (std::any_of(pending_.cbegin(), pending_.cend(), [w](const Pending& p) { return p.window == w; }))
      LookForFrames(false);
    return false;
  }
  if (e->spontaneous() || resending_.contains(w) || !IsDialog(*w)) return false;
  // The dialog places and sizes itself on its show event (QDialog centres
  // itself on its parent then): it has it first, then the frame is seen to.
  // The window is mapped only after the event.
  QPointer<QWidget> alive(w);
  resending_.append(w);
  QCoreApplication::sendEvent(w, e);
  resending_.removeOne(w);
  if (alive && alive->isVisible()) Shown(*alive);
  return true;
}

QMargins TDialogPlacement::ExpectedMargins(const QWidget& w) {
  if (Frameless(w)) return {};
  if (const QMargins own = margins_(w); !own.isNull()) return lastKnown_ = own;
  QList<const QWidget*> framed;
  if (const QWidget* p = w.parentWidget()) framed << p->window();
  for (const QWidget* t : QApplication::topLevelWidgets()) framed << t;
  for (const QWidget* t : framed) {
    if (t == &w || !t->isVisible() || Frameless(*t)) continue;
    if (const QMargins m = margins_(*t); !m.isNull()) return lastKnown_ = m;
  }
  return lastKnown_;
}

void TDialogPlacement::KeepFrameOnScreen(QWidget& w, const QMargins& margins) {
  const QRect inner = w.geometry();
  const QPoint to = FrameInsideArea(inner, margins, AvailableArea(w, inner.marginsAdded(margins)));
  if (to == inner.topLeft()) return;
  // Placed, not asked for: Qt still centres the dialog on its next show and
  // still sizes it to its contents, as it would have.
  const bool moved = w.testAttribute(Qt::WA_Moved), resized = w.testAttribute(Qt::WA_Resized);
  w.setGeometry(QRect(to, inner.size()));  // the inner area, whether framed yet or not
  w.setAttribute(Qt::WA_Moved, moved);
  w.setAttribute(Qt::WA_Resized, resized);
}

void TDialogPlacement::Shown(QWidget& w) {
  // A dialog given no place is placed by the window manager, frame and all.
  if (qobject_cast<QDialog*>(&w) || w.testAttribute(Qt::WA_Moved)) KeepFrameOnScreen(w, ExpectedMargins(w));
  if (Frameless(w)) return;
  pending_.removeIf([&w](const Pending& p) { return p.window == &w; });
  pending_.append({&w, 0});
  if (!frameWait_.isActive()) frameWait_.start();
}

bool TDialogPlacement::Framed(const QWidget& w) const {
  const QWindow* h = w.windowHandle();
  return h && h->isExposed() && !margins_(w).isNull();
}

void TDialogPlacement::LookForFrames(bool tick) {
  // Taken out first: moving a window sends events that come back here.
  const QList<Pending> looked = std::exchange(pending_, {});
  for (Pending p : looked) {
    if (!p.window || !p.window->isVisible()) continue;
    if (Framed(*p.window)) {
      // Once, by the frame it has, so the user may move it freely later.
      const QMargins own = margins_(*p.window);
      lastKnown_ = own;
      KeepFrameOnScreen(*p.window, own);
      continue;
    }
    // A window manager that frames nothing leaves the window as it was placed.
    if (tick && ++p.waits >= kFrameWaits) continue;
    pending_.append(p);
  }
  // A look from a move may have run inside this one and stopped the timer.
  if (pending_.isEmpty()) frameWait_.stop();
  else if (!frameWait_.isActive()) frameWait_.start();
}

void InstallDialogPlacement(QApplication& app) {
  if (app.findChild<TDialogPlacement*>(QString(), Qt::FindDirectChildrenOnly)) return;
  app.installEventFilter(new TDialogPlacement({}, &app));
}

}  // namespace nv::ui
