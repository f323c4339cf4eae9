// The main window's side of a run: start with its questions, pause and
// resume, stop all and stop selected, the progress and finished windows,
// the run's end with its error list and the after-done action.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QStorageInfo>
#include <QTimer>
#include <utility>

#include "converter/core/Languages.h"
#include "converter/main/FinishedFrm.h"
#include "converter/main/ProgressFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/format.h"
#include "platform/base/paths.h"
#include "platform/desktop/power.h"
#include "platform/media/logger.h"
#include "platform/ui/pngimageview.h"

namespace zentor {

using nv::ui::PngImageView;

void TfrmMain::ConnectRun() {
  // Each is created only when none is set yet, so one set beforehand is kept.
  if (!EncoderFactory) EncoderFactory = std::make_unique<TEngineEncoderFactory>();
  if (!PowerControl) PowerControl = nv::desktop::MakeLogindPowerControl();
  InstallTabPreviewers();
  // The run commands are here now: no longer marked as coming later.
  for (QAction* a : {menuStart, popupStart, menuMailnStopAll, popupStopAll, menuMainStopSelected,
                     popupStopSelected, menuPause, popupPauseResume}) {
    a->setProperty("later", false);
    a->setToolTip(QString());
    a->setStatusTip(QString());
  }
  // Each run button is paired with the hint it shows.
  const std::pair<PngImageView*, const QString*> buttons[] = {{btnStart, &lang::Hint_StartHint},
                                                              {btnPauseResume, &lang::Hint_PauseHint},
                                                              {btnStop, &lang::Hint_StopHint}};
  for (const auto& [b, hint] : buttons) {
    b->setProperty("later", false);
    b->setToolTip(*hint);
  }
  connect(btnStart, &PngImageView::Click, this, &TfrmMain::btnStartClick);
  connect(btnPauseResume, &PngImageView::Click, this, &TfrmMain::btnPauseResumeClick);
  // The Stop button uses the stop-all handler, and so its question too.
  connect(btnStop, &PngImageView::Click, this, &TfrmMain::menuMailnStopAllClick);
  for (QAction* a : {menuStart, popupStart}) connect(a, &QAction::triggered, this, &TfrmMain::btnStartClick);
  for (QAction* a : {menuPause, popupPauseResume})
    connect(a, &QAction::triggered, this, &TfrmMain::btnPauseResumeClick);
  for (QAction* a : {menuMailnStopAll, popupStopAll})
    connect(a, &QAction::triggered, this, &TfrmMain::menuMailnStopAllClick);
  for (QAction* a : {menuMainStopSelected, popupStopSelected})
    connect(a, &QAction::triggered, this, &TfrmMain::menuMainStopSelectedClick);
  for (QAction* a : menuAfterDoneItems)
    connect(a, &QAction::triggered, this, [this, a] { SetAfterConverterDone(a->data().toInt()); });
}

QWidget* TfrmMain::BoxOwner() {
  // While the progress window shows, this window is disabled, and so would
  // be a box it owned: the progress window owns it then.
  return frmProgress && frmProgress->isVisible() ? static_cast<QWidget*>(frmProgress.data()) : this;
}

bool TfrmMain::Ask(const QString& text, const QString& caption, bool aboutRun) {
  // A set hook answers instead of any box.
  if (QuestionHook) return QuestionHook(text);
  // On the heap: during a run the progress window owns the box, and the
  // run's end frees that window, box included, while the box is open.
  const QPointer<QMessageBox> box =
      new QMessageBox(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, BoxOwner());
  box->setTextFormat(Qt::PlainText);
  // A question about the run becomes runQuestion_ for as long as it is open, and the one before it
  // is restored afterwards, so OnRunEnded always reaches the innermost open question.
  const QPointer<QMessageBox> outer = aboutRun ? std::exchange(runQuestion_, box) : runQuestion_;
  const int answer = box->exec();
  if (aboutRun) runQuestion_ = outer;
  // If the box was freed while exec ran, the QPointer is null and the answer counts as No;
  // deleting a null pointer does nothing.
  const bool yes = box && answer == QMessageBox::Yes;
  delete box.data();
  return yes;
}

void TfrmMain::LogMediaWords(const QString& line) {
  // Without a logger, the line is dropped.
  if (FFLogger1) FFLogger1->Note(nv::llError, line);
}

void TfrmMain::ShowTaskException(const QString& message) {
  // Once the window waits for the run to end in order to close, task errors are not shown.
  if (closeAfterRun_) return;
  const QString text = "(ID:002) " + message;
  if (MessageHook) {
    MessageHook(text);
    return;
  }
  // Not modal: the run goes on while it shows.
  auto* box = new QMessageBox(QMessageBox::Warning, kApplicationTitle, text, QMessageBox::Ok, BoxOwner());
  // The box frees itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
}

void TfrmMain::UpdateRunCommands() {
  TListState s;
  s.Selected = int(SelectedNodes().size());
  s.Nodes = List->TopCount();
  s.Checked = List->CheckedCount();
  s.Converting = Converting;
  // Start needs at least one checked item and no files still being added; StartEnable and the list
  // state decide the rest.
  const bool start = StartEnable(s.Checked > 0 && !AddingFiles(), s);
  SetCommandEnabled(btnStart, start);
  menuStart->setEnabled(start);
  popupStart->setEnabled(start);
  const bool pause = PauseEnable(true, s);
  SetCommandEnabled(btnPauseResume, pause);
  menuPause->setEnabled(pause);
  popupPauseResume->setEnabled(pause);
  SetCommandEnabled(btnStop, StopEnable(Converting, s));
  menuMailnStopAll->setEnabled(Converting);
  popupStopAll->setEnabled(Converting);
  // This method only disables these controls; nothing here enables them again.
  if (Converting) {
    // Nothing is added, edited or re-checked while a run holds the list.
    for (PngImageView* b : {btnAdd, btnAddDown, btnOptions}) SetCommandEnabled(b, false);
    for (QAction* a : {menuAddFiles, menuAddfolder2, menuAddfolder1, pupmenuAddfiles, pupmenuAddfolder2,
                       pupmenuAddfolder1, pupmenuAddfiles1, pupmenuAddfolder4, pupmenuAddfolder3})
      a->setEnabled(false);
  }
  chkAll->setEnabled(!Converting);
  UpdateStopSelectedEnable();
}

bool TfrmMain::UpdateStopSelectedEnable() {
  const std::vector<TTaskNode*> sel = SelectedNodes();
  bool e = Converting && !sel.empty();
  // Every selected item must hold a task index of 0 or more. For example, with two items selected
  // and one of them at -1, Stop Selected is disabled.
  for (const TTaskNode* n : sel) e = e && n->Rec.TaskIndex >= 0;
  for (QAction* a : {menuMainStopSelected, popupStopSelected}) a->setEnabled(e);
  return e;
}

void TfrmMain::btnStartClick() {
  // Any of these cases ends the click without a message.
  if (Converting || AddingFiles() || List->CheckedCount() == 0) return;
  const QString folder = edOutPath->text();
  const int64_t need = GetTotalOutputSize(*List);
  const int64_t free = GetDiskFreeSize(folder);
  // A negative free size counts as unknown and skips the check. When 5 GB are needed and 2 GB are
  // free, the user is asked, and No cancels the start.
  if (free >= 0 && free < need &&
      !Ask(nv::Format(lang::Dialog_OutputDisksizeConfirm, QStringLiteral("\n\n")), kApplicationTitle))
    return;
  UserStopedAll = false;
  // RebaseOutputFileNames: the checked items follow the output folder; the
  // first one whose file exists is asked about.
  List->OutputFolder = folder;
  for (TTaskNode* n : List->AllNodes()) {
    TMyRec& r = n->Rec;
    // Only checked items with a checkbox and an output name are moved to the folder.
    if (r.CheckType != TCheckType::CheckBox || !r.Checked || r.OutputFileName.isEmpty()) continue;
    r.OutputFileName = folder + nv::ExtractFileName(r.OutputFileName);
    if (r.OutFileSet) r.OutFileSet->OutputFileName = r.OutputFileName;
    if (QFileInfo::exists(r.OutputFileName)) {
      // Only the first existing file asks the question; No cancels the start, but the names
      // already moved stay moved.
      if (!Ask(nv::Format(lang::Dialog_ReConConfirmatiom, QStringLiteral("\n\n")), kApplicationTitle)) return;
      break;
    }
  }
  StartConvertList();
}

void TfrmMain::StartConvertList() {
  // The preview is stopped before the run starts.
  StopPreview();
  if (FFLogger1) FFLogger1->SetActive(true);
  List->AutoOptimizeList(4096, &Options.AutoOpt, [this](const QString& caption) {
    const QString text =
        nv::Format(lang::Dialog_AutoOpt, QStringLiteral(" \" %1 \" ").arg(caption), QStringLiteral("\r\n"));
    // A hook can answer only yes or no. Yes to all is also written to the options file, so it
    // lasts beyond this run.
    if (QuestionHook) return QuestionHook(text) ? int(oaYes) : int(oaNo);
    QMessageBox box(QMessageBox::Question, kApplicationTitle, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll, this);
    const int r = box.exec();
    if (r == QMessageBox::YesToAll) {
      WriteOptionInteger(OptionsFile, "AutoOpt", 1);
      return int(oaYesToAll);
    }
    return r == QMessageBox::Yes ? int(oaYes) : int(oaNo);
  });
  // A previous pool is freed later by the event loop, not at once.
  if (Pool) Pool->deleteLater();
  Pool = new TEncoderPool(List, EncoderFactory.get(), this);
  connect(Pool, &TEncoderPool::RunEnded, this, &TfrmMain::OnRunEnded);
  connect(Pool, &TEncoderPool::TaskException, this, &TfrmMain::ShowTaskException);
  connect(Pool, &TEncoderPool::MediaWords, this, &TfrmMain::LogMediaWords);
  connect(Pool, &TEncoderPool::TaskStarted, this, [this] {
    if (frmProgress) frmProgress->Showed = true;
    UpdateStopSelectedEnable();
  });
  // Single stops listed for the last run are discarded.
  delete frmFinished.data();
  // The progress window exists only for runs with the real-time preview, and only one at a time;
  // the host callbacks tie it back to this window.
  if (Options.ShowRTPreview && !frmProgress) {
    TRunHost h;
    h.MainWindow = this;
    h.PauseResume = [this] { btnPauseResumeClick(); };
    h.Paused = [this] { return btnPauseResume->Tag != 0; };
    h.StopAll = [this] { menuMailnStopAllClick(); };
    h.UserStoppedAll = [this] { return UserStopedAll; };
    h.AfterDone = [this] { return AfterConversionDoneMode; };
    h.SetAfterDone = [this](int i) { SetAfterConverterDone(i); };
    h.GetTaskProgress = [this](QString* t, const QString& f) { return GetTaskProgress(t, f); };
    h.GetTaskId = [this](const QString& f) { return GetTaskId(f); };
    h.StopTask = [this](int id) { return Pool && Pool->StopTask(id); };
    h.AddStoppedLine = [this](const QString& name) { AddStoppedLine(name); };
    h.Ask = [this](const QString& text) {
      // aboutRun is true, so OnRunEnded can close this question when the run ends.
      return Ask(text, kApplicationTitle + " - " + lang::Dialog_Stop, true);
    };
    h.BannerHidden = BannerHidden;
    h.BannerCaption = BannerCaption;
    // Tag 101 passes the banner file as a movie; otherwise a banner file is loaded as a picture,
    // and with no file the current banner picture is used.
    if (ImageBanner->property("Tag").toInt() == 101) h.BannerMovieFile = BannerFile;
    else if (!BannerFile.isEmpty()) h.BannerPicture = QPixmap(BannerFile);
    else h.BannerPicture = ImageBanner->pixmap();
    h.OpenBannerPage = [this] { OpenWebPage(BannerPageTemplate); };
    frmProgress = new TfrmProgress(h);
    // Parked below the screen until its first tab exists.
    const QScreen* sc = QGuiApplication::primaryScreen();
    // Placed 5 pixels below the screen's height, or below 2000 when there is no primary screen.
    frmProgress->move(0, (sc ? sc->geometry().height() : 2000) + 5);
  }
  Pool->BeforeStart = [this](TPoolEncoder& e, int task) {
    nv::TFFmpeg* t = e.Task(task);
    if (!t || !frmProgress) return;
    t->FPagectrl = frmProgress->PageControlFPreview;
    // The guarded pointer makes the tab callback do nothing once the progress window is gone.
    QPointer<TfrmProgress> w = frmProgress;
    t->FTabSheetShowEvent = [w](QObject* sender) {
      if (w) w->TabSheetShow(sender);
    };
  };
  TPoolSettings s;
  // The slot count goes through ClampThreadCount, and the priority is held to 0 to 6.
  s.Slots = ClampThreadCount(Options.ThreadCount);
  s.Cores = CPUThreadsCount;
  s.Preview = Options.ShowRTPreview;
  s.Priority = nv::TThreadPriority(std::clamp(Options.ThreadPriority, 0, 6));
  s.Options.OutputFolder = List->OutputFolder;
  s.Options.CPUThreadsCount = CPUThreadsCount;
  s.Options.MultiThreadingEncoding = Options.MTE;
  s.Options.AacEncoder = PickAacEncoder();
  // A folder gets a trailing slash unless it is empty or already has one: "/tmp/z" becomes
  // "/tmp/z/".
  s.TempFolder = TempFolder.isEmpty() || TempFolder.endsWith('/') ? TempFolder : TempFolder + '/';
  s.ProgramFolder = ProgramFolder;
  s.HideOwnSubtitle = HideOwnSubtitle;
  // The flag is set before Start and reset if Start fails, so the commands then show no run.
  Converting = true;
  btnPauseResume->Tag = 0;
  if (!Pool->Start(s)) {
    Converting = false;
    ShowError(lang::Messages_ConversionCannotStart);
  }
  UpdateCommands();
}

void TfrmMain::OnRunEnded(const TRunSummary& sum) {
  Converting = false;
  // A question about the run still open is stale now: it is answered No.
  if (runQuestion_) runQuestion_->done(QMessageBox::No);
  if (frmProgress) {
    // frmProgress is cleared before RunEnded, and the window is deleted only when RunEnded returns
    // true.
    TfrmProgress* p = frmProgress;
    frmProgress = nullptr;
    if (p->RunEnded()) delete p;
  }
  if (closeAfterRun_) {
    // The window was closed during the run: no list, box or action follows;
    // the rest of the close does.
    delete frmFinished.data();
    if (FFLogger1) FFLogger1->SetActive(false);
    FinishClose();
    closing_ = true;
    close();
    return;
  }
  // The window is enabled again, since it may have been disabled while the progress window showed.
  setEnabled(true);
  if (FFLogger1) FFLogger1->SetActive(false);
  btnPauseResume->Tag = 0;
  btnPauseResume->SetImageIndex(0);
  UpdateCommands();
  // Errors come in a modal box before the finished list or the completion box.
  if (!sum.ErrorLines.isEmpty()) ShowErrorList(sum.ErrorLines, true);
  QApplication::alert(this);
  // The number of single stops is the number of lines in the finished list, or 0 when there is no
  // list.
  const int stops = frmFinished ? frmFinished->lbxErrFile->count() : 0;
  const TRunEndPlan plan = PlanRunEnd(AfterConversionDoneMode, UserStopedAll, stops, sum.Failures);
  if (plan.ShowFinishedList) {
    if (MessageHook) MessageHook(lang::Finished_Caption + "\n" + frmFinished->Lines().join('\n'));
    else frmFinished->exec();
    delete frmFinished.data();
    return;
  }
  delete frmFinished.data();
  if (plan.ShowCompletionBox) {
    if (MessageHook) MessageHook(lang::Dialog_Finished);
    else QMessageBox::information(this, kApplicationTitle, lang::Dialog_Finished);
  }
  if (plan.Action != TAfterDone::None)
    QTimer::singleShot(0, this, [this, a = plan.Action] { RunAfterDone(a); });
}

void TfrmMain::RunAfterDone(TAfterDone action) {
  using nv::desktop::TPowerAction;
  TPowerAction p = TPowerAction::PowerOff;
  switch (action) {
    case TAfterDone::None: return;
    case TAfterDone::OpenFolder: btnOpenFolderClick(); return;
    case TAfterDone::Exit: close(); return;
    case TAfterDone::PowerOff: p = TPowerAction::PowerOff; break;
    case TAfterDone::Hibernate: p = TPowerAction::Hibernate; break;
    case TAfterDone::Suspend: p = TPowerAction::Suspend; break;
  }
  QString err;
  // Without a power control the message has no reason after "error: ".
  if (!PowerControl || !PowerControl->Request(p, &err)) ShowError("error: " + err);
}

void TfrmMain::ShowErrorList(const QStringList& lines, bool modal) {
  if (MessageHook) {
    MessageHook(lang::AddFile_Error + "\n" + lines.join('\n'));
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Warning, lang::AddFile_Caption, lang::AddFile_Error,
                              QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setInformativeText(lines.mid(0, 10).join('\n') + (lines.size() > 10 ? "\n..." : ""));
  box->setDetailedText(lines.join('\n'));
  if (modal) box->exec();
  else box->show();
}

void TfrmMain::AddStoppedLine(const QString& name) {
  // The finished window is created with the first single stop of a run.
  if (!frmFinished) frmFinished = new TfrmFinished(this);
  frmFinished->AddStoppedLine(name);
}

void TfrmMain::btnPauseResumeClick() {
  if (!Converting || !Pool) return;
  // Tag 0 means running and 1 means paused; the captions then name the opposite command.
  const bool pause = btnPauseResume->Tag == 0;
  btnPauseResume->Tag = pause ? 1 : 0;
  btnPauseResume->SetImageIndex(pause ? 3 : 0);
  const QString caption = pause ? lang::Main_Menu_Actions_Resume : lang::Main_Menu_Actions_Pause;
  menuPause->setText(caption);
  popupPauseResume->setText(caption);
  btnPauseResume->setToolTip(pause ? lang::Hint_ResumeHint : lang::Hint_PauseHint);
  if (pause) Pool->PauseAll();
  else Pool->ResumeAll();
}

void TfrmMain::menuMailnStopAllClick() {
  if (!Converting || !Pool) return;
  if (!Ask(lang::Dialog_BeforeStop, kApplicationTitle + " - " + lang::Dialog_Stop, true)) return;
  // The run can end while the question is open, and OnRunEnded then answers No; the second check
  // covers the run ending at any point before this line.
  if (!Converting || !Pool) return;  // the run ended under the question
  UserStopedAll = true;
  if (frmProgress) {
    // The progress window is hidden and this window enabled and raised, since it was disabled
    // while that window showed.
    frmProgress->hide();
    setEnabled(true);
    raise();
  }
  Pool->StopAll();
  // A run stopped as a whole shows no list of single stops.
  delete frmFinished.data();
}

void TfrmMain::menuMainStopSelectedClick() {
  if (!Converting || !Pool) return;
  for (TTaskNode* n : SelectedNodes()) {
    if (n->Rec.TaskIndex < 0) continue;
    // Items without a task, and items that StopItem refuses, get no line in the finished list.
    if (!Pool->StopItem(n)) continue;
    AddStoppedLine(n->Rec.ImageIndex == nkFile && !n->Rec.InputFileName.isEmpty()
                       ? nv::ExtractFileName(n->Rec.InputFileName)
                       : n->Rec.Caption);
  }
  vsttree->viewport()->update();
  UpdateStopSelectedEnable();
}

void TfrmMain::SetAfterConverterDone(int index) {
  // An index outside the menu is ignored; otherwise the item whose data equals the index is
  // checked, and the progress window's choice follows.
  if (index < 0 || index >= menuAfterDoneItems.size()) return;
  for (QAction* a : menuAfterDoneItems) a->setChecked(a->data().toInt() == index);
  AfterConversionDoneMode = index;
  if (frmProgress) frmProgress->cmbAfterConversionDone->setCurrentIndex(index);
}

double TfrmMain::GetTaskProgress(QString* t, const QString& ofn) const {
  // This default text and a progress of 0 are returned when no checked item has this output name.
  if (t) *t = QStringLiteral("0:00:00|:00:00");
  for (const TTaskNode* n : List->AllNodes()) {
    const TMyRec& r = n->Rec;
    // Names are compared without case, and the first checked match wins.
    if (!r.Checked || r.OutputFileName.compare(ofn, Qt::CaseInsensitive) != 0) continue;
    if (t)
      *t = nv::Format(lang::Main_ListTitle4 + " : %.2f", r.Progress) + "% , " + lang::Main_ListTitle5 +
           " : " + r.elespTime + " , " + lang::Main_ListTitle6 + " : " + r.OutputSize;
    return r.Progress;
  }
  return 0;
}

int TfrmMain::GetTaskId(const QString& ofn) const {
  for (const TTaskNode* n : List->AllNodes())
    if (n->Rec.Checked && n->Rec.OutputFileName.compare(ofn, Qt::CaseInsensitive) == 0) return n->Rec.TaskID;
  // -1 when no checked item has this output name.
  return -1;
}

}  // namespace zentor
