#pragma once
// One encoder of the run's pool as the run sees it, and the factory that
// makes a fresh one for a slot. The program's encoders are the media
// engine's (TEngineEncoderFactory); tests drive a fake of their own.
#include <QString>
#include <functional>
#include <memory>

#include "platform/media/encoder.h"

namespace zentor {

class TPoolEncoder {
 public:
  virtual ~TPoolEncoder() = default;
  // Task list; only while the encoder is not working. The set-up of a task
  // may run on a picker thread while nothing else touches this encoder.
  virtual int AddTask(const QString& fileName, const nv::TInputOptions& io) = 0;
  virtual int AddInput(int task, const QString& fileName, const nv::TInputOptions& io) = 0;
  virtual int SetOutput(int task, const QString& fileName, const nv::TOutputOptions& oo) = 0;
  virtual void RemoveTask(int task) = 0;
  virtual int TaskCount() const = 0;
  virtual nv::TFFmpeg* Task(int task) = 0;
  virtual QString InputFormatName(int task) const = 0;
  virtual QString LastErrMsg() const = 0;  // in FFmpeg's words, for the log
  virtual int LastErrCode() const = 0;  // its media error code (media_error.h)
  // Run control, GUI thread.
  virtual bool Start() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop(bool wait) = 0;
  virtual bool Working() const = 0;
  virtual bool Terminated() const = 0;

  // Events, delivered on the GUI thread; the pool sets them.
  std::function<void(const nv::TProgressInfo&)> OnProgress;
  std::function<void(const nv::TTerminateInfo&)> OnTerminate;
};

// How the pool's encoders are made (GUI thread).
struct TPoolEncoderSettings {
  int Slot = 0;
  bool Preview = false;
  nv::TThreadPriority Priority = nv::TThreadPriority::Normal;
  int ProgressInterval = 1000;  // ms
  int CodecThreads = 0;  // 0: the codec chooses
};

class TEncoderFactory {
 public:
  virtual ~TEncoderFactory() = default;
  // null when no encoder can be made (the slot then stays idle).
  virtual std::unique_ptr<TPoolEncoder> Create(const TPoolEncoderSettings& s) = 0;
};

// The media engine's encoder with the task hooks bound: overlays drawn by
// the video output hook, a stereo channel silenced by the audio hook.
class TEngineEncoderFactory : public TEncoderFactory {
 public:
  std::unique_ptr<TPoolEncoder> Create(const TPoolEncoderSettings& s) override;
};

}  // namespace zentor
