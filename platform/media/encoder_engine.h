#pragma once
// Private to the encoder component (platform/media/encoder*.cpp): the task
// state, the plan of a task's streams and the run of one task.
//
// How a frame flows. The worker thread (TFFEncoder::RunAll, encoder_run.cpp)
// runs the tasks one after another; for each it builds an EncRun, which opens
// the output, one decoder, filter graph and encoder per planned stream
// (encoder_setup.cpp), then loops (EncRun::Loop): it picks the stream whose
// input lags most and reads from that input: a packet of a file goes through
// the decoder (encoder_readers.cpp), the frame-input adapter is asked for a
// canvas and the wave-input adapter for a block of samples
// (encoder_adapters.cpp). Every frame then gets its time on the task's time
// line, passes the video input hook, enters the stream's filter graph
// (encoder_filters.cpp: size, rate, pixel or sample format, volume), and what
// the graph gives goes through the output hooks and the preview to the
// encoder, whose packets are written to the output (encoder_encode.cpp).
// Joined tasks read their inputs one after another into the same streams.
// What the options ask for was planned and checked when the output was set
// (encoder_plan.cpp), and inputs are opened when they are added
// (encoder_input.cpp).
//
// Which thread does what. The GUI thread owns the TFFEncoder: it edits the
// task list (only while no run is working), starts, pauses and stops; Start
// copies the settings and hooks for the worker (TFFEncoder::TRunConfig). The
// worker thread does all the reading, decoding, filtering, encoding and
// writing, calls the hooks and the previewer's PaintFrame, and posts progress
// and termination events, which run on the GUI thread. The frame-input
// adapter's read event runs on the GUI thread when the adapter asks for it:
// the worker queues it and waits for its answer (FrameRequest); as soon as
// frame n is there it queues the event of frame n + 1, which draws on a second
// canvas while frame n is converted and encoded. The events run in frame
// order, and a stop ends the wait at once. FFmpeg runs its own codec and
// filter threads below the worker.
#include <QPointer>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/script/script.h"
#include "platform/media/adapters.h"
#include "platform/media/avcommon.h"
#include "platform/media/encoder.h"
#include "platform/media/options.h"
#include "platform/media/preview.h"
#include "platform/media/scaler.h"
#include "platform/media/video_sync.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libswresample/swresample.h>
}

