/*
 * Drives the making of a video from the window's lists. A start click reaches SetUp, which checks
 * disk space and files, copies the slide and music records, asks for the output choice and any
 * resolution questions, prepares a TMakingRun, connects its signals and shows the progress window,
 * whose start callback starts the encoder. Progress, reports and log lines arrive as run signals,
 * and a stop pauses the run while it asks. Ended runs once per run: it restores the window, shows
 * the collected reports and emits RunEnded, on which a terminating window closes. The running_
 * flag guards each command against a second start or a stale stop.
 */
#include "Quill/QuillFrmMaking.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStorageInfo>
#include <QToolButton>
#include <QTreeWidget>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/lists/MediaProbe.h"
#include "Quill/lyrics/Lyrics.h"
#include "Quill/profiles/ProfileString.h"
#include "Quill/ui/ListTrees.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/ProgressFrm.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/StatusLine.h"
#include "Quill/ui/ToolBand.h"
#include "platform/base/format.h"
#include "platform/ui/pngimageview.h"

namespace quill {

namespace {

// Inserted into the prompts as the paragraph break.
const QString kBreaks = QStringLiteral("\n\r\n\r");
// Below this many MiB free on the output drive, SetUp refuses to start and opens the options.
constexpr int64_t kMinFreeMiB = 1000;

// Free space of the output folder's drive in MiB; 0 when it cannot be told.
int64_t FreeDiskSpaceMB(const QString& path) {
  QStorageInfo info(path);
  if (path.isEmpty() || !info.isValid() || !info.isReady()) return 0;
  // Rounds to the nearest MiB: 1.5 MiB is 1572864 bytes, plus 524288 gives 2097152, which divides
  // to 2. A result of 0 is below the minimum, so a drive that cannot be read also stops the start.
  return (info.bytesAvailable() + 524288) / 1048576;
}

std::vector<PMyRec> RecordList(QTreeWidget* tree) {
  std::vector<PMyRec> out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (PMyRec r = NodeData(tree->topLevelItem(i))) out.push_back(r);
  return out;
}

}  // namespace

TMakingControl::TMakingControl(TfrmQuill* window) : QObject(window), w_(window) {
  InstallProgressPreviewer();
  // ScreenSize is a replaceable function. By default it gives the primary screen's size, or
  // 1920x1080 when there is no screen.
  ScreenSize = [] {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1920, 1080);
  };
}

TMakingControl::~TMakingControl() {
  if (progress_) {
    progress_->UseCloseWindow = false;
    delete progress_.data();
  }
}

TPregressFrm* TMakingControl::ProgressWindow() { return progress_; }

void TMakingControl::TRunRelease::operator()(TMakingRun* run) const {
  // Releasing a run first cuts every connection from it, so none of this object's handlers runs
  // for an old run. Deleting the run is then left to the run itself.
  QObject::disconnect(run, nullptr, nullptr, nullptr);
  run->DeleteWhenDone();
}

void TMakingControl::btnStartConvertClick() {
  // The button stops a running making and starts one otherwise.
  if (running_) StopConverter();
  else menuStartConverterClick();
}

void TMakingControl::menuStartConverterClick() {
  if (running_) {
    StopConverter();
    return;
  }
  if (w_->PanelList->vsttree->topLevelItemCount() == 0) return;
  // A failed set-up drops the run, so a refused or failed start leaves no run behind.
  if (!SetUp()) run_.reset();
}

void TMakingControl::menuPauseClick() {
  // Pause and resume act only on a run whose encoder is going, and they swap which of the two menu
  // items is enabled.
  if (!run_ || !run_->Running()) return;
  w_->Menus->menuPause->setEnabled(false);
  w_->Menus->menuResume->setEnabled(true);
  run_->Pause();
}

void TMakingControl::menuResumeClick() {
  if (!run_ || !run_->Running()) return;
  w_->Menus->menuPause->setEnabled(true);
  w_->Menus->menuResume->setEnabled(false);
  run_->Resume();
}

