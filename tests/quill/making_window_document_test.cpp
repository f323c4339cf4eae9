// Documents saved by one window and opened by a fresh one: the profile and
// the slide edits come back and reach the video.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "Quill/editors/BorderGallery.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/ui/SettingsFrm.h"
#include "platform/base/ini.h"

#include "Quill/editors/ImageListUnit.h"
#include "tests/quill/making_window_fixture.h"

using namespace quill;
using namespace quilltest;
using namespace makingtest;

// A document keeps the output profile and the slide edits of the window that
// saved it: a fresh window opens it and makes the video with both.
TEST(MakingWindow, AReopenedDocumentMakesItsVideoInItsProfileWithItsEdits) {
  QTemporaryDir media;
  // Left half red, right half blue.
  QImage picture(320, 160, QImage::Format_RGB32);
  picture.fill(Qt::red);
  {
    QPainter p(&picture);
    p.fillRect(160, 0, 160, 160, Qt::blue);
  }
  const QString file = media.filePath("halves.png");
  ASSERT_TRUE(picture.save(file));
  const QString doc = media.filePath("album.pad");
  int avi = -1;
  {
    UserWindow env;
    TfrmQuill& w = env.w;
    ASSERT_TRUE(env.AddPictures({file}));
    avi = ChooseProfile(w, "avi");
    ASSERT_GT(avi, 0);
    // A custom size typed into the parameter dialog and confirmed.
    QTimer::singleShot(0, [] {
      auto* dlg = qobject_cast<TfrmSettings*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      dlg->edtWidth->setValue(1000);
      dlg->edtHeight->setValue(600);
      dlg->btnOK->click();
    });
    w.Panel2->btnModifyFormat->click();
    ASSERT_EQ(QSize(w.Settings().CustomWidth, w.Settings().CustomHeight), QSize(1000, 600));
    // A still slide cut in, cropped to its left three quarters, then turned right.
    QTreeWidgetItem* node = w.PanelList->vsttree->topLevelItem(0);
    // Transition, show mode and crop, set in the slide editor as the user sets them.
    emit w.frmImageList->EditRequested(0);
    TfrmEdit* editor = w.Editor();
    ASSERT_NE(editor, nullptr);
    editor->spSkinComboBox1->setCurrentIndex(176);
    editor->spSkinComboBox2->setCurrentIndex(0);
    editor->cboCutMode->setCurrentIndex(3);
    editor->edtCutLeft->setValue(0);
    editor->edtCutTop->setValue(0);
    editor->edtCutWidth->setValue(240);
    editor->edtCutHeight->setValue(160);
    editor->btnCutImage->click();
    editor->btnOk->click();
    ASSERT_TRUE(WaitFor([&] { return w.Editor() == nullptr; }));
    TMyRec* r = NodeData(node);
    ASSERT_EQ(r->CutImageMode, 3);
    ASSERT_EQ(std::make_pair(int(r->TransitionID), int(r->PushPullLen)), std::make_pair(177, 0));
    w.PanelList->vsttree->setCurrentItem(node);
    w.btnHoriFlipClick(2);
    ASSERT_TRUE(r->beEdited);
    env.dialogs.saveAs = doc;
    w.Menus->menuSaveDoc->trigger();
    ASSERT_EQ(w.State().DocumentFileName, doc) << env.prompts.errors.join("\n").toStdString();
  }

  UserWindow env;  // a new user's settings and work folders
  TfrmQuill& w = env.w;
  ASSERT_EQ(w.Panel2->cbxProfile->currentIndex(), 0);
  ASSERT_TRUE(env.OpenDocument(doc));
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  // The combo, the label, the state and the settings name the same profile.
  EXPECT_EQ(w.Panel2->cbxProfile->currentIndex(), avi);
  EXPECT_EQ(w.Settings().ProfileIndex, avi);
  EXPECT_EQ(w.State().Profile, w.PicPram.Cell(TPicPram::colProfile, avi));
  EXPECT_TRUE(w.Panel2->lblFormat->text().endsWith("avi")) << w.Panel2->lblFormat->text().toStdString();
  EXPECT_EQ(w.State().OutputWidthText, "640");
  EXPECT_EQ(QSize(w.Settings().CustomWidth, w.Settings().CustomHeight), QSize(1000, 600));
  ASSERT_EQ(w.Slides().size(), 1);
  const TMyRec* r = w.Slides()[0];
  EXPECT_TRUE(r->beEdited);
  EXPECT_NE(r->ImageFileName, r->OriginalImageFileName);
  EXPECT_EQ(QSize(r->ImageSizeW, r->ImageSizeH), QSize(160, 240));
  EXPECT_EQ(w.frmImageList->ImageFileList.value(0), r->ImageFileName);

  const QString name = MakeVideoInto(w, media.path());
  ASSERT_FALSE(name.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  EXPECT_TRUE(name.endsWith(".avi")) << name.toStdString();
  const Probe pr = ProbeVideo(media.filePath(name));
  EXPECT_EQ(QSize(pr.width, pr.height), QSize(640, 480));
  EXPECT_EQ(pr.codec, "mpeg4");
  // The output choice dialog stored the same profile.
  EXPECT_EQ(nv::IniFile(w.State().SettingsFileName).ReadString("options", "ProfileIndex"),
            QString::number(avi));
  // The portrait work picture fills the height: red above, blue below, black beside.
  const std::vector<QImage> frames = DecodeAll(media.filePath(name));
  ASSERT_GT(frames.size(), 10u);
  const QImage& f = frames[frames.size() - 5];
  EXPECT_TRUE(Near(f.pixel(400, 150), qRgb(255, 0, 0))) << std::hex << f.pixel(400, 150);
  EXPECT_TRUE(Near(f.pixel(400, 420), qRgb(0, 0, 255))) << std::hex << f.pixel(400, 420);
  EXPECT_TRUE(Near(f.pixel(60, 240), qRgb(0, 0, 0))) << std::hex << f.pixel(60, 240);
}

// A text and a picture put on a slide with the editor's own controls are
// saved with the document, come back with it, and are in its video.
TEST(MakingWindow, OverlaysSetInTheEditorReachTheReopenedDocumentsVideo) {
  QTemporaryDir media;
  QImage picture(320, 240, QImage::Format_RGB32);
  picture.fill(QColor(128, 128, 128));
  const QString file = media.filePath("grey.png");
  ASSERT_TRUE(picture.save(file));
  QImage green(80, 60, QImage::Format_RGB32);
  green.fill(Qt::green);
  const QString greenFile = media.filePath("green.png");
  ASSERT_TRUE(green.save(greenFile));
  const QString doc = media.filePath("overlays.pad");
  QString texts, pictures;
  {
    UserWindow env;
    TfrmQuill& w = env.w;
    env.files.answers << QStringList{greenFile};
    ASSERT_TRUE(env.AddPictures({file}));
    ASSERT_GT(ChooseProfile(w, "avi"), 0);
    emit w.frmImageList->EditRequested(0);
    TfrmEdit* e = w.Editor();
    ASSERT_NE(e, nullptr);
    e->ChooseColor = [](const QColor&) { return QColor(Qt::red); };
    e->PageControl1->setCurrentWidget(e->tabAddText);
    e->edtAddText->setText(QStringLiteral("Hi"));
    e->btnAddText->click();
    e->FontfColor->click();
    e->FonttColor->click();
    e->edtFontShadowCount->setValue(0);
    e->edtFontSize->setValue(90);
    e->seAddTextLeft->setValue(20);
    e->seAddTextTop->setValue(130);
    e->PageControl1->setCurrentWidget(e->TabPicInPic);
    e->btnAddImageBrower->click();
    ASSERT_EQ(e->chlbAddImage->count(), 1);
    e->cmbShapeMode->setCurrentIndex(0);
    e->edFrameWidth->setValue(0);
    e->sEdAddImageLeft->setValue(200);
    e->sEdAddImageTop->setValue(20);
    e->btnOk->click();
    ASSERT_TRUE(WaitFor([&] { return w.Editor() == nullptr; }));
    const TMyRec* r = w.Slides()[0];
    texts = r->AddTexts;
    pictures = r->AddImages;
    ASSERT_TRUE(texts.startsWith("|%|1&Hi|&|20&130&")) << texts.toStdString();
    ASSERT_EQ(pictures, "|%|1&" + greenFile + "|&|200&20&100&100&100&0&0&0&0&16777215");
    ASSERT_TRUE(r->hasAddImage);
    env.dialogs.saveAs = doc;
    w.Menus->menuSaveDoc->trigger();
    ASSERT_EQ(w.State().DocumentFileName, doc) << env.prompts.errors.join("\n").toStdString();
  }

  UserWindow env;
  TfrmQuill& w = env.w;
  ASSERT_TRUE(env.OpenDocument(doc));
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  ASSERT_EQ(w.Slides().size(), 1);
  EXPECT_EQ(w.Slides()[0]->AddTexts, texts);
  EXPECT_EQ(w.Slides()[0]->AddImages, pictures);
  // The editor lists them again.
  emit w.frmImageList->EditRequested(0);
  TfrmEdit* e = w.Editor();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->chlbAddText->count(), 1);
  EXPECT_EQ(e->chlbAddText->item(0)->text(), "Hi");
  ASSERT_EQ(e->chlbAddImage->count(), 1);
  EXPECT_EQ(e->chlbAddImage->item(0)->text(), "green.png");
  e->btnCancel->click();
  QCoreApplication::processEvents();

  const QString name = MakeVideoInto(w, media.path());
  ASSERT_FALSE(name.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  const std::vector<QImage> frames = DecodeAll(media.filePath(name));
  ASSERT_GT(frames.size(), 10u);
  const QImage& f = frames[frames.size() - 5];
  ASSERT_EQ(f.size(), QSize(640, 480));
  // The picture, twice its size in the 640 x 480 frame, and the red text
  // below it on the left; grey elsewhere.
  EXPECT_TRUE(Near(f.pixel(480, 100), qRgb(0, 255, 0))) << std::hex << f.pixel(480, 100);
  EXPECT_TRUE(Near(f.pixel(560, 400), qRgb(128, 128, 128))) << std::hex << f.pixel(560, 400);
  int red = 0;
  for (int y = 260; y < 480; ++y)
    for (int x = 0; x < 320; ++x) red += Near(f.pixel(x, y), qRgb(255, 0, 0), 50) ? 1 : 0;
  EXPECT_GT(red, 1000);
  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR "/screenshots"));
  f.save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/overlays_in_video.png"));
}

