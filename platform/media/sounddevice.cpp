#include "platform/media/sounddevice.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/media/avlib.h"

namespace nv {

namespace {

struct TDevice {
  std::mutex OpenM;  // serialises opening and closing; guards Id
  SDL_AudioDeviceID Id = 0;
  std::mutex M;  // guards Sources; the device thread mixes under it
  std::vector<TSoundSource*> Sources;
};

TDevice& Device() {
  static TDevice d;
  return d;
}

void DeviceCallback(void*, Uint8* stream, int len) {
  std::fill(stream, stream + len, Uint8(0));
  TDevice& d = Device();
  std::lock_guard<std::mutex> g(d.M);
  for (TSoundSource* s : d.Sources)
    s->Mix(reinterpret_cast<int16_t*>(stream), len / int(sizeof(int16_t) * kSoundChannels));
}

// Under OpenM.
bool OpenDevice(TDevice& d) {
  if (d.Id != 0) return true;
  if (!LoadSDLLib()) return false;
  // SDL would take SIGTERM and SIGINT for its own quit event, which nobody
  // reads here: a kill would no longer end the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = kSoundRate;
  want.format = AUDIO_S16SYS;
  want.channels = kSoundChannels;
  want.samples = 1024;
  want.callback = DeviceCallback;
  // No changes allowed: SDL converts to whatever the hardware takes.
  d.Id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (d.Id == 0) return false;
  SDL_PauseAudioDevice(d.Id, 0);
  return true;
}

}  // namespace

int MixSamples(std::deque<int16_t>& samples, int16_t* out, int frames, bool mute) {
  const size_t take = std::min(size_t(std::max(frames, 0)), samples.size() / kSoundChannels);
  const auto end = samples.begin() + std::ptrdiff_t(take * kSoundChannels);
  if (!mute)
    for (auto it = samples.begin(); it != end; ++it, ++out)
      *out = int16_t(std::clamp(*out + *it, -32768, 32767));
  samples.erase(samples.begin(), end);
  return int(take);
}

bool SoundAttach(TSoundSource* s) {
  TDevice& d = Device();
  std::lock_guard<std::mutex> o(d.OpenM);
  if (!OpenDevice(d)) return false;
  std::lock_guard<std::mutex> g(d.M);
  d.Sources.push_back(s);
  return true;
}

void SoundDetach(TSoundSource* s) {
  TDevice& d = Device();
  std::lock_guard<std::mutex> o(d.OpenM);
  bool close = false;
  {
    std::lock_guard<std::mutex> g(d.M);
    const auto it = std::find(d.Sources.begin(), d.Sources.end(), s);
    if (it == d.Sources.end()) return;
    d.Sources.erase(it);
    close = d.Sources.empty();
  }
  // Closing waits for the device thread, which takes M: not under M.
  if (close && d.Id != 0) {
    SDL_CloseAudioDevice(d.Id);
    d.Id = 0;
  }
}

bool SoundDeviceAvailable() {
  TDevice& d = Device();
  std::lock_guard<std::mutex> o(d.OpenM);
  if (d.Id != 0) return true;
  if (!OpenDevice(d)) return false;
  // Nothing can attach meanwhile (OpenM is held): the just-opened device has
  // no source and is closed again.
  SDL_CloseAudioDevice(d.Id);
  d.Id = 0;
  return true;
}

}  // namespace nv
