// The list commands of the main window: remove, clear, replace, reorder,
// open the file's folder, the status totals and checks, and the enabling of
// the list menus. The work on the records is the lists unit's; here the
// grid, the two trees and the menus are kept in step.
#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/editors/ImageListPanel.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/making/WorkPicture.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/StatusLine.h"
#include "Quill/ui/ToolBand.h"
#include "platform/base/format.h"
#include "platform/desktop/shell.h"
#include "resources/quill/quillpictures.h"

namespace quill {
using nv::Format;

namespace {
// Collects the records of the tree's top-level items in list order. An item with no record is
// skipped, so the result can be shorter than the item count.
TRecPtrs Records(QTreeWidget* tree) {
  TRecPtrs out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (PMyRec r = NodeData(tree->topLevelItem(i))) out << r;
  return out;
}

// The remove command's cross, drawn for the music list.
QIcon CrossIcon() {
  // The image is premultiplied ARGB filled with transparent, so only the two strokes show. They
  // run corner to corner of the square from 4 to 12, 2.2 wide with round caps.
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xc0, 0x40, 0x30), 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
  // The painter is ended so that it no longer holds the image when the pixmap is made from it.
  p.end();
  return QIcon(QPixmap::fromImage(img));
}
}  // namespace

TRecPtrs TfrmQuill::Slides() const { return Records(PanelList->vsttree); }
TRecPtrs TfrmQuill::Musics() const { return Records(MusicList->vsttree1); }

// Searches the slide tree for the record Id and returns the top-level index, or -1 when no item
// carries that Id. Callers use it to find a slide again after a dialog, when an index taken before
// may now point at another slide.
int TfrmQuill::SlideIndexOf(const QString& id) const {
  QTreeWidget* tree = PanelList->vsttree;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (const PMyRec r = NodeData(tree->topLevelItem(i)); r && r->Id == id) return i;
  return -1;
}

void TfrmQuill::CreateImageList() {
  // Only one panel is ever made: later calls return at once, so the connections below are made a
  // single time.
  if (frmImageList) return;
  frmImageList = new TfrmImageList();
  frmImageList->ImageAlphaBg = ImageAlphaBg;
  // The panel's question counts as accepted only when the answer is Yes; any other answer is a
  // refusal.
  frmImageList->Confirm = [this](const QString& text) { return Prompts().Ask(text, false) == TAnswer::Yes; };
  frmImageList->HasSelectedResolution = [this] { return hasSelectedResolution; };
  PanelList->DockImageList(frmImageList);
  frmImageList->show();
  TfrmImageList* g = frmImageList;
  connect(g, &TfrmImageList::BatchLoaded, this, &TfrmQuill::AddImagesToList);
  connect(g, &TfrmImageList::RemoveSlide, this, &TfrmQuill::RemoveImageFromList);
  // A finished restore undoes the loading state: the progress panel goes and adding and starting
  // are enabled again. The files that failed are reported only when there are any.
  connect(g, &TfrmImageList::RestoreLoaded, this, [this](const QStringList& failed) {
    PanelList->PanelAddProgress->hide();
    EnableAddCommands(true);
    Opening = false;
    EnableStartCommands();
    RefreshGridDescriptions();
    UpdateStatus(0);
    if (!failed.isEmpty()) ReportUnloadedFiles(failed);
  });
  connect(g, &TfrmImageList::ItemMoved, this, &TfrmQuill::ChangeListItem);
  connect(g, &TfrmImageList::EditRequested, this, [this](int id) { EditImages(id); });
  connect(g, &TfrmImageList::SettingsRequested, this, [this] { btnSettingsClick(nullptr); });
  connect(g, &TfrmImageList::StatusText, StatusBar->Status1, &QLabel::setText);
  connect(g, &TfrmImageList::ProgressStep, this,
          [this] { PanelList->spSkinGauge2->setValue(PanelList->spSkinGauge2->value() + 1); });
  connect(g, &TfrmImageList::ThumbnailShown, PanelFG, &QWidget::hide);
  // The popup is refreshed for the image list before it opens at the pointer.
  connect(g, &TfrmImageList::PopupRequested, this, [this] {
    UpdatePopupMenuInList(true);
    Menus->spSkinPopupMenu1->popup(QCursor::pos());
  });
}

