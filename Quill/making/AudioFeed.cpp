#include "Quill/making/AudioFeed.h"

#include <algorithm>
#include <cstring>

#include "Quill/core/Languages.h"
#include "Quill/lists/MediaProbe.h"
#include "Quill/making/MakingPlan.h"
#include "platform/media/adapters.h"
#include "platform/media/decoder.h"

namespace quill {

namespace {

class TDecoderWaveSource : public TWaveSource {
 public:
  TDecoderWaveSource() {
    d_.DesireAudioChannels = 2;
    d_.DesireAudioSampleRate = 44100;
    d_.DesireAudioSampleFormat = 1;  // s16, interleaved
  }
  bool Open(const QString& file) override {
    if (!d_.LoadFile(file)) return false;
    if (d_.AudioStreamCount() > 0) return true;
    d_.CloseFile();
    noSound_ = true;
    return false;
  }
  bool Decode(const uint8_t*& buffer, int& size) override {
    nv::TWaveInfo w;
    if (!d_.DecodeAudio(w)) return false;
    buffer = w.Buffer;
    size = w.BufferSize;
    return true;
  }
  bool Rewind() override { return d_.Seek(0); }
  void Close() override { d_.CloseFile(); }
  QString LastError() const override { return noSound_ ? lang::Messages_NoSound : d_.LastErrMsg(); }
  int LastErrorCode() const override { return noSound_ ? 0 : d_.LastErrCode(); }

