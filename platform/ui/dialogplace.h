#pragma once
// Dialogs placed by their frames. Qt places a dialog by its inner area before
// the window manager frames it, so one centred on a window at the top of the
// screen had its caption bar above the screen, where it cannot be dragged.
// One filter on the application places every dialog of the program by its
// frame: before it is framed, with the margins of a framed window standing
// in for its own, and once more when it is framed, if its frame is off the
// screen then. After that the dialog is the user's to move.
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>

class QApplication;

namespace nv::ui {

// Where a window's inner area `inner` goes so that its frame (the area grown
// by `margins`) lies within `available`: where it is when it already does.
// A frame larger than the area keeps its top-left corner, the caption bar's
// start, inside. An empty `available` (no screen) leaves the window where it is.
QPoint FrameInsideArea(const QRect& inner, const QMargins& margins, const QRect& available);

// The margins of the frame the window system gave a top-level window; null
// while it has none.
using FrameMarginsSource = std::function<QMargins(const QWidget& window)>;

// The margins Qt knows of a window's frame.
QMargins WindowSystemFrameMargins(const QWidget& window);

// The filter. Dialogs are the top-level windows of type Qt::Dialog, and the
// QDialogs made as plain windows.
class TDialogPlacement : public QObject {
  Q_OBJECT
 public:
  // `margins`: where the frames' margins come from (the window system's when empty).
  explicit TDialogPlacement(FrameMarginsSource margins = {}, QObject* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* e) override;

  // True while a shown dialog is waited for to be framed; the dialogs are
  // the user's to move once it is false.
  bool WaitsForFrames() const { return !pending_.isEmpty(); }

  // How long a shown dialog is waited for to be framed: kFrameWaits looks,
  // kFrameWaitMs apart.
  static constexpr int kFrameWaits = 40;
  static constexpr int kFrameWaitMs = 50;

 private:
  struct Pending {
    QPointer<QWidget> window;
    int waits = 0;
  };
  static bool IsDialog(const QWidget& w);
  void Shown(QWidget& w);
  // The margins the dialog's frame is expected to have: its own when it is
  // framed, else those of its parent's window or of any framed window.
  QMargins ExpectedMargins(const QWidget& w);
  // Moves the inner area to where its frame is inside the screen.
  void KeepFrameOnScreen(QWidget& w, const QMargins& margins);
  // Placed once, by the frame the window system gave, when it has one;
  // `tick`: a look of the timer (a window not framed in time is let be).
  void LookForFrames(bool tick);
  bool Framed(const QWidget& w) const;

  FrameMarginsSource margins_;
  QMargins lastKnown_;  // the last frame's margins any window had
  QList<const QWidget*> resending_;  // dialogs whose show event is being handled first
  QList<Pending> pending_;  // shown, not yet framed
  QTimer frameWait_;
};

// Installs the placement on the application, once (a second call does nothing).
void InstallDialogPlacement(QApplication& app);

}  // namespace nv::ui
