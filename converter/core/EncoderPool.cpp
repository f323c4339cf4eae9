/*
 * Runs a conversion of the task list's checked items with a fixed number of encoder slots, each of
 * which asks in turn for the next item. Picks run one at a time, guarded by busy_ and the waiting_
 * queue. PumpPicks marks an item taken, copies it and sets up its task on a picker thread or
 * inline. SetupDone gets the result back on the GUI thread through a queued call, then starts the
 * encoder, drops the task or asks again. OnProgress and OnTerminate update the item from encoder
 * events, and Recycle replaces an ended encoder. GoIdle feeds CheckRunEnd, which posts the run's
 * end once every slot is idle and no pick is busy.
 */
#include "converter/core/EncoderPool.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>

#include "converter/core/Languages.h"
#include "converter/core/Profiles.h"
#include "converter/core/RunTexts.h"
#include "converter/core/ScriptWriter.h"
#include "converter/core/TaskList.h"

namespace zentor {

namespace {

// A copy of a child record for the picker thread (the scripts read its
// kind fields, input and settings).
std::shared_ptr<TMyRec> CopyRec(const TMyRec& r) {
  // Only the listed fields are taken; the settings become the copy's own TOutFileSet, built from
  // the list's one, so set-up on another thread works apart from the list node.
  auto c = std::make_shared<TMyRec>();
  c->Caption = r.Caption;
  c->ImageIndex = r.ImageIndex;
  c->Merged = r.Merged;
  c->MergedUseInCore = r.MergedUseInCore;
  c->Trimed = r.Trimed;
  c->Checked = r.Checked;
  c->InputFileName = r.InputFileName;
  c->InputFileNameList = r.InputFileNameList;
  if (r.OutFileSet) c->OutFileSet = std::make_unique<TOutFileSet>(*r.OutFileSet);
  return c;
}

}  // namespace

TEncoderPool::TEncoderPool(TTaskList* list, TEncoderFactory* factory, QObject* parent)
    : QObject(parent), list_(list), factory_(factory) {
  // The lambda holds the timer through a shared_ptr, so every copy of Clock keeps it alive. The +1
  // keeps the first tick above 0: 0 ms elapsed reads as 1.
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  Clock = [timer] { return timer->elapsed() + 1; };
}

TEncoderPool::~TEncoderPool() {
  // Setting the stop flag before joining lets running set-ups, which read it through
  // ctx_.StoppedAll, end early; joining first means no picker thread outlives slots_.
  stoppedAll_ = true;
  JoinPickers();
  for (Slot& s : slots_)
    if (s.Enc && s.Enc->Working() && !s.Enc->Terminated()) s.Enc->Stop(true);
  // A run cut off by closing leaves no scripts behind (encoders first, as
  // they hold the scripts open).
  slots_.clear();
  // converting_ is still true only when the posted end in CheckRunEnd has not run, so only a
  // cut-off run's temp files are deleted here.
  if (converting_) DeleteTempFile(settings_.TempFolder);
}

void TEncoderPool::SetUpScripts() {
  // Names stays null when there is no temp folder; it is set at the end, once the script context
  // is filled in.
  ctx_.Names = nullptr;
  if (settings_.TempFolder.isEmpty()) return;
  // Leftovers of an earlier run are removed before the script numbering restarts.
  DeleteTempFile(settings_.TempFolder);
  names_.ResetForRun();
  copies_ = std::make_unique<TSubtitleCopies>(settings_.TempFolder);
  int scripts = 0;
  // Counts the checked items that need a script; that count, at least 1, is passed to AVSMemoryMax
  // together with the machine's memory.
  for (TTaskNode* n : list_->AllNodes())
    if (n->Rec.Checked && IsAVSFile(n->Rec, settings_.HideOwnSubtitle)) ++scripts;
  TScriptContext& c = ctx_.Script;
  c.ProgramFolder = settings_.ProgramFolder;
  c.TempFolder = settings_.TempFolder;
  c.AVSMemoryMax = AVSMemoryMax(GetMemorySize(), std::max(1, scripts));
  // The lambda holds a raw pointer to copies_, which the pool owns until the next SetUpScripts
  // replaces it.
  TSubtitleCopies* copies = copies_.get();
  c.SetStyleFile = [copies](const TOutFileSet& o, int mode) { return copies->SetStyleFile(o, mode); };
  ctx_.Names = &names_;
}

void TEncoderPool::JoinPickers() {
  for (Slot& s : slots_)
    if (s.Picker.joinable()) s.Picker.join();
}

bool TEncoderPool::Start(const TPoolSettings& s) {
  // A second run, zero slots or no factory is refused before any state changes.
  if (converting_ || s.Slots < 1 || !factory_) return false;
  // Pickers of the last run are joined before slots_ is cleared, because destroying a joinable
  // std::thread calls std::terminate.
  JoinPickers();
  settings_ = s;
  // The codec's thread count comes from splitting the cores among the slots and overrides the
  // caller's Options.CPUThreadsCount.
  codecThreads_ = CodecThreadShare(s.Cores, s.Slots);
  // The context is rebuilt each run, so Script and Names are filled in again by SetUpScripts.
  ctx_ = TSetupContext();
  ctx_.Options = s.Options;
  ctx_.Options.CPUThreadsCount = codecThreads_;
  ctx_.HideOwnSubtitle = s.HideOwnSubtitle;
  ctx_.StoppedAll = &stoppedAll_;
  SetUpScripts();
  // ReSetBakupTaskInex: every item may be taken once in this run.
  for (TTaskNode* n : list_->AllNodes()) {
    // Merge parts keep their state; every other node gets BakupTaskInex -1 and Converted false, so
    // NextItem may take it again.
    if (n->Parent && n->Rec.Merged) continue;
    n->Rec.BakupTaskInex = -1;
    n->Rec.Converted = false;
  }
  errorLines_.clear();
  finished_ = failures_ = 0;
  stoppedAll_ = false;
  paused_ = false;
  ending_ = false;
  busy_ = false;
  waiting_.clear();
  converting_ = true;
  // While the list's Converting flag is set, CheckCanMerge refuses to merge.
  list_->Converting = true;
  slots_.clear();
  slots_.resize(size_t(s.Slots));
  // All encoders are made before any pick starts; a slot whose factory call gave nothing goes idle
  // at once.
  for (int i = 0; i < s.Slots; ++i) MakeEncoder(i);
  for (int i = 0; i < s.Slots; ++i) {
    if (slots_[size_t(i)].Enc) RequestPick(i);
    else GoIdle(i);
  }
  emit list_->StateChanged();
  return true;
}

void TEncoderPool::MakeEncoder(int slot) {
  Slot& s = slots_[size_t(slot)];
  TPoolEncoderSettings es;
  es.Slot = slot;
  es.Preview = settings_.Preview;
  es.Priority = settings_.Priority;
  es.ProgressInterval = settings_.ProgressInterval;
  es.CodecThreads = codecThreads_;
  // The factory may return null; such a slot gets no callbacks and RequestPick sends it to idle.
  s.Enc = factory_->Create(es);
  s.Node = nullptr;
  if (!s.Enc) return;
  // The callbacks capture the slot index and look the slot up on each call, rather than holding a
  // reference into slots_.
  s.Enc->OnProgress = [this, slot](const nv::TProgressInfo& p) { OnProgress(slot, p); };
  s.Enc->OnTerminate = [this, slot](const nv::TTerminateInfo& t) { OnTerminate(slot, t); };
}

TPoolEncoder* TEncoderPool::Encoder(int slot) const {
  // An index out of range gives nullptr here and -2 (the idle tag) from SlotTag.
  return slot >= 0 && slot < SlotCount() ? slots_[size_t(slot)].Enc.get() : nullptr;
}

int TEncoderPool::SlotTag(int slot) const {
  return slot >= 0 && slot < SlotCount() ? slots_[size_t(slot)].Tag : -2;
}

void TEncoderPool::RequestPick(int slot) {
  Slot& s = slots_[size_t(slot)];
  // After StopAll, or with no encoder, the slot goes idle instead of joining the queue.
  if (stoppedAll_ || !s.Enc) {
    GoIdle(slot);
    return;
  }
  // Slots wait in arrival order; PumpPicks starts this one only if no other pick is busy.
  waiting_.push_back(slot);
  PumpPicks();
}

TTaskNode* TEncoderPool::NextItem() const {
  for (TTaskNode* n : list_->AllNodes()) {
    const TMyRec& r = n->Rec;
    // The first matching node in list order is taken: a checked checkbox item that is not a merge
    // part, not taken this run, not stopped by the user and taken at most twice before.
    if (r.CheckType != TCheckType::CheckBox || !r.Checked) continue;
    if (n->Parent && r.Merged) continue;  // merge parts go with their item
    if (r.Converted || r.UseStoped || r.RetryTimes > 2) continue;
    return n;
  }
  return nullptr;
}

void TEncoderPool::PumpPicks() {
  // Each call starts at most one pick; slots that must go idle, or that find no item, are handled
  // in the loop so the following waiting slots get their turn.
  while (!busy_ && !waiting_.empty()) {
    const int slot = waiting_.front();
    waiting_.pop_front();
    Slot& s = slots_[size_t(slot)];
    if (stoppedAll_ || !s.Enc) {
      GoIdle(slot);
      continue;
    }
    busy_ = true;
    // Tag 1 marks the slot as picking while NextItem searches; it becomes 0 once an item is found.
    s.Tag = 1;
    TTaskNode* n = NextItem();
    if (!n) {
      busy_ = false;
      GoIdle(slot);
      continue;
    }
    TMyRec& r = n->Rec;
    s.Tag = 0;
    // The item is marked taken at once, so the next pick skips it even before its set-up returns.
    // Progress -2 is one of the marks that ReSetTaskNode turns back to -1 at the end of the run.
    r.Converted = true;
    r.UseStoped = false;
    r.RetryTimes += 1;
    r.CurSecond = 0;
    r.TimeBegin = 0;
    r.Progress = -2;
    s.Node = n;
    list_->NodeChanged(n);
    // The picker works on a copy; the list stays with the GUI thread.
    auto item = std::make_shared<TSetupItem>(TSetupItem::From(r));
    for (const auto& c : n->Children) item->Children.push_back(CopyRec(c->Rec));
    TPoolEncoder* enc = s.Enc.get();
    // The context is copied into the work, so a later Start cannot change it while a set-up runs.
    const TSetupContext ctx = ctx_;
    auto work = [this, slot, enc, item, ctx] {
      auto result = std::make_shared<TSetupResult>();
      // An exception becomes one error on the item's file, so SetupDone still runs and clears
      // busy_.
      try {
        *result = SetUpTask(*enc, *item, ctx);
      } catch (const std::exception& e) {
        result->Errors.push_back({item->Set.FileName, QString::fromLocal8Bit(e.what()), {}});
      }
      // Posted: the GUI thread takes the result after this call has returned.
      QMetaObject::invokeMethod(
          this, [this, slot, item, result] { SetupDone(slot, *item, *result); }, Qt::QueuedConnection);
    };
    // The slot's last picker is joined before a new thread is assigned; assigning to a joinable
    // std::thread would terminate.
    if (s.Picker.joinable()) s.Picker.join();
    if (settings_.SetupOnWorker) s.Picker = std::thread(work);
    else work();
    // Returns after starting one pick; the next one starts from SetupDone's call to PumpPicks.
    return;
  }
}

void TEncoderPool::AddError(const QString& file, const QString& message) {
  AddErrorLines(&errorLines_, file, message);
  // Every AddError counts as a failure; the no-output note in OnTerminate calls AddErrorLines
  // directly and is not counted.
  ++failures_;
}

void TEncoderPool::SetupDone(int slot, const TSetupItem& item, const TSetupResult& r) {
  Slot& s = slots_[size_t(slot)];
  // The picker has posted its result, so joining here frees the thread object for the slot's next
  // pick.
  if (s.Picker.joinable()) s.Picker.join();
  busy_ = false;
  TTaskNode* n = s.Node;
  if (n) {
    // Set-up may have changed the settings, including the output name, so they are written back
    // into the list item.
    if (n->Rec.OutFileSet) *n->Rec.OutFileSet = item.Set;
    n->Rec.OutputFileName = item.Set.OutputFileName;
    // A negative FileType in the result means none was found, and the item keeps its own.
    if (r.FileType >= 0) n->Rec.FileType = uint8_t(r.FileType);
  }
  for (const TSetupError& e : r.Errors) {
    AddError(e.FileName, e.Message);
    if (!e.Detail.isEmpty()) emit MediaWords(e.Detail);
  }
  if (!r.Errors.empty()) emit ErrorListChanged();
  // With a task added and the run going, the task starts. With a task but a stop or no node, the
  // task is removed and the slot idles. With no task, the slot picks again.
  if (r.TaskIndex >= 0 && n && !stoppedAll_) {
    StartTask(slot, r.TaskIndex);
  } else if (r.TaskIndex >= 0) {
    s.Enc->RemoveTask(r.TaskIndex);
    GoIdle(slot);
  } else {
    // The item could not be set up: the slot goes on with the next one.
    s.Node = nullptr;
    s.Tag = 0;
    RequestPick(slot);
  }
  // busy_ was cleared above, so the next waiting slot's pick can begin now.
  PumpPicks();
}

void TEncoderPool::StartTask(int slot, int taskIndex) {
  Slot& s = slots_[size_t(slot)];
  TMyRec& r = s.Node->Rec;
  // The tag becomes the item's TaskID, which StopTask matches; BakupTaskInex keeps it for
  // GetTaskNode lookups with backup set.
  s.Tag = r.TaskID;
  r.TaskIndex = taskIndex;
  r.BakupTaskInex = s.Tag;
  const QFileInfo out(r.OutputFileName);
  // Whether the output existed, and its modified time, let OnTerminate delete only a file that
  // this task made or changed.
  s.OutputExisted = out.exists();
  s.OutputStamp = s.OutputExisted ? out.lastModified().toMSecsSinceEpoch() : 0;
  if (BeforeStart) BeforeStart(*s.Enc, taskIndex);
  // On a failed start the error text is the media error's meaning, or a generic text when it has
  // none. The item's TaskIndex returns to -1 and Recycle gives the slot a fresh encoder.
  if (!s.Enc->Start()) {
    const QString why = MediaErrorText(s.Enc->LastErrCode());
    AddError(r.InputFileName.isEmpty() ? r.Caption : r.InputFileName,
             "Cannot convert, error: " + (why.isEmpty() ? lang::Messages_ConversionCannotStart : why));
    if (!s.Enc->LastErrMsg().isEmpty()) emit MediaWords(s.Enc->LastErrMsg());
    r.TaskIndex = -1;
    emit ErrorListChanged();
    Recycle(slot);
    return;
  }
  // An encoder that starts while the run is paused is paused at once, so late starters follow
  // PauseAll.
  if (paused_) s.Enc->Pause();
  r.Progress = 0;
  list_->NodeChanged(s.Node);
  emit TaskStarted(slot);
}

TTaskNode* TEncoderPool::GetTaskNode(int index, bool backup) const {
  for (TTaskNode* n : list_->AllNodes())
    if ((backup ? n->Rec.BakupTaskInex : n->Rec.TaskID) == index) return n;
  return nullptr;
}

void TEncoderPool::OnProgress(int slot, const nv::TProgressInfo& p) {
  // Events before the total duration is known are dropped, which also avoids dividing by zero.
  if (p.TotalDuration <= 0) return;
  Slot& s = slots_[size_t(slot)];
  TTaskNode* n = s.Node;
  // Events for a slot with no item, or an item whose task index is negative, change nothing.
  if (!n || n->Rec.TaskIndex < 0) return;
  TMyRec& r = n->Rec;
  // The percentage is kept between 0 and 100: 45 s of 90 s gives 50.
  const double q = double(p.CurrentDuration) * 100.0 / double(p.TotalDuration);
  r.Progress = q >= 100 ? 100 : std::max(0.0, q);
  StepElapsed(Clock(), &r.TimeBegin, &r.CurSecond);
  r.elespTime = GetElapsedRemainingText(p.TotalDuration, p.CurrentDuration, r.CurSecond / 1000);
  // The byte count is shown in MB with two decimals: 5,242,880 bytes gives "5.00MB".
  r.OutputSize = QString::asprintf("%.2fMB", double(p.CurrentSize) / 1024.0 / 1024.0);
  list_->NodeChanged(n);
}

void TEncoderPool::OnTerminate(int slot, const nv::TTerminateInfo& t) {
  Slot& s = slots_[size_t(slot)];
  // A negative task index means the encoder itself ended; posting Recycle keeps the encoder from
  // being destroyed inside its own callback.
  if (t.TaskIndex < 0) {
    // The encoder has ended: the slot gets a fresh one once this event has returned.
    QMetaObject::invokeMethod(
        this, [this, slot] { Recycle(slot); }, Qt::QueuedConnection);
    return;
  }
  TTaskNode* n = s.Node;
  if (!n) return;
  TMyRec& r = n->Rec;
  // A clean finish is counted, set to 100 percent, and given a remaining time worked out as 1 of 1
  // done.
  if (t.Finished && !t.Exception) {
    ++finished_;
    r.Progress = 100;
    r.elespTime = GetElapsedRemainingText(1, 1, r.CurSecond / 1000);
  } else if (t.ErrorKind != nv::TErrorKind::Stopped) {
    // A failed task leaves no partial file; an output it never touched stays.
    const QFileInfo out(r.OutputFileName);
    // The output is removed only if it is a file that did not exist before the task or whose
    // modified time has changed since StartTask.
    if (out.isFile() && (!s.OutputExisted || out.lastModified().toMSecsSinceEpoch() != s.OutputStamp))
      QFile::remove(r.OutputFileName);
    // Why, in the language of the texts; the engine's words go to the log.
    const QString file = r.InputFileName.isEmpty() ? r.Caption : r.InputFileName;
    const QString why = MediaErrorText(t.ErrorCode);
    // The message is the media error's meaning first, then the exception message, then the generic
    // failure text.
    const QString msg = !why.isEmpty()             ? why
                        : t.ExceptionMsg.isEmpty() ? lang::Messages_ConversionFailed
                                                   : t.ExceptionMsg;
    if (!t.ExceptionMsg.isEmpty()) emit MediaWords(t.ExceptionMsg);
    AddError(file, "Cannot convert, error: " + msg);
    r.Progress = -1;
    emit ErrorListChanged();
    if (t.Exception) emit TaskException(file + ": " + msg);
  } else if (t.NothingWritten) {
    // Stopped before its first picture: no file was made, and the list says
    // so (a stop, not a failure); the item is ready to be converted again.
    AddErrorLines(&errorLines_, r.InputFileName.isEmpty() ? r.Caption : r.InputFileName,
                  lang::Messages_NothingMade);
    // Progress -1 puts the item back into the state it had before the run.
    r.Progress = -1;
    emit ErrorListChanged();
  }
  list_->NodeChanged(n);
}

void TEncoderPool::Recycle(int slot) {
  Slot& s = slots_[size_t(slot)];
  // The old encoder is destroyed before a new one is made; after StopAll the slot goes idle
  // instead.
  s.Enc.reset();
  s.Node = nullptr;
  if (stoppedAll_) {
    GoIdle(slot);
    return;
  }
  MakeEncoder(slot);
  RequestPick(slot);
}

void TEncoderPool::GoIdle(int slot) {
  Slot& s = slots_[size_t(slot)];
  s.Tag = -2;
  s.Idle = true;
  s.Node = nullptr;
  CheckRunEnd();
}

void TEncoderPool::CheckRunEnd() {
  // ending_ keeps the end from being posted twice.
  if (!converting_ || ending_) return;
  // A busy pick keeps the run alive even when every slot is marked idle.
  if (busy_) return;
  for (const Slot& s : slots_)
    if (!s.Idle) return;
  ending_ = true;
  // Posted, so that no caller sees the run end inside its own call.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The posted end joins the pickers, drops the encoders and deletes the temp folder before
        // clearing the converting flags, so RunEnded is emitted with nothing still running.
        JoinPickers();
        for (Slot& s : slots_) s.Enc.reset();
        DeleteTempFile(settings_.TempFolder);
        converting_ = false;
        list_->Converting = false;
        ReSetTaskNode();
        TRunSummary sum;
        sum.ErrorLines = errorLines_;
        sum.Finished = finished_;
        sum.Failures = failures_;
        sum.UserStoppedAll = stoppedAll_;
        emit list_->StateChanged();
        emit RunEnded(sum);
      },
      Qt::QueuedConnection);
}

