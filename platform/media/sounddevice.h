#pragma once
// The process's one sound device (SDL2). Every player and audio player adds
// its sound as a source; the device thread mixes all sources into one
// stream of 44.1 kHz interleaved stereo signed 16-bit samples. The device
// is opened by the first source and closed when the last one leaves.
#include <cstdint>
#include <deque>

namespace nv {

constexpr int kSoundRate = 44100;
constexpr int kSoundChannels = 2;

class TSoundSource {
 public:
  virtual ~TSoundSource() = default;
  // Adds up to `frames` frames of this source into out (saturating).
  // Runs on SDL's device thread.
  virtual void Mix(int16_t* out, int frames) = 0;
};

// Takes up to `frames` frames from the front of samples (interleaved) and
// adds them into out, saturating; muted, they are taken and not added.
// Answers the frames taken.
int MixSamples(std::deque<int16_t>& samples, int16_t* out, int frames, bool mute = false);

// Adds the source to the device, opening the device on first use. False
// when there is no sound device (the source then plays against the clock).
bool SoundAttach(TSoundSource* s);
// Removes the source; once it returns, Mix is not running and will not be
// called for it again.
void SoundDetach(TSoundSource* s);
// True when the device can be opened (or is open).
bool SoundDeviceAvailable();

}  // namespace nv