// Borders chosen in the slide editor travel in a complete document: a fresh
// window opens it with the slides' borders and the made video shows them.
TEST(MakingWindow, ADocumentWithBordersReopensWithThemAndTheVideoShowsThem) {
  QTemporaryDir media;
  QStringList files;
  for (const char* name : {"a.png", "b.png"}) {
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::red);
    files << media.filePath(name);
    ASSERT_TRUE(picture.save(files.last()));
  }
  // A green band round the edge, a tenth of each side; clear inside.
  QImage border(100, 100, QImage::Format_ARGB32);
  border.fill(Qt::transparent);
  {
    QPainter p(&border);
    p.fillRect(0, 0, 100, 10, Qt::green);
    p.fillRect(0, 90, 100, 10, Qt::green);
  }
  const QString borderFile = media.filePath("band.png");
  ASSERT_TRUE(border.save(borderFile));
  const QString doc = media.filePath("album.padx");
  int avi = -1;
  {
    UserWindow env;
    TfrmQuill& w = env.w;
    ASSERT_TRUE(env.AddPictures(files));
    avi = ChooseProfile(w, "avi");
    ASSERT_GT(avi, 0);
    // Imported on the border page, chosen there, and applied to all.
    emit w.frmImageList->EditRequested(0);
    TfrmEdit* editor = w.Editor();
    ASSERT_NE(editor, nullptr);
    editor->PageControl1->setCurrentWidget(editor->tabAddEdge);
    ASSERT_EQ(editor->BorderGalleries->ImportFiles({borderFile}).size(), 1);
    QListWidget* imported = editor->BorderGalleries->spSkinHorzListBox3;
    QTest::mouseClick(imported->viewport(), Qt::LeftButton, {},
                      imported->visualItemRect(imported->item(1)).center());
    editor->ApplyItems[aiBorder]->trigger();
    editor->btnOk->click();
    ASSERT_TRUE(WaitFor([&] { return w.Editor() == nullptr; }));
    for (const TMyRec* r : w.Slides()) ASSERT_TRUE(r->AddEdgeImage.endsWith("pictures/rim2/band.png"));
    env.dialogs.saveAs = doc;
    w.Menus->menuSaveDoc1->trigger();
    ASSERT_EQ(w.State().DocumentFileName, doc) << env.prompts.errors.join("\n").toStdString();
  }

  UserWindow env;  // another user: the imported border is not in its folders
  TfrmQuill& w = env.w;
  ASSERT_TRUE(env.OpenDocument(doc));
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join("\n").toStdString();
  ASSERT_EQ(w.Slides().size(), 2);
  for (const TMyRec* r : w.Slides()) {
    EXPECT_TRUE(QFileInfo(r->AddEdgeImage).isFile()) << r->AddEdgeImage.toStdString();
    EXPECT_TRUE(r->beEdited);
  }
  w.MutableSettings().OutputPath = media.path();
  QString name;
  AnswerOutputChoice(true, &name);
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << env.prompts.errors.join("\n").toStdString();
  ASSERT_TRUE(WaitForEnd(w));
  const std::vector<QImage> frames = DecodeAll(media.filePath(name));
  ASSERT_GT(frames.size(), 10u);
  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR "/screenshots"));
  frames[frames.size() - 5].save(
      QStringLiteral(NORVANE_BINARY_DIR "/screenshots/video_frame_with_border.png"));
  // The first slide and the last: green bands above and below, red between.
  for (const QImage& f : {frames[5], frames[frames.size() - 5]}) {
    ASSERT_EQ(f.size(), QSize(640, 480));
    EXPECT_TRUE(Near(f.pixel(320, 20), qRgb(0, 255, 0))) << std::hex << f.pixel(320, 20);
    EXPECT_TRUE(Near(f.pixel(320, 460), qRgb(0, 255, 0))) << std::hex << f.pixel(320, 460);
    EXPECT_TRUE(Near(f.pixel(320, 240), qRgb(255, 0, 0))) << std::hex << f.pixel(320, 240);
  }
}
