// bench_transcode INPUT OUTPUT [OPTIONS...]: one encoder task, timed from Start
// to the final end event; prints "seconds=<s>".
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

#include "platform/media/encoder.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: bench_transcode INPUT OUTPUT [OPTIONS...]\n");
    return 2;
  }
  nv::TFFEncoder e;
  nv::TInputOptions io;
  if (e.AddTask(args[1], io) < 0) {
    std::fprintf(stderr, "%s\n", qPrintable(e.LastErrMsg()));
    return 1;
  }
  nv::TOutputOptions oo;
  oo.Options = args.mid(3).join(' ');
  if (e.SetOutput(0, args[2], oo) < 0) {
    std::fprintf(stderr, "%s\n", qPrintable(e.LastErrMsg()));
    return 1;
  }
  int rc = 0;
  e.OnTerminate = [&](nv::TFFEncoder*, const nv::TTerminateInfo& t) {
    if (t.Exception) {
      std::fprintf(stderr, "%s\n", qPrintable(t.ExceptionMsg));
      rc = 1;
    }
    if (t.TaskIndex < 0) app.quit();
  };
  QElapsedTimer timer;
  timer.start();
  e.Start(1);
  app.exec();
  std::printf("seconds=%.3f\n", timer.elapsed() / 1000.0);
  return rc;
}
