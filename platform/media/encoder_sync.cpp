// The pictures a video graph gives, put on the output's grid of frame slots
// (one slot per frame of the output rate) as the ffmpeg tool puts them: the
// mode follows -vsync, or the tool's own rule for the output format (see
// video_sync.h for what each mode does).
#include "platform/media/encoder_engine.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/common.h>
}

namespace nv {

namespace {

// `pts` (in `tb`) in slots of `slot`, finer than a slot: with up to 16 more
// bits, and a hair away from exact halves so that it rounds as the tool's.
double SlotsOf(int64_t pts, AVRational tb, AVRational slot) {
  const int extra = av_clip(29 - av_log2(unsigned(slot.den)), 0, 16);
  const AVRational fine{slot.num, slot.den << extra};
  const double v = double(av_rescale_q(pts, tb, fine)) / double(1 << extra);
  return v + (v > 0 ? 1.0 : -1.0) / double(1 << 17);
}

}  // namespace

TSyncMode EncRun::SyncModeOf(const OutStream& os) const {
  using VSync = ParsedOutput::VideoSync;
  switch (T.out.vsync) {
    case VSync::Passthrough: return TSyncMode::Passthrough;
    case VSync::Variable: return TSyncMode::Variable;
    case VSync::Constant: return TSyncMode::Constant;
    case VSync::Auto: break;
  }
  // The tool's rule: an AVI and a format that holds variable rates keep the
  // pictures' own times (an AVI fills gaps with empty frames itself), one
  // without time stamps passes them on, every other one is made constant.
  // A file of one stream has nothing to line its first picture up with: it
  // begins where that picture lies.
  if (!strcmp(T.ofmt->name, "avi")) return TSyncMode::Variable;
  if (T.ofmt->flags & AVFMT_VARIABLE_FPS)
    return (T.ofmt->flags & AVFMT_NOTIMESTAMPS) ? TSyncMode::Passthrough : TSyncMode::Variable;
  const EncInput& in = *T.inputs[os.input];
  return in.fmt && in.fmt->nb_streams == 1 ? TSyncMode::ConstantFromFirst : TSyncMode::Constant;
}

// How many slots a picture lasts: a frame of the graph's rate; for a file's
// picture at most one slot, or what its packet says when no filter of the
// options stands between.
double EncRun::PictureLength(const OutStream& os, const AVFrame* f) const {
  const AVRational slot = os.enc->time_base;
  const AVRational rate = av_buffersink_get_frame_rate(os.sink);
  double length = rate.num > 0 && rate.den > 0 ? 1 / (av_q2d(rate) * av_q2d(slot)) : 0;
  if (T.inputs[os.input]->Adapter()) return length;
  length = std::min(length, 1.0);
  if (!T.out.hasVf && f->pkt_duration > 0) {
    const double span = double(f->pkt_duration) * av_q2d(av_buffersink_get_time_base(os.sink)) / av_q2d(slot);
    const long n = lrintf(float(span));
    if (n > 0) length = double(n);
  }
  return length;
}

void EncRun::EncodeSlot(OutStream& os, AVFrame* f, int64_t slot, bool again) {
  if (!again) {
    f->pts = slot;
    EncodeVideo(os, f);
    return;
  }
  // Another reference keeps the hook from drawing on the picture itself.
  AVFrame* c = av_frame_clone(f);
  if (!c) FailOutOfMemory();
  c->pts = slot;
  try {
    EncodeVideo(os, c);
  } catch (...) {
    av_frame_free(&c);
    throw;
  }
  av_frame_free(&c);
}

void EncRun::SyncVideo(OutStream& os, AVFrame* f) {
  const AVRational tb = av_buffersink_get_time_base(os.sink);
  const TSlotPlacement p = os.sync.Place(SlotsOf(f->pts, tb, os.enc->time_base), PictureLength(os, f));
  for (int64_t i = 0; i < p.Count && !os.done; ++i) {
    if (i < p.Previous && os.previous) EncodeSlot(os, os.previous, p.Slot + i, i + 1 < p.Previous);
    else EncodeSlot(os, f, p.Slot + i, i + 1 < p.Count || os.keepsPrevious);
  }
  // A dropped picture is the previous one as well.
  if (!os.keepsPrevious) return;
  if (!os.previous) os.previous = av_frame_alloc();
  if (!os.previous) FailOutOfMemory();
  av_frame_unref(os.previous);
  Check(av_frame_ref(os.previous, f), "Frame buffer");
}

void EncRun::FinishVideoSync(OutStream& os) {
  const TSlotPlacement p = os.sync.Finish();
  for (int64_t i = 0; i < p.Count && os.previous && !os.done; ++i)
    EncodeSlot(os, os.previous, p.Slot + i, i + 1 < p.Count);
}

}  // namespace nv
