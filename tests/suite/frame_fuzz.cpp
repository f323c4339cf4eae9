// Whatever arrives on a window's socket: parsing never crashes, and a frame
// taken as whole encodes back to the same bytes.
#include "platform/suite/window.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nv::suite::wire;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  Request r;
  QString error;
  if (ParseRequest(bytes, &r, &error) == ParseResult::Complete) {
    const QByteArray again = EncodeRequest(r.kind, r.target, r.msg, r.wParam, r.lParam, r.text.toUtf8());
    if (again != bytes) std::abort();
  }
  return 0;
}
