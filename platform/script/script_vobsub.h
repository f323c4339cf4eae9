#pragma once
// Picture subtitles of a VobSub pair (.idx with its .sub beside it) made into
// a clip the filter graph can lay over the picture: libavfilter carries no
// subtitle frames, so the bitmaps are decoded here and written as a short
// video with alpha. It has a frame at each subtitle's start and a
// transparent frame where it ends, and covers the part of the subtitle canvas
// (the "size:" line of the .idx) where bitmaps are; the graph scales that
// part with the canvas to the clip.
//
// Overlay files live in a private work folder of this process, are reused
// while the subtitle files stay unchanged, and are removed when the process
// ends (a folder left by a crash goes at the next start).
#include <QString>

namespace nv::script {

struct VobSubOverlay {
  QString path;  // empty when the subtitles hold no event at all
  int width = 0, height = 0;  // the subtitle canvas
  int x = 0, y = 0, w = 0, h = 0;  // the part of the canvas the clip covers: where bitmaps are
  int events = 0;
};

// The .idx a VobSub name stands for: the pair's common name (the form
// scripts write) with ".idx" added, an .idx as it is, or the .idx beside a
// named .sub.
QString VobSubIndexPath(const QString& name);

// Decodes the subtitles of the .idx's chosen stream (its "langidx:", else
// the first) and makes their overlay clip; false with *err when either file
// is missing or unreadable, or a subtitle cannot be decoded.
bool MakeVobSubOverlay(const QString& idxPath, VobSubOverlay* out, QString* err);

}  // namespace nv::script
