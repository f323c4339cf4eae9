#pragma once
// What the slide compositor's parts share: the warning sink, the two file
// messages, the rounding the renderers use, loading an overlay picture and
// preparing a picture to be painted on.
#include <QImage>
#include <QString>
#include <functional>

namespace quill {

// Receives the messages of a drawing call (missing or unreadable files,
// overlay items that cannot be read). It is called on the drawing thread; a
// sink that shows message boxes hands them over to the UI thread itself.
// An empty sink drops them.
using TRenderWarn = std::function<void(const QString& message)>;

// A sink that passes each distinct message on once, for a caller that draws
// the same overlays again and again (every frame of a video). Safe to call
// from several threads.
TRenderWarn WarnOnce(TRenderWarn sink);

// "打开文件错误！无法找到文件: ..." and "读取文件 ... 出错。..." with the path.
QString FileMissingWarning(const QString& path);
QString FileUnreadableWarning(const QString& path);

// Trunc(x + 0.5) (nv::R), kept inside int for values from outside: the
// rounding of every scaled position and size.
int Rnd(double x);

// Reads an overlay or border picture from a stored path (Windows forms read
// too). Reports through warn and answers a null picture when the file is
// missing or cannot be read. The last few pictures read are kept: an
// unchanged file read again is not decoded again.
QImage LoadOverlayPicture(const QString& storedPath, const TRenderWarn& warn);

// Slide pictures are opaque: pictures read from 24-bit files can carry 0 in
// their fourth byte, and painting over such a pixel would replace it instead
// of covering it. This makes every pixel's alpha 255 (converting to 32 bits
// when the picture has another format), so a QPainter blends onto it.
void MakeOpaque(QImage& picture);

}  // namespace quill
