#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QAction>
#include <QToolButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QDragEnterEvent>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "Quill/QuillFrm.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/EditVideoFrm.h"
#include "Quill/lists/MediaProbe.h"
#include "Quill/lists/SlideOps.h"
#include <QSpinBox>
#include <QTimer>
#include "Quill/editors/ImageListUnit.h"
#include "Quill/lists/ListFile.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/StatusLine.h"
#include "Quill/ui/ToolBand.h"
#include "platform/ui/skin.h"
#include "tests/common/oriented_jpeg.h"
#include "tests/quill/quill_media_util.h"
#include "tests/quill/quill_test_util.h"

using namespace quill;
using namespace quilltest;

namespace {

// Open-file dialogs that answer from a script.
struct FakeFiles : IQuillFiles {
  QList<QStringList> answers;
  QStringList titles;
  QStringList OpenFiles(const QString& title, const QString&, const QString&, bool) override {
    titles << title;
    return answers.isEmpty() ? QStringList() : answers.takeFirst();
  }
};

class QuillListsWindow : public ::testing::Test {
 protected:
  QuillListsWindow() {
    qputenv("NORVANE_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    qputenv("HOME", home_.path().toLocal8Bit());
    TQuillStartup s;
    s.ProgramFolder = BinFolder();
    s.ConfigFolder = s.DataFolder = data_.path() + "/";
    s.Dialogs = &dialogs_;
    s.Files = &files_;
    s.ServeWindowClass = false;
    w_ = std::make_unique<TfrmQuill>(s);
    w_->SetPrompts(&prompts_);
  }
  ~QuillListsWindow() override {
    prompts_.answers = {TAnswer::No};
    w_->close();
  }
  QString Picture(const QString& name, int width, int height) {
    const QString path = media_.filePath(name);
    EXPECT_TRUE(MakePicture(path, width, height, QColor::fromHsv(int(qHash(name) % 360), 160, 200)));
    return path;
  }
  // Adds pictures through the command and waits for the slides.
  void AddPictures(const QStringList& files, int expectSlides) {
    files_.answers << files;
    w_->btnAddImageFileClick();
    ASSERT_TRUE(WaitFor([&] { return !w_->Opening && Slides() == expectSlides; }));
  }
  int Slides() const { return w_->PanelList->vsttree->topLevelItemCount(); }
  void ClearForTable() {
    w_->PanelList->vsttree->clear();
    w_->MusicList->vsttree1->clear();
    w_->frmImageList->btnClearImageClick();
  }
  QStringList SlideFiles() const {
    QStringList out;
    for (const TMyRec* r : w_->Slides()) out << r->ImageFileName;
    return out;
  }
  QTemporaryDir runtime_, home_, data_, media_;
  FakeDialogs dialogs_;
  FakePrompts prompts_;
  FakeFiles files_;
  std::unique_ptr<TfrmQuill> w_;
};

TEST_F(QuillListsWindow, AddedPicturesAndMusicFillTheGridAndTheList) {
  const QString broken = media_.filePath("broken.jpg");
  ASSERT_TRUE(quilltest::WriteBytes(broken, "no picture here"));
  const QStringList pictures{Picture("a.jpg", 640, 480), broken, Picture("b.png", 300, 500)};
  AddPictures(pictures, 2);
  TfrmImageList& grid = *w_->frmImageList;
  EXPECT_EQ(grid.ImageFileList, (QStringList{pictures[0], pictures[2]}));
  EXPECT_EQ(SlideFiles(), grid.ImageFileList);
  const TRecPtrs slides = w_->Slides();
  EXPECT_EQ(slides[0]->ImageSizeW, 640);
  EXPECT_EQ(slides[0]->ImageSizeH, 480);
  EXPECT_EQ(slides[1]->ImageSizeW, 300);
  EXPECT_EQ(slides[1]->Id, "Pictrues2");
  // The picture that cannot be read is named, and no slide is made for it.
  ASSERT_EQ(prompts_.errors.size(), 1);
  EXPECT_TRUE(prompts_.errors[0].contains(broken));
  EXPECT_EQ(dialogs_.hints, 1);  // the editing hint after the first batch

  MakeTone(media_.filePath("song.mp3"), 3);
  MakeTone(media_.filePath("tune.ogg"), 2);
  files_.answers << QStringList{media_.filePath("song.mp3"), media_.filePath("tune.ogg")};
  w_->btnAddAudioFileClick();
  QTreeWidget* music = w_->MusicList->vsttree1;
  ASSERT_EQ(music->topLevelItemCount(), 2);
  EXPECT_EQ(music->topLevelItem(0)->text(0), "1.song.mp3");
  EXPECT_EQ(music->topLevelItem(0)->text(1), "MP3");
  EXPECT_EQ(music->topLevelItem(0)->text(2), "00:00:03");
  EXPECT_EQ(music->topLevelItem(1)->text(1), "VORBIS");
  EXPECT_EQ(w_->Totals.MusicCount, 2);
  EXPECT_NEAR(double(w_->Totals.AudioDuration), 5e6, 0.2e6);
  EXPECT_EQ(w_->StatusBar->spSkinStatusPanel4->text(), " 2  ");
  EXPECT_TRUE(w_->Panel2->lblAudioTime->text().contains(QString::fromUtf8("( 2 个音频 )")));
  EXPECT_TRUE(w_->State().ProjectModified);
  EXPECT_FALSE(w_->PanelFG->isVisible());
}

TEST_F(QuillListsWindow, APhonePortraitIsPortraitInTheGridTheRecordAndTheSizeChoice) {
  // A portrait photo as phones store it: landscape pixels and an EXIF turn.
  const QString phone = media_.filePath("phone.jpg");
  ASSERT_TRUE(fixture::WriteOrientedJpeg(phone, fixture::Quarters(300, 400), 6));
  AddPictures({phone, Picture("wide.jpg", 640, 480)}, 2);
  TfrmImageList& grid = *w_->frmImageList;
  ASSERT_TRUE(grid.SlotLoaded(0));
  // The thumbnail shows the middle square of the upright photo.
  EXPECT_EQ(fixture::QuartersUpright(grid.Thumbnail(0), QRect(0, -16, 96, 128)), "");
  const TRecPtrs slides = w_->Slides();
  EXPECT_EQ(QSize(slides[0]->ImageSizeW, slides[0]->ImageSizeH), QSize(300, 400));
  // The output size follows the first landscape slide: the 640 x 480 one.
  EXPECT_EQ(QSize(w_->Totals.ImageWidth, w_->Totals.ImageHeight), QSize(640, 480));
}

TEST_F(QuillListsWindow, ListCommandsKeepTheGridAndTheSlidesInStep) {
  QStringList pictures;
  for (int i = 0; i < 5; ++i) pictures << Picture(QString("p%1.jpg").arg(i), 200 + i, 100);
  AddPictures(pictures, 5);
  TfrmImageList& grid = *w_->frmImageList;

  // Remove: asked first; No keeps everything.
  grid.SetSelected(1, true);
  grid.SetSelected(3, true);
  prompts_.answers = {TAnswer::No};
  w_->RemoveSelectedImages();
  EXPECT_EQ(Slides(), 5);
  prompts_.answers = {TAnswer::Yes};
  w_->RemoveSelectedImages();
  const QStringList kept{pictures[0], pictures[2], pictures[4]};
  EXPECT_EQ(SlideFiles(), kept);
  EXPECT_EQ(grid.ImageFileList, kept);
  // Nothing selected: the information box, nothing removed.
  w_->RemoveSelectedImages();
  EXPECT_EQ(prompts_.warnings.size(), 1);

  // Reorder from the grid: slide 0 goes to place 2 in both.
  emit grid.ItemMoved(0, 2);
  grid.MoveSlot(0, 2);
  EXPECT_EQ(SlideFiles(), (QStringList{pictures[2], pictures[4], pictures[0]}));
  EXPECT_EQ(grid.ImageFileList, SlideFiles());
  w_->ChangeListItem(7, 0);  // no such slide: unchanged
  EXPECT_EQ(grid.ImageFileList, SlideFiles());

  // Replace: the slide takes the new picture and its size.
  const QString replacement = Picture("wide.png", 1024, 768);
  files_.answers << QStringList{replacement};
  w_->ReplaceSlidePicture(1);
  EXPECT_EQ(w_->Slides()[1]->ImageFileName, replacement);
  EXPECT_EQ(w_->Slides()[1]->ImageSizeW, 1024);
  EXPECT_EQ(grid.ImageFileList[1], replacement);
  EXPECT_EQ(grid.SizeList[1], "1024*768");

  // A slide whose file went away is dropped from both by the check.
  QFile::remove(pictures[0]);
  EXPECT_FALSE(w_->CheckSlideFiles());
  EXPECT_EQ(SlideFiles(), (QStringList{pictures[2], replacement}));
  EXPECT_EQ(grid.ImageFileList, SlideFiles());

  // Clearing the pictures with a document open forgets it and the clips.
  w_->State().DocumentFileName = "/docs/a.pad";
  w_->Album.Header.Enabled = true;
  w_->Album.LogoTexts = "logo";
  prompts_.answers = {TAnswer::Yes};
  w_->menuClearAllImagesClick();
  EXPECT_EQ(Slides(), 0);
  EXPECT_EQ(grid.ImageTotalCount(), 0);
  EXPECT_TRUE(w_->State().DocumentFileName.isEmpty());
  EXPECT_FALSE(w_->Album.Header.Enabled);
  EXPECT_EQ(w_->Album.LogoTexts, "logo");
  // The next slide keeps counting identifiers.
  AddPictures({pictures[2]}, 1);
  EXPECT_EQ(w_->Slides()[0]->Id, "Pictrues6");
}

TEST_F(QuillListsWindow, ARestoredListKeepsSlidesAndThumbnailsTogether) {
  QStringList pictures;
  for (int i = 0; i < 4; ++i) pictures << Picture(QString("r%1.jpg").arg(i), 320, 200 + i);
  AddPictures(pictures, 4);
  QList<TMyRec> records;
  for (const TMyRec* r : w_->Slides()) records << *r;
  records[2].PictureDelay = 5000000;
  const QString list = media_.filePath("lastimage.lif");
  QStringList reports;
  QString error;
  ASSERT_TRUE(SaveListFile(list, records, TListKind::Pictures, &w_->Album, &reports, &error));
  prompts_.answers = {TAnswer::Yes};
  w_->ClearLists(nullptr);
  ASSERT_EQ(Slides(), 0);
  // One picture gone, one no longer readable.
  QFile::remove(pictures[1]);
  ASSERT_TRUE(quilltest::WriteBytes(pictures[3], "garbage"));
  prompts_.errors.clear();
  EXPECT_EQ(w_->AutoLoadLastImage(list, 0, 0), 0);
  ASSERT_TRUE(WaitFor([&] { return !w_->Opening; }));
  EXPECT_EQ(SlideFiles(), (QStringList{pictures[0], pictures[2]}));
  EXPECT_EQ(w_->frmImageList->ImageFileList, SlideFiles());
  EXPECT_EQ(w_->Slides()[1]->PictureDelay, 5000000);
  EXPECT_EQ(w_->Slides()[1]->ImageSizeH, 202);
  // Both problems are named: the missing file by the reader, the bad one by the grid.
  EXPECT_TRUE(prompts_.errors.join("\n").contains(pictures[1]));
  EXPECT_TRUE(prompts_.errors.join("\n").contains(pictures[3]));
  // A list of a newer version is refused with a message.
  ASSERT_TRUE(quilltest::WriteBytes(media_.filePath("newer.lif"),
                                    "[Ver]\nv=202\n[0]\n3=Pictrues1\n5=" + pictures[0].toUtf8() + "\n"));
  EXPECT_EQ(w_->AutoLoadLastImage(media_.filePath("newer.lif"), 0, 0), 1);
  EXPECT_EQ(Slides(), 2);
}

TEST_F(QuillListsWindow, FilesDroppedFromAFileManagerGoToTheirLists) {
  const QString picture = Picture("drop.png", 64, 48);
  MakeTone(media_.filePath("drop.wav"), 1);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(media_.filePath("drop.wav")),
                QUrl::fromLocalFile(media_.path())});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w_.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w_.get(), &drop);
  ASSERT_TRUE(WaitFor([&] { return Slides() == 1 && !w_->Opening; }));
  EXPECT_EQ(w_->Slides()[0]->ImageSizeW, 64);
  EXPECT_EQ(w_->MusicList->vsttree1->topLevelItemCount(), 1);
  EXPECT_TRUE(files_.titles.isEmpty());  // no dialog was needed
  // Onto the music list too: the files are added, not taken for rows.
  QMimeData tune;
  tune.setUrls({QUrl::fromLocalFile(media_.filePath("drop.wav"))});
  QWidget* list = w_->MusicList->vsttree1->viewport();
  QDragEnterEvent enterList(QPoint(5, 5), Qt::CopyAction, &tune, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list, &enterList);
  EXPECT_TRUE(enterList.isAccepted());
  QDropEvent onList(QPointF(5, 5), Qt::CopyAction, &tune, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list, &onList);
  EXPECT_TRUE(onList.isAccepted());
  ASSERT_TRUE(WaitFor([&] { return w_->MusicList->vsttree1->topLevelItemCount() == 2; }));
}

