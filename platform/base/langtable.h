#pragma once
// The language texts of a program: one table of rows, each naming the
// [section] key of the language file, its English default and the global
// text it fills. The programs generate their rows from one source.
#include <QString>

namespace nv {

struct TLangText {
  const char* section;
  const char* key;
  const char* globalName;
  const char* englishDefault;
  QString* global;
};

// Fills every text of the table: the value of its key in the file, or its
// English default when the file, the section or the key is missing. A key
// with an empty value gives an empty text; values are used as read.
void LoadLanguageTable(const TLangText* table, int count, const QString& fileName);

}  // namespace nv
