// The input readers of a run: files through their decoders, the frame and wave
// input adapters, and the joining of inputs.
#include "platform/media/encoder_engine.h"

#include "platform/base/numbers.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

extern "C" {
#include <libavfilter/buffersrc.h>
}

namespace nv {

// Frame-input hand-off between the worker and the GUI thread. The GUI side
// holds its own reference, so a worker that gave up on a stop never leaves
// it with a dangling canvas.
struct FrameRequest {
  std::mutex m;  // guards done, abandoned and result (cv waits on it)
  std::condition_variable cv;
  bool done = false;
  bool abandoned = false;    // the worker stopped waiting: the event must not run late
  int result = -1;
  AVFrame* frame = nullptr;  // referenced, freed with the request
  TInputFrameInfo info;
  ~FrameRequest() { av_frame_free(&frame); }
};

// A decoded (or program-made) frame with its time in µs on the task's time line.
void EncRun::FeedVideo(OutStream& os, AVFrame* f, int64_t us, int64_t durUs) {
  if (T.out.start > 0) {
    us -= T.out.start;  // an output start drops what comes before it
    if (us < 0) return;
  }
  os.lastUs = us;
  os.endUs = std::max(os.endUs, us + durUs);
  ApplyInputHook(os, f, us);
  ++os.inFrames;
  AVRational sar = f->sample_aspect_ratio;
  if (f->width != os.gw || f->height != os.gh || f->format != os.gfmt) {
    FlushGraph(os);
    if (os.done) return;
    BuildVideoGraph(os, f->width, f->height, f->format, sar, true);
  }
  f->pts = us;
  Check(av_buffersrc_add_frame_flags(os.src, f, AV_BUFFERSRC_FLAG_KEEP_REF), "Filtering");
  Drain(os);
}

void EncRun::FeedAudio(OutStream& os, AVFrame* f, int64_t us) {
  int64_t dur = av_rescale(f->nb_samples, AV_TIME_BASE, f->sample_rate);
  if (T.out.start > 0) {
    us -= T.out.start;
    if (us + dur <= 0) return;
  }
  os.lastUs = us + dur;
  os.endUs = std::max(os.endUs, us + dur);
  if (f->sample_rate != os.grate || f->format != os.gfmt ||
      av_channel_layout_compare(&f->ch_layout, &os.glayout) != 0) {
    FlushGraph(os);
    if (os.done) return;
    BuildAudioGraph(os, f->sample_rate, f->format, f->ch_layout);
  }
  f->pts = av_rescale(us, f->sample_rate, AV_TIME_BASE);
  Check(av_buffersrc_add_frame_flags(os.src, f, AV_BUFFERSRC_FLAG_KEEP_REF), "Filtering");
  Drain(os);
}

void EncRun::DecodeInto(OutStream& os, AVPacket* p) {
  EncInput& in = *T.inputs[os.input];
  AVStream* st = in.fmt->streams[os.stream];
  int r = avcodec_send_packet(os.dec, p);
  if (r < 0 && r != AVERROR_EOF && r != AVERROR(EAGAIN)) return;  // a damaged packet: skip it
  while (!os.done) {
    r = avcodec_receive_frame(os.dec, frame);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) break;  // decoding error: the ffmpeg tools go on with the next packet
    int64_t ts = frame->best_effort_timestamp;
    int64_t us;
    if (ts == AV_NOPTS_VALUE) {
      us = os.plan.video ? os.lastUs + int64_t(1e6 * av_q2d(av_inv_q(os.fps)))
                         : (os.nextAudioUs == AV_NOPTS_VALUE ? 0 : os.nextAudioUs);
    } else {
      us = av_rescale_q(ts, st->time_base, AV_TIME_BASE_Q) + inOffset[os.input];
    }
    if (!os.plan.video) {
      os.nextAudioUs = us + av_rescale(frame->nb_samples, AV_TIME_BASE, frame->sample_rate);
    }
    if (us >= InputLimit(in)) {
      os.inputEnded = true;
      av_frame_unref(frame);
      break;
    }
    bool early = os.plan.video ? us < 0 : os.nextAudioUs <= 0;
    if (!early) {
      us += joinOffset;
      if (os.plan.video) {
        int64_t dur = frame->pkt_duration > 0 ? av_rescale_q(frame->pkt_duration, st->time_base, AV_TIME_BASE_Q) : 0;
        if (dur <= 0) {
          AVRational r = av_guess_frame_rate(in.fmt, st, nullptr);
          dur = r.num > 0 ? av_rescale_q(1, av_inv_q(r), AV_TIME_BASE_Q) : 40000;
        }
        FeedVideo(os, frame, us, dur);
      }
      else FeedAudio(os, frame, us);
    }
    av_frame_unref(frame);
  }
}

