#pragma once
// What the slide editor edits of a slide, apart from its widgets: the editor
// requests the grid and the album dialog send (slide, description texts,
// album frame), the values the editor's tabs show for a slide record, how
// they are written back, and the picture the editor shows for them.
//
// A slide's crop is kept in the record on the unturned picture (the making
// run crops before it turns); the editor shows it on the turned picture.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include "Quill/editors/CropGeometry.h"

namespace quill {

struct TMyRec;
struct TEditorSelection;

// Request numbers: slide i, i + kDescriptionRequest for the description
// texts of slide i, kAlbumFrameRequest (or anything up to the description
// range) for the album frame shown on slide 0.
inline constexpr int kDescriptionRequest = 9999999;
inline constexpr int kAlbumFrameRequest = 999999;

enum TEditMode { edSlide = 0, edDescription = 1, edAlbumFrame = 2 };
struct TEditRequest {
  int Mode = edSlide;
  int Slide = 0;
};
TEditRequest DecodeEditRequest(int id);

// The values of the editor's controls for one slide.
struct TSlideEdits {
  int Transition = 0;  // item of the transition list: TransitionID - 1
  int ShowMode = 0;  // item of the show-mode list
  double PictureSeconds = 2.0, TransitionSeconds = 1.0;
  bool FlipH = false, FlipV = false;
  int Rotation = 0;  // 0, 90, 180, 270 clockwise
  int Filter = 0;  // 0-5
  bool CropOn = false;
  int CropMode = cmOutputAspect;
  TCropValues Crop;  // on the unturned working picture
  QString Texts, Pictures, Border;
  bool HasPictures = false;
  bool operator==(const TSlideEdits&) const = default;
};

// The size an output size text "width*height" names (the height read from
// at most four characters; empty when it names none), and its width / height
// (0 when none).
QSize OutputSize(const QString& resolution);
double OutputAspect(const QString& resolution);

// The editor's values of a record. The description texts and the album
// frame lie over the slide as it is shown: their values hold nothing of the
// slide's own edits, the description texts only VideoAddTexts.
TSlideEdits LoadSlideEdits(const TMyRec& r, int mode = edSlide);
// Writes the values into the record as the editor's mode allows: a slide
// takes everything; description texts only the texts (into VideoAddTexts).
// The motion direction of the static show mode stays as it was.
void WriteSlideEdits(const TSlideEdits& e, int mode, TMyRec& r);

// The crop box of the crop tab and its edits on the turned picture.
TCropValues ShownCrop(const TSlideEdits& e, QSize source);
void SetShownCrop(TSlideEdits& e, const TCropValues& shown, QSize source);

// The working picture of a decoded file (ReadPicture): within the size cap.
QSize WorkingSize(const QImage& decoded);
// The picture the editor shows for the values, at the working picture's
// size, drawn by the same steps as the slide's work picture: crop, turn,
// filter, mirrors, border, picture and text overlays. `decoded` is the file
// as ReadPicture gives it.
QImage RenderEditedPicture(const QImage& decoded, const TSlideEdits& e);
// What a preview is drawn from: the working picture at a reduced size
// (Factor: its pixels per working pixel, at most 1). Made once per slide.
struct TPreviewSource {
  QImage Picture;
  double Factor = 1;
  QSize Work;  // the working picture's size
};
// From a decoded picture, scaled down when its longer side exceeds maxSide.
TPreviewSource MakePreviewSource(const QImage& decoded, int maxSide);
// Read from a picture file at the size it is shown: the file's own size, a
// half, a quarter or an eighth of it, the smallest whose longer side reaches
// `side` (a JPEG decodes so at a fraction of the cost). A null Picture with
// the reasons in *reports when the file cannot be read.
TPreviewSource LoadPreviewSource(const QString& file, int side, QStringList* reports);

// The working picture's size after the crop and the turn.
QSize EditedSize(QSize work, const TSlideEdits& e);
// The size the preview of a picture of `full` takes in `box`: fitted into
// it, never larger than the picture, both sides even. The picture itself
// when the box is empty.
QSize PreviewFit(QSize full, QSize box);

// RenderEditedPicture for a preview, drawn at the size it is shown: the
// source's part the crop takes, scaled into `box` (PreviewFit) and turned;
// the filter, the mirrors, the border and the overlays (placed in working
// pixels) are drawn on that small picture. The working picture's size goes
// to *fullSize; with `selected` the renderers report the selected overlays'
// boxes there.
QImage RenderEditedPreview(const TPreviewSource& source, const TSlideEdits& e, QSize box, QSize* fullSize,
                           const TEditorSelection* selected = nullptr);

}  // namespace quill
