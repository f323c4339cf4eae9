// Any text must be refused as a profile or give option values that hold no
// separator, and every stored form must read back what was written.
#include <cstdint>
#include <cstdlib>

#include "Quill/profiles/OutputOptions.h"
#include "Quill/profiles/ProfileString.h"
#include "Quill/profiles/ProfileTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quill;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  nv::TOutputOptions P;
  TOutputProfileValues L;
  if (SetOutputOptions(&P, text, &L)) {
    for (const QString& v :
         {L.LVideoCodec, L.LAudioCodec, L.LForceFormat, L.LFileExt, L.LFrameSize, L.LFrameRate})
      if (v.contains(QLatin1Char(' ')) || v.contains(QLatin1Char('-'))) std::abort();
  } else if (!P.Options.isEmpty()) {
    std::abort();
  }
  // The table form cannot carry a NUL unit (a decoded 0 means "unchanged"); profiles hold none.
  QString back;
  if (!text.contains(QChar(0)) &&
      (!DecodeProfileTable(EncodeProfileTable(text, 0x1234u), 0x1234u, &back) || back != text))
    std::abort();
  (void)UnscrambleProfile(text, &back);
  (void)AspectRatioText(size % 2, size ? double(data[0]) / double(size) : 0.0);
  return 0;
}
