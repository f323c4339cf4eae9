/*
 * Binds the media engine's encoder to the pool's encoder interface. The wrapper copies a slot's
 * settings into the engine and forwards the engine's progress and termination events to the
 * handlers the pool sets. It installs output hooks that draw each task's overlays and filter its
 * audio channels; the other methods pass straight to the engine. The factory makes a new wrapper
 * for each slot.
 */
#include "converter/core/PoolEncoder.h"

#include "converter/core/TaskHooks.h"

namespace zentor {

namespace {

class TEngineEncoder : public TPoolEncoder {
 public:
  explicit TEngineEncoder(const TPoolEncoderSettings& s) {
    e_.TimerID = s.Slot;
    e_.Preview = s.Preview;
    e_.ThreadPriority = s.Priority;
    e_.ProgressInterval = s.ProgressInterval;
    e_.CodecThreads = s.CodecThreads;
    // These lambdas capture this, and the handler is checked on every event, so the pool may set
    // OnProgress and OnTerminate after construction.
    e_.OnProgress = [this](nv::TFFEncoder*, const nv::TProgressInfo& p) {
      if (OnProgress) OnProgress(p);
    };
    e_.OnTerminate = [this](nv::TFFEncoder*, const nv::TTerminateInfo& t) {
      if (OnTerminate) OnTerminate(t);
    };
    // Worker thread: the task objects were filled before the encoder started.
    // The overlays go on the filtered frames, flipped, turned and cropped as
    // the preview showed them, so they come out upright where they were put.
    e_.OnVideoOutputHook = [](nv::TFFEncoder* e, nv::THookInfo* h) {
      if (const nv::TFFmpeg* t = e->Task(h->TaskIndex)) DrawTaskOverlays(*t, h);
    };
    e_.OnAudioOutputHook = [](nv::TFFEncoder* e, int task, int64_t, void* samples, int size, int,
                              int channels, int format) {
      // Only signed 16-bit samples are filtered; other sample formats pass unchanged.
      if (format != nv::kHookSampleS16) return;
      if (const nv::TFFmpeg* t = e->Task(task)) FilterTaskChannels(*t, samples, size, channels);
    };
  }
  ~TEngineEncoder() override {
    // A run still going is stopped, with the wait, before e_ and the handlers capturing this are
    // destroyed.
    if (e_.Working() && !e_.Terminated()) e_.Stop(true);
  }

  int AddTask(const QString& f, const nv::TInputOptions& io) override { return e_.AddTask(f, io); }
  int AddInput(int task, const QString& f, const nv::TInputOptions& io) override {
    return e_.AddInput(task, f, io);
  }
  int SetOutput(int task, const QString& f, const nv::TOutputOptions& oo) override {
    return e_.SetOutput(task, f, oo);
  }
  void RemoveTask(int task) override { e_.RemoveTask(task); }
  int TaskCount() const override { return e_.TaskCount(); }
  nv::TFFmpeg* Task(int task) override { return e_.Task(task); }
  QString InputFormatName(int task) const override { return e_.InputFormatName(task); }
  QString LastErrMsg() const override { return e_.LastErrMsg(); }
  int LastErrCode() const override { return e_.LastErrCode(); }
  bool Start() override { return e_.Start(1); }
  void Pause() override { e_.Pause(); }
  void Resume() override { e_.Resume(); }
  void Stop(bool wait) override { e_.Stop(wait); }
  bool Working() const override { return e_.Working(); }
  bool Terminated() const override { return e_.Terminated(); }

 private:
  nv::TFFEncoder e_;
};

}  // namespace

std::unique_ptr<TPoolEncoder> TEngineEncoderFactory::Create(const TPoolEncoderSettings& s) {
  return std::make_unique<TEngineEncoder>(s);
}

}  // namespace zentor
