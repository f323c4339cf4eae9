#pragma once
// The media libraries are linked into the programs, so "loading" them checks
// that the libraries found at run time are the ones we were built against and
// prepares them once. The folder the programs name is not needed here.
#include <QString>

namespace nv {

bool AVLibLoaded();
// True when the FFmpeg libraries (and SDL when asked) are usable; otherwise
// false with AVLibErrMsg().
bool LoadAVLib(const QString& libFolder = QString(), bool loadSDL = false);
bool SDLLibLoaded();
bool LoadSDLLib(const QString& libPath = QString());
QString AVLibErrMsg();
// True when the libraries in use offer an encoder of that name ("libfdk_aac"),
// so a program can pick the first of its preferred encoders that exists.
bool AVLibHasEncoder(const QString& name);
// "libavformat 59.27.100, libavcodec ..." of the libraries in use.
QString AVLibVersionText();

}  // namespace nv