void TfrmQuill::ConnectListCommands() {
  const TQuillMenus& m = *Menus;
  // Connects every action in the list to the same handler, so a command offered in the main menu
  // and in the popups does the same work.
  auto on = [this](const QList<QAction*>& actions, std::function<void()> f) {
    for (QAction* a : actions) connect(a, &QAction::triggered, this, f);
  };
  on({m.menuAddImageFile, m.popupAddimage}, [this] { btnAddImageFileClick(); });
  on({m.menuAddAudioFile, m.popupAddaudioFiles}, [this] { btnAddAudioFileClick(); });
  on({m.menuOpenFileLocation, m.popupOpenFileLocation}, [this] { popupOpenFileLocationClick(); });
  on({m.menuRemoveSelectedImage, m.popupRemoveSelectedImage, m.popupmenuRemoveSelectedImage},
     [this] { RemoveSelectedImages(); });
  on({m.menuRemoveSelectedAudio, m.popupRemoveSelectedAudio, m.popupmenuRemoveSelectedAudio},
     [this] { RemoveSelectedAudios(); });
  on({m.menuClearAllImages, m.popupClearAllImages, m.popupmenuClearAllImages},
     [this] { menuClearAllImagesClick(); });
  on({m.menuClearAllAudios, m.popupClearAllAudios, m.popupmenuClearAllAudios},
     [this] { menuClearAllAudiosClick(); });
  // The clear-all action is passed as sender; a non-null sender makes ClearLists ask first.
  on({m.menuClearAll, m.popupmenuClearAll}, [this] { ClearLists(Menus->menuClearAll); });
  on({m.popupMenuReplace}, [this] {
    // Replace acts only while an image slot is selected. The id is -1 when none is, and it is set
    // to -1 when the pointer moves over the music list.
    if (frmImageList && frmImageList->ImageSelectedID >= 0)
      ReplaceSlidePicture(frmImageList->ImageSelectedID);
  });
  on({m.popupMenuAddVideoFile}, [this] { MenuAddVideoFileClick(); });
  connect(m.menuEdit, &QMenu::aboutToShow, this, &TfrmQuill::UpdatePopupMenu);
  connect(ToolBand->btnAddImageFile, &QToolButton::clicked, this, &TfrmQuill::btnAddImageFileClick);
  connect(ToolBand->btnAddAudioFile, &QToolButton::clicked, this, &TfrmQuill::btnAddAudioFileClick);
  connect(ToolBand->btnRemoveSelected, &QToolButton::clicked, this, &TfrmQuill::btnRemoveSelectedClick);
  connect(PanelList->btnCancelAdd, &QPushButton::clicked, this, &TfrmQuill::btnCancelAddClick);
  QTreeWidget* music = MusicList->vsttree1;
  connect(music, &QWidget::customContextMenuRequested, this, [this, music](const QPoint& pos) {
    // Only a plain right click refreshes the items.
    if (QGuiApplication::keyboardModifiers() == Qt::NoModifier) UpdatePopupMenuInList(false);
    Menus->spSkinPopupMenu1->popup(music->viewport()->mapToGlobal(pos));
  });
  connect(MusicList, &TMusicList::CommandClicked, this, &TfrmQuill::vsttree1CommandClick);
  connect(MusicList, &TMusicList::Reordered, this, [this] { state_.ProjectModified = true; });
  connect(MusicList, &TMusicList::FilesDropped, this, [this](const QStringList& files) {
    // Drops are ignored while converting or opening. Otherwise DropFiles is queued, so it runs
    // after the drop handler has returned.
    if (!Converting && !Opening)
      QMetaObject::invokeMethod(
          this, [this, files] { DropFiles(files); }, Qt::QueuedConnection);
  });
  // Over the music list, the popup's replace and open-location commands
  // refer to the music.
  connect(MusicList, &TMusicList::PointerOver, this, [this] {
    // The selected image id is kept during an image drag. Otherwise it is cleared, which makes
    // replace do nothing and sends open-location to the music's current item.
    if (frmImageList && !frmImageList->Panel1->DragImageing) frmImageList->ImageSelectedID = -1;
  });
  MusicList->SetCommandIcons(QIcon(QPixmap::fromImage(nv::res::QuillPicture("BtnLyricsImage16"))),
                             QIcon(QPixmap::fromImage(nv::res::QuillPicture("LRCMakerimage"))), CrossIcon());
  // The position in this list is the tag handed to btnHoriFlipClick, so the order must match its
  // cases: tags 0 and 1 flip, and tags 2, 3 and 4 turn by 90, 270 and 180 degrees.
  const QList<QToolButton*> turn{btnHoriFlip, btnVertFlip, btnTurnRigth90, btnTurnRigth270, btnTurnRigth180};
  for (int tag = 0; tag < turn.size(); ++tag)
    connect(turn[tag], &QToolButton::clicked, this, [this, tag] { btnHoriFlipClick(tag); });
  setAcceptDrops(true);
}

