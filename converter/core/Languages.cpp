/*
 * Includes the LANG_TEXT table twice. The first pass defines each lang:: text from its UTF-8
 * default; the second builds kTable, whose rows carry the section, key, the global's name as text,
 * the default and the global's address. Loading a language file writes through those addresses,
 * and the lookups below pass the same table.
 */
#include "converter/core/Languages.h"

#include "platform/base/regularfile.h"
#include "platform/media/media_error.h"

namespace zentor {

namespace lang {
// Each row becomes one global QString, set from its default before any load.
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
// The row count comes from the array's size, so it follows the included table.
int LanguageTableSize() { return int(sizeof(kTable) / sizeof(kTable[0])); }

void LoadLanguageStrings(const QString& fileName) {
  nv::LoadLanguageTable(kTable, LanguageTableSize(), fileName);
}

QString FileProblem(nv::TRegularFile result) {
  return nv::RegularFileProblem(
      result, {lang::Messages_ItCannotBeOpened, lang::Messages_ItIsNotRegular, lang::Messages_ItIsTooLarge});
}

QString MediaErrorText(int code) { return nv::MediaErrorText(code, LanguageTable(), LanguageTableSize()); }

QString LanguageFileName(const QString& programFolder) {
  // The folder is joined directly, so programFolder must end with a separator.
  return programFolder + QStringLiteral("Languages/CHS.lang");
}

QString NotAFileMessage(const QString& path) {
  return nv::NotAFileMessage(
      path, {lang::Dialog_NotAFileMissing, lang::Dialog_NotAFileFolder, lang::Dialog_NotAFileDevice,
             lang::Dialog_NotAFileFifo, lang::Dialog_NotAFileSocket});
}

}  // namespace zentor
