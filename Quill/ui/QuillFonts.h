#pragma once
// The font names Quillet's texts use ("黑体", "宋体", "Tahoma") are resolved
// by fontconfig to the installed CJK and Latin fonts.
#include <QString>
#include <QStringList>

namespace quill {

// Before the application object exists: makes fontconfig read the alias
// file shipped beside the executable on top of the system configuration.
// Leaves a configuration the user chose (FONTCONFIG_FILE) alone.
void UseFontAliases(const QString& programFolder);

// The installed font families, plus each alias name whose font is installed.
QStringList InstalledFontNames();

}  // namespace quill