TEST_F(QuillListsWindow, MenuStatesFollowTheListsAndTheBatch) {
  const TQuillMenus& m = *w_->Menus;
  struct Case {
    int slides, music;
    bool opening;
    bool clearAll, removeImages, removeAudio;
  };
  const Case cases[] = {{0, 0, false, false, false, false},
                        {2, 0, false, true, true, false},
                        {0, 1, false, true, false, true},
                        {2, 1, true, false, false, true}};
  for (const Case& c : cases) {
    ClearForTable();
    for (int i = 0; i < c.slides; ++i) {
      w_->AddNodeToList(NewSlideRec(QString("/p/%1.jpg").arg(i), {}), 0);
      w_->frmImageList->ImageFileList << QString("/p/%1.jpg").arg(i);
    }
    for (int i = 0; i < c.music; ++i) w_->AddMusicNodeToList(NewMusicRec(QString("/m/%1.mp3").arg(i), {}));
    w_->Opening = c.opening;
    w_->UpdatePopupMenu();
    EXPECT_EQ(m.menuClearAll->isEnabled(), c.clearAll) << c.slides << c.music << c.opening;
    EXPECT_EQ(m.menuRemoveSelectedImage->isEnabled(), c.removeImages);
    EXPECT_EQ(m.menuClearAllImages->isEnabled(), c.removeImages);
    EXPECT_EQ(m.popupmenuClearAllImages->isEnabled(), c.removeImages);
    EXPECT_EQ(m.popupRemoveSelectedAudio->isVisible(), c.removeAudio);
  }
  w_->Opening = false;
  // The list popup: picture items for the grid, music items for the list.
  w_->UpdatePopupMenuInList(true);
  EXPECT_TRUE(m.popupAddimage->isVisible());
  EXPECT_FALSE(m.popupAddaudioFiles->isVisible());
  EXPECT_TRUE(m.popupMenuReplace->isVisible());
  w_->UpdatePopupMenuInList(false);
  EXPECT_FALSE(m.popupAddimage->isVisible());
  EXPECT_TRUE(m.popupAddaudioFiles->isVisible());
  EXPECT_FALSE(m.popupMenuReplace->isVisible());
  EXPECT_FALSE(m.popupMenuEdit->isVisible());
}

