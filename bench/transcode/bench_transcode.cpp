// bench_transcode INPUT OUTPUT [OPTIONS...]: one encoder task, timed from Start
// to the final end event; prints "seconds=<s>".
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "platform/media/encoder.h"
#include "bench/common/run_task.h"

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
  return RunTimedTask(app, e, args[2], args.mid(3).join(' '));
}
