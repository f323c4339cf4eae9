#pragma once
// The input and output option records of one conversion task, built from an
// item's settings (TOutFileSet) and its profile. Values that reach an option
// text are checked first; a bad one refuses the item with a message.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "converter/core/OutFileSet.h"
#include "platform/media/encoder.h"

namespace zentor {

// The first AAC encoder the loaded libraries offer, else "aac".
QString PickAacEncoder();

// What the output builder needs beyond the item and its profile.
struct TOptionContext {
  QString OutputFolder;  // ends with a path delimiter
  bool RunCall = false;  // a run's task (true) or the probe of an added file
  int CPUThreadsCount = 1;
  bool MultiThreadingEncoding = false;
  QString AacEncoder = QStringLiteral("aac");  // PickAacEncoder() in the program
};

// Both answer true on success; false with *error naming the bad value, the
// record then being unusable.
bool SetInputOptions(nv::TInputOptions& io, const TOutFileSet& o, QString* error = nullptr);
// May change o: the output name follows the output folder, automatic pad
// resets the pad texts, a picture overlay that cannot be read is switched off.
// Never creates or deletes a file; a run's caller removes an old output itself.
bool SetOutputOptions(nv::TOutputOptions& oo, TOutFileSet& o, const TOptionContext& ctx,
                      QString* error = nullptr);

// Why the crop margins the item uses (its own crop, or those the automatic
// side crop starts from) cannot be applied: they leave nothing of its
// picture. Empty when they fit or no crop is used. storedDefault: the item is
// new, so the margins are the default kept in the settings.
QString CropTooLarge(const TOutFileSet& o, bool storedDefault);

// What makes a file item, or a merged item over its merge script, go
// through a frame-server script of its own before the engine converts it
// (external decoding, automatic pad or crop, subtitles); empty when the
// engine opens the input directly. hideOwnSubtitle: the program option that
// keeps a Matroska file's own subtitles out of the output.
QString ItemScriptReason(const TOutFileSet& o, bool hideOwnSubtitle);

// The two error-list lines of a failed item: "n. file" (n counts the items
// already listed, two lines each) and the indented message.
void AddErrorLines(QStringList* lines, const QString& fileName, const QString& message);

}  // namespace zentor