// ---------------------------------------------------------------- removing

void TfrmQuill::RemoveSelectedImages() {
  // A missing panel counts as no selection and gives the same warning as an empty one.
  const QList<int> selected = frmImageList ? frmImageList->SelectedSlots() : QList<int>();
  if (selected.isEmpty()) {
    Prompts().Warning(lang::Dialog_RemovedFiles);
    return;
  }
  if (Prompts().Ask(QStringLiteral("您确定要移除列表中已选定图片吗？"), false) != TAnswer::Yes) return;
  // Read again: slots may have gone while the question was open.
  const QList<int> now = frmImageList ? frmImageList->SelectedSlots() : QList<int>();
  // Slots are deleted from last to first so the lower ones still to go stay where they were. With
  // slots 1 and 3 selected, 3 goes first; going forward, deleting 1 would move old slot 3 to 2. If
  // the panel has gone, now is empty and nothing is deleted.
  for (int i = int(now.size()) - 1; i >= 0; --i) frmImageList->DeleteImageVideoItem(now[i]);
  RefreshGridDescriptions();
  EnableStartCommands();
  UpdateDropHint();
  // Album settings reset only once both the slide list and the music list are empty.
  if (!ListsHaveItems()) ResetAlbumSettings();
}

void TfrmQuill::RemoveImageFromList(int id) {
  QTreeWidget* tree = PanelList->vsttree;
  // Ids outside the tree's range are ignored. Taking the item detaches it from the tree, and
  // deleting it frees it.
  if (id < 0 || id >= tree->topLevelItemCount()) return;
  delete tree->takeTopLevelItem(id);
  state_.ProjectModified = true;
  UpdateStatus(0);
}

void TfrmQuill::RemoveSelectedAudios() {
  QTreeWidget* tree = MusicList->vsttree1;
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  if (selected.isEmpty()) {
    Prompts().Warning(lang::Dialog_RemovedFiles);
    return;
  }
  if (Prompts().Ask(QStringLiteral("您确定要移除列表中已选定音频吗？"), false) != TAnswer::Yes) return;
  // Deleting a tree item also removes it from its tree, so this takes the selected songs out of
  // the music list.
  qDeleteAll(selected);
  state_.ProjectModified = true;
  MusicList->RefreshNodes();
  EnableStartCommands();
  UpdateDropHint();
  if (!ListsHaveItems()) ResetAlbumSettings();
  UpdateStatus(0);
}

void TfrmQuill::vsttree1CommandClick(QTreeWidgetItem* node, int column) {
  const PMyRec r = NodeData(node);
  if (!r) return;
  // The lyric column opens the lyric settings. A click in any other command column is taken as the
  // remove cross and asks with the song's file name.
  if (column == TMusicList::kLyricColumn) {
    MusicList->vsttree1->setCurrentItem(node);  // the command works on the clicked song
    menuAddLRCFileClick();
    return;
  }
  const QString question =
      Format(QStringLiteral("您确定要移除音乐文件 “ %s ” 吗？"), QFileInfo(r->ImageFileName).fileName());
  if (Prompts().Ask(question, false) != TAnswer::Yes) return;
  delete node;
  state_.ProjectModified = true;
  MusicList->RefreshNodes();
  UpdateStatus(0);
}

// ---------------------------------------------------------------- clearing

