// Option texts come from profile tables and documents: any text must parse or
// be refused with a message, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/media/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  nv::ParsedInput in;
  nv::ParsedOutput out;
  std::string a = nv::ParseInputOptions(text, in);
  std::string b = nv::ParseOutputOptions(text, out);
  // What is accepted is in range for the engine.
  if (a.empty() && ((in.width > 0) != (in.height > 0) || (in.rateNum > 0 && in.rateDen <= 0)))
    __builtin_trap();
  if (b.empty() &&
      ((out.width > 0) != (out.height > 0) || out.volume < 0 || (out.rateNum > 0 && out.rateDen <= 0)))
    __builtin_trap();
  (void)nv::TokenizeOptions(text);
  return 0;
}
