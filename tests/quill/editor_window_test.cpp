// The slide editor window against a host holding real picture files: what
// it writes back, and when.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSemaphore>
#include <QSpinBox>
#include <QTabWidget>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <atomic>
#include <QDeadlineTimer>
#include <QThread>
#include <vector>

#include "Quill/core/Languages.h"
#include "Quill/core/MyRec.h"
#include "Quill/editors/BorderGallery.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/EditFrmWidgets.h"
#include "Quill/making/WorkPicture.h"
#include "Quill/render/effects.h"
#include "platform/base/crc32.h"
#include "platform/base/format.h"
#include "editor_fake_host.h"
#include "quill_media_util.h"
#include "tests/common/oriented_jpeg.h"

namespace quill {
namespace {

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AddPictureSlides(host, dir, 2));
    TMyRec video = host.slides[0];
    video.Id = QStringLiteral("v");
    video.isVideo = true;
    host.slides.push_back(video);
  }
  QTemporaryDir dir;
  TFakeHost host;

  // Shows the editor, mirrors its slide, ticks the mirror for Apply to all
  // and clicks Apply; the other slides render in the background.
  static void MirrorAndApplyToAll(TfrmEdit& e) {
    e.show();
    e.PageControl1->setCurrentWidget(e.tabRotationFlip);
    e.chbFlipReverse->click();
    e.ApplyItems[aiFlipH]->trigger();
    QTest::mouseClick(e.btnApplication, Qt::LeftButton);
  }
};

TEST_F(EditorWindow, OpensWithTheSlidesValuesAndNothingChanged) {
  TfrmEdit e(host, edSlide, 0);
  EXPECT_EQ(e.spSkinComboBox1->count(), nv::EffectCount);
  EXPECT_EQ(e.spSkinComboBox1->itemText(0), nv::EffectListText(1));
  EXPECT_TRUE(e.spSkinComboBox1->itemText(0).startsWith(QStringLiteral("001 - ")));
  EXPECT_EQ(e.spSkinComboBox1->currentIndex(), 4);
  EXPECT_EQ(e.spSkinComboBox2->count(), kShowModeCount);
  EXPECT_FALSE(e.btnApplication->isEnabled());
  EXPECT_EQ(host.modified, 0);
  e.show();
  QTest::mouseClick(e.btnOk, Qt::LeftButton);
  EXPECT_TRUE(host.writes.empty());
}

// Half a second after the first showing the preview follows the window's
// size; the strip scrolls 20 pixels a wheel step and stops at its ends.
TEST_F(EditorWindow, PreviewFollowsResizingOnlyOnceLoadedAndTheStripWheels) {
  for (int i = 0; i < 8; ++i) host.slides.push_back(host.slides[size_t(i % 2)]);
  TfrmEdit e(host, edSlide, 0);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  const QWidget* canvas = e.findChild<QWidget*>(QStringLiteral("ImagePreview"));
  ASSERT_TRUE(canvas);
  const QRect first = canvas->geometry();
  EXPECT_FALSE(first.isEmpty()) << "the first showing lays the preview out";
  e.resize(e.width() + 200, e.height() + 150);
  EXPECT_FALSE(e.HaveLoad());
  EXPECT_EQ(canvas->geometry(), first) << "too early to lay out again";
  QTRY_VERIFY(e.HaveLoad());
  e.resize(e.width() + 10, e.height() + 10);
  EXPECT_NE(canvas->geometry(), first);

  QScrollBar* bar = e.PanelShowPng->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 40);
  bar->setValue(0);
  const auto wheel = [&](int dy) {
    QWidget* v = e.PanelShowPng->viewport();
    QWheelEvent w(QPointF(10, 10), v->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, dy), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &w);
    return bar->value();
  };
  EXPECT_EQ(wheel(-120), 20);
  EXPECT_EQ(wheel(-120), 40);
  EXPECT_EQ(wheel(120), 20);
  EXPECT_EQ(wheel(120), 0);
  EXPECT_EQ(wheel(120), 0);
  bar->setValue(bar->maximum() - 5);
  EXPECT_EQ(wheel(-120), bar->maximum());
}

// In the description texts mode the strip marks the slides that have one.
TEST_F(EditorWindow, StripMarksDescribedSlidesInTheTextsMode) {
  host.slides[0].VideoAddTexts = QStringLiteral("|%|1&beach|&|0|0|Tahoma");
  for (int mode : {int(edSlide), int(edDescription)}) {
    TfrmEdit e(host, mode, 1);
    QWidget* strip = e.PanelShowPng->widget();
    const QImage shot = strip->grab().toImage();
    const QPoint badge(16, 6 + 72 + 10), plain(16, 102 + 6 + 72 + 10);  // slide 0 and slide 1
    EXPECT_EQ(shot.pixelColor(badge) != shot.pixelColor(plain), mode == edDescription) << mode;
  }
}

