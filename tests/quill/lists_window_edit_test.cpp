// The slide editor opened from the window: its edits reach the slide, its
// work picture and the grid; the description texts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "Quill/core/Languages.h"
#include "Quill/editors/BorderGallery.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/lists/SlideOps.h"
#include "tests/quill/lists_window_fixture.h"

using namespace quill;
using namespace quilltest;

TEST_F(QuillListsWindow, AnEditedSlideKeepsItsEditsWhenItsPictureIsReplacedOrItsWorkPictureLost) {
  AddPictures({Picture("wide.png", 200, 100)}, 1);
  TMyRec* r = w_->Slides()[0];
  w_->PanelList->vsttree->setCurrentItem(w_->PanelList->vsttree->topLevelItem(0));
  w_->btnHoriFlipClick(2);  // turned right
  ASSERT_TRUE(r->beEdited);
  EXPECT_EQ(QImage(r->ImageFileName).size(), QSize(100, 200));
  TfrmImageList& grid = *w_->frmImageList;
  EXPECT_EQ(grid.ImageFileList.value(0), r->ImageFileName);  // the thumbnail shows the turn

  // Another picture in its place is turned the same way.
  const QString other = Picture("other.png", 300, 120);
  files_.answers << QStringList{other};
  w_->ReplaceSlidePicture(0);
  EXPECT_EQ(r->OriginalImageFileName, other);
  ASSERT_NE(r->ImageFileName, other);
  EXPECT_EQ(QImage(r->ImageFileName).size(), QSize(120, 300));
  EXPECT_EQ(QSize(r->ImageSizeW, r->ImageSizeH), QSize(120, 300));
  EXPECT_EQ(grid.ImageFileList.value(0), r->ImageFileName);

  // A work picture that went missing is made again by the check.
  ASSERT_TRUE(QFile::remove(r->ImageFileName));
  EXPECT_TRUE(w_->CheckSlideFiles());
  EXPECT_EQ(QImage(r->ImageFileName).size(), QSize(120, 300));
  EXPECT_TRUE(r->beEdited);
  EXPECT_TRUE(prompts_.errors.isEmpty()) << prompts_.errors.join("\n").toStdString();
}

