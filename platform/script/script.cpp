/*
 * Reads frame-server scripts and turns them into libavfilter graph text, and probes the media
 * files those scripts name. ReadScriptGraph reads the file with ReadScriptText. TranslateScript
 * then parses the text, runs an Evaluator over the tree with the given probe, and hands the
 * resulting picture and sound pads to GraphText. ScriptStringLiteral works the other way, quoting
 * a text so it can be written into a script. The own-subtitle switch is one process-wide flag,
 * read while sources are built.
 */
#include "platform/script/script.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>

#include "platform/base/regularfile.h"
#include "platform/script/script_eval.h"
#include "platform/script/stream_upright.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/codec_desc.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace nv {

namespace {
// A script is a short text; anything far larger is no script of ours.
constexpr qint64 kMaxScriptBytes = 1 << 20;
// Atomic, so one thread may change the setting while another translates a script.
std::atomic<bool> drawOwnSubtitles{true};
}  // namespace

void SetScriptDrawsOwnSubtitles(bool draw) { drawOwnSubtitles = draw; }
bool ScriptDrawsOwnSubtitles() { return drawOwnSubtitles; }

// Two passes: the first decides whether the plain form fits, the second builds the escaped form.
// In the escaped form each control character other than newline, return and tab becomes a space;
// for example, a"b gives e"a\"b".
QString ScriptStringLiteral(const QString& text) {
  bool plain = true;
  for (QChar c : text)
    if (c == u'"' || c.unicode() < 0x20 || c.unicode() == 0x7f) plain = false;
  if (plain) return u'"' + text + u'"';
  QString r = QStringLiteral("e\"");
  for (QChar c : text) {
    // Only the backslash is added here; the final else appends the character itself, so a
    // backslash comes out doubled.
    if (c == u'\\' || c == u'"') r += u'\\';
    if (c == u'\n') r += QStringLiteral("\\n");
    else if (c == u'\r') r += QStringLiteral("\\r");
    else if (c == u'\t') r += QStringLiteral("\\t");
    else if (c.unicode() < 0x20 || c.unicode() == 0x7f) r += u' ';
    else r += c;
  }
  return r + u'"';
}

bool IsScriptFileName(const QString& name) {
  return name.endsWith(QLatin1String(".avs"), Qt::CaseInsensitive);
}

// Resets *info, then reads the file's stream facts through the file protocol only; the format
// context is closed on both the failing and the succeeding path.
bool ProbeScriptSource(const QString& path, ScriptSourceInfo* info, QString* err) {
  *info = {};
  if (!QFileInfo(path).isFile()) {
    *err = path + QStringLiteral(": no such file");
    return false;
  }
  AVFormatContext* fmt = nullptr;
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "protocol_whitelist", "file", 0);
  // With the file: prefix and the whitelist, a name that looks like a URL or holds a colon is
  // still read as a local path.
  const QByteArray url = "file:" + path.toUtf8();
  int r = avformat_open_input(&fmt, url.constData(), nullptr, &opts);
  av_dict_free(&opts);
  if (r >= 0) r = avformat_find_stream_info(fmt, nullptr);
  if (r < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(r, text, sizeof text);
    *err = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(text));
    avformat_close_input(&fmt);
    return false;
  }
  // The duration is in AV_TIME_BASE units: 90,000,000 gives 90 seconds. An unknown duration leaves
  // 0.
  if (fmt->duration > 0) info->seconds = fmt->duration / double(AV_TIME_BASE);
  const int best = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  int subtitles = 0;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* st = fmt->streams[i];
    const AVCodecParameters* par = st->codecpar;
    // Only the best video stream with a known size counts; any other video stream is passed over,
    // so width and height are set once.
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && int(i) == best && par->width > 0 && par->height > 0) {
      info->hasVideo = true;
      // A phone's picture is stored turned: the clip is what is shown.
      const TUpright up = StreamUpright(st);
      info->upright = up.Filters;
      // A quarter turn swaps the sides: a stored 1920x1080 picture turned 90 degrees is shown as
      // 1080x1920.
      const bool across = up.Rotation == 90 || up.Rotation == 270;
      info->width = across ? par->height : par->width;
      info->height = across ? par->width : par->height;
      const AVRational fr = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
      if (fr.num > 0 && fr.den > 0) info->fps = av_q2d(fr);
      const AVPixelFormat pf = AVPixelFormat(par->format);
      info->yv12 = pf == AV_PIX_FMT_YUV420P || pf == AV_PIX_FMT_YUVJ420P;
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->ch_layout.nb_channels > 0) {
      info->audio.push_back({int(i), par->ch_layout.nb_channels, par->sample_rate});
    } else if (par->codec_type == AVMEDIA_TYPE_SUBTITLE) {
      // Drawn only when text and decodable: the subtitle renderer takes no other.
      const AVCodecDescriptor* d = avcodec_descriptor_get(par->codec_id);
      const bool text = d && (d->props & AV_CODEC_PROP_TEXT_SUB) && avcodec_find_decoder(par->codec_id);
      // The number counts subtitle streams only, from 0, which is what the subtitles filter's si
      // option takes. Audio tracks keep the file's stream index instead, for amovie's s option.
      info->subtitles.push_back({subtitles++, text, (st->disposition & AV_DISPOSITION_DEFAULT) != 0});
    }
  }
  avformat_close_input(&fmt);
  if (!info->hasVideo && info->audio.empty()) {
    *err = path + QStringLiteral(": holds neither picture nor sound");
    return false;
  }
  return true;
}

// Parse errors come back through *err; evaluation errors arrive as ScriptError and become a false
// return.
bool TranslateScript(const QString& text, const QString& scriptDir, const ScriptProbe& probe, QString* graph,
                     QString* err, double* seconds) {
  using namespace script;
  NodeP tree = Parse(text, err);
  if (!tree) return false;
  try {
    Evaluator ev(scriptDir, probe);
    const Value v = ev.Run(tree);
    if (v.type != Value::ClipT || (!v.clip->v && !v.clip->a)) {
      *err = QStringLiteral("the script gives no clip");
      return false;
    }
    const Pad* video = v.clip->v ? &*v.clip->v : nullptr;
    const Pad* audio = v.clip->a ? &*v.clip->a : nullptr;
    if (seconds) *seconds = std::max(v.clip->seconds, 0.0);
    return GraphText(video, audio, graph, err);
  } catch (const ScriptError& e) {
    *err = e.message;
    return false;
  }
}

bool ReadScriptText(const QString& scriptPath, QString* text, QString* err) {
  QFile f(scriptPath);
  if (!f.open(QIODevice::ReadOnly)) {
    *err = scriptPath + QStringLiteral(": ") + f.errorString();
    return false;
  }
  if (f.size() > kMaxScriptBytes) {
    *err = scriptPath + QStringLiteral(": too large for a script");
    return false;
  }
  // The size check above refuses most large files cheaply. Asking for one byte past the limit also
  // catches a file that gives more than its reported size.
  QByteArray bytes = ReadUpTo(f, kMaxScriptBytes + 1);
  if (bytes.size() > kMaxScriptBytes) {
    *err = scriptPath + QStringLiteral(": too large for a script");
    return false;
  }
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  *text = QString::fromUtf8(bytes);
  return true;
}

bool ReadScriptGraph(const QString& scriptPath, QString* graph, QString* err, double* seconds) {
  QString text;
  if (!ReadScriptText(scriptPath, &text, err)) return false;
  // Relative source names in the script are taken from the script's own folder.
  return TranslateScript(text, QFileInfo(scriptPath).absolutePath(), ProbeScriptSource, graph, err, seconds);
}

}  // namespace nv
