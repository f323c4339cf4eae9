// The status area and the list menus of the main window: counts and total
// lengths after every change, the scans and file checks the making run
// uses, and which list commands are enabled or shown.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/StatusLine.h"
#include "Quill/ui/ToolBand.h"
#include "platform/base/format.h"

namespace quill {
using nv::Format;

// Counts are taken from the trees each call, so any change to either list needs a fresh call. The
// picture and music totals are recomputed into Totals before the labels read its durations. For
// example, 10 slides holding 3 videos show 3 in panel 7 and 7 in panel 4.
void TfrmQuill::UpdateStatus(int mode) {
  const int slides = PanelList->vsttree->topLevelItemCount();
  const int music = MusicList->vsttree1->topLevelItemCount();
  int videos = 0;
  for (const TMyRec* r : Slides()) videos += r->isVideo ? 1 : 0;
  Totals.AddVideoCount = videos;
  StatusBar->spSkinStatusPanel7->setText(Format(QStringLiteral(" %d  "), videos));
  StatusBar->spSkinStatusPanel4->setText(Format(QStringLiteral(" %d  "), slides - videos));
  StatusBar->spSkinStatusPanel2->setText(Format(QStringLiteral(" %d  "), music));
  // If several template actions are checked, the last one's text wins; if none is checked, panel 6
  // keeps its old text.
  for (QAction* a : Menus->menuTemplates)
    if (a->isChecked()) StatusBar->spSkinStatusPanel6->setText(" " + a->text() + "  ");
  StatusBar->Layout();
  const int picCount = GetPictruePara();
  const int musicCount = GetMusicPara(0);
  Panel2->lblImageTime->setText(Format(lang::fxInputImageTime + QStringLiteral("：%s ") + lang::fxImageCount,
                                       DurationWords(Totals.VideoDuration), picCount - videos));
  Panel2->lblAudioTime->setText(Format(lang::fxInputAudioTime + QStringLiteral("：%s ") + lang::fxAudioCount,
                                       DurationWords(Totals.AudioDuration), musicCount));
  // The empty-project panel shows only when both lists are empty and mode is 0; any other mode
  // hides it even then.
  PanelFG->setVisible(slides == 0 && music == 0 && mode == 0);
  MusicList->Locked = Converting;
  // The clear commands.
  const TQuillMenus& m = *Menus;
  // Each clear command stays disabled while a conversion runs, even with items in the lists.
  m.menuClearAll->setEnabled((slides > 0 || music > 0) && !Converting);
  for (QAction* a : {m.menuClearAllImages, m.popupClearAllImages}) a->setEnabled(slides > 0 && !Converting);
  for (QAction* a : {m.menuClearAllAudios, m.popupClearAllAudios}) a->setEnabled(music > 0 && !Converting);
}

int TfrmQuill::GetPictruePara() { return quill::GetPictruePara(Slides(), Totals, &PicPram); }

int TfrmQuill::GetMusicPara(int) { return quill::GetMusicPara(Musics(), Totals, &PicPram, &AudioFileStr); }

// The project is marked modified only when the durations were actually changed.
bool TfrmQuill::AutoChangeVideoDuration(bool add) {
  const bool ok = quill::AutoChangeVideoDuration(Slides(), Totals, add);
  if (ok) state_.ProjectModified = true;
  return ok;
}

// A negative index checks every slide; otherwise only that slide is kept in the results. Only
// files that are gone make the result false: a slide whose work picture is only repaired still
// counts as present.
bool TfrmQuill::CheckSlideFiles(int index) {
  QList<int> repairs;
  QList<int> gone;
  QStringList repairIds, goneIds, goneFiles;
  {
    const TRecPtrs slides = Slides();
    gone = MissingSlides(slides, &repairs);
    if (index >= 0) {
      gone.removeIf([index](int i) { return i != index; });
      repairs.removeIf([index](int i) { return i != index; });
    }
    // The boxes below run event loops in which a load that ends may remove
    // slides: from here on the slides are known by their identifiers.
    for (int i : repairs) repairIds << slides[i]->Id;
    for (int i : gone) {
      goneIds << slides[i]->Id;
      goneFiles << slides[i]->ImageFileName;
    }
  }
  // A lost work picture is made again: the slide's edits are rendered anew
  // from the original.
  for (const QString& id : repairIds) {
    // Rows are looked up again by identifier after each dialog, because an earlier repair or box
    // may have shifted or removed them.
    const int i = SlideIndexOf(id);
    if (i < 0) continue;
    // When that fails (said) the slide shows its original for now.
    if (showPreviewPic(*NodeData(PanelList->vsttree->topLevelItem(i)), i)) continue;
    // The row is looked up once more, since showPreviewPic may itself have let slides move before
    // it failed.
    if (const int j = SlideIndexOf(id); j >= 0) {
      const PMyRec r = NodeData(PanelList->vsttree->topLevelItem(j));
      r->ImageFileName = r->OriginalImageFileName;
    }
  }
  // All missing-file errors are shown first, and only then are the slides removed by identifier.
  for (const QString& file : goneFiles) Prompts().Error(Format(lang::fxFileNotFound, file));
  for (const QString& id : goneIds) {
    const int i = SlideIndexOf(id);
    if (i < 0) continue;
    // A row the image list holds is deleted through it; otherwise the slide is removed from the
    // main list directly.
    if (frmImageList && i < frmImageList->ImageTotalCount()) frmImageList->DeleteImageVideoItem(i);
    else RemoveImageFromList(i);
  }
  // The grid descriptions are rebuilt, since removals shift the positions of the remaining slides.
  if (!gone.isEmpty()) RefreshGridDescriptions();
  return gone.isEmpty();
}

// Unlike the slide check, this one works on row indices only, with no repair step; a negative
// index checks every track.
bool TfrmQuill::CheckMusicFiles(int index) {
  const TRecPtrs music = Musics();
  QList<int> gone = MissingMusic(music);
  if (index >= 0) gone.removeIf([index](int i) { return i != index; });
  // Errors are shown before any row is taken, while each music[i] still points to a row in the
  // tree.
  for (int i : gone) Prompts().Error(Format(lang::fxFileNotFound, music[i]->ImageFileName));
  // Rows are removed from the last entry of gone back to the first, so an ascending gone keeps the
  // earlier rows in place until they are removed; each taken item is freed.
  for (int k = int(gone.size()) - 1; k >= 0; --k) delete MusicList->vsttree1->takeTopLevelItem(gone[k]);
  if (!gone.isEmpty()) {
    state_.ProjectModified = true;
    MusicList->RefreshNodes();
    UpdateStatus(0);
  }
  return gone.isEmpty();
}

void TfrmQuill::EnableStartCommands() {
  const bool slides = PanelList->vsttree->topLevelItemCount() > 0;
  Panel2->btnStartConvert->setEnabled(slides);
  Panel2->btnStartPreview->setEnabled(slides);
  Menus->menuStartConverter->setEnabled(slides);
  Menus->menuStartPreview->setEnabled(slides);
  // The selection may have gone with the slides.
  CanEditImage = frmImageList && frmImageList->SelectedSlots().size() == 1 && !Converting;
  for (QToolButton* b :
       {btnTurnRigth90, btnTurnRigth270, btnTurnRigth180, btnHoriFlip, btnVertFlip, btnAddText, btnAddEdge})
    b->setEnabled(CanEditImage);
}

// The two lists run in parallel, one entry per slide in slide order, for the image list to update
// in place.
void TfrmQuill::RefreshGridDescriptions() {
  if (!frmImageList) return;
  QStringList descriptions;
  QList<bool> videos;
  for (const TMyRec* r : Slides()) {
    descriptions << SlideDescription(*r);
    videos << r->isVideo;
  }
  frmImageList->UpdateDescription(descriptions, videos);
}

// ---------------------------------------------------------------- menus

void TfrmQuill::UpdatePopupMenu() {
  const int n = MusicList->vsttree1->topLevelItemCount();
  // Without an image list, the slide count is taken as 0.
  const int t = frmImageList ? frmImageList->ImageTotalCount() : 0;
  const TQuillMenus& m = *Menus;
  m.menuRemoveSelectedAudio->setEnabled(n > 0);
  m.menuRemoveSelectedImage->setEnabled(t > 0 && !Opening);
  m.menuClearAllImages->setEnabled(t > 0 && !Opening);
  m.menuClearAllAudios->setEnabled(n > 0);
  m.menuClearAll->setEnabled((n > 0 || t > 0) && !Opening);
  m.popupmenuRemoveSelectedAudio->setEnabled(m.menuRemoveSelectedAudio->isEnabled());
  m.popupmenuClearAllAudios->setEnabled(m.menuClearAllAudios->isEnabled());
  m.popupmenuClearAll->setEnabled(m.menuClearAll->isEnabled());
  // Each popup entry mirrors its menu command: the popupmenu entries take its enabled state, and
  // the popup entries become visible only when it is enabled.
  m.popupmenuRemoveSelectedImage->setEnabled(m.menuRemoveSelectedImage->isEnabled() && !Opening);
  m.popupmenuClearAllImages->setEnabled(m.menuClearAllImages->isEnabled() && !Opening);
  m.popupRemoveSelectedAudio->setVisible(m.menuRemoveSelectedAudio->isEnabled());
  m.popupClearAllAudios->setVisible(m.menuClearAllAudios->isEnabled());
  m.popupRemoveSelectedImage->setVisible(m.menuRemoveSelectedImage->isEnabled() && !Opening);
  m.popupClearAllImages->setVisible(m.menuClearAllImages->isEnabled() && !Opening);
}

void TfrmQuill::UpdatePopupMenuInList(bool grid) {
  const TQuillMenus& m = *Menus;
  if (!grid) MusicList->vsttree1->setFocus();
  m.popupRemoveSelectedImage->setVisible(grid);
  m.popupRemoveSelectedAudio->setVisible(!grid);
  // In the grid, a selection means ImageSelectedID is not -1; in the music list, any selected item
  // counts.
  const bool selected = grid ? frmImageList && frmImageList->ImageSelectedID != -1
                             : !MusicList->vsttree1->selectedItems().isEmpty();
  m.popupOpenFileLocation->setEnabled(selected);
  m.popupMenuReplace->setEnabled(selected);
  m.popupMenuReplace->setVisible(grid);
  m.popupAddimage->setVisible(grid);
  m.popupMenuAddVideoFile->setVisible(false);
  m.popupAddaudioFiles->setVisible(!grid);
  if (!grid) m.popupAddaudioFiles->setEnabled(!Converting);
  m.popupClearAllImages->setVisible(grid);
  m.popupClearAllAudios->setVisible(!grid);
  m.popupMenuEdit->setVisible(false);
  m.popUpmenuLRC->setVisible(false);
}

void TfrmQuill::btnRemoveSelectedClick() {
  // The menu states are refreshed first, so the popup opens below the button with the current
  // enabled states.
  UpdatePopupMenu();
  raise();
  activateWindow();
  QToolButton* b = ToolBand->btnRemoveSelected;
  Menus->spSkinPopupMenuRemove->popup(b->mapToGlobal(QPoint(0, b->height())));
}

}  // namespace quill
