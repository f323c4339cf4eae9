// The player's video worker: opening, the filter chain with its live
// commands, the hooks, and showing each picture at its time.
#include <optional>

#include "platform/media/avcommon.h"
#include "platform/media/decoder.h"
#include "platform/media/player_engine.h"
#include "platform/media/scaler.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace nv {

int64_t TPlayerShared::Clock() const {
  if (!Running || Paused) return ClockBase;
  return ClockBase +
         std::chrono::duration_cast<std::chrono::microseconds>(TPlayerClock::now() - ClockStart).count();
}

void TPlayerShared::SetClock(int64_t us) {
  ClockBase = us;
  ClockStart = TPlayerClock::now();
}

namespace {

// "hue" always takes part, so brightness, saturation and hue can change live.
QString ChainText(const QString& filters) {
  const QString f = filters.trimmed();
  if (f.isEmpty()) return QStringLiteral("hue");
  return f.contains(QLatin1String("hue")) ? f : QStringLiteral("hue,") + f;
}

// Decoded frames -> the chain -> yuv420p frames with µs time stamps.
class TVideoChain {
 public:
  ~TVideoChain() { avfilter_graph_free(&Graph); }

  // Builds the chain for frames like `f`. False with err.
  bool Build(const AVFrame* f, const QString& filters, QString& err, QStringList& names) {
    Graph = avfilter_graph_alloc();
    const AVRational sar = f->sample_aspect_ratio.num > 0 ? f->sample_aspect_ratio : AVRational{1, 1};
    const QByteArray args =
        QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/1000000:pixel_aspect=%4/%5")
            .arg(f->width)
            .arg(f->height)
            .arg(f->format)
            .arg(sar.num)
            .arg(sar.den)
            .toLatin1();
    int r = avfilter_graph_create_filter(&Src, avfilter_get_by_name("buffer"), "in", args.constData(),
                                         nullptr, Graph);
    if (r >= 0)
      r = avfilter_graph_create_filter(&Sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                       Graph);
    const QByteArray desc = (ChainText(filters) + QStringLiteral(",format=yuv420p")).toUtf8();
    AVFilterInOut* in = avfilter_inout_alloc();
    AVFilterInOut* out = avfilter_inout_alloc();
    if (r >= 0) {
      out->name = av_strdup("in");
      out->filter_ctx = Src;
      in->name = av_strdup("out");
      in->filter_ctx = Sink;
      r = avfilter_graph_parse_ptr(Graph, desc.constData(), &in, &out, nullptr);
    }
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    if (r >= 0) r = avfilter_graph_config(Graph, nullptr);
    if (r < 0) {
      err = QStringLiteral("Video filters \"%1\": %2").arg(filters, AvErrorText(r));
      return false;
    }
    for (unsigned i = 0; i < Graph->nb_filters; ++i) {
      const AVFilterContext* c = Graph->filters[i];
      if (c->name) names << QString::fromUtf8(c->name);
      names << QString::fromUtf8(c->filter->name);
    }
    return true;
  }

  void Send(const TFilterCommand& c) {
    char res[256] = {};
    avfilter_graph_send_command(Graph, c.Target.constData(), c.Cmd.constData(), c.Arg.constData(), res,
                                sizeof res, c.Flags);
  }

  bool Push(const AVFrame* f, int64_t pts) {
    AVFrame* c = av_frame_clone(f);
    if (!c) return false;
    c->pts = pts;
    const int r = av_buffersrc_add_frame_flags(Src, c, 0);
    av_frame_free(&c);
    return r >= 0;
  }
  // 1 a frame, 0 needs input, -1 ended.
  int Pull(AVFrame* out) {
    av_frame_unref(out);
    const int r = av_buffersink_get_frame(Sink, out);
    if (r >= 0) return 1;
    return r == AVERROR(EAGAIN) ? 0 : -1;
  }

 private:
  AVFilterGraph* Graph = nullptr;
  AVFilterContext* Src = nullptr;
  AVFilterContext* Sink = nullptr;
};

// The most of the file's time that late pictures are dropped for in a row.
constexpr int64_t kMaxDroppedRun = 1000000;

struct TShown {
  QImage Picture;
  int64_t Pts = 0;
};

}  // namespace

