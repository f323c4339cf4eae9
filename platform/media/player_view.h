#pragma once
// The screen of a TFFPlayer: a black widget that paints the player's current
// picture scaled to fit, keeping the display aspect, centred. GUI thread.
#include <QPointer>
#include <QWidget>

namespace nv {

class TFFPlayer;

// The largest rectangle of display aspect `aspect` (width / height) centred
// in `area`; the whole area when the aspect is unknown (0).
QRect FitPicture(QSize area, double aspect);

class TPlayerView : public QWidget {
  Q_OBJECT
 public:
  explicit TPlayerView(QWidget* parent = nullptr);
  // The player that paints here (TFFPlayer::TryOpen sets it).
  void SetPlayer(TFFPlayer* player) { player_ = player; }
  TFFPlayer* Player() const { return player_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QPointer<TFFPlayer> player_;
};

}  // namespace nv
