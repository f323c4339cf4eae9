#pragma once
// Slide picture preparation: picture files turned into bitmaps of known size
// before they are edited, previewed or composed. Every decoded slide or
// header picture is first brought within 4000 x 3000 (the size cap). Files
// that are missing or cannot be read give a black (or empty) result and a
// message in `reports`; the caller shows them.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/gfx/bitmap.h"

namespace quill {

// The size cap: s in whole per cent (100 = not capped) and the capped size,
// each side rounded (halves to even) and made even.
struct TCap {
  int Percent = 100;
  QSize Size;
  double Scale() const { return Percent / 100.0; }
};
TCap CapSize(QSize picture);

// A picture file read at its capped size (CapSize of its turned size); the
// cap is the same, so crops given on the capped picture stay where they are.
QImage ReadCappedPicture(const QString& file, QStringList* reports);

// The fixed message of a picture that cannot be decoded (a missing file
// says OpenMissingMessage of the lists unit).
QString FileReadErrorText(const QString& file);

// Decodes a picture file; null with a message when it is missing or unreadable.
QImage ReadPicture(const QString& file, QStringList* reports);

// A slide's picture: Mode 0 at its capped size, or its crop (cx, cy, cw, ch in
// capped-picture pixels) when enableCut; any other Mode letterboxed into
// `outputSize`. videoFrame, when not null, replaces the file.
struct TCrop {
  bool Enabled = false;
  double X = 0, Y = 0, W = 0, H = 0;
};
nv::TBitmap GetBitmap(const QImage& videoFrame, const QString& file, const TCrop& crop, int mode,
                      QSize outputSize, QStringList* reports);

// How a video slide is shown, as the video slide dialog set it: the clip's
// display aspect (width / height, 0 = the frame's own), the crop in display
// pixels, and the turn (1 right 90 degrees, 2 left 90 degrees, 3 180).
struct TVideoLook {
  double Aspect = 0;
  TCrop Crop;
  int Turn = 0;
};
// A decoded clip frame brought to its display shape, then cropped, then
// turned.
QImage ShapeVideoFrame(const QImage& frame, const TVideoLook& look);
// A video slide's picture: the clip's first frame shaped as above. Null with
// the reason in *error when the clip cannot be read.
QImage VideoSlidePicture(const QString& file, const TVideoLook& look, QString* error);

// Overlays drawn on a header or trailer picture before it is stretched to the
// frame (pictures, texts, border); the overlay renderers provide it.
using THeaderOverlays = std::function<void(QImage& picture, int which /* 0 header, 1 trailer */)>;

// A header or trailer picture at w x h (w < 1: at its capped size), stretched
// without keeping its shape. A missing or unreadable file gives black.
nv::TBitmap LoadImage(const QString& file, int w, int h, int which, const THeaderOverlays& overlays,
                      QStringList* reports);

// The album background stretched to w x h. false (and *enabled cleared) when
// the file is missing or unreadable: the background is black then.
bool LoadBGImage(const QString& file, int w, int h, nv::TBitmap& bg, QStringList* reports);

// The album frame picture; false when it is to be left out (empty name,
// missing or unreadable file).
bool LoadFrameImage(const QString& file, QImage& frame, QStringList* reports);

// The ticked watermark pictures of a watermark string, in its order. The
// returned string holds exactly the items whose pictures loaded (picture i
// belongs to item i).
QString LoadLogoImages(const QString& logoImages, std::vector<QImage>& images, QStringList* reports);

}  // namespace quill