TEST_F(QuillListsWindow, TheRemoveColumnAsksFirst) {
  TMyRec a = NewMusicRec("/m/a.mp3", {});
  a.MusicFormat = "mp3 (MPEG audio layer 3)";
  w_->AddMusicNodeToList(a);
  w_->AddMusicNodeToList(NewMusicRec("/m/b.flac", {}));
  QTreeWidget* music = w_->MusicList->vsttree1;
  EXPECT_EQ(music->topLevelItem(0)->text(1), "MP3");
  EXPECT_EQ(music->topLevelItem(1)->text(1), "");  // no parenthesis: no codec shown
  prompts_.answers = {TAnswer::No};
  w_->vsttree1CommandClick(music->topLevelItem(0), TMusicList::kRemoveColumn);
  EXPECT_EQ(music->topLevelItemCount(), 2);
  EXPECT_TRUE(prompts_.asked.last().contains("a.mp3"));
  prompts_.answers = {TAnswer::Yes};
  w_->vsttree1CommandClick(music->topLevelItem(0), TMusicList::kRemoveColumn);
  ASSERT_EQ(music->topLevelItemCount(), 1);
  EXPECT_EQ(music->topLevelItem(0)->text(0), "1.b.flac");
  EXPECT_EQ(w_->StatusBar->spSkinStatusPanel2->text(), " 1  ");
}