// Returns true only after the progress window is shown. Every refusal or failure returns false
// before running_ is set.
bool TMakingControl::SetUp() {
  TQuillSettings& settings = w_->MutableSettings();
  IQuillPrompts& prompts = w_->Prompts();
  // 1. Room for the output.
  const QString outputPath = settings.OutputPath;
  const int64_t free = FreeDiskSpaceMB(outputPath);
  if (free < kMinFreeMiB) {
    const QString root =
        QStorageInfo(outputPath).isValid() ? QStorageInfo(outputPath).rootPath() : outputPath;
    prompts.Warning(nv::Format(
        QStringLiteral("输出目录所在的 %s 盘剩余磁盘空间仅有 %d MB，请更换输出目录到%s剩余磁盘空间更多"
                       "的盘，否则会因剩余空间不足出现异常情况。%2:s点击“确定”将打开选项窗口，"
                       "请在其中设置新的输出目录。"),
        root, free, kBreaks));
    w_->btnOptionsClick();
    return false;
  }
  // 2-3. A file that has gone is said and its item leaves the list, so the
  // totals shown are those of the video.
  userStop_ = false;
  nothingMade_ = false;
  encoderStarted_ = false;
  runReports_.clear();
  const bool slidesWhole = w_->CheckSlideFiles();
  // The slide check runs first into a variable, so both checks always run even though the
  // condition could stop at the music check.
  if (!w_->CheckMusicFiles() || !slidesWhole) w_->UpdateStatus(0);
  TRunSetup setup;
  TPlanInput& in = setup.Plan;
  // Known by identity: the questions and dialogs below run event loops in
  // which a load that ends may remove slides.
  QStringList slideIds;
  for (PMyRec r : RecordList(w_->PanelList->vsttree)) {
    slideIds << r->Id;
    // Records are copied by value, so later edits to the lists do not reach the plan.
    in.Slides.push_back(*r);
  }
  for (PMyRec r : RecordList(w_->MusicList->vsttree1)) {
    ++in.MusicCount;
    in.AudioDuration += r->MusicDuration;
    setup.MusicFiles << r->ImageFileName;
    setup.MusicItems.push_back(*r);
  }
  setup.LrcStyle = settings.LrcStyle;
  setup.LyricsToSimplified = settings.LRCBig2GB;
  // If the checks removed every slide, there is nothing to make.
  if (in.Slides.empty()) return false;
  // 4. No music: a hint the user may switch off.
  if (in.MusicCount == 0)
    w_->ShowHintDialog(
        QString::fromLatin1(kApplicationTitle) + QStringLiteral(" - 提示"),
        nv::Format(QStringLiteral("当前输出的视频电子相册未添加歌曲或音乐，您可以添加MP3歌曲，%0:s还可以添"
                                  "加歌曲对应的歌词文件，这样就可以轻松制作出带歌词字%0:s幕的视频电子相册。"),
                   QStringLiteral("\n\r\n\r\n\r")),
        QStringLiteral("Hint"), QStringLiteral("NoAudio"));
  // 5. The output choice; the dialog may change the profile and the folder.
  const TSlideScan scan = ScanSlides(in.Slides);
  TOutputChoiceRequest req{scan.VideoDuration,
                           in.AudioDuration,
                           scan.VDuration,
                           scan.PicCount,
                           scan.AddVideoCount,
                           in.MusicCount,
                           GetOutputFileExt(w_->State().Profile)};
  // ChooseOutput, when set, replaces the dialog; omNone means the choice was cancelled.
  const TOutputChoice choice = ChooseOutput ? ChooseOutput(req) : ShowOutputChoice(req);
  if (choice.OutputMode == omNone) return false;
  in.OutputMode = choice.OutputMode;
  // 6. From here on an abnormal end leaves the lists to be restored.
  StartRunAutoSave();
  // 8. The chosen profile's output values.
  if (OutputSource) {
    // OutputSource, when set, replaces the profile's values, so no profile error can occur.
    in.Output = OutputSource();
  } else {
    QString error;
    if (!MakingOutputFromProfile(w_->State().Profile, in.Output, &error)) {
      prompts.Error(lang::Dialog_Error + QStringLiteral(" : ") + error);
      return false;
    }
  }
  QString folder = settings.OutputPath;
  // Ensures one slash between the folder and the file name: "/out" and "/out/" both give
  // "/out/name".
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  in.OutputFile = folder + choice.OutputFileName;
  in.Album = AlbumSource ? AlbumSource() : w_->Album;
  in.Screen = ScreenSize ? ScreenSize() : QSize(1920, 1080);
  in.CPUCount = w_->CPUCount;
  // 9-12. The frame size, questions about settings made for another size,
  // and what to do with pictures smaller than the frame.
  TMakingPlan plan;
  const TPlanResult first = MakePlan(in, plan);
  if (!first.Ok) {
    prompts.Error(first.Error);
    return false;
  }
  const QString resolution = plan.OutFrameSize;
  QVector<const TMyRec*> musicItems;
  for (const TMyRec& r : setup.MusicItems) musicItems << &r;
  // Each resolution question is asked only when its condition holds, and any answer but Yes
  // cancels the start.
  if (NeetToResetLrc(musicItems, w_->OutputWidthText()) &&
      prompts.Ask(
          nv::Format(QStringLiteral("您已修改了输出视频分辨率，之前设置好的歌词参数需要调整才能适合当前的"
                                    "输出分辨率。%s您是否还要继续？"),
                     kBreaks),
          false) != TAnswer::Yes)
    return false;
  if (!in.Album.LogoResolution.isEmpty() && in.Album.LogoResolution != resolution &&
      prompts.Ask(
          nv::Format(QStringLiteral(
                         "您已修改输出视频分辨率为%0:s，此前相册水印参数设置是在%1:s分辨率下进行的，%2:s该"
                         "参数需要重新调整才能适合当前分辨率，否则可能出现显示不正确的现象。要继续吗？"),
                     resolution, in.Album.LogoResolution, kBreaks),
          false) != TAnswer::Yes)
    return false;
  bool anyTexts = false;
  for (const TMyRec& r : in.Slides) anyTexts |= !r.VideoAddTexts.isEmpty();
  if (!in.Album.DescriptionResolution.isEmpty() && anyTexts && in.Album.DescriptionResolution != resolution &&
      prompts.Ask(
          nv::Format(
              QStringLiteral(
                  "您已修改输出视频分辨率为%0:s，此前所有图片描述文字相关参数设置是在%1:s分辨率下进行"
                  "的，%2:s因此所有图片描述文字需要重新设置才能适合当前分辨率，否则可能出现显示不正确的"
                  "现象。要继续吗？"),
              resolution, in.Album.DescriptionResolution, kBreaks),
          false) != TAnswer::Yes)
    return false;
  setup.EnlargeSmallPictures = settings.EnlargeSmallPictures;
  bool small = false;
  // A picture counts as small only when both sides are below the frame. With a 1920x1080 frame,
  // 800x600 is small, but 1600x1200 is not, since its height of 1200 reaches the frame.
  for (const TMyRec& r : in.Slides)
    small |= r.ImageSizeW < plan.FFrameWidth && r.ImageSizeH < plan.FFrameHeight;
  if (settings.TensileID < 100 && small) {
    const int answer = w_->ShowSelectDialog(
        QStringLiteral("选择处理图片方式"),
        QStringLiteral("列表中某些图片分辨率小于设定的输出视频分辨率，请选择处理这些图片的方式："),
        QStringLiteral("按比例放大至全屏（放大后图片清晰度会有所降低）"),
        QStringLiteral("保持原始尺寸（图片周围会有黑边）"), QString(), QStringLiteral("Options"),
        QStringLiteral("TensileID"), 0, 2);
    // A negative answer cancels. Answer 0 enlarges small pictures and any other answer keeps their
    // size; the choice is stored in the settings.
    if (answer < 0) return false;
    settings.EnlargeSmallPictures = answer == 0;
    setup.EnlargeSmallPictures = settings.EnlargeSmallPictures;
  }
  // 13-20. The run's pictures, time line and encoder task.
  run_.reset(new TMakingRun);
  run_->ProgressFormat = lang::Status_Converting;
  const TPlanResult r = run_->Prepare(setup);
  // The run's log is copied before the result is checked, so a failed preparation still leaves its
  // lines.
  for (const QString& line : run_->Log()) w_->mmoLog->appendPlainText(line);
  if (!r.Ok) {
    prompts.Error(r.Error);
    return false;
  }
  // Modes 3 and 7 changed the picture times: only now, with the run set up,
  // do the lists take them over.
  if (run_->Plan().SlidesChanged) {
    // Index i of slideIds and index i of the plan's slides name the same slide, since both were
    // built in one loop. A slide that left the list meanwhile is skipped.
    for (int i = 0; i < int(slideIds.size()); ++i) {
      const int at = w_->SlideIndexOf(slideIds[i]);
      if (at < 0) continue;
      const PMyRec r = NodeData(w_->PanelList->vsttree->topLevelItem(at));
      r->PictureDelay = run_->Plan().Slides[size_t(i)].PictureDelay;
      r->TransitionDelay = run_->Plan().Slides[size_t(i)].TransitionDelay;
    }
    w_->UpdateStatus(0);  // the input time shown follows the new picture times
  }
  // A missing or unreadable header, background, frame or watermark is said
  // now, before the video is made without it.
  for (const QString& m : run_->Reports()) {
    w_->mmoLog->appendPlainText(m);
    prompts.Error(m);
  }
  connect(run_.get(), &TMakingRun::ProgressChanged, this, [this](double percent, const QString& line) {
    w_->Converting = true;
    if (progress_) progress_->SetProgress(percent, line);
    if (w_->TaskbarUsable()) w_->SetTaskbarProgress(int(percent));
  });
  connect(run_.get(), &TMakingRun::Reported, this, [this](const QString& text) {
    // Shown after the run: a box now would hold up the encoder.
    w_->mmoLog->appendPlainText(text);
    runReports_ << text;
  });
  connect(run_.get(), &TMakingRun::Logged, this,
          [this](const QString& line) { w_->mmoLog->appendPlainText(line); });
  connect(run_.get(), &TMakingRun::Ended, this, &TMakingControl::Ended);
  // 21-23. The running state and the progress window; showing it starts the run.
  running_ = true;
  SetRunningUi(true);
  if (!progress_) progress_ = new TPregressFrm(w_);
  TPregressFrm* p = progress_;
  p->UseCloseWindow = true;
  p->SetFrameSize(run_->Plan().FFrameWidth, run_->Plan().FFrameHeight);
  p->SetProgress(0, ProgressLine(0, run_->Plan().Time.TimeLength, 0, 0, 0, 0, lang::Status_Converting));
  run_->SetPreviewTarget(p->PageControlFPreview);
  p->OnStart = [this] {
    // Starting is ignored without a run, with one already going, or after the run state has ended.
    // A failed start ends the run at once with the encoder's error text, or with the general
    // message when that text is empty.
    if (!run_ || run_->Running() || !running_) return;
    encoderStarted_ = run_->Start();
    if (!encoderStarted_) {
      w_->mmoLog->appendPlainText(run_->Encoder().LastErrMsg());
      const QString why = MediaErrorText(run_->Encoder().LastErrCode());
      Ended(false, false, why.isEmpty() ? lang::Messages_VideoNotMade : why);
    }
  };
  p->OnStopRequest = [this] { StopConverter(); };
  p->UserStopped = [this] { return userStop_; };
  p->IsPaused = [this] { return run_ && run_->Paused(); };
  p->OnPause = [this](bool pause) {
    if (!run_) return;
    if (pause) run_->Pause();
    else run_->Resume();
    if (w_->TaskbarUsable()) w_->SetProgressState(pause ? 4 : 2);
  };
  if (w_->TaskbarUsable()) w_->SetProgressState(2);
  w_->State().NoModalWindow = false;
  // The main window is disabled and the progress window enabled, so input goes only to the
  // progress window.
  w_->setEnabled(false);
  p->setEnabled(true);
  p->show();
  p->raise();
  p->activateWindow();
  return true;
}

