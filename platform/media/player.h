#pragma once
// Media player: plays a file, or a frame-server script opened as its filter
// graph, into a TPlayerView, with sound through the process's one sound
// device.
//
// Threads:
// - GUI thread: owns the TFFPlayer; every public call comes from it and
//   every signal is delivered on it (queued from the workers, each tagged
//   with the opening it belongs to, so nothing of a closed file arrives
//   late). A timer there sends the position while playing.
// - Video worker (one per opening): opens the input (the "open" is
//   asynchronous), decodes the video, runs the filter chain (with the live
//   filter commands), the frame hook (8-bit planar picture) and the video
//   hook (BGRA), waits for the picture's time on the clock and publishes it
//   as the current frame (newest wins: the view repaints what is newest).
//   With no video it only watches for the end of the sound.
// - Audio worker (one per opening, when the input has sound): a second
//   decoder on the same input delivers 44.1 kHz stereo signed 16-bit, calls
//   the audio hook and queues the samples for the sound device.
// - SDL's device thread: takes the queued samples (sounddevice.h).
//
// Locks (platform/media/player_engine.h):
// - TPlayerShared::M guards the control state the GUI thread and the
//   workers share: the clock, pause, seek and step requests, the audio
//   stream choice, the queued filter commands, the end flags and quit.
// - TPlayerShared::FrameM guards the current frame and the display size.
// - TPlayerAudio::M guards the queued samples (taken by the device thread).
// Order: sound device lock -> TPlayerAudio::M -> TPlayerShared::M.
// The switches (mute, vertical flip, hooks on/off) are atomics, read by the
// workers at every frame or block, so they act live.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace nv {

class TPlayerView;
struct TPlayerShared;

// One 8-bit planar picture (YUV 4:2:0) for the frame hook; its pixels may be
// changed.
struct TPlanarPicture {
  uint8_t* Data[3] = {};
  int Linesize[3] = {};
  int Width = 0, Height = 0;
};

class TFFPlayer : public QObject {
  Q_OBJECT
 public:
  enum TPlayState { psPlay = 0, psPause = 1, psResume = 2, psStep = 3, psStop = 4, psEnd = 5 };
  enum TSeekFlag { sfBackward = 1, sfAnyFrame = 2 };

  // Hooks run on the player's workers: they must not touch widgets.
  // Frame hook: the planar picture before it becomes BGRA.
  using TFrameHook = std::function<void(TPlanarPicture& pic, int64_t pts)>;
  // Video hook: the BGRA picture (Format_RGB32) about to be shown.
  using TVideoHook = std::function<void(QImage& bmp, int64_t pts)>;
  // Audio hook: interleaved signed 16-bit samples; `size` in bytes.
  using TAudioHook = std::function<void(int64_t pts, int16_t* samples, int size, int rate, int channels)>;

  explicit TFFPlayer(QObject* parent = nullptr);
  ~TFFPlayer() override;

  // Set before opening; they hold for that opening.
  QString VideoFilters;  // a filter chain; "hue" is always part of it
  bool Deinterlace = false;
  bool DisableVideo = false;  // sound only: nothing decoded or shown
  void OnFrameHook(TFrameHook h) { frameHookFn_ = std::move(h); }
  void OnVideoHook(TVideoHook h) { videoHookFn_ = std::move(h); }
  void OnAudioHook(TAudioHook h) { audioHookFn_ = std::move(h); }

  // Live switches (a hook is called only while it is switched on).
  void SetFrameHook(bool on) { frameHook_ = on; }
  void SetVideoHook(bool on) { videoHook_ = on; }
  void SetAudioHook(bool on) { audioHook_ = on; }
  void SetVerticalFlip(bool on);
  bool VerticalFlip() const { return vflip_; }
  void SetMute(bool on) { mute_ = on; }
  bool Mute() const { return mute_; }
  // Display aspect ratio (width / height); 0 keeps the file's.
  void SetAspectRatio(double r);
  double AspectRatio() const { return aspect_; }
  // The audio stream played (a stream index of the file); the sound follows
  // at once, at the current position. A new file starts with its first.
  bool SetAudioStream(int streamIndex);
  int AudioStream() const { return audioStream_; }
  // Subtitles are not drawn by the player: only -1 (none) is kept.
  void SetSubtitleStream(int streamIndex) { subtitleStream_ = streamIndex; }
  int SubtitleStream() const { return subtitleStream_; }

