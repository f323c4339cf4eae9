#pragma once
// The making run: turns a plan into a video file. Prepare() does the set-up
// that needs no window (the plan, the header, trailer, background, album
// frame and watermark pictures, the composer and the encoder task with its
// frame-input adapter, and the wave-input adapter and the lyric timelines
// when there is sound);
// Start() starts the encoder. From then on the encoder pulls frames from the
// composer through the adapter (on this object's thread while the worker
// waits, a hand-off that a stop breaks), the output hook draws the album frame,
// the watermark and the lyric line on the worker, and progress and the end
// come back as signals on this object's thread.
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

#include "Quill/making/AudioFeed.h"
#include "Quill/making/FrameComposer.h"
#include "Quill/making/LyricTrack.h"
#include "Quill/making/MakingPlan.h"
#include "Quill/making/PicturePrep.h"
#include "Quill/making/RunProgress.h"
#include "Quill/render/overlaycommon.h"
#include "platform/media/adapters.h"
#include "platform/media/encoder.h"

namespace quill {

struct TRunSetup {
  TPlanInput Plan;
  bool EnlargeSmallPictures = true;
  QStringList MusicFiles;  // the music list in order (Plan.MusicCount files)
  // The music items behind MusicFiles, in the same order: their lyric files,
  // delays and styles. Empty: a video without lyrics.
  std::vector<TMyRec> MusicItems;
  TLrcStyle LrcStyle;  // the one-line lyric style before the first item's own
  bool LyricsToSimplified = false;  // traditional Chinese lyrics shown simplified
};

class TMakingRun : public QObject {
  Q_OBJECT
 public:
  explicit TMakingRun(QObject* parent = nullptr);
  ~TMakingRun() override;

  // The set-up; on refusal Error() says why and nothing is left running.
  TPlanResult Prepare(const TRunSetup& setup);
  const TMakingPlan& Plan() const { return plan_; }
  // Files left out of this run (missing or unreadable), to be shown.
  const QStringList& Reports() const { return reports_; }
  // The encoder's log lines of the set-up (input information, "***Can do convert.").
  const QStringList& Log() const { return log_; }

  bool Start();
  void Pause();
  void Resume();
  bool Paused() const;
  // Ends the run without waiting for the worker: the end signal follows
  // once the worker has ended. Only a worker held up for a second or more in
  // the run's own code (a hook, the sound read) gets the end signal before it
  // has ended (it then ends on its own later); a worker that is merely slow
  // (a busy machine) is waited for, so the output is complete at its name
  // when the end is signalled.
  void Stop();
  // The worker has not ended yet (it may outlive the end signal after a stop).
  bool Running() const { return running_; }
  // Deletes this run now, or once its worker has ended: never waits for it.
  void DeleteWhenDone();
  bool UserStop() const { return userStop_; }
  // The run ended before its first picture was made (a stop that early):
  // no file was written, and one that was there before stays as it was.
  bool NothingMade() const { return nothingMade_; }

  nv::TFFEncoder& Encoder() { return *encoder_; }
  TFrameComposer* Composer() { return composer_.get(); }
  // The sound of the run; null when the video has none.
  TAudioFeed* AudioFeed() { return feed_.get(); }
  // The lyric line of the run (drawn only when some music item has lyrics).
  const TLyricTrack& Lyrics() const { return lyrics_; }
  // The page control that receives the encoder's preview; set before Start.
  void SetPreviewTarget(QObject* pageControl);
  // The language's progress line format.
  QString ProgressFormat = QString::fromLatin1(kProgressFormat);

 signals:
  // percent 0..100, and the progress line.
  void ProgressChanged(double percent, const QString& line);
  // A file went missing or could not be read during the run.
  void Reported(const QString& text);
  // The run is over: finished, stopped by the user, or failed with message
  // (in the language of the texts; the engine's own words go to Logged).
  void Ended(bool finished, bool stopped, const QString& message);
  // The engine's own words on a failure, for the hidden log only.
  void Logged(const QString& line);

 protected:
  // Worker thread: draws the run's overlays on an encoded frame.
  virtual void OutputHook(nv::THookInfo* h);

 private:
  void OnProgress(const nv::TProgressInfo& p);
  void OnTerminate(const nv::TTerminateInfo& t);
  void FlushReports();
  // GUI thread: after a stop, signals the end early once the worker is held
  // in the run's own code; otherwise looks again a second later.
  void CheckHeldAfterStop();

  std::unique_ptr<nv::TFFEncoder> encoder_;
  std::unique_ptr<nv::TFrameInputAdapter> fia_;
  std::unique_ptr<nv::TWaveInputAdapter> wia_;
  std::unique_ptr<TFrameComposer> composer_;
  std::unique_ptr<TAudioFeed> feed_;
  TMakingPlan plan_;
  QString outputFile_;
  QStringList reports_, log_;
  // Read by the output hook on the worker; prepared before Start and not
  // changed while the run lasts.
  QImage frameImage_;  // the album frame at the frame size, null when off
  std::vector<QImage> logoImages_;  // the watermark pictures of this run
  QString logoImageItems_, logoTexts_;  // picture i belongs to drawn item i
  bool logoImagesOn_ = false, logoTextsOn_ = false;
  TLyricTrack lyrics_;
  bool lyricsOn_ = false;
  int64_t lyricOrigin_ = 0;  // output time at which the music starts
  TRenderWarn hookWarn_;  // each distinct message of the hook once
  bool running_ = false;
  bool userStop_ = false;
  bool nothingMade_ = false;
  std::atomic<bool> stopping_{false};  // the hook draws nothing more
  // How many of the run's own calls the worker is in now (the output hook, the
  // sound read), and how many it has entered; written by the worker, read by
  // the stop's check, which keeps the count it saw last in heldCheck_.
  std::atomic<int> inRunCode_{0};
  std::atomic<uint64_t> runCodeCalls_{0};
  uint64_t heldCheck_ = 0;
  bool endSent_ = false;
  bool deleteWhenDone_ = false;
  int task_ = -1;
  double lastPercent_ = 0;
  TRunClock clock_;
};

}  // namespace quill
