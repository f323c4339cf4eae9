#pragma once
// Every user-facing text of Quillet: texts read from the language file, each
// with its built-in English default, and fixed Chinese texts. Filled once at
// start by LoadLanguage; the windows copy them in their GetLanguage.
#include <QString>

#include "platform/base/langtable.h"

namespace quill {

namespace lang {
#define LANG_TEXT(section, key, global, def) extern QString global;
#include "Quill/core/LanguageTable.inc"
#undef LANG_TEXT

// Fixed texts (the same in every language file).
#define FIXED_TEXT(global, text) extern QString global;
#include "Quill/core/FixedTexts.inc"
#undef FIXED_TEXT
}  // namespace lang

// One row of the language table.
using nv::TLangText;
// All rows, in reading order.
const TLangText* LanguageTable();
int LanguageTableSize();

// Fills every text: the value of its key in the file, or its English default
// when the file, the section or the key is missing. Values are used as read.
void LoadLanguage(const QString& fileName);

// The current text of [section] key (case as in the table); empty when the
// table has no such row. Where a key is read into two texts, the first one.
QString LangText(const char* section, const char* key);

// Why a chosen path is refused (a device, FIFO, socket, folder or nothing),
// naming it; empty for a regular file.
QString NotAFileMessage(const QString& path);

// The 14 template names, in menu order.
QString TemplateName(int index);

}  // namespace quill
