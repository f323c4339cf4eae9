#pragma once
// How a video stream is shown upright. Here because both the script reader
// (its sources) and the media engine (files opened directly) turn pictures
// the same way.
#include <QString>

struct AVStream;

namespace nv {

// How a video stream is shown: the clockwise degrees (0..359) its display
// matrix turns the stored picture, and the filters that turn its frames
// upright as the ffmpeg tool does ("transpose=clock", "hflip,vflip"; ""
// when the stream is shown as stored).
struct TUpright {
  int Rotation = 0;
  QString Filters;
};
TUpright StreamUpright(const AVStream* st);

}  // namespace nv
