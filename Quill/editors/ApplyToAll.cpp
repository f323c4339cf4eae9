// Apply to all: the copy rules, the worker, and the slide editor's menu,
// wait panel and run.
#include "Quill/editors/ApplyToAll.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Quill/core/Languages.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/EditFrmWidgets.h"
#include "platform/base/format.h"
#include "platform/base/sidebyside.h"

namespace quill {

namespace {

// The four items ApplyTimingOnly tests against; none of them changes a picture.
constexpr TApplyItems kTimingItems =
    ApplyBit(aiTransition) | ApplyBit(aiShowMode) | ApplyBit(aiPictureDelay) | ApplyBit(aiTransitionDelay);

}  // namespace

bool ApplyToAllPending(TApplyItems items) { return items != 0; }

bool ApplyTimingOnly(TApplyItems items) {
  // At least one timing item and nothing else is needed. Transition with picture delay gives true,
  // adding texts gives false, and aiAll alone gives false because it covers the picture items too.
  return (items & kTimingItems) != 0 && (items & ~kTimingItems) == 0;
}

void CopyAppliedEdits(const TMyRec& from, TMyRec& to, TApplyItems items, int mode) {
  // aiAll switches every value on, whatever else is ticked.
  const auto on = [items](TApplyItem i) { return (items & (ApplyBit(aiAll) | ApplyBit(i))) != 0; };
  if (on(aiTransition)) to.TransitionID = from.TransitionID;
  if (on(aiShowMode)) {
    to.PushPullLen = from.PushPullLen;
    to.LenDirection = from.LenDirection;
  }
  if (on(aiPictureDelay)) to.PictureDelay = from.PictureDelay;
  if (on(aiTransitionDelay)) to.TransitionDelay = from.TransitionDelay;
  if (on(aiTexts)) {
    // In the description mode the texts go to VideoAddTexts, and the target's AddTexts is left
    // alone.
    if (mode == edDescription) to.VideoAddTexts = from.VideoAddTexts;
    else to.AddTexts = from.AddTexts;
  }
  if (on(aiPictures)) {
    to.hasAddImage = from.hasAddImage;
    to.AddImages = from.AddImages;
  }
  if (on(aiBorder)) to.AddEdgeImage = from.AddEdgeImage;
  if (on(aiFlipH)) to.FlipHorizontal = from.FlipHorizontal;
  if (on(aiFlipV)) to.FlipVertical = from.FlipVertical;
  if (on(aiRotation)) to.Rotate = from.Rotate;
  if (on(aiFilter)) to.ImageEfect = from.ImageEfect;
}

bool SlideSizesDiffer(const QList<const TMyRec*>& slides) {
  const TMyRec* first = nullptr;
  for (const TMyRec* r : slides) {
    if (!first) {
      // Slides of width 0 before the first sized one are skipped; after it, a width of 0 counts as
      // different. Widths 0, 800, 800, 0 (heights 600) give true at the fourth.
      if (r->ImageSizeW != 0) first = r;
      continue;
    }
    if (r->ImageSizeW != first->ImageSizeW || r->ImageSizeH != first->ImageSizeH) return true;
  }
  return false;
}

TApplyToAll::TApplyToAll(QList<TApplyJob> jobs, TSlideRenderer renderer, QObject* receiver,
                         std::function<void(const TApplyJob&, const TRenderedSlide&)> done)
    : jobs_(std::move(jobs)), renderer_(std::move(renderer)), receiver_(receiver), done_(std::move(done)) {}

void TApplyToAll::run() {
  // The slides are rendered side by side; every result goes to the receiver
  // as soon as it is ready.
  nv::RunSideBySide(int(jobs_.size()), [this](int i) {
    const TApplyJob& job = jobs_[i];
    TRenderedSlide result;
    // With Render false or no renderer the result keeps its defaults, Ok false, and is still sent,
    // so every job reaches done.
    if (job.Render && renderer_) result = renderer_(job.Rec);
    // Queued: the receiver is gone only after this thread has ended.
    QMetaObject::invokeMethod(
        receiver_, [done = done_, job, result] { done(job, result); }, Qt::QueuedConnection);
  });
}

// ------------------------------------------------------------ editor side

void TfrmEdit::CreateApplyToAllMenu() {
  // Each action is stored in ApplyItems at its item's index, which TickedItems and the show
  // handler rely on.
  spSkinPopupMenu1 = new QMenu(this);
  // clang-format off
  const struct { TApplyItem item; const char* caption; const QString* text; } rows[] = {
      {aiAll,             "应用全部参数到所有图片", &lang::Editfrm_ApplyToAll0},
      {aiTransition,      "应用过渡效果到所有图片", &lang::Editfrm_ApplyToAll1},
      {aiShowMode,        "应用显示方式到所有图片", &lang::Editfrm_ApplyToAll8},
      {aiPictureDelay,    "应用显示时长到所有图片", &lang::Editfrm_ApplyToAll9},
      {aiTransitionDelay, "应用过渡时长到所有图片", &lang::Editfrm_ApplyToAll10},
      {aiTexts,           "应用添加文字到所有图片", &lang::Editfrm_ApplyToAll2},
      {aiPictures,        "应用添加图片到所有图片", &lang::Editfrm_ApplyToAll3},
      {aiBorder,          "应用边框到所有图片",     &lang::Editfrm_ApplyToAll7},
      {aiFlipH,           "应用水平翻转到所有图片", &lang::Editfrm_ApplyToAll4},
      {aiFlipV,           "应用垂直翻转到所有图片", &lang::Editfrm_ApplyToAll5},
      {aiRotation,        "应用旋转到所有图片",     &lang::Editfrm_ApplyToAll6},
      {aiFilter,          "应用滤镜效果到所有图片", nullptr},
  };
  // clang-format on
  for (const auto& row : rows) {
    // Separators open the timing group, the picture-content group and the flip group;
    // btnApplyToAllShowTrackMenu shows or hides them by index.
    if (row.item == aiTransition) applySeparators_[0] = spSkinPopupMenu1->addSeparator();
    if (row.item == aiTexts) applySeparators_[1] = spSkinPopupMenu1->addSeparator();
    if (row.item == aiFlipH) applySeparators_[2] = spSkinPopupMenu1->addSeparator();
    // An empty or absent translation falls back to the built-in caption; the filter row has no
    // translation at all.
    const QString text = row.text && !row.text->isEmpty() ? *row.text : QString::fromUtf8(row.caption);
    QAction* a = spSkinPopupMenu1->addAction(text);
    a->setCheckable(true);
    // Every action reports to the same handler; the checkable action toggles its own tick.
    connect(a, &QAction::triggered, this, [this] { popupAllClick(); });
    ApplyItems[row.item] = a;
  }
  connect(spSkinPopupMenu1, &QMenu::aboutToShow, this, [this] { btnApplyToAllShowTrackMenu(); });
  btnApplyToAll->setMenu(spSkinPopupMenu1);
  // Applying needs another slide to copy to.
  btnApplyToAll->setEnabled(host_.SlideCount() > 1);

  // The wait panel is built hidden and is shown over the editor only while a run lasts.
  spSkinPanel1 = new QFrame(this);
  spSkinPanel1->setObjectName("spSkinPanel1");
  spSkinPanel1->setFrameShape(QFrame::StyledPanel);
  spSkinPanel1->setAutoFillBackground(true);
  auto* l = new QVBoxLayout(spSkinPanel1);
  lblWaitting = new QLabel(ApplyWaitText(), spSkinPanel1);
  spSkinGauge1 = new QProgressBar(spSkinPanel1);
  l->addWidget(lblWaitting);
  l->addWidget(spSkinGauge1);
  spSkinPanel1->resize(360, 80);
  spSkinPanel1->hide();
}

QString TfrmEdit::ApplyWaitText() {
  return lang::Editfrm_Waitting.isEmpty() ? QStringLiteral("正在应用到所有文件，请稍候......")
                                          : lang::Editfrm_Waitting;
}

// The separators stay where an item of their group shows.
void TfrmEdit::btnApplyToAllShowTrackMenu() {
  const QWidget* tab = PageControl1->currentWidget();
  QList<TApplyItem> shown;
  // Each of these tabs narrows the menu to its own items; any other tab leaves shown empty, which
  // shows every item.
  if (tab == TabSheetEffect) shown = {aiTransition, aiShowMode, aiPictureDelay, aiTransitionDelay};
  else if (tab == tabAddText) shown = {aiTexts};
  else if (tab == tabAddImage || tab == TabPicInPic) shown = {aiPictures};
  else if (tab == tabRotationFlip) shown = {aiFlipH, aiFlipV, aiRotation, aiFilter};
  else if (tab == tabAddEdge) shown = {aiBorder};
  for (int i = 0; i < aiCount; ++i)
    ApplyItems[i]->setVisible(i == aiAll || shown.isEmpty() || shown.contains(TApplyItem(i)));
  applySeparators_[0]->setVisible(true);
  // Only the first separator stays when the menu is narrowed to one tab's items; the two later
  // ones show only with the full menu.
  applySeparators_[1]->setVisible(shown.isEmpty());
  applySeparators_[2]->setVisible(shown.isEmpty());
}

TApplyItems TfrmEdit::TickedItems() const {
  TApplyItems items = 0;
  for (int i = 0; i < aiCount; ++i)
    if (ApplyItems[i]->isChecked()) items |= ApplyBit(TApplyItem(i));
  return items;
}

void TfrmEdit::popupAllClick() {
  // The action has inverted its own tick.
  btnApplication->setEnabled(true);
  host_.MarkModified();
}

// Texts and pictures sit in working pixels: on slides of another size they
// land elsewhere. Said once per write-back.
void TfrmEdit::NotSameSizeHint() {
  QList<const TMyRec*> slides;
  // Missing slides are left out of the size comparison.
  for (int i = 0; i < host_.SlideCount(); ++i)
    if (const TMyRec* r = host_.Slide(i)) slides << r;
  const QString drawn = QStringLiteral("|%|1&");
  if (!SlideSizesDiffer(slides)) return;
  // The hint is given only when the sizes differ and the editor's texts, or its pictures when it
  // has any, contain the marker above.
  if (!edits_.Texts.contains(drawn) && !(edits_.HasPictures && edits_.Pictures.contains(drawn))) return;
  host_.ShowInformation(nv::Format(lang::Dialog_ApplyToAll, QStringLiteral("\n\n")));
}

bool TfrmEdit::StartRun(bool closeWin, bool renderSlide, TApplyItems items) {
  const TMyRec* source = host_.Slide(slide_);
  // Nothing runs without a source slide, nor when the slide is not to be rendered and nothing is
  // ticked.
  if (!source || (!renderSlide && !ApplyToAllPending(items))) return false;
  // A copy of the source: ApplyResultArrived later copies from it, so the values come from this
  // moment.
  applySource_ = *source;
  applyItems_ = items;
  applyCloses_ = closeWin;
  applyGauge_ = 0;
  applyReports_.clear();
  applyWarnings_.clear();
  QList<TApplyJob> jobs;
  // The written slide first: its picture is the one the user waits for.
  if (renderSlide) {
    TApplyJob job;
    job.Index = slide_;
    job.Rec = applySource_;
    // Written keeps ApplyResultArrived from copying the values into the source slide again; Render
    // stays at its default of true.
    job.Written = true;
    jobs << job;
  }
  const bool render = !ApplyTimingOnly(items);
  // The loop runs only when something is ticked; it skips the source slide by Id and every video
  // slide.
  for (int i = 0; ApplyToAllPending(items) && i < host_.SlideCount(); ++i) {
    const TMyRec* r = host_.Slide(i);
    if (!r || r->Id == applySource_.Id || r->isVideo) continue;
    TApplyJob job;
    job.Index = i;
    job.Rec = *r;
    // The values go into the job's copy here; the real record changes only when its result
    // arrives.
    CopyAppliedEdits(applySource_, job.Rec, items, mode_);
    job.Render = render;
    jobs << job;
  }
  // Every item is unticked once the values are taken.
  for (QAction* a : ApplyItems) a->setChecked(false);
  // One picture alone moves the gauge as a busy bar: it has no steps.
  const int steps = int(jobs.size());
  // Several jobs give a range from 0 to the job count; a single job gives 0 to 0, which the bar
  // shows as busy.
  spSkinGauge1->setRange(0, steps > 1 ? steps : 0);
  spSkinGauge1->setValue(0);
  // A run with nothing ticked only writes the slide, and the label says so.
  lblWaitting->setText(ApplyToAllPending(items) ? ApplyWaitText() : lang::Messages_WritingSlide);
  // The panel is centred over the editor.
  spSkinPanel1->move((width() - spSkinPanel1->width()) / 2, (height() - spSkinPanel1->height()) / 2);
  spSkinPanel1->show();
  spSkinPanel1->raise();
  // The tabs and buttons that could start another run or close the editor stay disabled until
  // ApplyToAllEnded.
  for (QWidget* w : std::initializer_list<QWidget*>{PageControl1, PanelShowPng, spSkinPanel2, btnApplyToAll,
                                                    btnApplication, btnOk, btnCancel})
    w->setEnabled(false);
  host_.ApplyProgress(0, steps);
  // The renderer is passed only when some job renders; a timing-only run without the written slide
  // gets an empty one.
  applyThread_ = new TApplyToAll(
      jobs, renderSlide || render ? host_.SlideRenderer() : TSlideRenderer(), this,
      [this](const TApplyJob& job, const TRenderedSlide& result) { ApplyResultArrived(job, result); });
  // Connected before the start: the end cannot be missed.
  connect(applyThread_, &QThread::finished, this, [this] { ApplyToAllEnded(); });
  applyThread_->start();
  return true;
}

void TfrmEdit::ApplyResultArrived(const TApplyJob& job, const TRenderedSlide& result) {
  TMyRec* r = host_.EditableSlide(job.Index);
  // The slot must still hold the same record, matched by Id; otherwise the result is dropped but
  // still counted.
  if (r && r->Id == job.Rec.Id) {
    if (!job.Written) CopyAppliedEdits(applySource_, *r, applyItems_, mode_);
    if (job.Render) {
      // Only the picture fields come from the rendered copy; the copied values were written from
      // applySource_ just above.
      if (result.Ok) {
        r->ImageFileName = result.Rec.ImageFileName;
        r->beEdited = result.Rec.beEdited;
        r->ImageSizeW = result.Rec.ImageSizeW;
        r->ImageSizeH = result.Rec.ImageSizeH;
        host_.SlideRendered(job.Index, result.Thumbnail, result.SizeText);
        // The written slide's reports are warnings when it succeeded; the reports of any failed
        // slide become errors.
        if (job.Written) applyWarnings_ << result.Reports;
      } else {
        applyReports_ << result.Reports;
      }
    }
  }
  // A busy bar (one picture alone) has no value to move to.
  ++applyGauge_;
  if (spSkinGauge1->maximum() > 0) spSkinGauge1->setValue(applyGauge_);
  // The taskbar gets a total of at least 1, so a single job counts as 1 of 1.
  host_.ApplyProgress(applyGauge_, std::max(spSkinGauge1->maximum(), 1));
  PngList->RepaintSlide(job.Index);
}

void TfrmEdit::ApplyToAllEnded() {
  // finished can arrive before the thread has fully stopped; wait holds until run has returned,
  // and only then is the thread object deleted.
  applyThread_->wait();
  delete applyThread_;
  applyThread_ = nullptr;
  // 0 of 0 clears the taskbar progress.
  host_.ApplyProgress(0, 0);
  host_.MarkModified();
  PngList->update();
  // Errors come first: the warnings are shown only when no slide failed.
  if (!applyReports_.isEmpty()) host_.ShowError(applyReports_.join(QLatin1Char('\n')));
  else if (!applyWarnings_.isEmpty()) host_.ShowWarning(applyWarnings_.join(QLatin1Char('\n')));
  applyReports_.clear();
  applyWarnings_.clear();
  if (applyCloses_) {
    // A run started to close the editor ends by accepting it, with the controls left disabled.
    accept();
    return;
  }
  spSkinPanel1->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{PageControl1, PanelShowPng, spSkinPanel2, btnApplyToAll,
                                                    btnOk, btnCancel})
    w->setEnabled(true);
  // The write-back button stays off: the ticks were cleared and the slide was written.
  btnApplication->setEnabled(false);
}

// While a run lasts the editor stays open: its end closes it or hands it
// back.
void TfrmEdit::reject() {
  // A cancel during a run is dropped, not kept for later.
  if (!ApplyToAllRunning()) QDialog::reject();
}

void TfrmEdit::closeEvent(QCloseEvent* e) {
  // A close request is ignored during a run for the same reason.
  if (ApplyToAllRunning()) e->ignore();
  else QDialog::closeEvent(e);
}

}  // namespace quill
