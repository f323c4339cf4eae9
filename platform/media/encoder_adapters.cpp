// The frame and wave input adapters of a run. The frame-input adapter's read
// event runs on the GUI thread (unless the adapter asks for the worker): while
// frame n is converted and encoded, the event already draws frame n + 1 on the
// second canvas, so neither thread waits for the other on a busy machine.
#include "platform/media/encoder_engine.h"

#include "platform/base/numbers.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <cstring>

namespace nv {

namespace {

// The read event: the program draws frame `req.info.FrameNumber` on the canvas.
void DrawFrame(FrameRequest& req) {
  // A run that was stopped (or ended) while this event waited in the queue
  // gets no frame drawn for it afterwards.
  if (req.abandoned.load()) return;
  TFrameInputAdapter* fia = req.fia;
  AVFrame* f = req.frame;
  QImage canvas(f->data[0], f->width, f->height, f->linesize[0], QImage::Format_ARGB32);
  int r = fia->OnReadFrameCanvas ? fia->OnReadFrameCanvas(fia, canvas, req.info) : -1;
  if (r >= 0 && canvas.constBits() != f->data[0] && canvas.size() == QSize(f->width, f->height)) {
    QImage c = canvas.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < f->height; ++y)
      std::memcpy(f->data[0] + y * f->linesize[0], c.constScanLine(y), size_t(f->width) * 4);
  }
  // Made opaque here, while the picture is still in this core's cache.
  if (r >= 0 && req.opaque) CopyBgra(f, f, true);
  req.result = r;
  {
    std::lock_guard<std::mutex> l(req.m);
    req.done.store(true);
  }
  req.cv.notify_all();
}

int64_t FrameTime(const ParsedInput& o, int64_t n) {
  return R64(double(n) * 1000000.0 * o.rateDen / o.rateNum);
}

}  // namespace

void FrameRequest::Abandon() { abandoned.store(true); }

std::shared_ptr<FrameRequest> EncRun::RequestFrame(OutStream& os, int64_t n) {
  EncInput& in = *T.inputs[os.input];
  // Frames take turns on two canvases: one is drawn while the other is encoded.
  AVFrame*& canvas = (n & 1) ? os.spare : os.canvas;
  if (EnsureVideoFrame(canvas, AV_PIX_FMT_BGRA, in.opt.width, in.opt.height))
    std::memset(canvas->data[0], 0, size_t(canvas->linesize[0]) * canvas->height);
  auto req = std::make_shared<FrameRequest>();
  req->fia = in.fia;
  req->opaque = VideoHookOut() && HookNeedsOpaque(os);
  req->frame = av_frame_clone(canvas);
  if (!req->frame) FailOutOfMemory();
  TInputFrameInfo& info = req->info;
  info.FrameNumber = int(n);
  info.TimeStamp = FrameTime(in.opt, n);
  info.LastTimeStamp = n > 0 ? FrameTime(in.opt, n - 1) : 0;
  info.Width = in.opt.width;
  info.Height = in.opt.height;
  info.BitsPerPixel = 32;
  info.BytesPerLine = canvas->linesize[0];
  info.BytesPerFrame = canvas->linesize[0] * in.opt.height;
  info.PixelFormat = AV_PIX_FMT_BGRA;
  TFrameInputAdapter* fia = in.fia;
  req->posted = fia->TriggerEventInMainThread && QCoreApplication::instance() &&
                fia->thread() != QThread::currentThread();
  if (req->posted) {
    // The GUI side holds its own reference, so a worker that gave up on a stop
    // never leaves it with a dangling canvas.
    QMetaObject::invokeMethod(
        fia, [req] { DrawFrame(*req); }, Qt::QueuedConnection);
  }
  return req;
}

bool EncRun::AwaitFrame(FrameRequest& req) {
  if (!req.posted) {
    DrawFrame(req);  // the adapter wants its event on the worker
    return true;
  }
  std::unique_lock<std::mutex> l(req.m);
  while (!req.done.load()) {
    if (Stopped()) {
      req.abandoned.store(true);  // the event must not run late
      return false;
    }
    req.cv.wait_for(l, std::chrono::milliseconds(20));
  }
  return true;
}

// One frame from a frame-input adapter; false at its end.
bool EncRun::ReadFrameInput(OutStream& os) {
  EncInput& in = *T.inputs[os.input];
  std::shared_ptr<FrameRequest> req = std::move(os.nextFrame);
  if (!req) req = RequestFrame(os, os.readFrames);
  if (!AwaitFrame(*req) || req->result < 0) return false;
  const int64_t n = os.readFrames++;
  const int64_t us = req->info.TimeStamp, next = FrameTime(in.opt, n + 1);
  // The next read event runs while this frame is converted and encoded; not
  // past the output's length, where the program would draw a frame for nothing.
  const int64_t nextOut = next + joinOffset - std::max<int64_t>(0, T.out.start);
  if (req->posted && !(T.out.duration > 0 && nextOut >= T.out.duration))
    os.nextFrame = RequestFrame(os, n + 1);
  // The GUI side is done with the picture: while it is fed, the frame fed is
  // its only holder besides the graph, and the output hook draws on it in
  // place (see HookPicture). Its canvas takes it back after, for frame n + 2.
  AVFrame* f = req->frame;
  AVFrame*& canvas = (n & 1) ? os.spare : os.canvas;
  av_frame_unref(canvas);
  struct TFed {
    OutStream& os;
    ~TFed() { os.fedPicture = nullptr; }
  } fed{os};
  os.fedPicture = f;
  os.fedOpaque = req->opaque;
  FeedVideo(os, f, us + joinOffset, next - us);
  av_frame_move_ref(canvas, f);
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

}  // namespace nv
