#pragma once
// What kind of failure a media error code is. The encoder, the decoder and
// the players keep the code of their last failure beside its text
// (LastErrCode, TTerminateInfo::ErrorCode): FFmpeg's AVERROR code, or the one
// the engine gives a failure of its own. The programs say the kind in their
// own language; the text, in FFmpeg's words, is for their logs.
#include <QString>

#include "platform/base/langtable.h"

namespace nv {

enum class TMediaError {
  None,  // no failure (code 0)
  InvalidData,  // damaged, or a form no reader takes
  EndOfFile,  // ended before anything could be read
  NoSuchFile,
  NoPermission,
  NoSpace,  // the disk (or the user's quota) is full
  NotSupported,  // a format, protocol or function this build lacks
  StreamNotFound,  // no stream of the kind asked for (a sound of a silent file)
  CodecNotFound,  // no decoder or encoder for it
  IOError,
  InvalidSetting,  // an option or value the library refuses
  OutOfMemory,
  Other,
};

TMediaError MediaErrorOf(int code);

// The text for `code` from a program's language table, whose rows
// [Messages] MediaInvalidData, MediaEndOfFile, MediaNoSuchFile,
// MediaNoPermission, MediaNoSpace, MediaNotSupported, MediaStreamNotFound,
// MediaCodecNotFound, MediaIOError, MediaInvalidSetting, MediaOutOfMemory and
// MediaOtherError (which may hold "%d" for the code) say the kinds; "" when
// it is no failure or the table lacks the row.
QString MediaErrorText(int code, const TLangText* table, int count);

}  // namespace nv