  // Starts opening `fileName` (a file or a script) into `screen` (may be
  // null: nothing shown). False only when it cannot even start (no media
  // libraries, empty name): then LastErrMsg says why. The result comes as
  // FileOpen then state play, or as OpenFailed.
  bool TryOpen(const QString& fileName, TPlayerView* screen);
  bool Opened() const { return worker_ != nullptr; }

  void Pause();
  void Resume();
  // Pause when playing; play on when paused, stepped or ended.
  void TogglePause();
  // Shows the next frame and stays paused.
  void StepFrame();
  // Stops and closes the file. `wait` is kept for callers: the workers are
  // always joined, which takes at most the time of one decode.
  void Stop(bool wait = true);
  // Moves to `us` (µs from the start); TSeekFlag bits. Paused, the picture
  // at the new position is shown.
  void Seek(int64_t us, int flags = 0);

  // µs; 0 when nothing is open.
  int64_t Position() const;
  int64_t Duration() const { return duration_; }
  TPlayState State() const { return state_; }
  QString FileName() const { return fileName_; }
  QString LastErrMsg() const { return err_; }  // in FFmpeg's words, for the logs
  int LastErrCode() const { return errCode_; }  // its AVERROR code (media_error.h); 0 when none

  // Sends a command to the filters named `target` of the running chain
  // ("hue", "b", "0.5"); it acts from the next frame on. False when nothing
  // plays or no filter has that name.
  bool SendVideoFilterCommand(const QString& target, const QString& cmd, const QString& arg, int flags = 0);

  // The picture on screen (after the hooks); null before the first frame.
  QImage CurrentFrame() const;
  // Size of the displayed picture (upright, in pixels of the frame).
  QSize FrameSize() const;
  // Where the picture lies in the view, and the view's points in frame
  // pixels (for rectangles drawn over the picture).
  QRect DisplayRect() const;
  QPointF DisplayToFrame(const QPointF& p) const;
  // Repaints the view (its picture follows the widget by itself).
  void UpdateScreenPosition();

  // Milliseconds between two Position signals while playing.
  void SetPositionInterval(int ms);

 signals:
  // The file is open: duration in µs (-1 unknown), the upright frame size.
  void FileOpen(qint64 duration, int frameWidth, int frameHeight);
  // While playing, the clock every interval and at every seek; paused or
  // stepped, the time of the picture on screen.
  void PositionChanged(qint64 us);
  void StateChanged(int state);  // a TPlayState
  void OpenFailed(const QString& message);

 private:
  friend class TPlayerView;
  struct TWorker;

  void SetState(TPlayState s);
  void Tick();
  // Runs fn on the GUI thread when it still belongs to the same opening.
  void Post(uint64_t session, std::function<void()> fn);
  void OnOpened(int64_t duration, QSize size, double aspect);
  void OnFailed(const QString& msg, int code);
  void OnEnded();
  void OnStepped();
  void OnFrame();
  void ShowStillPosition();
  double DisplayAspect() const;

  std::shared_ptr<TPlayerShared> sh_;
  std::unique_ptr<TWorker> worker_;
  QPointer<TPlayerView> screen_;
  QTimer* timer_;
  uint64_t session_ = 0;
  TPlayState state_ = psStop;
  bool playing_ = false;  // opened and not stopped
  bool ended_ = false;
  bool stillPosition_ = false;  // paused: the position follows the picture shown
  int64_t duration_ = 0;
  QString fileName_, err_;
  int errCode_ = 0;
  int audioStream_ = -1, subtitleStream_ = -1;
  double aspect_ = 0;
  double fileAspect_ = 0;  // of the opened file
  TFrameHook frameHookFn_;
  TVideoHook videoHookFn_;
  TAudioHook audioHookFn_;
  std::atomic<bool> frameHook_{false}, videoHook_{false}, audioHook_{false};
  std::atomic<bool> vflip_{false}, mute_{false};
};

}  // namespace nv