// The editor opened from the grid's edit request: the grid waits, OK writes
// the edits into the slide and renders its work picture.
TEST_F(QuillListsWindow, TheEditorOpenedFromTheGridEditsTheSlide) {
  AddPictures({Picture("a.png", 200, 100), Picture("b.png", 200, 100)}, 2);
  TfrmImageList& grid = *w_->frmImageList;
  // The description texts of slide 1: only their tab, and a write-back
  // touches them alone and refreshes the grid's description.
  emit grid.EditRequested(9999999 + 1);
  TfrmEdit* texts = w_->Editor();
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->Mode(), edDescription);
  EXPECT_EQ(texts->CurrentSlide(), 1);
  EXPECT_EQ(texts->windowTitle(), QStringLiteral("设置描述文字"));
  for (int i = 0; i < texts->PageControl1->count(); ++i)
    EXPECT_EQ(texts->PageControl1->isTabVisible(i), texts->PageControl1->widget(i) == texts->tabAddText) << i;
  // The 2:1 slide is shown fitted into the output frame.
  const QSize out = OutputSize(w_->State().OutputResolution);
  ASSERT_FALSE(out.isEmpty());
  const QSize shown = texts->ShownPicture().size();
  EXPECT_NEAR(double(shown.width()) / shown.height(), double(out.width()) / out.height(), 0.01);
  EXPECT_FALSE(texts->btnApplyToAll->isVisibleTo(texts));
  EXPECT_TRUE(texts->lblShowResolution->isVisibleTo(texts));
  EXPECT_TRUE(
      texts->lblShowResolution->text().endsWith(QString(w_->State().OutputResolution).replace("*", " x ")));
  EXPECT_FALSE(grid.isEnabled());
  texts->edtAddText->setText(QStringLiteral("on the beach"));
  texts->btnAddText->click();
  texts->ApplicationToCur();
  EXPECT_EQ(grid.Description(1), QStringLiteral("on the beach"));
  EXPECT_FALSE(w_->Slides()[1]->beEdited) << "the slide's picture is not drawn again";
  EXPECT_TRUE(w_->Slides()[1]->AddTexts.isEmpty());
  texts->btnCancel->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(w_->Editor(), nullptr);
  EXPECT_TRUE(grid.isEnabled());

  w_->State().ProjectModified = false;
  emit grid.EditRequested(1);
  TfrmEdit* editor = w_->Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(grid.isEnabled());
  EXPECT_EQ(editor->CurrentSlide(), 1);
  editor->chbTurnRigth->click();
  editor->chbTurnRigth90->click();
  editor->spSkinComboBox1->setCurrentIndex(9);
  EXPECT_TRUE(w_->State().ProjectModified);
  // OK writes the values at once; the picture is rendered on the editor's
  // worker while the editor stays open with its gauge, and its end closes it.
  editor->btnOk->click();
  EXPECT_EQ(w_->Editor(), editor);
  EXPECT_TRUE(editor->ApplyToAllRunning());
  EXPECT_TRUE(editor->spSkinPanel1->isVisible());
  EXPECT_EQ(editor->lblWaitting->text(), lang::Messages_WritingSlide);
  EXPECT_FALSE(editor->btnOk->isEnabled());
  EXPECT_EQ(w_->Slides()[1]->Rotate, 90);
  ASSERT_TRUE(WaitFor([&] { return w_->Editor() == nullptr; }));
  EXPECT_TRUE(grid.isEnabled());

  const TMyRec* r = w_->Slides()[1];
  EXPECT_EQ(r->Rotate, 90);
  EXPECT_EQ(r->TransitionID, 10);
  EXPECT_TRUE(r->beEdited);
  EXPECT_EQ(QImage(r->ImageFileName).size(), QSize(100, 200));
  EXPECT_FALSE(w_->Slides()[0]->beEdited);
  EXPECT_TRUE(prompts_.errors.isEmpty()) << prompts_.errors.join("\n").toStdString();
}

// Opening description texts: the hint while a slide has none, and one word
// when the output size changed since descriptions were placed.
TEST_F(QuillListsWindow, DescriptionTextsSayWhatTheyAreAndWhenTheSizeChanged) {
  AddPictures({Picture("a.png", 200, 100), Picture("b.png", 200, 100)}, 2);
  TfrmImageList& grid = *w_->frmImageList;
  const int hints = dialogs_.hints;
  const auto openAndClose = [&](int slide) {
    emit grid.EditRequested(9999999 + slide);
    ASSERT_NE(w_->Editor(), nullptr);
    w_->Editor()->btnCancel->click();
    QCoreApplication::processEvents();
  };
  openAndClose(0);
  EXPECT_EQ(dialogs_.hints, hints + 1) << "slide 0 has no description yet";
  EXPECT_TRUE(prompts_.infos.isEmpty());
  const QString now = w_->State().OutputResolution;
  EXPECT_EQ(w_->Album.DescriptionResolution, now);

  w_->Slides()[1]->VideoAddTexts = QStringLiteral("|%|1&on the beach|&|0|0|Tahoma");
  w_->Album.DescriptionResolution = QStringLiteral("640*480");
  openAndClose(1);
  EXPECT_EQ(dialogs_.hints, hints + 1) << "slide 1 has one";
  ASSERT_EQ(prompts_.infos.size(), 1);
  EXPECT_TRUE(prompts_.infos[0].contains(now) && prompts_.infos[0].contains("640*480"));
  EXPECT_EQ(w_->Album.DescriptionResolution, now);
  openAndClose(1);
  EXPECT_EQ(prompts_.infos.size(), 1) << "said once";
}

