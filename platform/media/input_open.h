#pragma once
// The one way the engine opens an input (encoder, decoder and player alike).
// A name that is a file on disk is opened as that file, whatever its name
// looks like ("%d", ":" or "|" in it), and what the file refers to (a
// playlist's segments, the files of a list) may only be local: the file,
// crypto and data protocols. A name that is no file must be a URL with an
// explicit "scheme://", or be meant for a reader that opens no file (lavfi,
// devices). A frame-server script (".avs") opens as the filter graph it
// describes, through the lavfi reader.
#include <QString>

struct AVDictionary;
struct AVFormatContext;
struct AVInputFormat;

namespace nv {

// Makes the device readers (x11grab, v4l2, ...) known to libavformat, once:
// before a reader is looked up by name.
void RegisterInputDevices();

// Opens `name` with libavformat into *fmt (which may be preallocated, e.g.
// to carry an interrupt callback). `format` forces a reader, nullptr probes;
// `options` holds the reader's options: the opener adds its own, and what
// no reader took is left in it. A still picture file is read by the image
// file reader ("image2"), not by the pipe reader the probe picks.
// Returns 0, or an AVERROR code with `err` as "name: reason" (*fmt is then
// freed and null). The stream information is not read yet.
int OpenMediaInput(AVFormatContext** fmt, const QString& name, const AVInputFormat* format,
                   AVDictionary** options, QString& err);

// The code of a failure to read a file's start (open it, find its streams):
// a reader refusing its data with "Invalid argument" is data it cannot read,
// as a damaged file gives, not a setting of ours.
int ReadingCode(int code);

}  // namespace nv