TEST_F(EditorWindow, ApplyThenOkWritesOnce) {
  TfrmEdit e(host, edSlide, 0);
  e.show();
  e.PageControl1->setCurrentWidget(e.tabRotationFlip);
  e.chbTurnRigth->click();
  e.chbTurnRigth90->click();
  EXPECT_EQ(e.ShownPicture().size(), QSize(240, 320));
  ASSERT_TRUE(e.btnApplication->isEnabled());
  QTest::mouseClick(e.btnApplication, Qt::LeftButton);
  QTest::mouseClick(e.btnOk, Qt::LeftButton);
  ASSERT_EQ(host.writes.size(), 1u);
  EXPECT_EQ(host.slides[0].Rotate, 90);
  EXPECT_GT(host.modified, 0);
}

// The right-middle handle dragged left on the canvas, then "裁剪" and OK: the
// slide keeps a crop narrower than the picture.
TEST_F(EditorWindow, CropDraggedOnTheCanvasIsWritten) {
  TfrmEdit e(host, edSlide, 1);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  e.cboCutMode->setCurrentIndex(cmFree);
  QWidget* canvas = e.findChild<QWidget*>(QStringLiteral("ImagePreview"));
  ASSERT_TRUE(canvas);
  const TCropValues before = ShownCrop(e.Edits(), e.SourceSize());
  const double scale = double(e.ShownPicture().width()) / (canvas->width() / 2 * 2);
  const QPoint offset((canvas->width() - int(e.ShownPicture().width() / scale)) / 2, 0);
  const QPoint handle =
      QPoint(int((before.X + before.W) / scale + 0.5), int((before.Y + before.H / 2) / scale)) + offset;
  QTest::mousePress(canvas, Qt::LeftButton, {}, handle);
  QTest::mouseMove(canvas, handle - QPoint(30, 0));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, handle - QPoint(30, 0));
  const TCropValues after = ShownCrop(e.Edits(), e.SourceSize());
  EXPECT_LT(after.W, before.W - 20);
  EXPECT_DOUBLE_EQ(after.X, before.X);
  QTest::mouseClick(e.btnCutImage, Qt::LeftButton);
  EXPECT_EQ(e.ShownPicture().width(), int(std::lround(after.W)));
  // With the cut applied the canvas takes no drags; cancelling shows the
  // whole picture with the same box again.
  QTest::mousePress(canvas, Qt::LeftButton, {}, handle - QPoint(30, 0));
  QTest::mouseMove(canvas, handle - QPoint(60, 0));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, handle - QPoint(60, 0));
  EXPECT_EQ(ShownCrop(e.Edits(), e.SourceSize()), after);
  e.btnCancelCut->click();
  EXPECT_EQ(e.ShownPicture().size(), QSize(320, 240));
  EXPECT_EQ(ShownCrop(e.Edits(), e.SourceSize()), after);
  e.btnCutImage->click();
  QTest::mouseClick(e.btnOk, Qt::LeftButton);
  ASSERT_EQ(host.writes.size(), 1u);
  EXPECT_EQ(host.slides[1].CutImageMode, cmFree);
  EXPECT_NEAR(host.slides[1].CutWidth, after.W, 0.5);
}

// Enter is OK as in the other dialogs, wherever the focus stands: no button
// that changes the picture takes it, so a slide nobody cropped stays whole.
TEST_F(EditorWindow, EnterIsOkAndCropsNothing) {
  for (bool onCrop : {false, true}) {
    TfrmEdit e(host, edSlide, 1);
    e.show();
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    for (QPushButton* b : e.findChildren<QPushButton*>())
      EXPECT_EQ(b->isDefault() || b->autoDefault(), b == e.btnOk) << b->text().toStdString();
    if (onCrop) e.btnCutImage->setFocus();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &e, Qt::Key_Return);
    EXPECT_FALSE(e.isVisible()) << onCrop;
    EXPECT_EQ(e.result(), int(QDialog::Accepted)) << onCrop;
    EXPECT_FALSE(e.Edits().CropOn) << onCrop;
    EXPECT_TRUE(host.writes.empty()) << onCrop;
    EXPECT_EQ(host.slides[1].CutImageMode, -1) << onCrop;
  }
}

