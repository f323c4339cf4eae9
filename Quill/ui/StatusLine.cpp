#include "Quill/ui/StatusLine.h"

#include <QLabel>

namespace quill {

TStatusLine::TStatusLine(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground, true);
  setObjectName(QStringLiteral("StatusBar"));
  Status1 = new QLabel(this);
  Status1->setTextFormat(Qt::PlainText);
  spSkinStatusPanel7 = new QLabel(this);
}

void TStatusLine::Layout() { Status1->setGeometry(6, 0, width() - 12, kHeight); }

}  // namespace quill
