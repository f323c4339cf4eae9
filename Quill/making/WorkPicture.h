#pragma once
// The slide work picture. A photo slide is never edited in place: its edits
// (crop, rotation, colour filter, mirrors, border, picture and text overlays)
// are rendered once, when they are confirmed, from the slide's source picture
// into "Temp/<Id>.jpg" of the data folder, and the frame composer reads only
// the picture the record names (ImageFileName).
//
// Runs on its caller's thread and keeps no state; two slides can be rendered
// at the same time. Two renderings of the same slide must not overlap.
#include <QImage>
#include <QString>
#include <QStringList>

#include "Quill/render/overlaycommon.h"

namespace quill {

struct TMyRec;

// dataFolder + "Temp/" + id + ".jpg"; empty when id could name a file
// outside that folder (only letters, digits, "_" and "-" are taken).
QString WorkPicturePath(const QString& dataFolder, const QString& id);

// Renders rec's edits. With edits (a crop alone counts) the result is stored
// as a JPEG of quality 100 at the work picture path and ImageFileName names
// it; without, ImageFileName goes back to the source and an old work picture
// of the slide is deleted. beEdited, ImageSizeW and ImageSizeH follow the
// result, which is also handed back in *rendered when asked.
//
// A source that is missing or cannot be read, or a work picture that cannot
// be written, changes neither rec nor the file already there: answers false
// with the reason in *reports.
bool RenderWorkPicture(TMyRec& rec, const QString& dataFolder, QStringList* reports,
                       const TRenderWarn& warn = {}, QImage* rendered = nullptr);

}  // namespace quill
