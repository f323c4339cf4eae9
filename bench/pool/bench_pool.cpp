// bench_pool ENCODERS OUTPUT_FOLDER INPUT...: Zentor's encoder pool without a
// window converts every input to MP4 H.264/AAC at its own size and rate, with
// ENCODERS encoders at once. Prints the option text of the first task
// ("options=..."), each encoder's thread share ("threads=N"), then
// "seconds=<s>" from the start of the run to its end.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <cstdio>

#include "converter/core/EncoderPool.h"
#include "converter/core/Probe.h"
#include "converter/core/RunTexts.h"
#include "converter/core/TaskList.h"

using namespace zentor;

namespace {
// The mp4 profile with the input's size and frame rate.
const QString kProfile = "C||K||T||mp4||0&MP4@Original&h264&Original&4000&44100&aac&2&128+";

// The engine's encoders, remembering the option text of the first output.
class RecordingFactory : public TEncoderFactory {
 public:
  std::unique_ptr<TPoolEncoder> Create(const TPoolEncoderSettings& s) override {
    auto e = engine_.Create(s);
    return std::make_unique<Recorder>(std::move(e), this);
  }
  QString options;

 private:
  struct Recorder : TPoolEncoder {
    Recorder(std::unique_ptr<TPoolEncoder> e, RecordingFactory* f) : e_(std::move(e)), f_(f) {
      e_->OnProgress = [this](const nv::TProgressInfo& p) {
        if (OnProgress) OnProgress(p);
      };
      e_->OnTerminate = [this](const nv::TTerminateInfo& t) {
        if (OnTerminate) OnTerminate(t);
      };
    }
    int AddTask(const QString& f, const nv::TInputOptions& io) override { return e_->AddTask(f, io); }
    int AddInput(int t, const QString& f, const nv::TInputOptions& io) override {
      return e_->AddInput(t, f, io);
    }
    int SetOutput(int t, const QString& f, const nv::TOutputOptions& oo) override {
      if (f_->options.isEmpty()) f_->options = oo.Options;
      return e_->SetOutput(t, f, oo);
    }
    void RemoveTask(int t) override { e_->RemoveTask(t); }
    int TaskCount() const override { return e_->TaskCount(); }
    nv::TFFmpeg* Task(int t) override { return e_->Task(t); }
    QString InputFormatName(int t) const override { return e_->InputFormatName(t); }
    QString LastErrMsg() const override { return e_->LastErrMsg(); }
    int LastErrCode() const override { return e_->LastErrCode(); }
    bool Start() override { return e_->Start(); }
    void Pause() override { e_->Pause(); }
    void Resume() override { e_->Resume(); }
    void Stop(bool w) override { e_->Stop(w); }
    bool Working() const override { return e_->Working(); }
    bool Terminated() const override { return e_->Terminated(); }
    std::unique_ptr<TPoolEncoder> e_;
    RecordingFactory* f_;
  };
  TEngineEncoderFactory engine_;
};
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: bench_pool ENCODERS OUTPUT_FOLDER INPUT...\n");
    return 2;
  }
  const int encoders = args[1].toInt();
  const QString folder = args[2].endsWith('/') ? args[2] : args[2] + "/";
  TTaskList list;
  list.OutputFolder = folder;
  for (const QString& file : args.mid(3)) {
    TProbeResult r = ProbeFile(file);
    if (!r.Ok) {
      std::fprintf(stderr, "%s\n", qPrintable(r.Error));
      return 1;
    }
    TMyRec rec;
    rec.ImageIndex = nkFile;
    rec.InputFileName = file;
    rec.Caption = QFileInfo(file).completeBaseName();
    rec.InputLength = rec.Length = r.LengthUs;
    rec.OutFileSet = std::make_unique<TOutFileSet>();
    rec.OutFileSet->SetOutFileSet(r.Set);
    rec.OutFileSet->FileName = file;
    rec.OutFileSet->ProfileStr = kProfile;
    rec.OutFileSet->OutputFileName = folder + rec.Caption;
    list.ApplyProfile(list.AddNode(std::move(rec)));
  }
  RecordingFactory factory;
  TEncoderPool pool(&list, &factory);
  TPoolSettings s;
  s.Slots = encoders;
  s.Cores = std::max(1, QThread::idealThreadCount());
  s.Options.OutputFolder = folder;
  s.Options.MultiThreadingEncoding = true;
  s.Options.AacEncoder = PickAacEncoder();
  int rc = 0;
  QObject::connect(&pool, &TEncoderPool::RunEnded, [&](const TRunSummary& sum) {
    if (!sum.ErrorLines.isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(sum.ErrorLines.join('\n')));
      rc = 1;
    }
    app.quit();
  });
  QElapsedTimer timer;
  timer.start();
  if (!pool.Start(s)) return 1;
  app.exec();
  std::printf("options=%s\n", qPrintable(factory.options.simplified()));
  // Each encoder's share of the cores for its decoder and encoder; the option
  // text names it only when it is more than one.
  std::printf("threads=%d\n", CodecThreadShare(s.Cores, s.Slots));
  std::printf("seconds=%.3f\n", timer.elapsed() / 1000.0);
  return rc;
}
