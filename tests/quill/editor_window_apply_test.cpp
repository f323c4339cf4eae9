// The slide editor window: the border galleries and Apply to all.
#include "editor_window_fixture.h"

namespace quill {
namespace {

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
  // The gauge ends full: the video slide is no step of the run.
  EXPECT_EQ(host.progress[host.progress.size() - 2], std::make_pair(2, 2));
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
