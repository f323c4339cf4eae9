#pragma once
// The run: a pool of N encoder slots converting the checked items of the
// task list. How data flows:
//   Start -> every slot asks for an item. Picks are serialised (the busy
//   flag): on the GUI thread the next waiting item is taken and copied, its
//   task is set up on a picker thread (the encoder opens the input there),
//   and the result comes back to the GUI thread, which writes it into the
//   item and starts the slot's encoder. Only then may the next pick begin.
//   Encoder events (GUI thread) update the item's progress, elapsed and
//   remaining time and size. When an encoder has ended, its slot gets a
//   fresh encoder and asks again; a slot that finds nothing becomes idle.
//   When every slot is idle the run ends (RunEnded, posted).
// Nothing here touches a widget; the list is changed on the GUI thread only.
#include <QObject>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "converter/core/PoolEncoder.h"
#include "converter/core/Subtitles.h"
#include "converter/core/TaskSetup.h"

namespace zentor {

class TTaskList;
struct TTaskNode;

struct TPoolSettings {
  int Slots = 1;  // ThreadCount
  int Cores = 1;  // shared by the slots' codecs
  bool Preview = false;
  nv::TThreadPriority Priority = nv::TThreadPriority::Normal;
  int ProgressInterval = 1000;  // ms
  TOptionContext Options;  // CPUThreadsCount becomes the slots' share of the cores
  bool HideOwnSubtitle = false;
  bool SetupOnWorker = true;  // false: the set-up runs on the GUI thread (tests)
  // The program's private temporary folder (ends with "/"): scripts and
  // subtitle copies of the run go there; empty: items needing one are listed.
  QString TempFolder, ProgramFolder;
};

struct TRunSummary {
  QStringList ErrorLines;  // two lines per failed item
  int Finished = 0;  // tasks that converted to their end
  int Failures = 0;  // items that could not be set up or whose task failed
  bool UserStoppedAll = false;
};

class TEncoderPool : public QObject {
  Q_OBJECT
 public:
  TEncoderPool(TTaskList* list, TEncoderFactory* factory, QObject* parent = nullptr);
  ~TEncoderPool() override;

  // StartConvertList: false when a run is in progress or there is no slot.
  bool Start(const TPoolSettings& s);
  bool Converting() const { return converting_; }
  bool UserStoppedAll() const { return stoppedAll_; }
  // A task is being set up or a slot waits to pick one.
  bool Picking() const { return busy_ || !waiting_.empty(); }

  void PauseAll();
  void ResumeAll();
  bool Paused() const { return paused_; }
  // Stops every working encoder; the run then ends without picking more.
  void StopAll();
  // Stops the task of one item (TaskIndex >= 0); false when none runs for it.
  bool StopItem(TTaskNode* n);
  bool StopTask(int taskId);

  // First node whose BakupTaskInex (backup) or TaskID equals index.
  TTaskNode* GetTaskNode(int index, bool backup) const;
  int SlotCount() const { return int(slots_.size()); }
  TPoolEncoder* Encoder(int slot) const;
  int SlotTag(int slot) const;
  int CodecThreads() const { return codecThreads_; }
  const QStringList& ErrorLines() const { return errorLines_; }

  // Millisecond ticks of the elapsed-time count (monotonic, never 0).
  std::function<int64_t()> Clock;
  // GUI thread, just before a slot's encoder starts task `taskIndex`: the
  // run window hands the task its preview page here.
  std::function<void(TPoolEncoder&, int taskIndex)> BeforeStart;

 signals:
  void TaskStarted(int slot);
  void ErrorListChanged();
  // A task ended with an exception (its message, in the language of the
  // texts); it is in the error list too.
  void TaskException(const QString& message);
  // The engine's own words on a failure, for the log.
  void MediaWords(const QString& line);
  void RunEnded(const zentor::TRunSummary& summary);

 private:
  struct Slot {
    std::unique_ptr<TPoolEncoder> Enc;
    int Tag = -2;  // 1 picking, 0 item taken, the item's TaskID once added, -2 idle
    TTaskNode* Node = nullptr;
    bool Idle = false;
    std::thread Picker;
    bool OutputExisted = false;  // the item's output file was there before the task
    qint64 OutputStamp = 0;
  };
  void MakeEncoder(int slot);
  void RequestPick(int slot);
  void PumpPicks();
  TTaskNode* NextItem() const;
  void SetupDone(int slot, const TSetupItem& item, const TSetupResult& r);
  void StartTask(int slot, int taskIndex);
  void OnProgress(int slot, const nv::TProgressInfo& p);
  void OnTerminate(int slot, const nv::TTerminateInfo& t);
  void Recycle(int slot);
  void GoIdle(int slot);
  void CheckRunEnd();
  void ReSetTaskNode();
  void AddError(const QString& file, const QString& message);
  void JoinPickers();
  void SetUpScripts();  // the script context and numbering of a new run

  TTaskList* list_;
  TEncoderFactory* factory_;
  TPoolSettings settings_;
  TSetupContext ctx_;
  TScriptNames names_;  // shared by the pickers; locks itself
  std::unique_ptr<TSubtitleCopies> copies_;  // the run's subtitle copies; locks itself
  std::vector<Slot> slots_;
  std::deque<int> waiting_;  // slots waiting for the busy flag, in order
  bool busy_ = false;  // PickerBusy: a pick is being set up
  bool converting_ = false;
  bool ending_ = false;
  bool paused_ = false;
  // Written on the GUI thread, read by picker threads between steps.
  std::atomic<bool> stoppedAll_{false};
  int codecThreads_ = 1;
  QStringList errorLines_;
  int finished_ = 0, failures_ = 0;
};

}  // namespace zentor
