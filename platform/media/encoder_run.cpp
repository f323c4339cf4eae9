// The worker: the run loop of one task and the run of all tasks.
#include "platform/media/encoder_engine.h"

#include <QFile>
#include <QFileInfo>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <mutex>
#include <thread>

namespace nv {

EncRun::~EncRun() {
  outs.clear();
  av_packet_free(&pkt);
  av_packet_free(&outPkt);
  av_frame_free(&frame);
  av_frame_free(&filt);
  if (oc) {
    if (!(oc->oformat->flags & AVFMT_NOFILE)) avio_closep(&oc->pb);
    avformat_free_context(oc);
  }
  if (previewer) previewer->Destroy();
}

void EncRun::WaitWhilePaused() {
  std::unique_lock<std::mutex> l(E->FMutex);
  E->FCond.wait(l, [&] { return !E->FPaused.load() || E->FStop.load(); });
}

int64_t EncRun::TotalDuration() const {
  if (T.out.duration > 0) return T.out.duration;
  int64_t skip = std::max<int64_t>(0, T.out.start);
  int64_t total = 0;
  for (size_t i = 0; i < T.inputs.size(); ++i) {
    const EncInput& in = *T.inputs[i];
    if (!in.fmt || in.fmt->duration == AV_NOPTS_VALUE) continue;
    int64_t d = in.fmt->duration - std::max<int64_t>(0, in.opt.start);
    if (in.opt.duration > 0) d = std::min(d, in.opt.duration);
    total = T.oo.Join ? total + d : std::max(total, d);
  }
  return std::max<int64_t>(0, total - skip);
}

void EncRun::Progress(bool force) {
  int64_t now = NowMs();
  if (!force && now - lastProgress < std::max(E->FRun.ProgressInterval, 1)) return;
  lastProgress = now;
  TProgressInfo p;
  p.TaskIndex = index;
  p.FileIndex = T.oo.Join ? curInput : 0;
  int64_t cur = 0;
  for (auto& os : outs) {
    if (os->plan.video) p.FrameNumber = int(os->outFrames);
    int64_t us = os->plan.video ? av_rescale_q(os->outFrames, av_inv_q(os->fps), AV_TIME_BASE_Q)
                                : av_rescale(os->outFrames, AV_TIME_BASE, std::max(os->outRate, 1));
    cur = std::max(cur, us);
  }
  p.CurrentDuration = cur;
  p.TotalDuration = TotalDuration();
  p.CurrentSize = finalSize >= 0 ? finalSize : oc && oc->pb ? avio_tell(oc->pb) : 0;
  double secs = (now - wallStart) / 1000.0;
  p.FPS = secs > 0 ? int(p.FrameNumber / secs + 0.5) : 0;
  p.Quality = quality;
  p.BitRate = cur > 0 ? p.CurrentSize * 8.0 / (cur / 1e6) / 1000.0 : 0;
  E->PostProgress(p);
}

void EncRun::Loop() {
  while (!Stopped()) {
    WaitWhilePaused();
    if (Stopped()) break;
    OutStream* pick = nullptr;
    for (auto& os : outs)
      if (!os->done && !os->inputEnded && (!pick || os->lastUs < pick->lastUs)) pick = os.get();
    if (!pick) {
      if (T.oo.Join && NextJoinInput()) continue;
      break;
    }
    EncInput& in = *T.inputs[pick->input];
    bool more;
    if (in.fia) {
      more = ReadFrameInput(*pick);
      if (Stopped()) break;
      if (!more) pick->inputEnded = true;
    } else if (in.wia) {
      bool idle = false;
      more = ReadWaveInput(*pick, idle);
      if (!more) pick->inputEnded = true;
      if (idle) {
        // Nothing yet: let the other streams go first, or wait a moment.
        bool others = false;
        for (auto& os : outs)
          if (os.get() != pick && !os->done && !os->inputEnded) others = true;
        if (others) pick->lastUs += 1000;
        else std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    } else {
      more = ReadFile(pick->input);
      if (!more) EndOfInput(pick->input);
    }
    Progress(false);
  }
}

void EncRun::Finish(bool stopped) {
  // After a stop the pictures an encoder still holds (tens of them, looking
  // ahead) are encoded for a moment only, not for seconds: the file ends
  // with what was written by then.
  if (stopped) drainUntil = NowMs() + kStopDrainMs;
  for (auto& os : outs) {
    if (!stopped) {
      FlushGraph(*os);
      if (os->plan.video) FinishVideoSync(*os);
    }
    if (!os->done) Encode(*os, nullptr);
  }
  // A file without a single picture (without pictures, a single sound) is
  // no result: an empty or encrypted source, a filter that let nothing
  // through, a stop before the first picture was made. Its output goes
  // (the hidden file with the run); a finished task fails.
  bool pictures = false;
  int64_t written[2] = {0, 0};  // packets of sound, of pictures
  for (auto& os : outs) {
    pictures = pictures || os->plan.video;
    written[os->plan.video] += os->packets;
  }
  if (written[pictures] == 0) {
    nothingWritten = true;
    if (stopped) return;
    Fail(TErrorKind::BadInput,
         Q(T.outFile) + (pictures ? ": nothing to write: the input gave no picture that could be decoded"
                                  : ": nothing to write: the input gave no sound that could be decoded"),
         AVERROR_INVALIDDATA);
  }
  Check(av_write_trailer(oc), TErrorKind::OutputFailure, Q(T.outFile) + ": cannot finish the file");
  if (!(oc->oformat->flags & AVFMT_NOFILE))
    Check(avio_closep(&oc->pb), TErrorKind::OutputFailure, Q(T.outFile) + ": cannot finish the file");
  QString err;
  int code = 0;
  if (!part.Commit(T.outFile, err, code)) Fail(TErrorKind::OutputFailure, Q(T.outFile) + ": " + err, code);
  // The size the file has: some muxers end at their header, which they went
  // back to fill in.
  const QFileInfo result(Q(T.outFile));
  if (result.isFile()) finalSize = result.size();
  Progress(true);
}

void EncRun::CloseAdapters() {
  for (auto& in : T.inputs)
    if (in->wia && in->wia->OnReadClose) in->wia->OnReadClose(in->wia);
}

// ---------------------------------------------------------------- all tasks

void TFFEncoder::RunAll() {
  int nice = 0;
  switch (FRun.Priority) {
    case TThreadPriority::Idle: nice = 19; break;
    case TThreadPriority::Lowest: nice = 10; break;
    case TThreadPriority::Lower: nice = 5; break;
    default: break;  // raising above the process is not ours to do
  }
  if (nice) setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), nice);
  bool allFinished = true;  // the end of all tasks reports a failed one as not finished
  TErrorKind firstFailure = TErrorKind::None;
  int firstCode = 0;
  int kept = 0;  // tasks whose output was kept
  for (int i = 0; i < int(FTasks.size()) && !FStop; ++i) {
    if (!FTasks[i]) continue;
    EncTask& t = *FTasks[i];
    TTerminateInfo ti;
    ti.TaskIndex = i;
    if (!t.hasOutput) {
      ti.Exception = true;
      ti.ExceptionMsg = QString("Task %1 has no output").arg(i);
      ti.ErrorKind = TErrorKind::BadOptions;
      ti.ErrorCode = AVERROR(EINVAL);
      SetError(ti.ExceptionMsg, ti.ErrorCode);
      allFinished = false;
      if (firstFailure == TErrorKind::None) {
        firstFailure = ti.ErrorKind;
        firstCode = ti.ErrorCode;
      }
      PostTerminate(ti);
      continue;
    }
    bool created = false, wroteFinalName = false;
    {
      EncRun run(this, t, i);
      try {
        run.Setup();
        created = true;
        run.Loop();
        const bool stopped = FStop.load();
        run.Finish(stopped);
        ti.Finished = !stopped;
        if (stopped) ti.ErrorKind = TErrorKind::Stopped;
      } catch (const EncError& f) {
        ti.Exception = true;
        ti.ExceptionMsg = f.msg;
        ti.ErrorKind = f.kind;
        ti.ErrorCode = f.code;
        created = created || run.headerWritten || (run.oc && run.oc->pb);
      } catch (const std::exception& ex) {
        ti.Exception = true;
        ti.ExceptionMsg = QString("Unexpected failure: %1").arg(ex.what());
        ti.ErrorKind = TErrorKind::EncoderFailure;
        ti.ErrorCode = AVERROR_UNKNOWN;
        created = true;
      }
      run.CloseAdapters();
      wroteFinalName = run.wroteFinalName;
      ti.NothingWritten = run.nothingWritten;
    }
    if (!ti.Exception && !ti.NothingWritten) ++kept;
    if (ti.Exception) SetError(ti.ExceptionMsg, ti.ErrorCode);
    if (ti.Exception || ti.NothingWritten) {
      // A broken output is no use to anyone; never leave it looking like a result.
      // (A hidden file went with the run; a file under the final name was
      // written only when it is no plain file, or its folder was closed to us.)
      // Only a plain file goes: a device or pipe named as the output is not ours.
      QString out = QString::fromStdString(t.outFile);
      if (created && wroteFinalName && QFileInfo(out).isFile()) QFile::remove(out);
    }
    allFinished = allFinished && ti.Finished;
    if (ti.Exception && firstFailure == TErrorKind::None) {
      firstFailure = ti.ErrorKind;
      firstCode = ti.ErrorCode;
    }
    PostTerminate(ti);
  }
  FTerminated = true;
  TTerminateInfo all;
  all.TaskIndex = -1;
  all.Finished = allFinished && !FStop.load();
  all.ErrorKind = FStop.load() ? TErrorKind::Stopped : firstFailure;
  all.ErrorCode = FStop.load() ? 0 : firstCode;
  all.NothingWritten = kept == 0;
  PostTerminate(all);
}

}  // namespace nv