// Typed crop values stay on the picture as a dragged box does: a position
// past the edge stops at it, a width that no longer fits moves the box back.
TEST_F(EditorWindow, TypedCropStaysOnThePicture) {
  host.dataFolder = dir.filePath(QStringLiteral("data/"));
  TfrmEdit e(host, edSlide, 1);
  e.show();
  e.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
  e.cboCutMode->setCurrentIndex(cmFree);
  const auto type = [](QAbstractSpinBox* box, const char* text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromLatin1(text));
    QTest::keyClick(box, Qt::Key_Tab);
  };
  type(e.edtCutWidth, "100");
  type(e.edtCutHeight, "80");
  type(e.edtCutLeft, "5000");
  type(e.edtCutTop, "5000");
  TCropValues v = ShownCrop(e.Edits(), e.SourceSize());
  EXPECT_EQ(v, (TCropValues{220, 160, 100, 80}));
  EXPECT_EQ(e.edtCutLeft->value(), 220);
  EXPECT_EQ(e.edtCutTop->value(), 160);
  type(e.edtCutWidth, "300");
  v = ShownCrop(e.Edits(), e.SourceSize());
  EXPECT_EQ(v, (TCropValues{20, 160, 300, 80}));
  EXPECT_EQ(e.edtCutLeft->value(), 20);
  QTest::mouseClick(e.btnCutImage, Qt::LeftButton);
  QTest::mouseClick(e.btnOk, Qt::LeftButton);
  ASSERT_EQ(host.writes.size(), 1u);
  TMyRec& r = host.slides[1];
  QStringList reports;
  ASSERT_TRUE(RenderWorkPicture(r, host.dataFolder, &reports)) << reports.join('\n').toStdString();
  const QImage work(r.ImageFileName);
  ASSERT_EQ(work.size(), QSize(300, 80));
  // The picture's own colours: its bottom left is far from black.
  EXPECT_GT(qGreen(work.pixel(0, 79)), 60);
}

// Moving to a video slide keeps the previous values in the controls but never
// writes them into the video slide.
TEST_F(EditorWindow, MovingToAVideoSlideWritesNothingIntoIt) {
  TfrmEdit e(host, edSlide, 0);
  e.show();
  e.chbFlipReverse->click();
  ASSERT_TRUE(e.btnApplication->isEnabled());
  EXPECT_EQ(e.SkipToImage(2), 0);  // not saved when asked
  EXPECT_EQ(host.errors.size(), 1);
  e.chbVertReverse->click();
  QTest::mouseClick(e.btnOk, Qt::LeftButton);
  EXPECT_TRUE(host.writes.empty());
  EXPECT_FALSE(host.slides[2].FlipVertical);
  EXPECT_FALSE(host.slides[0].FlipHorizontal);
}

// The strip: a click on the slide being edited does nothing; a click on
// another asks to keep the changes (Yes writes them) and moves there.
TEST_F(EditorWindow, TheStripMovesToAnotherSlide) {
  TfrmEdit e(host, edSlide, 0);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  QWidget* strip = e.findChild<QScrollArea*>(QStringLiteral("PanelShowPng"))->widget();
  e.chbFlipReverse->click();
  QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(50, 50));  // slide 0, already shown
  EXPECT_EQ(host.asks, 0);
  host.saveWhenAsked = true;
  QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(50, 102 + 50));
  EXPECT_EQ(host.asks, 1);
  EXPECT_EQ(e.CurrentSlide(), 1);
  ASSERT_EQ(host.writes.size(), 1u);
  EXPECT_EQ(host.writes[0].first, 0);
  EXPECT_TRUE(host.slides[0].FlipHorizontal);
  EXPECT_FALSE(e.chbFlipReverse->isChecked());  // slide 1's own values
  EXPECT_FALSE(e.btnApplication->isEnabled());
}

// A slide whose picture went missing opens with the error said once and an
// empty preview; nothing divides by its size of 0.
TEST_F(EditorWindow, AMissingPictureOpensEmpty) {
  host.slides[0].OriginalImageFileName = dir.filePath(QStringLiteral("gone.png"));
  TfrmEdit e(host, edSlide, 0);
  e.show();
  EXPECT_EQ(host.errors.size(), 1);
  EXPECT_TRUE(e.ShownPicture().isNull());
  QWidget* canvas = e.findChild<QWidget*>(QStringLiteral("ImagePreview"));
  QTest::mousePress(canvas, Qt::LeftButton, {}, {5, 5});
  QTest::mouseMove(canvas, {40, 40});
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, {40, 40});
  e.cboCutMode->setCurrentIndex(cmSquare);
  e.chbTurnRigth->click();
  e.chbTurnRigth270->click();
  QTest::mouseClick(e.btnCancel, Qt::LeftButton);
  EXPECT_TRUE(host.writes.empty());
}

