// Started by the suite tests as a separate process.
//   suite_child lock NAME         take the named mutex, print "locked", wait for stdin to close
//   suite_child report FILE ...   write the arguments and the current folder to FILE, then
//                                 wait until FILE.gate exists
//   suite_child sound [close]     play silence on the sound device, print "sound", run until
//                                 ended; with "close", a terminating signal prints "closing"
//                                 and the program ends normally
#include "platform/media/sounddevice.h"
#include "platform/suite/mutex.h"
#include "platform/suite/terminate.h"

#include <QCoreApplication>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "lock") == 0) {
    nv::suite::NamedMutex m;
    if (!m.Create(QString::fromLocal8Bit(argv[2]))) {
      std::puts("busy");
      return 1;
    }
    std::puts("locked");
    std::fflush(stdout);
    char buf[64];
    while (::read(0, buf, sizeof buf) > 0) {
    }
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "report") == 0) {
    const QString file = QString::fromLocal8Bit(argv[2]);
    QByteArray out;
    for (int i = 0; i < argc; ++i) out += QByteArray(argv[i]) + '\n';
    out += "cwd=" + QDir::currentPath().toLocal8Bit() + '\n';
    out += "sid=" + QByteArray::number(qint64(::getsid(0))) +
           " pid=" + QByteArray::number(qint64(::getpid())) + '\n';
    // Descriptors beyond the standard three that we were given.
    int extra = 0;
    for (int fd = 3; fd < 256; ++fd)
      if (::fcntl(fd, F_GETFD) != -1) ++extra;
    out += "extrafds=" + QByteArray::number(extra) + '\n';
    QFile f(file + ".tmp");
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(out);
    f.close();
    QFile::rename(file + ".tmp", file);
    const QByteArray gate = (file + ".gate").toLocal8Bit();
    for (int i = 0; i < 3000 && ::access(gate.constData(), F_OK) != 0; ++i) ::usleep(20000);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "sound") == 0) {
    struct Silence : nv::TSoundSource {
      void Mix(int16_t*, int) override {}
    } silence;
    QCoreApplication app(argc, argv);
    // As a program's main does: the signals are taken before anything else.
    std::unique_ptr<nv::suite::TerminateSignals> handling;
    if (argc >= 3 && std::strcmp(argv[2], "close") == 0)
      handling = std::make_unique<nv::suite::TerminateSignals>([] {
        std::puts("closing");
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    if (!nv::SoundAttach(&silence)) {
      std::puts("nosound");
      return 1;
    }
    std::puts("sound");
    std::fflush(stdout);
    const int rc = app.exec();
    nv::SoundDetach(&silence);
    return rc;
  }
  return 2;
}
