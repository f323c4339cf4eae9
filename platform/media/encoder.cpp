/*
 * Implements the encoder's task API: AddTask and AddInput open inputs into an EncTask, SetOutput
 * checks an output against them, and Start runs every task on one worker thread executing RunAll.
 * Changes to the list are refused while a run is active, meaning FWorking is set and FTerminated
 * is not. A failure returns a negative value and leaves its message and AVERROR code under FMutex.
 * Start copies the settings and hooks into FRun for the worker. Pause, Resume and Stop reach the
 * worker through atomics and FCond, and its reports are queued to this object's thread.
 */
#include "platform/media/encoder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/media/encoder_engine.h"

namespace nv {

// ---------------------------------------------------------------- component

TFFEncoder::TFFEncoder(QObject* parent) : QObject(parent) {
  // Queued reports run on this object's thread, so an encoder made without a parent on another
  // thread is moved to the application thread, where OnProgress and OnTerminate must run.
  if (QCoreApplication::instance() && !parent && thread() != QCoreApplication::instance()->thread())
    moveToThread(QCoreApplication::instance()->thread());
}

TFFEncoder::~TFFEncoder() {
  // The worker reads FTasks, so it is stopped and joined before the tasks are destroyed.
  Stop(true);
  FTasks.clear();
}

// Both setters are static: one factory and one reader serve every encoder.
void TFFEncoder::SetPreviewerFactory(TPreviewerFactory factory) { Factory() = std::move(factory); }
void TFFEncoder::SetScriptReader(TScriptReader reader) { ScriptReader() = std::move(reader); }

void TFFEncoder::SetError(const QString& msg, int code) {
  std::lock_guard<std::mutex> l(FMutex);
  FLastErrMsg = msg;
  FLastErrCode = code;
}

QString TFFEncoder::LastErrMsg() const {
  std::lock_guard<std::mutex> l(FMutex);
  return FLastErrMsg;
}

int TFFEncoder::LastErrCode() const {
  std::lock_guard<std::mutex> l(FMutex);
  return FLastErrCode;
}

bool TFFEncoder::CheckTask(int task) {
  // An ended run counts as idle, so tasks can change after the worker finished even though
  // FWorking stays true until ClearTasks.
  if (FWorking && !FTerminated) {
    SetError("The encoder is working", AVERROR(EBUSY));
    return false;
  }
  // A slot emptied by RemoveTask counts as no task.
  if (task < 0 || task >= int(FTasks.size()) || !FTasks[task]) {
    SetError(QString("No task %1").arg(task), AVERROR(EINVAL));
    return false;
  }
  return true;
}

void TFFEncoder::ClearTasks() {
  Stop(true);
  FTasks.clear();
  FWorking = false;
  FTerminated = false;
}

int TFFEncoder::AddTask(const QString& fileName, const TInputOptions& io) {
  if (FWorking && !FTerminated) {
    SetError("The encoder is working", AVERROR(EBUSY));
    return -1;
  }
  QString err;
  int code = 0;
  auto in = OpenInput(fileName, io.Options, err, code);
  if (!in) {
    SetError(err, code);
    return -1;
  }
  auto t = std::make_unique<EncTask>();
  t->inputs.push_back(std::move(in));
  FTasks.push_back(std::move(t));
  // The index is the slot in FTasks. With tasks 0 to 2 and task 1 removed, the next task gets 3,
  // because the empty slot is kept.
  return int(FTasks.size()) - 1;
}

int TFFEncoder::AddInput(int task, const QString& fileName, const TInputOptions& io) {
  if (!CheckTask(task)) return -1;
  QString err;
  int code = 0;
  auto in = OpenInput(fileName, io.Options, err, code);
  if (!in) {
    SetError(err, code);
    return -1;
  }
  FTasks[task]->inputs.push_back(std::move(in));
  return int(FTasks[task]->inputs.size()) - 1;
}

int TFFEncoder::SetOutput(int task, const QString& fileName, const TOutputOptions& oo) {
  if (!CheckTask(task)) return -1;
  EncTask& t = *FTasks[task];
  ParsedOutput out;
  std::string e = ParseOutputOptions(oo.Options.toStdString(), out);
  if (!e.empty()) {
    SetError(Q(e), AVERROR(EINVAL));
    return -1;
  }
  std::string file = fileName.toStdString();
  if (file.empty()) {
    SetError("No output file name", AVERROR(EINVAL));
    return -1;
  }
  const AVOutputFormat* ofmt =
      av_guess_format(out.format.empty() ? nullptr : out.format.c_str(), file.c_str(), nullptr);
  if (!ofmt) {
    SetError(out.format.empty() ? "Unable to find a suitable output format for '" + fileName + "'"
                                : Q("Unknown output format: '" + out.format + "'"),
             AVERROR_MUXER_NOT_FOUND);
    return -1;
  }
  // Writing over an input would destroy it while it is read.
  QFileInfo target(fileName);
  // canonicalFilePath is empty for a missing file, so a new target is compared by its absolute
  // path instead.
  QString targetPath = target.exists() ? target.canonicalFilePath() : target.absoluteFilePath();
  for (const auto& in : t.inputs) {
    // Inputs without an opened format context have no file that could be overwritten.
    if (!in->fmt) continue;
    QFileInfo src(QString::fromStdString(in->name));
    if (src.exists() && src.canonicalFilePath() == targetPath) {
      SetError("The output file '" + fileName + "' is also an input of the task", AVERROR(EINVAL));
      return -1;
    }
  }
  // Everything is checked on a copy; the task changes only when all is well.
  EncTask probe;
  probe.out = out;
  probe.oo = oo;
  probe.ofmt = ofmt;
  probe.outFile = file;
  // PlanStreams reads the task's inputs. They are swapped in, not copied, and swapped back before
  // any return, so a failed check leaves the task's inputs in place.
  probe.inputs.swap(t.inputs);
  QString err;
  int code = 0;
  bool ok = PlanStreams(probe, err, code);
  // (What the filter or a codec refuses is a setting's value.)
  if (ok && out.hasVf && !out.vf.empty() && !CheckFilter(out.vf, err)) {
    ok = false;
    code = AVERROR(EINVAL);
  }
  // Each planned stream is checked against its own kind of options. The loop stops at the first
  // refusal, and err keeps its message.
  for (size_t i = 0; ok && i < probe.plan.size(); ++i) {
    if (CheckCodecOptions(probe.plan[i].codec, probe.plan[i].video ? out.videoOpts : out.audioOpts, err))
      continue;
    ok = false;
    code = AVERROR(EINVAL);
  }
  probe.inputs.swap(t.inputs);
  if (!ok) {
    SetError(err, code);
    return -1;
  }
  // The task changes only here, so a failed SetOutput leaves an earlier output setting untouched.
  t.out = out;
  t.oo = oo;
  t.ofmt = ofmt;
  t.outFile = file;
  t.plan = probe.plan;
  t.hasOutput = true;
  t.obj.FfileName = fileName;
  return 0;
}

void TFFEncoder::RemoveTask(int task) {
  if (FWorking && !FTerminated) return;
  // The slot is reset rather than erased so later tasks keep their indexes. Trailing empty slots
  // are then dropped.
  if (task >= 0 && task < int(FTasks.size())) FTasks[task].reset();
  while (!FTasks.empty() && !FTasks.back()) FTasks.pop_back();
}

int TFFEncoder::TaskCount() const { return int(FTasks.size()); }

TFFmpeg* TFFEncoder::Task(int task) {
  if (task < 0 || task >= int(FTasks.size()) || !FTasks[task]) return nullptr;
  return &FTasks[task]->obj;
}

QString TFFEncoder::InputFileInfo(int task, int input) const {
  if (task < 0 || task >= int(FTasks.size()) || !FTasks[task]) return QString();
  const EncTask& t = *FTasks[task];
  if (input < 0 || input >= int(t.inputs.size())) return QString();
  return t.inputs[input]->info;
}

QString TFFEncoder::InputFormatName(int task, int input) const {
  if (task < 0 || task >= int(FTasks.size()) || !FTasks[task]) return QString();
  const EncTask& t = *FTasks[task];
  if (input < 0 || input >= int(t.inputs.size())) return QString();
  return t.inputs[input]->formatName;
}

bool TFFEncoder::Start(int /*count*/) {
  if (FWorking && !FTerminated) return false;
  // A worker that ended on its own is still joinable, and assigning a new thread over it would
  // call std::terminate.
  if (FThread.joinable()) FThread.join();
  for (auto& t : FTasks) {
    if (!t) continue;
    // Preview targets are copied per task now, so the worker reads these copies rather than fields
    // the GUI may change during the run.
    t->previewPage = t->obj.FPagectrl;
    t->previewShow = t->obj.FTabSheetShowEvent;
    t->previewName = t->obj.FfileName;
  }
  FRun.Priority = ThreadPriority;
  FRun.ProgressInterval = ProgressInterval;
  FRun.Preview = Preview;
  FRun.PreviewInterval = PreviewInterval;
  FRun.CodecThreads = CodecThreads;
  FRun.VideoInputHook = OnVideoInputHook;
  FRun.VideoOutputHook = OnVideoOutputHook;
  FRun.AudioOutputHook = OnAudioOutputHook;
  FStop = false;
  FPaused = false;
  FTerminated = false;
  // FWorking is set before the thread starts, so task changes are refused from this point on.
  FWorking = true;
  FThread = std::thread([this] { RunAll(); });
  return true;
}

void TFFEncoder::Pause() {
  if (FWorking && !FTerminated) FPaused = true;
}

void TFFEncoder::Resume() {
  {
    std::lock_guard<std::mutex> l(FMutex);
    // FPaused is written under the lock of FCond, so a worker that checks it under that lock
    // cannot miss the notification that follows.
    FPaused = false;
  }
  FCond.notify_all();
}

bool TFFEncoder::Paused() const { return FPaused.load(); }

void TFFEncoder::Stop(bool wait) {
  {
    std::lock_guard<std::mutex> l(FMutex);
    FStop = true;
  }
  FCond.notify_all();
  // Stop can be called on the worker itself, for example from a hook. Joining its own thread would
  // throw, so only other threads wait.
  if (wait && FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

bool TFFEncoder::Working() const { return FWorking.load(); }
bool TFFEncoder::Terminated() const { return FTerminated.load(); }

void TFFEncoder::PostProgress(const TProgressInfo& p) {
  QMetaObject::invokeMethod(
      this,
      [this, p] {
        if (OnProgress) OnProgress(this, p);
      },
      Qt::QueuedConnection);
}

void TFFEncoder::PostTerminate(const TTerminateInfo& t) {
  QMetaObject::invokeMethod(
      this,
      [this, t] {
        if (OnTerminate) OnTerminate(this, t);
      },
      Qt::QueuedConnection);
}

}  // namespace nv
