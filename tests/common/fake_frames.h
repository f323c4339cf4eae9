#pragma once
// A window manager's frames for offscreen tests, where windows have none:
// the dialog placement of the programs, installed on the application, told
// that every shown top-level window but a frameless one has a frame with
// `margins` (or its own in `own`), except those listed as not framed yet.
#include <QApplication>
#include <QHash>
#include <QMargins>
#include <QSet>
#include <QWidget>

#include "platform/ui/dialogplace.h"

namespace nvtest {

struct FakeFrames {
  QMargins margins{1, 20, 1, 1};
  QHash<const QWidget*, QMargins> own;
  QSet<const QWidget*> unframed;
  nv::ui::TDialogPlacement placement{[this](const QWidget& w) {
    if (!w.isVisible() || unframed.contains(&w) || (w.windowFlags() & Qt::FramelessWindowHint))
      return QMargins();
    return own.value(&w, margins);
  }};
  FakeFrames() { qApp->installEventFilter(&placement); }
  // The frame of a top-level window as the window manager would draw it.
  QRect FrameOf(const QWidget& w) const { return w.geometry().marginsAdded(own.value(&w, margins)); }
};

}  // namespace nvtest
