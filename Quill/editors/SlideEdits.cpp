#include "Quill/editors/SlideEdits.h"

#include <QStringList>
#include <algorithm>

#include "Quill/core/MyRec.h"
#include "Quill/making/PicturePrep.h"
#include "Quill/render/slidecompose.h"

namespace quill {

TEditRequest DecodeEditRequest(int id) {
  if (id >= kDescriptionRequest) return {edDescription, id - kDescriptionRequest};
  if (id >= kAlbumFrameRequest) return {edAlbumFrame, 0};
  return {edSlide, id};
}

QSize OutputSize(const QString& resolution) {
  const QStringList size = resolution.split(QLatin1Char('*'));
  const QSize out(size.value(0).toInt(), size.value(1).left(4).toInt());
  return out.isEmpty() ? QSize() : out;
}

double OutputAspect(const QString& resolution) {
  const QSize out = OutputSize(resolution);
  return out.isEmpty() ? 0 : double(out.width()) / out.height();
}

TSlideEdits LoadSlideEdits(const TMyRec& r, int mode) {
  TSlideEdits e;
  if (mode != edSlide) {
    if (mode == edDescription) e.Texts = r.VideoAddTexts;
    return e;
  }
  e.Transition = std::clamp(int(r.TransitionID) - 1, 0, 176);
  e.ShowMode = ShowModeIndex(r.PushPullLen, r.LenDirection);
  e.PictureSeconds = MicroToSeconds(r.PictureDelay);
  e.TransitionSeconds = MicroToSeconds(r.TransitionDelay);
  e.FlipH = r.FlipHorizontal;
  e.FlipV = r.FlipVertical;
  e.Rotation = r.Rotate == 90 || r.Rotate == 180 || r.Rotate == 270 ? r.Rotate : 0;
  e.Filter = std::clamp(int(r.ImageEfect), 0, 5);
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
  r.hasAddImage = e.Pictures.contains(QStringLiteral("|%|1&"));
  r.AddEdgeImage = e.Border;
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
  if (maxSide > 0 && longer > maxSide) {
    p.Factor = double(maxSide) / longer;
    p.Picture = p.Picture.scaled(std::max(1, RoundHalf(p.Work.width() * p.Factor)),
                                 std::max(1, RoundHalf(p.Work.height() * p.Factor)), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
  }
  return p;
}

QImage RenderEditedPreview(const TPreviewSource& source, const QImage& decoded, const TSlideEdits& e,
                           QSize* fullSize) {
  QSize full = source.Work;
  if (e.CropOn && e.Crop.W >= 1 && e.Crop.H >= 1) full = QSize(RoundHalf(e.Crop.W), RoundHalf(e.Crop.H));
  if (e.Rotation == 90 || e.Rotation == 270) full.transpose();
  if (fullSize) *fullSize = full;
  const QString drawn = QStringLiteral("|%|1&");
  const bool overlays = e.Texts.contains(drawn) || (e.HasPictures && e.Pictures.contains(drawn));
  if (source.Factor >= 1 || overlays) return RenderEditedPicture(decoded, e);
  const double f = source.Factor;
  TSlideEdits scaled = e;
  scaled.Crop = {e.Crop.X * f, e.Crop.Y * f, e.Crop.W * f, e.Crop.H * f};
  return RenderEditedPicture(source.Picture, scaled);
}

}  // namespace quill
