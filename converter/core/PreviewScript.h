#pragma once
// What the settings editor's preview opens: the item's file, or a reduced
// per-item script for items the player cannot show as the conversion will
// make them (an external decoder, automatic bars or side crop, a burnt-in
// subtitle, a Matroska file's own subtitles, some Windows Media inputs).
#include <QString>

#include "converter/core/ScriptWriter.h"

namespace zentor {

// The editor's current choices the decision and the script read (the item's
// stored values may still be the old ones while the editor is open).
struct TPreviewControls {
  bool UseExternalDecoder = false;  // the "external decoder" box
  int AspectChange = 0;  // 0 nothing, 1 black bars top and bottom, 2 side crop
  bool SubtitleChecked = false;  // the subtitle group
  QString SubtitleFile;
  bool CropChecked = false;  // the crop group
  bool HideOwnSubtitle = false;  // the main window's choice for a Matroska file's own subtitles
};

// Whether the preview of item o needs a script.
bool PreviewNeedsScript(const TOutFileSet& o, const TPreviewControls& c);

// The file the preview opens: o.FileName when no script is needed, else a
// new script in ctx.TempFolder (the first free "~temp<n>.avs"). `o` is the
// editor's own copy of the item: the marks the script sets (automatic bars
// and crop, the display ratio, toAVSFile) stay with it. "" with *error when
// the script cannot be made.
QString GetAVSFileName(TOutFileSet& o, const TPreviewControls& c, const TScriptContext& ctx, QString* error);

}  // namespace zentor
