// The user's profile table is a file anyone may edit or cut short: any bytes
// must load or be refused with a message, and every profile taken must have
// a format name and bitrates in range.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "converter/core/Profiles.h"

// The key the seeds are scrambled with.
constexpr uint32_t kSeedKey = 0x12345678u;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zentor;
  static QTemporaryDir dir;
  if (!dir.isValid()) std::abort();
  const QString file = dir.filePath("NVVCD_CHS.nvd");
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  const TProfileTable t = LoadProfileTable(file, kSeedKey);
  // A table cut short is taken as a whole or not at all.
  if (t.Error.contains(QLatin1String("cut short")) && !t.Categories.isEmpty()) std::abort();
  for (const TProfileCategory& c : t.Categories)
    for (const TProfileItem& p : c.Profiles) {
      const TOutputProfileOptions o = ParseProfileString(p.Cell);
      for (const QChar ch : o.Formats + o.FileFormats)
        if (ch == u' ' || ch == u'-' || ch == u'/' || ch == u':') std::abort();
      if (o.V_BitRate < 0 || o.V_BitRate > kMaxVideoKbps || !(o.A_BitRate >= 0) ||
          o.A_BitRate > kMaxAudioKbps)
        std::abort();
      (void)GetVedioBitRate(p.Cell);
    }
  return 0;
}
