/*
 * Shows a borderless, always-on-top window of fixed size, with a picture and a version line and a
 * shadowed notice drawn over it. It closes either through its own timer or through a click. The
 * timer accepts the dialog after 3000 ms. The event filter on the picture and on each label
 * accepts on a mouse release only once the timer has stopped, so a click during the countdown is
 * passed on unhandled.
 */
#include "converter/dialogs/WelcomeFrm.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "converter/core/Languages.h"
#include "resources/converter/zentorpictures.h"

namespace zentor {

TfrmWelcome::TfrmWelcome(QWidget* owner) : QDialog(owner) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(469, 250);
  Image1 = new QLabel(this);
  Image1->setGeometry(rect());
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setPixmap(QPixmap::fromImage(nv::res::ZentorPicture("QDimage")));
  // Makes a bold label of text t, px pixels high and in colour c. Its background is see-through so
  // the picture shows around the text; it is sized to its text and placed at (x, y).
  auto text = [this](const QString& t, const QColor& c, int x, int y, int px) {
    auto* l = new QLabel(t, this);
    QFont f(QStringLiteral("Tahoma"));
    f.setBold(true);
    f.setPixelSize(px);
    l->setFont(f);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(c.name()));
    l->adjustSize();
    l->move(x, y);
    return l;
  };
  Label2 = text(QStringLiteral("Version: 4.00.509"), Qt::white, 30, 160, 13);
  // The notice twice: the black copy a pixel to the right and below makes
  // the white one's shadow.
  Label1 = text(lang::Messages_Notice, Qt::black, 31, 216, 12);
  Label3 = text(lang::Messages_Notice, Qt::white, 30, 215, 12);
  // The picture fills the whole dialog and the labels lie on it, so mouse releases land on these
  // children and reach the filter through them.
  for (QLabel* l : {Image1, Label1, Label2, Label3}) l->installEventFilter(this);
  Timer1 = new QTimer(this);
  Timer1->setInterval(3000);
  connect(Timer1, &QTimer::timeout, this, &QDialog::accept);
  Timer1->start();
}

bool TfrmWelcome::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease && !Timer1->isActive()) {
    accept();
    return true;
  }
  return QDialog::eventFilter(o, e);
}

}  // namespace zentor
