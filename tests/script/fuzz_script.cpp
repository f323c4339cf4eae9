// Scripts are files on disk that anyone may edit: any text must translate or
// be refused with a message, never crash or hang. Sources are faked. An
// input starting with "V" is a VobSub pair instead (the index text, a zero
// byte, the .sub bytes), read by a script that burns it in.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "platform/script/script.h"

namespace {

bool FakeProbe(const QString& path, nv::ScriptSourceInfo* info, QString* err) {
  if (path.endsWith(QLatin1String("missing"))) {
    *err = QStringLiteral("missing");
    return false;
  }
  info->hasVideo = !path.endsWith(QLatin1String(".wav"));
  info->width = 640;
  info->height = 360;
  info->fps = 25;
  info->yv12 = true;
  info->seconds = 4;
  info->audio = {{1, path.endsWith(QLatin1String("6ch")) ? 6 : 2, 48000}};
  return true;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
  QString text = QString::fromUtf8(bytes), dir = QStringLiteral("/tmp");
  if (bytes.startsWith('V')) {
    static QTemporaryDir pairs;
    const int zero = bytes.indexOf('\0');
    const QByteArray idx = bytes.mid(1, zero < 0 ? -1 : zero - 1),
                     sub = zero < 0 ? QByteArray() : bytes.mid(zero + 1);
    if (!pairs.isValid() ||
        !WriteFile(pairs.filePath("f.idx"), "# VobSub index file, v7 (do not modify this line!)\n" + idx) ||
        !WriteFile(pairs.filePath("f.sub"), sub))
      return 0;
    text = QStringLiteral("c=FFVideoSource(\"a.mp4\")\nVobSub(c,\"f\")");
    dir = pairs.path();
  }
  QString graph, err;
  const bool ok = nv::TranslateScript(text, dir, FakeProbe, &graph, &err);
  if (ok == graph.isEmpty() || (!ok && err.isEmpty())) __builtin_trap();
  return 0;
}
