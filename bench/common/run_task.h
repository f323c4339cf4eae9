#pragma once
// Runs task 0 of an encoder (its input already added) to its output with the
// given option text, timed from Start to the final end event. Prints
// "seconds=<s>" and answers the process exit code.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <cstdio>

#include "platform/media/encoder.h"

inline int RunTimedTask(QCoreApplication& app, nv::TFFEncoder& e, const QString& output,
                        const QString& options) {
  nv::TOutputOptions oo;
  oo.Options = options;
  if (e.SetOutput(0, output, oo) < 0) {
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
