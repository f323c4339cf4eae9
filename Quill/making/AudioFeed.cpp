#include "Quill/making/AudioFeed.h"

#include <algorithm>
#include <cstring>

#include "Quill/core/Languages.h"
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
  QString LastError() const override {
    return noSound_ ? QStringLiteral("The file has no sound.") : d_.LastErrMsg();
  }

 private:
  nv::TFFDecoder d_;
  bool noSound_ = false;
};

int64_t FrameTime(int64_t frame, int rate) { return frame * 1000000 / std::max(1, rate); }

}  // namespace

std::unique_ptr<TWaveSource> MakeDecoderWaveSource() { return std::make_unique<TDecoderWaveSource>(); }

std::vector<TPauseWindow> PauseWindows(const std::vector<TMyRec>& slides, int vrTimes, int frameRate,
                                       const TAlbumClip& header) {
  std::vector<TPauseWindow> out;
  // The composer shows the header for every frame whose time is within its
  // duration; the first slide's transition starts with the next frame.
  int64_t frame = header.Enabled ? header.Duration * frameRate / 1000000 + 1 : 0;
  for (int r = 0; r < std::max(1, vrTimes); ++r)
    for (const TMyRec& s : slides) {
      const int64_t frames =
          FrameCount(s.TransitionDelay, frameRate) + int64_t(FrameCount(s.PictureDelay, frameRate));
      if (s.AudioPaused)
        out.push_back({FrameTime(frame, frameRate), FrameTime(frame + frames, frameRate) - 1});
      frame += frames;
    }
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
    error_ = S.MusicFiles.first() + QStringLiteral(" : ") + music_->LastError();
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
    return Silence(data, frameSize);
  }
  // A slide that pauses the music: silence, and the music decoder is left
  // where it is so that the music resumes with its next sample.
  while (pauseIndex_ < S.Pauses.size() && S.Pauses[pauseIndex_].End < t) ++pauseIndex_;
  if (pauseIndex_ < S.Pauses.size() && S.Pauses[pauseIndex_].Begin <= t) return Silence(data, frameSize);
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
        error_ = lang::Dialog_Error + QStringLiteral(" : ") + err;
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
