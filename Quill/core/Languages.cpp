/*
 * Defines every language global twice from the same include files, once as a variable and once as
 * a row of kTable that joins section and key to that variable and its default. LoadLanguage fills
 * the table's globals from a file and then assigns the fixed texts. LangText and TemplateName read
 * the globals as they stand at the call.
 */
#include "Quill/core/Languages.h"

#include "platform/base/regularfile.h"

namespace quill {

namespace lang {
// The defaults hold until the file is read: the window-free parts speak
// English without it.
#define LANG_TEXT(section, key, global, def) QString global = QString::fromUtf8(def);
#include "Quill/core/LanguageTable.inc"
#undef LANG_TEXT
// Fixed texts start empty and get their value only inside LoadLanguage.
#define FIXED_TEXT(global, text) QString global;
#include "Quill/core/FixedTexts.inc"
#undef FIXED_TEXT
}  // namespace lang

namespace {
// The same include is expanded again, so each row points at the global defined above, in the
// include's order.
const TLangText kTable[] = {
#define LANG_TEXT(section, key, global, def) {section, key, #global, def, &lang::global},
#include "Quill/core/LanguageTable.inc"
#undef LANG_TEXT
};
}  // namespace

const TLangText* LanguageTable() { return kTable; }
int LanguageTableSize() { return int(sizeof(kTable) / sizeof(kTable[0])); }

void LoadLanguage(const QString& fileName) {
  nv::LoadLanguageTable(kTable, LanguageTableSize(), fileName);
#define FIXED_TEXT(global, text) lang::global = QString::fromUtf8(text);
#include "Quill/core/FixedTexts.inc"
#undef FIXED_TEXT
}

// A linear scan where the first match wins. A key listed in two rows always returns the first
// row's global.
QString LangText(const char* section, const char* key) {
  for (const TLangText& t : kTable)
    if (qstrcmp(t.section, section) == 0 && qstrcmp(t.key, key) == 0) return *t.global;
  return {};
}

QString FileProblem(nv::TRegularFile result) {
  return nv::RegularFileProblem(
      result, {lang::Messages_ItCannotBeOpened, lang::Messages_ItIsNotRegular, lang::Messages_ItIsTooLarge});
}

QString TemplateName(int index) {
  const QString* names[] = {&lang::fxTemplate0,  &lang::fxTemplate1, &lang::fxTemplate2,  &lang::fxTemplate3,
                            &lang::fxTemplate4,  &lang::fxTemplate5, &lang::fxTemplate6,  &lang::fxTemplate7,
                            &lang::fxTemplate8,  &lang::fxTemplate9, &lang::fxTemplate10, &lang::fxTemplate11,
                            &lang::fxTemplate12, &lang::fxTemplate13};
  // Any index outside 0 to 13 gives an empty string rather than reading past the array.
  if (index < 0 || index >= 14) return {};
  return *names[index];
}

QString NotAFileMessage(const QString& path) {
  return nv::NotAFileMessage(
      path, {lang::Dialog_NotAFileMissing, lang::Dialog_NotAFileFolder, lang::Dialog_NotAFileDevice,
             lang::Dialog_NotAFileFifo, lang::Dialog_NotAFileSocket});
}

}  // namespace quill
