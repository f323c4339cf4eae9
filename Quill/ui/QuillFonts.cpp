/*
 * Sets up and reports the font names Quillet's texts use. An alias file beside the program is
 * handed to fontconfig, and the list of installed families gains each alias name whose target font
 * is present.
 */
#include "Quill/ui/QuillFonts.h"

#include <QFileInfo>
#include <QFontDatabase>

namespace quill {

namespace {
struct Alias {
  const char* name;
  const char* targets[2];
};
const Alias kAliases[] = {
    {"黑体", {"Noto Sans CJK SC", "Noto Sans SC"}},
    {"宋体", {"Noto Serif CJK SC", "Noto Serif SC"}},
    {"Tahoma", {"DejaVu Sans", "Noto Sans"}},
};
}  // namespace

void UseFontAliases(const QString& programFolder) {
  if (qEnvironmentVariableIsSet("FONTCONFIG_FILE")) return;
  // programFolder is joined as it stands, so it must end with a path separator.
  const QString conf = programFolder + "quillet-fonts.conf";
  if (QFileInfo::exists(conf)) qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
}

QStringList InstalledFontNames() {
  QStringList names = QFontDatabase::families();
  for (const Alias& a : kAliases) {
    const QString alias = QString::fromUtf8(a.name);
    if (names.contains(alias)) continue;
    // The first installed target is enough, and an alias already installed under its own name is
    // not added twice.
    for (const char* t : a.targets)
      if (names.contains(QString::fromUtf8(t))) {
        names << alias;
        break;
      }
  }
  return names;
}

}  // namespace quill
