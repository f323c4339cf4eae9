/*
 * Decides whether the settings editor's preview can open the item's own file or needs a script.
 * When it needs one, writes that script from a copy of the item carrying the editor's current
 * choices. GetAVSFileName calls PreviewNeedsScript first, writes the copy with WriteItemScript,
 * then hands the marks the writer set back to the editor's item.
 */
#include "converter/core/PreviewScript.h"

namespace zentor {

namespace {

// A subtitle counts only when its group is checked and a file is named.
bool SubtitleSet(const TPreviewControls& c) { return c.SubtitleChecked && !c.SubtitleFile.isEmpty(); }

}  // namespace

bool PreviewNeedsScript(const TOutFileSet& o, const TPreviewControls& c) {
  // Every audio track kept: the player shows the file itself.
  if (o.MyExtOptions == QLatin1String(" -map 0")) return false;
  if (o.chbUseExternaDecoderChecked || c.UseExternalDecoder || c.AspectChange != 0) return true;
  // A Matroska file's own subtitles need a script only when it has some, they are not hidden and
  // no extra options are set.
  if (o.IFP_IsMKVVideo)
    return SubtitleSet(c) || (o.AVSFile.SubTitleCount > 0 && !c.HideOwnSubtitle && o.MyExtOptions.isEmpty());
  return SubtitleSet(c) || o.IFP_IsAsfWVP2Video;
}

QString GetAVSFileName(TOutFileSet& o, const TPreviewControls& c, const TScriptContext& ctx, QString* error) {
  if (!PreviewNeedsScript(o, c)) return o.FileName;
  TOutFileSet s = o;
  s.SubtitleEnabled = SubtitleSet(c);
  s.SubtitleFile = c.SubtitleFile;
  s.chkCropChecked = c.CropChecked;
  s.AutoPadBlackBarOrCropLeftRight = uint8_t(c.AspectChange);
  // The cut is turned off, so the preview shows the whole file.
  s.chkCutClipChecked = false;
  // Each preview script takes the first free number.
  TScriptNames names;
  names.ResetForRun();
  const QString path = WriteItemScript(s, ctx, names, error, true);
  // On failure *error comes from WriteItemScript and o keeps its marks.
  if (path.isEmpty()) return {};
  o.hasAutoPadBlackBar = s.hasAutoPadBlackBar;
  o.hasAutoCropLeftRight = s.hasAutoCropLeftRight;
  o.ChangeToDisplayAspectRatio = s.ChangeToDisplayAspectRatio;
  o.toAVSFile = true;
  return path;
}

}  // namespace zentor
