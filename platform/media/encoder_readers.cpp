// The input readers of a run: files through their decoders, what every input
// feeds into its stream's graph, and the joining of inputs (the frame and wave
// input adapters are read in encoder_adapters.cpp).
#include "platform/media/encoder_engine.h"

#include <thread>

extern "C" {
#include <libavfilter/buffersrc.h>
}

namespace nv {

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
  // (A joined input may be turned another way.)
  if (f->width != os.gw || f->height != os.gh || f->format != os.gfmt ||
      (T.oo.Join && UprightFilters(os) != os.gUpright)) {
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

void EncRun::Damaged(const EncInput& in, int stream, int err) {
  ++damaged;
  if (stream >= 0)
    av_log(nullptr, AV_LOG_WARNING, "%s: stream %d: skipped a damaged packet or frame: %s\n", in.name.c_str(),
           stream, AvErrorText(err).toUtf8().constData());
  else
    av_log(nullptr, AV_LOG_WARNING, "%s: skipped a damaged spot: %s\n", in.name.c_str(),
           AvErrorText(err).toUtf8().constData());
}

void EncRun::DecodeInto(OutStream& os, AVPacket* p) {
  EncInput& in = *T.inputs[os.input];
  int r = avcodec_send_packet(os.dec, p);
  if (r == AVERROR(EAGAIN)) {
    // The decoder holds pictures to give first (its threads may report an
    // earlier damaged one late, after which it takes no packet until those
    // are taken): the packet goes in after them, never dropped.
    ReceiveFrames(os);
    if (os.done) return;
    r = avcodec_send_packet(os.dec, p);
  }
  if (r < 0 && r != AVERROR_EOF && r != AVERROR(EAGAIN)) Damaged(in, os.stream, r);  // skipped
  ReceiveFrames(os);
}

void EncRun::ReceiveFrames(OutStream& os) {
  EncInput& in = *T.inputs[os.input];
  AVStream* st = in.fmt->streams[os.stream];
  int r = 0;
  int damagedInRow = 0;
  while (!os.done) {
    r = avcodec_receive_frame(os.dec, frame);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
    if (r < 0) {
      // A frame the decoder could not make (a damaged one, or one the
      // decoder's threads report late): skip it, the frames after it follow.
      Damaged(in, os.stream, r);
      if (++damagedInRow > kMaxDamagedInRow) break;
      continue;
    }
    damagedInRow = 0;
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
        // How long a picture lasts counts for the last one only (the next
        // picture ends each other one): a packet duration shorter than one
        // picture of the output is a token some files store, and the picture
        // lasts that one picture, as the ffmpeg tool counts it.
        int64_t dur =
            frame->pkt_duration > 0 ? av_rescale_q(frame->pkt_duration, st->time_base, AV_TIME_BASE_Q) : 0;
        // (on the graph's time base, for the picture's length on the output's grid)
        frame->pkt_duration = dur;
        dur = std::max(dur, av_rescale_q(1, av_inv_q(os.fps), AV_TIME_BASE_Q));
        frame->sample_aspect_ratio = PixelShape(st, frame->sample_aspect_ratio);
        FeedVideo(os, frame, us, dur);
      } else FeedAudio(os, frame, us);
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
    const bool end = r == AVERROR_EOF || (in.fmt->pb && avio_feof(in.fmt->pb));
    // A damaged spot is skipped; the input goes on after it.
    if (!end && ++readErrorsInRow <= kMaxDamagedInRow) {
      Damaged(in, -1, r);
      return true;
    }
    if (!end && r != AVERROR_INVALIDDATA) Fail(TErrorKind::BadInput, Q(in.name) + ": " + AvErrorText(r), r);
    return false;
  }
  readErrorsInRow = 0;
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
