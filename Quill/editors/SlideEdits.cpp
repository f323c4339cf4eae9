/*
 * Converts between a slide record and the editor's edit values, and renders the edited picture
 * both at full size and as a preview. LoadSlideEdits and WriteSlideEdits map the record fields
 * according to the edit mode. RenderEditedPicture writes the edits into a scratch record and
 * reuses the slide pipeline. The preview path first builds a reduced source with LoadPreviewSource
 * or MakePreviewSource, whose Factor ties preview pixels to working-size pixels.
 * RenderEditedPreview then crops, scales, turns, filters, flips and draws the overlays, in that
 * order.
 */
#include "Quill/editors/SlideEdits.h"

#include <QStringList>
#include <algorithm>

#include "Quill/core/MyRec.h"
#include "Quill/making/PicturePrep.h"
#include "Quill/render/filters.h"
#include "Quill/render/overlaystrings.h"
#include "Quill/render/slidecompose.h"
#include "platform/gfx/picturefile.h"

namespace quill {

TEditRequest DecodeEditRequest(int id) {
  // The description range is tested first, so an id at or above both thresholds is a description,
  // numbered from kDescriptionRequest.
  if (id >= kDescriptionRequest) return {edDescription, id - kDescriptionRequest};
  if (id >= kAlbumFrameRequest) return {edAlbumFrame, 0};
  return {edSlide, id};
}

QSize OutputSize(const QString& resolution) {
  const QStringList size = resolution.split(QLatin1Char('*'));
  // The height keeps at most four characters of its part. "1920*1080" gives 1920 by 1080, and a
  // missing or non-numeric side gives 0 and so an invalid size.
  const QSize out(size.value(0).toInt(), size.value(1).left(4).toInt());
  return out.isEmpty() ? QSize() : out;
}

double OutputAspect(const QString& resolution) {
  const QSize out = OutputSize(resolution);
  // Answers 0 when the size text has no positive width and height.
  return out.isEmpty() ? 0 : double(out.width()) / out.height();
}

TSlideEdits LoadSlideEdits(const TMyRec& r, int mode) {
  TSlideEdits e;
  // Album frame mode carries no fields, and description mode carries only its texts.
  if (mode != edSlide) {
    if (mode == edDescription) e.Texts = r.VideoAddTexts;
    return e;
  }
  // Record transition ids start at 1 while the editor's index starts at 0, clamped to 0..176.
  // WriteSlideEdits adds the 1 back.
  e.Transition = std::clamp(int(r.TransitionID) - 1, 0, 176);
  e.ShowMode = ShowModeIndex(r.PushPullLen, r.LenDirection);
  e.PictureSeconds = MicroToSeconds(r.PictureDelay);
  e.TransitionSeconds = MicroToSeconds(r.TransitionDelay);
  e.FlipH = r.FlipHorizontal;
  e.FlipV = r.FlipVertical;
  // Only quarter turns are kept, so any other stored angle shows as unturned.
  e.Rotation = r.Rotate == 90 || r.Rotate == 180 || r.Rotate == 270 ? r.Rotate : 0;
  e.Filter = std::clamp(int(r.ImageEfect), 0, 5);
  // A negative mode or a side under 1 shows the crop as off. The mode is still clamped into 0..3
  // and the rectangle is kept.
  e.CropOn = r.CutImageMode >= 0 && r.CutWidth >= 1 && r.CutHeight >= 1;
  e.CropMode = std::clamp(int(r.CutImageMode), 0, 3);
  e.Crop = {r.CutX, r.CutY, r.CutWidth, r.CutHeight};
  e.Texts = r.AddTexts;
  e.Pictures = r.AddImages;
  e.HasPictures = r.hasAddImage;
  e.Border = r.AddEdgeImage;
  return e;
}

void WriteSlideEdits(const TSlideEdits& e, int mode, TMyRec& r) {
  if (mode == edDescription) {
    r.VideoAddTexts = e.Texts;
    return;
  }
  // Album frame mode writes nothing.
  if (mode != edSlide) return;
  r.TransitionID = e.Transition + 1;
  ShowModeToRecord(e.ShowMode, r.PushPullLen, r.LenDirection);
  r.PictureDelay = SecondsToMicro(e.PictureSeconds);
  r.TransitionDelay = SecondsToMicro(e.TransitionSeconds);
  r.FlipHorizontal = e.FlipH;
  r.FlipVertical = e.FlipV;
  r.Rotate = e.Rotation;
  r.ImageEfect = uint8_t(e.Filter);
  r.AddTexts = e.Texts;
  r.AddImages = e.Pictures;
  // "|%|1&" is the head of a ticked item, so the flag is set when any picture is drawn.
  r.hasAddImage = e.Pictures.contains(QStringLiteral("|%|1&"));
  r.AddEdgeImage = e.Border;
  // With the crop off the mode is stored as -1, but the rectangle is still written.
  r.CutImageMode = e.CropOn ? e.CropMode : -1;
  r.CutX = e.Crop.X;
  r.CutY = e.Crop.Y;
  r.CutWidth = e.Crop.W;
  r.CutHeight = e.Crop.H;
}

TCropValues ShownCrop(const TSlideEdits& e, QSize source) {
  return CropFromSource(e.Crop, e.Rotation, source);
}

void SetShownCrop(TSlideEdits& e, const TCropValues& shown, QSize source) {
  e.Crop = CropToSource(shown, e.Rotation, source);
}

QSize WorkingSize(const QImage& decoded) { return decoded.isNull() ? QSize() : CapSize(decoded.size()).Size; }

QImage RenderEditedPicture(const QImage& decoded, const TSlideEdits& e) {
  if (decoded.isNull()) return {};
  TMyRec r;
  WriteSlideEdits(e, edSlide, r);
  TCrop crop;
  // The crop is applied while GetBitmap takes the decoded picture, before ApplySlideEdits works on
  // the result.
  crop.Enabled = e.CropOn && e.Crop.W >= 1 && e.Crop.H >= 1;
  crop.X = e.Crop.X;
  crop.Y = e.Crop.Y;
  crop.W = e.Crop.W;
  crop.H = e.Crop.H;
  const QImage work = GetBitmap(decoded, QString(), crop, 0, QSize(), nullptr).ToQImage(true);
  QImage out;
  ApplySlideEdits(out, work, r);
  return out;
}

TPreviewSource MakePreviewSource(const QImage& decoded, int maxSide) {
  TPreviewSource p;
  if (decoded.isNull()) return p;
  p.Picture = GetBitmap(decoded, QString(), TCrop(), 0, QSize(), nullptr).ToQImage(true);
  p.Work = p.Picture.size();
  const int longer = std::max(p.Work.width(), p.Work.height());
  // With maxSide 0, or a picture already within it, Factor keeps its initial value. For example,
  // 4000x3000 with maxSide 1000 gives Factor 0.25 and a 1000x750 picture.
  if (maxSide > 0 && longer > maxSide) {
    p.Factor = double(maxSide) / longer;
    p.Picture = p.Picture.scaled(std::max(1, RoundHalf(p.Work.width() * p.Factor)),
                                 std::max(1, RoundHalf(p.Work.height() * p.Factor)), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
  }
  return p;
}

TPreviewSource LoadPreviewSource(const QString& file, int side, QStringList* reports) {
  const QSize stored = nv::PictureFileSize(file);
  // When the stored size cannot be read, this falls back to a full decode with no reduction.
  if (stored.isEmpty()) return MakePreviewSource(ReadPicture(file, reports), 0);
  // The divisions a JPEG decoder makes by itself; a side of n / d pixels
  // is rounded up as it rounds.
  int d = 8;
  while (d > 1 && (std::max(stored.width(), stored.height()) + d - 1) / d < side) d /= 2;
  const QSize reduced((stored.width() + d - 1) / d, (stored.height() + d - 1) / d);
  QString why;
  TPreviewSource p;
  // A d of 1 asks for the stored size.
  p.Picture = nv::ReadPictureFile(file, d > 1 ? reduced : QSize(), &why);
  if (p.Picture.isNull()) {
    if (reports) reports->append(FileReadErrorText(file));
    return {};
  }
  p.Work = CapSize(stored).Size;
  // A file beyond the size cap read whole is brought within it.
  if (p.Picture.width() > p.Work.width())
    p.Picture = p.Picture.scaled(p.Work, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  p.Picture = p.Picture.convertToFormat(QImage::Format_RGB32);
  // Factor maps working-size pixels to preview pixels and never exceeds 1. A 1000-pixel read of a
  // 4000-pixel working width gives 0.25.
  p.Factor = std::min(1.0, double(p.Picture.width()) / p.Work.width());
  return p;
}

QSize EditedSize(QSize work, const TSlideEdits& e) {
  QSize full = work;
  // For example, a 300 by 200 crop turned 90 degrees gives 200 by 300.
  if (e.CropOn && e.Crop.W >= 1 && e.Crop.H >= 1) full = QSize(RoundHalf(e.Crop.W), RoundHalf(e.Crop.H));
  if (e.Rotation == 90 || e.Rotation == 270) full.transpose();
  return full;
}

QSize PreviewFit(QSize full, QSize box) {
  if (full.isEmpty()) return {};
  // Every fitted side is even and at least 2. An empty box returns full unchanged, odd sides
  // included.
  const auto even = [](int v) { return std::max(2, v / 2 * 2); };
  if (box.isEmpty()) return full;
  if (full.width() <= box.width() && full.height() <= box.height())
    return {even(full.width()), even(full.height())};
  // Full 4000x3000 in an 800x800 box gives k = 0.2 and so 800x600. A 1001x501 picture that already
  // fits the box only loses its odd pixel, becoming 1000x500.
  const double k = std::min(double(box.width()) / full.width(), double(box.height()) / full.height());
  return {even(RoundHalf(full.width() * k)), even(RoundHalf(full.height() * k))};
}

QImage RenderEditedPreview(const TPreviewSource& source, const TSlideEdits& e, QSize box, QSize* fullSize,
                           const TEditorSelection* selected) {
  const QSize full = EditedSize(source.Work, e);
  // The full size is reported even when no preview is returned.
  if (fullSize) *fullSize = full;
  if (source.Picture.isNull() || full.isEmpty()) return {};
  const double f = source.Factor;
  QSize shown = box.isEmpty() ? QSize(std::max(1, RoundHalf(full.width() * f)),
                                      std::max(1, RoundHalf(full.height() * f)))
                              : PreviewFit(full, box);
  const bool quarter = e.Rotation == 90 || e.Rotation == 270;
  // The crop's part of the source, scaled to the preview before it is turned.
  QImage part = source.Picture;
  if (e.CropOn && e.Crop.W >= 1 && e.Crop.H >= 1) {
    // The crop is in working-size pixels. Multiplied by Factor it becomes source pixels, is
    // widened to whole pixels and clipped to the picture, and a crop lying wholly outside yields
    // no preview.
    const QRect r = QRectF(e.Crop.X * f, e.Crop.Y * f, e.Crop.W * f, e.Crop.H * f)
                        .toAlignedRect()
                        .intersected(source.Picture.rect());
    part = r.isEmpty() ? QImage() : source.Picture.copy(r);
  }
  if (part.isNull()) return {};
  // For a quarter turn the part is scaled to the transposed size, so that after turning it is
  // exactly shown.
  const QSize unturned = quarter ? shown.transposed() : shown;
  if (part.size() != unturned) part = part.scaled(unturned, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage work;
  RotateByAngle(work, part, e.Rotation);
  if (e.Filter > 0) ApplyImageEffect(work, work, e.Filter);
  if (e.FlipH) FlipBitmapHorizontal(work, work);
  if (e.FlipV) FlipBitmapVertical(work, work);
  // The ratio of the full edited width to the preview width, for example 2000 over 500 gives 4, is
  // passed to ComposeEditorOverlays with the border and overlay strings.
  const double scale = double(full.width()) / work.width();
  ComposeEditorOverlays(work, work, emPhoto, e.Border, HasDrawnOverlay(e.Pictures), e.Pictures, e.Texts,
                        scale, selected ? *selected : TEditorSelection());
  return work;
}

}  // namespace quill
