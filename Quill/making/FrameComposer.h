#pragma once
// The frame composer draws every output frame of a run. The encoder asks for
// frames through the frame-input adapter; for each one the composer walks the
// output time line one frame further: the header (picture or clip), the
// slides in list order (each entering with its transition, then shown for its
// display time with its motion), the closing fade, and the trailer. Slide
// pictures are decoded once per slide, read ahead on worker threads; header,
// trailer and background pictures once per run (by the run, before the
// encoder starts).
//
// Threads: ReadFrameCanvas runs where the adapter raises its event (the GUI
// thread while the encoder's worker waits, or the worker itself); one call at
// a time. FlagsAt is called by the output hook on the worker and is guarded
// by its own lock.
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Quill/core/MyRec.h"
#include "Quill/lists/AlbumSettings.h"
#include "Quill/making/SlideMotion.h"
#include "platform/gfx/bitmap.h"

namespace nv {
class TFFDecoder;
struct TInputFrameInfo;
}  // namespace nv

namespace quill {

class TPicturePrefetch;

// What the composer is made from; filled by the run's set-up.
struct TComposerSetup {
  std::vector<TMyRec> Slides;
  int VRTimes = 1;
  int FrameWidth = 0, FrameHeight = 0;
  int OutFrameRate = 25;
  int MakingFrameRate = 25;
  int64_t TimeLength = 0;  // µs, 0 = unbounded
  TAlbumSettings Album;  // header, trailer, background switches and durations
  bool EnlargeSmallPictures = true;
  nv::TBitmap HeaderBitmap, TrailerBitmap, BGBitmap;  // prepared at the frame size
};

// What the output hook may draw over one frame.
struct TFrameFlags {
  bool FrameShownNow = true;
  bool LogoShownNow = true;
  bool InTrailer = false;
};

class TFrameComposer {
 public:
  explicit TFrameComposer(TComposerSetup setup);
  ~TFrameComposer();

  // Draws the whole frame of time info.TimeStamp on the canvas (W x H, BGRA).
  // Always 0: the video's length option ends the stream.
  int ReadFrameCanvas(QImage& canvas, const nv::TInputFrameInfo& info);

  // Output-hook side: the flags of the frame at `pts` (µs).
  TFrameFlags FlagsAt(int64_t pts) const;

  // Description texts of a slide drawn on the video layer; until a text
  // renderer is set they are not drawn.
  std::function<void(QImage& layer, const QString& texts)> DrawVideoTexts;
  // Files that went missing or could not be read during the run; taken by
  // the run to log and show. Guarded by the flags lock.
  QStringList TakeReports();

  // The time line's counters, for the run's progress and for tests.
  int PictureIndex() const { return FPictureIndex; }
  int EffectProgress() const { return FEffectProgress; }
  int EffectRepeats() const { return FEffectRepeats; }
  int PictureRepeats() const { return FPictureRepeats; }
  int LastEffectProgress() const { return FLastEffectProgress; }
  bool InTransition() const { return FDoTransition; }
  bool TheLastImage() const { return isTheLastImage; }
  bool HasVideoTexts() const { return !CurrentVideoTexts.isEmpty(); }
  // Transition percentages drawn so far (the last 256), oldest first.
  const std::deque<int>& StepsDrawn() const { return stepsDrawn_; }

  // Drawing helpers shared with the preview and the editors.
  static void FitPictureToFrame(nv::TBitmap& bmp, const QImage& image, bool enlarge);
  // A decoded clip frame fitted into w x h with the clip's display aspect.
  static void DrawVideoFrame(QImage& canvas, int w, int h, const QImage& frame, double aspect, bool enlarge);

 private:
  struct Clip;
  enum class Period { Header, Trailer, Slides };

  void PrepareNextSlide(int64_t t);
  void ApplyTransitionStep(const nv::TBitmap& image, const nv::TBitmap& old, int progress, int style);
  void TransitionStep(nv::TBitmap& target, const nv::TBitmap& image, const nv::TBitmap& old, int progress,
                      int style);
  void Advance();
  void ClipStep(Clip& clip, QImage& canvas, int64_t limit);
  void PaintBackground(QImage& canvas, Period period) const;
  TMotionContext Motion() const;
  void Report(const QString& text);
  void RecordFlags(int64_t t, const TFrameFlags& f);

  TComposerSetup S;
  int W = 0, H = 0;
  int PicCount = 0;
  int LastPictureIndex = -1;  // FPictureIndex of the last slide shown before the closing fade
  size_t node_ = 0;  // MakingNode
  int loop_ = 0;  // times the walk has gone round the list
  std::vector<bool> gone_;  // slides whose file went away during the run
  const TMyRec* MakingData = nullptr;
  int FPictureIndex = -1;
  int FPictureRepeats = 1, FPictureProgress = 0;
  int FEffectRepeats = 1, FEffectProgress = 0, FLastEffectProgress = -1;
  double PERate = 1;
  bool FDoTransition = true;
  int FirstImage = 0;
  bool BeginingImageVideo = true;
  bool EnabelHeaderAndEnableBG = false;
  bool isTheLastImage = false;
  int LastPushPullLen = 0, LastLenDirection = 0;
  QString CurrentVideoTexts;
  QImage OringeSource;
  nv::TBitmap FSource, FDestination, FTarget;
  std::unique_ptr<Clip> header_, trailer_;
  std::unique_ptr<TPicturePrefetch> prefetch_;  // the slide pictures, read ahead
  std::deque<int> stepsDrawn_;

  // flagsLock_ guards flags_ and reports_, shared with the output hook.
  mutable std::mutex flagsLock_;
  std::deque<std::pair<int64_t, TFrameFlags>> flags_;
  QStringList reports_;
};

}  // namespace quill
