// Any bytes must load without harm, and what we write must read back the same.
#include "platform/base/ini.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nv::IniFile ini;
  ini.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  // Every section and key found is read as a string, an integer and a float, so each value's
  // parsing is exercised.
  for (const QString& s : ini.Sections())
    for (const QString& k : ini.Keys(s)) {
      (void)ini.ReadString(s, k);
      (void)ini.ReadInteger(s, k, 0);
      (void)ini.ReadFloat(s, k, 0);
    }
  // The value holds CR LF and a section-like "[x]".
  ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("v\r\n[x]"));
  const QByteArray written = ini.ToBytes();
  nv::IniFile back;
  back.LoadFromBytes(written);
  // Loading the written bytes and writing again must give them back unchanged.
  if (back.ToBytes() != written) std::abort();
  // CR and LF each become a space, so the value stays on one line and "[x]" cannot open a section.
  if (back.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key")) != QStringLiteral("v  [x]"))
    std::abort();
  return 0;
}
