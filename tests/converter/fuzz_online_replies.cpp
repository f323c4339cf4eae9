// The update and banner servers' answers, and a Content-Range header, as
// they come from the network.
#include <cstdint>

#include "converter/core/OnlineServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const zentor::TUpdateReply u = zentor::ParseUpdateReply(QString::fromUtf8(bytes), 20150509);
  if (u.Newer && u.Error.isEmpty() && (u.ThreadCount < 1 || u.ThreadCount > 10 || u.Size < 1))
    __builtin_trap();
  const zentor::TBannerReply b = zentor::ParseBannerReply(bytes);
  if (!b.FileName.isEmpty() && (b.FileName.contains('/') || b.FileName.startsWith('.'))) __builtin_trap();
  qint64 first = 0, last = 0, total = 0;
  if (nv::net::ParseContentRange(bytes, &first, &last, &total) && (first < 0 || last < first))
    __builtin_trap();
  return 0;
}
