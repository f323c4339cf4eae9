#pragma once
// What the tests of Zentor's editor share: a field typed as a user types it.
#include <QLineEdit>
#include <QTest>

namespace zentortest {

// Types `text` over the field's value and confirms it with Return.
inline void Type(QLineEdit* f, const QString& text) {
  f->setFocus();
  f->selectAll();
  QTest::keyClicks(f, text);
  QTest::keyClick(f, Qt::Key_Return);
}

}  // namespace zentortest
