#include "platform/media/input_open.h"

#include "platform/media/avcommon.h"
#include "platform/script/script.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <QFileInfo>
#include <cmath>
#include <mutex>

namespace nv {

namespace {
// The protocols what a local file refers to may use.
constexpr const char* kLocalProtocols = "file,crypto,data";

// A frame-server script opens as the filter graph it describes, with the
// length of the clip it returns (the graph reader knows none).
int OpenScriptInput(AVFormatContext** fmt, const QString& name, AVDictionary** options, QString& err) {
  QString graph, why;
  double seconds = 0;
  if (!ReadScriptGraph(name, &graph, &why, &seconds)) {
    avformat_close_input(fmt);
    err = QString::fromLatin1("%1: %2").arg(name, why);
    return AVERROR_INVALIDDATA;
  }
  av_dict_set(options, "graph", graph.toUtf8().constData(), 0);
  int r = avformat_open_input(fmt, "script", av_find_input_format("lavfi"), options);
  if (r < 0) {
    err = QString::fromLatin1("%1: %2").arg(name, AvErrorText(r));
    *fmt = nullptr;
    return r;
  }
  if (seconds > 0) (*fmt)->duration = std::llround(seconds * AV_TIME_BASE);
  return r;
}
}  // namespace

int ReadingCode(int code) { return code == AVERROR(EINVAL) ? AVERROR_INVALIDDATA : code; }

void RegisterInputDevices() {
  static std::once_flag once;
  std::call_once(once, [] { avdevice_register_all(); });
}

int OpenMediaInput(AVFormatContext** fmt, const QString& name, const AVInputFormat* format,
                   AVDictionary** options, QString& err) {
  RegisterInputDevices();
  QByteArray url = name.toUtf8();
  const QFileInfo fi(name);
  const bool isFile = fi.exists() && fi.isFile();
  const bool readsFile = !format || !(format->flags & AVFMT_NOFILE);
  if (!format && isFile && IsScriptFileName(name)) return OpenScriptInput(fmt, name, options, err);
  if (!format && fi.exists() && !isFile) {
    // A device or FIFO named as a clip would be read without end or block
    // the opener until someone writes to it.
    avformat_close_input(fmt);
    err = QString::fromLatin1("%1: not a regular file").arg(name);
    return AVERROR(EINVAL);
  }
  if (readsFile && isFile) {
    url = "file:" + fi.absoluteFilePath().toUtf8();
    // Whatever the caller asked for: a local file reaches nothing but files.
    av_dict_set(options, "protocol_whitelist", kLocalProtocols, 0);
    // "%d" in a picture's name is part of the name, not a sequence pattern.
    if (!av_dict_get(*options, "pattern_type", nullptr, 0)) av_dict_set(options, "pattern_type", "none", 0);
  } else if (readsFile && !format && !fi.exists() && !name.contains(QLatin1String("://"))) {
    // Not a file and no URL: no protocol prefix ("concat:", "pipe:") is
    // read out of a plain name.
    avformat_close_input(fmt);
    err = QString::fromLatin1("%1: %2").arg(name, AvErrorText(AVERROR(ENOENT)));
    return AVERROR(ENOENT);
  }

  AVDictionary* again = nullptr;
  av_dict_copy(&again, *options, 0);
  int r = avformat_open_input(fmt, url.constData(), format, options);
  if (r < 0) {
    av_dict_free(&again);
    err = QString::fromLatin1("%1: %2").arg(name, AvErrorText(r));
    *fmt = nullptr;
    return ReadingCode(r);
  }
  // The programs test for "image2" where a still picture was opened.
  if (!format && isFile && QByteArray((*fmt)->iformat->name).endsWith("_pipe")) {
    AVFormatContext* img = avformat_alloc_context();
    if (img) img->interrupt_callback = (*fmt)->interrupt_callback;
    if (img && avformat_open_input(&img, url.constData(), av_find_input_format("image2"), &again) >= 0) {
      avformat_close_input(fmt);
      *fmt = img;
    }
  }
  av_dict_free(&again);
  return 0;
}

}  // namespace nv
