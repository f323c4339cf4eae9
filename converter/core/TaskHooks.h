#pragma once
// The two hooks an encoder calls while it converts an item: the video output
// hook draws the item's picture and text overlays inside their time windows
// on the filtered frames, where the editor's preview showed them,
// the audio output hook silences one channel of a stereo sound. Both run on
// the encoder's worker thread and read only the task object, filled before
// the encoder started.
#include <QImage>
#include <cstdint>

#include "platform/media/encoder.h"

namespace zentor {

// Blends overlay onto frame at (left, top) with alpha 0-255; overlay pixels
// of the transparent colour (a colour value, red in the low byte) are not
// drawn. Nothing is drawn when left or top lies outside the frame. The
// frame's fourth byte is kept.
void BlendOverlayBitmap(QImage& frame, const QImage& overlay, int left, int top, int alpha,
                        uint32_t transparentColor);

// Draws the picture and the text overlay of t on frame when pts lies inside
// their time windows; true when anything was drawn. The conversion's hook
// (on its output frames, through t's view and time spans) and the settings
// editor's preview (on its own frames) both draw through it.
bool DrawOverlays(const nv::TOverlayFields& t, QImage& frame, int64_t pts);
// The size in frame pixels of the overlay text as DrawOverlays draws it.
QSize TextOverlaySize(const nv::TOverlayFields& t);

// The video hook for task object t (worker thread), on the output's frames.
void DrawTaskOverlays(const nv::TFFmpeg& t, nv::THookInfo* info);

// The audio output hook for task object t (worker thread): interleaved
// signed 16-bit stereo; channel choice 2 silences the left channel, any
// other choice the right one. Other channel counts are left alone.
void FilterTaskChannels(const nv::TFFmpeg& t, void* samples, int sizeBytes, int channels);

}  // namespace zentor
