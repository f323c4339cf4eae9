// Reading a list file into the main window: the records come from the
// lists unit's reader; pictures are handed to the thumbnail grid in its
// restore mode, and slides whose picture cannot be read go from the grid
// and the slide list together once the grid has loaded them.
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QComboBox>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/lists/ListFile.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillFonts.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/StatusLine.h"
#include "platform/base/format.h"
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
  cx.Album = Album;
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
    return 0;
  }
  return ShowListRead(r, pictures);
}

// Puts the records of a list that was read into the window: pictures go to
// the thumbnail grid in its restore mode and to the slide list together.
int TfrmQuill::ShowListRead(const TListReadResult& r, bool pictures) {
  Opening = true;
  EnableAddCommands(false);
  PanelList->spSkinGauge2->setRange(0, int(2 * r.Items.size()));
  PanelList->spSkinGauge2->setValue(0);
  PanelList->PanelAddProgress->show();
  PanelList->PanelAddProgress->raise();
  QStringList files;
  for (const TMyRec& rec : r.Items) files << rec.ImageFileName;
  if (pictures && !files.isEmpty() && frmImageList) {
    TfrmImageList& grid = *frmImageList;
    grid.RestoreMode = true;
    grid.tempList = files;
    grid.ImageFileList += files;
    for (int i = 0; i < files.size(); ++i) grid.SizeList << QString();
    grid.ShowImage(grid.tempList, grid.ImageTotalCount() - int(files.size()), 1);
  }
  for (const TMyRec& rec : r.Items) {
    PanelList->lblAddFiles->setText(lang::Main_AddCapton + QStringLiteral(" : ") + rec.Text);
    PanelFG->hide();
    if (pictures) AppendNode(PanelList->vsttree, rec);
    else MusicList->AddNode(rec, spPngImageList1->Picture(rec.ImageIndex));
    PanelList->spSkinGauge2->setValue(PanelList->spSkinGauge2->value() + 1);
  }
  if (pictures && r.HasAlbum) {
    Album = r.Album;
    // The stored output choice is taken only when it names a profile row.
    QComboBox* profiles = Panel2->cbxProfile;
    if (Album.ProfileIndex >= 0 && Album.ProfileIndex < profiles->count())
      profiles->setCurrentIndex(Album.ProfileIndex);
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
  if (!r.Reports.isEmpty()) {
    mmoLog->appendPlainText(r.Reports.join(QLatin1Char('\n')));
    Prompts().Error(ReportText(r.Reports));
  }
  if (r.MissingFonts)
    Prompts().Warning(QStringLiteral("文档中某些文本图层包含的字体丢失。所有丢失字体已自动替换为默认字体。"));
  RefreshGridDescriptions();
  return 0;
}

}  // namespace quill