// A phone photo stored on its side is edited upright, as the making run
// reads it.
TEST_F(EditorWindow, APhonePhotoIsEditedUpright) {
  TMyRec& r = host.slides[0];
  r.OriginalImageFileName = r.ImageFileName = dir.filePath(QStringLiteral("phone.jpg"));
  ASSERT_TRUE(fixture::WriteOrientedJpeg(r.OriginalImageFileName, fixture::Quarters(120, 200), 6));
  TfrmEdit e(host, edSlide, 0);
  EXPECT_EQ(e.SourceSize(), QSize(120, 200));
  EXPECT_EQ(fixture::QuartersUpright(e.ShownPicture()), "");
}

// The album frame lies over the first slide; a video there is shown by its
// first picture, fitted into the output frame.
TEST_F(EditorWindow, TheAlbumFrameOverAVideoShowsItsFirstPicture) {
  TMyRec& r = host.slides[0];
  r.OriginalImageFileName = r.ImageFileName = dir.filePath(QStringLiteral("clip.mp4"));
  quilltest::MakeMedia(r.ImageFileName, "color=c=red:size=320x240:rate=25:duration=1",
                       {"-pix_fmt", "yuv420p"});
  r.isVideo = true;
  TfrmEdit e(host, edAlbumFrame, 0);
  EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join("\n").toStdString();
  const QImage shown = e.ShownPicture();
  ASSERT_FALSE(shown.isNull());
  const QColor mid = shown.pixelColor(shown.width() / 2, shown.height() / 2);
  EXPECT_GT(mid.red(), 200);
  EXPECT_LT(mid.green(), 60);
}

// A border import reads only pictures: a device or a FIFO named as a PNG
// is refused at once (a copy would read without end or block), and a
// picture too large to decode is named, not skipped without a word.
TEST_F(EditorWindow, BorderImportRefusesWhatCannotBeRead) {
  host.programPictures = dir.filePath(QStringLiteral("prog/pictures/"));
  host.userPictures = dir.filePath(QStringLiteral("data/pictures/"));
  ASSERT_TRUE(QDir().mkpath(host.programPictures + "rim"));
  const QString pipe = dir.filePath("pipe.png"), zero = dir.filePath("zero.png"),
                huge = dir.filePath("huge.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  // A real PNG whose header says 30000 x 30000: 3.6 GB to decode.
  QByteArray png;
  {
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::red);
    ASSERT_TRUE(one.save(&b, "PNG"));
  }
  const char side[4] = {0, 0, char(0x75), char(0x30)};
  png.replace(16, 4, QByteArray(side, 4)).replace(20, 4, QByteArray(side, 4));
  const uint32_t crc = nv::Crc32(png.mid(12, 17));
  const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
  png.replace(29, 4, QByteArray(crcBytes, 4));
  QFile h(huge);
  ASSERT_TRUE(h.open(QIODevice::WriteOnly));
  h.write(png);
  h.close();

  TfrmEdit e(host, edSlide, 0);
  e.show();
  e.PageControl1->setCurrentWidget(e.tabAddEdge);
  TBorderGalleries& g = *e.BorderGalleries;
  for (const QString& file : {huge, zero, pipe}) {
    SCOPED_TRACE(file.toStdString());
    host.errors.clear();
    host.chosenFiles = {{file}};
    QTest::mouseClick(g.btnMoreBorder, Qt::LeftButton);
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors[0].contains(file)) << host.errors[0].toStdString();
    EXPECT_EQ(g.spSkinHorzListBox3->count(), 1);
  }
  EXPECT_TRUE(QDir(host.userPictures + "rim2/").entryList(QDir::Files).isEmpty());
}

