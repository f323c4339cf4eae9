#pragma once
// The player's machinery (private to player*.cpp): the state the GUI thread
// shares with the workers, the sound source, and the workers themselves.
// How they work together is told at the top of player.h.
#include <QSize>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/player.h"
#include "platform/media/sounddevice.h"

namespace nv {

using TPlayerClock = std::chrono::steady_clock;

struct TFilterCommand {
  QByteArray Target, Cmd, Arg;
  int Flags = 0;
};

struct TPlayerShared {
  std::mutex M;  // guards the fields up to FrameM
  std::condition_variable Cv;  // the video worker waits on it
  bool Quit = false;
  bool Running = false;  // the clock has started (the file is open)
  bool Paused = false;  // the clock stands
  int64_t ClockBase = 0;  // µs shown when ClockStart was taken
  TPlayerClock::time_point ClockStart;
  bool SeekPending = false;
  int64_t SeekTarget = 0;
  bool StepPending = false;
  std::vector<TFilterCommand> Commands;  // for the next frame
  QStringList FilterNames;  // names a command can be sent to

  // Under M.
  int64_t Clock() const;
  void SetClock(int64_t us);

  std::mutex FrameM;  // guards Frame, FramePts and FrameSize
  QImage Frame;
  int64_t FramePts = -1;  // µs of Frame
  QSize FrameSize;
  std::atomic<bool> FramePosted{false};  // a repaint is on its way
  std::atomic<bool> SoundGo{false};  // the clock runs: the device plays
  std::atomic<bool> Stopping{false};  // a decode on its way to a seek gives up
};

// The sound of one opening, mixed by the sound device.
struct TPlayerAudio : TSoundSource {
  std::mutex M;  // guards all but the atomics
  std::condition_variable Cv;  // the audio worker waits on it
  std::deque<int16_t> Samples;  // interleaved stereo
  bool Quit = false, Eof = false;
  bool Attached = false;  // mixed by a device (else silent)
  bool Ready = false;  // the worker has opened (or given up on) the sound
  uint64_t Gen = 0;  // raised by every seek and stream change
  int64_t SeekTarget = -1;
  int StreamRequest = -1;  // stream to switch to, -1 none
  const std::atomic<bool>* Go = nullptr;
  const std::atomic<bool>* Mute = nullptr;

  void Mix(int16_t* out, int frames) override;  // device thread
  // Everything decoded has been played (or nothing can be played).
  bool Drained();
  // Drops what is queued and has the worker go on at `us` (GUI thread).
  void Restart(int64_t us, int stream = -1);
};

struct TFFPlayer::TWorker {
  TFFPlayer* P = nullptr;  // the workers read only its atomic switches
  std::shared_ptr<TPlayerShared> Sh;
  TPlayerAudio Sound;
  uint64_t Session = 0;
  QString FileName, Filters;
  bool Deint = false, NoVideo = false;
  TFrameHook FrameHook;
  TVideoHook VideoHook;
  TAudioHook AudioHook;
  std::thread Video, Audio;

  void RunVideo();  // player_video.cpp
  void RunAudio();  // player_audio.cpp
};

}  // namespace nv