 private:
  nv::TFFDecoder d_;
  bool noSound_ = false;
};

// Why a source failed, in the language of the texts.
QString ShownError(const TWaveSource& s) {
  return s.LastErrorCode() ? MediaErrorText(s.LastErrorCode()) : s.LastError();
}

int64_t FrameTime(int64_t frame, int rate) { return frame * 1000000 / std::max(1, rate); }

// Walks the slides' showings along the time line: each from the first frame
// of its transition for the length of its transition and display frames.
void WalkShowings(const std::vector<TMyRec>& slides, int vrTimes, int frameRate, const TAlbumClip& header,
                  const std::function<void(const TMyRec&, int64_t begin, int64_t end)>& each) {
  // The composer shows the header for every frame whose time is within its
  // duration; the first slide's transition starts with the next frame.
  int64_t frame = header.Enabled ? header.Duration * frameRate / 1000000 + 1 : 0;
  for (int r = 0; r < std::max(1, vrTimes); ++r)
    for (const TMyRec& s : slides) {
      const int64_t frames =
          FrameCount(s.TransitionDelay, frameRate) + int64_t(FrameCount(s.PictureDelay, frameRate));
      each(s, FrameTime(frame, frameRate), FrameTime(frame + frames, frameRate) - 1);
      frame += frames;
    }
}

// The 16-bit mixer: each source scaled by its volume (0..128 of 128), added,
// clipped.
inline int16_t MixSample(int a, int va, int b, int vb) {
  return int16_t(std::clamp(a * va / 128 + b * vb / 128, -32768, 32767));
}
int MixerVolume(int percent) { return std::clamp(percent, 0, 100) * 128 / 100; }

}  // namespace

std::unique_ptr<TWaveSource> MakeDecoderWaveSource() { return std::make_unique<TDecoderWaveSource>(); }

std::vector<TPauseWindow> PauseWindows(const std::vector<TMyRec>& slides, int vrTimes, int frameRate,
                                       const TAlbumClip& header) {
  std::vector<TPauseWindow> out;
  WalkShowings(slides, vrTimes, frameRate, header, [&](const TMyRec& s, int64_t begin, int64_t end) {
    if (s.AudioPaused) out.push_back({begin, end});
  });
  return out;
}

std::vector<TClipSoundWindow> ClipSoundWindows(const std::vector<TMyRec>& slides, int vrTimes, int frameRate,
                                               const TAlbumClip& header) {
  std::vector<TClipSoundWindow> out;
  WalkShowings(slides, vrTimes, frameRate, header, [&](const TMyRec& s, int64_t begin, int64_t end) {
    if (s.isVideo && s.hasAudio && s.keepAudio)
      out.push_back({begin, end, s.ImageFileName, s.Volume, s.Volume0});
  });
  return out;
}

TAudioFeed::TAudioFeed(TAudioFeedSetup setup, TSourceFactory factory)
    : S(std::move(setup)), factory_(std::move(factory)) {
  const TAlbumClip& h = S.Album.Header;
  const TAlbumClip& tr = S.Album.Trailer;
  // A picture header that starts the music takes no time of the music.
  headerEnd_ = h.Enabled && !(h.Kind == 0 && h.StartsMusic) ? h.Duration : 0;
  videoEnd_ = S.TimeLength;
  trailerStart_ = videoEnd_ - (tr.Enabled ? tr.Duration : 0);
}

TAudioFeed::~TAudioFeed() { CloseAudioFiles(); }

bool TAudioFeed::Open() {
  FRemainsSize = FRemainsSize2 = FRemainsSize3 = 0;
  musicIndex_ = 0;
  musicStartTime_ = 0;
  pauseIndex_ = 0;
  clipIndex_ = 0;
  clipOpenedFor_ = -1;
  clip_.reset();
  clipRemains_ = 0;
  failed_ = false;
  error_.clear();
  auto openClip = [&](const TAlbumClip& c, std::unique_ptr<TWaveSource>& src) {
    src.reset();
    if (!c.Enabled || c.Kind != 1) return;
    src = factory_();
    if (!src->Open(c.File)) src.reset();  // a clip without sound is silent
  };
  openClip(S.Album.Header, header_);
  openClip(S.Album.Trailer, trailer_);
  music_.reset();
  if (S.MusicFiles.isEmpty()) return true;
  music_ = factory_();
  if (!music_->Open(S.MusicFiles.first())) {
    error_ = S.MusicFiles.first() + QStringLiteral(" : ") + music_->LastError();  // for the log
    return false;
  }
  return true;
}

int TAudioFeed::WIAReadWaveData(uint8_t* data, const nv::TWaveInputInfo& info) {
  return ReadWaveData(data, info.TimeStamp, info.FrameSize);
}

void TAudioFeed::WIAReadClose() {
  if (music_) music_->Close();
}

int TAudioFeed::Silence(uint8_t* data, int frameSize) {
  std::memset(data, 0, size_t(frameSize));
  return frameSize;
}

int TAudioFeed::HandOut(TWaveSource* src, const uint8_t*& buf, int& remains, uint8_t* data, int frameSize) {
  if (!src) return Silence(data, frameSize);
  if (remains <= 0) {
    int size = 0;
    // A clip at its end (or that cannot decode) is silent from then on.
    if (!src->Decode(buf, size) || size <= 0) {
      remains = 0;
      return Silence(data, frameSize);
    }
    remains = size;
  }
  const int n = std::min(frameSize, remains);
  std::memcpy(data, buf, size_t(n));
  buf += n;
  remains -= n;
  return n;
}

int TAudioFeed::ClipSound(const TAlbumClip& clip, bool startsMusic, TWaveSource* src, const uint8_t*& buf,
                          int& remains, uint8_t* data, int frameSize) {
  // Only a video clip has a sound of its own; any other kind is silent.
  if (clip.Kind != 1 || startsMusic) return Silence(data, frameSize);
  return HandOut(src, buf, remains, data, frameSize);
}

// The kept-sound window at t, if any. Windows already passed are closed; the
// clip of a window is opened when the time line first reaches it, so each
// showing plays the clip from its start.
const TClipSoundWindow* TAudioFeed::ClipSoundAt(int64_t t) {
  const auto& w = S.ClipSounds;
  while (clipIndex_ < w.size() && w[clipIndex_].End < t) {
    ++clipIndex_;
    clip_.reset();
    clipRemains_ = 0;
  }
  if (clipIndex_ >= w.size() || w[clipIndex_].Begin > t) return nullptr;
  if (clipOpenedFor_ != int(clipIndex_)) {
    clipOpenedFor_ = int(clipIndex_);
    clipRemains_ = 0;
    clip_ = factory_();
    if (!clip_->Open(w[clipIndex_].File)) clip_.reset();  // silent, as a clip without sound
  }
  return &w[clipIndex_];
}

// The clip's next bytes (at most frameSize) at its volume; silence once it
// has ended.
int TAudioFeed::ClipBlock(const TClipSoundWindow& w, uint8_t* data, int frameSize) {
  const int n = HandOut(clip_.get(), clipBuf_, clipRemains_, data, frameSize & ~3);
  if (n <= 0) return Silence(data, frameSize);
  const int v = MixerVolume(w.Volume);
  auto* s = reinterpret_cast<int16_t*>(data);
  for (int i = 0; i < n / 2; ++i) s[i] = MixSample(s[i], v, 0, 0);
  return n;
}

// Equal byte counts of the music block and the clip, each at its volume.
// The music block has unread bytes (the caller decoded it).
int TAudioFeed::MixBlock(const TClipSoundWindow& w, uint8_t* data, int frameSize) {
  int n = std::min(frameSize, FRemainsSize) & ~3;
  if (clip_ && clipRemains_ <= 0) {
    int size = 0;
    if (clip_->Decode(clipBuf_, size) && size > 0) clipRemains_ = size;
    else clip_.reset();  // ended: the music goes on alone at its volume
  }
  if (clip_) n = std::min(n, clipRemains_ & ~3);
  if (n <= 0) n = std::min(frameSize, FRemainsSize);
  const int vm = MixerVolume(w.MusicVolume), vc = MixerVolume(w.Volume);
  const auto* m = reinterpret_cast<const int16_t*>(musicBuf_);
  const auto* c = clip_ ? reinterpret_cast<const int16_t*>(clipBuf_) : nullptr;
  auto* out = reinterpret_cast<int16_t*>(data);
  for (int i = 0; i < n / 2; ++i) out[i] = MixSample(m[i], vm, c ? c[i] : 0, vc);
  musicBuf_ += n;
  FRemainsSize -= n;
  if (c) {
    clipBuf_ += n;
    clipRemains_ -= n;
  }
  return n;
}

bool TAudioFeed::InHeader(int64_t t) const {
  return S.Album.Header.Enabled && headerEnd_ > 0 && t <= headerEnd_;
}

bool TAudioFeed::InTrailer(int64_t t) const {
  return S.Album.Trailer.Enabled && trailerStart_ < t && t <= videoEnd_;
}

bool TAudioFeed::NextMusic(int64_t t) {
  const int count = int(S.MusicFiles.size());
  if (count > 1) {
    const int next = musicIndex_ + 1;
    if (!S.LoopMusic && next >= count) return false;
    musicIndex_ = next;
    musicStartTime_ = t - headerEnd_;
    const int item = next % count;
    music_->Open(S.MusicFiles.at(item));  // a failure shows in the decode that follows
    if (OnMusicChanged) OnMusicChanged(item, false);
    return true;
  }
  if (!S.LoopMusic) return false;
  music_->Rewind();
  musicStartTime_ = t - headerEnd_;
  if (OnMusicChanged) OnMusicChanged(0, true);
  return true;
}

int TAudioFeed::ReadWaveData(uint8_t* data, int64_t t, int frameSize) {
  if (!data || frameSize <= 0) return 0;
  if (S.MusicFiles.isEmpty() || !music_) {
    // Without music: the clips' own sound, silence elsewhere; the length
    // option of the output ends the stream.
    if (InHeader(t)) return HandOut(header_.get(), headerBuf_, FRemainsSize2, data, frameSize);
    if (InTrailer(t)) return HandOut(trailer_.get(), trailerBuf_, FRemainsSize3, data, frameSize);
    if (const TClipSoundWindow* w = ClipSoundAt(t)) return ClipBlock(*w, data, frameSize);
    return Silence(data, frameSize);
  }
  const TClipSoundWindow* clipSound = ClipSoundAt(t);
  // A slide that pauses the music: silence, and the music decoder is left
  // where it is so that the music resumes with its next sample.
  while (pauseIndex_ < S.Pauses.size() && S.Pauses[pauseIndex_].End < t) ++pauseIndex_;
  // A video slide that keeps its sound plays it alone there.
  if (pauseIndex_ < S.Pauses.size() && S.Pauses[pauseIndex_].Begin <= t)
    return clipSound ? ClipBlock(*clipSound, data, frameSize) : Silence(data, frameSize);
  if (videoEnd_ > 0 && t >= videoEnd_) return -1;
  if (failed_) return -1;
  if (FRemainsSize <= 0) {
    int size = 0;
    if (music_->Decode(musicBuf_, size)) {
      FRemainsSize = size;
    } else {
      if (videoEnd_ <= 0 || !NextMusic(t)) return -1;
      if (!music_->Decode(musicBuf_, size)) {
        failed_ = true;
        FRemainsSize = 0;
        const QString err = music_->LastError();
        error_ = lang::Dialog_Error + QStringLiteral(" : ") + ShownError(*music_);
        if (OnMusicError) OnMusicError(err, error_);
        return -1;
      }
      FRemainsSize = size;
    }
  }
  if (FRemainsSize <= 0) return -1;
  // During the header and the trailer the decoded music block stays unread,
  // so the music continues from there after the clip.
  if (InHeader(t))
    return ClipSound(S.Album.Header, S.Album.Header.StartsMusic, header_.get(), headerBuf_, FRemainsSize2,
                     data, frameSize);
  if (InTrailer(t))
    return ClipSound(S.Album.Trailer, S.Album.Trailer.StartsMusic, trailer_.get(), trailerBuf_, FRemainsSize3,
                     data, frameSize);
  if (clipSound) return MixBlock(*clipSound, data, frameSize);
  const int n = std::min(frameSize, FRemainsSize);
  std::memcpy(data, musicBuf_, size_t(n));
  musicBuf_ += n;
  FRemainsSize -= n;
  return n;
}

bool TAudioFeed::OpenAudioFiles(const QStringList& names) {
  CloseAudioFiles();
  bool all = true;
  for (const QString& name : names) {
    auto f = std::make_unique<QFile>(name);
    if (!f->open(QIODevice::ReadOnly)) all = false;
    audioFiles_.push_back(std::move(f));
  }
  return all;
}

void TAudioFeed::CloseAudioFiles() { audioFiles_.clear(); }

}  // namespace quill
