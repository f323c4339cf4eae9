/*
 * Sorts libavutil error codes into a few kinds and finds the caller's localised message for a
 * kind. MediaErrorOf turns a code into a TMediaError, treating any non-negative code as None.
 * MediaErrorText uses that kind to pick a key, then searches the caller's table for the matching
 * row in the "Messages" section.
 */
#include "platform/media/media_error.h"

#include "platform/base/format.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

namespace nv {

TMediaError MediaErrorOf(int code) {
  // Non-negative values are successes or counts, not errors.
  if (code >= 0) return TMediaError::None;
  switch (code) {
    case AVERROR_INVALIDDATA: return TMediaError::InvalidData;
    case AVERROR_EOF: return TMediaError::EndOfFile;
    case AVERROR(ENOENT):
    case AVERROR(ENOTDIR): return TMediaError::NoSuchFile;
    case AVERROR(EACCES):
    case AVERROR(EPERM):
    case AVERROR(EROFS): return TMediaError::NoPermission;
    case AVERROR(ENOSPC):
    case AVERROR(EDQUOT):
    case AVERROR(EFBIG): return TMediaError::NoSpace;
    case AVERROR(ENOSYS):
    case AVERROR(EOPNOTSUPP):
    case AVERROR(EPROTONOSUPPORT):
    case AVERROR_PATCHWELCOME:
    case AVERROR_DEMUXER_NOT_FOUND:
    case AVERROR_MUXER_NOT_FOUND:
    case AVERROR_PROTOCOL_NOT_FOUND:
    case AVERROR_FILTER_NOT_FOUND:
    case AVERROR_BSF_NOT_FOUND: return TMediaError::NotSupported;
    case AVERROR_STREAM_NOT_FOUND: return TMediaError::StreamNotFound;
    case AVERROR_DECODER_NOT_FOUND:
    case AVERROR_ENCODER_NOT_FOUND: return TMediaError::CodecNotFound;
    case AVERROR(EIO):
    case AVERROR(EPIPE): return TMediaError::IOError;
    // A reader's EINVAL counts as a setting problem here; ReadingCode turns it into invalid data
    // before it reaches this point.
    case AVERROR(EINVAL):
    case AVERROR(ERANGE):
    case AVERROR(EDOM):
    case AVERROR_OPTION_NOT_FOUND: return TMediaError::InvalidSetting;
    case AVERROR(ENOMEM): return TMediaError::OutOfMemory;
    default: return TMediaError::Other;
  }
}

QString MediaErrorText(int code, const TLangText* table, int count) {
  // The keys are indexed by TMediaError value; slot 0 belongs to None, which never reaches a
  // lookup.
  static const char* const kKeys[] = {nullptr,
                                      "MediaInvalidData",
                                      "MediaEndOfFile",
                                      "MediaNoSuchFile",
                                      "MediaNoPermission",
                                      "MediaNoSpace",
                                      "MediaNotSupported",
                                      "MediaStreamNotFound",
                                      "MediaCodecNotFound",
                                      "MediaIOError",
                                      "MediaInvalidSetting",
                                      "MediaOutOfMemory",
                                      "MediaOtherError"};
  // This holds only while Other is the last kind and each kind has exactly one key.
  static_assert(sizeof kKeys / sizeof *kKeys == size_t(TMediaError::Other) + 1);
  const TMediaError kind = MediaErrorOf(code);
  if (kind == TMediaError::None) return QString();
  for (int i = 0; i < count; ++i) {
    const TLangText& row = table[i];
    // The first row with section "Messages" and the kind's key wins.
    if (qstrcmp(row.section, "Messages") != 0 || qstrcmp(row.key, kKeys[int(kind)]) != 0) continue;
    // Only the text for Other receives the numeric code, through Format, because that kind cannot
    // name the cause itself.
    return kind == TMediaError::Other ? Format(*row.global, code) : *row.global;
  }
  // A kind with no row in the table gets an empty string, the same result as for None.
  return QString();
}

}  // namespace nv