// The border page: the shipped borders and the imported ones; an import
// never overwrites another border, and deleting an imported border takes it
// off the slide only when the slide wears it.
TEST_F(EditorWindow, BorderGalleriesImportChooseAndDelete) {
  host.programPictures = dir.filePath(QStringLiteral("prog/pictures/"));
  host.userPictures = dir.filePath(QStringLiteral("data/pictures/"));
  ASSERT_TRUE(QDir().mkpath(host.programPictures + "rim"));
  ASSERT_TRUE(quilltest::MakePicture(host.programPictures + "rim/Gold.PNG", 80, 60, Qt::yellow));
  QFile(host.programPictures + "rim/notes.txt").open(QIODevice::WriteOnly);
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("one"))) &&
              QDir().mkpath(dir.filePath(QStringLiteral("two"))));
  const QString a1 = dir.filePath(QStringLiteral("one/a.png")),
                a2 = dir.filePath(QStringLiteral("two/a.png"));
  ASSERT_TRUE(quilltest::MakePicture(a1, 80, 60, Qt::red));
  ASSERT_TRUE(quilltest::MakePicture(a2, 80, 60, Qt::green));
  const QString jpeg = dir.filePath(QStringLiteral("one/b.jpg"));
  ASSERT_TRUE(quilltest::MakePicture(jpeg, 80, 60));

  TfrmEdit e(host, edSlide, 0);
  e.show();
  e.PageControl1->setCurrentWidget(e.tabAddEdge);
  TBorderGalleries& g = *e.BorderGalleries;
  ASSERT_EQ(g.spSkinHorzListBox1->count(), 2);  // "无" and Gold; the text file is no border
  EXPECT_EQ(g.spSkinHorzListBox1->item(0)->text(), QStringLiteral("无"));
  EXPECT_EQ(g.spSkinHorzListBox1->item(1)->text(), QStringLiteral("Gold"));
  EXPECT_FALSE(g.PageControlEdge->isTabVisible(g.PageControlEdge->indexOf(g.tabLocalInport)));

  const QString rim2 = host.userPictures + "rim2/";
  struct Step {
    QStringList files;
    QStringList stored;
    int infos;
  } steps[] = {{{a1, jpeg}, {rim2 + "a.png"}, 0},  // a JPEG is skipped
               {{a1}, {}, 1},  // the same file again: already there
               {{a2}, {rim2 + "a_1.png"}, 1}};  // another a.png
  for (const Step& step : steps) {
    host.chosenFiles = {step.files};
    QTest::mouseClick(g.btnMoreBorder, Qt::LeftButton);
    EXPECT_EQ(g.spSkinHorzListBox3->count() - 1, QDir(rim2).entryList(QDir::Files).size());
    if (!step.stored.isEmpty()) {
      EXPECT_EQ(g.spSkinHorzListBox3->item(g.spSkinHorzListBox3->count() - 1)->text(),
                QFileInfo(step.stored[0]).completeBaseName());
    }
    for (const QString& f : step.stored) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_EQ(host.infos.size(), step.infos);
  }
  EXPECT_EQ(g.spSkinHorzListBox3->count(), 3);
  EXPECT_EQ(g.PageControlEdge->currentWidget(), g.tabLocalInport);
  EXPECT_FALSE(QFileInfo::exists(rim2 + "b.png"));

  // A click on "a_1" puts it on the slide.
  QListWidget* imported = g.spSkinHorzListBox3;
  const auto click = [](QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  };
  click(imported, 2);
  EXPECT_EQ(e.Edits().Border, rim2 + "a_1.png");
  EXPECT_TRUE(e.btnApplication->isEnabled());

  // Deleting "a" (not the slide's) leaves the slide's border; deleting
  // "a_1" takes it off, with the file.
  g.popupMenuDeleteClick(1);
  EXPECT_EQ(host.questions.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(rim2 + "a.png"));
  ASSERT_EQ(imported->count(), 2);
  EXPECT_EQ(imported->item(1)->text(), QStringLiteral("a_1"));
  EXPECT_EQ(e.Edits().Border, rim2 + "a_1.png");
  host.answerYes = false;
  g.popupMenuDeleteClick(1);
  EXPECT_TRUE(QFileInfo::exists(rim2 + "a_1.png"));
  host.answerYes = true;
  g.popupMenuDeleteClick(1);
  EXPECT_TRUE(e.Edits().Border.isEmpty());
  EXPECT_FALSE(g.PageControlEdge->isTabVisible(g.PageControlEdge->indexOf(g.tabLocalInport)));

  // The shipped border, then "无".
  click(g.spSkinHorzListBox1, 1);
  EXPECT_EQ(e.Edits().Border, host.programPictures + "rim/Gold.PNG");
  QTest::mouseClick(e.btnApplication, Qt::LeftButton);
  EXPECT_EQ(host.slides[0].AddEdgeImage, host.programPictures + "rim/Gold.PNG");
  // Shown again on the slide's next opening.
  e.SkipToImage(1);
  e.SkipToImage(0);
  EXPECT_EQ(g.spSkinHorzListBox1->currentRow(), 1);
  click(g.spSkinHorzListBox1, 0);
  EXPECT_TRUE(e.Edits().Border.isEmpty());
}