void TfrmQuill::ClearLists(QObject* sender) {
  // A null sender means a clear from code: no question is asked, the drop hint panel is not shown,
  // and the status is updated with 1 rather than 0.
  if (sender && Prompts().Ask(QStringLiteral("您确定要清空列表中所有图片和音频吗？"), false) != TAnswer::Yes)
    return;
  // The image panel is cleared first, ending any load still running, before both trees are
  // emptied.
  ClearImageList();
  PanelList->vsttree->clear();
  MusicList->vsttree1->clear();
  state_.ProjectModified = true;
  EnableStartCommands();
  if (sender) PanelFG->show();
  // Once the lists are empty, row 0 of both file columns is set to END.
  PicPram.SetCell(TPicPram::colSlideFile, 0, QStringLiteral("END"));
  PicPram.SetCell(TPicPram::colMusicFile, 0, QStringLiteral("END"));
  ResetAlbumSettings();
  UpdateStatus(sender ? 0 : 1);
}

void TfrmQuill::ClearImageList() {
  if (!frmImageList) return;
  // A load still running is abandoned: its batch will not come, so the
  // add commands come back now.
  const bool loading = frmImageList->Loading();
  // Loading is read before the clear, so it tells whether this clear cut a load short.
  frmImageList->btnClearImageClick();
  if (loading) {
    PanelList->PanelAddProgress->hide();
    EnableAddCommands(true);
    Opening = false;
  }
}

void TfrmQuill::menuClearAllAudiosClick() {
  if (Prompts().Ask(QStringLiteral("您确定要清空列表中所有音频吗？"), false) != TAnswer::Yes) return;
  MusicList->vsttree1->clear();
  state_.ProjectModified = true;
  UpdateDropHint();
  PicPram.SetCell(TPicPram::colMusicFile, 0, QStringLiteral("END"));
  if (!ListsHaveItems()) ResetAlbumSettings();
  UpdateStatus(0);
}

void TfrmQuill::menuClearAllImagesClick() {
  if (Prompts().Ask(QStringLiteral("您确定要清空列表中所有图片吗？"), false) != TAnswer::Yes) return;
  ClearImageList();
  PanelList->vsttree->clear();
  state_.ProjectModified = true;
  EnableStartCommands();
  UpdateDropHint();
  PicPram.SetCell(TPicPram::colSlideFile, 0, QStringLiteral("END"));
  if (!ListsHaveItems()) ResetAlbumSettings();
  UpdateStatus(0);
}

// Nothing happens without a document name, so a second call in a row does nothing. Otherwise the
// name is forgotten, and the header and trailer clips go back to disabled, kind 0, no file, texts
// or images, and a duration of 5.
void TfrmQuill::ResetAlbumSettings() {
  if (state_.DocumentFileName.isEmpty()) return;
  state_.DocumentFileName.clear();
  // The clips, frame and background belong to the document; the watermark,
  // background colour and output choice stay.
  for (TAlbumClip* c : {&Album.Header, &Album.Trailer}) {
    c->Enabled = c->StartsMusic = false;
    c->Kind = 0;
    c->File.clear();
    c->Texts.clear();
    c->Images.clear();
    c->EdgeImage.clear();
    c->Duration = 5;
  }
  Album.FrameEnabled = Album.BGEnabled = false;
  Album.FrameImageFile.clear();
  Album.BGImageFile.clear();
}

// ---------------------------------------------------------------- editing

void TfrmQuill::ReplaceSlidePicture(int index) {
  PMyRec r = NodeData(PanelList->vsttree->topLevelItem(index));
  // A missing record, a video slide or a missing panel leaves the picture unchanged.
  if (!r || r->isVideo || !frmImageList) return;
  const QString id = r->Id;
  const QStringList chosen =
      Files().OpenFiles(QStringLiteral("替换图片"), settings_.IOD, PictureDialogFilter(), false);
  // The slide is found again after the dialog, where it may have gone or moved.
  index = SlideIndexOf(id);
  if (chosen.isEmpty() || index < 0 || !frmImageList) return;
  const QString file = chosen.first();
  // The panel loads the new file into the slot first. If that fails, an error is shown and the
  // record keeps its old file names and size.
  if (!frmImageList->GetImageFile(file, index)) {
    Prompts().Error(Format(lang::fxFileReadError, file));
    return;
  }
  r = NodeData(PanelList->vsttree->topLevelItem(index));
  r->OriginalImageFileName = r->ImageFileName = file;
  // An edited slide keeps its edits on the new picture.
  if (r->beEdited) showPreviewPic(*r, index);
  // Each number is kept when the size text does not give one.
  const QStringList size = frmImageList->SizeList.value(index).split(QLatin1Char('*'));
  bool okW = false, okH = false;
  // For example, "1920*1080" sets 1920 and 1080. "800" parses a width but has no second part, so
  // both numbers stay, and text that is not a number also keeps both.
  const int w = size.value(0).trimmed().toInt(&okW), h = size.value(1).trimmed().toInt(&okH);
  if (okW && size.size() > 1) r->ImageSizeW = w;
  if (okH) r->ImageSizeH = h;
  PreviewPicId.clear();
  state_.ProjectModified = true;
  UpdateStatus(0);
}

