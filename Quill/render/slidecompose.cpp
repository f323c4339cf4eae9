/*
 * Builds edited copies of slide pictures by chaining the filters and overlay renderers.
 * ApplySlideEdits applies a slide record's edits in a fixed order, ComposeClipOverlays draws
 * straight onto a header's or trailer's picture, and the two editor calls pick their layers by
 * mode. All but ComposeClipOverlays draw on a local picture and write Dest once at the end. Each
 * returned flag reports whether a layer was applied.
 */
#include "Quill/render/slidecompose.h"

#include "Quill/core/MyRec.h"
#include "Quill/render/filters.h"

namespace quill {

bool ApplySlideEdits(QImage& Dest, const QImage& Source, const TMyRec& Rec, const TRenderWarn& warn) {
  QImage work;
  // The edited flag starts from RotateByAngle's answer; the later steps work in place on work.
  bool edited = RotateByAngle(work, Source, Rec.Rotate);
  if (Rec.ImageEfect != ieNone) {
    ApplyImageEffect(work, work, Rec.ImageEfect);
    edited = true;
  }
  if (Rec.FlipHorizontal) {
    FlipBitmapHorizontal(work, work);
    edited = true;
  }
  if (Rec.FlipVertical) {
    FlipBitmapVertical(work, work);
    edited = true;
  }
  if (!Rec.AddEdgeImage.isEmpty()) {
    DrawEdgeImage(work, Rec.AddEdgeImage, warn);
    edited = true;
  }
  if (Rec.hasAddImage) {
    // Drawn whenever hasAddImage is set, unlike text overlays, which first check for a drawn item.
    // All layers are at full scale with nothing selected.
    DrawPictureOverlays(work, Rec.AddImages, 1.0, -1, false, nullptr, warn);
    edited = true;
  }
  if (HasDrawnOverlay(Rec.AddTexts)) {
    DrawTextOverlays(work, Rec.AddTexts, 1.0, -1, false, nullptr, warn);
    edited = true;
  }
  Dest = work;
  return edited;
}

void ComposeClipOverlays(QImage& Picture, const QString& Pictures, const QString& Texts,
                         const QString& BorderFile, const TRenderWarn& warn) {
  if (HasDrawnOverlay(Pictures)) DrawPictureOverlays(Picture, Pictures, 1.0, -1, false, nullptr, warn);
  if (HasDrawnOverlay(Texts)) DrawTextOverlays(Picture, Texts, 1.0, -1, false, nullptr, warn);
  // Unlike the slide edits, the border comes last here, drawn over the overlays.
  if (!BorderFile.isEmpty()) DrawEdgeImage(Picture, BorderFile, warn);
}

bool ComposeEditorOverlays(QImage& Dest, const QImage& Source, int Mode, const QString& BorderFile,
                           bool HasPictures, const QString& Pictures, const QString& Texts, double Scale,
                           const TEditorSelection& s, const TRenderWarn& warn) {
  QImage scratch = Source;
  bool edited = false;
  if ((Mode == emPhoto || Mode == emAlbumFrame) && !BorderFile.isEmpty())
    edited = DrawEdgeImage(scratch, BorderFile, warn);
  if (Mode == emPhoto && HasPictures) {
    DrawPictureOverlays(scratch, Pictures, Scale, s.PictureIndex, s.HidePicture, s.Picture, warn);
    edited = true;
  }
  if ((Mode == emPhoto || Mode == emVideo) && HasDrawnOverlay(Texts)) {
    DrawTextOverlays(scratch, Texts, Scale, s.TextIndex, s.HideText, s.Text, warn);
    edited = true;
  }
  Dest = scratch;
  return edited;
}

void ComposeLogoOverlays(QImage& Dest, const QImage& Source, int Mode, const QString& LogoPictures,
                         const QString& LogoTexts, double Scale, const TRenderWarn& warn) {
  // Other modes return without touching Dest.
  if (Mode != emAlbumFrame) return;
  QImage scratch = Source;
  DrawPictureOverlays(scratch, LogoPictures, Scale, -1, false, nullptr, warn);
  DrawTextOverlays(scratch, LogoTexts, Scale, -1, false, nullptr, warn);
  Dest = scratch;
}

}  // namespace quill