// Apply to all: the ticked values go to every other photo slide, whose work
// pictures are rendered again; the video slide and the source keep theirs.
// The editor cannot be closed while the run lasts.
TEST_F(EditorWindow, ApplyToAllCopiesToTheOtherPhotoSlides) {
  host.dataFolder = dir.filePath(QStringLiteral("data/"));
  host.programPictures = dir.filePath(QStringLiteral("prog/pictures/"));
  ASSERT_TRUE(QDir().mkpath(host.programPictures + "rim"));
  const QString border = host.programPictures + "rim/frame.png";
  QImage frame(80, 60, QImage::Format_ARGB32);
  frame.fill(Qt::transparent);
  for (int x = 0; x < 80; ++x) frame.setPixelColor(x, 0, Qt::red);
  ASSERT_TRUE(frame.save(border));
  TMyRec third = host.slides[1];
  third.Id = QStringLiteral("p2");
  host.slides.push_back(third);  // photo, photo, video, photo
  QSemaphore go;
  host.beforeRender = [&go] { go.acquire(); };

  TfrmEdit e(host, edSlide, 0);
  e.show();
  e.PageControl1->setCurrentWidget(e.tabRotationFlip);
  e.chbTurnRigth->click();
  e.chbTurnRigth90->click();
  e.PageControl1->setCurrentWidget(e.tabAddEdge);
  QListWidget* shipped = e.BorderGalleries->spSkinHorzListBox1;
  QTest::mouseClick(shipped->viewport(), Qt::LeftButton, {},
                    shipped->visualItemRect(shipped->item(1)).center());
  ASSERT_EQ(e.Edits().Border, border);
  e.spSkinPopupMenu1->aboutToShow();
  EXPECT_TRUE(e.ApplyItems[aiBorder]->isVisible());
  EXPECT_FALSE(e.ApplyItems[aiRotation]->isVisible());
  e.ApplyItems[aiBorder]->trigger();
  e.ApplyItems[aiRotation]->trigger();
  QTest::mouseClick(e.btnApplication, Qt::LeftButton);
  ASSERT_TRUE(e.ApplyToAllRunning());
  EXPECT_TRUE(e.spSkinPanel1->isVisible());
  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR "/screenshots"));
  e.grab().save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/editor_apply_to_all_wait.png"));
  e.reject();
  e.close();
  EXPECT_TRUE(e.isVisible()) << "closing waits for the run";
  go.release(2);
  QTRY_VERIFY(!e.ApplyToAllRunning());
  EXPECT_TRUE(e.isVisible());
  EXPECT_FALSE(e.spSkinPanel1->isVisible());
  EXPECT_FALSE(e.btnApplication->isEnabled());
  EXPECT_TRUE(e.btnOk->isEnabled());
  for (QAction* a : e.ApplyItems) EXPECT_FALSE(a->isChecked());
  for (size_t i : {1u, 3u}) {
    const TMyRec& r = host.slides[i];
    EXPECT_EQ(r.Rotate, 90) << i;
    EXPECT_EQ(r.AddEdgeImage, border) << i;
    EXPECT_EQ(r.ImageFileName, WorkPicturePath(host.dataFolder, r.Id)) << i;
    const QImage work(r.ImageFileName);
    EXPECT_EQ(work.size(), QSize(240, 320)) << i;
    EXPECT_EQ(work.pixelColor(120, 0).red() > 200 && work.pixelColor(120, 0).green() < 60, true) << i;
    EXPECT_EQ(r.TransitionID, 5) << "not ticked";
  }
  EXPECT_EQ(host.slides[2].Rotate, 0);
  EXPECT_TRUE(host.slides[2].AddEdgeImage.isEmpty());
  EXPECT_EQ(host.writes.size(), 1u) << "the source is written by the editor alone";
  ASSERT_FALSE(host.progress.isEmpty());
  EXPECT_EQ(host.progress[host.progress.size() - 2], std::make_pair(2, 3));
  EXPECT_EQ(host.progress.back(), std::make_pair(0, 0));

  // Timing only, with OK: the durations are copied, nothing is rendered,
  // and the editor closes once the run has ended.
  host.beforeRender = [] { ADD_FAILURE() << "a timing-only run renders nothing"; };
  QDir(host.dataFolder + "Temp").removeRecursively();
  e.PageControl1->setCurrentWidget(e.TabSheetEffect);
  e.sePictureDelay->setValue(7.4);
  e.ApplyItems[aiPictureDelay]->trigger();
  QTest::mouseClick(e.btnOk, Qt::LeftButton);
  QTRY_VERIFY(!e.isVisible());
  for (size_t i : {1u, 3u}) EXPECT_EQ(host.slides[i].PictureDelay, 7400000) << i;
  EXPECT_EQ(host.slides[2].PictureDelay, 3000000);
  EXPECT_FALSE(QDir(host.dataFolder + "Temp").exists());
}

