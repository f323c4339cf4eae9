#pragma once
// Which parts this build of the media libraries has: decoders, encoders,
// readers, writers and filters, looked up by name.
#include <QString>

namespace nv {

enum class TMediaComponent { Decoder, Encoder, Demuxer, Muxer, Filter };

bool HasMediaComponent(TMediaComponent kind, const QString& name);
// A writer for files of this extension (".mp4").
bool HasMuxerForExtension(const QString& ext);

}  // namespace nv