// Video worker thread.
void TFFPlayer::TWorker::RunVideo() {
  TFFDecoder dec;
  dec.Deinterlace = Deint;
  dec.Stop = &Sh->Stopping;
  const auto fail = [this](const QString& msg, int code) {
    P->Post(Session, [p = P, msg, code] { p->OnFailed(msg, code); });
  };
  if (!dec.LoadFile(FileName)) return fail(dec.LastErrMsg(), dec.LastErrCode());
  const bool hasVideo = !NoVideo && dec.VideoStreamCount() > 0;
  const bool hasAudio = dec.AudioStreamCount() > 0;
  if (!hasVideo && !hasAudio)
    return fail(QStringLiteral("Nothing to play in %1").arg(FileName), AVERROR_STREAM_NOT_FOUND);

  TVideoChain chain;
  TBgraConverter conv;
  AVFrame* out = av_frame_alloc();
  int64_t frameDur = 40000;
  bool decoderEnded = false;
  int64_t lastPassed = 0;  // time of the last picture next() handed on
  // Next picture through the chain, hooks included. False at the end.
  // While playing (mayDrop), a picture whose time has already passed on
  // the clock is dropped before the filter chain, the conversion and the
  // hooks, as players do, so that a picture slower to make than to show
  // (4K) keeps up with the clock, the time label and the sound; one picture
  // per second of the file is still shown, so that a machine that cannot
  // decode in time sees motion.
  const auto late = [&](int64_t pts, int64_t clock) {
    return pts - lastPassed < kMaxDroppedRun && pts + frameDur <= clock;
  };
  const auto next = [&](TShown& s, bool mayDrop) -> bool {
    // The clock, read once for a decoded picture (with the filter commands,
    // under one lock) and used by the checks before and after the chain; a
    // picture the chain makes on its own reads it afresh.
    int64_t clock = 0;
    bool clockRead = false;
    for (;;) {
      const int r = chain.Pull(out);
      if (r < 0) return false;
      if (r == 0) {
        if (decoderEnded) return false;
        if (!dec.Decode()) {
          decoderEnded = true;  // the chain holds nothing back
          continue;
        }
        std::vector<TFilterCommand> cmds;
        {
          std::lock_guard<std::mutex> g(Sh->M);
          cmds.swap(Sh->Commands);
          clock = Sh->Clock();
          clockRead = true;
        }
        for (const TFilterCommand& c : cmds) chain.Send(c);
        // The chain changes pictures one by one (hue, format, turns): a late
        // picture is left out before it, where a 4K picture costs most.
        if (!mayDrop || !late(dec.FrameTime(), clock)) chain.Push(dec.Picture(), dec.FrameTime());
        continue;
      }
      s.Pts = out->pts;
      if (mayDrop) {
        if (!clockRead) {
          std::lock_guard<std::mutex> g(Sh->M);
          clock = Sh->Clock();
        }
        clockRead = false;
        if (late(s.Pts, clock)) continue;
      }
      lastPassed = s.Pts;
      if (P->frameHook_ && FrameHook && av_frame_make_writable(out) >= 0) {
        TPlanarPicture pic;
        for (int i = 0; i < 3; ++i) {
          pic.Data[i] = out->data[i];
          pic.Linesize[i] = out->linesize[i];
        }
        pic.Width = out->width;
        pic.Height = out->height;
        FrameHook(pic, s.Pts);
      }
      s.Picture = QImage();
      if (!conv.ToImage(out, s.Picture)) continue;
      if (P->vflip_) s.Picture = std::move(s.Picture).mirrored(false, true);
      if (P->videoHook_ && VideoHook) VideoHook(s.Picture, s.Pts);
      return true;
    }
  };
  const auto show = [&](const TShown& s) {
    {
      std::lock_guard<std::mutex> g(Sh->FrameM);
      Sh->Frame = s.Picture;
      Sh->FramePts = s.Pts;
      Sh->FrameSize = s.Picture.size();
    }
    if (!Sh->FramePosted.exchange(true)) P->Post(Session, [p = P] { p->OnFrame(); });
  };

  std::optional<TShown> pending;
  QSize size(0, 0);  // no picture
  double aspect = 0;
  if (hasVideo) {
    QString err;
    QStringList names;
    if (!dec.Decode()) {
      av_frame_free(&out);
      return fail(QStringLiteral("%1: %2").arg(FileName, dec.LastErrMsg()), dec.LastErrCode());
    }
    if (!chain.Build(dec.Picture(), Filters, err, names)) {
      av_frame_free(&out);
      return fail(err, AVERROR(EINVAL));
    }
    {
      std::lock_guard<std::mutex> g(Sh->M);
      Sh->FilterNames = names;
    }
    chain.Push(dec.Picture(), dec.FrameTime());
    TShown first;
    if (!next(first, false)) {
      av_frame_free(&out);
      return fail(QStringLiteral("%1: no picture can be shown").arg(FileName), AVERROR_INVALIDDATA);
    }
    size = first.Picture.size();
    const AVRational sar = out->sample_aspect_ratio;
    aspect = size.height() > 0
                 ? double(size.width()) * (sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0) / size.height()
                 : 0;
    const TFileStreamInfo& info = dec.FileStreamInfo();
    for (const TStreamInfo& st : info.Streams)
      if (st.Index == dec.VideoStream() && st.FrameRate > 0) frameDur = int64_t(1000000 / st.FrameRate);
    pending = std::move(first);
  }
  const int64_t duration = dec.Duration();
  P->Post(Session, [p = P, duration, size, aspect] { p->OnOpened(duration, size, aspect); });
  {
    std::lock_guard<std::mutex> g(Sh->M);
    Sh->Running = true;
    Sh->SetClock(pending ? pending->Pts : 0);
    Sh->SoundGo = !Sh->Paused;
  }

  bool videoEnded = !hasVideo;
  int64_t endTime = hasVideo ? 0 : std::max<int64_t>(duration, 0);
  std::unique_lock<std::mutex> l(Sh->M);
  while (!Sh->Quit) {
    if (Sh->SeekPending) {
      const int64_t target = Sh->SeekTarget;
      Sh->SeekPending = false;
      l.unlock();
      pending.reset();
      if (hasVideo) {
        decoderEnded = false;
        videoEnded = false;
        TShown s;
        // The chain may hold frames from before the seek: it is drained by
        // taking frames until one is at the target.
        if (dec.Seek(target) && next(s, false)) {
          while (s.Pts + frameDur <= target && next(s, false)) {
          }
          show(s);
        } else {
          videoEnded = true;
        }
      }
      l.lock();
      Sh->SetClock(target);
      continue;
    }
    if (Sh->StepPending) {
      Sh->StepPending = false;
      l.unlock();
      TShown s;
      bool ok = false;
      if (pending) {
        s = std::move(*pending);
        pending.reset();
        ok = true;
      } else if (hasVideo && !videoEnded) {
        ok = next(s, false);
        if (!ok) videoEnded = true;
      }
      if (ok) show(s);
      P->Post(Session, [p = P] { p->OnStepped(); });
      l.lock();
      if (ok) Sh->SetClock(s.Pts);
      continue;
    }
    if (Sh->Paused) {
      Sh->Cv.wait(l);
      continue;
    }
    if (!videoEnded && !pending) {
      l.unlock();
      TShown s;
      if (next(s, true)) pending = std::move(s);
      else videoEnded = true;
      l.lock();
      continue;
    }
    if (pending) {
      const int64_t wait = pending->Pts - Sh->Clock();
      if (wait > 2000) {
        Sh->Cv.wait_for(l, std::chrono::microseconds(std::min<int64_t>(wait, 50000)));
        continue;
      }
      l.unlock();
      show(*pending);
      endTime = pending->Pts + frameDur;
      pending.reset();
      l.lock();
      continue;
    }
    // Everything shown: the end comes when the clock has passed the last
    // picture and the sound has been played.
    if (Sh->Clock() >= endTime) {
      l.unlock();
      const bool drained = Sound.Drained();
      l.lock();
      if (drained && !Sh->Quit && !Sh->SeekPending && !Sh->StepPending && !Sh->Paused) {
        Sh->ClockBase = Sh->Clock();
        Sh->Paused = true;
        Sh->SoundGo = false;
        P->Post(Session, [p = P] { p->OnEnded(); });
        continue;
      }
    }
    Sh->Cv.wait_for(l, std::chrono::milliseconds(20));
  }
  l.unlock();
  av_frame_free(&out);
}

}  // namespace nv
