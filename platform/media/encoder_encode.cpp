// Encoding and writing, the preview and the hooks.
#include "platform/media/encoder_engine.h"

#include <cstring>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

namespace nv {

namespace enc {

// A writable picture of that format and size in fr, made anew when it is
// missing or differs; true when it was just made (its pixels are undefined).
bool EnsureVideoFrame(AVFrame*& fr, int format, int width, int height) {
  bool fresh = false;
  if (!fr || fr->format != format || fr->width != width || fr->height != height) {
    av_frame_free(&fr);
    fr = av_frame_alloc();
    if (!fr) FailOutOfMemory();
    fr->format = format;
    fr->width = width;
    fr->height = height;
    // With room for the scaler's overrun: the hooks' conversions fill it in place.
    if (!AllocScalerFrame(fr)) Fail("Frame buffer");
    fresh = true;
  }
  Check(av_frame_make_writable(fr), "Frame buffer");
  return fresh;
}

}  // namespace enc

void EncRun::WritePackets(OutStream& os) {
  // After a stop the drain is cut at its deadline, but not before the stream
  // has its first packet: on a starved machine the deadline can pass before
  // the encoder gave anything, and the stopped file would hold nothing.
  while (drainUntil == 0 || NowMs() < drainUntil || os.packets == 0) {
    int r = avcodec_receive_packet(os.enc, outPkt);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
    Check(r, QString("Encoding with %1").arg(os.enc->codec->name));
    if (os.plan.video) {
      size_t sz = 0;
      const uint8_t* q = av_packet_get_side_data(outPkt, AV_PKT_DATA_QUALITY_STATS, &sz);
      if (q && sz >= 4) quality = double(AV_RL32(q)) / FF_QP2LAMBDA;
    }
    outPkt->stream_index = os.st->index;
    av_packet_rescale_ts(outPkt, os.enc->time_base, os.st->time_base);
    r = av_interleaved_write_frame(oc, outPkt);
    Check(r, TErrorKind::OutputFailure, Q(T.outFile) + ": writing");
    ++os.packets;
  }
}

void EncRun::Encode(OutStream& os, AVFrame* f) {
  if (os.done) return;
  Check(avcodec_send_frame(os.enc, f), QString("Encoding with %1").arg(os.enc->codec->name));
  WritePackets(os);
  if (!f) os.done = true;
}

void EncRun::FinishStream(OutStream& os) {
  if (!os.done) Encode(os, nullptr);
  os.inputEnded = true;
}

void EncRun::SendPreview(const AVFrame* f, const QImage* bgra, int number, int64_t us) {
  if (!E->FRun.Preview || previewOff || !T.previewPage) return;
  int64_t now = NowMs();
  if (now - lastPreview < E->FRun.PreviewInterval) return;
  lastPreview = now;
  if (!previewer) {
    TPreviewerFactory& fac = Factory();
    previewer = fac ? fac(T.previewPage.data(), T.previewName, T.previewShow)
                    : new TPreviewer(T.previewPage.data(), T.previewName, T.previewShow);
    if (!previewer) {
      previewOff = true;
      return;
    }
  }
  QImage img;
  if (bgra) img = bgra->copy();
  else if (!previewConv.ToImage(f, img)) return;
  if (!previewer->PaintFrame(img, number, us)) previewOff = true;
}

// A hook paints over the picture; where the output keeps no transparency,
// an alpha byte left at 0 (a canvas cleared to all zero) would make its
// blending replace the picture instead of covering it. The encoded frame is
// opaque anyway, so the hook gets it opaque.
bool EncRun::HookNeedsOpaque(const OutStream& os) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(os.outPix));
  return d && !(d->flags & AV_PIX_FMT_FLAG_ALPHA);
}

namespace enc {

// One pass over the memory, in words the compiler vectorises.
void CopyBgra(const AVFrame* from, AVFrame* to, bool opaque) {
  uint32_t a = 0;
  if (opaque) {
    const uint8_t alpha[4] = {0, 0, 0, 0xff};  // the alpha byte of a pixel read as one word
    std::memcpy(&a, alpha, 4);
  }
  for (int y = 0; y < to->height; ++y) {
    const auto* s = reinterpret_cast<const uint32_t*>(from->data[0] + ptrdiff_t(y) * from->linesize[0]);
    auto* d = reinterpret_cast<uint32_t*>(to->data[0] + ptrdiff_t(y) * to->linesize[0]);
    for (int x = 0; x < to->width; ++x) d[x] = s[x] | a;
  }
}

}  // namespace enc

void EncRun::MakeOpaqueForHook(const OutStream& os, AVFrame* f) {
  if (HookNeedsOpaque(os)) CopyBgra(f, f, true);
}

AVFrame* EncRun::HookPicture(OutStream& os, AVFrame* f) {
  // The frame input's picture is held by the frame fed too, which is not
  // read again: with no other holder it is drawn on in place.
  const AVFrame* fed = os.fedPicture;
  const bool onlyFed = fed && fed->buf[0] && f->buf[0] && !f->buf[1] &&
                       fed->buf[0]->data == f->buf[0]->data && av_buffer_get_ref_count(f->buf[0]) == 2;
  if (onlyFed || av_frame_is_writable(f)) {
    // (Made opaque where it was drawn, unless the graph changed it.)
    if (!onlyFed || !os.fedOpaque) MakeOpaqueForHook(os, f);
    return f;
  }
  EnsureVideoFrame(os.hookPicture, f->format, f->width, f->height);
  CopyBgra(f, os.hookPicture, HookNeedsOpaque(os));
  Check(av_frame_copy_props(os.hookPicture, f), "Frame buffer");
  return os.hookPicture;
}

