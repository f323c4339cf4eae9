#pragma once
// The main window's part of a making run: Start/Stop, Pause/Resume, the
// set-up's checks and questions, the progress window, and the idle state at
// the end. The run itself is TMakingRun (Quill/making), which needs no window.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>

#include "Quill/making/MakingRun.h"

namespace quill {

class TfrmQuill;
class TPregressFrm;

// What the output choice dialog answers.
struct TOutputChoice {
  int OutputMode = omEndWithPictures;  // 0: closed without starting
  QString OutputFileName;  // the file name in the output folder
};
struct TOutputChoiceRequest {
  int64_t VideoDuration = 0, AudioDuration = 0, VDuration = 0;
  int PicCount = 0, AddVideoCount = 0, MusicCount = 0;
  QString Ext;
};

// The making run's output values from a profile string; false with the
// reason when the profile cannot be used.
bool MakingOutputFromProfile(const QString& profile, TMakingOutput& out, QString* error);

class TMakingControl : public QObject {
  Q_OBJECT
 public:
  explicit TMakingControl(TfrmQuill* window);
  ~TMakingControl() override;

  // Replaceable sources of a run's set-up. Unset, the output comes from the
  // current profile, the album settings from the window, and the choice from
  // the output choice dialog.
  std::function<TMakingOutput()> OutputSource;
  std::function<TAlbumSettings()> AlbumSource;
  std::function<TOutputChoice(const TOutputChoiceRequest&)> ChooseOutput;
  std::function<QSize()> ScreenSize;

  void btnStartConvertClick();
  void menuStartConverterClick();
  void menuPauseClick();
  void menuResumeClick();
  void StopConverter();
  // "Stop now?"; the question closes itself, answered No, when the run ends
  // while it is open.
  TAnswer AskStop();
  // Stop without the question (a kill or the session's end); the end
  // follows as RunEnded.
  void StopWithoutAsking();
  // Set up and not ended (the encoder starts with the progress window).
  bool Running() const { return running_; }
  bool UserStop() const { return userStop_; }
  // The last run was stopped before its first picture: no file was made.
  bool NothingMade() const { return nothingMade_; }
  TMakingRun* Run() { return run_.get(); }
  TPregressFrm* ProgressWindow();
  // Messages of files left out, shown once the run has ended.
  const QStringList& RunReports() const { return runReports_; }

 signals:
  void RunEnded(bool finished, bool stopped, const QString& message);

 private:
  bool SetUp();
  void SetRunningUi(bool running);
  void Ended(bool finished, bool stopped, const QString& message);
  TOutputChoice ShowOutputChoice(const TOutputChoiceRequest& req);
  // Marks the run as under way in the settings and starts the list autosave.
  void StartRunAutoSave();

  // A run that goes is deleted once its worker has ended, never waited for.
  struct TRunRelease {
    void operator()(TMakingRun* run) const;
  };

  TfrmQuill* w_;
  std::unique_ptr<TMakingRun, TRunRelease> run_;
  QPointer<TPregressFrm> progress_;
  bool userStop_ = false;
  bool nothingMade_ = false;
  bool encoderStarted_ = false;  // the progress window started the run's encoder
  bool askingStop_ = false;
  bool running_ = false;
  QStringList runReports_;
};

}  // namespace quill
