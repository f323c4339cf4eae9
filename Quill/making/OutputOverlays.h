#pragma once
// The album-wide decorations drawn over every encoded frame after the frame
// composer has made it: the album frame stretched over the whole frame, then
// the watermark (the album's picture overlays, then its text overlays) on
// top, and the current lyric line over both (see TLyricTrack). Positions
// and sizes of the watermark are output-frame pixels.
//
// Both run on the encoder's worker once per frame. They only read what they
// are given and draw through per-call objects, so they share nothing with
// the editors' renderers on the UI thread.
#include <QImage>
#include <QString>
#include <vector>

#include "Quill/lyrics/LyricLine.h"
#include "Quill/lyrics/Lyrics.h"
#include "Quill/render/overlaycommon.h"

namespace quill {

// Image stretched over (0, 0, width, height) of target, whatever its shape.
void DrawFrameImage(QImage& target, const QImage& image, int width, int height);

// The watermark: when imagesOn the drawn items of images, item i drawn with
// pictures[i] (the pictures loaded before the run, one per drawn item in
// order); then, when textsOn, the drawn items of texts. A picture item
// shortened before its shape fields is drawn without clip and frame. Items
// that cannot be read are skipped and reported through warn.
void DrawLogos(QImage& target, bool textsOn, bool imagesOn, const QString& texts, const QString& images,
               const std::vector<QImage>& pictures, const TRenderWarn& warn = {});

// How a lyric line of the one-line style is drawn over the whole frame.
TLyricLineStyle LyricLineStyle(const TLrcStyle& style);

}  // namespace quill