// Apply to all with texts and pictures, set through the text and
// picture-in-picture tabs: every other photo slide gets them and is drawn
// with them; the video slide and the source keep their own. The size
// warning shows only when a slide differs in size, once per write-back.
TEST_F(EditorWindow, ApplyToAllCopiesTextsAndPicturesAndWarnsOfOtherSizes) {
  host.dataFolder = dir.filePath(QStringLiteral("data/"));
  TMyRec third = host.slides[1];
  third.Id = QStringLiteral("p2");
  host.slides.push_back(third);  // photo, photo, video, photo
  const QString videoTexts = QStringLiteral("|%|1&own|&|5&5&Tahoma&20&2&255&65535&1&0");
  host.slides[2].AddTexts = videoTexts;
  for (TMyRec& r : host.slides) r.ImageSizeW = 320, r.ImageSizeH = 240;  // as the grid measured them
  const QString red = dir.filePath(QStringLiteral("red.png"));
  QImage patch(40, 30, QImage::Format_ARGB32);
  patch.fill(Qt::red);
  ASSERT_TRUE(patch.save(red));

  {
    TfrmEdit e(host, edSlide, 0);
    e.show();
    e.PageControl1->setCurrentWidget(e.tabAddText);
    e.edtAddText->setText(QStringLiteral("Hi"));
    e.btnAddText->click();
    e.seAddTextLeft->setValue(150);
    e.seAddTextTop->setValue(150);
    e.edtFontSize->setValue(40);
    e.spSkinPopupMenu1->aboutToShow();
    EXPECT_TRUE(e.ApplyItems[aiTexts]->isVisible());
    EXPECT_FALSE(e.ApplyItems[aiPictures]->isVisible());
    e.ApplyItems[aiTexts]->trigger();
    e.PageControl1->setCurrentWidget(e.TabPicInPic);
    host.chosen << red;
    e.btnAddImageBrower->click();
    ASSERT_EQ(e.chlbAddImage->count(), 1);
    e.spSkinPopupMenu1->aboutToShow();
    EXPECT_TRUE(e.ApplyItems[aiPictures]->isVisible());
    e.ApplyItems[aiPictures]->trigger();
    const TSlideEdits set = e.Edits();
    QTest::mouseClick(e.btnApplication, Qt::LeftButton);
    QTRY_VERIFY(!e.ApplyToAllRunning());
    EXPECT_TRUE(host.infos.isEmpty()) << "one size: no warning";
    ASSERT_EQ(host.writes.size(), 1u);
    for (size_t i : {0u, 1u, 3u}) {
      const TMyRec& r = host.slides[i];
      EXPECT_EQ(r.AddTexts, set.Texts) << i;
      EXPECT_EQ(r.AddImages, set.Pictures) << i;
      EXPECT_TRUE(r.hasAddImage) << i;
    }
    EXPECT_EQ(host.slides[2].AddTexts, videoTexts);
    EXPECT_TRUE(host.slides[2].AddImages.isEmpty());
    EXPECT_FALSE(host.slides[2].hasAddImage);
    // The other photo slides are drawn with the text and the picture.
    for (size_t i : {1u, 3u}) {
      const QImage work(host.slides[i].ImageFileName);
      ASSERT_EQ(work.size(), QSize(320, 240)) << i;
      const QColor c = work.pixelColor(26 + 20, 22 + 15);
      EXPECT_TRUE(c.red() > 200 && c.green() < 60 && c.blue() < 60) << i;
      int light = 0;
      for (int y = 150; y < 200; ++y)
        for (int x = 150; x < 200; ++x) light += work.pixelColor(x, y).lightness() > 200;
      EXPECT_GT(light, 30) << i;
    }
    for (QAction* a : e.ApplyItems) EXPECT_FALSE(a->isChecked());
    e.close();
  }

  // A slide of another size: each write-back with texts ticked warns once.
  TMyRec big = host.slides[1];
  big.Id = QStringLiteral("big");
  big.OriginalImageFileName = big.ImageFileName = dir.filePath(QStringLiteral("big.png"));
  ASSERT_TRUE(quilltest::MakePicture(big.OriginalImageFileName, 640, 480));
  big.ImageSizeW = 640, big.ImageSizeH = 480;
  host.slides.push_back(big);
  TfrmEdit e(host, edSlide, 0);
  MirrorAndApplyToAll(e);
  QTRY_VERIFY(!e.ApplyToAllRunning());
  EXPECT_TRUE(host.infos.isEmpty()) << "no texts or pictures applied";
  e.PageControl1->setCurrentWidget(e.tabAddText);
  e.edtFontSize->setValue(30);
  e.ApplyItems[aiTexts]->trigger();
  QTest::mouseClick(e.btnApplication, Qt::LeftButton);
  QTRY_VERIFY(!e.ApplyToAllRunning());
  ASSERT_EQ(host.infos.size(), 1);
  EXPECT_EQ(host.infos[0], nv::Format(lang::Dialog_ApplyToAll, QStringLiteral("\n\n")));
  EXPECT_EQ(host.slides[4].AddTexts, host.slides[0].AddTexts);
  e.edtFontSize->setValue(32);
  e.ApplyItems[aiAll]->trigger();
  QTest::mouseClick(e.btnOk, Qt::LeftButton);
  QTRY_VERIFY(!e.isVisible());
  EXPECT_EQ(host.infos.size(), 2);
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// A 4:3 slide never cropped, turned right, then cropped in the output
// aspect: the box on the turned picture is the output's 16:9, and so is the
// work picture.
TEST_F(EditorWindow, ATurnedSlideCroppedInTheOutputAspectIsWide) {
  host.dataFolder = dir.filePath(QStringLiteral("data/"));
  TfrmEdit e(host, edSlide, 0);
  e.show();
  e.PageControl1->setCurrentWidget(e.tabRotationFlip);
  e.chbTurnRigth->click();
  e.chbTurnRigth90->click();
  e.PageControl1->setCurrentWidget(e.TabCut);
  ASSERT_EQ(e.cboCutMode->currentIndex(), int(cmOutputAspect));
  EXPECT_EQ(e.edtCutWidth->value(), 240);
  EXPECT_NEAR(double(e.edtCutWidth->value()) / e.edtCutHeight->value(), 16.0 / 9, 0.02);
  const TCropBox box = e.ImagePreview->Box();
  EXPECT_NEAR(double(box.Width()) / box.Height(), 16.0 / 9, 0.05);
  e.btnCutImage->click();
  EXPECT_NEAR(double(e.ShownPicture().width()) / e.ShownPicture().height(), 16.0 / 9, 0.05);
  e.btnOk->click();
  ASSERT_EQ(host.writes.size(), 1u);
  TMyRec& r = host.slides[0];
  QStringList reports;
  ASSERT_TRUE(RenderWorkPicture(r, host.dataFolder, &reports)) << reports.join('\n').toStdString();
  const QSize work = QImage(r.ImageFileName).size();
  EXPECT_EQ(work.width(), 240);
  EXPECT_NEAR(double(work.width()) / work.height(), 16.0 / 9, 0.02);
}

// At the size it opens with, the editor's preview area is the designed
// 690 x 420; it grows with the window.
TEST_F(EditorWindow, ThePreviewAreaHasItsDesignedSizeAndGrows) {
  TfrmEdit e(host, edSlide, 0);
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  EXPECT_EQ(e.size(), QSize(834, 669));
  EXPECT_GE(e.spSkinPanel2->width(), 690);
  EXPECT_LE(e.spSkinPanel2->width(), 706) << "the strip without its scroll bar";
  EXPECT_EQ(e.spSkinPanel2->height(), 420);
  QTRY_VERIFY(e.HaveLoad());
  e.resize(1100, 900);
  QTRY_VERIFY(e.spSkinPanel2->width() > 900 && e.spSkinPanel2->height() > 600);
}

// Apply to all renders the other slides side by side.
TEST_F(EditorWindow, ApplyToAllRendersTheSlidesSideBySide) {
  if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "one processor";
  host.dataFolder = dir.filePath(QStringLiteral("data/"));
  for (int i = 3; i < 6; ++i) {
    TMyRec r = host.slides[1];
    r.Id = QStringLiteral("p%1").arg(i);
    host.slides.push_back(r);
  }
  std::atomic<int> inFlight{0}, most{0};
  host.beforeRender = [&] {
    const int now = ++inFlight;
    for (int m = most; now > m && !most.compare_exchange_weak(m, now);) {
    }
    // Each render waits, for a while, for another to be going on.
    QDeadlineTimer deadline(5000);
    while (most < 2 && !deadline.hasExpired()) QThread::yieldCurrentThread();
    --inFlight;
  };
  TfrmEdit e(host, edSlide, 0);
  MirrorAndApplyToAll(e);
  QTRY_VERIFY_WITH_TIMEOUT(!e.ApplyToAllRunning(), 30000);
  EXPECT_GE(most.load(), 2);
  for (size_t i : {1u, 3u, 4u, 5u}) EXPECT_TRUE(host.slides[i].FlipHorizontal) << i;
}

}  // namespace
}  // namespace quill
