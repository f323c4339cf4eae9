// The slide editor window against a host holding real picture files: what
// it writes back, and when.
#include "editor_window_fixture.h"
#include "platform/base/sidebyside.h"

namespace quill {
namespace {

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

// Apply to all renders the other slides side by side, as many at a time as
// the machine allows: one at a time on one or two processors.
TEST_F(EditorWindow, ApplyToAllRendersTheSlidesSideBySide) {
  host.dataFolder = dir.filePath(QStringLiteral("data/"));
  for (int i = 3; i < 6; ++i) {
    TMyRec r = host.slides[1];
    r.Id = QStringLiteral("p%1").arg(i);
    host.slides.push_back(r);
  }
  const int limit = std::min(nv::SideBySideLimit(), 4);  // the four other photo slides
  std::atomic<int> inFlight{0}, most{0};
  host.beforeRender = [&] {
    const int now = ++inFlight;
    for (int m = most; now > m && !most.compare_exchange_weak(m, now);) {
    }
    // Each render waits, for a while, for the others it may run beside.
    QDeadlineTimer deadline(limit > 1 ? 5000 : 200);
    while (most < limit && !deadline.hasExpired()) QThread::yieldCurrentThread();
    --inFlight;
  };
  TfrmEdit e(host, edSlide, 0);
  MirrorAndApplyToAll(e);
  QTRY_VERIFY_WITH_TIMEOUT(!e.ApplyToAllRunning(), 30000);
  EXPECT_EQ(most.load(), limit);
  for (size_t i : {1u, 3u, 4u, 5u}) EXPECT_TRUE(host.slides[i].FlipHorizontal) << i;
}

}  // namespace
}  // namespace quill