void TMakingControl::StartRunAutoSave() {
  // Does nothing when both lists are empty. Otherwise the two list files are removed from the data
  // folder, and the INI records the abnormal-exit flag and the document name before autosave
  // starts.
  if (!w_->ListsHaveItems()) return;
  const QString data = w_->State().DataFolder;
  if (!data.isEmpty())
    for (const char* name : {"lastimage.lif", "lastMusic.lif"}) QFile::remove(data + QLatin1String(name));
  w_->SaveOptionsToINI(QStringLiteral("NonNormalExit"), QStringLiteral("1"));
  w_->SaveOptionsToINI(QStringLiteral("LastFileName"), w_->State().DocumentFileName);
  w_->StartAutoSave();
}

void TMakingControl::SetRunningUi(bool running) {
  TQuillMenus& m = *w_->Menus;
  QToolButton* start = w_->Panel2->btnStartConvert;
  start->setIcon(w_->spPngImageListStartButton->Picture(running ? 2 : 0));
  start->setText(running ? lang::Menu_StopConverter : lang::ToolBar_StartConvert);
  start->setToolTip(running ? lang::Menu_SCHint2 : lang::Menu_SCHint1);
  // The start button and its menu item stay enabled in both states, because while running they
  // stop. Resume is always off here; only a pause enables it.
  start->setEnabled(true);
  m.menuStartConverter->setText(running ? lang::Menu_StopConverter : lang::Menu_StartConverter);
  m.menuStartConverter->setEnabled(true);
  m.menuPause->setEnabled(running);
  m.menuResume->setEnabled(false);
  w_->Panel2->btnStartPreview->setEnabled(!running);
  m.menuStartPreview->setEnabled(!running);
  const TToolBand& band = *w_->ToolBand;
  for (QToolButton* b : {band.btnAddImageFile, band.btnAddVideoFiles, band.btnAddAudioFile,
                         band.btnRemoveSelected, band.btnLRCSet})
    b->setEnabled(!running);
  for (QAction* a : {m.menuAddImageFile, m.menuAddAudioFile, m.menuEditImage, m.popupAddimage,
                     m.popupAddaudioFiles, m.menuRemoveSelectedImage, m.menuRemoveSelectedAudio})
    a->setEnabled(!running);
  // Slide editing needs exactly one selected slide and no run.
  w_->CanEditImage = !running && w_->PanelList->vsttree->selectedItems().size() == 1;
  for (QToolButton* b : {w_->btnTurnRigth90, w_->btnTurnRigth270, w_->btnTurnRigth180, w_->btnHoriFlip,
                         w_->btnVertFlip, w_->btnAddText, w_->btnAddEdge})
    b->setEnabled(w_->CanEditImage);
}

