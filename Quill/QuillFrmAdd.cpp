// Adding pictures and music: the two commands with their dialogs, the slide
// batch that follows the thumbnail loading, and files dropped on the window.
#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QLabel>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/editors/ImageListPanel.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/lists/ListFile.h"
#include "Quill/lists/MediaProbe.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/ToolBand.h"
#include "platform/base/format.h"

namespace quill {
using nv::Format;

namespace {
const char* const kPictureFilter =
    "%s (*.gif;*.png;*.jpg;*.jpe;*.jpeg;*.bmp)|*.gif;*.png;*.jpg;*.jpe;*.jpeg;*.bmp|GIF %1:s (*.gif)|*.gif|"
    "Portable Network Graphics (*.png)|*.png|JPEG %1:s (*.jpg;*.jpe;*.jpeg)|*.jpg;*.jpe;*.jpeg|"
    "Bitmaps (*.bmp)|*.bmp";
const char* const kMusicFilter =
    "%s(*.AAC;*.AC3;*.APE;*.DTS;*.FLAC;*.M4A;*.MKA;*.MP2;*.MP3;*.MPA;*.MPC;*.OFR;*.OGG;*.RA;*.TTA;*.WAV;*."
    "WMA;)|"
    "*.AAC;*.AC3;*.APE;*.DTS;*.FLAC;*.M4A;*.MKA;*.MP2;*.MP3;*.MPA;*.MPC;*.OFR;*.OGG;*.RA;*.TTA;*.WAV;*.WMA;|"
    "%s(*.MP4;*.AVI;*.MKV;*.RMVB;*.RM;*.MOV;*.FLV;*.F4V;*.M4V;*.WebM;*.WMV;*.MPEG;*.MPG;*.ASF;*.VOB;*.TS;*."
    "SWF;"
    "*.M2V;*.MTS;*M2TS;*.MOD;*.TOD;*.3GP;*.3G2;*.DAT;)|*.MP4;*.AVI;*.MKV;*.RMVB;*.RM;*.MOV;*.FLV;*.F4V;*.M4V;"
    "*.WebM;*.WMV;*.MPEG;*.MPG;*.ASF;*.VOB;*.TS;*.SWF;*.M2V;*.MTS;*M2TS;*.MOD;*.TOD;*.3GP;*.3G2;*.DAT;|"
    "%s (*.*)|*.*|";
const char* const kEditImageHint =
    "添加的图片可以进行简单编辑，如在图片中加上一些文字或点缀%0:"
    "s图片等，设置图片过渡效果，加上边框等，从而制作出个性"
    "十足%0:s的电子相册。在列表中点击图片左上角铅笔图标即可对其进行各%0:s种编辑。";
}  // namespace

// Fills the three placeholders of kPictureFilter with the all-supported-files word and the
// image-format word, then passes the pipe-separated result through QtFileFilter before it reaches
// the open dialog.
QString TfrmQuill::PictureDialogFilter() {
  return QtFileFilter(
      Format(QString::fromUtf8(kPictureFilter), lang::Dialog_AllSupportedFile, lang::Dialog_ImageFormat));
}

// Turns both add buttons and five menu actions on or off together, Clear all included.
// AddImageFiles switches them off when a batch starts and AddImagesToList switches them back on
// when it ends, so no second batch or clear can begin in between.
void TfrmQuill::EnableAddCommands(bool on) {
  for (QToolButton* b : {ToolBand->btnAddImageFile, ToolBand->btnAddAudioFile}) b->setEnabled(on);
  for (QAction* a : {Menus->menuAddImageFile, Menus->popupAddimage, Menus->menuAddAudioFile,
                     Menus->popupAddaudioFiles, Menus->menuClearAll})
    a->setEnabled(on);
}

// The width of the chosen profile's output, not the custom size setting.
QString TfrmQuill::OutputWidthText() const { return state_.OutputWidthText; }

// The dialog opens in the remembered picture folder (settings_.IOD). An empty choice does nothing.
void TfrmQuill::btnAddImageFileClick() {
  const QStringList files =
      Files().OpenFiles(ToolBand->btnAddImageFile->text(), settings_.IOD, PictureDialogFilter(), true);
  if (!files.isEmpty()) AddImageFiles(files);
}

void TfrmQuill::AddImageFiles(const QStringList& chosen, bool video) {
  // Only paths that exist as regular files are kept, made absolute, so folders and missing entries
  // in a drop or choice fall out here.
  QStringList files;
  for (const QString& f : chosen)
    if (QFileInfo(f).isFile()) files << QFileInfo(f).absoluteFilePath();
  // A batch is refused, not queued, when nothing is left, another batch is open, the grid is
  // absent or still loading; the files are then simply dropped.
  if (files.isEmpty() || Opening || !frmImageList || frmImageList->Loading()) return;
  // Set before any loading, so dragEnterEvent and a second AddImageFiles refuse until
  // AddImagesToList clears it.
  Opening = true;
  EnableAddCommands(false);
  PanelList->spSkinGauge2->setValue(0);
  PanelList->PanelAddProgress->show();
  PanelList->PanelAddProgress->raise();
  PanelList->lblAddFiles->setText(QStringLiteral("正在载入图片，请稍候..."));
  // The folder of the first file becomes the next start folder and is written to the settings file
  // at once.
  settings_.IOD = QFileInfo(files.first()).absolutePath();
  SaveOptionsToINI("IOD", settings_.IOD);
  TfrmImageList& grid = *frmImageList;
  grid.addvideofile = video;
  // tempList holds only this batch, while ImageFileList grows by it. SizeList gets one empty entry
  // per file so it stays index-parallel to ImageFileList, which AddImagesToList relies on when it
  // reads SizeList[k].
  grid.tempList = files;
  grid.ImageFileList += files;
  for (int i = 0; i < files.size(); ++i) grid.SizeList << QString();
  // The loaders and the batch each advance the gauge once per file.
  PanelList->spSkinGauge2->setRange(0, int(2 * files.size()));
  // A video batch loads clips only (their first frame as thumbnail).
  grid.ShowImage(grid.tempList, grid.ImageTotalCount() - int(files.size()), video ? 2 : 0);
}

// The clips of a batch are probed on a worker thread; the window goes on
// (Cancel included) while it waits. warnings[i] is the probe's message.
std::vector<TMyRec> TfrmQuill::ProbeVideoFiles(const QStringList& files, QStringList& warnings) {
  // One record and one warning slot per file; only the file name is filled before probing.
  std::vector<TMyRec> recs(size_t(files.size()));
  std::vector<QString> warn(size_t(files.size()));
  for (int i = 0; i < files.size(); ++i) recs[size_t(i)].ImageFileName = files[i];
  QEventLoop loop;
  // The lambda captures the locals by reference. They outlive the thread because exec returns only
  // after finished, and wait follows before the delete.
  QThread* t = QThread::create([&recs, &warn] {
    for (size_t i = 0; i < recs.size(); ++i) GetVideoInfo(recs[i], &warn[i]);
  });
  connect(t, &QThread::finished, &loop, &QEventLoop::quit);
  t->start();
  loop.exec();
  t->wait();
  delete t;
  // warnings ends up with exactly one entry per file, empty where the probe had nothing to say.
  warnings.clear();
  for (const QString& w : warn) warnings << w;
  return recs;
}

// Turns every file from fromId to the end of the grid's list into a slide node. For a video batch,
// all clips are probed first, and the probe's timing and audio fields are copied into each slide.
void TfrmQuill::AddImagesToList(int fromId, bool isVideoFile, const QStringList& failed) {
  Opening = true;
  EnableAddCommands(false);
  // Reset here and checked after every processEvents, so a Cancel pressed while a file is handled
  // stops the loop before the next one.
  CancelAdd = false;
  PanelList->PanelAddProgress->show();
  PanelList->lblAddFiles->clear();
  TfrmImageList& grid = *frmImageList;
  QStringList warnings;
  // Only the batch's part of ImageFileList is probed; a picture batch gets an empty vector, so the
  // copy block below is skipped.
  const std::vector<TMyRec> probed =
      isVideoFile ? ProbeVideoFiles(grid.ImageFileList.mid(fromId), warnings) : std::vector<TMyRec>();
  int added = 0;
  int k = fromId;
  for (; k < grid.ImageTotalCount() && !CancelAdd; ++k) {
    // Pending events run between files, so Cancel works and the window lives.
    QCoreApplication::processEvents();
    if (CancelAdd) break;
    TMyRec d = SlideFromFile(grid.ImageFileList[k], grid.SizeList[k]);
    d.isVideo = isVideoFile;
    PanelList->lblAddFiles->setText(lang::Main_AddCapton + QStringLiteral(" : ") + d.Text);
    PanelFG->hide();
    // The index into probed is the position within the batch, for example k = 7 with fromId = 3
    // reads probed[4].
    if (isVideoFile && size_t(k - fromId) < probed.size()) {
      d.CutImageMode = 0;
      const TMyRec& v = probed[size_t(k - fromId)];
      // QStringList::value gives an empty string past the end, so a short list raises no warning.
      if (!warnings.value(k - fromId).isEmpty()) Prompts().Warning(warnings.value(k - fromId));
      d.PictureDelay = v.PictureDelay;
      d.VideoFrameRate = v.VideoFrameRate;
      d.hasAudio = v.hasAudio;
      d.AspectRatio = v.AspectRatio;
      d.VideoAudioDuration = v.VideoAudioDuration;
      d.VideoAudioChannels = v.VideoAudioChannels;
      // Audio is kept only for clips that have it, starting at volume 100 and 50; silent clips get
      // 0 for both.
      d.keepAudio = d.hasAudio;
      d.Volume = d.hasAudio ? 100 : 0;
      d.Volume0 = d.hasAudio ? 50 : 0;
    }
    // This is the second half of the gauge, whose range AddImageFiles set to twice the file count.
    PanelList->spSkinGauge2->setValue(PanelList->spSkinGauge2->value() + 1);
    AddNodeToList(d, settings_.Template);
    state_.ProjectModified = true;
    ++added;
  }
  // A cancelled batch: the slots of the pictures not added go as well.
  for (int i = grid.ImageTotalCount() - 1; i >= fromId + added; --i) grid.DeleteImageVideoItem(i);
  PanelList->PanelAddProgress->hide();
  PanelList->lblAddFiles->clear();
  EnableStartCommands();
  EnableAddCommands(true);
  Opening = false;
  grid.Panel1->setEnabled(true);
  grid.ClearBadImageVideo();
  RefreshGridDescriptions();
  UpdateStatus(0);
  QScrollBar* bar = grid.ScrollBox1->verticalScrollBar();
  // Scrolls to the bottom so the newly added slides are in view.
  bar->setValue(bar->maximum());
  if (!failed.isEmpty()) ReportUnloadedFiles(failed);
  // The hint appears only when at least one slide was added; its %0:s places receive the
  // line-break string.
  if (added > 0)
    ShowHintDialog(QString::fromLatin1(kApplicationTitle) + " - " + lang::fxHint,
                   Format(QString::fromUtf8(kEditImageHint), QStringLiteral("\n\r\n\r\n\r")),
                   QStringLiteral("Hint"), QStringLiteral("EditImage"));
}

void TfrmQuill::ReportUnloadedFiles(const QStringList& failed) {
  // The failed names are listed one per line under either message.
  const QString names = failed.join(QLatin1Char('\n'));
  // Without the information reader no clip loads: that is said once, not
  // that each of them is damaged.
  if (frmImageList && frmImageList->InfoReaderMissing)
    Prompts().Error(InfoReaderMissingText() + QStringLiteral("\n\n") + names);
  else Prompts().Error(Format(lang::fxFileReadError, names));
}

// The three placeholders of kMusicFilter receive the audio, video and all-files words in that
// order. An empty choice only refreshes the status line.
void TfrmQuill::btnAddAudioFileClick() {
  const QString filter = QtFileFilter(Format(QString::fromUtf8(kMusicFilter), lang::Main_AudioFiles,
                                             lang::Main_VideoFiles, lang::Main_AllFiles));
  const QStringList files = Files().OpenFiles(ToolBand->btnAddAudioFile->text(), settings_.AOD, filter, true);
  if (files.isEmpty()) {
    UpdateStatus(0);
    return;
  }
  AddAudioFiles(files);
}

void TfrmQuill::AddAudioFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  // The folder of the first file is remembered as the next music start folder and saved at once.
  settings_.AOD = QFileInfo(files.first()).absolutePath();
  SaveOptionsToINI("AOD", settings_.AOD);
  TMusicAddContext cx;
  cx.AutoAddLRC = settings_.AutoAddLRC;
  cx.LrcStyle = LrcStyleText(settings_.LrcStyle);
  cx.OutputWidthText = OutputWidthText();
  // The batch carries the items read so far and, on a failure, the failed file, its error and a
  // log line.
  const TMusicBatch batch = ProbeMusicFiles(files, cx);
  for (const TMyRec& d : batch.Items) AddMusicNodeToList(d);
  MusicList->vsttree1->scrollToBottom();
  // Items taken before a failure stay, and the list counts as changed.
  if (!batch.Items.isEmpty()) state_.ProjectModified = true;
  UpdateDropHint();
  UpdateStatus(0);
  // The error box names the failed file on the first line and the error below it.
  if (!batch.Error.isEmpty()) {
    if (!batch.LogLine.isEmpty()) mmoLog->appendPlainText(batch.LogLine);
    Prompts().Error(batch.FailedFile + "\n" + batch.Error);
  }
}

