/*
 * Reads a video stream's display matrix and turns its rotation into clockwise degrees, plus an
 * ffmpeg filter chain that makes the picture upright. A non-video stream, a missing or short
 * matrix, or an angle within a degree of zero gives the default TUpright.
 */
#include "platform/script/stream_upright.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <QStringList>
#include <cmath>

namespace nv {

TUpright StreamUpright(const AVStream* st) {
  TUpright u;
  if (!st || st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return u;
  size_t size = 0;
  const auto* m =
      reinterpret_cast<const int32_t*>(av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size));
  if (!m || size < 9 * sizeof(int32_t)) return u;
  // The matrix turns counter-clockwise; people count clockwise.
  double theta = -std::round(av_display_rotation_get(m));
  if (std::isnan(theta)) return u;
  // Brings the angle into [0, 360) with slight slack below 360: -90 becomes 270, and 359.5 becomes
  // -0.5, which counts as no rotation.
  theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
  if (std::fabs(theta - 90) < 1.0) {
    u.Rotation = 90;
    // The sign of m[3] tells a mirrored matrix from a plain turn.
    u.Filters = QLatin1String(m[3] > 0 ? "transpose=cclock_flip" : "transpose=clock");
  } else if (std::fabs(theta - 180) < 1.0) {
    u.Rotation = 180;
    QStringList f;
    if (m[0] < 0) f << QStringLiteral("hflip");
    if (m[4] < 0) f << QStringLiteral("vflip");
    u.Filters = f.join(QLatin1Char(','));
  } else if (std::fabs(theta - 270) < 1.0) {
    u.Rotation = 270;
    u.Filters = QLatin1String(m[3] < 0 ? "transpose=clock_flip" : "transpose=cclock");
  } else if (std::fabs(theta) > 1.0) {
    u.Rotation = int(theta) % 360;
    u.Filters = QString::fromLatin1("rotate=%1*PI/180").arg(theta, 0, 'f', 6);
  }
  return u;
}

}  // namespace nv