TEST_F(QuillListsWindow, Screenshot) {
  nv::ui::ApplySuiteSkin(*qApp);
  QStringList pictures;
  const QList<QSize> sizes{{800, 600}, {600, 800}, {1024, 576}, {500, 500}};
  for (int i = 0; i < 12; ++i) {
    const QSize s = sizes[i % sizes.size()];
    pictures << Picture(QString("photo%1.jpg").arg(i, 2, 10, QChar('0')), s.width(), s.height());
  }
  w_->resize(900, 640);
  w_->show();
  AddPictures(pictures, 12);
  const QStringList songs{"Morning Light.mp3", "Harbour.ogg", "Waves.wav"};
  QStringList music;
  for (int i = 0; i < songs.size(); ++i) {
    music << media_.filePath(songs[i]);
    MakeTone(music.last(), 2 + i);
  }
  ASSERT_TRUE(quilltest::WriteBytes(media_.filePath("Morning Light.lrc"), "[00:00.50]morning\n"));
  w_->AddAudioFiles(music);
  w_->frmImageList->SetSelected(4, true);
  w_->frmImageList->UpdateDescription({"", "Harbour at dawn"}, {});
  QCoreApplication::processEvents();
  ASSERT_EQ(w_->MusicList->vsttree1->topLevelItemCount(), 3);
  const QString dir = QStringLiteral(NORVANE_BINARY_DIR "/screenshots");
  QDir().mkpath(dir);
  EXPECT_TRUE(w_->grab().toImage().save(dir + "/quill_lists.png"));
}

}  // namespace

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
  w_->Slides()[1]->VideoAddTexts = QStringLiteral("|%|1&on the beach|&|0|0|Tahoma");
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
  editor->btnOk->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(w_->Editor(), nullptr);
  EXPECT_TRUE(grid.isEnabled());

  const TMyRec* r = w_->Slides()[1];
  EXPECT_EQ(r->Rotate, 90);
  EXPECT_EQ(r->TransitionID, 10);
  EXPECT_TRUE(r->beEdited);
  EXPECT_EQ(QImage(r->ImageFileName).size(), QSize(100, 200));
  EXPECT_FALSE(w_->Slides()[0]->beEdited);
  EXPECT_TRUE(prompts_.errors.isEmpty()) << prompts_.errors.join("\n").toStdString();
}

