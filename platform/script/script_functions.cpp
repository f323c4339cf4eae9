/*
 * Implements the built-in functions of the script language. Each takes clips and appends
 * libavfilter filters through AddFilter, returning a Clip whose pads and facts (size, rate,
 * channels, length) describe the result. A call reaches them through CallBuiltin, which tries the
 * resizers first and then the table of small functions, and these use the helpers above.
 * SourceClip opens files: it probes through the Evaluator, counts each stream it opens, and hands
 * scripts used as sources back to the Evaluator. Each step copies its input clip and replaces only
 * the pad it changes.
 */
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <set>

#include "platform/base/codepage.h"
#include "platform/base/regularfile.h"
#include "platform/base/textdetect.h"
#include "platform/script/script_eval.h"
#include "platform/script/script_vobsub.h"

// The built-in functions of the script language, each turned into filters of
// the graph. Sources are read through movie/amovie with their time stamps
// made to start at zero, so trims and joins count from the clip's start.

namespace nv::script {

namespace {

QString Num(double x) {
  QString s = QString::number(x, 'f', 6);
  while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.'))) s.chop(1);
  return s;
}

// Layout names as pan reads them; six channels give 6c.
QString Layout(int channels) {
  if (channels == 1) return QStringLiteral("mono");
  if (channels == 2) return QStringLiteral("stereo");
  return QStringLiteral("%1c").arg(channels);
}

// Fails when the clip has no picture. The sound pad and all facts are carried over, and the caller
// sets the facts the filter changes.
Clip VideoStep(const Clip& c, const Args& a, const QString& name, const QString& args) {
  if (!c.v) a.Fail(QStringLiteral("the clip has no picture"));
  Clip r = c;
  r.v = AddFilter(name, args, {*c.v}, true);
  return r;
}

Clip AudioStep(const Clip& c, const Args& a, const QString& name, const QString& args) {
  if (!c.a) a.Fail(QStringLiteral("the clip has no sound"));
  Clip r = c;
  r.a = AddFilter(name, args, {*c.a}, false);
  return r;
}

// The subtitle track a file carries that a source draws: the marked text
// track, else the first text track; none when picture tracks are all.
const ScriptSubtitleTrack* OwnSubtitleTrack(const ScriptSourceInfo& info) {
  // Returns a pointer into info, so it is valid as long as the probed entry stays in the
  // Evaluator's cache.
  const ScriptSubtitleTrack* first = nullptr;
  for (const ScriptSubtitleTrack& t : info.subtitles) {
    if (!t.text) continue;
    if (t.isDefault) return &t;
    if (!first) first = &t;
  }
  return first;
}

// A source that is itself a script: its clip, with the parts asked for.
Clip ScriptSourceClip(Evaluator& ev, const QString& path, bool video, bool audio, double fps) {
  // The cached clip is copied, so dropping a part or changing the rate here leaves other uses of
  // the same script untouched.
  Clip c = *ev.ScriptSource(path);
  if (!video) c.v.reset();
  if (!audio) c.a.reset();
  if (c.v && fps > 0) {
    c.v = AddFilter(QStringLiteral("fps"), OptionList({{"fps", Num(fps)}}), {*c.v}, true);
    c.fps = fps;
  }
  return c;
}

// A source clip: picture and/or sound of one file. track: the stream index
// of the sound, -1 for the first sound stream. ownSubtitles: the file's own
// subtitle track is drawn on the picture (when the user has not hidden such
// subtitles).
Clip SourceClip(Evaluator& ev, const Args& a, bool video, bool audio, int track, double fps,
                bool ownSubtitles = false) {
  // Only a name ending in .avs that is an existing file is read as a script; any other name is
  // probed as media.
  const QString path = ev.SourcePath(a.StrArg(0, "source"), a.fn);
  if (IsScriptFileName(path) && QFileInfo(path).isFile())
    return ScriptSourceClip(ev, path, video, audio, fps);
  const ScriptSourceInfo& info = ev.Source(path);
  const QString url = QStringLiteral("file:") + path;
  const QString openOpts = QStringLiteral("protocol_whitelist=file");
  Clip c;
  c.seconds = info.seconds;
  if (video && info.hasVideo) {
    ev.CountSource();
    // s=dv picks the default video stream. The file: prefix and the protocol whitelist keep the
    // source local, as the probe does.
    Pad p = AddFilter(QStringLiteral("movie"),
                      OptionList({{"filename", url}, {"s", "dv"}, {"format_opts", openOpts}}), {}, true);
    // Each upright entry is a name and its arguments, split at the first equals sign; an entry
    // without one gives empty arguments.
    for (const QString& f : info.upright.split(u',', Qt::SkipEmptyParts))  // "transpose=clock", "hflip"
      p = AddFilter(f.section(u'=', 0, 0), f.section(u'=', 1), {p}, true);
    const ScriptSubtitleTrack* own =
        ownSubtitles && ScriptDrawsOwnSubtitles() ? OwnSubtitleTrack(info) : nullptr;
    // The filter opens the file again for its subtitle stream, so this counts as one more source.
    if (own) {
      // On the file's own time line, before it is made to start at zero.
      ev.CountSource();
      p = AddFilter(QStringLiteral("subtitles"),
                    OptionList({{"filename", url}, {"si", QString::number(own->number)}}), {p}, true);
    }
    // From here on, time stamps start at zero, so frame numbers and joins count from the clip's
    // first frame.
    p = AddFilter(QStringLiteral("setpts"), QStringLiteral("PTS-STARTPTS"), {p}, true);
    c.fps = info.fps;
    // A requested rate converts the stream; otherwise the probed rate stands.
    if (fps > 0) {
      p = AddFilter(QStringLiteral("fps"), OptionList({{"fps", Num(fps)}}), {p}, true);
      c.fps = fps;
    }
    c.v = p;
    c.width = info.width;
    c.height = info.height;
    c.yv12 = info.yv12;
  }
  if (audio) {
    const ScriptAudioTrack* t = nullptr;
    // A negative track takes the first sound stream; otherwise the stream index must match
    // exactly. For example, in a file with sound streams 1 and 2, track 2 picks stream 2 and track
    // 0 fails.
    for (const ScriptAudioTrack& at : info.audio)
      if (track < 0 ? !t : at.streamIndex == track) t = &at;
    if (track >= 0 && !t) a.Fail(QStringLiteral("%1 has no sound track %2").arg(path).arg(track));
    if (t) {
      ev.CountSource();
      Pad p = AddFilter(
          QStringLiteral("amovie"),
          OptionList({{"filename", url}, {"s", QString::number(t->streamIndex)}, {"format_opts", openOpts}}),
          {}, false);
      c.a = AddFilter(QStringLiteral("asetpts"), QStringLiteral("PTS-STARTPTS"), {p}, false);
      c.channels = t->channels;
      c.rate = t->sampleRate;
    }
  }
  // A sound-only clip still gets the file's rate, so Trim can turn frame numbers into seconds.
  if (c.fps <= 0) c.fps = info.fps;
  return c;
}

// The frames a trim keeps, as the language counts them: an end of 0 runs
// to the last frame, a negative end is a frame count.
Clip TrimClip(const Clip& c, const Args& a) {
  const long long first = a.IntArg(1, "first_frame");
  long long last = a.IntArg(2, "last_frame", 0);
  if (c.fps <= 0) a.Fail(QStringLiteral("the clip has no frame rate"));
  if (first < 0) a.Fail(QStringLiteral("the first frame is before the start"));
  // The frame count comes from length and rate: 10 seconds at 25 fps give 250. Trim(c,10,0) keeps
  // frames 10 to 249 with end_frame=250 and 9.6 seconds, while Trim(c,10,-5) keeps frames 10 to
  // 14. With no known length, an end of 0 stays open and the length becomes 0.
  const long long frames = c.seconds > 0 ? std::llround(c.seconds * c.fps) : -1;
  bool open = false;
  if (last == 0) {
    open = frames < 0;
    last = frames - 1;
  } else if (last < 0) {
    last = first - last - 1;
  }
  // An end past the last frame is pulled back to it; an unknown length clamps nothing.
  if (frames >= 0 && last > frames - 1) last = frames - 1;
  // A first frame past the end also lands here: with 250 frames, first 300 and end 0 give last 249
  // and fail.
  if (!open && last < first)
    a.Fail(QStringLiteral("frames %1 to %2 keep nothing of the clip").arg(first).arg(last));
  Clip r = c;
  QStringList vArgs{QStringLiteral("start_frame=%1").arg(first)};
  // Sound is cut in seconds at the same frame bounds; frame 10 at 25 fps starts at 0.4.
  QStringList aArgs{QStringLiteral("start=") + Num(first / c.fps)};
  if (!open) {
    vArgs << QStringLiteral("end_frame=%1").arg(last + 1);
    aArgs << QStringLiteral("end=") + Num((last + 1) / c.fps);
    r.seconds = (last - first + 1) / c.fps;
  } else {
    r.seconds = 0;
  }
  if (c.v) {
    Pad p = AddFilter(QStringLiteral("trim"), vArgs.join(u':'), {*c.v}, true);
    // Stamps are set to zero again, so the kept part starts at zero.
    r.v = AddFilter(QStringLiteral("setpts"), QStringLiteral("PTS-STARTPTS"), {p}, true);
  }
  if (c.a) {
    Pad p = AddFilter(QStringLiteral("atrim"), aArgs.join(u':'), {*c.a}, false);
    r.a = AddFilter(QStringLiteral("asetpts"), QStringLiteral("PTS-STARTPTS"), {p}, false);
  }
  return r;
}

// Needs two clips or more, all with the same parts and, when they have a picture, the same size.
// Lengths add up, and an unknown 0 adds nothing.
Clip Splice(const Args& a) {
  std::vector<std::shared_ptr<const Clip>> parts;
  for (size_t i = 0; i < a.pos.size(); ++i) parts.push_back(a.ClipArg(i, "clip"));
  if (parts.size() < 2) a.Fail(QStringLiteral("two clips or more are needed"));
  const Clip& f = *parts.front();
  std::vector<Pad> ins;
  double seconds = 0;
  for (const auto& p : parts) {
    if (bool(p->v) != bool(f.v) || bool(p->a) != bool(f.a))
      a.Fail(QStringLiteral("the clips differ in having a picture or sound"));
    if (f.v && (p->width != f.width || p->height != f.height))
      a.Fail(QStringLiteral("clips of %1x%2 and %3x%4 cannot be joined")
                 .arg(f.width)
                 .arg(f.height)
                 .arg(p->width)
                 .arg(p->height));
    // Inputs go segment by segment, picture before sound, which is the order concat reads.
    if (p->v) ins.push_back(*p->v);
    if (p->a) ins.push_back(*p->a);
    seconds += p->seconds;
  }
  std::vector<bool> outs;
  if (f.v) outs.push_back(true);
  if (f.a) outs.push_back(false);
  const auto pads = AddMultiFilter(
      QStringLiteral("concat"),
      QStringLiteral("n=%1:v=%2:a=%3").arg(parts.size()).arg(f.v ? 1 : 0).arg(f.a ? 1 : 0), ins, outs);
  Clip r = f;
  r.seconds = seconds;
  if (f.v) r.v = pads[0];
  // concat gives its picture output before its sound output.
  if (f.a) r.a = pads[f.v ? 1 : 0];
  return r;
}

// Channels picked by number (1 = first), as pan reads them.
Clip PickChannels(const Clip& c, const Args& a, const std::vector<long long>& picks) {
  // Builds the pan spec from the layout of the picked count, plus one mapping per output. For
  // example, picks 2 and 1 of a stereo clip give stereo|c0=c1|c1=c0. Each pick must lie between 1
  // and the clip's channel count.
  if (!c.a) a.Fail(QStringLiteral("the clip has no sound"));
  QString spec = Layout(int(picks.size()));
  for (size_t i = 0; i < picks.size(); ++i) {
    if (picks[i] < 1 || picks[i] > c.channels)
      a.Fail(QStringLiteral("channel %1 of a clip with %2").arg(picks[i]).arg(c.channels));
    spec += QStringLiteral("|c%1=c%2").arg(i).arg(picks[i] - 1);
  }
  Clip r = AudioStep(c, a, QStringLiteral("pan"), spec);
  r.channels = int(picks.size());
  return r;
}

// amerge stacks the inputs' channels in order, so two stereo clips give four. Each sample rate
// must equal the first clip's, and the result keeps the first clip's picture and facts.
Clip MergeAudio(const std::vector<std::shared_ptr<const Clip>>& clips, const Args& a) {
  std::vector<Pad> ins;
  int channels = 0;
  for (const auto& c : clips) {
    if (!c->a) a.Fail(QStringLiteral("the clip has no sound"));
    if (c->rate != clips.front()->rate) a.Fail(QStringLiteral("the clips have different sample rates"));
    ins.push_back(*c->a);
    channels += c->channels;
  }
  // The merged result may have at most 64 channels.
  if (channels > 64) a.Fail(QStringLiteral("too many channels"));
  Clip r = *clips.front();
  r.a = AddFilter(QStringLiteral("amerge"), QStringLiteral("inputs=%1").arg(ins.size()), ins, false);
  r.channels = channels;
  return r;
}

Clip MixAudio(const Args& a) {
  const auto x = a.ClipArg(0, "clip1"), y = a.ClipArg(1, "clip2");
  // The second factor defaults to what is left of one: a first factor of 0.3 gives 0.7.
  const double f1 = a.NumArg(2, "clip1_factor", 0.5), f2 = a.NumArg(3, "clip2_factor", 1 - f1);
  if (x->channels != y->channels) a.Fail(QStringLiteral("the clips have different channel counts"));
  Clip r = MergeAudio({x, y}, a);
  const int n = x->channels;
  QString spec = Layout(n);
  // After the merge, the first clip's channels are 0 to n-1 and the second's are n to 2n-1. Each
  // output mixes one pair, so stereo with 0.5 and 0.5 gives
  // stereo|c0=0.5*c0+0.5*c2|c1=0.5*c1+0.5*c3.
  for (int i = 0; i < n; ++i)
    spec += QStringLiteral("|c%1=%2*c%1+%3*c%4").arg(i).arg(Num(f1), Num(f2)).arg(i + n);
  r = AudioStep(r, a, QStringLiteral("pan"), spec);
  r.channels = n;
  return r;
}

// The style companion written beside a subtitle copy: an SSA/ASS header
// whose Style line and play size become the renderer's forced style.
// Values are passed on only when they look like style values.
void ReadStyleCompanion(const QString& path, QString* forceStyle, QString* charenc) {
  QFile f(path);
  // A missing or unreadable companion, or one larger than 64 KiB, leaves both outputs as they
  // were.
  if (!f.open(QIODevice::ReadOnly) || f.size() > 65536) return;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
  // Values may hold letters, digits, &, dot, space and hyphen, 1 to 64 of them, so no comma,
  // equals sign or colon from the file reaches the option text.
  static const QRegularExpression kValue(QStringLiteral("^[A-Za-z0-9&. -]{1,64}$"));
  static const std::set<QString> kFields = {
      "fontname",   "fontsize", "primarycolour", "secondarycolour", "outlinecolour", "tertiarycolour",
      "backcolour", "bold",     "italic",        "underline",       "strikeout",     "scalex",
      "scaley",     "spacing",  "angle",         "borderstyle",     "outline",       "shadow",
      "alignment",  "marginl",  "marginr",       "marginv"};
  QStringList names, out;
  for (QString line : lines) {
    line = line.trimmed();
    const int colon = line.indexOf(u':');
    if (colon < 0) continue;
    const QString key = line.left(colon).trimmed().toLower(), value = line.mid(colon + 1).trimmed();
    // A play size line is kept when it parses to a number from 1 to 99999.
    if ((key == u"playresx" || key == u"playresy") && value.toInt() > 0 && value.toInt() < 100000)
      out << (key == u"playresx" ? QStringLiteral("PlayResX=") : QStringLiteral("PlayResY=")) +
                 QString::number(value.toInt());
    // A Format line names the fields of the Style lines after it; fields are matched by position,
    // in lower case.
    if (key == u"format") {
      names.clear();
      for (const QString& n : value.split(u',')) names << n.trimmed().toLower();
    }
    if (key != u"style") continue;
    const QStringList values = value.split(u',');
    for (int i = 0; i < values.size() && i < names.size(); ++i) {
      const QString v = values[i].trimmed();
      // The encoding is taken whatever its value, before the field and value checks below.
      if (names[i] == u"encoding") *charenc = CharsetEncodingName(v.toInt());
      if (!kFields.count(names[i]) || !kValue.match(v).hasMatch()) continue;
      // A tertiary colour is passed on as the outline colour.
      QString field = names[i] == u"tertiarycolour" ? QStringLiteral("OutlineColour") : names[i];
      static const std::map<QString, QString> kCase = {{"fontname", "FontName"},
                                                       {"fontsize", "FontSize"},
                                                       {"primarycolour", "PrimaryColour"},
                                                       {"secondarycolour", "SecondaryColour"},
                                                       {"outlinecolour", "OutlineColour"},
                                                       {"backcolour", "BackColour"},
                                                       {"bold", "Bold"},
                                                       {"italic", "Italic"},
                                                       {"underline", "Underline"},
                                                       {"strikeout", "StrikeOut"},
                                                       {"scalex", "ScaleX"},
                                                       {"scaley", "ScaleY"},
                                                       {"spacing", "Spacing"},
                                                       {"angle", "Angle"},
                                                       {"borderstyle", "BorderStyle"},
                                                       {"outline", "Outline"},
                                                       {"shadow", "Shadow"},
                                                       {"alignment", "Alignment"},
                                                       {"marginl", "MarginL"},
                                                       {"marginr", "MarginR"},
                                                       {"marginv", "MarginV"}};
      auto it = kCase.find(field);
      // The renderer takes the scale as a factor where the header has percent.
      const QString value = field == u"scalex" || field == u"scaley" ? Num(v.toDouble() / 100) : v;
      // Each field that passes is written in the renderer's letter case; if there are several
      // Style lines, all of them add their fields.
      out << (it != kCase.end() ? it->second : field) + u'=' + value;
    }
  }
  *forceStyle = out.join(u',');
}

Clip TextSub(Evaluator& ev, const Clip& c, const Args& a) {
  const QString path = ev.SourcePath(a.StrArg(1, "file"), a.fn);
  const QFileInfo fi(path);
  if (!fi.isFile()) a.Fail(path + QStringLiteral(": no such subtitle file"));
  QString style, charenc;
  // The companion's path is the subtitle path with .style added; its charset may be overruled
  // below.
  ReadStyleCompanion(path + QStringLiteral(".style"), &style, &charenc);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) a.Fail(path + QStringLiteral(": the subtitle file cannot be read"));
  // Only the first 4 MiB are read, to find the text's kind and encoding.
  const QByteArray text = ReadUpTo(f, 1 << 22);
  const int kind = DetectTextKind(text, true);
  if (text.startsWith("\xEF\xBB\xBF") || text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF")) {
    // A file that says it is Unicode is read so, whatever the style's charset.
    charenc.clear();
  } else if (kind == tkBinary || kind == tkUtf16LE || kind == tkUtf16BE) {
    // The renderer reads no UTF-16 without its mark.
    a.Fail(path + QStringLiteral(": the subtitle file holds no text that can be drawn"));
  } else if (charenc.isEmpty()) {
    // No charset named: the one the text is found to be in.
    if (kind == tkGbk) charenc = CharsetEncodingName(134);
    else if (kind == tkBig5) charenc = CharsetEncodingName(136);
    else if (kind == tkAnsi) {
      // Text found as ANSI that decodes as UTF-8 keeps no charset. Otherwise CP950 is chosen when
      // the system's ANSI code page is Big5, and CP936 in any other case.
      bool utf8 = false;
      (void)DecodeCodePage(text, kCodePageUtf8, &utf8);
      if (!utf8)
        charenc = AnsiCodePage() == kCodePageBig5 ? QStringLiteral("CP950") : QStringLiteral("CP936");
    }
  }
  // The renderer opens the file itself, which counts as one more source.
  ev.CountSource();
  std::vector<std::pair<QString, QString>> opts{{"filename", QStringLiteral("file:") + path}};
  if (!style.isEmpty()) opts.push_back({"force_style", style});
  if (!charenc.isEmpty()) opts.push_back({"charenc", charenc});
  return VideoStep(c, a, QStringLiteral("subtitles"), OptionList(opts));
}

// Picture subtitles laid over the clip: their canvas is stretched over the
// whole picture, as a DVD player shows them.
Clip VobSub(Evaluator& ev, const Clip& c, const Args& a) {
  const QString idx = VobSubIndexPath(ev.SourcePath(a.StrArg(1, "file"), a.fn));
  if (!c.v) a.Fail(QStringLiteral("the clip has no picture"));
  VobSubOverlay o;
  QString err;
  if (!MakeVobSubOverlay(idx, &o, &err)) a.Fail(err);
  // An overlay with no path leaves the clip unchanged and opens nothing.
  if (o.path.isEmpty()) return c;
  ev.CountSource();
  Pad subs = AddFilter(QStringLiteral("movie"),
                       OptionList({{"filename", QStringLiteral("file:") + o.path},
                                   {"format_opts", QStringLiteral("protocol_whitelist=file")}}),
                       {}, true);
  // The part of the canvas with bitmaps, at its place on the stretched canvas.
  const auto at = [](int v, int clip, int canvas) { return int(int64_t(v) * clip / canvas); };
  // Canvas positions are scaled to the clip in 64-bit and rounded down. A 720x576 canvas on a
  // 1920x1080 clip puts x 100 at 266 and the right edge 620 at 1653, so the bitmaps become 1387
  // wide.
  const int x0 = at(o.x, c.width, o.width), y0 = at(o.y, c.height, o.height);
  // Width and height are kept at 1 or more, so scale always gets a size.
  const int w = std::max(1, at(o.x + o.w, c.width, o.width) - x0);
  const int h = std::max(1, at(o.y + o.h, c.height, o.height) - y0);
  subs = AddFilter(QStringLiteral("scale"), QStringLiteral("w=%1:h=%2").arg(w).arg(h), {subs}, true);
  Clip r = c;
  // The overlay clip's last frame stays: it is clear after a timed subtitle,
  // and a last subtitle without an end time stays up to the end.
  r.v = AddFilter(QStringLiteral("overlay"),
                  QStringLiteral("x=%1:y=%2:eof_action=repeat:format=auto").arg(x0).arg(y0), {*c.v, subs},
                  true);
  return r;
}

// Takes a number, or a text such as 16:9, 16/9 or 1.85; 16:9 gives 1.777778 after Num. A text that
// does not parse stays 0 and fails the range check.
double RatioArg(const Args& a) {
  const Value* v = a.Get(1, "ratio");
  double r = 0;
  if (v && v->IsNumber()) r = v->Number();
  if (v && v->type == Value::String) {
    static const QRegularExpression kRatio(
        QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*(?:[:/]\\s*(\\d+(?:\\.\\d+)?))?\\s*$"));
    const auto m = kRatio.match(v->s);
    if (m.hasMatch())
      r = m.captured(1).toDouble() / (m.captured(2).isEmpty() ? 1.0 : m.captured(2).toDouble());
  }
  if (!(r > 0.01 && r < 100))
    a.Fail(QStringLiteral("the display ratio must be a number between 0.01 and 100"));
  return r;
}

using Builtin = Value (*)(Evaluator&, const Args&);

// Having no captures, the lambda converts to the Builtin function pointer; ev is marked as used
// for entries that never touch it.
#define CLIP_FN(...)                          \
  [](Evaluator& ev, const Args& a) -> Value { \
    (void)ev;                                 \
    __VA_ARGS__                               \
  }

// Built once, on first use. Index 99 reads video, audio, fps and track by name, unless a call
// passes a hundred positional values. Entries that open files count them through the Evaluator;
// ffindex only probes, which fills the cache. AudioDub keeps the first clip's picture, takes the
// sound and its facts from the second, and takes the sound's length only when there is no picture.
// Crop reads a width or height of 0 or less as measured from the far side: 1920 wide with left 8
// and width -8 gives 1904.
const std::map<QString, Builtin>& Table() {
  static const std::map<QString, Builtin> table = {
      // Lines with no effect here: memory, folders, plug-ins and imports.
      {"setmemorymax", CLIP_FN(return Value::MakeInt(a.pos.empty() ? 0 : a.IntArg(0, "amount"));)},
      {"setworkingdir", CLIP_FN((void)a.StrArg(0, "path"); return Value::MakeInt(0);)},
      {"loadplugin", CLIP_FN((void)a.StrArg(0, "path"); return Value::MakeBool(true);)},
      {"import", CLIP_FN((void)a.StrArg(0, "path"); return Value{};)},
      {"ffindex", CLIP_FN({
         const QString path = ev.SourcePath(a.StrArg(0, "source"), a.fn);
         if (!IsScriptFileName(path)) ev.Source(path);
         return Value{};
       })},
      {"directshowsource", CLIP_FN({
         const bool video = a.BoolArg(99, "video", true), audio = a.BoolArg(99, "audio", true);
         Clip c = SourceClip(ev, a, video, audio, -1, a.NumArg(99, "fps", 0), true);
         if (!c.v && !c.a) a.Fail(a.StrArg(0, "source") + QStringLiteral(" gives neither picture nor sound"));
         return Value::MakeClip(c);
       })},
      {"ffvideosource", CLIP_FN({
         Clip c = SourceClip(ev, a, true, false, -1, 0);
         if (!c.v) a.Fail(a.StrArg(0, "source") + QStringLiteral(" has no picture"));
         return Value::MakeClip(c);
       })},
      {"ffaudiosource", CLIP_FN({
         Clip c = SourceClip(ev, a, false, true, int(a.IntArg(99, "track", -1)), 0);
         if (!c.a) a.Fail(a.StrArg(0, "source") + QStringLiteral(" has no sound"));
         return Value::MakeClip(c);
       })},
      {"audiodub", CLIP_FN({
         const auto v = a.ClipArg(0, "video"), s = a.ClipArg(1, "audio");
         if (!s->a) a.Fail(QStringLiteral("the second clip has no sound"));
         Clip r = *v;
         r.a = s->a;
         r.channels = s->channels;
         r.rate = s->rate;
         if (!r.v) r.seconds = s->seconds;
         return Value::MakeClip(r);
       })},
      {"width", CLIP_FN(return Value::MakeInt(a.ClipArg(0, "clip")->width);)},
      {"height", CLIP_FN(return Value::MakeInt(a.ClipArg(0, "clip")->height);)},
      {"framerate", CLIP_FN(return Value::MakeFloat(a.ClipArg(0, "clip")->fps);)},
      {"audiochannels", CLIP_FN(return Value::MakeInt(a.ClipArg(0, "clip")->channels);)},
      {"audiorate", CLIP_FN(return Value::MakeInt(a.ClipArg(0, "clip")->rate);)},
      {"hasvideo", CLIP_FN(return Value::MakeBool(bool(a.ClipArg(0, "clip")->v));)},
      {"hasaudio", CLIP_FN(return Value::MakeBool(bool(a.ClipArg(0, "clip")->a));)},
      {"isyv12", CLIP_FN(return Value::MakeBool(a.ClipArg(0, "clip")->yv12);)},
      {"getchannel", CLIP_FN({
         std::vector<long long> picks;
         for (size_t i = 1; i < a.pos.size(); ++i) picks.push_back(a.IntArg(i, "channel"));
         if (picks.empty()) a.Fail(QStringLiteral("which channel?"));
         return Value::MakeClip(PickChannels(*a.ClipArg(0, "clip"), a, picks));
       })},
      {"getleftchannel", CLIP_FN(return Value::MakeClip(PickChannels(*a.ClipArg(0, "clip"), a, {1}));)},
      {"getrightchannel", CLIP_FN({
         // A mono clip's right channel is its only one.
         const auto c = a.ClipArg(0, "clip");
         return Value::MakeClip(PickChannels(*c, a, {c->channels == 1 ? 1 : 2}));
       })},
      {"mixaudio", CLIP_FN(return Value::MakeClip(MixAudio(a));)},
      {"mergechannels", CLIP_FN({
         std::vector<std::shared_ptr<const Clip>> clips;
         for (size_t i = 0; i < a.pos.size(); ++i) clips.push_back(a.ClipArg(i, "clip"));
         if (clips.empty()) a.Fail(QStringLiteral("a clip is expected"));
         if (clips.size() == 1) return Value::MakeClip(*clips.front());
         return Value::MakeClip(MergeAudio(clips, a));
       })},
      {"amplify",
       CLIP_FN(return Value::MakeClip(AudioStep(*a.ClipArg(0, "clip"), a, QStringLiteral("volume"),
                                                QStringLiteral("volume=") + Num(a.NumArg(1, "amount"))));)},
      {"resampleaudio", CLIP_FN({
         const long long rate = a.IntArg(1, "new_rate_numerator");
         // A clip without sound passes unchanged, as in the language.
         if (!a.ClipArg(0, "clip")->a) return Value::MakeClip(*a.ClipArg(0, "clip"));
         if (rate < 1000 || rate > 768000) a.Fail(QStringLiteral("sample rate %1 is out of range").arg(rate));
         Clip r = AudioStep(*a.ClipArg(0, "clip"), a, QStringLiteral("aresample"), QString::number(rate));
         r.rate = int(rate);
         return Value::MakeClip(r);
       })},
      // The down-mix the scripts call where they define none of their own:
      // the library's standard matrix to stereo.
      {"miltchannels", CLIP_FN({
         Clip r = AudioStep(*a.ClipArg(0, "clip"), a, QStringLiteral("aformat"),
                            QStringLiteral("channel_layouts=stereo"));
         r.channels = 2;
         return Value::MakeClip(r);
       })},
      {"crop", CLIP_FN({
         const auto c = a.ClipArg(0, "clip");
         const long long l = a.IntArg(1, "left"), t = a.IntArg(2, "top");
         long long w = a.IntArg(3, "width"), h = a.IntArg(4, "height");
         if (w <= 0) w = c->width - l + w;
         if (h <= 0) h = c->height - t + h;
         if (l < 0 || t < 0 || w <= 0 || h <= 0 || l + w > c->width || t + h > c->height)
           a.Fail(QStringLiteral("%1,%2 %3x%4 is not inside the %5x%6 picture")
                      .arg(l)
                      .arg(t)
                      .arg(w)
                      .arg(h)
                      .arg(c->width)
                      .arg(c->height));
         Clip r = VideoStep(*c, a, QStringLiteral("crop"),
                            QStringLiteral("w=%1:h=%2:x=%3:y=%4:exact=1").arg(w).arg(h).arg(l).arg(t));
         r.width = int(w);
         r.height = int(h);
         return Value::MakeClip(r);
       })},
      {"addborders", CLIP_FN({
         const auto c = a.ClipArg(0, "clip");
         const long long l = a.IntArg(1, "left"), t = a.IntArg(2, "top"), rt = a.IntArg(3, "right"),
                         b = a.IntArg(4, "bottom");
         if (l < 0 || t < 0 || rt < 0 || b < 0 || c->width + l + rt > 16384 || c->height + t + b > 16384)
           a.Fail(QStringLiteral("borders must be between 0 and the largest picture"));
         Clip r = VideoStep(*c, a, QStringLiteral("pad"),
                            QStringLiteral("w=%1:h=%2:x=%3:y=%4:color=black")
                                .arg(c->width + l + rt)
                                .arg(c->height + t + b)
                                .arg(l)
                                .arg(t));
         r.width = int(c->width + l + rt);
         r.height = int(c->height + t + b);
         return Value::MakeClip(r);
       })},
      {"displayratio",
       CLIP_FN(return Value::MakeClip(VideoStep(*a.ClipArg(0, "clip"), a, QStringLiteral("setdar"),
                                                QStringLiteral("dar=") + Num(RatioArg(a))));)},
      {"changefps", CLIP_FN({
         const double fps = a.NumArg(1, "numerator");
         if (!(fps >= 1 && fps <= 1000)) a.Fail(QStringLiteral("frame rate %1 is out of range").arg(fps));
         Clip r =
             VideoStep(*a.ClipArg(0, "clip"), a, QStringLiteral("fps"), QStringLiteral("fps=") + Num(fps));
         r.fps = fps;
         return Value::MakeClip(r);
       })},
      {"converttoyv12", CLIP_FN({
         Clip r = VideoStep(*a.ClipArg(0, "clip"), a, QStringLiteral("format"),
                            QStringLiteral("pix_fmts=yuv420p"));
         r.yv12 = true;
         return Value::MakeClip(r);
       })},
      {"trim", CLIP_FN(return Value::MakeClip(TrimClip(*a.ClipArg(0, "clip"), a));)},
      {"unalignedsplice", CLIP_FN(return Value::MakeClip(Splice(a));)},
      {"alignedsplice", CLIP_FN(return Value::MakeClip(Splice(a));)},
      {"textsub", CLIP_FN(return Value::MakeClip(TextSub(ev, *a.ClipArg(0, "clip"), a));)},
      {"vobsub", CLIP_FN(return Value::MakeClip(VobSub(ev, *a.ClipArg(0, "clip"), a));)},
  };
  // In the table above, AddBorders keeps each side at most 16384 and ChangeFPS takes 1 to 1000
  // frames a second. ResampleAudio takes 1000 to 768000 Hz and passes a clip without sound
  // unchanged, while mergechannels with a single clip returns it as it is.
  return table;
}

// Both sides must be 2 to 16384; the flags choose scale's kernel.
Value Resize(const Args& a, const char* flags) {
  const auto c = a.ClipArg(0, "clip");
  const long long w = a.IntArg(1, "target_width"), h = a.IntArg(2, "target_height");
  if (w < 2 || h < 2 || w > 16384 || h > 16384)
    a.Fail(QStringLiteral("%1x%2 is no picture size").arg(w).arg(h));
  Clip r = VideoStep(*c, a, QStringLiteral("scale"),
                     QStringLiteral("w=%1:h=%2:flags=%3").arg(w).arg(h).arg(QLatin1String(flags)));
  r.width = int(w);
  r.height = int(h);
  return Value::MakeClip(r);
}

// The flags each resizer name maps to; both Lanczos names map to the same one.
const std::map<QString, const char*> kResizers = {
    {"lanczosresize", "lanczos"}, {"lanczos4resize", "lanczos"}, {"bilinearresize", "bilinear"},
    {"bicubicresize", "bicubic"}, {"spline36resize", "spline"},  {"pointresize", "neighbor"}};

}  // namespace

// Names must arrive in lower case, as Call passes them.
bool IsBuiltin(const QString& name) { return Table().count(name) || kResizers.count(name); }

bool CallBuiltin(Evaluator& ev, const QString& name, const Args& args, Value* out) {
  // Resizers are tried first; no name is in both maps.
  auto r = kResizers.find(name);
  if (r != kResizers.end()) {
    *out = Resize(args, r->second);
    return true;
  }
  auto it = Table().find(name);
  if (it == Table().end()) return false;
  *out = it->second(ev, args);
  return true;
}

}  // namespace nv::script
