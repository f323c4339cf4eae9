// The first bytes choose the arguments, the rest is the format text.
#include "platform/base/format.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nv::FormatArgs args;
  size_t i = 0;
  // The first byte modulo 6 sets how many arguments to build, 0 to 5; a first byte of 13 asks for
  // one.
  size_t count = size > 0 ? data[i++] % 6 : 0;
  // The loop stops when the input runs out, so fewer arguments may be built.
  for (size_t a = 0; a < count && i < size; ++a) {
    uint8_t kind = data[i++] % 3;
    uint64_t bits = 0;
    // Up to 8 bytes fill bits; near the end fewer are copied and the rest stays zero.
    size_t n = std::min<size_t>(8, size - i);
    std::memcpy(&bits, data + i, n);
    i += n;
    if (kind == 0) {
      args.append(nv::FormatArg(int64_t(bits)));
    } else if (kind == 1) {
      double d;
      // Reusing the raw bits lets NaN, infinities and denormals reach Format.
      std::memcpy(&d, &bits, sizeof d);
      args.append(nv::FormatArg(d));
    } else {
      args.append(nv::FormatArg(QString::number(bits, 36)));
    }
  }
  // The bytes left after the arguments are the format, read as UTF-8.
  QString fmt = QString::fromUtf8(reinterpret_cast<const char*>(data + i), qsizetype(size - i));
  QString out = nv::Format(fmt, args);
  (void)out;
  return 0;
}
