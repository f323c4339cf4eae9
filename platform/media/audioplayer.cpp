/*
 * Plays a file's sound. Open builds a TSource whose decoder resamples to the device's rate,
 * channel count and S16 format, attaches it to the sound device and starts a worker running Run.
 * Run keeps up to one second of interleaved samples in a deque. Mix, on the device thread, drains
 * the deque and wakes the worker, and Seek clears it and hands a target to the worker under the
 * same mutex. When no device attaches, the source is Silent and its position comes from the steady
 * clock. A GUI timer polls Position and Ended, emitting PositionChanged and switching to psEnded
 * once the source has run out.
 */
#include "platform/media/audioplayer.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/avlib.h"
#include "platform/media/decoder.h"
#include "platform/media/sounddevice.h"

extern "C" {
#include <libavutil/error.h>
}

namespace nv {

namespace {

constexpr int kRate = kSoundRate;
constexpr int kChannels = kSoundChannels;
constexpr int kSampleFormatS16 = 1;  // AV_SAMPLE_FMT_S16
// Counts int16 values, not frames: kRate frames of kChannels values each, one second of sound.
constexpr size_t kBufferSamples = size_t(kRate) * kChannels;  // one second ahead

using TClock = std::chrono::steady_clock;

}  // namespace

// One playing file: the decoder thread fills Samples, the sound device (or
// the clock) takes them.
struct TAudioPlayer::TSource : TSoundSource {
  std::mutex M;  // guards everything below except Decoder and Worker
  std::condition_variable Cv;
  std::deque<int16_t> Samples;  // interleaved stereo
  bool Quit = false, Eof = false, SeekPending = false;
  int64_t SeekTarget = 0;
  int64_t Base = 0;  // µs of the first sample after the last seek
  int64_t Played = 0;  // frames taken since Base
  bool Silent = false;
  TClock::time_point SilentStart;

  TFFDecoder Decoder;  // worker thread only once it runs
  std::thread Worker;

  void Run();
  // Adds up to `frames` frames into out; device thread.
  void Mix(int16_t* out, int frames) override;
  int64_t Position();
  bool Ended();
};

void TAudioPlayer::TSource::Run() {
  for (;;) {
    int64_t target = -1;
    {
      std::unique_lock<std::mutex> l(M);
      // Mix notifies after taking samples, and Seek and Stop notify after setting their flags.
      // After Eof, only a seek or quit wakes the worker.
      Cv.wait(l, [&] { return Quit || SeekPending || (!Eof && Samples.size() < kBufferSamples); });
      if (Quit) return;
      if (SeekPending) {
        target = SeekTarget;
        SeekPending = false;
      }
    }
    // Seeking and decoding run without M so Mix is never held up by them; only this thread touches
    // Decoder once it runs.
    if (target >= 0) Decoder.Seek(target);
    TWaveInfo w;
    const bool ok = Decoder.DecodeAudio(w);
    std::lock_guard<std::mutex> g(M);
    // Seek came in while this block was decoding, so the block belongs to the old position and is
    // dropped; the next pass takes the new target.
    if (SeekPending) continue;  // a block from before the seek
    if (!ok) {
      Eof = true;
      continue;
    }
    const auto* p = reinterpret_cast<const int16_t*>(w.Buffer);
    // w.Samples counts frames, so it is multiplied by kChannels to get the number of int16 values.
    Samples.insert(Samples.end(), p, p + size_t(w.Samples) * kChannels);
  }
}

void TAudioPlayer::TSource::Mix(int16_t* out, int frames) {
  std::lock_guard<std::mutex> g(M);
  const int take = MixSamples(Samples, out, frames);
  Played += take;
  // Notifies only when room was made, so the worker refills the buffer.
  if (take > 0) Cv.notify_one();
}

int64_t TAudioPlayer::TSource::Position() {
  std::lock_guard<std::mutex> g(M);
  if (Silent)
    return Base + std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - SilentStart).count();
  // Played frames become µs past Base: kRate frames add 1,000,000 µs, so half of them add 500,000.
  return Base + Played * 1000000 / kRate;
}

bool TAudioPlayer::TSource::Ended() {
  std::lock_guard<std::mutex> g(M);
  // A seek the worker has not yet taken never counts as the end.
  if (SeekPending) return false;
  if (Silent) {
    const int64_t d = Decoder.Duration();  // set at open, read-only since
    // With no known positive duration, silent playback never ends by itself.
    return d > 0 && Base + std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - SilentStart)
                                .count() >=
                        d;
  }
  // With a device, it ends once the decoder hit its end and every buffered sample has been mixed.
  return Eof && Samples.empty();
}