void TEncoderPool::ReSetTaskNode() {
  for (TTaskNode* n : list_->AllNodes()) {
    TMyRec& r = n->Rec;
    // Items that got a task are checked again and their task index cleared. For every node, taken
    // marks from -2 to -4 go back to -1, and stop and retry state is reset.
    if (!(n->Parent && r.Merged)) {
      if (r.TaskIndex >= 0) {
        if (r.CheckType == TCheckType::CheckBox) r.Checked = true;
        if (r.Progress == 100) r.elespTime = GetElapsedRemainingText(1, 1, r.CurSecond / 1000);
      }
      r.TaskIndex = -1;
    }
    if (r.Progress <= -2 && r.Progress >= -4) r.Progress = -1;
    r.UseStoped = false;
    r.RetryTimes = 0;
    list_->NodeChanged(n);
  }
}

void TEncoderPool::PauseAll() {
  if (!converting_) return;
  // paused_ is remembered so that StartTask pauses encoders started later.
  paused_ = true;
  for (Slot& s : slots_)
    if (s.Enc && s.Enc->Working() && !s.Enc->Terminated()) s.Enc->Pause();
}

void TEncoderPool::ResumeAll() {
  paused_ = false;
  // Every existing encoder is resumed, whatever its state.
  for (Slot& s : slots_)
    if (s.Enc) s.Enc->Resume();
}

