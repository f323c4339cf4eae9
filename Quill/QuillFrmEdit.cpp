// Opening the slide editor from the thumbnail grid, and taking its results
// into the slide list.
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
  double OutputRate() const override {
    const QStringList size = w_.State().OutputResolution.split(QLatin1Char('*'));
    const double width = size.value(0).toDouble(), height = size.value(1).left(4).toDouble();
    return width > 0 && height > 0 ? width / height : 0;
  }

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
  if (r->isVideo && request.Mode == edSlide) {
    EditVideo(request.Slide);
    reenableGrid();
    return nullptr;
  }
  // The description texts and the album frame need tabs that are not there yet.
  if (r->isVideo || request.Mode != edSlide) {
    NotYetAvailable(QStringLiteral("edit texts or album frame"));
    reenableGrid();
    return nullptr;
  }
  PanelList->vsttree->setCurrentItem(node);
  if (!editHost_) editHost_ = std::make_shared<TQuillEditHost>(*this);
  editor_ = new TfrmEdit(*editHost_, request.Mode, request.Slide, this);
  editor_->setAttribute(Qt::WA_DeleteOnClose);
  // The main window and the grid wait while the editor is open.
  editor_->setWindowModality(Qt::WindowModal);
  if (frmImageList) frmImageList->setEnabled(false);
  state_.NoModalWindow = false;
  connect(editor_, &QDialog::finished, this, [this, reenableGrid] {
    editor_ = nullptr;
    state_.NoModalWindow = true;
    reenableGrid();
    UpdateStatus(0);
  });
  editor_->show();
  return editor_;
}

bool TfrmQuill::WriteEditorResult(int index, const TSlideEdits& edits, int mode) {
  const PMyRec r = NodeData(PanelList->vsttree->topLevelItem(index));
  if (!r) return false;
  WriteSlideEdits(edits, mode, *r);
  state_.ProjectModified = true;
  const bool ok = showPreviewPic(*r, index);
  UpdateStatus(0);
  return ok;
}

}  // namespace quill
