#pragma once
// The encoder component: tasks of inputs (files, lavfi graphs, frame and wave
// input adapters) and one output each, described by ffmpeg-style option texts,
// converted in-process on one worker thread per encoder. Progress and the end
// of every task are reported on the GUI thread; the hooks run on the worker.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/preview.h"

namespace nv {

struct TInputOptions {
  QString FileName;
  QString Options;
  QString Presets;
  int Tag = 0;
  void* Data = nullptr;
};

// The converter's overlay settings: kept with an output and copied whole to
// the task object, where its hooks read them.
struct TOverlayFields {
  bool AddImgEnabled = false;
  QString AddImageFileName;
  int AddImageLeft = 0, AddImageTop = 0;
  int AlphaBlendValue = 0;
  uint32_t TransparentColor = 0;
  QImage FBitmapImg;
  bool AddTxetEnabled = false;
  QString AddTxet;
  int AddTextLeft = 0, AddTextTop = 0;
  QString AddTextFontDalogName;
  int AddTextFontDalogSize = 0;
  int AddTextFontDalogColor = 0;
  int AddTextFontDalogStyle = 0;
  int64_t AddTextStartTime = 0, AddTextEndTime = 0;
  int64_t AddImgStartTime = 0, AddImgEndTime = 0;
  uint8_t AudioFilterChennls = 0;
  // Where the overlays were placed when that is not the frame and the time
  // line they are drawn on. OverlayView: the part of the placed picture
  // (in its pixels; beyond it where bars were added) that the frame shows
  // scaled to its size; empty: the frame itself. OverlayTimes: the stretches
  // of the frames' time line and the placed times they show; none: the same.
  QRect OverlayView;
  struct TTimeSpan {
    int64_t Start = 0, Length = 0, PlacedStart = 0;  // µs
  };
  std::vector<TTimeSpan> OverlayTimes;
};

struct TOutputOptions : TOverlayFields {
  // Fields the programs keep with an output.
  bool EnableCliped = false;
  QString FinalFileName;
  bool UseInterRealCodec = false;
  int64_t mTimeLength = 0;
  bool mDisableVideo = false;
  int mVideoBitrate = 0, mAudioBitrate = 0;
  // The component's own fields.
  QString FileName;
  QString Options;
  bool VideoInputHook = false;
  bool VideoOutputHook = false;
  bool AudioOutputHook = false;
  int VideoHookBitsPixel = 32;
  bool Join = false;  // every input of the task, one after another, into one output
};

struct TProgressInfo {
  int TaskIndex = 0;
  int FileIndex = 0;  // input being read (joined tasks)
  int FrameNumber = 0;  // video frames encoded
  int FPS = 0;  // frames per second of wall time
  double Quality = 0;  // quantiser of the last video packet
  double BitRate = 0;  // kbit/s so far
  int64_t CurrentSize = 0;  // bytes written
  int64_t CurrentDuration = 0;  // µs encoded
  int64_t TotalDuration = 0;  // µs: the -t length when set, else the input's
};

struct THookInfo {
  int TaskIndex = 0;
  QImage* Bitmap = nullptr;  // 32-bit BGRA, writable
  int FrameNumber = 0;
  int64_t PTS = 0;  // µs
  bool Update = true;  // false: the hook left the picture unchanged
  bool StopHook = false;  // true: do not call this hook again for the task
};

// Why a task ended short of finishing (TTerminateInfo::ErrorKind).
enum class TErrorKind {
  None,  // finished
  Stopped,  // Stop was called (not an error: Exception stays false)
  BadInput,  // an input cannot be read or decoded
  BadOptions,  // the task's options cannot be applied (no output, filters)
  EncoderFailure,  // an encoder refused or failed (or any other processing failure)
  OutputFailure,  // the output cannot be created or written (disk full, no folder)
};

struct TTerminateInfo {
  int TaskIndex = -1;  // negative: every task has ended
  bool Finished = false;  // with TaskIndex < 0: every task finished (none failed or was stopped)
  bool Exception = false;
  QString ExceptionMsg;  // in FFmpeg's words, for the logs
  // With TaskIndex < 0: Stopped after a stop, else the kind of the first failed task.
  TErrorKind ErrorKind = TErrorKind::None;
  // The AVERROR code of the failure (media_error.h tells its kind); 0 when none.
  int ErrorCode = 0;
  // The task ended before a picture was encoded (for an output without
  // pictures, a sound): stopped that early, or failed for having nothing to
  // write. Its output was not kept; a file that was there before it stays
  // as it was. With TaskIndex < 0: no task kept an output (each failed,
  // ended so, or never ran).
  bool NothingWritten = false;
};

// Sample format codes of the audio hook (1 = signed 16-bit, the only one delivered).
constexpr int kHookSampleS16 = 1;

enum class TThreadPriority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

// The task object. The base is the component's part, the rest the fields the
// programs copy from the output options for their hooks.
class TCustomFFmpeg {
 public:
  virtual ~TCustomFFmpeg() = default;
  QString FfileName;
  QPointer<QObject> FPagectrl;  // page control that receives the preview tab
  TTabSheetShowHide FTabSheetShowEvent;
};

class TFFmpeg : public TCustomFFmpeg, public TOverlayFields {};

struct EncTask;  // engine state of one task

class TFFEncoder : public QObject {
  Q_OBJECT
 public:
  explicit TFFEncoder(QObject* parent = nullptr);
  ~TFFEncoder() override;

