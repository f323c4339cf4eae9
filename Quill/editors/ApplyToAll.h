#pragma once
// Apply to all: the slide editor copies chosen values of the slide it has
// just written to every other photo slide of the list.
//
// How a run flows: on the GUI thread the editor copies the chosen values
// into a copy of each target record and hands the copies to a worker
// thread (TApplyToAll). The worker renders the copies' work pictures and
// thumbnails side by side (QImage and files only, through the host's
// renderer) and hands every result back with a queued call; the GUI thread then writes the
// values and the new picture into the real record, moves the gauge and the
// taskbar, and repaints the thumbnails. Records are changed on the GUI thread
// only. When only timing values are copied nothing is rendered.
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

#include "Quill/core/MyRec.h"

namespace quill {

// The items of the apply-to-all menu, in menu order.
enum TApplyItem {
  aiAll,
  aiTransition,
  aiShowMode,
  aiPictureDelay,
  aiTransitionDelay,
  aiTexts,
  aiPictures,
  aiBorder,
  aiFlipH,
  aiFlipV,
  aiRotation,
  aiFilter,
  aiCount
};
using TApplyItems = unsigned;  // bit i: item i ticked
inline constexpr TApplyItems ApplyBit(TApplyItem i) { return 1u << i; }

// Something is ticked.
bool ApplyToAllPending(TApplyItems items);
// Only timing items are ticked (transition, show mode, the two durations):
// nothing that changes a picture.
bool ApplyTimingOnly(TApplyItems items);
// Copies the ticked values of `from` into `to` (everything with aiAll);
// texts go to the description texts in the description mode. Crop and
// beEdited are never copied.
void CopyAppliedEdits(const TMyRec& from, TMyRec& to, TApplyItems items, int mode);
// The slides differ in size: each compared with the first whose width is
// not 0 (a later width of 0 counts as different).
bool SlideSizesDiffer(const QList<const TMyRec*>& slides);

// A record copy after its work picture was rendered.
struct TRenderedSlide {
  bool Ok = false;
  TMyRec Rec;
  QImage Thumbnail;  // empty when it could not be made
  QString SizeText;
  QStringList Reports;
};
// Renders a record copy's work picture and thumbnail. Runs on a worker
// thread: it may touch nothing but the copy and its own files.
using TSlideRenderer = std::function<TRenderedSlide(const TMyRec&)>;

// One slide of a run: slide `Index`, identified by `Id`, with the values
// copied (none for the slide the editor has just written, `Written`); Render
// false for timing-only runs.
struct TApplyJob {
  int Index = 0;
  TMyRec Rec;
  bool Render = true;
  bool Written = false;
};

// The worker. The jobs are rendered side by side on a pool of threads;
// results reach `receiver` on its thread through `done`, one per job as each
// is ready (not in job order); the thread ends after the last.
class TApplyToAll : public QThread {
 public:
  TApplyToAll(QList<TApplyJob> jobs, TSlideRenderer renderer, QObject* receiver,
              std::function<void(const TApplyJob&, const TRenderedSlide&)> done);

 protected:
  // Worker thread.
  void run() override;

 private:
  QList<TApplyJob> jobs_;
  TSlideRenderer renderer_;
  QObject* receiver_;
  std::function<void(const TApplyJob&, const TRenderedSlide&)> done_;
};

}  // namespace quill
