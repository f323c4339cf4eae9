// The frame-input and wave-input adapters as the slideshow maker drives them.
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <set>

#include "encoder_support_test.h"
#include "platform/media/adapters.h"

using namespace enctest;

namespace {

// Interleaved stereo sine at 44100 Hz, handed out in blocks until `seconds`.
struct SineFeed {
  // Length of the tone in seconds; with 4 bytes per stereo 16-bit frame at 44100 Hz, 2.0 gives
  // 352800 bytes in all and 0.5 gives 88200.
  double seconds = 2.0;
  int64_t bytes = 0;
  // Every call is counted here, including the calls that come after the end of the tone.
  int calls = 0;
  bool closed = false;
  std::vector<int64_t> stamps;
  std::vector<int> answers;  // what the feed answered, per call
  // Records the time stamp of the call. Once every byte has been handed out it returns -1.
  // Otherwise it writes and returns the smallest of `want`, the adapter's FrameSize and the bytes
  // that are left, so the last block of a run may be short.
  int Read(uint8_t* data, const nv::TWaveInputInfo& info, int want) {
    ++calls;
    stamps.push_back(info.TimeStamp);
    int64_t total = int64_t(seconds * 44100) * 4;
    if (bytes >= total) return -1;
    int n = int(std::min<int64_t>({int64_t(want), int64_t(info.FrameSize), total - bytes}));
    auto* s = reinterpret_cast<int16_t*>(data);
    for (int i = 0; i < n / 2; ++i) {
      // bytes / 2 is the number of samples already written, and halving again gives the stereo
      // frame index, so the left and right sample of one frame get the same sine value.
      int64_t frame = (bytes / 2 + i) / 2;
      s[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * double(frame) / 44100));
    }
    bytes += n;
    return n;
  }
};

// Wires both adapters to drawing and tone callbacks and records on which thread, at which time
// stamps and on which buffers the frame callback runs.
struct Slideshow {
  nv::TFrameInputAdapter fia;
  nv::TWaveInputAdapter wia;
  SineFeed feed;
  int frames = 0;
  bool allOnGui = true;
  std::vector<int64_t> stamps;
  // The run test expects two distinct buffer addresses over 50 frames and the same set in the
  // output hook.
  std::set<const uchar*> canvases;  // the memory of every canvas drawn on

  Slideshow() {
    fia.OnReadFrameCanvas = [this](nv::TFrameInputAdapter*, QImage& canvas, const nv::TInputFrameInfo& info) {
      // Stays true only if every frame callback runs on the application's main thread.
      allOnGui = allOnGui && QThread::currentThread() == QCoreApplication::instance()->thread();
      stamps.push_back(info.TimeStamp);
      canvases.insert(canvas.constBits());
      // A moving bar on grey, so frames differ.
      canvas.fill(qRgb(90, 90, 90));
      // The bar is 16 pixels wide and starts at FrameNumber * 4, wrapped at the width; frame 10
      // covers x = 40..55, and that is what the run test samples.
      for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < 16; ++x)
          canvas.setPixel((x + info.FrameNumber * 4) % canvas.width(), y, qRgb(0, 200, 0));
      ++frames;
      return 0;
    };
    wia.OnReadWaveData = [this](nv::TWaveInputAdapter*, uint8_t* data, const nv::TWaveInputInfo& info) {
      // Asks for exactly FrameSize bytes, so only the end of the tone can make a block short.
      return feed.Read(data, info, info.FrameSize);
    };
    // The run test checks that the adapter calls this once the stream has ended.
    wia.OnReadClose = [this](nv::TWaveInputAdapter*) { feed.closed = true; };
  }

  // The task exactly as the making run sets it up (blanks included).
  int Setup(nv::TFFEncoder& e, const QString& out, const QString& extra = QString()) {
    nv::TInputOptions vi;
    vi.Options = " -f frameinput -input_type canvas -pix_fmt bgra -r 25/1 -s 320*240 -re";
    // AddTask gives the task index, or a negative value that is passed back unchanged.
    int t = e.AddTask(fia.InputName(), vi);
    if (t < 0) return t;
    nv::TInputOptions ai;
    ai.Options = " -f waveinput -ar 44100  -ac 2 -sample_fmt s16 -re";
    // The wave adapter becomes input 1 of the same task, which is what InputFileInfo(0, 1) reports
    // on.
    if (e.AddInput(t, wia.InputName(), ai) < 0) return -1;
    nv::TOutputOptions oo;
    oo.Options =
        " -q:v 0 -c:v libx264 -profile:v high -pix_fmt yuv420p -r 25/1 -vf \"scale=320:240\" -c:a aac"
        " -astrict experimental -b:a 128k -ac 2 -ar 44100" +
        extra + " -aspect 4:3 -threads 2 -crf 23";
    // With the hook on, the encoder calls OnVideoOutputHook with a 32-bit Bitmap for each frame
    // before it encodes it.
    oo.VideoOutputHook = true;
    oo.VideoHookBitsPixel = 32;
    // The tests read 0 as success.
    return e.SetOutput(t, out, oo);
  }
};

