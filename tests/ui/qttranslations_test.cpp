#include "platform/ui/qttranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace nv::ui;

// Qt's own buttons and dialog titles follow the programs' language; a
// language Qt has no translation for leaves them in English.
TEST(QtTranslations, MessageBoxAndFileDialogSpeakThePrograms) {
  EXPECT_FALSE(InstallQtTranslations(*qApp, QStringLiteral("xx_NOLANG")));
  ASSERT_TRUE(InstallQtTranslations(*qApp)) << "qt6-translations-l10n is part of the set-up";

  QMessageBox box(QMessageBox::Question, "t", "?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("是(&Y)"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8("否(&N)"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("取消"));

  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("取消"));

  // The other tests of this program see Qt in English again.
  for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
  EXPECT_EQ(QMessageBox(QMessageBox::Question, "t", "?", QMessageBox::Yes).button(QMessageBox::Yes)->text(),
            "&Yes");
}
