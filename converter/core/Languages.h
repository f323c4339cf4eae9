#pragma once
// Every user-facing text of Zentor that comes from the language file, each
// with its built-in English default. Filled once at start by
// LoadLanguageStrings; the windows copy them when they are made.
#include <QString>

#include "platform/base/langtable.h"
#include "platform/base/regularfile.h"

namespace zentor {

namespace lang {
#define LANG_TEXT(section, key, global, def) extern QString global;
#include "converter/core/LanguageTable.inc"
#undef LANG_TEXT
}  // namespace lang

// One row of the language table.
using nv::TLangText;
const TLangText* LanguageTable();
int LanguageTableSize();

// Every text takes the value of its key in the file, or its English default
// when the file, the section or the key is missing. A key with an empty value
// gives an empty text.
void LoadLanguageStrings(const QString& fileName);

// Why a chosen path is refused (a device, FIFO, socket, folder or nothing),
// naming it; empty for a regular file.
QString NotAFileMessage(const QString& path);
// Why a file was not read, in the language of the texts.
QString FileProblem(nv::TRegularFile result);
// What a media error code (LastErrCode, TTerminateInfo::ErrorCode) means, in
// the language of the texts; "" for 0. FFmpeg's own words go to the log.
QString MediaErrorText(int code);

// The language file beside the executable.
QString LanguageFileName(const QString& programFolder);

}  // namespace zentor