// With -t 2 at 25 fps the output keeps 50 frames. Stamps are in microseconds at 40000 per frame,
// so frame 49 is at 1960000 and the hook's PTS for frame 25 is 1000000.
TEST(Adapters, MakeATwoSecondVideo) {
  QTemporaryDir dir;
  QString out = dir.path() + "/album.mp4";
  Slideshow s;
  nv::TFFEncoder e;
  ASSERT_EQ(s.Setup(e, out, " -t 00:00:02.000"), 0) << e.LastErrMsg().toStdString();
  EXPECT_TRUE(e.InputFileInfo(0, 0).contains("320x240"));
  EXPECT_TRUE(e.InputFileInfo(0, 1).contains("44100"));
  std::vector<int64_t> hookPts;
  std::set<const uchar*> hookPictures;
  e.OnVideoOutputHook = [&](nv::TFFEncoder*, nv::THookInfo* h) {
    hookPts.push_back(h->PTS);
    hookPictures.insert(h->Bitmap->constBits());
  };
  RunResult r = RunToEnd(e);
  ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished) << (r.Task(0) ? r.Task(0)->ExceptionMsg.toStdString() : "");
  EXPECT_TRUE(s.allOnGui);
  EXPECT_TRUE(s.feed.closed);
  // At least 50, because more canvases may be drawn than the 50 frames that -t keeps; the hook
  // count below is exact.
  ASSERT_GE(s.stamps.size(), 50u);
  EXPECT_EQ(s.stamps[0], 0);
  EXPECT_EQ(s.stamps[1], 40000);
  EXPECT_EQ(s.stamps[49], 1960000);
  ASSERT_EQ(hookPts.size(), 50u);
  EXPECT_EQ(hookPts[25], 1000000);
  // The hook draws on the canvases themselves: no picture is copied for it.
  EXPECT_EQ(hookPictures, s.canvases);
  EXPECT_EQ(s.canvases.size(), 2u);
  QJsonObject p = Probe(out);
  QJsonObject v = ProbeStream(p, "video"), a = ProbeStream(p, "audio");
  EXPECT_EQ(v["codec_name"].toString(), "h264");
  EXPECT_EQ(v["profile"].toString(), "High");
  EXPECT_EQ(v["pix_fmt"].toString(), "yuv420p");
  EXPECT_EQ(v["width"].toInt(), 320);
  EXPECT_EQ(v["display_aspect_ratio"].toString(), "4:3");
  EXPECT_EQ(v["nb_frames"].toString().toInt(), 50);
  EXPECT_EQ(a["channels"].toInt(), 2);
  EXPECT_NEAR(ProbeDuration(p), 2.0, 0.1);
  // The bar of frame 10 sits at x = 40..55.
  QImage f = DecodeFrame(out, 10);
  ASSERT_FALSE(f.isNull());
  // x = 48 lies inside the bar (green 200) and x = 200 lies on the grey (green 90).
  EXPECT_GT(qGreen(f.pixel(48, 120)), 150);
  EXPECT_LT(qGreen(f.pixel(200, 120)), 120);
}

