#include "converter/core/Languages.h"

#include "platform/base/ini.h"

namespace zentor {

namespace lang {
#define LANG_TEXT(section, key, global, def) QString global = QString::fromUtf8(def);
#include "converter/core/LanguageTable.inc"
#undef LANG_TEXT
}  // namespace lang

namespace {
const TLangText kTable[] = {
#define LANG_TEXT(section, key, global, def) {section, key, #global, def, &lang::global},
#include "converter/core/LanguageTable.inc"
#undef LANG_TEXT
};
}  // namespace

const TLangText* LanguageTable() { return kTable; }
int LanguageTableSize() { return int(sizeof(kTable) / sizeof(kTable[0])); }

void LoadLanguageStrings(const QString& fileName) {
  nv::IniFile ini;
  ini.Load(fileName);  // an unreadable file reads as empty: every default stays
  for (const TLangText& t : kTable) {
    const QString sec = QString::fromLatin1(t.section);
    const QString key = QString::fromLatin1(t.key);
    *t.global = ini.ValueExists(sec, key) ? ini.ReadString(sec, key) : QString::fromUtf8(t.englishDefault);
  }
}

QString LanguageFileName(const QString& programFolder) {
  return programFolder + QStringLiteral("Languages/CHS.lang");
}

}  // namespace zentor
