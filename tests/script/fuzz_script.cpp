// Scripts are files on disk that anyone may edit: any text must translate or
// be refused with a message, never crash or hang. Sources are faked.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
  auto probe = [](const QString& path, nv::ScriptSourceInfo* info, QString* err) {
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
  };
  QString graph, err;
  const bool ok = nv::TranslateScript(text, QStringLiteral("/tmp"), probe, &graph, &err);
  if (ok == graph.isEmpty() || (!ok && err.isEmpty())) __builtin_trap();
  return 0;
}
