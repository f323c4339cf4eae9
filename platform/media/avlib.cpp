/*
 * Checks once that each FFmpeg library found at run time has the major version it was compiled
 * against, then registers devices; LoadSDLLib separately checks the SDL major version. The loaded
 * flags and the last error text are globals guarded by gLock, and every accessor takes that lock.
 * AVLibVersionText lists the run-time versions.
 */
#include "platform/media/avlib.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#define SDL_MAIN_HANDLED
#include <SDL_version.h>

#include <QStringList>
#include <mutex>

namespace nv {

namespace {

std::mutex gLock;
bool gAV = false;
bool gSDL = false;
QString gErr;

struct TLib {
  const char* Name;
  unsigned Runtime;
  unsigned BuiltMajor;
};

QString Ver(unsigned v) {
  // A packed version holds the major above bit 16, the minor in bits 8 to 15 and the micro in the
  // low byte, so 0x3B1B64 reads "59.27.100".
  return QString::fromLatin1("%1.%2.%3").arg(v >> 16).arg((v >> 8) & 0xff).arg(v & 0xff);
}

std::vector<TLib> Libs() {
  return {{"libavutil", avutil_version(), LIBAVUTIL_VERSION_MAJOR},
          {"libavcodec", avcodec_version(), LIBAVCODEC_VERSION_MAJOR},
          {"libavformat", avformat_version(), LIBAVFORMAT_VERSION_MAJOR},
          {"libavfilter", avfilter_version(), LIBAVFILTER_VERSION_MAJOR},
          {"libavdevice", avdevice_version(), LIBAVDEVICE_VERSION_MAJOR},
          {"libswscale", swscale_version(), LIBSWSCALE_VERSION_MAJOR},
          {"libswresample", swresample_version(), LIBSWRESAMPLE_VERSION_MAJOR}};
}

}  // namespace

bool AVLibLoaded() {
  std::lock_guard<std::mutex> g(gLock);
  return gAV;
}

bool SDLLibLoaded() {
  std::lock_guard<std::mutex> g(gLock);
  return gSDL;
}

QString AVLibErrMsg() {
  std::lock_guard<std::mutex> g(gLock);
  return gErr;
}

bool LoadAVLib(const QString& libFolder, bool loadSDL) {
  Q_UNUSED(libFolder);
  {
    std::lock_guard<std::mutex> g(gLock);
    if (!gAV) {
      for (const TLib& l : Libs()) {
        // Only major versions must match; minor and micro differences are accepted.
        if ((l.Runtime >> 16) != l.BuiltMajor) {
          gErr = QString::fromLatin1("%1 %2 found, version %3 needed")
                     .arg(QLatin1String(l.Name), Ver(l.Runtime))
                     .arg(l.BuiltMajor);
          // gAV stays false, so a later call checks again, and gErr keeps the reason.
          return false;
        }
      }
      avdevice_register_all();
      gAV = true;
      gErr.clear();
    }
  }
  // This runs after the lock is released, because LoadSDLLib takes gLock itself and std::mutex is
  // not recursive.
  return !loadSDL || LoadSDLLib();
}

bool LoadSDLLib(const QString& libPath) {
  Q_UNUSED(libPath);
  std::lock_guard<std::mutex> g(gLock);
  if (gSDL) return true;
  SDL_version v{};
  SDL_GetVersion(&v);
  if (v.major != SDL_MAJOR_VERSION) {
    // Only a matching major version counts as available.
    gErr = QStringLiteral("SDL 2 is not available");
    return false;
  }
  gSDL = true;
  return true;
}

bool AVLibHasEncoder(const QString& name) {
  const QByteArray n = name.toLatin1();
  // An empty name answers false without a lookup.
  return !n.isEmpty() && avcodec_find_encoder_by_name(n.constData()) != nullptr;
}

QString AVLibVersionText() {
  QStringList parts;
  for (const TLib& l : Libs())
    parts << QString::fromLatin1("%1 %2").arg(QLatin1String(l.Name), Ver(l.Runtime));
  return parts.join(QLatin1String(", "));
}

}  // namespace nv