void TMakingControl::StopConverter() {
  if (!running_ || !run_) return;
  // Before the encoder starts there is nothing to pause, so only the question is asked.
  if (!run_->Running()) {
    // The progress window has not started the encoder yet.
    if (AskStop() == TAnswer::Yes) StopWithoutAsking();
    return;
  }
  // A running encoder is paused while the question is open. It resumes only if it was not paused
  // before and the run has not ended meanwhile.
  const bool wasPaused = run_->Paused();
  if (!wasPaused) run_->Pause();
  if (AskStop() == TAnswer::Yes) StopWithoutAsking();
  else if (!wasPaused && running_) run_->Resume();
}

void TMakingControl::StopWithoutAsking() {
  if (!running_ || !run_) return;
  userStop_ = true;
  w_->StatusBar->Status1->setText(lang::Status_Stoped);
  if (run_->Running()) run_->Stop();  // the end follows as a signal; the window waits for it
  else Ended(false, true, lang::Messages_NothingMade);  // the encoder never started
}

TAnswer TMakingControl::AskStop() {
  const bool wasRunning = running_;
  // askingStop_ lets Ended withdraw the question if the run ends while it is open.
  askingStop_ = true;
  const TAnswer a = w_->Prompts().Ask(lang::Dialog_StopCurConver, false);
  askingStop_ = false;
  // A run that ended under the question needs no stop.
  return wasRunning && !running_ ? TAnswer::No : a;
}

