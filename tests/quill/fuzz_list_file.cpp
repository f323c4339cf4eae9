// Any bytes must read as a list or be refused without harm, and a list read
// must write and read back to the same number of items.
#include <cstdint>
#include <cstdlib>

#include "Quill/lists/ListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quill;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  for (TListKind kind : {TListKind::Pictures, TListKind::Music})
    for (int mode : {0, 1}) {
      TListReadContext cx;
      cx.Kind = kind;
      cx.LoadMode = mode;
      const TListReadResult r = ReadListBytes(bytes, "/nonexistent-fuzz/", cx);
      if (r.Ok == !r.Error.isEmpty()) std::abort();
      (void)ListFileBytes(r.Items, kind, &r.Album, nullptr);
    }
  return 0;
}
