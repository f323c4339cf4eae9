// Changes made to many slides at once: templates and apply to all.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "Quill/editors/EditFrm.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/StatusLine.h"
#include "Quill/ui/ToolBand.h"
#include "tests/quill/lists_window_fixture.h"

using namespace quill;
using namespace quilltest;

// The template menu and dialog: the question comes first and No changes
// nothing (not the slides, the check, the stored template or the template
// new slides get); Yes applies the template to the pictures and makes it
// the one new slides take.
TEST_F(QuillListsWindow, TemplatesAskFirstAndReachNewSlides) {
  AddPictures({Picture("a.png", 200, 100), Picture("b.png", 200, 100), Picture("c.png", 200, 100)}, 3);
  QAction* clock = nullptr;
  for (QAction* a : w_->Menus->menuTemplates)
    if (a->data().toInt() == 9) clock = a;
  ASSERT_TRUE(clock);
  EXPECT_EQ(clock->text(), QString::fromUtf8("时钟印象"));
  const QList<int64_t> before = {w_->Slides()[0]->TransitionID, w_->Slides()[1]->TransitionID};
  prompts_.answers = {TAnswer::No};
  clock->trigger();
  ASSERT_EQ(prompts_.asked.size(), 1);
  EXPECT_TRUE(prompts_.asked[0].contains(QString::fromUtf8("时钟印象")));
  EXPECT_EQ(w_->Slides()[0]->TransitionID, before[0]);
  EXPECT_EQ(w_->Slides()[1]->TransitionID, before[1]);
  EXPECT_FALSE(clock->isChecked());
  EXPECT_EQ(w_->Settings().Template, 0);

  prompts_.answers = {TAnswer::Yes};
  clock->trigger();
  const int64_t turn[] = {144, 145, 144};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w_->Slides()[i]->TransitionID, turn[i]) << i;
  EXPECT_TRUE(clock->isChecked());
  EXPECT_EQ(w_->Settings().Template, 9);
  EXPECT_TRUE(w_->StatusBar->spSkinStatusPanel6->text().contains(QString::fromUtf8("时钟印象")));
  AddPictures({Picture("d.png", 200, 100)}, 4);
  EXPECT_EQ(w_->Slides()[3]->TransitionID, 145) << "the fourth picture, counted in turn";

  // The dialog only chooses: its template still waits for the question.
  dialogs_.templateChoice = 13;
  prompts_.answers = {TAnswer::No};
  w_->ToolBand->btnTemplate->click();
  EXPECT_EQ(dialogs_.templateDialogs, 1);
  EXPECT_EQ(w_->Settings().Template, 9);
  AddPictures({Picture("e.png", 200, 100)}, 5);
  EXPECT_EQ(w_->Slides()[4]->TransitionID, 144);
  prompts_.answers = {TAnswer::Yes};
  w_->ToolBand->btnTemplate->click();
  EXPECT_EQ(w_->Settings().Template, 13);
  for (const TMyRec* r : w_->Slides()) {
    EXPECT_GE(r->PushPullLen, 1);
    EXPECT_EQ(r->PictureDelay, 5000000);
  }
  EXPECT_EQ(w_->Settings().PictureDelayTime, 5000000);
  AddPictures({Picture("f.png", 200, 100)}, 6);
  EXPECT_EQ(w_->Slides()[5]->PictureDelay, 3000000);
  EXPECT_GE(w_->Slides()[5]->PushPullLen, 1);
}

// Apply to all through the window: the other slides get the ticked values,
// their work pictures and their thumbnails.
TEST_F(QuillListsWindow, ApplyToAllRendersTheOtherSlidesAndTheirThumbnails) {
  AddPictures({Picture("a.png", 200, 100), Picture("b.png", 200, 100), Picture("c.png", 160, 120)}, 3);
  TfrmImageList& grid = *w_->frmImageList;
  emit grid.EditRequested(0);
  TfrmEdit* editor = w_->Editor();
  ASSERT_NE(editor, nullptr);
  editor->PageControl1->setCurrentWidget(editor->tabRotationFlip);
  editor->chbTurnRigth->click();
  editor->chbTurnRigth270->click();
  editor->ApplyItems[aiRotation]->trigger();
  editor->btnOk->click();
  ASSERT_TRUE(WaitFor([&] { return w_->Editor() == nullptr; }));
  for (int i = 0; i < 3; ++i) {
    const TMyRec* r = w_->Slides()[i];
    EXPECT_EQ(r->Rotate, 270) << i;
    EXPECT_TRUE(r->beEdited) << i;
    EXPECT_EQ(QImage(r->ImageFileName).size(), i < 2 ? QSize(100, 200) : QSize(120, 160)) << i;
    EXPECT_EQ(grid.ImageFileList[i], r->ImageFileName) << i;
  }
  EXPECT_TRUE(grid.isEnabled());
  EXPECT_TRUE(prompts_.errors.isEmpty()) << prompts_.errors.join("\n").toStdString();
}