// A video slide opens the video slide dialog from the grid; OK writes the
// turn, the sound, the boxes and the crop into the slide, Cancel nothing.
TEST_F(QuillListsWindow, AVideoSlideOpensTheVideoDialog) {
  const QString clip = media_.filePath("phone.mp4");
  MakeMedia(clip, "testsrc=size=1920x1080:rate=25:duration=2",
            {"-f", "lavfi", "-i", "sine=duration=2", "-shortest", "-pix_fmt", "yuv420p"});
  TMyRec d = SlideFromFile(clip, "1920*1080");
  d.isVideo = true;
  d.CutImageMode = 0;  // as the adding pass makes a video slide
  GetVideoInfo(d);
  ASSERT_TRUE(d.hasAudio);
  d.keepAudio = true;
  d.Volume = 100;
  d.Volume0 = 50;
  w_->AddNodeToList(d, 0);
  w_->State().OutputResolution = "1440*1080";
  w_->State().ProjectModified = false;
  TfrmImageList& grid = *w_->frmImageList;

  const auto answer = [](const std::function<void(TfrmEditVideo&)>& act) {
    QTimer::singleShot(0, [act] {
      auto* dlg = qobject_cast<TfrmEditVideo*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      act(*dlg);
    });
  };
  answer([](TfrmEditVideo& dlg) {
    EXPECT_TRUE(dlg.chbEnableAudio->isEnabled());
    EXPECT_EQ(dlg.Crop(), (TVideoCrop{0, 0, 1920, 1080}));
    dlg.spSkinComboBox1->setCurrentIndex(1);
    dlg.spSkinSpinEdit1->setValue(80);
    dlg.spSkinSpinEdit2->setValue(30);
    dlg.chbVideoShowLogo->setChecked(true);
    dlg.cboCutMode->setCurrentIndex(vcOutputAspect);
    dlg.btnCancel->click();
  });
  emit grid.EditRequested(0);
  const TMyRec* r = w_->Slides()[0];
  EXPECT_EQ(r->VideoRotateMode, 0);
  EXPECT_EQ(r->Volume, 100);
  EXPECT_EQ(r->CutImageMode, 0);
  EXPECT_FALSE(w_->State().ProjectModified);

  answer([](TfrmEditVideo& dlg) {
    dlg.spSkinComboBox1->setCurrentIndex(1);
    dlg.spSkinSpinEdit1->setValue(80);
    dlg.spSkinSpinEdit2->setValue(30);
    dlg.chbEnableAudio->setChecked(false);
    dlg.chbVideoShowLogo->setChecked(true);
    dlg.cboCutMode->setCurrentIndex(vcOutputAspect);
    // A picture of the dialog with the clip playing, for people to look at.
    WaitFor([] { return false; }, 1500);
    const QString dir = QStringLiteral(NORVANE_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg.grab().toImage().save(dir + "/quill_video_dialog.png"));
    dlg.btnOK->click();
  });
  emit grid.EditRequested(0);
  r = w_->Slides()[0];
  EXPECT_EQ(r->VideoRotateMode, 1);
  EXPECT_FALSE(r->keepAudio);
  EXPECT_EQ(r->Volume, 80);
  EXPECT_EQ(r->Volume0, 30);
  EXPECT_TRUE(r->VideoShowLogo);
  EXPECT_EQ(r->CutImageMode, vcOutputAspect);
  EXPECT_EQ(r->CutX, 240);
  EXPECT_EQ(r->CutWidth, 1440);
  EXPECT_EQ(r->CutHeight, 1080);
  EXPECT_TRUE(w_->State().ProjectModified);
  EXPECT_TRUE(grid.isEnabled());

  // A clip without sound: the keep-audio box cannot be ticked.
  const QString silent = media_.filePath("silent.mp4");
  MakeMedia(silent, "testsrc=size=640x360:rate=25:duration=1", {"-pix_fmt", "yuv420p"});
  TMyRec m = SlideFromFile(silent, "640*360");
  m.isVideo = true;
  m.CutImageMode = 0;
  GetVideoInfo(m);
  w_->AddNodeToList(m, 0);
  answer([](TfrmEditVideo& dlg) {
    EXPECT_FALSE(dlg.chbEnableAudio->isEnabled());
    EXPECT_FALSE(dlg.chbEnableAudio->isChecked());
    EXPECT_FALSE(dlg.spSkinSpinEdit1->isEnabled());
    dlg.btnOK->click();
  });
  emit grid.EditRequested(1);
  EXPECT_FALSE(w_->Slides()[1]->keepAudio);

  // Wide pixels (720 x 576 shown at 16:9): the dialog works on the shown size.
  const QString pal = media_.filePath("pal.mp4");
  MakeMedia(pal, "testsrc=size=720x576:rate=25:duration=1", {"-vf", "setsar=64/45", "-pix_fmt", "yuv420p"});
  TMyRec p = SlideFromFile(pal, "720*576");
  p.isVideo = true;
  p.CutImageMode = 0;
  GetVideoInfo(p);
  w_->AddNodeToList(p, 0);
  answer([](TfrmEditVideo& dlg) {
    EXPECT_EQ(dlg.H, 405);
    EXPECT_EQ(dlg.Crop(), (TVideoCrop{0, 0, 720, 405}));
    dlg.btnCancel->click();
  });
  emit grid.EditRequested(2);

  // Asking for a video slide's description texts opens its dialog as well.
  bool opened = false;
  answer([&opened](TfrmEditVideo& dlg) {
    opened = true;
    dlg.btnCancel->click();
  });
  EXPECT_EQ(w_->EditImages(9999999 + 1), nullptr);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(grid.isEnabled());
  EXPECT_TRUE(prompts_.errors.isEmpty()) << prompts_.errors.join("\n").toStdString();
  EXPECT_TRUE(prompts_.infos.isEmpty()) << prompts_.infos.join("\n").toStdString();
}

