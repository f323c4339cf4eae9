#pragma once
// A stand-in reader for TMediaInfo (tests/media/mediainfo_fake_reader.py),
// set as the reader while it lives: it logs what the client asks, so a test
// sees what was sent and which reader was started, and can end or stop it.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/types.h>

#include "platform/media/mediainfo.h"

namespace nv::test {

// mode: "" answers every question; "die" or "stop" ends or stops the reader
// at the first request after a file opened. askTimeLimitMs: how long a
// stopped reader is waited for (0: the usual limit).
class TFakeReader {
 public:
  TFakeReader(const QTemporaryDir& dir, const char* mode, int askTimeLimitMs = 0)
      : log_(dir.filePath(QStringLiteral("fake-%1.log").arg(++count_))) {
    const QString script = dir.filePath(QStringLiteral("fake-%1.sh").arg(count_));
    QFile f(script);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nexec /usr/bin/python3 '%1' '%2' '%3'\n")
                .arg(QStringLiteral(NORVANE_SOURCE_DIR "/tests/media/mediainfo_fake_reader.py"), log_,
                     QString::fromLatin1(mode))
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    nv::SetMediaInfoReader(script, 0, askTimeLimitMs);
  }
  ~TFakeReader() { nv::SetMediaInfoReader(QString(), 0); }
  // The log's lines: "start PID", then one operation letter a request.
  QStringList Log() const {
    QFile f(log_);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                       : QStringList();
  }
  pid_t Pid() const { return pid_t(Log().value(0).section(' ', 1).toInt()); }

 private:
  static inline int count_ = 0;
  QString log_;
};

}  // namespace nv::test