TAudioPlayer::TAudioPlayer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  timer_->setInterval(25);
  connect(timer_, &QTimer::timeout, this, &TAudioPlayer::Tick);
}

TAudioPlayer::~TAudioPlayer() { Stop(); }

// Values below 1 ms are raised to 1 ms.
void TAudioPlayer::SetPositionInterval(int ms) { timer_->setInterval(std::max(1, ms)); }

bool TAudioPlayer::Open(const QString& fileName) {
  // Stopping first ensures only one source and one worker thread exist at a time.
  Stop();
  err_.clear();
  errCode_ = 0;
  if (!LoadAVLib()) {
    err_ = AVLibErrMsg();
    errCode_ = AVERROR(ENOSYS);
    return false;
  }
  auto s = std::make_shared<TSource>();
  // These settings make the decoder hand out samples in the device's own layout, so Run can copy
  // them straight into the deque.
  s->Decoder.DesireAudioChannels = kChannels;
  s->Decoder.DesireAudioSampleRate = kRate;
  s->Decoder.DesireAudioSampleFormat = kSampleFormatS16;
  if (!s->Decoder.LoadFile(fileName)) {
    err_ = s->Decoder.LastErrMsg();
    errCode_ = s->Decoder.LastErrCode();
    return false;
  }
  if (s->Decoder.AudioStreamCount() == 0) {
    err_ = QStringLiteral("The file has no sound: ") + fileName;
    errCode_ = AVERROR_STREAM_NOT_FOUND;
    return false;
  }
  if (!s->Decoder.SetAudioStream(s->Decoder.FirstAudioStreamIndex())) {
    err_ = s->Decoder.LastErrMsg() + QStringLiteral(": ") + fileName;  // a sound nothing here decodes
    errCode_ = s->Decoder.LastErrCode();
    return false;
  }
  emit FileOpened();
  // A failed attach switches to clock mode, which counts from SilentStart.
  s->Silent = !SoundAttach(s.get());
  s->SilentStart = TClock::now();
  // The clock has nothing to take the samples: the worker only decodes what
  // the device would have played, so it stays idle once the buffer is full.
  s->Worker = std::thread([p = s.get()] { p->Run(); });
  src_ = std::move(s);
  state_ = psPlaying;
  timer_->start();
  emit StateChanged(state_);
  return true;
}

void TAudioPlayer::Stop() {
  timer_->stop();
  if (src_) {
    // The order is detach from the device, tell the worker to quit, join it, and only then release
    // the source.
    if (!src_->Silent) SoundDetach(src_.get());
    {
      std::lock_guard<std::mutex> g(src_->M);
      src_->Quit = true;
    }
    src_->Cv.notify_all();
    if (src_->Worker.joinable()) src_->Worker.join();
    src_.reset();
  }
  // StateChanged is emitted only on a real change, so stopping an already stopped player emits
  // nothing.
  if (state_ != psStopped) {
    state_ = psStopped;
    emit StateChanged(state_);
  }
}

bool TAudioPlayer::Seek(int64_t us) {
  if (!src_) return false;
  us = std::max<int64_t>(us, 0);
  {
    std::lock_guard<std::mutex> g(src_->M);
    // Clearing the buffer and resetting Base and Played makes Position report the target at once,
    // and restarting SilentStart does the same in clock mode.
    src_->Samples.clear();
    src_->Eof = false;
    src_->SeekPending = true;
    src_->SeekTarget = us;
    src_->Base = us;
    src_->Played = 0;
    src_->SilentStart = TClock::now();
  }
  src_->Cv.notify_all();
  return true;
}

int64_t TAudioPlayer::Position() const { return src_ ? src_->Position() : 0; }

int64_t TAudioPlayer::Duration() const { return src_ ? src_->Decoder.Duration() : -1; }

bool TAudioPlayer::Silent() const { return src_ && src_->Silent; }

void TAudioPlayer::Tick() {
  if (!src_) return;
  // At the end the timer stops and one last position is emitted before the state change.
  if (src_->Ended()) {
    timer_->stop();
    state_ = psEnded;
    emit PositionChanged(src_->Position());
    emit StateChanged(state_);
    return;
  }
  emit PositionChanged(src_->Position());
}

}  // namespace nv
