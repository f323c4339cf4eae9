/*
 * Tasks, their inputs and their outputs go into three vectors indexed by task number, and no media
 * is opened. Events are queued on a QObject the encoder owns and reach OnProgress and OnTerminate
 * only when posted events are processed, for example by Drain. Each encoder removes itself from
 * the factory's live list when destroyed, and the factory can find a running encoder by its first
 * input. AddProbedItem adds a list item with probed values and applies its profile, with no file
 * behind it.
 */
#pragma once
// A pool encoder for tests: no media, every event sent by the test itself
// (progress, finish, failure), delivered like the engine's, posted to the
// GUI thread. The factory keeps every live encoder so tests can drive them.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <ostream>
#include <vector>

#include "converter/core/PoolEncoder.h"
#include "converter/core/TaskList.h"

extern "C" {
#include <libavutil/error.h>
}

// gtest shows QString values as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zentortest {

class FakeFactory;

class FakeEncoder : public zentor::TPoolEncoder {
 public:
  FakeEncoder(FakeFactory* f, const zentor::TPoolEncoderSettings& s) : factory(f), settings(s) {}
  ~FakeEncoder() override;

  int AddTask(const QString& fileName, const nv::TInputOptions& io) override;
  // An input gets an index within its task; index 0 is the file AddTask received, so the first
  // input added here gets 1.
  int AddInput(int task, const QString& fileName, const nv::TInputOptions&) override {
    if (task < 0 || task >= int(tasks.size())) return -1;
    inputs[size_t(task)] << fileName;
    return int(inputs[size_t(task)].size()) - 1;
  }
  int SetOutput(int task, const QString& fileName, const nv::TOutputOptions& oo) override;
  // Only the index is recorded, and the vectors keep their entries, so Task() still returns a
  // removed task. TaskCount subtracts the removed set, and a task removed twice counts once.
  void RemoveTask(int task) override {
    if (task >= 0 && task < int(tasks.size())) removed << task;
  }
  int TaskCount() const override { return int(tasks.size()) - int(removed.size()); }
  nv::TFFmpeg* Task(int task) override {
    return task >= 0 && task < int(tasks.size()) ? &tasks[size_t(task)] : nullptr;
  }
  QString InputFormatName(int) const override { return "matroska"; }
  QString LastErrMsg() const override { return error; }
  int LastErrCode() const override { return errorCode; }
  // Start fails when every task has been removed or none was added.
  bool Start() override {
    if (TaskCount() == 0) return false;
    working = true;
    return true;
  }
  void Pause() override { paused = true; }
  void Resume() override { paused = false; }
  // A second Stop, or a Stop after Finish or Fail, sends nothing. Otherwise the stop is counted
  // and the task ends as Stopped, with NothingWritten taken from stopsBeforeFirstPicture.
  void Stop(bool) override {
    if (!working || terminated) return;
    ++stops;
    End(nv::TErrorKind::Stopped, {}, 0, stopsBeforeFirstPicture);
  }
  bool Working() const override { return working; }
  bool Terminated() const override { return terminated; }

  // Test side.
  void Progress(int64_t current, int64_t total, int64_t bytes = 0) {
    nv::TProgressInfo p;
    p.CurrentDuration = current;
    p.TotalDuration = total;
    p.CurrentSize = bytes;
    // The progress record is captured by value, so the queued call does not depend on this frame.
    Post([this, p] {
      if (OnProgress) OnProgress(p);
    });
  }
  void Finish() { End(nv::TErrorKind::None, {}); }
  // A failure in the engine's words, with its media error code.
  void Fail(const QString& msg, int code = AVERROR_INVALIDDATA) { End(nv::TErrorKind::BadInput, msg, code); }

  FakeFactory* factory;
  zentor::TPoolEncoderSettings settings;
  std::vector<nv::TFFmpeg> tasks;
  std::vector<QStringList> inputs;
  std::vector<nv::TOutputOptions> outputs;
  QSet<int> removed;
  QString error;
  int errorCode = 0;
  bool working = false, terminated = false, paused = false;
  bool stopsBeforeFirstPicture = false;  // a stop ends the task with nothing written
  int stops = 0;

