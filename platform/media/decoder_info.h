#pragma once
// What the decoder reports of an opened input: its format and the
// information of every stream (private to the decoder).
#include "platform/media/decoder.h"

struct AVFormatContext;

namespace nv {

// The format and stream information of an opened input whose stream
// information has been read.
TFileStreamInfo ReadFileStreamInfo(AVFormatContext* fmt, const QString& fileName);

}  // namespace nv