namespace nv {

namespace enc {

inline TPreviewerFactory& Factory() {
  static TPreviewerFactory f;
  return f;
}

// The suite's own script reader unless a test puts another in its place.
inline TFFEncoder::TScriptReader& ScriptReader() {
  static TFFEncoder::TScriptReader r = [](const QString& file, QString* err) {
    QString graph;
    return ReadScriptGraph(file, &graph, err) ? graph : QString();
  };
  return r;
}

using Clock = std::chrono::steady_clock;
inline int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The one error type of the engine: what failed, the message (for the
// logs) and its code (an AVERROR code, for the programs' own words). A
// failure without a kind is an encoder (processing) failure.
struct EncError {
  TErrorKind kind = TErrorKind::EncoderFailure;
  QString msg;
  int code = AVERROR_UNKNOWN;
};
[[noreturn]] inline void Fail(TErrorKind kind, const QString& msg, int code = AVERROR_UNKNOWN) {
  throw EncError{kind, msg, code};
}
[[noreturn]] inline void Fail(const QString& msg, int code = AVERROR_UNKNOWN) {
  Fail(TErrorKind::EncoderFailure, msg, code);
}
[[noreturn]] inline void FailOutOfMemory() { Fail("Out of memory", AVERROR(ENOMEM)); }
inline void Check(int ret, TErrorKind kind, const QString& what) {
  if (ret < 0) Fail(kind, what + ": " + AvErrorText(ret), ret);
}
inline void Check(int ret, const QString& what) { Check(ret, TErrorKind::EncoderFailure, what); }

// A writable picture of that format and size in fr, made anew when it is
// missing or differs; true when it was just made (its pixels are undefined).
bool EnsureVideoFrame(AVFrame*& fr, int format, int width, int height);

// `from`'s pixels into `to` (both BGRA, same size; may be the same frame),
// every alpha byte set when `opaque`.
void CopyBgra(const AVFrame* from, AVFrame* to, bool opaque);

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// The pixel shape of a file's pictures: the container's where it names one
// (it may be the only place, or correct what the codec says), else the
// decoder's, as the ffmpeg tools take it.
inline AVRational PixelShape(const AVStream* st, AVRational decoded) {
  AVRational s = st->sample_aspect_ratio;
  if (s.num > 0 && s.den > 0) return s;
  return decoded;
}

}  // namespace enc
using namespace enc;

// ---------------------------------------------------------------- task state

struct EncInput {
  std::string name;
  ParsedInput opt;
  TFrameInputAdapter* fia = nullptr;
  TWaveInputAdapter* wia = nullptr;
  AVFormatContext* fmt = nullptr;
  QString info;
  QString formatName;
  ~EncInput() {
    if (fmt) avformat_close_input(&fmt);
  }
  bool Adapter() const { return fia || wia; }
  // Stream kinds in order: 'v', 'a' or 0 for streams the engine does not convert.
  std::vector<char> Kinds() const {
    if (fia) return {'v'};
    if (wia) return {'a'};
    std::vector<char> k;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
      const AVStream* s = fmt->streams[i];
      auto t = s->codecpar->codec_type;
      if (t == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) k.push_back('v');
      else if (t == AVMEDIA_TYPE_AUDIO) k.push_back('a');
      else k.push_back(0);
    }
    return k;
  }
};

struct StreamPlan {
  bool video = false;
  int input = 0;  // fixed input (joined tasks: input 0)
  int stream = 0;  // stream of that input
  int kindIndex = 0;  // n-th stream of its kind (joined tasks pick the same one in every input)
  const AVCodec* codec = nullptr;
};

struct EncTask {
  std::vector<std::unique_ptr<EncInput>> inputs;
  bool hasOutput = false;
  std::string outFile;
  ParsedOutput out;
  TOutputOptions oo;
  const AVOutputFormat* ofmt = nullptr;
  std::vector<StreamPlan> plan;
  TFFmpeg obj;
  // Copied from obj by Start: the GUI may change obj while the worker runs.
  QPointer<QObject> previewPage;
  TTabSheetShowHide previewShow;
  QString previewName;
};

// Opens an input of a task as AddTask/AddInput name it (file, lavfi graph,
// frame-server script, frame or wave input adapter); nullptr with err and
// its code set.
std::unique_ptr<EncInput> OpenInput(const QString& file, const QString& options, QString& err, int& code);
const AVCodec* FindEncoder(const std::string& name, AVMediaType type, QString& err, int& code);
// Which streams of which inputs the output gets, and their encoders; false
// with err and its code set.
bool PlanStreams(EncTask& t, QString& err, int& code);
// Option values the codec rejects are errors; options it does not have are
// ignored, as the ffmpeg tools ignore them.
bool CheckCodecOptions(const AVCodec* c, const std::map<std::string, std::string>& opts, QString& err);
bool CheckFilter(const std::string& vf, QString& err);

// ---------------------------------------------------------------- the output file

// A task's output written under a hidden name in its folder
// (encoder_output.cpp): renamed over the final name when the task ends,
// removed when it fails or when the object goes without a Commit.
class TPartialOutput {
 public:
  TPartialOutput() = default;
  TPartialOutput(const TPartialOutput&) = delete;
  TPartialOutput& operator=(const TPartialOutput&) = delete;
  ~TPartialOutput() { Discard(); }
  // Chooses the hidden name for finalPath; false when the output is to be
  // written as named (a device, pipe or link).
  bool Begin(const std::string& finalPath);
  const QString& Path() const { return path_; }
  bool Active() const { return !path_.isEmpty(); }
  // Renames the file over finalPath; false with err and its code when that fails.
  bool Commit(const std::string& finalPath, QString& err, int& code);
  void Discard();

