#include "platform/base/langtable.h"

#include "platform/base/ini.h"

namespace nv {

void LoadLanguageTable(const TLangText* table, int count, const QString& fileName) {
  // An unreadable file leaves the reader empty: every text gets its default.
  IniFile ini;
  ini.Load(fileName);
  for (int i = 0; i < count; ++i) {
    const TLangText& t = table[i];
    const QString sec = QString::fromLatin1(t.section);
    const QString key = QString::fromLatin1(t.key);
    *t.global = ini.ValueExists(sec, key) ? ini.ReadString(sec, key) : QString::fromUtf8(t.englishDefault);
  }
}

}  // namespace nv