void EncRun::EncodeVideo(OutStream& os, AVFrame* f) {
  // Passed through, two pictures may round to one slot: the first keeps it.
  if (os.outFrames > 0 && f->pts <= os.lastOutPts) return;
  os.lastOutPts = f->pts;
  int64_t us = av_rescale_q(f->pts, os.enc->time_base, AV_TIME_BASE_Q);
  if (T.out.duration > 0 && us >= T.out.duration) {
    FinishStream(os);
    return;
  }
  AVFrame* toEnc = f;
  int number = int(os.outFrames);
  if (os.hookFormat) {
    f = HookPicture(os, f);
    QImage img(f->data[0], f->width, f->height, f->linesize[0], QImage::Format_ARGB32);
    if (!os.outHookOff) {
      THookInfo h;
      h.TaskIndex = index;
      h.Bitmap = &img;
      h.FrameNumber = number;
      h.PTS = us;
      E->FRun.VideoOutputHook(E, &h);
      if (h.StopHook) os.outHookOff = true;
      // A hook may have replaced the picture object; copy it back.
      if (img.constBits() != f->data[0] && img.width() == f->width && img.height() == f->height) {
        QImage c = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < f->height; ++y)
          std::memcpy(f->data[0] + y * f->linesize[0], c.constScanLine(y), size_t(f->width) * 4);
      }
    }
    SendPreview(nullptr, &img, number, us);
    EnsureVideoFrame(os.work, os.outPix, f->width, f->height);
    if (!os.toEnc.Scale(f, os.work)) Fail("Colour conversion");
    av_frame_copy_props(os.work, f);
    toEnc = os.work;
  } else {
    SendPreview(f, nullptr, number, us);
  }
  toEnc->pict_type = AV_PICTURE_TYPE_NONE;
  Encode(os, toEnc);
  ++os.outFrames;
}

void EncRun::EncodeAudio(OutStream& os, AVFrame* f) {
  AVRational tb = av_buffersink_get_time_base(os.sink);
  f->pts = av_rescale_q(f->pts, tb, os.enc->time_base);
  // Samples never go back in time: an overlap at a join is played right after.
  if (os.outFrames > 0 && f->pts < os.lastOutPts) f->pts = os.lastOutPts;
  os.lastOutPts = f->pts + f->nb_samples;
  int64_t us = av_rescale_q(f->pts, os.enc->time_base, AV_TIME_BASE_Q);
  if (T.out.duration > 0) {
    if (us >= T.out.duration) {
      FinishStream(os);
      return;
    }
    int64_t left = av_rescale(T.out.duration - us, os.outRate, AV_TIME_BASE);
    if (left < f->nb_samples) f->nb_samples = int(std::max<int64_t>(1, left));
  }
  AVFrame* toEnc = f;
  if (os.hookFormat) {
    Check(av_frame_make_writable(f), "Audio buffer");
    if (!os.audioHookOff) {
      int ch = f->ch_layout.nb_channels;
      E->FRun.AudioOutputHook(E, index, us, f->data[0], f->nb_samples * ch * 2, f->sample_rate, ch,
                              kHookSampleS16);
    }
    if (os.outSfmt != AV_SAMPLE_FMT_S16) {
      if (!os.swr) {
        Check(swr_alloc_set_opts2(&os.swr, &os.outLayout, AVSampleFormat(os.outSfmt), os.outRate,
                                  &os.outLayout, AV_SAMPLE_FMT_S16, os.outRate, 0, nullptr),
              "Sample conversion");
        Check(swr_init(os.swr), "Sample conversion");
      }
      if (!os.work) os.work = av_frame_alloc();
      av_frame_unref(os.work);
      os.work->format = os.outSfmt;
      os.work->sample_rate = os.outRate;
      av_channel_layout_copy(&os.work->ch_layout, &os.outLayout);
      os.work->nb_samples = f->nb_samples;
      Check(av_frame_get_buffer(os.work, 0), "Audio buffer");
      int n = swr_convert(os.swr, os.work->data, f->nb_samples, (const uint8_t**)f->data, f->nb_samples);
      Check(n, "Sample conversion");
      os.work->nb_samples = n;
      os.work->pts = f->pts;
      toEnc = os.work;
    }
  }
  Encode(os, toEnc);
  os.outFrames += f->nb_samples;
}

void EncRun::ApplyInputHook(OutStream& os, AVFrame*& f, int64_t us) {
  if (!VideoHookIn() || os.inHookOff) return;
  if (f->format != AV_PIX_FMT_BGRA) {
    EnsureVideoFrame(os.canvas, AV_PIX_FMT_BGRA, f->width, f->height);
    if (!os.toBgra.Scale(f, os.canvas)) Fail("Colour conversion");
    av_frame_copy_props(os.canvas, f);
    f = os.canvas;
  } else {
    Check(av_frame_make_writable(f), "Frame buffer");
  }
  MakeOpaqueForHook(os, f);
  QImage img(f->data[0], f->width, f->height, f->linesize[0], QImage::Format_ARGB32);
  THookInfo h;
  h.TaskIndex = index;
  h.Bitmap = &img;
  h.FrameNumber = int(os.inFrames);
  h.PTS = us;
  E->FRun.VideoInputHook(E, &h);
  if (h.StopHook) os.inHookOff = true;
}

}  // namespace nv