  // Task list; only while the encoder is not working.
  void ClearTasks();
  int AddTask(const QString& fileName, const TInputOptions& io);  // index, < 0 on failure
  int AddInput(int task, const QString& fileName, const TInputOptions& io);  // input index or < 0
  int SetOutput(int task, const QString& fileName, const TOutputOptions& oo);  // < 0 on failure
  // The other tasks keep their indexes; removing the last ones shrinks the
  // list, so an encoder whose only task was removed has no task again.
  void RemoveTask(int task);
  int TaskCount() const;
  TFFmpeg* Task(int task);
  // File information text of input `input` of a task, as opened by AddTask/AddInput.
  QString InputFileInfo(int task, int input = 0) const;
  // Short format name of that input ("mov,mp4,m4a,3gp,3g2,mj2", "frameinput").
  QString InputFormatName(int task, int input = 0) const;

  // Runs the tasks on the worker, one after another. `count` is accepted for
  // the callers' sake; tasks never run side by side on one encoder.
  bool Start(int count = 1);
  void Pause();
  void Resume();
  bool Paused() const;
  // Ends the run; with `wait` returns once the worker has finished. The
  // output written so far is closed properly.
  void Stop(bool wait = true);
  bool Working() const;  // started and not cleared since
  bool Terminated() const;  // the worker has ended
  QString LastErrMsg() const;  // in FFmpeg's words, for the logs
  int LastErrCode() const;  // its AVERROR code (media_error.h tells its kind), 0 when none

  // Settings of a run. Start copies them and the hooks below for the worker,
  // so a change while a run is working takes effect at the next run.
  TThreadPriority ThreadPriority = TThreadPriority::Normal;
  int ProgressInterval = 1000;  // ms
  int Tag = 0;
  int TimerID = 0;
  bool Preview = false;
  int PreviewInterval = 200;  // ms between two preview frames
  // Threads of each decoder and encoder of a task; 0 lets the codec choose
  // ("auto", as many as there are cores). Encoders working side by side share
  // the cores with it. A "-threads" option of the task still wins.
  int CodecThreads = 0;

  std::function<void(TFFEncoder*, const TProgressInfo&)> OnProgress;  // GUI thread
  std::function<void(TFFEncoder*, const TTerminateInfo&)> OnTerminate;  // GUI thread
  std::function<void(TFFEncoder*, THookInfo*)> OnVideoInputHook;  // worker
  std::function<void(TFFEncoder*, THookInfo*)> OnVideoOutputHook;  // worker
  // (sender, task, pts µs, samples, size in bytes, rate, channels, sample format)
  std::function<void(TFFEncoder*, int, int64_t, void*, int, int, int, int)> OnAudioOutputHook;

  // How preview objects are made; the default makes a plain TPreviewer. The
  // factory runs on the worker: it must create no widget there (ShowFrame and
  // FreeTabSheet run on the GUI thread).
  static void SetPreviewerFactory(TPreviewerFactory factory);

  // A task writes its output under a hidden name in the output's folder and
  // gives it its name when it ends (finished or stopped); a failed one leaves
  // nothing. Removes what runs of processes that were killed left behind;
  // answers how many files went. Called when a program starts.
  static int RemoveLeftoverOutputs();

  // Frame-server scripts (".avs" inputs): the reader turns the script file into
  // a libavfilter graph text (outputs [out0] video, [out1] audio), which is
  // opened like a lavfi input. Answers "" with *err set when the script fails.
  using TScriptReader = std::function<QString(const QString& file, QString* err)>;
  static void SetScriptReader(TScriptReader reader);

 private:
  friend struct EncRun;
  void RunAll();
  void PostProgress(const TProgressInfo& p);
  void PostTerminate(const TTerminateInfo& t);
  void SetError(const QString& msg, int code);
  bool CheckTask(int task);

  // What the worker reads of the settings and hooks: written by Start before
  // the worker starts, then read only by the worker until it ends.
  struct TRunConfig {
    TThreadPriority Priority = TThreadPriority::Normal;
    int ProgressInterval = 1000;
    bool Preview = false;
    int PreviewInterval = 200;
    int CodecThreads = 0;
    std::function<void(TFFEncoder*, THookInfo*)> VideoInputHook, VideoOutputHook;
    std::function<void(TFFEncoder*, int, int64_t, void*, int, int, int, int)> AudioOutputHook;
  };
  TRunConfig FRun;

  std::vector<std::unique_ptr<EncTask>> FTasks;
  // FMutex guards FLastErrMsg and FLastErrCode (set by the worker and the
  // GUI thread) and is the lock of FCond, on which a paused worker waits for
  // Resume or Stop.
  mutable std::mutex FMutex;
  std::condition_variable FCond;
  std::thread FThread;
  QString FLastErrMsg;
  int FLastErrCode = 0;
  std::atomic<bool> FStop{false};
  std::atomic<bool> FPaused{false};
  std::atomic<bool> FWorking{false};
  std::atomic<bool> FTerminated{false};
};

}  // namespace nv