void EncRun::Pace(const EncInput& in, int64_t us) {
  if (!in.opt.realtime || in.Adapter()) return;
  while (!Stopped()) {
    int64_t ahead = us / 1000 - (NowMs() - wallStart);
    if (ahead <= 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(ahead, 20)));
    WaitWhilePaused();
  }
}

// Reads from a file input; false at its end.
bool EncRun::ReadFile(int input) {
  EncInput& in = *T.inputs[input];
  int r = av_read_frame(in.fmt, pkt);
  if (r == AVERROR(EAGAIN)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }
  if (r < 0) {
    if (r != AVERROR_EOF && !(in.fmt->pb && avio_feof(in.fmt->pb)) && r != AVERROR_INVALIDDATA)
      Fail(Q(in.name) + ": " + AvErrorText(r));
    return false;
  }
  for (auto& os : outs) {
    if (os->input != input || os->stream != pkt->stream_index || os->inputEnded || os->done) continue;
    if (in.opt.realtime && pkt->dts != AV_NOPTS_VALUE)
      Pace(in, av_rescale_q(pkt->dts, in.fmt->streams[pkt->stream_index]->time_base, AV_TIME_BASE_Q) +
                   inOffset[input]);
    DecodeInto(*os, pkt);
  }
  av_packet_unref(pkt);
  bool all = true;
  for (auto& os : outs)
    if (os->input == input && !os->inputEnded && !os->done) all = false;
  return !all;
}

void EncRun::EndOfInput(int input) {
  for (auto& os : outs) {
    if (os->input != input || os->done) continue;
    if (os->dec && !os->inputEnded) DecodeInto(*os, nullptr);
    os->inputEnded = true;
  }
}

// One frame from a frame-input adapter; false at its end.
bool EncRun::ReadFrameInput(OutStream& os) {
  EncInput& in = *T.inputs[os.input];
  auto req = std::make_shared<FrameRequest>();
  if (EnsureVideoFrame(os.canvas, AV_PIX_FMT_BGRA, in.opt.width, in.opt.height))
    std::memset(os.canvas->data[0], 0, size_t(os.canvas->linesize[0]) * os.canvas->height);
  req->frame = av_frame_clone(os.canvas);
  if (!req->frame) Fail("Out of memory");
  int64_t n = os.inFrames;
  TInputFrameInfo& info = req->info;
  info.FrameNumber = int(n);
  info.TimeStamp = R64(double(n) * 1000000.0 * in.opt.rateDen / in.opt.rateNum);
  info.LastTimeStamp = n > 0 ? R64(double(n - 1) * 1000000.0 * in.opt.rateDen / in.opt.rateNum) : 0;
  info.Width = in.opt.width;
  info.Height = in.opt.height;
  info.BitsPerPixel = 32;
  info.BytesPerLine = os.canvas->linesize[0];
  info.BytesPerFrame = os.canvas->linesize[0] * in.opt.height;
  info.PixelFormat = AV_PIX_FMT_BGRA;
  TFrameInputAdapter* fia = in.fia;
  auto call = [req, fia] {
    {
      // A run that was stopped while this event waited in the queue gets no
      // frame drawn for it after the stop has returned.
      std::lock_guard<std::mutex> l(req->m);
      if (req->abandoned) return;
    }
    AVFrame* f = req->frame;
    QImage canvas(f->data[0], f->width, f->height, f->linesize[0], QImage::Format_ARGB32);
    int r = fia->OnReadFrameCanvas ? fia->OnReadFrameCanvas(fia, canvas, req->info) : -1;
    if (r >= 0 && canvas.constBits() != f->data[0] && canvas.size() == QSize(f->width, f->height)) {
      QImage c = canvas.convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < f->height; ++y)
        std::memcpy(f->data[0] + y * f->linesize[0], c.constScanLine(y), size_t(f->width) * 4);
    }
    std::lock_guard<std::mutex> l(req->m);
    req->result = r;
    req->done = true;
    req->cv.notify_all();
  };
  if (fia->TriggerEventInMainThread && QCoreApplication::instance() &&
      fia->thread() != QThread::currentThread()) {
    QMetaObject::invokeMethod(fia, call, Qt::QueuedConnection);
    std::unique_lock<std::mutex> l(req->m);
    while (!req->done) {
      if (Stopped()) {
        req->abandoned = true;  // the GUI side keeps its own reference
        return false;
      }
      req->cv.wait_for(l, std::chrono::milliseconds(20));
    }
  } else {
    call();
  }
  if (req->result < 0) return false;
  AVFrame* f = req->frame;
  int64_t next = R64(double(n + 1) * 1000000.0 * in.opt.rateDen / in.opt.rateNum);
  FeedVideo(os, f, info.TimeStamp + joinOffset, next - info.TimeStamp);
  // The GUI side is done with it; dropping the reference now lets the next
  // frame reuse the canvas memory instead of copying it.
  av_frame_unref(f);
  return true;
}