// The hidden edit-picture items run the add-video command, which does
// nothing: no editor, no change, no word in the log.
TEST_F(QuillListsWindow, TheHiddenEditPictureItemsDoWhatTheAddVideoCommandDoes) {
  AddPictures({Picture("a.png", 200, 100)}, 1);
  w_->PanelList->vsttree->setCurrentItem(w_->PanelList->vsttree->topLevelItem(0));
  w_->State().ProjectModified = false;
  const QString log = w_->mmoLog->toPlainText();
  const TMyRec before = *w_->Slides()[0];
  for (QAction* a : {w_->Menus->menuEditImage, w_->Menus->popupMenuEdit}) {
    a->setEnabled(true);
    a->trigger();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(w_->Editor(), nullptr);
  EXPECT_EQ(w_->mmoLog->toPlainText(), log);
  EXPECT_EQ(Slides(), 1);
  EXPECT_EQ(w_->Slides()[0]->ImageFileName, before.ImageFileName);
  EXPECT_FALSE(w_->State().ProjectModified);
  EXPECT_TRUE(prompts_.errors.isEmpty());
}

// A border chosen in the editor comes back with a complete document as the
// document's copy of it; the editor still marks it in its gallery.
TEST_F(QuillListsWindow, AReopenedCompleteDocumentMarksTheBorderItsSlideWears) {
  AddPictures({Picture("a.png", 200, 100)}, 1);
  QImage frame(200, 100, QImage::Format_ARGB32);
  frame.fill(Qt::transparent);
  {
    QPainter p(&frame);
    p.setPen(QPen(Qt::yellow, 12));
    p.drawRect(frame.rect());
  }
  const QString borderFile = media_.filePath("gold frame.png");
  ASSERT_TRUE(frame.save(borderFile));
  TfrmImageList& grid = *w_->frmImageList;
  emit grid.EditRequested(0);
  TfrmEdit* e = w_->Editor();
  ASSERT_NE(e, nullptr);
  e->PageControl1->setCurrentWidget(e->tabAddEdge);
  files_.answers << QStringList{borderFile};
  e->BorderGalleries->btnMoreBorder->click();
  QListWidget* imported = e->BorderGalleries->Gallery(TBorderGalleries::kImported);
  ASSERT_EQ(imported->count(), 2);
  emit imported->itemClicked(imported->item(1));
  e->btnOk->click();
  ASSERT_TRUE(WaitFor([&] { return w_->Editor() == nullptr; }));
  const QString chosen = w_->Slides()[0]->AddEdgeImage;
  ASSERT_FALSE(chosen.isEmpty());

  dialogs_.saveAs = media_.filePath("album.padx");
  w_->Menus->menuSaveDoc1->trigger();
  ASSERT_EQ(w_->State().DocumentFileName, dialogs_.saveAs);
  dialogs_.openName = dialogs_.saveAs;
  w_->Menus->menuOpenDoc->trigger();
  ASSERT_TRUE(WaitFor([&] { return !w_->Opening && Slides() == 1 && !grid.Loading(); }));
  // The thumbnail shows the slide as rendered anew, border and all.
  const QColor edge = grid.Thumbnail(0).pixelColor(48, 3);
  EXPECT_TRUE(edge.red() > 200 && edge.green() > 200 && edge.blue() < 80) << edge.name().toStdString();
  const QString worn = w_->Slides()[0]->AddEdgeImage;
  EXPECT_NE(QFileInfo(worn).absolutePath(), QFileInfo(chosen).absolutePath()) << "the document's copy";
  emit grid.EditRequested(0);
  TfrmEdit* again = w_->Editor();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Edits().Border, worn);
  EXPECT_EQ(again->BorderGalleries->Gallery(TBorderGalleries::kImported)->currentRow(), 1);
  EXPECT_EQ(again->BorderGalleries->PageControlEdge->currentWidget(), again->BorderGalleries->tabLocalInport);
  again->btnCancel->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(prompts_.errors.isEmpty()) << prompts_.errors.join("\n").toStdString();
}