void TfrmQuill::ChangeListItem(int selectedId, int insertedId) {
  QTreeWidget* tree = PanelList->vsttree;
  const int n = tree->topLevelItemCount();
  // Indexes out of range, or two equal indexes, leave the tree as it is.
  if (selectedId < 0 || insertedId < 0 || selectedId >= n || insertedId >= n || selectedId == insertedId)
    return;
  // Before the target when moving up, after it when moving down: either way
  // the slide ends at the target's index.
  QTreeWidgetItem* node = tree->takeTopLevelItem(selectedId);
  tree->insertTopLevelItem(insertedId, node);
  state_.ProjectModified = true;
}

void TfrmQuill::popupOpenFileLocationClick() {
  QString file;
  // A selected image slot wins. Only without one is the music list's current item used, with its
  // original file name.
  if (frmImageList && frmImageList->ImageSelectedID >= 0)
    file = frmImageList->ImageFileList.value(frmImageList->ImageSelectedID);
  else if (QTreeWidgetItem* node = MusicList->vsttree1->currentItem())
    if (PMyRec r = NodeData(node)) file = r->OriginalImageFileName;
  if (file.isEmpty()) return;
  // The address is recorded before the platform check, so it is set even where nothing can be
  // shown.
  openedAddress_ = file;
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;  // nowhere to show it
  nv::desktop::ShowInFolder(file);
}

void TfrmQuill::btnHoriFlipClick(int tag) {
  const PMyRec r = NodeData(PanelList->vsttree->currentItem());
  if (!r) return;
  // Flips follow the button's checked state, and turns add to the angle modulo 360. Rotate 90 with
  // tag 3 gives (90 + 270) % 360 = 0; Rotate 270 with tag 4 gives 450 % 360 = 90.
  switch (tag) {
    case 0: r->FlipHorizontal = btnHoriFlip->isChecked(); break;
    case 1: r->FlipVertical = btnVertFlip->isChecked(); break;
    case 2: r->Rotate = (r->Rotate + 90) % 360; break;
    case 3: r->Rotate = (r->Rotate + 270) % 360; break;
    case 4: r->Rotate = (r->Rotate + 180) % 360; break;
    // An unknown tag returns before the re-render and leaves the project unmodified.
    default: return;
  }
  // The composer reads only the work picture: the turn must reach it.
  showPreviewPic(*r, PanelList->vsttree->indexOfTopLevelItem(PanelList->vsttree->currentItem()));
  state_.ProjectModified = true;
}

bool TfrmQuill::RenderSlideEdits(TMyRec& r, QStringList* reports) {
  // Warnings from the render are appended to reports, so reports must not be null.
  return RenderWorkPicture(r, state_.DataFolder, reports,
                           WarnOnce([reports](const QString& m) { reports->append(m); }));
}

// Renders the slide's edits into its work picture and returns whether that worked. The thumbnail
// is refreshed only for an index inside the panel's slots. A failure shows all reports in one
// error box; a success with reports shows them as one warning.
bool TfrmQuill::showPreviewPic(TMyRec& r, int index) {
  QStringList reports;
  const bool ok = RenderSlideEdits(r, &reports);
  // The thumbnail shows what the video will show. Done before the boxes:
  // the slide may go while one is open.
  if (ok && frmImageList && index >= 0 && index < frmImageList->ImageTotalCount())
    frmImageList->GetImageFile(r.ImageFileName, index);
  PreviewPicId.clear();
  if (!ok) Prompts().Error(reports.join(QLatin1Char('\n')));
  else if (!reports.isEmpty()) Prompts().Warning(reports.join(QLatin1Char('\n')));
  return ok;
}

}  // namespace quill
