#pragma once
// The transition player control: plays one transition from what it shows now
// (or from its background) to a new picture, frame by frame, with any style of
// the transition table. Frames come from a timer thread (threaded), from a
// loop that keeps the event loop running (not threaded), or from the host
// writing Progress itself (manual).
//
// Threads: the timer thread composes frames into Display under CS and only
// asks the GUI thread to paint; widgets are touched on the GUI thread only.
#include "platform/gfx/bitmap.h"

#include <QColor>
#include <QImage>
#include <QRecursiveMutex>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace nv {

using TPercent = int;  // 0..100
using TShowStyle = int;  // 0 = drawn by the host, 1..177 = table entry

enum TBackgroundMode { bmNone, bmTiled, bmStretched, bmCentered };

class TCustomPicShow;
using TNotifyEvent = std::function<void(QObject* Sender)>;
using TCustomDrawEvent = std::function<void(QObject* Sender, TBitmap& Picture, TBitmap& Screen)>;

// Limits of the timer device, in milliseconds.
struct TTimeCaps {
  unsigned PeriodMin = 0;
  unsigned PeriodMax = 0;
};

class TCustomPicShow : public QWidget {
 public:
  explicit TCustomPicShow(QWidget* parent = nullptr);
  ~TCustomPicShow() override;

  // Properties.
  TShowStyle Style() const { return FStyle; }
  void SetStyle(TShowStyle value);
  QString StyleName() const;
  void SetStyleName(const QString& value);
  int Step() const { return FStep; }
  void SetStep(int value);
  int Delay() const { return FDelay; }
  void SetDelay(int value);
  bool Threaded() const { return FThreaded; }
  void SetThreaded(bool value) { FThreaded = value; }
  bool Manual() const { return FManual; }
  void SetManual(bool value);
  bool Reverse() const { return FReverse; }
  void SetReverse(bool value) { FReverse = value; }
  bool ExactTiming() const { return FExactTiming; }
  void SetExactTiming(bool value) { FExactTiming = value; }
  bool OverDraw() const { return FOverDraw; }
  void SetOverDraw(bool value) { FOverDraw = value; }
  const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& value);
  const QImage& BgPicture() const { return FBgPicture; }
  void SetBgPicture(const QImage& value);
  TBackgroundMode BgMode() const { return FBgMode; }
  void SetBgMode(TBackgroundMode value);
  bool Center() const { return FCenter; }
  void SetCenter(bool value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool value);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool value);
  QColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(const QColor& value);
  int FrameWidth() const { return FFrameWidth; }
  void SetFrameWidth(int value);
  QColor Color() const { return FColor; }
  void SetColor(const QColor& value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);

  // Run-time properties.
  bool Busy() const { return FBusy; }
  bool Empty() const { return FPicture.isNull() || FPicture.width() <= 0 || FPicture.height() <= 0; }
  TPercent Progress() const { return FProgress; }
  void SetProgress(TPercent value);

  // The frame shown now (empty before the first transition and after Clear).
  // Read it on the GUI thread while no transition runs, or lock FrameLock().
  const TBitmap& DisplayBitmap() const { return *Display; }
  QRecursiveMutex& FrameLock() { return CS; }
  QRect DisplayArea() const { return DisplayRect; }
  unsigned TimerResolution() const { return FTimerResolution; }

  virtual void Execute();
  virtual void Stop();
  virtual void Clear();

  // Timer settings for a delay: clamps Delay to the device limits and picks a
  // resolution of a tenth of it. Caps that cannot be read count as nullptr.
  static void TimerSettings(const TTimeCaps* caps, unsigned& delay, unsigned& resolution);

  // Events.
  TNotifyEvent OnChange, OnProgress, OnComplete, OnStop, OnMouseEnter, OnMouseLeave, OnClick;
  TCustomDrawEvent OnStart, OnCustomDraw, OnBeforeNewFrame, OnAfterNewFrame;

 protected:
  virtual void DrawBackground(QPainter& canvas, const QRect& rect);
  virtual void PaintDisplay(QPainter& canvas);
  virtual void DoChange();
  virtual void DoProgress();
  virtual void DoCustomDraw(TBitmap& picture, TBitmap& screen);
  virtual void DoBeforeNewFrame(TBitmap& picture, TBitmap& screen);
  virtual void DoAfterNewFrame(TBitmap& picture, TBitmap& screen);
  virtual void DoComplete();
  virtual void DoStart(TBitmap& picture, TBitmap& screen);
  virtual void DoStop();

  // Reads the timer device limits; false when they cannot be read.
  virtual bool GetTimerCaps(TTimeCaps& caps);
  // Milliseconds of a monotonic clock (wraps like a tick count).
  virtual uint32_t TickCount();

  void Prepare();
  void Animate();
  bool NextStep();
  void UpdateDisplay();
  void Finish();
  void CalcDisplayRect();
  void UpdateDynamicOldPic();
  void StartTimer();
  void StopTimer();
  void TimerCallback();
  // Stops the transition and its timer for good. The most derived destructor
  // calls it first, so the timer thread never calls a virtual operation of a
  // part of the object that is already gone.
  void Shutdown();

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PictureChanged();
  void BgPictureChanged();
  void RefreshBackground();
  void AdjustSize();
  void RequestPaint(const QRect& area);
  void WaitProcessingMessages(int ms);

  // CS serialises composing, showing, the display rectangle and the old picture.
  mutable QRecursiveMutex CS;
  std::unique_ptr<TBitmap> Display, OldPic, Pic;
  QRect PicRect, DisplayRect;
  bool DynamicOldPic = false;

  std::atomic<int> FStyle{51};
  std::atomic<int> FStep{4};
  std::atomic<int> FDelay{40};
  std::atomic<bool> FThreaded{true};
  std::atomic<bool> FManual{false};
  std::atomic<bool> FReverse{false};
  std::atomic<bool> FExactTiming{false};
  std::atomic<bool> FOverDraw{true};
  std::atomic<bool> FBusy{false};
  std::atomic<bool> FStopping{false};
  std::atomic<int> FProgress{0};
  std::atomic<unsigned> FRun{0};  // counts transitions, to match late completions to theirs
  bool FDestroying = false;
  QImage FPicture, FBgPicture;
  TBackgroundMode FBgMode = bmTiled;
  bool FCenter = false, FStretch = false, FProportional = false, FAutoSize = false;
  QColor FFrameColor, FColor;
  int FFrameWidth = 0;

  // The periodic timer: one thread per running timer. A thread that stops its
  // own timer cannot join itself; it is joined by the next start or stop made
  // from another thread, or by the destructor.
  struct TimerState {
    std::mutex Lock;
    std::condition_variable Wake;
    bool Stop = false;
  };
  std::mutex FTimerLock;
  std::thread FTimerThread;
  std::shared_ptr<TimerState> FTimerState;
  std::atomic<unsigned> TimerID{0};
  std::atomic<unsigned> FTimerResolution{0};
  unsigned FNextTimerID = 0;
  std::atomic<uint32_t> LastUpdateTime{0};
};

// The published control.
class TPicShow : public TCustomPicShow {
 public:
  using TCustomPicShow::TCustomPicShow;
  ~TPicShow() override { Shutdown(); }
};

}  // namespace nv
