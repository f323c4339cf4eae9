// Input opening of the encoder: files, lavfi graphs, frame-server scripts and the
// frame and wave input adapters.
#include "platform/media/encoder_engine.h"

#include "platform/media/input_open.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace nv {

// Parses the options first, then takes one of three paths: a frame input adapter or a wave input
// adapter, found by name and opened without any file, or a file, lavfi graph or script opened
// through the demuxer and probed for its streams. code starts as EINVAL, so every early return
// counts as an invalid setting unless a later step sets a more specific code.
std::unique_ptr<EncInput> OpenInput(const QString& file, const QString& options, QString& err, int& code) {
  // What the programs set wrong (options, adapters) is an invalid setting.
  code = AVERROR(EINVAL);
  RegisterInputDevices();
  auto in = std::make_unique<EncInput>();
  in->name = file.toStdString();
  std::string e = ParseInputOptions(options.toStdString(), in->opt);
  if (!e.empty()) {
    err = Q(e);
    return nullptr;
  }
  ParsedInput& o = in->opt;
  // No file lies behind a frame input: the adapter draws BGRA canvases, so the size and rate must
  // come from -s and -r, and any other pixel format is refused.
  if (o.format == "frameinput") {
    in->fia = TFrameInputAdapter::Find(in->name);
    if (!in->fia) {
      err = "No frame input adapter named '" + file + "'";
      return nullptr;
    }
    if (o.width <= 0 || o.height <= 0) {
      err = "The frame input needs a size (-s)";
      return nullptr;
    }
    if (o.rateNum <= 0) {
      err = "The frame input needs a frame rate (-r)";
      return nullptr;
    }
    if (o.pixFmt >= 0 && o.pixFmt != AV_PIX_FMT_BGRA) {
      err =
          QString("The frame input delivers bgra, not %1").arg(av_get_pix_fmt_name(AVPixelFormat(o.pixFmt)));
      return nullptr;
    }
    // Setting BGRA here lets the rest of the engine read a known format even when -pix_fmt was not
    // given.
    o.pixFmt = AV_PIX_FMT_BGRA;
    code = 0;
    in->formatName = "frameinput";
    in->info =
        QString("Input #0, frameinput, from '%1':\n  Stream #0:0: Video: rawvideo, bgra, %2x%3, %4/%5 fps\n")
            .arg(file)
            .arg(o.width)
            .arg(o.height)
            .arg(o.rateNum)
            .arg(o.rateDen);
    return in;
  }
  if (o.format == "waveinput") {
    in->wia = TWaveInputAdapter::Find(in->name);
    if (!in->wia) {
      err = "No wave input adapter named '" + file + "'";
      return nullptr;
    }
    if (o.sampleFmt >= 0 && o.sampleFmt != AV_SAMPLE_FMT_S16) {
      err = "The wave input delivers s16 samples only";
      return nullptr;
    }
    // Without -ar and -ac the wave input is taken as 44100 Hz stereo; only s16 samples are
    // accepted.
    if (o.sampleRate <= 0) o.sampleRate = 44100;
    if (o.channels <= 0) o.channels = 2;
    o.sampleFmt = AV_SAMPLE_FMT_S16;
    code = 0;
    in->formatName = "waveinput";
    in->info =
        QString("Input #0, waveinput, from '%1':\n  Stream #0:0: Audio: pcm_s16le, %2 Hz, %3 channels, s16\n")
            .arg(file)
            .arg(o.sampleRate)
            .arg(o.channels);
    return in;
  }
  const AVInputFormat* ifmt = nullptr;
  // A .avs script is read only when a script reader is set. The graph text it yields replaces the
  // name and is opened as lavfi, while the error messages still name the script file.
  if (file.endsWith(".avs", Qt::CaseInsensitive) && ScriptReader()) {
    QString why;
    QString graph = ScriptReader()(file, &why);
    if (graph.isEmpty()) {
      err = file + ": " + (why.isEmpty() ? QString("the script cannot be read") : why);
      code = AVERROR_INVALIDDATA;
      return nullptr;
    }
    in->name = graph.toStdString();
    o.format = "lavfi";
  }
  // The format comes from -f or from a script turned into lavfi; an unknown name fails before
  // anything is opened.
  if (!o.format.empty()) {
    ifmt = av_find_input_format(o.format.c_str());
    if (!ifmt) {
      err = Q("Unknown input format: '" + o.format + "'");
      code = AVERROR_DEMUXER_NOT_FOUND;
      return nullptr;
    }
  }
  // Decoder names are checked now, so an unknown one fails when the input is added.
  for (const std::string* dec : {&o.videoDecoder, &o.audioDecoder}) {
    if (!dec->empty() && !avcodec_find_decoder_by_name(dec->c_str())) {
      err = Q("Unknown decoder '" + *dec + "'");
      code = AVERROR_DECODER_NOT_FOUND;
      return nullptr;
    }
  }
  // For example, -s 640x480 becomes video_size "640x480" and -r 30000/1001 becomes framerate
  // "30000/1001".
  AVDictionary* d = nullptr;
  if (o.width > 0)
    av_dict_set(&d, "video_size", (std::to_string(o.width) + "x" + std::to_string(o.height)).c_str(), 0);
  if (o.rateNum > 0)
    av_dict_set(&d, "framerate", (std::to_string(o.rateNum) + "/" + std::to_string(o.rateDen)).c_str(), 0);
  if (o.pixFmt >= 0) av_dict_set(&d, "pixel_format", av_get_pix_fmt_name(AVPixelFormat(o.pixFmt)), 0);
  if (o.sampleRate > 0) av_dict_set_int(&d, "sample_rate", o.sampleRate, 0);
  if (o.channels > 0) av_dict_set_int(&d, "channels", o.channels, 0);
  // Files, lists and playlists are opened as the decoder and player open
  // them: by their own name, reaching nothing but local files.
  int ret = OpenMediaInput(&in->fmt, QString::fromStdString(in->name), ifmt, &d, err);
  av_dict_free(&d);
  if (ret < 0) {
    err = file + ": " + AvErrorText(ret);
    code = ret;
    return nullptr;
  }
  ret = avformat_find_stream_info(in->fmt, nullptr);
  if (ret < 0) {
    err = file + ": " + AvErrorText(ret);
    code = ReadingCode(ret);
    return nullptr;
  }
  // Kinds gives 0 for streams the engine does not convert, such as an attached picture. A file
  // whose kinds are all 0 is refused.
  bool any = false;
  for (char k : in->Kinds()) any = any || k;
  if (!any) {
    err = file + ": no audio or video stream";
    code = AVERROR_STREAM_NOT_FOUND;
    return nullptr;
  }
  code = 0;
  in->formatName = QString::fromUtf8(in->fmt->iformat->name);
  in->info = FileInfoText(in->fmt, 0, file);
  return in;
}

}  // namespace nv