void TMakingControl::Ended(bool finished, bool stopped, const QString& message) {
  // Runs once per run: running_ is cleared here, so later calls return at once.
  if (!running_) return;
  running_ = false;
  // Nothing was made when a stopped run either never started its encoder or the run itself reports
  // that it made nothing.
  nothingMade_ = stopped && (!encoderStarted_ || (run_ && run_->NothingMade()));
  // A stop question still open is stale now.
  if (askingStop_) w_->Prompts().WithdrawQuestion();
  w_->Converting = false;
  SetRunningUi(false);
  if (progress_) {
    progress_->UseCloseWindow = false;
    progress_->close();
    // The progress window is closed, freed later and forgotten, so the next run creates a new one.
    progress_->deleteLater();
    progress_ = nullptr;
  }
  if (w_->TaskbarUsable()) w_->SetProgressState(0);
  w_->State().NoModalWindow = true;
  w_->setEnabled(true);
  // Nobody answers a box while the session ends.
  const bool boxes = !w_->terminating_;
  if (!message.isEmpty()) {
    w_->mmoLog->appendPlainText(message);
    if (boxes) w_->Prompts().Warning(message);
  }
  // The reports held back during the run are shown together in one error box.
  if (!runReports_.isEmpty() && boxes) w_->Prompts().Error(runReports_.join(QLatin1Char('\n')));
  // RunEnded is emitted last, after the window is enabled again.
  emit RunEnded(finished, stopped, message);
}

}  // namespace quill