TEST(Adapters, WaveTimeStampsFollowTheBytesHandedOut) {
  QTemporaryDir dir;
  nv::TWaveInputAdapter wia;
  SineFeed feed;
  feed.seconds = 0.5;
  int call = 0;
  std::vector<std::pair<int64_t, int64_t>> seen;  // time stamp given, bytes handed out before
  // Short, odd and empty answers: time moves by exactly what was returned.
  const int pattern[] = {4096, 0, 1002, 4096, 6, 0, 4096};
  // Each call first records the stamp it was given together with the bytes handed out so far, and
  // only then answers from the pattern.
  wia.OnReadWaveData = [&](nv::TWaveInputAdapter*, uint8_t* data, const nv::TWaveInputInfo& info) {
    seen.emplace_back(info.TimeStamp, feed.bytes);
    int want = pattern[call++ % 7];
    // An answer of 0 hands out no bytes without touching the feed, so the next call must get the
    // same time stamp again.
    return want == 0 ? 0 : feed.Read(data, info, want);
  };
  nv::TFFEncoder e;
  nv::TInputOptions io;
  io.Options = "-f waveinput -ar 44100 -ac 2 -sample_fmt s16";
  ASSERT_GE(e.AddTask(wia.InputName(), io), 0) << e.LastErrMsg().toStdString();
  nv::TOutputOptions oo;
  oo.Options = "-c:a pcm_s16le";
  QString out = dir.path() + "/wave.wav";
  ASSERT_EQ(e.SetOutput(0, out, oo), 0) << e.LastErrMsg().toStdString();
  RunResult r = RunToEnd(e);
  ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished);
  ASSERT_GE(seen.size(), 20u);
  for (const auto& [stamp, before] : seen)
    EXPECT_EQ(stamp, (before * 1000000 + 88200) / 176400);  // µs of the bytes before, rounded
  int ch, rate;
  std::vector<int16_t> pcm = DecodeAudio(out, ch, rate);
  // Each decoded sample is 2 bytes, so the decoded sample count times 2 must equal every byte the
  // feed returned.
  EXPECT_EQ(int64_t(pcm.size()) * 2, feed.bytes);  // nothing lost, nothing added
}

// Under ThreadSanitizer everything runs several times slower.
#if defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 4;
#else
constexpr int kSlowdown = 1;
#endif
// Four seconds under ThreadSanitizer, one second otherwise.
constexpr qint64 kStopLimitMs = 1000 * kSlowdown;  // a stop returns within a second

TEST(Adapters, StopFromTheGuiThreadEndsTheRun) {
  // Runs once stopping from the GUI after 20 frames have been drawn, and once stopping from inside
  // the read callback of frame 20.
  for (bool insideEvent : {false, true}) {
    SCOPED_TRACE(insideEvent ? "stop inside the read event" : "stop from a timer");
    QTemporaryDir dir;
    QString out = dir.path() + "/stopped.mp4";
    Slideshow s;
    nv::TFFEncoder e;
    ASSERT_EQ(s.Setup(e, out), 0) << e.LastErrMsg().toStdString();  // no length: only a stop ends it
    qint64 stopMs = -1;
    // stopMs stays -1 if Stop is never reached, which the check on it below catches.
    auto stop = [&] {
      QElapsedTimer t;
      t.start();
      e.Stop(true);
      stopMs = t.elapsed();
    };
    if (insideEvent) {
      // The original callback is copied and captured by value because the member is reassigned
      // next; calling the member from the wrapper would call the wrapper itself.
      auto draw = s.fia.OnReadFrameCanvas;
      s.fia.OnReadFrameCanvas = [&, draw](nv::TFrameInputAdapter* a, QImage& c,
                                          const nv::TInputFrameInfo& i) {
        int r = draw(a, c, i);
        if (i.FrameNumber == 20) stop();
        return r;
      };
    }
    RunResult r;
    e.OnTerminate = [&](nv::TFFEncoder*, const nv::TTerminateInfo& t) {
      r.terms.push_back(t);
      // A negative TaskIndex marks the end of the whole run, not of one task.
      r.ended = r.ended || t.TaskIndex < 0;
    };
    ASSERT_TRUE(e.Start(1));
    if (!insideEvent) {
      ASSERT_TRUE(WaitFor([&] { return s.frames >= 20; }, 20000));
      stop();
    }
    ASSERT_TRUE(WaitFor([&] { return r.ended; }, 5000 * kSlowdown));
    EXPECT_GE(stopMs, 0);
    EXPECT_LT(stopMs, kStopLimitMs);
    EXPECT_TRUE(e.Terminated());
    ASSERT_TRUE(r.Task(0));
    // A stopped task reports neither Finished nor Exception.
    EXPECT_FALSE(r.Task(0)->Finished);
    EXPECT_FALSE(r.Task(0)->Exception);
    EXPECT_EQ(r.terms.back().TaskIndex, -1);
    // What was made before the stop is a proper file.
    EXPECT_GE(ProbeStream(Probe(out), "video")["nb_frames"].toString().toInt(), 15);
  }
}

