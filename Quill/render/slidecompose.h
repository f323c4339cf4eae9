#pragma once
// The slide compositor's stacks: a slide's edits in their fixed order, and
// the slide editor's two preview compositions. Each call works on its own
// copy of the picture, so the editor and a worker applying edits to all
// slides never share a scratch picture.
#include <QImage>
#include <QString>

#include "Quill/render/overlaycommon.h"
#include "Quill/render/picoverlay.h"
#include "Quill/render/textoverlay.h"

namespace quill {

struct TMyRec;

// A slide's edits on Source, in this order: rotation (Rotate 90, 180, 270;
// other values none), colour filter (ImageEfect 1-5), left-right mirror,
// top-bottom mirror, border picture (AddEdgeImage), picture overlays (when
// hasAddImage), text overlays (when AddTexts has a drawn item), all at full
// size. Answers whether any edit applied, which is when the slide needs a
// work picture of its own.
bool ApplySlideEdits(QImage& Dest, const QImage& Source, const TMyRec& Rec, const TRenderWarn& warn = {});

// A picture header's or trailer's layers on Picture, in this order: its
// picture overlays and its text overlays (each when an item is drawn), then
// its border picture when that names a file that exists.
void ComposeClipOverlays(QImage& Picture, const QString& Pictures, const QString& Texts,
                         const QString& BorderFile, const TRenderWarn& warn = {});

// The editor's modes.
enum TEditorMode { emPhoto = 0, emVideo = 1, emAlbumFrame = 2 };

// What the editor has selected in its two overlay lists, and where the
// renderers report the selected overlay's boxes.
struct TEditorSelection {
  int PictureIndex = -1;  // drawn index, -1 none
  bool HidePicture = false;
  TPictureSelection* Picture = nullptr;
  int TextIndex = -1;
  bool HideText = false;
  TTextSelection* Text = nullptr;
};

// The editor's preview of the item being edited: border (photo slide and
// album frame), then picture overlays (photo slide, when HasPictures), then
// text overlays (photo and video slide). Answers true when a layer was drawn,
// which marks the item as edited.
bool ComposeEditorOverlays(QImage& Dest, const QImage& Source, int Mode, const QString& BorderFile,
                           bool HasPictures, const QString& Pictures, const QString& Texts, double Scale,
                           const TEditorSelection& Selected = {}, const TRenderWarn& warn = {});

// The watermark in the album-frame editor (Mode 2; any other mode leaves
// Dest as it is): its pictures, then its texts, nothing selected.
void ComposeLogoOverlays(QImage& Dest, const QImage& Source, int Mode, const QString& LogoPictures,
                         const QString& LogoTexts, double Scale, const TRenderWarn& warn = {});

}  // namespace quill
