/*
 * Paints the player's current picture on a black widget, fitted and centred by FitPicture.
 */
#include "platform/media/player_view.h"

#include <QPainter>
#include <cmath>

#include "platform/media/player.h"

namespace nv {

QRect FitPicture(QSize area, double aspect) {
  if (area.isEmpty()) return QRect();
  if (!(aspect > 0)) return QRect(QPoint(0, 0), area);
  int w = area.width();
  // For example, area 800x600 at aspect 16/9 gives h = 450, which fits, so the rectangle is (0,
  // 75, 800, 450).
  int h = int(std::lround(w / aspect));
  if (h > area.height()) {
    h = area.height();
    w = std::max(1, int(std::lround(h * aspect)));
  }
  h = std::max(1, h);
  return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

TPlayerView::TPlayerView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void TPlayerView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  // Another view may be the player's screen; this one then stays black.
  if (!player_ || player_->screen_ != this) return;
  const QImage img = player_->CurrentFrame();
  if (img.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(player_->DisplayRect(), img);
}

}  // namespace nv