// Sees the queued read events on their way to the adapter.
struct ReadEventWatch : QObject {
  // Called for each queued-call event on the watched object before it is delivered; returning
  // false lets every event go on.
  std::function<void()> beforeDelivery;
  bool eventFilter(QObject*, QEvent* ev) override {
    if (ev->type() == QEvent::MetaCall && beforeDelivery) beforeDelivery();
    return false;
  }
};

TEST(Adapters, NoReadEventRunsAfterTheStop) {
  // A read event already waiting in the queue when the stop comes is dropped:
  // the program never draws a frame for a run it has stopped.
  QTemporaryDir dir;
  Slideshow s;
  nv::TFFEncoder e;
  ASSERT_EQ(s.Setup(e, dir.path() + "/late.mp4"), 0) << e.LastErrMsg().toStdString();
  int framesAtStop = -1;
  ReadEventWatch watch;
  watch.beforeDelivery = [&] {
    // Stops when the event for the sixth frame is about to be delivered, and only once; the check
    // below requires that this already queued event draws nothing.
    if (s.frames == 5 && framesAtStop < 0) {
      e.Stop(true);
      framesAtStop = s.frames;
    }
  };
  s.fia.installEventFilter(&watch);
  RunResult r;
  e.OnTerminate = [&](nv::TFFEncoder*, const nv::TTerminateInfo& t) {
    r.terms.push_back(t);
    r.ended = r.ended || t.TaskIndex < 0;
  };
  ASSERT_TRUE(e.Start(1));
  ASSERT_TRUE(WaitFor([&] { return r.ended; }, 20000));
  EXPECT_EQ(framesAtStop, 5);
  EXPECT_EQ(s.frames, 5);
  ASSERT_TRUE(r.Task(0));
  EXPECT_FALSE(r.Task(0)->Finished);
}

TEST(Adapters, OutputHookBlendsOverACanvasClearedToZero) {
  // The program clears its canvas with all four bytes zero and paints only the
  // colours; a half-transparent overlay of the output hook must still cover
  // the picture, not replace it.
  QTemporaryDir dir;
  nv::TFrameInputAdapter fia;
  fia.OnReadFrameCanvas = [](nv::TFrameInputAdapter*, QImage& c, const nv::TInputFrameInfo& i) {
    // Alpha 0 with green 200. Under the half-white veil the expected red is about 255 * 0.5 = 128
    // and the expected green about (255 + 200) / 2 = 228. The right half, outside the 32-pixel
    // veil, keeps green 200 and red near 0.
    c.fill(qRgba(0, 200, 0, 0));
    // Frames 0 to 4 are drawn and frame 5 answers -1, which ends the stream.
    return i.FrameNumber < 5 ? 0 : -1;
  };
  nv::TFFEncoder e;
  nv::TInputOptions io;
  io.Options = "-f frameinput -r 25 -s 64x48";
  ASSERT_GE(e.AddTask(fia.InputName(), io), 0) << e.LastErrMsg().toStdString();
  nv::TOutputOptions oo;
  // crf 0 with full-resolution chroma keeps the colours close enough for the tolerance of 6.
  oo.Options = "-c:v libx264 -preset ultrafast -crf 0 -pix_fmt yuv444p";
  oo.VideoOutputHook = true;
  e.OnVideoOutputHook = [](nv::TFFEncoder*, nv::THookInfo* h) {
    QPainter p(h->Bitmap);
    p.fillRect(0, 0, 32, 48, QColor(255, 255, 255, 128));
  };
  QString out = dir.path() + "/veil.mp4";
  ASSERT_EQ(e.SetOutput(0, out, oo), 0) << e.LastErrMsg().toStdString();
  RunResult r = RunToEnd(e);
  ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished);
  QImage f = DecodeFrame(out, 2);
  ASSERT_FALSE(f.isNull());
  QRgb veiled = f.pixel(10, 20), plain = f.pixel(50, 20);
  EXPECT_NEAR(qRed(veiled), 128, 6);
  EXPECT_NEAR(qGreen(veiled), 228, 6);
  EXPECT_NEAR(qGreen(plain), 200, 6);
  EXPECT_LT(qRed(plain), 8);
}