// A phone clip as phones store it: landscape pixels with a turn in the
// metadata. The clip plays upright, so the slide is portrait.
QString MakePhoneClip(const QTemporaryDir& dir) {
  const QString stored = dir.filePath("stored.mp4"), phone = dir.filePath("phone.mp4");
  MakeMedia(stored, "testsrc=size=1280x720:rate=30:duration=2",
            {"-f", "lavfi", "-i", "sine=duration=2", "-shortest", "-pix_fmt", "yuv420p"});
  QProcess p;
  p.start("ffmpeg", {"-v", "error", "-y", "-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", phone});
  EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
  return phone;
}

// The add-video commands are hidden and do nothing; a batch of clips handed
// over by the grid becomes video slides with the probed values.
TEST_F(QuillListsWindow, AClipBatchMakesVideoSlides) {
  const QString phone = MakePhoneClip(media_), silent = media_.filePath("silent.mp4");
  MakeMedia(silent, "testsrc=size=640x360:rate=25:duration=1", {"-pix_fmt", "yuv420p"});
  const QString still = Picture("still.jpg", 320, 240);  // not a clip
  EXPECT_TRUE(w_->ToolBand->btnAddVideoFiles->isHidden());
  w_->UpdatePopupMenuInList(true);
  EXPECT_FALSE(w_->Menus->popupMenuAddVideoFile->isVisible());
  w_->Menus->popupMenuAddVideoFile->trigger();
  EXPECT_TRUE(files_.titles.isEmpty()) << "no dialog";
  EXPECT_EQ(Slides(), 0);

  w_->AddImageFiles({phone, silent, still}, true);
  ASSERT_TRUE(WaitFor([&] { return !w_->Opening && Slides() == 2; }));
  const TRecPtrs slides = w_->Slides();
  const TMyRec& p = *slides[0];
  EXPECT_TRUE(p.isVideo);
  EXPECT_EQ(p.ImageFileName, phone);
  EXPECT_TRUE(p.hasAudio && p.keepAudio);
  EXPECT_EQ(p.Volume, 100);
  EXPECT_EQ(p.Volume0, 50);
  EXPECT_EQ(p.VideoFrameRate, 30);
  EXPECT_NEAR(double(p.PictureDelay), 2e6, 0.1e6);
  EXPECT_EQ(p.TransitionDelay, 0);
  EXPECT_EQ(QSize(p.ImageSizeW, p.ImageSizeH), QSize(720, 1280));
  EXPECT_NEAR(p.AspectRatio, 720.0 / 1280, 0.01) << "the shape it plays in";
  EXPECT_EQ(p.CutImageMode, 0);
  EXPECT_TRUE(p.VideoShowLogo);
  EXPECT_FALSE(p.VideoShowEdge);
  const TMyRec& s = *slides[1];
  EXPECT_TRUE(s.isVideo);
  EXPECT_FALSE(s.hasAudio || s.keepAudio);
  EXPECT_EQ(s.Volume + s.Volume0, 0);
  EXPECT_EQ(s.VideoFrameRate, 25);
  EXPECT_NEAR(s.AspectRatio, 16.0 / 9, 0.01);
  // The picture is no clip: said, and no slide made for it.
  ASSERT_EQ(prompts_.errors.size(), 1);
  EXPECT_TRUE(prompts_.errors[0].contains(still));
  TfrmImageList& grid = *w_->frmImageList;
  EXPECT_EQ(grid.ImageFileList, (QStringList{phone, silent}));
  EXPECT_TRUE(grid.SlotIsVideo(0) && grid.SlotLoaded(0));

  // The phone slide's dialog works on the upright clip.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TfrmEditVideo*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Crop(), (TVideoCrop{0, 0, 720, 1280}));
    dlg->btnCancel->click();
  });
  emit grid.EditRequested(0);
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
