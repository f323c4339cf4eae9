#pragma once
// What the tests of Zentor's editor share: a field typed as a user types it,
// and the editor the Edit command opens, answered.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "converter/dialogs/OptionFrm.h"
#include "tests/converter/zentor_fixtures.h"

namespace zentortest {

// Types `text` over the field's value and confirms it with Return.
inline void Type(QLineEdit* f, const QString& text) {
  f->setFocus();
  f->selectAll();
  QTest::keyClicks(f, text);
  QTest::keyClick(f, Qt::Key_Return);
}

// A dialog hook for the Edit command: the editor is shown and, once its
// preview is open (OK enabled, the duration known), handed to `edit`, then
// closed with OK; *shown is set when it came. Other dialogs are cancelled.
inline std::function<int(QDialog&)> EditThenOk(bool* shown, std::function<void(zentor::TfrmOption*)> edit) {
  return [shown, edit = std::move(edit)](QDialog& d) {
    auto* e = qobject_cast<zentor::TfrmOption*>(&d);
    if (!e) return int(QDialog::Rejected);
    *shown = true;
    e->show();
    EXPECT_TRUE(WaitFor([&] { return e->btnOk->isEnabled() && e->FDuration > 0; }, 20000));
    edit(e);
    e->btnOk->click();
    return e->result();
  };
}

}  // namespace zentortest