void TEncoderPool::StopAll() {
  if (!converting_) return;
  // Raising the stop flag first means RequestPick, PumpPicks, Recycle and running set-ups take
  // nothing more.
  stoppedAll_ = true;
  // Every encoder hears the stop at once; then each is waited for.
  for (Slot& s : slots_)
    if (s.Enc && s.Enc->Working() && !s.Enc->Terminated()) s.Enc->Stop(false);
  for (Slot& s : slots_)
    if (s.Enc && s.Enc->Working() && !s.Enc->Terminated()) s.Enc->Stop(true);
  // Slots waiting for the busy flag take nothing more.
  while (!waiting_.empty()) {
    const int slot = waiting_.front();
    waiting_.pop_front();
    GoIdle(slot);
  }
}

bool TEncoderPool::StopItem(TTaskNode* n) {
  // Only an item with a running task can be stopped. UseStoped then makes NextItem skip it for the
  // rest of the run, and ReSetTaskNode clears it.
  if (!n || n->Rec.TaskIndex < 0) return false;
  if (!StopTask(n->Rec.TaskID)) return false;
  n->Rec.UseStoped = true;
  return true;
}

bool TEncoderPool::StopTask(int taskId) {
  if (!converting_) return false;
  for (Slot& s : slots_) {
    // The first working slot whose tag equals the TaskID is stopped and waited for.
    if (s.Tag == taskId && s.Enc && s.Enc->Working() && !s.Enc->Terminated()) {
      s.Enc->Stop(true);
      return true;
    }
  }
  return false;
}

}  // namespace zentor
