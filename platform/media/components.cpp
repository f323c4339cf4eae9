/*
 * Answers whether this FFmpeg build has a named decoder, encoder, demuxer, muxer or filter, each
 * through the library's own lookup for that kind.
 */
#include "platform/media/components.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
}

#include "platform/media/input_open.h"

namespace nv {

bool HasMediaComponent(TMediaComponent kind, const QString& name) {
  const QByteArray n = name.toUtf8();
  switch (kind) {
    case TMediaComponent::Decoder: return avcodec_find_decoder_by_name(n.constData()) != nullptr;
    case TMediaComponent::Encoder: return avcodec_find_encoder_by_name(n.constData()) != nullptr;
    case TMediaComponent::Demuxer:
      RegisterInputDevices();
      return av_find_input_format(n.constData()) != nullptr;
    case TMediaComponent::Muxer: return av_guess_format(n.constData(), nullptr, nullptr) != nullptr;
    case TMediaComponent::Filter: return avfilter_get_by_name(n.constData()) != nullptr;
  }
  return false;
}

bool HasMuxerForExtension(const QString& ext) {
  // av_guess_format matches on a file name's extension, so "x" is prefixed to form a name such as
  // "x.mp4". ext must include its dot.
  const QByteArray file = ("x" + ext).toUtf8();
  return av_guess_format(nullptr, file.constData(), nullptr) != nullptr;
}

}  // namespace nv