// Anything that is not recognised as an image goes to the music adder, videos and unknown files
// included. Music is added first, then pictures.
void TfrmQuill::DropFiles(const QStringList& files) {
  QStringList pictures, others;
  for (const QString& f : files) {
    if (!QFileInfo(f).isFile()) continue;
    (IsImageFile(f) ? pictures : others) << f;
  }
  if (!others.isEmpty()) AddAudioFiles(others);
  if (!pictures.isEmpty()) AddImageFiles(pictures);
}

void TfrmQuill::dragEnterEvent(QDragEnterEvent* e) {
  // Drags are refused during a run or a batch. The first local-file URL is enough to accept; a
  // drag of only remote URLs is ignored.
  if (Converting || Opening || !e->mimeData()->hasUrls()) return;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) {
      e->acceptProposedAction();
      return;
    }
}

// Remote URLs are skipped. The drop is accepted even with no local files, in which case DropFiles
// receives an empty list and does nothing.
void TfrmQuill::dropEvent(QDropEvent* e) {
  QStringList files;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) files << u.toLocalFile();
  e->acceptProposedAction();
  // After the drop returns, so the file manager is not held while we load.
  QMetaObject::invokeMethod(
      this, [this, files] { DropFiles(files); }, Qt::QueuedConnection);
}

}  // namespace quill
