/*
 * Creates the status text and the three count and template labels; Layout sizes those three from
 * their current text and stacks them leftward from the right edge, so it must run again after a
 * resize or a text change.
 */
#include "Quill/ui/StatusLine.h"

#include <QLabel>
#include <algorithm>

namespace quill {

TStatusLine::TStatusLine(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground, true);
  setObjectName(QStringLiteral("StatusBar"));
  Status1 = new QLabel(this);
  // Plain text keeps any markup-like characters in a status message from being read as rich text.
  Status1->setTextFormat(Qt::PlainText);
  spSkinStatusPanel7 = new QLabel(this);
  spSkinStatusPanel4 = new QLabel(this);
  spSkinStatusPanel2 = new QLabel(this);
  spSkinStatusPanel6 = new QLabel(this);
  spSkinStatusPanel4->setToolTip(QStringLiteral("图片"));
  spSkinStatusPanel2->setToolTip(QStringLiteral("音频"));
  spSkinStatusPanel6->setToolTip(QStringLiteral("模版"));
}

void TStatusLine::Layout() {
  // Counts and template on the right, the status text takes the rest.
  int right = width() - 6;
  // With a width of 400 and text hints of 30 each, the labels land at 356, 318 and 280, and the
  // status text gets 268 pixels.
  for (QLabel* l : {spSkinStatusPanel6, spSkinStatusPanel2, spSkinStatusPanel4}) {
    const int w = l->sizeHint().width() + 8;
    right -= w;
    l->setGeometry(right, 0, w, kHeight);
  }
  Status1->setGeometry(6, 0, std::max(0, right - 12), kHeight);
}

}  // namespace quill
