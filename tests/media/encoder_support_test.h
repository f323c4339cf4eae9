#pragma once
// Shared by the encoder and adapter tests: runs an encoder to its end, makes
// tiny fixtures with the engine itself, and reads results back with ffprobe
// and plain libav calls.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/media/encoder.h"
#include "platform/media/scaler.h"
#include "tests/common/tool_process.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace enctest {

// The engine's libraries talk a lot at their default level; tests keep errors only.
inline const bool kQuiet = (av_log_set_level(AV_LOG_ERROR), true);

// Processes events until the condition holds or the time is up.
template <typename F>
bool WaitFor(F cond, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

inline void Wait(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

struct RunResult {
  bool ended = false;
  std::vector<nv::TTerminateInfo> terms;
  std::vector<nv::TProgressInfo> progress;
  const nv::TTerminateInfo* Task(int i) const {
    for (const auto& t : terms)
      if (t.TaskIndex == i) return &t;
    return nullptr;
  }
};

// Starts the encoder and processes events until the final terminate event.
inline RunResult RunToEnd(nv::TFFEncoder& e, int timeoutMs = 60000) {
  RunResult r;
  auto onGui = [] { return QThread::currentThread() == QCoreApplication::instance()->thread(); };
  e.OnTerminate = [&r, onGui](nv::TFFEncoder*, const nv::TTerminateInfo& t) {
    EXPECT_TRUE(onGui());
    r.terms.push_back(t);
    if (t.TaskIndex < 0) r.ended = true;
  };
  e.OnProgress = [&r, onGui](nv::TFFEncoder*, const nv::TProgressInfo& p) {
    EXPECT_TRUE(onGui());
    r.progress.push_back(p);
  };
  EXPECT_TRUE(e.Start(1));
  WaitFor([&] { return r.ended; }, timeoutMs);
  EXPECT_TRUE(r.ended) << "no final terminate event";
  return r;
}

// Collects the terminate events of an encoder; `ended` once the final one has come.
inline void CollectEnds(nv::TFFEncoder& e, RunResult& r) {
  e.OnTerminate = [&r](nv::TFFEncoder*, const nv::TTerminateInfo& t) {
    r.terms.push_back(t);
    r.ended = r.ended || t.TaskIndex < 0;
  };
}

// One task, one output; answers the run (task failures are in the result).
inline RunResult Convert(const QStringList& inputs, const QStringList& inOpts, const QString& out,
                         const QString& outOpts, QString* err = nullptr, bool join = false) {
  nv::TFFEncoder e;
  nv::TInputOptions io;
  io.Options = inOpts.value(0);
  int t = e.AddTask(inputs[0], io);
  if (t < 0) {
    if (err) *err = e.LastErrMsg();
    ADD_FAILURE() << "AddTask: " << e.LastErrMsg().toStdString();
    return {};
  }
  for (int i = 1; i < inputs.size(); ++i) {
    io.Options = inOpts.value(i);
    if (e.AddInput(t, inputs[i], io) < 0) {
      ADD_FAILURE() << "AddInput: " << e.LastErrMsg().toStdString();
      return {};
    }
  }
  nv::TOutputOptions oo;
  oo.Options = outOpts;
  oo.Join = join;
  if (e.SetOutput(t, out, oo) < 0) {
    if (err) *err = e.LastErrMsg();
    ADD_FAILURE() << "SetOutput: " << e.LastErrMsg().toStdString();
    return {};
  }
  RunResult r = RunToEnd(e);
  const nv::TTerminateInfo* ti = r.Task(0);
  EXPECT_TRUE(ti && ti->Finished && !ti->Exception)
      << (ti ? ti->ExceptionMsg.toStdString() : std::string("no task event"));
  return r;
}

// A test pattern with a sine tone, made by the engine from lavfi sources.
inline QString MakeClip(const QString& dir, const QString& name, int w, int h, double secs,
                        const QString& outOpts = "-c:v libx264 -preset ultrafast -c:a aac -ac 2",
                        int rate = 25, int freq = 440) {
  QString out = dir + "/" + name;
  Convert({QString("testsrc=size=%1x%2:rate=%3:duration=%4").arg(w).arg(h).arg(rate).arg(secs),
           QString("sine=frequency=%1:sample_rate=44100:duration=%2").arg(freq).arg(secs)},
          {"-f lavfi", "-f lavfi"}, out, outOpts);
  return out;
}

// A file made by the ffmpeg tool from the given arguments; answers its path.
inline QString FfmpegMake(const QString& out, const QStringList& args) {
  ToolProcess p;
  p.start("ffmpeg", QStringList{"-loglevel", "error", "-y"} + args + QStringList{out});
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return out;
}

// Arguments of a picture source and a sine tone, H.264 and AAC, as long as the shorter.
inline QStringList PictureAndTone(const QString& picture, const QString& tone) {
  return {"-f",      "lavfi",   "-i",        picture,    "-f",      "lavfi", "-i",  tone,       "-c:v",
          "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a",  "aac", "-shortest"};
}

// The tests of a suite share a temporary folder and one generated clip
// (160 x 120, 2 s, with sound).
class ClipSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new QTemporaryDir();
    ASSERT_TRUE(dir->isValid());
    src = MakeClip(dir->path(), "src.mp4", 160, 120, 2.0);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static QString Out(const QString& name) { return dir->path() + "/" + name; }
  static inline QTemporaryDir* dir = nullptr;
  static inline QString src;
};

inline QJsonObject Probe(const QString& file) {
  ToolProcess p;
  p.start("ffprobe", {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", file});
  p.waitForFinished(30000);
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline QJsonObject ProbeStream(const QJsonObject& probe, const QString& type, int n = 0) {
  for (const auto& v : probe["streams"].toArray()) {
    QJsonObject s = v.toObject();
    if (s["codec_type"].toString() == type && n-- == 0) return s;
  }
  return {};
}

inline double ProbeDuration(const QJsonObject& probe) {
  return probe["format"].toObject()["duration"].toString().toDouble();
}

inline double Rate(const QString& r) {
  QStringList p = r.split('/');
  return p.size() == 2 && p[1].toDouble() != 0 ? p[0].toDouble() / p[1].toDouble() : r.toDouble();
}

// Decodes the first stream of `type` in `file` and hands every frame to
// `take` until it answers false. False when the file or stream cannot be read.
template <typename F>
bool ForEachFrame(const QString& file, AVMediaType type, F take) {
  AVFormatContext* fc = nullptr;
  if (avformat_open_input(&fc, file.toUtf8().constData(), nullptr, nullptr) < 0) return false;
  avformat_find_stream_info(fc, nullptr);
  int s = av_find_best_stream(fc, type, -1, -1, nullptr, 0);
  if (s < 0) {
    avformat_close_input(&fc);
    return false;
  }
  const AVCodec* c = avcodec_find_decoder(fc->streams[s]->codecpar->codec_id);
  AVCodecContext* d = avcodec_alloc_context3(c);
  avcodec_parameters_to_context(d, fc->streams[s]->codecpar);
  avcodec_open2(d, c, nullptr);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  bool more = true;
  auto drain = [&] {
    while (more && avcodec_receive_frame(d, f) >= 0) more = take(f);
  };
  while (more && av_read_frame(fc, pkt) >= 0) {
    if (pkt->stream_index == s && avcodec_send_packet(d, pkt) >= 0) drain();
    av_packet_unref(pkt);
  }
  if (more) {
    avcodec_send_packet(d, nullptr);
    drain();
  }
  av_frame_free(&f);
  av_packet_free(&pkt);
  avcodec_free_context(&d);
  avformat_close_input(&fc);
  return true;
}

// Decodes the first audio stream to interleaved s16.
inline std::vector<int16_t> DecodeAudio(const QString& file, int& channels, int& rate) {
  std::vector<int16_t> out;
  channels = rate = 0;
  SwrContext* swr = nullptr;
  ForEachFrame(file, AVMEDIA_TYPE_AUDIO, [&](AVFrame* f) {
    if (!swr) {
      swr_alloc_set_opts2(&swr, &f->ch_layout, AV_SAMPLE_FMT_S16, f->sample_rate, &f->ch_layout,
                          AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
      swr_init(swr);
      channels = f->ch_layout.nb_channels;
      rate = f->sample_rate;
    }
    std::vector<int16_t> buf(size_t(f->nb_samples + 256) * channels);
    uint8_t* o = reinterpret_cast<uint8_t*>(buf.data());
    int n = swr_convert(swr, &o, f->nb_samples + 256, (const uint8_t**)f->extended_data, f->nb_samples);
    if (n > 0) out.insert(out.end(), buf.begin(), buf.begin() + size_t(n) * channels);
    return true;
  });
  swr_free(&swr);
  return out;
}

// Root mean square of one channel.
inline double Rms(const std::vector<int16_t>& s, int channels, int ch) {
  if (channels <= 0) return 0;
  double sum = 0;
  size_t n = 0;
  for (size_t i = size_t(ch); i < s.size(); i += size_t(channels), ++n) sum += double(s[i]) * s[i];
  return n ? std::sqrt(sum / n) : 0;
}

// How far apart two pictures of the same size are: the mean difference of
// their samples (0..255); 255 for pictures of different sizes.
inline double Apart(const QImage& a, const QImage& b) {
  if (a.isNull() || a.size() != b.size()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * a.width() * a.height());
}

// Decodes video frame `index` (0-based) to an RGB32 image; null when missing.
inline QImage DecodeFrame(const QString& file, int index) {
  QImage img;
  int n = 0;
  ForEachFrame(file, AVMEDIA_TYPE_VIDEO, [&](AVFrame* f) {
    if (n++ != index) return true;
    img = nv::FrameToImage(f);
    return false;
  });
  return img;
}

}  // namespace enctest
