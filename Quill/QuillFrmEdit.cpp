// Opening the slide editor from the thumbnail grid, and taking its results
// into the slide list.
#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>
#include <algorithm>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/ImageListPlan.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/making/WorkPicture.h"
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
  void ShowWarning(const QString& text) override { w_.Prompts().Warning(text); }
  bool WorkPictures() const override { return true; }
  double OutputRate() const override { return OutputAspect(w_.State().OutputResolution); }
  QString OutputResolution() const override { return w_.State().OutputResolution; }
  QString AlbumFrameFile() const override { return w_.Album.FrameImageFile; }
  QString ChooseOverlayPicture(const QString& filter) override { return w_.ChooseOverlayPicture(filter); }
  QString AdornFolder() const override {
    return w_.State().ProgramFolder + QStringLiteral("pictures/adorn/");
  }
  QString ProgramPictures() const override { return w_.State().ProgramFolder + "pictures/"; }
  QString UserPictures() const override {
    return w_.State().DataFolder.isEmpty() ? QString() : w_.State().DataFolder + "pictures/";
  }
  QStringList OpenFiles(const QString& title, const QString& filter) override {
    return w_.Files().OpenFiles(title, QDir::homePath(), QtFileFilter(filter), true);
  }
  bool Ask(const QString& text) override { return w_.Prompts().Ask(text, false) == TAnswer::Yes; }
  void ShowInformation(const QString& text) override { w_.Prompts().Information(text); }
  TMyRec* EditableSlide(int index) override { return NodeData(w_.PanelList->vsttree->topLevelItem(index)); }
  // Runs on the apply-to-all worker: it reads only the copies it captured.
  TSlideRenderer SlideRenderer() const override {
    const QString data = w_.State().DataFolder;
    const QImage alphaBg = w_.frmImageList ? w_.frmImageList->ImageAlphaBg : QImage();
    return [data, alphaBg](const TMyRec& rec) {
      TRenderedSlide out;
      out.Rec = rec;
      QStringList* reports = &out.Reports;
      QImage rendered;
      out.Ok = RenderWorkPicture(out.Rec, data, reports,
                                 WarnOnce([reports](const QString& m) { reports->append(m); }), &rendered);
      if (out.Ok) {
        // A work picture's from the picture in hand: reading the file just
        // written would decode it once more.
        const TThumbnail th = out.Rec.beEdited ? PictureThumbnail(rendered, alphaBg)
                                               : MakePictureThumbnail(out.Rec.ImageFileName, alphaBg);
        out.Thumbnail = th.Image;
        out.SizeText = th.SizeText;
      }
      return out;
    };
  }
  void SlideRendered(int index, const QImage& thumbnail, const QString& sizeText) override {
    const TMyRec* r = Slide(index);
    if (r && w_.frmImageList) w_.frmImageList->ShowThumbnail(index, r->ImageFileName, thumbnail, sizeText);
    w_.PreviewPicId.clear();
  }
  void ApplyProgress(int value, int maximum) override {
    if (!w_.TaskbarUsable()) return;
    if (maximum <= 0) {
      w_.SetProgressState(0);
      return;
    }
    w_.SetProgressState(2);
    w_.SetTaskbarProgress(value * 100 / maximum);
  }

 private:
  TfrmQuill& w_;
};

TfrmEdit* TfrmQuill::EditImages(int id) {
  TEditRequest request = DecodeEditRequest(id);
  QTreeWidgetItem* node = PanelList->vsttree->topLevelItem(request.Slide);
  const PMyRec r = NodeData(node);
  const auto reenableGrid = [this] {
    if (frmImageList) frmImageList->setEnabled(true);
  };
  if (!r || editor_) {
    reenableGrid();
    return nullptr;
  }
  // A video slide has its own dialog, for its description texts too; the
  // album frame is drawn on any slide.
  if (r->isVideo && request.Mode != edAlbumFrame) {
    EditVideo(request.Slide);
    reenableGrid();
    return nullptr;
  }
  if (request.Mode == edDescription) {
    const QString slideId = r->Id;
    PrepareDescriptionEdit(*r);
    // Found again: it may have gone or moved while the hint or the box was open.
    request.Slide = SlideIndexOf(slideId);
    node = PanelList->vsttree->topLevelItem(request.Slide);
    if (!node) {
      reenableGrid();
      return nullptr;
    }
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

// Before the description texts open: what they are, the first time, and a
// word when the output size changed since they were placed.
void TfrmQuill::PrepareDescriptionEdit(const TMyRec& r) {
  if (r.VideoAddTexts.isEmpty())
    ShowHintDialog(
        QString::fromLatin1(kApplicationTitle) + QStringLiteral(" - 提示"),
        QStringLiteral("添加图片描述文字功能是在展示图片的同时显示一些说明文字，这些%1文字独立于图片，"
                       "显示在“ 视频层 ”，不随图片过渡等变化而变化。")
            .arg(QStringLiteral("\n\n\n")),
        QStringLiteral("Hint"), QStringLiteral("DescriptionText"));
  const QString now = state_.OutputResolution;
  if (Album.DescriptionResolution == now) return;
  const TRecPtrs slides = Slides();
  const bool described =
      std::any_of(slides.begin(), slides.end(), [](const TMyRec* s) { return !s->VideoAddTexts.isEmpty(); });
  if (!Album.DescriptionResolution.isEmpty() && described)
    Prompts().Information(
        QStringLiteral("您已修改输出视频分辨率为%1，此前所有图片描述文字相关参数设置是在%2分辨率下进行的，"
                       "%3因此所有图片描述文字需要重新设置才能适合当前分辨率，否则可能出现显示不正确的现象。")
            .arg(now, Album.DescriptionResolution, QStringLiteral("\n\n")));
  Album.DescriptionResolution = now;
}

QString TfrmQuill::ChooseOverlayPicture(const QString& filter) {
  const QStringList files = Files().OpenFiles(lang::Editfrm_AddImage, settings_.DOD, filter, false);
  if (files.isEmpty()) return {};
  settings_.DOD = QFileInfo(files.first()).absolutePath();
  SaveOptionsToINI(QStringLiteral("DOD"), settings_.DOD);
  return files.first();
}

bool TfrmQuill::WriteEditorResult(int index, const TSlideEdits& edits, int mode) {
  const PMyRec r = NodeData(PanelList->vsttree->topLevelItem(index));
  if (!r) return false;
  WriteSlideEdits(edits, mode, *r);
  state_.ProjectModified = true;
  // A slide's work picture is rendered by the editor's worker afterwards.
  if (mode == edDescription) RefreshGridDescriptions();
  else if (mode != edSlide) {
    Album.FrameImageFile = edits.Border;
    Album.FrameEnabled = !edits.Border.isEmpty() && QFileInfo::exists(edits.Border);
  }
  UpdateStatus(0);
  return true;
}

}  // namespace quill
