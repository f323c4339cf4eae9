// The player's sound: the audio worker and the source the device mixes.
#include <algorithm>

#include "platform/media/decoder.h"
#include "platform/media/player_engine.h"

namespace nv {

namespace {

// The worker stops decoding once the queue holds this many samples (all channels counted), and
// decodes again as Mix drains it.
constexpr size_t kAheadSamples = size_t(kSoundRate) * kSoundChannels / 2;  // half a second
constexpr int kSampleFormatS16 = 1;  // AV_SAMPLE_FMT_S16

}  // namespace

void TPlayerAudio::Mix(int16_t* out, int frames) {
  if (!Go->load()) return;  // paused or not started: the samples wait
  const bool mute = Mute->load();
  std::lock_guard<std::mutex> g(M);
  // When MixSamples reports samples taken, the queue may have fallen below kAheadSamples, so the
  // waiting worker is woken to refill it.
  if (MixSamples(Samples, out, frames, mute) > 0) Cv.notify_one();
}

bool TPlayerAudio::Drained() {
  std::lock_guard<std::mutex> g(M);
  // False until the worker has set Ready; with no device attached the end of playback does not
  // wait on sound, otherwise it needs Eof and an empty queue.
  return Ready && (!Attached || (Eof && Samples.empty()));
}

void TPlayerAudio::Restart(int64_t us, int stream) {
  {
    std::lock_guard<std::mutex> g(M);
    Samples.clear();
    Eof = false;
    // Negative times clamp to 0 because the worker reads SeekTarget >= 0 as a pending seek and -1
    // as none.
    SeekTarget = std::max<int64_t>(us, 0);
    if (stream >= 0) StreamRequest = stream;
    // The new Gen makes the worker throw away a block it was decoding when this ran.
    ++Gen;
  }
  Cv.notify_all();
}

// Audio worker thread.
void TFFPlayer::TWorker::RunAudio() {
  TFFDecoder dec;
  dec.DesireAudioChannels = kSoundChannels;
  dec.DesireAudioSampleRate = kSoundRate;
  dec.DesireAudioSampleFormat = kSampleFormatS16;
  dec.Stop = &Sh->Stopping;
  bool ok = dec.LoadFile(FileName) && dec.AudioStreamCount() > 0;
  if (ok) {
    int want;
    {
      std::lock_guard<std::mutex> g(Sound.M);
      want = Sound.StreamRequest;
      Sound.StreamRequest = -1;
    }
    // Falls back to the first audio stream when nothing was requested or the requested stream
    // cannot be set.
    ok = (want >= 0 && dec.SetAudioStream(want)) || dec.SetAudioStream(dec.FirstAudioStreamIndex());
  }
  const bool attached = ok && SoundAttach(&Sound);
  {
    std::lock_guard<std::mutex> g(Sound.M);
    Sound.Attached = attached;
    // Ready is set even when opening fails, so Drained stops waiting.
    Sound.Ready = true;
  }
  if (ok) {
    const int stream = dec.AudioStream();
    P->Post(Session, [p = P, stream] { p->audioStream_ = stream; });
  }
  std::vector<int16_t> block;
  for (;;) {
    uint64_t gen;
    {
      std::unique_lock<std::mutex> l(Sound.M);
      // On failure Eof is set before leaving; with Attached false, Drained already reports true.
      if (!ok) {
        Sound.Eof = true;
        return;
      }
      Sound.Cv.wait(l, [&] {
        return Sound.Quit || Sound.SeekTarget >= 0 ||
               (!Sound.Eof && Sound.Attached && Sound.Samples.size() < kAheadSamples);
      });
      if (Sound.Quit) return;
      // Gen is taken under the lock before decoding, so a Restart during the decode is detected
      // afterwards.
      gen = Sound.Gen;
      if (Sound.SeekTarget >= 0) {
        const int64_t target = Sound.SeekTarget;
        const int stream = Sound.StreamRequest;
        Sound.SeekTarget = -1;
        Sound.StreamRequest = -1;
        // Unlocked before switching and seeking so that Mix on the device thread is not held up.
        l.unlock();
        if (stream >= 0 && dec.SetAudioStream(stream))
          P->Post(Session, [p = P, stream] { p->audioStream_ = stream; });
        dec.Seek(target);
        continue;
      }
    }
    TWaveInfo w;
    const bool got = dec.DecodeAudio(w);
    if (got) {
      const auto* s = reinterpret_cast<const int16_t*>(w.Buffer);
      block.assign(s, s + size_t(w.Samples) * kSoundChannels);
      if (P->audioHook_ && AudioHook)
        AudioHook(w.TimeStamp, block.data(), int(block.size() * sizeof(int16_t)), kSoundRate, kSoundChannels);
    }
    std::lock_guard<std::mutex> g(Sound.M);
    if (Sound.Gen != gen) continue;  // decoded before a seek
    // A failed decode marks the end; what is queued still plays out through Mix.
    if (!got) Sound.Eof = true;
    else Sound.Samples.insert(Sound.Samples.end(), block.begin(), block.end());
  }
}

}  // namespace nv
