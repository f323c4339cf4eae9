// Opening the slide editor from the thumbnail grid, and taking its results
// into the slide list.
#include <QFileInfo>
#include <QTreeWidget>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/StatusLine.h"

namespace quill {

// The main window as the editor sees it.
class TQuillEditHost : public IEditHost {
 public:
  explicit TQuillEditHost(TfrmQuill& w) : w_(w) {}
  int SlideCount() const override { return w_.PanelList->vsttree->topLevelItemCount(); }
  const TMyRec* Slide(int index) const override {
    return NodeData(w_.PanelList->vsttree->topLevelItem(index));
  }
  QImage SlideThumbnail(int index) const override {
    const TfrmImageList* g = w_.frmImageList;
    return g && index >= 0 && index < g->ImageTotalCount() ? g->Thumbnail(index) : QImage();
  }
  bool WriteBack(int index, const TSlideEdits& edits, int mode) override {
    return w_.WriteEditorResult(index, edits, mode);
  }
  void MarkModified() override { w_.State().ProjectModified = true; }
  bool AskSaveChanged() override { return w_.Prompts().Ask(lang::Dialog_SaveChanged, false) == TAnswer::Yes; }
  void ShowError(const QString& text) override { w_.Prompts().Error(text); }
  double OutputRate() const override { return OutputAspect(w_.State().OutputResolution); }
  QString OutputResolution() const override { return w_.State().OutputResolution; }
  QString AlbumFrameFile() const override { return w_.Album.FrameImageFile; }

 private:
  TfrmQuill& w_;
};

TfrmEdit* TfrmQuill::EditImages(int id) {
  const TEditRequest request = DecodeEditRequest(id);
  QTreeWidgetItem* node = PanelList->vsttree->topLevelItem(request.Slide);
  const PMyRec r = NodeData(node);
  const auto reenableGrid = [this] {
    if (frmImageList) frmImageList->setEnabled(true);
  };
  if (!r || editor_) {
    reenableGrid();
    return nullptr;
  }
  // The video slide dialog is not there yet; the album frame is drawn on
  // any slide.
  if (r->isVideo && request.Mode != edAlbumFrame) {
    NotYetAvailable(QStringLiteral("edit video slide"));
    reenableGrid();
    return nullptr;
  }
  PanelList->vsttree->setCurrentItem(node);
  if (!editHost_) editHost_ = std::make_shared<TQuillEditHost>(*this);
  editor_ = new TfrmEdit(*editHost_, request.Mode, request.Slide, this);
  editor_->setAttribute(Qt::WA_DeleteOnClose);
  if (frmImageList) frmImageList->setEnabled(false);
  connect(editor_, &QDialog::finished, this, [this, reenableGrid] {
    editor_ = nullptr;
    state_.NoModalWindow = true;
    reenableGrid();
    UpdateStatus(0);
  });
  if (request.Mode == edAlbumFrame) {
    // Opened from the album extras dialog, which waits for it.
    editor_->exec();
    return nullptr;
  }
  // The main window and the grid wait while the editor is open.
  editor_->setWindowModality(Qt::WindowModal);
  state_.NoModalWindow = false;
  editor_->show();
  return editor_;
}

bool TfrmQuill::WriteEditorResult(int index, const TSlideEdits& edits, int mode) {
  const PMyRec r = NodeData(PanelList->vsttree->topLevelItem(index));
  if (!r) return false;
  WriteSlideEdits(edits, mode, *r);
  state_.ProjectModified = true;
  bool ok = true;
  if (mode == edSlide) ok = showPreviewPic(*r, index);
  else if (mode == edDescription) RefreshGridDescriptions();
  else {
    Album.FrameImageFile = edits.Border;
    Album.FrameEnabled = !edits.Border.isEmpty() && QFileInfo::exists(edits.Border);
  }
  UpdateStatus(0);
  return ok;
}

}  // namespace quill
