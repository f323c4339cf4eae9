// Reading a list file into the main window: the records come from the
// lists unit's reader; pictures are handed to the thumbnail grid in its
// restore mode, and slides whose picture cannot be read go from the grid
// and the slide list together once the grid has loaded them.
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QThread>
#include <algorithm>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/editors/ImageListPlan.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/lists/ListFile.h"
#include "Quill/making/WorkPicture.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillFonts.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/StatusLine.h"
#include "platform/base/format.h"
#include "platform/base/sidebyside.h"
#include "platform/ui/pngimageview.h"

namespace quill {
using nv::Format;

TListReadContext TfrmQuill::ListReadContext(bool pictures, int loadMode) {
  TListReadContext cx;
  cx.Kind = pictures ? TListKind::Pictures : TListKind::Music;
  cx.LoadMode = loadMode;
  cx.PictureIds = &picIds_;
  cx.MusicIds = &musicIds_;
  cx.OutputWidthText = OutputWidthText();
  cx.InstalledFonts = InstalledFontNames().join(QLatin1Char('\n'));
  cx.Album = AlbumWithOutputChoice();  // a list without "Options" keeps the choice
  return cx;
}

int TfrmQuill::AutoLoadLastImage(const QString& fn, int imageAudio, int loadMode) {
  const bool pictures = imageAudio == 0;
  if (pictures && frmImageList && frmImageList->Loading()) return 0;  // one load at a time
  const TListReadResult r = ReadListFile(fn, ListReadContext(pictures, loadMode));
  if (!r.Ok) {
    if (r.RefusedVersion && pictures) {
      Prompts().Error(Format(QStringLiteral("此文档文件不是 %s 保存的，因此无法打开！"),
                             QString::fromLatin1(kApplicationTitle)));
      return 1;
    }
    if (!r.Error.isEmpty()) mmoLog->appendPlainText(fn + ": " + r.Error);
    if (r.NotPicture && pictures) {
      RefuseNonPictureList();
      return 2;
    }
    return 0;
  }
  return ShowListRead(r, pictures);
}

// A picture list that names other files than pictures was made for a
// program that makes videos from clips too: nothing of it is kept.
void TfrmQuill::RefuseNonPictureList() {
  ClearLists(nullptr);
  Prompts().Error(
      QStringLiteral("此文档包含视频文件信息，当前软件不支持！您需要下载安装《Lirova》来打开它。"));
}

void TfrmQuill::RenderReadSlides(TRecList& items, QStringList* reports) {
  QList<std::pair<int, TMyRec>> edited;  // each with its index in items
  for (int i = 0; i < int(items.size()); ++i)
    if (items[i].beEdited) edited.append({i, items[i]});
  if (edited.isEmpty()) return;
  // The slides are rendered side by side on a worker; the results come back
  // here through the event loop below, which moves the gauge, and the list
  // waits for the last one. Each thumbnail is made from the picture in hand.
  QEventLoop wait;
  int left = int(edited.size());
  const QString data = state_.DataFolder;
  const QImage alphaBg = frmImageList ? frmImageList->ImageAlphaBg : QImage();
  const auto arrived = [this, &wait, &left, &items, reports](int i, const TMyRec& rec, bool ok,
                                                             const QStringList& said, const TThumbnail& th) {
    if (ok) items[i] = rec;
    if (reports) reports->append(said);
    if (th.Ok && frmImageList) frmImageList->MadeThumbnails.insert(rec.ImageFileName, th);
    PanelList->spSkinGauge2->setValue(PanelList->spSkinGauge2->value() + 1);
    if (--left == 0) wait.quit();
  };
  QThread* worker = QThread::create([this, edited, data, alphaBg, arrived] {
    nv::RunSideBySide(int(edited.size()), [&](int k) {
      const int i = edited[k].first;
      TMyRec rec = edited[k].second;
      QStringList said;
      QImage rendered;
      const bool ok = RenderWorkPicture(rec, data, &said,
                                        WarnOnce([&said](const QString& m) { said.append(m); }), &rendered);
      const TThumbnail th = ok && rec.beEdited ? PictureThumbnail(rendered, alphaBg) : TThumbnail();
      QMetaObject::invokeMethod(
          this, [arrived, i, rec, ok, said, th] { arrived(i, rec, ok, said, th); }, Qt::QueuedConnection);
    });
  });
  worker->start();
  wait.exec(QEventLoop::ExcludeUserInputEvents);
  worker->wait();
  delete worker;
}

// Puts the records of a list that was read into the window: pictures go to
// the thumbnail grid in its restore mode and to the slide list together.
int TfrmQuill::ShowListRead(const TListReadResult& r, bool pictures) {
  Opening = true;
  EnableAddCommands(false);
  TRecList items = r.Items;
  const auto edited =
      pictures ? std::count_if(items.begin(), items.end(), [](const TMyRec& rec) { return rec.beEdited; })
               : 0;
  PanelList->spSkinGauge2->setRange(0, int(2 * r.Items.size() + edited));
  PanelList->spSkinGauge2->setValue(0);
  PanelList->PanelAddProgress->show();
  PanelList->PanelAddProgress->raise();
  // Edited slides come back with their edits: the work pictures are made
  // anew (they are named after the identifiers, which are new).
  QStringList reports = r.Reports;
  if (pictures) RenderReadSlides(items, &reports);
  QStringList files;
  for (const TMyRec& rec : items) files << rec.ImageFileName;
  if (pictures && !files.isEmpty() && frmImageList) {
    TfrmImageList& grid = *frmImageList;
    grid.RestoreMode = true;
    grid.tempList = files;
    grid.ImageFileList += files;
    for (int i = 0; i < files.size(); ++i) grid.SizeList << QString();
    grid.ShowImage(grid.tempList, grid.ImageTotalCount() - int(files.size()), 1);
  }
  for (const TMyRec& rec : items) {
    PanelList->lblAddFiles->setText(lang::Main_AddCapton + QStringLiteral(" : ") + rec.Text);
    PanelFG->hide();
    if (pictures) AppendNode(PanelList->vsttree, rec);
    else MusicList->AddNode(rec, spPngImageList1->Picture(rec.ImageIndex));
    PanelList->spSkinGauge2->setValue(PanelList->spSkinGauge2->value() + 1);
  }
  if (pictures && r.HasAlbum) {
    Album = r.Album;
    SelectStoredProfile(Album);
  }
  if (!r.Items.isEmpty()) state_.ProjectModified = true;
  // The picture list stays busy until its thumbnails are in.
  const bool waiting = pictures && frmImageList && frmImageList->Loading();
  if (!waiting) {
    PanelList->PanelAddProgress->hide();
    EnableAddCommands(true);
    Opening = false;
  }
  EnableStartCommands();
  MusicList->RefreshNodes();
  UpdateStatus(0);
  if (pictures && !waiting) StatusBar->Status1->setText(QStringLiteral("文件载入完成。"));
  if (!reports.isEmpty()) {
    mmoLog->appendPlainText(reports.join(QLatin1Char('\n')));
    Prompts().Error(ReportText(reports));
  }
  if (r.MissingFonts)
    Prompts().Warning(QStringLiteral("文档中某些文本图层包含的字体丢失。所有丢失字体已自动替换为默认字体。"));
  RefreshGridDescriptions();
  return 0;
}

}  // namespace quill