 private:
  // terminated is set at once, so Running() drops the encoder before any event is delivered. Two
  // terminate events then go out in order: one for task 0, then a copy with TaskIndex -1.
  // Exception is set only when a message is given, so Finish and Stop report none.
  void End(nv::TErrorKind kind, const QString& msg, int code = 0, bool nothing = false) {
    terminated = true;
    nv::TTerminateInfo t;
    t.TaskIndex = 0;
    t.Finished = kind == nv::TErrorKind::None;
    t.Exception = !msg.isEmpty();
    t.ExceptionMsg = msg;
    t.ErrorKind = kind;
    t.ErrorCode = code;
    t.NothingWritten = nothing;
    nv::TTerminateInfo last = t;
    last.TaskIndex = -1;
    Post([this, t, last] {
      if (OnTerminate) OnTerminate(t);
      if (OnTerminate) OnTerminate(last);
    });
  }
  template <class F>
  void Post(F f) {
    // The queued call runs on a later pass of the event loop in ctx's thread, never inside the
    // test call that posted it.
    QMetaObject::invokeMethod(&ctx, f, Qt::QueuedConnection);
  }
  QObject ctx;  // pending events go with the encoder
};

class FakeFactory : public zentor::TEncoderFactory {
 public:
  // Each call counts and registers the new encoder; the caller owns it, and the factory keeps only
  // a raw pointer.
  std::unique_ptr<zentor::TPoolEncoder> Create(const zentor::TPoolEncoderSettings& s) override {
    ++created;
    auto e = std::make_unique<FakeEncoder>(this, s);
    live.push_back(e.get());
    return e;
  }
  // Live encoders that are converting, oldest first.
  std::vector<FakeEncoder*> Running() const {
    std::vector<FakeEncoder*> r;
    for (FakeEncoder* e : live)
      if (e->working && !e->terminated) r.push_back(e);
    return r;
  }
  // Matches the first input of the first task, which is the file given to the first AddTask, and
  // returns the oldest running match or null.
  FakeEncoder* RunningOn(const QString& input) const {
    for (FakeEncoder* e : Running())
      if (!e->inputs.empty() && e->inputs[0].value(0) == input) return e;
    return nullptr;
  }
  QSet<QString> badInputs;  // AddTask refuses these
  std::vector<FakeEncoder*> live;
  int created = 0;
};

// Removing itself here keeps live from holding a destroyed encoder once the caller frees it.
inline FakeEncoder::~FakeEncoder() {
  auto& v = factory->live;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// A file listed in badInputs fails: the message and media error code are stored for LastErrMsg and
// LastErrCode, and -1 is returned with no task added. Otherwise the three vectors grow together,
// so a task index is valid in all of them.
inline int FakeEncoder::AddTask(const QString& fileName, const nv::TInputOptions&) {
  if (factory->badInputs.contains(fileName)) {
    error = "Cannot open " + fileName + ": Invalid data found when processing input";
    errorCode = AVERROR_INVALIDDATA;
    return -1;
  }
  tasks.emplace_back();
  inputs.push_back({fileName});
  outputs.emplace_back();
  return int(tasks.size()) - 1;
}

inline int FakeEncoder::SetOutput(int task, const QString& fileName, const nv::TOutputOptions& oo) {
  if (task < 0 || task >= int(tasks.size())) return -1;
  // The file name given here replaces the one in the copied options.
  outputs[size_t(task)] = oo;
  outputs[size_t(task)].FileName = fileName;
  return 0;
}

// Adds an item as the probe makes it of a 10-second 640x480 25 fps stereo
// "/in/<name>.avi", without a file behind it, and applies its profile.
inline zentor::TTaskNode* AddProbedItem(zentor::TTaskList& list, const QString& name,
                                        const QString& profile) {
  zentor::TMyRec r;
  r.ImageIndex = zentor::nkFile;
  r.InputFileName = "/in/" + name + ".avi";
  r.Caption = name;
  // 10000000 µs is the 10 seconds, set both as the input length and as the item's length.
  r.InputLength = r.Length = 10000000;
  r.OutFileSet = std::make_unique<zentor::TOutFileSet>();
  zentor::TOutFileSet& o = *r.OutFileSet;
  o.FileName = r.InputFileName;
  o.ProfileStr = profile;
  o.IFP_VideoWidth = 640;
  o.IFP_VideoHeight = 480;
  o.IFP_VideoFrameRate = 25;
  o.IFP_VideoBitRate = 5000000;
  o.IFP_AudioBitRate = 256000;
  o.IFP_InputChannels = 2;
  o.IFP_FirstVideoStreamIndex = 0;
  o.IFP_FirstAudioStreamIndex = 1;
  o.OutputFileName = list.OutputFolder + name;
  // r is moved into the list, so the profile is applied to the node the list now holds.
  zentor::TTaskNode* n = list.AddNode(std::move(r));
  list.ApplyProfile(n);
  return n;
}

// Delivers every posted event, including those posted while delivering.
inline void Drain() {
  // Each pass delivers what is queued; repeating it 20 times also delivers events that handlers
  // post in turn, up to a chain of that length.
  for (int i = 0; i < 20; ++i) QCoreApplication::sendPostedEvents();
}

}  // namespace zentortest
