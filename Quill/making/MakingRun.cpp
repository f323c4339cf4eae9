#include "Quill/making/MakingRun.h"

#include "Quill/core/Languages.h"
#include "Quill/lists/MediaProbe.h"
#include "Quill/making/OutputOverlays.h"
#include "Quill/render/overlaystrings.h"
#include "Quill/render/slidecompose.h"
#include "Quill/render/textoverlay.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>

namespace quill {

namespace {

// Marks the worker as being in the run's own code for the time of one call.
class TInRunCode {
 public:
  TInRunCode(std::atomic<int>& n, std::atomic<uint64_t>& calls) : n_(n) {
    ++calls;
    ++n_;
  }
  ~TInRunCode() { --n_; }
  TInRunCode(const TInRunCode&) = delete;
  TInRunCode& operator=(const TInRunCode&) = delete;

 private:
  std::atomic<int>& n_;
};

}  // namespace

TMakingRun::TMakingRun(QObject* parent) : QObject(parent), encoder_(std::make_unique<nv::TFFEncoder>()) {}

TMakingRun::~TMakingRun() {
  if (running_) {
    encoder_->OnTerminate = nullptr;
    encoder_->Stop(true);
  }
}

TPlanResult TMakingRun::Prepare(const TRunSetup& setup) {
  if (running_) return {false, lang::Messages_AlreadyMaking};
  reports_.clear();
  log_.clear();
  task_ = -1;
  wia_.reset();
  feed_.reset();
  userStop_ = false;
  stopping_ = false;
  endSent_ = false;
  lastPercent_ = 0;
  clock_.Reset();
  lyricsOn_ = false;
  lyricOrigin_ = 0;
  TPlanResult r = MakePlan(setup.Plan, plan_);
  if (!r.Ok) return r;
  const int w = plan_.FFrameWidth, h = plan_.FFrameHeight;
  const TAlbumSettings& album = setup.Plan.Album;

  // Pictures of the run, loaded once. A missing background or watermark is
  // left out of this run only; the album settings keep it.
  TComposerSetup cs;
  cs.Slides = plan_.Slides;
  cs.VRTimes = plan_.Time.VRTimes;
  cs.FrameWidth = w;
  cs.FrameHeight = h;
  cs.OutFrameRate = plan_.OutFrameRate;
  cs.MakingFrameRate = plan_.MakingFrameRate;
  cs.TimeLength = plan_.Time.TimeLength;
  cs.Album = album;
  if (!cs.Album.Header.Enabled) cs.Album.Header.Duration = 0;
  if (!cs.Album.Trailer.Enabled) cs.Album.Trailer.Duration = 0;
  cs.EnlargeSmallPictures = setup.EnlargeSmallPictures;
  // A picture header or trailer carries its own texts, pictures and border.
  const TRenderWarn clipWarn = WarnOnce([this](const QString& m) { reports_ << m; });
  const THeaderOverlays clipOverlays = [&album, &clipWarn](QImage& picture, int which) {
    const TAlbumClip& c = which == 0 ? album.Header : album.Trailer;
    ComposeClipOverlays(picture, c.Images, c.Texts, c.EdgeImage, clipWarn);
  };
  if (album.Header.Enabled && album.Header.Kind == 0)
    cs.HeaderBitmap = LoadImage(album.Header.File, w, h, 0, clipOverlays, &reports_);
  if (album.Trailer.Enabled && album.Trailer.Kind == 0)
    cs.TrailerBitmap = LoadImage(album.Trailer.File, w, h, 1, clipOverlays, &reports_);
  if (album.BGEnabled && !LoadBGImage(album.BGImageFile, w, h, cs.BGBitmap, &reports_))
    cs.Album.BGEnabled = false;
  frameImage_ = QImage();
  QImage frame;
  if (album.FrameEnabled && LoadFrameImage(album.FrameImageFile, frame, &reports_))
    frameImage_ = frame.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  logoImageItems_ = LoadLogoImages(album.LogoImages, logoImages_, &reports_);
  logoTexts_ = album.LogoTexts;
  logoImagesOn_ = HasDrawnOverlay(logoImageItems_);
  logoTextsOn_ = HasDrawnOverlay(logoTexts_);
  hookWarn_ = WarnOnce([this](const QString& m) {
    QMetaObject::invokeMethod(
        this, [this, m] { emit Reported(m); }, Qt::QueuedConnection);
  });
  composer_ = std::make_unique<TFrameComposer>(std::move(cs));
  composer_->DrawVideoTexts = [warn = hookWarn_](QImage& layer, const QString& texts) {
    DrawVideoTextOverlays(layer, texts, 1.0, -1, false, nullptr, warn);
  };

  // The encoder task: frames from the composer, sound from the wave input.
  fia_ = std::make_unique<nv::TFrameInputAdapter>();
  fia_->OnReadFrameCanvas = [this](nv::TFrameInputAdapter*, QImage& canvas, const nv::TInputFrameInfo& info) {
    if (!composer_ || stopping_) return -1;
    const int r = composer_->ReadFrameCanvas(canvas, info);
    FlushReports();
    return r;
  };
  nv::TFFEncoder& e = *encoder_;
  e.ClearTasks();
  nv::TInputOptions io;
  io.Options = plan_.FrameInputOptions;
  task_ = e.AddTask(fia_->InputName(), io);
  if (task_ < 0) return {false, lang::Dialog_FileError};
  log_ << e.InputFileInfo(task_, 0);
  if (plan_.HasAudioInput) {
    // The sound: the music list, the clips' own sound and the pauses, fed
    // to the wave input on the worker.
    TAudioFeedSetup as;
    as.MusicFiles = setup.MusicFiles;
    as.LoopMusic = plan_.Time.LoopMusic;
    as.Album = album;
    as.TimeLength = plan_.Time.TimeLength;
    as.OutputDuration = plan_.Time.FOutputDuration;
    as.Pauses = PauseWindows(plan_.Slides, plan_.Time.VRTimes, plan_.OutFrameRate, album.Header);
    as.ClipSounds = ClipSoundWindows(plan_.Slides, plan_.Time.VRTimes, plan_.OutFrameRate, album.Header);
    feed_ = std::make_unique<TAudioFeed>(std::move(as));
    if (!feed_->Open()) {
      log_ << feed_->Error();
      feed_.reset();
      e.ClearTasks();
      task_ = -1;
      return {false, lang::Dialog_Error + QStringLiteral(" : ") + lang::Dialog_NoAudioFile};
    }
    feed_->OpenAudioFiles(setup.MusicFiles);
    // The lyrics of every music item, read now; the feed says which one
    // plays. The clock of a song counts from where the music starts.
    lyrics_.SetUp(ReadLyricItems(setup.MusicItems, setup.LyricsToSimplified, &reports_), setup.LrcStyle);
    lyricsOn_ = lyrics_.HasLines();
    lyricOrigin_ = feed_->HeaderEnd();
    feed_->OnMusicChanged = [this](int item, bool rewound) {
      lyrics_.MusicChanged(item, rewound, feed_->MusicStartTime());
    };
    feed_->OnMusicError = [this](const QString& logLine, const QString& message) {
      // The window shows it; the worker does not wait for that.
      QMetaObject::invokeMethod(
          this,
          [this, logLine, message] {
            log_ << logLine;
            reports_ << message;
            emit Reported(message);
          },
          Qt::QueuedConnection);
    };
    wia_ = std::make_unique<nv::TWaveInputAdapter>();
    TAudioFeed* feed = feed_.get();
    // Worker thread: a music file on a slow disk can hold the worker here.
    wia_->OnReadWaveData = [this, feed](nv::TWaveInputAdapter*, uint8_t* data,
                                        const nv::TWaveInputInfo& info) {
      const TInRunCode in(inRunCode_, runCodeCalls_);
      return feed->WIAReadWaveData(data, info);
    };
    wia_->OnReadClose = [this, feed](nv::TWaveInputAdapter*) {
      const TInRunCode in(inRunCode_, runCodeCalls_);
      feed->WIAReadClose();
    };
    nv::TInputOptions wo;
    wo.Options = plan_.WaveInputOptions;
    if (e.AddInput(task_, wia_->InputName(), wo) < 0) {
      log_ << QStringLiteral("***File open error: ") + e.LastErrMsg();
      const QString msg = MediaErrorText(e.LastErrCode());
      e.ClearTasks();
      task_ = -1;
      return {false, lang::Dialog_Error + QStringLiteral(" : ") + msg};
    }
  }
  nv::TOutputOptions oo;
  oo.Options = plan_.OutputOptions;
  oo.VideoOutputHook = true;
  oo.VideoHookBitsPixel = 32;
  outputFile_ = setup.Plan.OutputFile;
  if (e.SetOutput(task_, outputFile_, oo) < 0) {
    log_ << e.LastErrMsg();
    const QString msg = MediaErrorText(e.LastErrCode());
    e.RemoveTask(task_);
    e.ClearTasks();
    task_ = -1;
    return {false, lang::Dialog_Error + QStringLiteral(" : ") + msg};
  }
  log_ << QStringLiteral("***Can do convert.");
  return {true, {}};
}

void TMakingRun::SetPreviewTarget(QObject* pageControl) {
  encoder_->Preview = pageControl != nullptr;
  if (task_ >= 0 && encoder_->Task(task_)) encoder_->Task(task_)->FPagectrl = pageControl;
}

bool TMakingRun::Start() {
  if (running_ || task_ < 0) return false;
  nv::TFFEncoder& e = *encoder_;
  e.ThreadPriority = nv::TThreadPriority::Lower;
  e.OnProgress = [this](nv::TFFEncoder*, const nv::TProgressInfo& p) { OnProgress(p); };
  e.OnTerminate = [this](nv::TFFEncoder*, const nv::TTerminateInfo& t) { OnTerminate(t); };
  e.OnVideoOutputHook = [this](nv::TFFEncoder*, nv::THookInfo* h) {
    const TInRunCode in(inRunCode_, runCodeCalls_);
    OutputHook(h);
  };
  running_ = e.Start(1);
  return running_;
}

void TMakingRun::Pause() { encoder_->Pause(); }
void TMakingRun::Resume() { encoder_->Resume(); }
bool TMakingRun::Paused() const { return encoder_->Paused(); }

void TMakingRun::Stop() {
  if (!running_ || stopping_) return;
  userStop_ = true;
  stopping_ = true;
  encoder_->Stop(false);
  heldCheck_ = runCodeCalls_.load();
  QTimer::singleShot(1000, this, &TMakingRun::CheckHeldAfterStop);
}

void TMakingRun::CheckHeldAfterStop() {
  if (!running_ || endSent_) return;
  // A hook may hold the worker for long: the window hears of the end anyway.
  // The encoder's own work after a stop is short, however slow the machine:
  // the end waits for it, so the stopped file is complete when it is said.
  // Held: in one call of ours since the last look, a second ago.
  const uint64_t calls = runCodeCalls_.load();
  if (inRunCode_.load() > 0 && calls == heldCheck_) {
    endSent_ = true;
    emit Ended(false, true, {});
    return;
  }
  heldCheck_ = calls;
  QTimer::singleShot(1000, this, &TMakingRun::CheckHeldAfterStop);
}

void TMakingRun::DeleteWhenDone() {
  if (!running_) {
    delete this;
    return;
  }
  deleteWhenDone_ = true;
  stopping_ = true;
  encoder_->Stop(false);
}

void TMakingRun::FlushReports() {
  if (!composer_) return;
  for (const QString& r : composer_->TakeReports()) {
    reports_ << r;
    emit Reported(r);
  }
}

// Worker thread: the album frame over the encoded frame, then the watermark
// on top of it, then the lyric line.
void TMakingRun::OutputHook(nv::THookInfo* h) {
  if (!h) return;
  h->Update = false;
  if (stopping_) return;
  const bool frame = !frameImage_.isNull(), logos = logoImagesOn_ || logoTextsOn_;
  if (!h->Bitmap || !composer_ || (!frame && !logos && !lyricsOn_)) return;
  const TFrameFlags f = composer_->FlagsAt(h->PTS);
  const bool drawFrame = frame && f.FrameShownNow, drawLogos = logos && f.LogoShownNow;
  if (drawFrame) DrawFrameImage(*h->Bitmap, frameImage_, h->Bitmap->width(), h->Bitmap->height());
  if (drawLogos)
    DrawLogos(*h->Bitmap, logoTextsOn_, logoImagesOn_, logoTexts_, logoImageItems_, logoImages_, hookWarn_);
  const bool drawLyric = lyricsOn_ && lyrics_.Draw(*h->Bitmap, h->PTS, lyricOrigin_, f.InTrailer);
  h->Update = drawFrame || drawLogos || drawLyric;
}

void TMakingRun::OnProgress(const nv::TProgressInfo& p) {
  if (stopping_) return;
  clock_.Event(QDateTime::currentMSecsSinceEpoch());
  if (clock_.Utime() <= 0) return;
  lastPercent_ = ProgressPercent(p.CurrentDuration, plan_.Time.TimeLength, lastPercent_);
  emit ProgressChanged(lastPercent_,
                       ProgressLine(lastPercent_, plan_.Time.TimeLength, clock_.Utime(), p.CurrentDuration,
                                    p.TotalDuration, p.CurrentSize, ProgressFormat));
}

void TMakingRun::OnTerminate(const nv::TTerminateInfo& t) {
  if (t.TaskIndex >= 0) return;
  running_ = false;
  FlushReports();
  // The worker has ended: the clip decoders and pictures of the run go.
  composer_.reset();
  if (feed_) feed_->CloseAudioFiles();
  frameImage_ = QImage();
  logoImages_.clear();
  logoImageItems_.clear();
  logoTexts_.clear();
  logoImagesOn_ = logoTextsOn_ = false;
  lyricsOn_ = false;
  const bool stopped = userStop_ || t.ErrorKind == nv::TErrorKind::Stopped;
  const bool finished = t.Finished && !t.Exception && !stopped;
  QString message;
  if (!finished && !stopped) {
    // The engine wrote under a hidden name and removed it: what stands
    // under the output's name is a file the user had before, and stays.
    // The window says why in its language; the engine's words go to the log.
    const QString words = t.ExceptionMsg.isEmpty() ? encoder_->LastErrMsg() : t.ExceptionMsg;
    if (!words.isEmpty()) emit Logged(words);
    message = MediaErrorText(t.ErrorCode ? t.ErrorCode : encoder_->LastErrCode());
    if (message.isEmpty()) message = lang::Messages_VideoNotMade;
  } else if (stopped && t.NothingWritten) {
    // Stopped before the first picture: nothing was made, and that is said.
    nothingMade_ = true;
    message = lang::Messages_NothingMade;
  }
  if (!endSent_) {
    endSent_ = true;
    emit Ended(finished, stopped, message);
  }
  if (deleteWhenDone_) deleteLater();
}

}  // namespace quill
