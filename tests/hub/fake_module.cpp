// A module for the hub tests. Started as <folder>/<Name> <hub handle>, it
//  - sends the messages listed in NV_FAKE_SEND_<Name> ("869,1,1;86A,-20,5") to the hub,
//  - writes its arguments, folder and send results to $NV_FAKE_DIR/<Name>.log,
//  - ends once $NV_FAKE_DIR/<Name>.gate exists.
#include "platform/suite/messages.h"
#include "platform/suite/window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

int main(int argc, char** argv) {
  namespace suite = nv::suite;
  const QString dir = QString::fromLocal8Bit(qgetenv("NV_FAKE_DIR"));
  const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
  if (dir.isEmpty()) return 2;
  const suite::WindowHandle hub = argc > 1 ? suite::ParseWindowHandle(QString::fromLocal8Bit(argv[1])) : 0;

  QByteArray log;
  for (int i = 0; i < argc; ++i) log += QByteArray(argv[i]) + '\n';
  log += "cwd=" + QDir::currentPath().toLocal8Bit() + '\n';
  log += "pid=" + QByteArray::number(qint64(::getpid())) + '\n';
  const QString sends = QString::fromLocal8Bit(qgetenv(("NV_FAKE_SEND_" + self).toLocal8Bit().constData()));
  for (const QString& item : sends.split(u';', Qt::SkipEmptyParts)) {
    const QStringList f = item.split(u',');
    if (f.size() != 3) continue;
    const bool ok =
        suite::SendMessage(suite::kHubWindowClass, hub, f[0].toInt(nullptr, 16), f[1].toInt(), f[2].toInt());
    log += "sent " + item.toLatin1() + (ok ? " ok" : " failed") + '\n';
  }
  QFile f(dir + u'/' + self + QStringLiteral(".log.tmp"));
  if (!f.open(QIODevice::WriteOnly)) return 1;
  f.write(log);
  f.close();
  QFile::rename(f.fileName(), dir + u'/' + self + QStringLiteral(".log"));

  const QByteArray gate = (dir + u'/' + self + QStringLiteral(".gate")).toLocal8Bit();
  for (int i = 0; i < 3000 && ::access(gate.constData(), F_OK) != 0; ++i) ::usleep(20000);
  return 0;
}