namespace quill {

void TfrmQuill::ConnectMaking() {
  making_ = new TMakingControl(this);
  // A kill's close waits for the stopped run's end.
  connect(making_, &TMakingControl::RunEnded, this, [this] {
    // Only a window that is being terminated closes when a run ends.
    if (terminating_) close();
  });
  TQuillMenus& m = *Menus;
  connect(Panel2->btnStartConvert, &QToolButton::clicked, this, &TfrmQuill::btnStartConvertClick);
  connect(m.menuStartConverter, &QAction::triggered, this, &TfrmQuill::menuStartConverterClick);
  connect(m.menuPause, &QAction::triggered, this, &TfrmQuill::menuPauseClick);
  connect(m.menuResume, &QAction::triggered, this, &TfrmQuill::menuResumeClick);
  // Pause and resume stay disabled until a run starts.
  m.menuPause->setEnabled(false);
  m.menuResume->setEnabled(false);
}

// Each command is forwarded to the making control.
void TfrmQuill::btnStartConvertClick() { making_->btnStartConvertClick(); }
void TfrmQuill::menuStartConverterClick() { making_->menuStartConverterClick(); }
void TfrmQuill::menuPauseClick() { making_->menuPauseClick(); }
void TfrmQuill::menuResumeClick() { making_->menuResumeClick(); }
void TfrmQuill::StopConverter() { making_->StopConverter(); }
TAnswer TfrmQuill::AskStopConversion() { return making_->AskStop(); }

void TfrmQuill::Terminate() {
  // A save asked for by a close under way ends first; that close then goes on.
  if (saveRunning_) return;
  // terminating_ is set before the stop, so Ended shows no boxes and RunEnded closes the window.
  terminating_ = true;
  // A making run stops first, so that its file is whole; the close follows
  // its end.
  if (making_->Running()) making_->StopWithoutAsking();
  else close();
}

}  // namespace quill