 private:
  void DropRecord();
  QString path_;
  int recordFd_ = -1;  // the lock on the record, held while the file is written
  QByteArray record_;
};

// ---------------------------------------------------------------- the run

// How long the encoders may go on giving the pictures they hold after a stop.
constexpr int64_t kStopDrainMs = 500;

// Damaged packets or frames in a row after which an input counts as
// nothing but damage.
constexpr int kMaxDamagedInRow = 500;

constexpr int kHookScaleFlags = 4;  // SWS_BICUBIC
inline const int kHookScaleThreads = std::min(av_cpu_count(), 8);

// Frame-input hand-off between the worker and the thread the read event runs
// on. Shared by both sides: the GUI side keeps it alive while its event waits.
struct FrameRequest {
  std::mutex m;  // the lock of cv, on which the worker waits for done
  std::condition_variable cv;
  std::atomic<bool> done{false};  // the event has run; result (set before) is valid
  std::atomic<bool> abandoned{false};  // the worker stopped waiting: the event must not run late
  int result = -1;
  bool posted = false;  // the event runs on the adapter's (GUI) thread
  TFrameInputAdapter* fia = nullptr;
  AVFrame* frame = nullptr;  // a reference to the canvas the event draws on, freed with the request
  bool opaque = false;  // the picture is made opaque after the event, for the output hook
  TInputFrameInfo info;
  ~FrameRequest() { av_frame_free(&frame); }
  void Abandon();
};

struct OutStream {
  StreamPlan plan;
  int input = 0;  // input the stream reads now
  int stream = -1;
  AVCodecContext* dec = nullptr;
  AVCodecContext* enc = nullptr;
  AVStream* st = nullptr;
  AVFilterGraph* graph = nullptr;
  AVFilterContext* src = nullptr;
  AVFilterContext* sink = nullptr;
  // what the graph was built for
  int gw = 0, gh = 0, gfmt = -1, grate = 0;
  std::string gUpright;  // the filters that turn the input's pictures upright
  AVChannelLayout glayout{};
  // what the encoder gets
  AVRational fps{25, 1};
  int outW = 0, outH = 0, outPix = -1;
  int outRate = 0, outSfmt = -1;
  AVChannelLayout outLayout{};
  bool hookFormat = false;  // the graph ends in bgra / s16 for a hook
  TVideoSync sync;  // video: which slots of the output's frame grid each picture gets
  bool keepsPrevious = false;  // video: the previous picture is kept, to be repeated
  AVFrame* previous = nullptr;  // ... that picture as the graph gave it
  int64_t lastUs = 0;  // input time fed so far (interleaving)
  int64_t endUs = 0;  // end of the last frame fed (joining)
  int64_t nextAudioUs = AV_NOPTS_VALUE;
  bool done = false;  // encoder flushed
  bool inputEnded = false;  // its input has nothing more for it
  int64_t inFrames = 0, outFrames = 0;
  int64_t packets = 0;  // packets written to the file
  int64_t lastOutPts = 0;  // encoder time base
  AVFrame* work = nullptr;  // conversion target for hooks
  AVFrame* hookPicture = nullptr;  // the output hook's copy of a picture others hold
  AVFrame* canvas = nullptr;  // frame input canvas / input hook picture
  AVFrame* spare = nullptr;  // frame input: the second canvas (odd frames)
  const AVFrame* fedPicture = nullptr;  // frame input: the frame being fed, read no more
  bool fedOpaque = false;  // ... made opaque for the output hook where it was drawn
  int64_t readFrames = 0;  // frame input: frames the adapter has delivered
  std::shared_ptr<FrameRequest> nextFrame;  // frame input: the read event running ahead
  // The hooks convert every frame on the worker: sharp, in slices on several threads.
  TScaler toEnc{kHookScaleFlags, kHookScaleThreads}, toBgra{kHookScaleFlags, kHookScaleThreads};
  SwrContext* swr = nullptr;
  bool inHookOff = false, outHookOff = false, audioHookOff = false;
  int64_t waveBytes = 0;
  std::vector<uint8_t> waveCarry;

  ~OutStream() {
    if (nextFrame) nextFrame->Abandon();  // no frame is drawn for a run that has ended
    av_frame_free(&spare);
    av_frame_free(&previous);
    avcodec_free_context(&dec);
    avcodec_free_context(&enc);
    avfilter_graph_free(&graph);
    av_frame_free(&work);
    av_frame_free(&hookPicture);
    av_frame_free(&canvas);
    swr_free(&swr);
    av_channel_layout_uninit(&glayout);
    av_channel_layout_uninit(&outLayout);
  }
};

// The run of one task on the worker thread.
struct EncRun {
  TFFEncoder* E;
  EncTask& T;
  int index;
  AVFormatContext* oc = nullptr;
  TPartialOutput part;  // the file being written, until the task has ended
  bool wroteFinalName = false;  // written as named (no hidden file beside it)
  bool nothingWritten = false;  // ended without a picture (or, without pictures, a sound): nothing is kept
  int64_t finalSize = -1;  // bytes of the finished file
  int64_t drainUntil = 0;  // after a stop: when the encoders stop giving what they hold (ms)
  std::vector<std::unique_ptr<OutStream>> outs;
  AVPacket* pkt = nullptr;  // read from a file input; never touched by the encoders
  AVPacket* outPkt = nullptr;  // what an encoder gives, until it is written
  AVFrame* frame = nullptr;
  AVFrame* filt = nullptr;
  int curInput = 0;  // joined tasks: input being read
  int64_t joinOffset = 0;  // µs added to the current input's times
  std::vector<int64_t> inOffset;  // µs per input (start time and -ss removed)
  int64_t wallStart = 0;
  int64_t lastProgress = 0, lastPreview = -1000000;
  double quality = 0;
  bool headerWritten = false;
  int64_t damaged = 0;  // damaged packets and frames of the inputs, skipped
  int readErrorsInRow = 0;
  TPreviewer* previewer = nullptr;
  bool previewOff = false;
  TBgraConverter previewConv;

