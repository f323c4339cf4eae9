// The slide editor's text and picture overlay lists and its adornment tiles,
// through the tabs' own controls, against slides held by a fake host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "Quill/core/Languages.h"
#include "Quill/editors/AdornTiles.h"
#include "Quill/editors/EditFrmWidgets.h"
#include "Quill/editors/OverlayList.h"
#include "Quill/render/overlaycommon.h"
#include "Quill/render/overlaystrings.h"
#include "editor_fake_host.h"
#include "quill_media_util.h"
#include "tests/common/oriented_jpeg.h"

namespace quill {
namespace {

QString Item(bool ticked, const QString& payload, const QString& fields) {
  return QStringLiteral("|%|") + (ticked ? "1" : "0") + "&" + payload + "|&|" + fields;
}

bool SavePicture(const QString& path, QSize size, QColor c) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(c);
  return img.save(path, "PNG");
}

class EditorOverlays : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AddPictureSlides(host, dir, 2));
    red = dir.filePath("red.png");
    ASSERT_TRUE(SavePicture(red, {40, 30}, Qt::red));
  }
  QTemporaryDir dir;
  TFakeHost host;
  QString red;
};

// The text list: rows in the list's order, the selection, ticks, a missing
// font, a shortened item, deleting the last row, and texts holding the
// list's separators.
TEST_F(EditorOverlays, TextListReadsAndWritesItsString) {
  const QString a = Item(false, "A", "10&20&Tahoma&30&3&255&65535&1&0&100&0&0&0&0&4&50");
  const QString b = Item(true, "B", "40&50&NoSuchFont&30&3&255&65535&1&0&80&0&15&1&255&4&60");
  host.slides[0].AddTexts = a + b;
  host.slides[1].AddTexts = Item(true, "Short", "5&6&Tahoma&20&2&255&65535&0&1");
  TfrmEdit e(host, edSlide, 0);
  e.show();
  e.PageControl1->setCurrentWidget(e.tabAddText);
  const QString font = e.comboFontName->currentText();
  ASSERT_NE(font, "NoSuchFont");

  // The string's last item is the top row, ticked and selected.
  ASSERT_EQ(e.chlbAddText->count(), 2);
  EXPECT_EQ(e.chlbAddText->item(0)->text(), "B");
  EXPECT_EQ(e.chlbAddText->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(e.chlbAddText->item(1)->text(), "A");
  EXPECT_EQ(e.chlbAddText->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(e.chlbAddText->currentRow(), 0);
  EXPECT_EQ(e.TextList().DrawnIndex(), 0);
  EXPECT_EQ(e.sEAlphaBlendValue1->value(), 80);
  EXPECT_EQ(e.edTextRotate->value(), 15);
  EXPECT_TRUE(e.chbEnabledTextBg->isChecked());
  EXPECT_EQ(e.comboFontName->currentText(), font) << "a font the system lacks leaves the choice";

  // Ticking and unticking a row gives the same string back.
  e.chlbAddText->item(1)->setCheckState(Qt::Checked);
  EXPECT_EQ(e.TextList().DrawnIndex(), 1);
  e.chlbAddText->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(e.Edits().Texts, a + b);

  // A change of a control writes the selected item whole, in the font shown.
  e.edtFontSize->setValue(33.7);
  EXPECT_EQ(e.Edits().Texts, a + Item(true, "B", "40&50&" + font + "&33&3&255&65535&1&0&80&0&15&1&255&4&60"));

  // A text holding a separator is refused with a word; the row keeps its text.
  const int errors = host.errors.size();
  e.edtAddText->setText("B|%|C");
  EXPECT_EQ(host.errors.size(), errors + 1);
  EXPECT_EQ(e.edtAddText->text(), "B");
  EXPECT_FALSE(e.Edits().Texts.contains("|%|C"));
  // Nothing selected: the add button takes no such text either.
  QTest::mousePress(e.tabAddText, Qt::LeftButton, {}, {2, 2});
  EXPECT_EQ(e.chlbAddText->currentRow(), -1);
  EXPECT_EQ(e.edtAddText->text(), lang::Main_InputText);
  e.edtAddText->setText("x|&|y");
  EXPECT_FALSE(e.btnAddText->isEnabled());
  e.btnAddText->click();
  EXPECT_EQ(e.chlbAddText->count(), 2);
  EXPECT_FALSE(e.Edits().Texts.contains("x|&|y"));
  EXPECT_EQ(host.errors.size(), errors + 2);

  // Adding puts the text at the top, 5 % of the picture further on.
  e.edtAddText->setText("  Hello  ");
  e.btnAddText->click();
  ASSERT_EQ(e.chlbAddText->count(), 3);
  EXPECT_EQ(e.chlbAddText->item(0)->text(), "Hello");
  EXPECT_TRUE(SplitOverlayItems(e.Edits().Texts).last().startsWith("|%|1&Hello|&|56&62&"));
  EXPECT_DOUBLE_EQ(e.edtFontSize->value(), 0.08 * 240);
  EXPECT_EQ(e.edtFontShadowCount->value(), 3);

  // An item that ends after its gradient: opacity 100, the turn and the
  // background as they were.
  host.saveWhenAsked = true;
  e.SkipToImage(1);
  ASSERT_EQ(e.chlbAddText->count(), 1);
  EXPECT_EQ(e.sEAlphaBlendValue1->value(), 100);
  EXPECT_EQ(e.edTextRotate->value(), 15);
  EXPECT_TRUE(e.chbEnabledTextBg->isChecked());
  EXPECT_EQ(e.cmbDirection->currentIndex(), 1);
  ASSERT_EQ(host.writes.size(), 1u);
  EXPECT_TRUE(host.slides[0].AddTexts.contains("Hello"));

  // Deleting the last row empties the list and shows the prompt.
  e.btnDeleteText->click();
  EXPECT_EQ(e.Edits().Texts, "");
  EXPECT_EQ(e.edtAddText->text(), lang::Main_InputText);
  e.btnOk->click();
  EXPECT_EQ(host.slides[1].AddTexts, "");
}

// With no text, the colours a new text starts with follow the mode.
TEST_F(EditorOverlays, NewTextColoursFollowTheMode) {
  struct Case {
    int mode;
    const char *from, *to;
  };
  for (const Case& c : {Case{edSlide, "#ffffff", "#1e78c3"}, Case{edDescription, "#00ff00", "#ffff00"}}) {
    TfrmEdit e(host, c.mode, 0);
    EXPECT_EQ(e.FontfColor->toolTip(), c.from) << c.mode;
    EXPECT_EQ(e.FonttColor->toolTip(), c.to) << c.mode;
    EXPECT_EQ(e.edtAddText->text(), lang::Main_InputText);
  }
}

// The text and picture settings scroll five pixels a wheel step.
TEST_F(EditorOverlays, SettingsBoxesWheelFivePixels) {
  TfrmEdit e(host, edSlide, 0);
  e.resize(834, 500);
  e.show();
  for (const char* name : {"spSkinScrollBoxAddText", "spSkinScrollBox1"}) {
    auto* box = e.findChild<QScrollArea*>(QLatin1String(name));
    ASSERT_TRUE(box) << name;
    e.PageControl1->setCurrentWidget(QLatin1String(name) == "spSkinScrollBox1" ? e.tabAddImage
                                                                               : e.tabAddText);
    e.spSkinPageControlAddImage->setCurrentIndex(1);
    QScrollBar* bar = box->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10) << name;
    const auto wheel = [&](int dy) {
      QWidget* v = box->viewport();
      QWheelEvent w(QPointF(10, 10), v->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, dy), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(v, &w);
      return bar->value();
    };
    bar->setValue(0);
    EXPECT_EQ(wheel(-120), 5) << name;
    EXPECT_EQ(wheel(-120), 10) << name;
    EXPECT_EQ(wheel(120), 5) << name;
    EXPECT_EQ(wheel(120), 0) << name;
    EXPECT_EQ(wheel(120), 0) << name;
  }
}

// The lists' hints: moving over the text list or entering the text box
// shows the text box's text; moving over the picture list shows the
// selected picture's file name. Entering the picture list shows its
// settings page.
TEST_F(EditorOverlays, ListHintsAndTheSettingsPageOnEnteringThePictureList) {
  TfrmEdit e(host, edSlide, 0);
  e.show();
  const auto moveOver = [](QListWidget* list, QPoint at) {
    QMouseEvent m(QEvent::MouseMove, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &m);
    return list->toolTip();
  };
  const auto enter = [](QWidget* w) {
    QFocusEvent f(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &f);
  };
  e.PageControl1->setCurrentWidget(e.tabAddText);
  e.edtAddText->setText("Hello");
  e.btnAddText->click();
  e.edtAddText->setText("Hello there");
  const QPoint below(10, e.chlbAddText->viewport()->height() - 5);  // past the rows
  EXPECT_EQ(moveOver(e.chlbAddText, below), "Hello there");
  EXPECT_EQ(moveOver(e.chlbAddText, e.chlbAddText->visualItemRect(e.chlbAddText->item(0)).center()),
            "Hello there");
  e.edtAddText->setToolTip({});
  enter(e.edtAddText);
  EXPECT_EQ(e.edtAddText->toolTip(), "Hello there");
  // Deleting the last text empties the box's hint.
  e.btnDeleteText->click();
  EXPECT_TRUE(e.edtAddText->toolTip().isEmpty());

  e.PageControl1->setCurrentWidget(e.tabAddImage);
  EXPECT_EQ(e.spSkinPageControlAddImage->currentIndex(), 0) << "the picture tab opens on its tiles";
  e.AddPictureOverlay(red);
  e.spSkinPageControlAddImage->setCurrentIndex(0);
  enter(e.chlbAddImage);
  EXPECT_EQ(e.spSkinPageControlAddImage->currentIndex(), 1);
  EXPECT_EQ(moveOver(e.chlbAddImage, {10, e.chlbAddImage->viewport()->height() - 5}), "red.png");
}

// The picture list: four-field items, the frame colour, a picture that
// cannot be read, moving, a list with nothing ticked, deleting.
TEST_F(EditorOverlays, PictureListReadsAndWritesItsString) {
  const QString missing = dir.filePath("gone.png");
  const QString gone = Item(true, missing, "1&2&100&100&100&0&0&0&0&16777215");
  const QString four = Item(true, red, "10&20&50&70");
  host.slides[0].AddImages = gone + four;
  host.slides[0].hasAddImage = true;
  host.slides[1].AddImages = Item(false, red, "1&2&100&100&90&0&0&3&2&255");
  TfrmEdit e(host, edSlide, 0);
  e.show();
  // The missing picture is reported and unticked; its row stays.
  ASSERT_EQ(host.errors.size(), 1);
  EXPECT_EQ(host.errors[0], FileMissingWarning(missing));
  ASSERT_EQ(e.chlbAddImage->count(), 2);
  EXPECT_EQ(e.chlbAddImage->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(e.Edits().Pictures, Item(false, missing, "1&2&100&100&100&0&0&0&0&16777215") + four);
  // Four fields: the percentages read, the rest by the (picture) tab.
  EXPECT_EQ(e.chlbAddImage->item(0)->text(), "red.png");
  EXPECT_EQ(e.edtHPecent->value(), 50);
  EXPECT_EQ(e.edtVPecent->value(), 70);
  EXPECT_EQ(e.sEAlphaBlendValue->value(), 100);
  EXPECT_EQ(e.cmbShapeMode->currentIndex(), 0);
  EXPECT_EQ(e.edFrameWidth->value(), 0);

  // Down and up again give the string back.
  const QString before = e.Edits().Pictures;
  e.PageControl1->setCurrentWidget(e.tabAddImage);
  e.btnImageDown->click();
  EXPECT_EQ(e.chlbAddImage->currentRow(), 1);
  EXPECT_NE(e.Edits().Pictures, before);
  e.btnImageUp->click();
  EXPECT_EQ(e.Edits().Pictures, before);
  // Ticking the missing picture again: reported, stays unticked.
  e.chlbAddImage->item(1)->setCheckState(Qt::Checked);
  EXPECT_EQ(host.errors.size(), 2);
  EXPECT_EQ(e.chlbAddImage->item(1)->checkState(), Qt::Unchecked);

  // Nothing ticked: nothing selected, nothing drawn. The frame colour 255
  // is red and written back as 255.
  host.saveWhenAsked = false;
  e.SkipToImage(1);
  EXPECT_EQ(e.chlbAddImage->currentRow(), -1);
  EXPECT_FALSE(e.Edits().HasPictures);
  e.chlbAddImage->setCurrentRow(0);
  EXPECT_EQ(e.btnFrameColor->toolTip(), "#ff0000");
  EXPECT_EQ(e.cmbShapeMode->currentIndex(), 3);
  e.sEAlphaBlendValue->setValue(80);
  EXPECT_EQ(e.Edits().Pictures, Item(false, red, "1&2&100&100&80&0&0&3&2&255"));
  e.btnDeleteImage->click();
  EXPECT_EQ(e.Edits().Pictures, "");
  EXPECT_TRUE(e.edtImageFile->text().isEmpty());
  e.btnOk->click();
  EXPECT_EQ(host.slides[1].AddImages, "");
  EXPECT_FALSE(host.slides[1].hasAddImage);
}

// Overlay numbers in a document beyond what the editor's controls offer
// are clamped when the item is read, so the editor never scales them as
// they stand (sizes near 2^31 overflowed the overlay frame's arithmetic).
TEST_F(EditorOverlays, StoredOverlayNumbersAreClampedToTheirControls) {
  const QString huge = "2147483647";
  TPictureValues p;
  ReadPictureValues(
      Item(true, red, huge + "&-" + huge + "&" + huge + "&0&" + huge + "&-9&0&0&" + huge + "&0"), p, 0, 0);
  EXPECT_EQ(p.Left, kOverlayPositionRange.Max);
  EXPECT_EQ(p.Top, kOverlayPositionRange.Min);
  EXPECT_EQ(p.HPercent, kStretchRange.Max);
  EXPECT_EQ(p.VPercent, kStretchRange.Min);
  EXPECT_EQ(p.Alpha, 100);
  EXPECT_EQ(p.Rotate, 0);
  EXPECT_EQ(p.FrameWidth, kFrameWidthRange.Max);
  TTextValues t;
  ReadTextValues(Item(true, "T", "1e300&nan&F&" + huge + "&999&0&0&1&0&-5&0&720&1&0&-1&300"), t);
  EXPECT_EQ(t.Left, kOverlayPositionRange.Max);
  EXPECT_EQ(t.Top, 10) << "not a number: the default";
  EXPECT_EQ(t.FontSize, kFontSizeRange.Max);
  EXPECT_EQ(t.StrokeCount, kStrokeRange.Max);
  EXPECT_EQ(t.Alpha, 0);
  EXPECT_EQ(t.Rotate, 360);
  EXPECT_EQ(t.BgStrokeCount, 0);
  EXPECT_EQ(t.BgAlpha, 100);

  // Opened in the editor, the picture's frame is drawn over the preview.
  host.slides[0].AddImages = Item(true, red, "10&10&" + huge + "&" + huge);
  host.slides[0].hasAddImage = true;
  TfrmEdit e(host, edSlide, 0);
  e.show();
  e.PageControl1->setCurrentWidget(e.tabAddImage);
  e.chlbAddImage->setCurrentRow(0);
  EXPECT_EQ(e.edtHPecent->value(), kStretchRange.Max);
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
}

// The picture-in-picture tab: its browse button adds the chosen picture as
// an ellipse with a frame; a cancelled choice adds nothing.
TEST_F(EditorOverlays, PictureInPictureAddsTheChosenFile) {
  TfrmEdit e(host, edSlide, 0);
  e.show();
  e.PageControl1->setCurrentWidget(e.TabPicInPic);
  EXPECT_EQ(e.imagePanel->parentWidget(), e.TabPicInPic);
  EXPECT_TRUE(e.btnAddImageBrower->isVisible());
  e.btnAddImageBrower->click();  // cancelled
  EXPECT_EQ(e.chlbAddImage->count(), 0);
  host.chosen << red;
  e.btnAddImageBrower->click();
  ASSERT_EQ(e.chlbAddImage->count(), 1);
  EXPECT_EQ(e.Edits().Pictures, Item(true, red, "26&22&100&100&100&0&0&1&6&16777215"));
  EXPECT_TRUE(e.Edits().HasPictures);
  // The picture is drawn on the preview.
  const QImage shown = e.ShownPicture();
  EXPECT_EQ(shown.pixelColor(26 + 20, 22 + 15), QColor(Qt::red));
  e.PageControl1->setCurrentWidget(e.tabAddImage);
  EXPECT_EQ(e.imagePanel->parentWidget(), e.tabAddImage);
  EXPECT_FALSE(e.btnAddImageBrower->isVisible());
}

// A photo of many megapixels (6000 x 6000 decodes to more than 128 MB) is a
// picture like any other: the slide opens in the editor and shows, and it
// can be added on the picture-in-picture tab.
TEST_F(EditorOverlays, LargePicturesOpenAndAdd) {
  const QString big = dir.filePath("big.png");
  ASSERT_TRUE(SavePicture(big, {6000, 6000}, Qt::green));
  host.slides[1].OriginalImageFileName = host.slides[1].ImageFileName = big;
  TfrmEdit e(host, edSlide, 1);
  e.show();
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
  const QImage opened = e.ShownPicture();
  ASSERT_FALSE(opened.isNull());
  EXPECT_EQ(opened.pixelColor(opened.width() / 2, opened.height() / 2), QColor(Qt::green));
  e.PageControl1->setCurrentWidget(e.TabPicInPic);
  host.chosen << big;
  e.btnAddImageBrower->click();
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
  EXPECT_EQ(e.chlbAddImage->count(), 1);
  EXPECT_TRUE(e.Edits().HasPictures);
}

TEST(AdornTileGeometry, PlacesAndPictures) {
  struct Case {
    int index, boxWidth;
    QRect rect;
  };
  for (const Case& c : {Case{0, 520, {10, 10, 46, 46}}, Case{9, 520, {460, 10, 46, 46}},
                        Case{10, 520, {10, 60, 46, 46}}, Case{3, 30, {10, 160, 46, 46}}})
    EXPECT_EQ(AdornTileRect(c.index, c.boxWidth), c.rect) << c.index << " " << c.boxWidth;
  EXPECT_EQ(AdornThumbnailSize({300, 150}), QSize(192, 96));
  EXPECT_EQ(AdornThumbnailSize({150, 300}), QSize(96, 192));
  EXPECT_EQ(AdornThumbnailSize({191, 100}), QSize(191, 100));
  EXPECT_EQ(AdornTileSquare({192, 96}), QRect(48, 0, 96, 96));
  EXPECT_EQ(AdornTileSquare({96, 192}), QRect(0, 48, 96, 96));
  // A 300 x 150 picture, blue in its middle third: its centred square fills
  // the tile, under a light edge.
  QImage picture(300, 150, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter(&picture).fillRect(75, 0, 150, 150, Qt::blue);
  const QImage tile = MakeAdornTile(picture, Qt::black);
  EXPECT_EQ(tile.size(), QSize(46, 46));
  for (QPoint p : {QPoint(2, 23), QPoint(43, 23), QPoint(23, 2)})
    EXPECT_EQ(tile.pixelColor(p), QColor(Qt::blue));
  EXPECT_GT(tile.pixelColor(0, 23).red(), 150);
}

// The adornment tiles of a folder: unreadable files get none and shift no
// tile against its file, upper-case extensions count, a tile grows under
// the pointer, and a click adds its picture at the next place.
TEST_F(EditorOverlays, AdornmentTilesAddTheirPictures) {
  QDir(dir.path()).mkdir("adorn");
  const QString folder = dir.filePath("adorn");
  ASSERT_TRUE(quilltest::WriteBytes(folder + "/1.png", "not a picture"));
  ASSERT_TRUE(SavePicture(folder + "/2.PNG", {300, 150}, Qt::blue));
  ASSERT_TRUE(SavePicture(folder + "/3.png", {60, 60}, Qt::green));
  ASSERT_TRUE(SavePicture(folder + "/4|&|.png", {60, 60}, Qt::green));
  ASSERT_TRUE(SavePicture(folder + "/5.jpg", {60, 60}, Qt::green));
  host.adornFolder = folder;
  TfrmEdit e(host, edSlide, 0);
  e.show();
  e.PageControl1->setCurrentWidget(e.tabAddImage);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  ASSERT_EQ(e.Adorn->Files(), QStringList({folder + "/2.PNG", folder + "/3.png", folder + "/4|&|.png"}));
  QWidget* tile = e.Adorn->Tile(1);
  const QRect at = tile->geometry();
  EXPECT_EQ(at.size(), QSize(46, 46));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(tile, &enter);
  EXPECT_EQ(tile->geometry(), at.adjusted(-2, -2, 2, 2));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(tile, &leave);
  EXPECT_EQ(tile->geometry(), at);

  QTest::mouseClick(tile, Qt::LeftButton, {}, {20, 20});
  ASSERT_EQ(e.chlbAddImage->count(), 1);
  EXPECT_EQ(e.chlbAddImage->item(0)->text(), "3.png");
  EXPECT_EQ(e.Edits().Pictures, Item(true, folder + "/3.png", "26&22&100&100&100&0&0&0&0&16777215"));
  EXPECT_TRUE(e.btnApplication->isEnabled());
  // A name the list cannot store is refused.
  QTest::mouseClick(e.Adorn->Tile(2), Qt::LeftButton, {}, {20, 20});
  EXPECT_EQ(e.chlbAddImage->count(), 1);
  EXPECT_EQ(host.errors, QStringList{OverlaySeparatorRefusal()});
  // Twenty in all: 5 % further each time (16 and 12 pixels here), back to
  // 5 % before reaching 95 %.
  for (int i = 1; i < 20; ++i) QTest::mouseClick(e.Adorn->Tile(0), Qt::LeftButton, {}, {20, 20});
  ASSERT_EQ(e.chlbAddImage->count(), 20);
  EXPECT_EQ(QPoint(e.sEdAddImageLeft->value(), e.sEdAddImageTop->value()), QPoint(32, 24));
}

// Dragging on the preview: a picture moved keeps its size, a picture
// resized by its top-left handle keeps its place; a text moved.
TEST_F(EditorOverlays, OverlaysAreDraggedOnThePreview) {
  host.slides[0].AddImages = Item(true, red, "100&80&100&100&100&0&0&0&0&16777215");
  host.slides[0].hasAddImage = true;
  host.slides[0].AddTexts = Item(true, "Drag", "40&40&Tahoma&40&0&255&255&0&0&100&0&0&0&0&0&50");
  TfrmEdit e(host, edSlide, 0);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  auto* canvas = e.findChild<TEditCanvas*>(QStringLiteral("ImagePreview"));
  ASSERT_TRUE(canvas);
  const auto offset = [&] {
    return QPoint((canvas->width() - canvas->PreviewSize().width()) / 2,
                  (canvas->height() - canvas->PreviewSize().height()) / 2);
  };
  const auto drag = [&](QPoint from, QPoint by) {
    QTest::mousePress(canvas, Qt::LeftButton, {}, from + offset());
    QTest::mouseMove(canvas, from + by / 2 + offset());
    QTest::mouseMove(canvas, from + by + offset());
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + by + offset());
  };
  const double scale = canvas->Scale();
  e.PageControl1->setCurrentWidget(e.tabAddImage);
  ASSERT_EQ(canvas->Overlay(), TEditCanvas::ovPicture);
  const QRect box = canvas->OverlayBox();
  // While it is dragged the picture follows the pointer and is gone from
  // its old place.
  QTest::mousePress(canvas, Qt::LeftButton, {}, box.center() + offset());
  QTest::mouseMove(canvas, box.center() + QPoint(20, 10) + offset());
  EXPECT_EQ(canvas->grab().toImage().pixelColor(box.center() + QPoint(20, 10) + offset()), QColor(Qt::red));
  EXPECT_NE(e.ShownPicture().pixelColor(110, 85), QColor(Qt::red));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, box.center() + QPoint(20, 10) + offset());
  EXPECT_EQ(e.ShownPicture().pixelColor(130, 95), QColor(Qt::red));
  EXPECT_NEAR(e.sEdAddImageLeft->value(), 100 + 20 * scale, scale + 1);
  EXPECT_NEAR(e.sEdAddImageTop->value(), 80 + 10 * scale, scale + 1);
  EXPECT_EQ(e.edtHPecent->value(), 100);
  const QPoint placed(e.sEdAddImageLeft->value(), e.sEdAddImageTop->value());
  drag(canvas->OverlayBox().topLeft(), {-10, -10});
  EXPECT_EQ(QPoint(e.sEdAddImageLeft->value(), e.sEdAddImageTop->value()), placed);
  EXPECT_GT(e.edtHPecent->value(), 120);
  EXPECT_EQ(e.edtVPecent->value(), e.edtHPecent->value()) << "the proportion is kept";
  EXPECT_TRUE(e.Edits().Pictures.contains(QStringLiteral("&%1&%1&").arg(e.edtHPecent->value())));

  e.PageControl1->setCurrentWidget(e.tabAddText);
  ASSERT_EQ(canvas->Overlay(), TEditCanvas::ovText);
  drag(canvas->OverlayBox().center(), {30, 0});
  EXPECT_NEAR(e.seAddTextLeft->value(), 40 + 30 * scale, scale + 1);
  EXPECT_EQ(e.seAddTextTop->value(), 40);
  e.btnOk->click();
  EXPECT_EQ(host.slides[0].AddTexts, e.Edits().Texts);
  EXPECT_TRUE(
      host.slides[0].AddTexts.startsWith(QStringLiteral("|%|1&Drag|&|%1&40&").arg(e.seAddTextLeft->value())));
}

// A phone photo stored on its side with an EXIF turn is drawn upright: its
// box on the preview is the upright one, and a resize by a handle gives the
// percentage of the upright width.
TEST_F(EditorOverlays, APhoneTurnedPictureIsFramedAndResizedUpright) {
  const QString phone = dir.filePath("phone.jpg");
  QImage upright(60, 120, QImage::Format_RGB32);
  upright.fill(Qt::red);
  ASSERT_TRUE(fixture::WriteOrientedJpeg(phone, upright, 6));
  host.slides[0].AddImages = Item(true, phone, "100&80&100&100&100&0&0&0&0&16777215");
  host.slides[0].hasAddImage = true;
  TfrmEdit e(host, edSlide, 0);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  auto* canvas = e.findChild<TEditCanvas*>(QStringLiteral("ImagePreview"));
  ASSERT_TRUE(canvas);
  e.PageControl1->setCurrentWidget(e.tabAddImage);
  ASSERT_EQ(canvas->Overlay(), TEditCanvas::ovPicture);
  const double scale = canvas->Scale();
  const QRect box = canvas->OverlayBox();
  EXPECT_NEAR(box.width(), 60 / scale, 1.5);
  EXPECT_NEAR(box.height(), 120 / scale, 1.5);
  const QPoint offset((canvas->width() - canvas->PreviewSize().width()) / 2,
                      (canvas->height() - canvas->PreviewSize().height()) / 2);
  const QPoint from = box.topLeft() + offset;
  QTest::mousePress(canvas, Qt::LeftButton, {}, from);
  QTest::mouseMove(canvas, from + QPoint(-5, -10));
  QTest::mouseMove(canvas, from + QPoint(-10, -20));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(-10, -20));
  const QRect resized = canvas->OverlayBox();
  EXPECT_NEAR(e.edtHPecent->value(), resized.width() * scale * 100 / 60, 6);
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// A phone photo's slide with a text: every control change draws the
// overlays on the preview-sized picture (never the whole photo), and the
// text's dashed box holds every pixel the text (with its outline) draws, as
// drawn and while it is dragged.
TEST_F(EditorOverlays, TextsAreDrawnOnThePreviewSizeInsideTheirBox) {
  const QString photo = dir.filePath("photo.jpg");
  QImage big(4000, 3000, QImage::Format_RGB32);
  big.fill(QColor(40, 90, 160));
  ASSERT_TRUE(big.save(photo, "JPG", 90));
  host.slides[0].OriginalImageFileName = host.slides[0].ImageFileName = photo;
  TfrmEdit e(host, edSlide, 0);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  auto* canvas = e.findChild<TEditCanvas*>(QStringLiteral("ImagePreview"));
  ASSERT_TRUE(canvas);
  e.PageControl1->setCurrentWidget(e.tabAddText);
  const QImage plain = e.ShownPicture();
  e.edtAddText->setText(QStringLiteral("Happy New Year!!!"));
  e.btnAddText->click();
  ASSERT_EQ(e.TextList().Count(), 1);
  e.edtFontSize->setValue(420);
  e.edtFontShadowCount->setValue(60);
  const QImage shown = e.ShownPicture();
  EXPECT_EQ(e.ShownWorkSize(), QSize(4000, 3000));
  EXPECT_LE(shown.width(), canvas->width()) << "drawn at the size it is shown";
  EXPECT_EQ(shown.size(), plain.size());
  EXPECT_EQ(canvas->PreviewSize(), shown.size());
  ASSERT_EQ(canvas->Overlay(), TEditCanvas::ovText);
  const QRect box = canvas->OverlayBox();
  int changed = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) == plain.pixel(x, y)) continue;
      ++changed;
      ASSERT_TRUE(box.contains(x, y)) << x << "," << y << " outside " << box.x() << "," << box.y() << " "
                                      << box.width() << "x" << box.height();
    }
  EXPECT_GT(changed, 100);
  // Pressed for a drag, the text is the sprite that follows the pointer:
  // none of its pixels is missing.
  const QPoint offset((canvas->width() - shown.width()) / 2, (canvas->height() - shown.height()) / 2);
  QTest::mousePress(canvas, Qt::LeftButton, {}, box.center() + offset);
  const QImage dragged = canvas->grab().toImage();
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, box.center() + offset);
  int missing = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      missing += shown.pixel(x, y) != plain.pixel(x, y) &&
                 dragged.pixel(x + offset.x(), y + offset.y()) == plain.pixel(x, y);
  EXPECT_LT(missing, changed / 100) << "of " << changed;
}

}  // namespace
}  // namespace quill