TEST(Adapters, EventOnTheWorkerWhenAsked) {
  QTemporaryDir dir;
  nv::TFrameInputAdapter fia;
  // With this false the callback runs off the main thread, so onGui must stay false.
  fia.TriggerEventInMainThread = false;
  bool onGui = false;
  fia.OnReadFrameCanvas = [&](nv::TFrameInputAdapter*, QImage& c, const nv::TInputFrameInfo& i) {
    onGui = onGui || QThread::currentThread() == QCoreApplication::instance()->thread();
    c.fill(qRgb(i.FrameNumber, 0, 0));
    // Frames 0 to 9 are drawn, which gives the 10 frames checked below.
    return i.FrameNumber < 10 ? 0 : -1;  // a negative answer ends the stream
  };
  nv::TFFEncoder e;
  nv::TInputOptions io;
  io.Options = "-f frameinput -r 10 -s 64x48";
  ASSERT_GE(e.AddTask(fia.InputName(), io), 0) << e.LastErrMsg().toStdString();
  nv::TOutputOptions oo;
  oo.Options = "-c:v libx264 -preset ultrafast";
  ASSERT_EQ(e.SetOutput(0, dir.path() + "/worker.mp4", oo), 0);
  RunResult r = RunToEnd(e);
  ASSERT_TRUE(r.Task(0) && r.Task(0)->Finished);
  EXPECT_FALSE(onGui);
  EXPECT_EQ(ProbeStream(Probe(dir.path() + "/worker.mp4"), "video")["nb_frames"].toString().toInt(), 10);
}

// The refused cases are a name that matches no adapter, the name of a destroyed adapter, a frame
// input without a size, a frame input with a pixel format other than BGRA, and a float wave
// format; a bare waveinput is accepted.
TEST(Adapters, OnlyLiveAdaptersAreAccepted) {
  nv::TFFEncoder e;
  nv::TInputOptions io;
  io.Options = "-f frameinput -r 25 -s 64x48";
  EXPECT_LT(e.AddTask("12345", io), 0);
  EXPECT_TRUE(e.LastErrMsg().contains("No frame input adapter"));
  QString name;
  {
    nv::TFrameInputAdapter gone;
    // The name outlives its adapter, which is destroyed at the end of this block.
    name = gone.InputName();
  }
  EXPECT_LT(e.AddTask(name, io), 0);
  nv::TFrameInputAdapter fia;
  io.Options = "-f frameinput -r 25";
  EXPECT_LT(e.AddTask(fia.InputName(), io), 0);  // no size
  io.Options = "-f frameinput -r 25 -s 64x48 -pix_fmt yuv420p";
  EXPECT_LT(e.AddTask(fia.InputName(), io), 0);  // the canvas is BGRA
  nv::TWaveInputAdapter wia;
  io.Options = "-f waveinput -ar 44100 -ac 2 -sample_fmt fltp";
  EXPECT_LT(e.AddTask(wia.InputName(), io), 0);
  io.Options = "-f waveinput";
  EXPECT_GE(e.AddTask(wia.InputName(), io), 0);
}

}  // namespace
