#pragma once
// The encoder's colour converter (private to the encoder component).
#include <algorithm>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace nv {

// A colour converter for one size and format pair that works in slices on
// several threads (the hooks convert every frame on the worker).
struct Converter {
  SwsContext* ctx = nullptr;
  int w = 0, h = 0, src = -1, dst = -1;
  ~Converter() { sws_freeContext(ctx); }
  bool Convert(const AVFrame* from, AVFrame* to) {
    if (!ctx || w != from->width || h != from->height || src != from->format || dst != to->format) {
      sws_freeContext(ctx);
      ctx = sws_alloc_context();
      if (!ctx) return false;
      av_opt_set_int(ctx, "srcw", from->width, 0);
      av_opt_set_int(ctx, "srch", from->height, 0);
      av_opt_set_int(ctx, "src_format", from->format, 0);
      av_opt_set_int(ctx, "dstw", from->width, 0);
      av_opt_set_int(ctx, "dsth", from->height, 0);
      av_opt_set_int(ctx, "dst_format", to->format, 0);
      av_opt_set_int(ctx, "sws_flags", SWS_BICUBIC, 0);
      av_opt_set_int(ctx, "threads", std::min(av_cpu_count(), 8), 0);
      if (sws_init_context(ctx, nullptr, nullptr) < 0) {
        sws_freeContext(ctx);
        ctx = nullptr;
        return false;
      }
      w = from->width; h = from->height; src = from->format; dst = to->format;
    }
    return sws_scale_frame(ctx, to, from) >= 0;
  }
};

}  // namespace nv
