#pragma once
// The audio feed of a making run: the wave-input adapter of the encoder task
// pulls the sound track from here, block by block, as 44100 Hz stereo signed
// 16-bit samples. Along the output time line it plays the header clip's own
// sound, the music list in order (again from its start when looping), silence
// while a slide pauses the music, the own sound of video slides that keep it
// (mixed with the music at the slide's two volumes, or alone where the slide
// pauses the music), the trailer clip's own sound, and silence where there is
// none; with music the stream ends at the end of the video or
// when the last music file ends without looping.
//
// Threads: WIAReadWaveData and WIAReadClose run on the encoder's worker.
// MusicStartTime and MusicItem are read by the output hook (worker) and the
// window, so they are atomic. The pause windows are fixed at set-up from the
// time line, so the feed never depends on the order in which the encoder
// reads pictures and sound.
#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Quill/core/MyRec.h"
#include "Quill/lists/AlbumSettings.h"

namespace nv {
struct TWaveInputInfo;
}

namespace quill {

// One decoder of the feed, delivering 44100 Hz stereo s16 blocks.
class TWaveSource {
 public:
  virtual ~TWaveSource() = default;
  // Opens a file; false with LastError on failure.
  virtual bool Open(const QString& file) = 0;
  // The next block; its bytes stay valid until the next call. False at the
  // end of the file or on an error.
  virtual bool Decode(const uint8_t*& buffer, int& size) = 0;
  // Back to the start of the open file.
  virtual bool Rewind() = 0;
  virtual void Close() = 0;
  virtual QString LastError() const = 0;  // in the decoder's words, for the log
  // The media error code of LastError (media_error.h); 0 when LastError is
  // a text of the program's own language.
  virtual int LastErrorCode() const { return 0; }
};

// The real decoder (platform media), converting whatever the file holds.
std::unique_ptr<TWaveSource> MakeDecoderWaveSource();

// A span of the output time line in which the music pauses (µs, inclusive).
struct TPauseWindow {
  int64_t Begin = 0, End = 0;
};

// The pause windows of the slides that pause the music, in time-line order:
// each from the first frame of the slide's transition for the length of its
// transition and display frames, the slide list repeated vrTimes times after
// the header.
std::vector<TPauseWindow> PauseWindows(const std::vector<TMyRec>& slides, int vrTimes, int frameRate,
                                       const TAlbumClip& header);

// A video slide whose own sound goes into the video: the span of the output
// time line it is shown in (µs, inclusive, as the pause windows), its clip,
// and the volumes (0..100) of the clip's sound and of the music meanwhile.
struct TClipSoundWindow {
  int64_t Begin = 0, End = 0;
  QString File;
  int Volume = 100, MusicVolume = 50;
};
// One window per showing of each video slide that has sound and keeps it.
std::vector<TClipSoundWindow> ClipSoundWindows(const std::vector<TMyRec>& slides, int vrTimes, int frameRate,
                                               const TAlbumClip& header);

struct TAudioFeedSetup {
  QStringList MusicFiles;  // in list order
  bool LoopMusic = false;
  TAlbumSettings Album;  // header, trailer, their kinds and StartsMusic
  // The output time line (µs): the whole video, the slide section between
  // header and trailer (0 when unknown).
  int64_t TimeLength = 0;
  int64_t OutputDuration = 0;
  std::vector<TPauseWindow> Pauses;
  std::vector<TClipSoundWindow> ClipSounds;  // in time-line order
};

class TAudioFeed {
 public:
  using TSourceFactory = std::function<std::unique_ptr<TWaveSource>()>;
  explicit TAudioFeed(TAudioFeedSetup setup, TSourceFactory factory = MakeDecoderWaveSource);
  ~TAudioFeed();

  // Opens the first music file and the header's and trailer's clip sound.
  // False (with Error) when the first music file cannot be decoded; a clip
  // that cannot be opened is silent.
  bool Open();
  QString Error() const { return error_; }

  // Fills data with at most info.FrameSize bytes of the block at
  // info.TimeStamp. Answers the bytes written, 0 for nothing this time and -1
  // at the end of the sound.
  int WIAReadWaveData(uint8_t* data, const nv::TWaveInputInfo& info);
  int ReadWaveData(uint8_t* data, int64_t t, int frameSize);
  void WIAReadClose();

  // Output time, counted from the header's end, at which the music file now
  // playing started: the lyric clock's origin.
  int64_t MusicStartTime() const { return musicStartTime_.load(); }
  // Running index of the music file playing (the item is index mod count).
  int MusicIndex() const { return musicIndex_.load(); }
  int64_t HeaderEnd() const { return headerEnd_; }

  // Worker thread: the music moved to item `item` (rewound: the same single
  // file again); the lyric timeline follows.
  std::function<void(int item, bool rewound)> OnMusicChanged;
  // Worker thread: the music could not be decoded after a reopen or rewind;
  // the log line and the message to show (on the main thread).
  std::function<void(const QString& logLine, const QString& message)> OnMusicError;

  // Holds the music files open read-only for the length of the run.
  bool OpenAudioFiles(const QStringList& names);
  void CloseAudioFiles();
  int OpenFileCount() const { return int(audioFiles_.size()); }

 private:
  int Silence(uint8_t* data, int frameSize);
  int HandOut(TWaveSource* src, const uint8_t*& buf, int& remains, uint8_t* data, int frameSize);
  int ClipSound(const TAlbumClip& clip, bool startsMusic, TWaveSource* src, const uint8_t*& buf, int& remains,
                uint8_t* data, int frameSize);
  const TClipSoundWindow* ClipSoundAt(int64_t t);
  int ClipBlock(const TClipSoundWindow& w, uint8_t* data, int frameSize);
  int MixBlock(const TClipSoundWindow& w, uint8_t* data, int frameSize);
  bool InHeader(int64_t t) const;
  bool InTrailer(int64_t t) const;
  bool NextMusic(int64_t t);

  TAudioFeedSetup S;
  TSourceFactory factory_;
  std::unique_ptr<TWaveSource> music_, header_, trailer_;
  const uint8_t *musicBuf_ = nullptr, *headerBuf_ = nullptr, *trailerBuf_ = nullptr;
  int FRemainsSize = 0, FRemainsSize2 = 0, FRemainsSize3 = 0;
  int64_t headerEnd_ = 0, trailerStart_ = 0, videoEnd_ = 0;
  size_t pauseIndex_ = 0;
  // The video slide whose sound plays: its window, its decoder (null when it
  // could not be opened or has ended) and the unread tail of its block.
  size_t clipIndex_ = 0;
  int clipOpenedFor_ = -1;
  std::unique_ptr<TWaveSource> clip_;
  const uint8_t* clipBuf_ = nullptr;
  int clipRemains_ = 0;
  std::atomic<int> musicIndex_{0};
  std::atomic<int64_t> musicStartTime_{0};
  bool failed_ = false;
  QString error_;
  std::vector<std::unique_ptr<QFile>> audioFiles_;
};

}  // namespace quill
