#pragma once
// The codec environment at start. Nothing is registered or copied on this
// system: the check is that this build of the media libraries has what the
// profiles and the scripts need, each missing part reported as
// "Register Server Failed!(ID:nn)" with the number of the component it
// stands for. The settings the subtitle filter and the decoders read are
// kept in the program's own settings file.
#include <QString>
#include <QStringList>

namespace zentor {

// The failure lines, one per component with a missing part; empty when all
// is there. profileCells: the profile strings of the table.
QStringList CheckCodecEnvironment(const QStringList& profileCells);

// "Hide own Matroska subtitles" (section [VSFilter\General], value Hide).
bool isDisableMKVInterSub(const QString& settingsFile);
bool DisableMKVInterSub(const QString& settingsFile, bool hide);

}  // namespace zentor
