// Adding, removing, reordering, restoring and dropping slides and songs
// through the main window: the grid, the slide list and the music list in step.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <sys/stat.h>

#include "Quill/core/Languages.h"
#include "Quill/editors/ImageListPanel.h"
#include "Quill/editors/MoreSet.h"
#include "Quill/lists/ListFile.h"
#include "Quill/lists/MediaProbe.h"
#include "Quill/lists/SlideOps.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/StatusLine.h"
#include "platform/base/format.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/skin.h"
#include "tests/common/oriented_jpeg.h"
#include "tests/common/media_error_texts.h"
#include "tests/quill/lists_window_fixture.h"

using namespace quill;
using namespace quilltest;

namespace {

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

  // A download whose damaged tags crash the media-information library,
  // chosen as a song, is named; the lists stay as they were.
  const QString damaged = QStringLiteral(NORVANE_SOURCE_DIR "/tests/data/damaged-tags.mkv");
  prompts_.errors.clear();
  files_.answers << QStringList{damaged};
  w_->btnAddAudioFileClick();
  EXPECT_EQ(music->topLevelItemCount(), 2);
  EXPECT_EQ(grid.ImageFileList.size(), 2);
  ASSERT_EQ(prompts_.errors.size(), 1);
  EXPECT_TRUE(prompts_.errors[0].contains(damaged)) << prompts_.errors[0].toStdString();
}

TEST(QuillMediaErrors, EveryKindHasItsText) { ExpectATextForEveryMediaError(MediaErrorText); }

TEST_F(QuillListsWindow, ASongTheDecoderRefusesIsSaidInTheLanguageAndLoggedInItsWords) {
  // A damaged song and one gone since it was chosen: the box says why in the
  // language of the texts, Chinese and English; the hidden log keeps the
  // decoder's own words.
  const QString noise = media_.filePath("noise.mp3"), gone = media_.filePath("gone.mp3");
  QFile f(noise);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  for (int i = 0; i < 4096; ++i) f.putChar(char((i * 7919) >> 3));
  f.close();
  const QString chinese = QStringLiteral(NORVANE_SOURCE_DIR "/resources/quill/Languages/Quill_CHS.lang");
  for (const QString& language : {chinese, QString()}) {
    SCOPED_TRACE(language.isEmpty() ? "English" : "Chinese");
    LoadLanguage(language);
    const struct {
      QString file, why;
      const char* words;
    } cases[] = {
        // (FFmpeg calls a damaged MP3 an invalid argument; it is damaged data.)
        {noise, lang::Messages_MediaInvalidData, "noise.mp3: Invalid argument"},
        {gone, lang::Messages_MediaNoSuchFile, "No such file or directory"},
    };
    for (const auto& c : cases) {
      prompts_.errors.clear();
      w_->mmoLog->clear();
      files_.answers << QStringList{c.file};
      w_->btnAddAudioFileClick();
      ASSERT_EQ(prompts_.errors.size(), 1);
      EXPECT_EQ(prompts_.errors[0], c.file + "\n" + lang::Dialog_Error + " : " + c.why)
          << prompts_.errors[0].toStdString();
      EXPECT_TRUE(w_->mmoLog->toPlainText().contains(c.words)) << w_->mmoLog->toPlainText().toStdString();
    }
    EXPECT_EQ(w_->MusicList->vsttree1->topLevelItemCount(), 0);
  }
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

  // Clearing the pictures with a document open forgets it and the clips:
  // the document saved, a header picture chosen in the album extras dialog.
  dialogs_.saveAs = media_.filePath("a.pad");
  w_->Menus->menuSaveDoc->trigger();
  ASSERT_EQ(w_->State().DocumentFileName, dialogs_.saveAs);
  files_.answers << QStringList{Picture("header.png", 320, 240)};
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TfrmMoreSet*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->gbAddHeader->setChecked(true);
    dlg->btnSelectHeaderFile->click();
    dlg->btnOK->click();
  });
  w_->Panel2->btnStartPreview->click();
  ASSERT_TRUE(w_->Album.Header.Enabled);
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

// With music but no pictures the drop hint makes way for the grid: the grid's
// panel fills the picture area from the start, not a corner of it.
TEST_F(QuillListsWindow, MusicWithoutPicturesShowsTheWholeGrid) {
  w_->resize(900, 640);
  w_->show();
  QCoreApplication::processEvents();
  MakeTone(media_.filePath("song.mp3"), 2);
  files_.answers << QStringList{media_.filePath("song.mp3")};
  w_->btnAddAudioFileClick();
  QCoreApplication::processEvents();
  ASSERT_FALSE(w_->PanelFG->isVisible());
  TfrmImageList& grid = *w_->frmImageList;
  const QWidget* area = w_->PanelList->PanelShowImage;
  ASSERT_TRUE(grid.isVisible());
  EXPECT_GT(area->width(), 300);
  EXPECT_EQ(grid.size(), area->size());
  EXPECT_GE(grid.Panel1->width(), grid.ScrollBox1->viewport()->width());
  EXPECT_GE(grid.Panel1->height(), grid.ScrollBox1->viewport()->height() - 1);
  EXPECT_GT(grid.ScrollBox1->viewport()->width(), area->width() / 2);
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

// Answers the next file dialog the window opens as a user does: `typed` in
// its name field, then Open. The dialog names file types by name only.
void TypeInNextFileDialog(const QString& typed, int* shown) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [=] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QFileDialog*>(top);
      if (!d || !d->isVisible()) continue;
      poll->deleteLater();
      ++*shown;
      EXPECT_EQ(d->iconProvider(), nv::ui::FileNameIconProvider());
      d->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
      QMetaObject::invokeMethod(d, "accept");
      return;
    }
  });
  poll->start(10);
}

// The open dialog takes any name that exists: a device, FIFO or socket
// chosen as a picture is named for what it is, once, and not added (a
// FIFO with no writer would block the loader); a picture chosen with it is.
TEST(QuillChosenFiles, ADeviceFifoOrSocketIsNamedForWhatItIs) {
  WindowEnv env;
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.jpg"), socket = dir.filePath("socket.jpg"),
                picture = dir.filePath("a.jpg");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QLocalServer server;
  ASSERT_TRUE(server.listen(socket));
  ASSERT_TRUE(MakePicture(picture, 320, 240));
  TfrmQuill w(env.Startup());  // the real open-file dialogs
  w.SetPrompts(&env.prompts);
  struct Case {
    QString typed;
    QString said;
    int slides;
  } cases[] = {
      {fifo, nv::Format(quill::lang::Dialog_NotAFileFifo, {fifo}), 0},
      {"/dev/null", nv::Format(quill::lang::Dialog_NotAFileDevice, {"/dev/null"}), 0},
      {socket, nv::Format(quill::lang::Dialog_NotAFileSocket, {socket}), 0},
      {QString("\"%1\" \"%2\"").arg(picture, fifo), nv::Format(quill::lang::Dialog_NotAFileFifo, {fifo}), 1},
  };
  int shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    env.prompts.errors.clear();
    TypeInNextFileDialog(c.typed, &shown);
    w.btnAddImageFileClick();
    ASSERT_TRUE(WaitFor([&] { return !w.Opening && w.PanelList->vsttree->topLevelItemCount() == c.slides; }));
    EXPECT_EQ(env.prompts.errors, QStringList{c.said});
  }
  EXPECT_EQ(shown, 4);
  EXPECT_EQ(w.frmImageList->ImageFileList, QStringList{picture});
  env.prompts.answers = {TAnswer::No};
  w.close();
}

}  // namespace
