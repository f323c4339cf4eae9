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

#include "Quill/editors/CropGeometry.h"

namespace quill {

struct TMyRec;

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
// What a preview is drawn from: the working picture of a decoded file,
// scaled down when its longer side exceeds maxSide (Factor < 1). Made once
// per slide.
struct TPreviewSource {
  QImage Picture;
  double Factor = 1;
  QSize Work;  // the working picture's size
};
TPreviewSource MakePreviewSource(const QImage& decoded, int maxSide);
// RenderEditedPicture for a preview: from the scaled copy, unless the slide
// has drawn text or picture overlays (placed in working pixels), which are
// drawn on the full picture. The size the full picture would have is given
// in *fullSize.
QImage RenderEditedPreview(const TPreviewSource& source, const QImage& decoded, const TSlideEdits& e,
                           QSize* fullSize);

}  // namespace quill