// One block from a wave-input adapter; false at its end.
bool EncRun::ReadWaveInput(OutStream& os, bool& idle) {
  EncInput& in = *T.inputs[os.input];
  const int ch = in.opt.channels, align = ch * 2, samples = 1024;
  if (!os.canvas) os.canvas = av_frame_alloc();
  av_frame_unref(os.canvas);
  os.canvas->format = AV_SAMPLE_FMT_S16;
  os.canvas->sample_rate = in.opt.sampleRate;
  av_channel_layout_default(&os.canvas->ch_layout, ch);
  os.canvas->nb_samples = samples;
  Check(av_frame_get_buffer(os.canvas, 0), "Audio buffer");
  size_t carry = os.waveCarry.size();
  TWaveInputInfo info;
  info.FrameSize = samples * align - int(carry);
  info.SampleRate = in.opt.sampleRate;
  info.Channels = ch;
  info.BytesPerSample = 2;
  info.TimeStamp = av_rescale(os.waveBytes, AV_TIME_BASE, int64_t(align) * in.opt.sampleRate);
  uint8_t* data = os.canvas->data[0];
  // Bytes of a sample split between two blocks wait for the rest.
  if (carry) std::memcpy(data, os.waveCarry.data(), carry);
  int r = in.wia->OnReadWaveData ? in.wia->OnReadWaveData(in.wia, data + carry, info) : -1;
  if (r < 0) return false;
  r = std::min(r, info.FrameSize);
  if (r == 0) {
    idle = true;
    return true;
  }
  int64_t startUs = info.TimeStamp;
  os.waveBytes += r;
  size_t have = carry + size_t(r);
  size_t whole = have / align * align;
  os.waveCarry.assign(data + whole, data + have);
  if (whole == 0) return true;
  os.canvas->nb_samples = int(whole / align);
  FeedAudio(os, os.canvas, startUs + joinOffset);
  return true;
}

// Joined tasks: the next input continues where the longest stream ended.
bool EncRun::NextJoinInput() {
  int64_t end = 0;
  for (auto& os : outs) end = std::max(end, os->endUs);
  while (++curInput < int(T.inputs.size())) {
    EncInput& in = *T.inputs[curInput];
    std::vector<char> k = in.Kinds();
    bool any = false;
    for (auto& os : outs) {
      if (os->done) continue;
      int seen = 0, found = -1;
      for (int s = 0; s < int(k.size()); ++s)
        if (k[s] == (os->plan.video ? 'v' : 'a') && seen++ == os->plan.kindIndex) found = s;
      if (found < 0) {
        os->inputEnded = true;
        continue;
      }
      OpenDecoder(*os, curInput, found);
      os->inputEnded = false;
      os->nextAudioUs = AV_NOPTS_VALUE;
      any = true;
    }
    joinOffset = end;
    if (any) return true;
  }
  return false;
}

}  // namespace nv