  EncRun(TFFEncoder* e, EncTask& t, int i) : E(e), T(t), index(i) {}
  ~EncRun();

  // ---- set-up (encoder_setup.cpp)
  void OpenDecoder(OutStream& os, int input, int stream);
  void SourceVideo(const OutStream& os, int& w, int& h, int& fmt, AVRational& rate);
  void SourceAudio(const OutStream& os, int& rate, int& fmt, AVChannelLayout& layout);
  void ChooseVideoOutput(OutStream& os);
  void ChooseAudioOutput(OutStream& os);
  void OpenEncoder(OutStream& os);
  void Setup();

  // ---- filter graphs (encoder_filters.cpp)
  static void ConfigureGraph(OutStream& os, const std::string& desc, const char* kind);
  void BuildVideoGraph(OutStream& os, int w, int h, int fmt, AVRational sar, bool forceSize);
  // The filters that turn the pictures of the stream's current input upright.
  std::string UprightFilters(const OutStream& os) const;
  void BuildAudioGraph(OutStream& os, int rate, int fmt, const AVChannelLayout& layout);
  void Drain(OutStream& os);
  void FlushGraph(OutStream& os);

  // ---- encoding, preview and hooks (encoder_encode.cpp)
  bool VideoHookOut() const { return T.oo.VideoOutputHook && E->FRun.VideoOutputHook; }
  bool VideoHookIn() const { return T.oo.VideoInputHook && E->FRun.VideoInputHook; }
  bool AudioHook() const { return T.oo.AudioOutputHook && E->FRun.AudioOutputHook; }
  void WritePackets(OutStream& os);
  void Encode(OutStream& os, AVFrame* f);
  void FinishStream(OutStream& os);
  void SendPreview(const AVFrame* f, const QImage* bgra, int number, int64_t us);
  // `f` (writable, BGRA) made opaque where the output keeps no transparency.
  static bool HookNeedsOpaque(const OutStream& os);
  static void MakeOpaqueForHook(const OutStream& os, AVFrame* f);
  // The BGRA picture the output hook draws on, opaque: `f` itself when
  // nothing else holds it (or only the frame input's fed frame), else a
  // copy in the stream's own frame.
  static AVFrame* HookPicture(OutStream& os, AVFrame* f);
  // A picture the graph gave, put on the output's frame grid (encoder_sync.cpp).
  void SyncVideo(OutStream& os, AVFrame* f);
  // The end of a stream: the repeats of its last picture the grid asks for.
  void FinishVideoSync(OutStream& os);
  TSyncMode SyncModeOf(const OutStream& os) const;
  double PictureLength(const OutStream& os, const AVFrame* f) const;
  // Encodes `f` on `slot`; `again`: the picture is used again, so the hook draws on a copy.
  void EncodeSlot(OutStream& os, AVFrame* f, int64_t slot, bool again);
  // `f` with its time in the encoder's time base.
  void EncodeVideo(OutStream& os, AVFrame* f);
  void EncodeAudio(OutStream& os, AVFrame* f);
  void ApplyInputHook(OutStream& os, AVFrame*& f, int64_t us);

  // ---- input readers (encoder_readers.cpp)
  void FeedVideo(OutStream& os, AVFrame* f, int64_t us, int64_t durUs);
  void FeedAudio(OutStream& os, AVFrame* f, int64_t us);
  int64_t InputLimit(const EncInput& in) const { return in.opt.duration > 0 ? in.opt.duration : INT64_MAX; }
  void DecodeInto(OutStream& os, AVPacket* p);
  // Takes every picture or block the decoder of os has ready.
  void ReceiveFrames(OutStream& os);
  // Counts (and logs) a damaged packet or frame of an input that is skipped.
  void Damaged(const EncInput& in, int stream, int err);
  void Pace(const EncInput& in, int64_t us);
  bool ReadFile(int input);
  void EndOfInput(int input);
  bool NextJoinInput();

  // ---- frame and wave input adapters (encoder_adapters.cpp)
  std::shared_ptr<FrameRequest> RequestFrame(OutStream& os, int64_t n);
  bool AwaitFrame(FrameRequest& req);
  bool ReadFrameInput(OutStream& os);
  bool ReadWaveInput(OutStream& os, bool& idle);

  // ---- run loop (encoder_run.cpp)
  bool Stopped() const { return E->FStop.load(); }
  void WaitWhilePaused();
  int64_t TotalDuration() const;
  void Progress(bool force);
  void Loop();
  void Finish(bool stopped);
  void CloseAdapters();
};

}  // namespace nv
