/*
 * Turns a VobSub subtitle pair into a NUT video of RGBA PNG pictures that the graph can lay over
 * the picture. MakeVobSubOverlay first looks in a process-wide Store, under its mutex, for an
 * overlay already made from the same files. Otherwise DecodeEvents reads the chosen track through
 * libavformat's vobsub demuxer, keeps each packet with its times, and measures the box the bitmaps
 * fill. Timeline turns the events into change points, and WriteOverlay draws each one with
 * Compose, which decodes the packet again with the decoder DecodeEvents kept open. The file is
 * written under a ".part" name and renamed, and the Store's destructor deletes every file at exit.
 */
#include "platform/script/script_vobsub.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/paths.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace nv::script {

namespace {

// Larger than any DVD or Blu-ray subtitle canvas; a bound for a hostile "size:".
constexpr int kMaxCanvas = 4096;
// An end time the subtitle never reaches: it stays until the next one.
constexpr int64_t kOpenEnd = INT64_MAX;

QString AvText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}

struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// One subtitle: its times, and its packet, decoded again when it is drawn
// (a few hundred bytes each, where the bitmaps of a film would take
// hundreds of megabytes).
struct Event {
  // endMs stays kOpenEnd when a subtitle gives neither an end time nor a duration; Timeline then
  // cuts it at the next subtitle's start.
  int64_t startMs = 0, endMs = kOpenEnd;
  bool shows = false;  // false: the screen is cleared
  std::shared_ptr<AVPacket> packet;
};

// The overlay files this process made, by the subtitle files they show.
class Store {
 public:
  // A function-local static, made on first use; its destructor at normal exit removes every
  // overlay file and the folder. The members are shared, so callers hold lock while using them.
  static Store& Get() {
    static Store s;
    return s;
  }
  ~Store() {
    for (const auto& [key, o] : made)
      if (!o.path.isEmpty()) QFile::remove(o.path);
    if (!folder_.isEmpty()) RemovePrivateWorkFolder(folder_);
  }
  std::mutex lock;
  // Keyed by FilesKey. An entry with an empty path records files that show nothing, and it is
  // reused like any other.
  std::map<QString, VobSubOverlay> made;
  QString Folder(QString* err) {
    // The folder is made only when a first overlay is written; on failure folder_ stays empty and
    // the next call tries again.
    if (folder_.isEmpty()) folder_ = MakePrivateWorkFolder(QStringLiteral("norvane-subpictures"), err);
    return folder_;
  }

 private:
  QString folder_;
};

struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// The .sub beside an .idx: the same name with ".sub" in any letter case.
QString SubPathFor(const QString& idx) {
  const QFileInfo fi(idx);
  const QString want = fi.completeBaseName() + QStringLiteral(".sub");
  // The exact name is tried first; the listing then finds e.g. "film.SUB" for "film.idx". If
  // neither finds a file, the exact-case path is returned and the caller reports it as missing.
  if (QFileInfo(fi.dir().filePath(want)).isFile()) return fi.dir().filePath(want);
  for (const QString& n : fi.dir().entryList({want}, QDir::Files | QDir::Hidden, QDir::Name))
    if (n.compare(want, Qt::CaseInsensitive) == 0) return fi.dir().filePath(n);
  return fi.dir().filePath(want);
}

// What the index says beyond what the demuxer tells: the track it chooses
// ("langidx:", by the track's "index:" number; -1 when it names none) and
// how many subtitles each track lists.
struct IndexFacts {
  bool signature = false;  // the first line every index starts with
  int langidx = -1;
  std::map<int, int> listed;
};

// An unreadable file yields signature false, which the caller reports as not an index.
IndexFacts ReadIndexFacts(const QString& idx) {
  IndexFacts facts;
  QFile f(idx);
  if (!f.open(QIODevice::ReadOnly)) return facts;
  facts.signature = f.readLine(64).startsWith("# VobSub index file,");
  int track = -1;
  static const QRegularExpression kId(QStringLiteral("^id:\\s*[^,]*,\\s*index:\\s*(\\d+)"));
  while (!f.atEnd()) {
    const QByteArray line = f.readLine(4096);
    if (line.startsWith("id:")) {
      const auto m = kId.match(QString::fromLatin1(line));
      // "id: en, index: 3" selects track 3; an "id:" line without "index:" counts as track 0.
      // Timestamps before any "id:" line are not counted, since track is still -1.
      track = m.hasMatch() ? m.captured(1).toInt() : 0;
    } else if (line.startsWith("timestamp:") && track >= 0) {
      ++facts.listed[track];
    } else if (line.startsWith("langidx:")) {
      bool ok = false;
      const int n = line.mid(8).trimmed().toInt(&ok);
      // A later valid "langidx:" overrides an earlier one; negative or unparsable values are
      // ignored.
      if (ok && n >= 0) facts.langidx = n;
    }
  }
  return facts;
}

// A drawable bitmap of a decoded subtitle.
bool Drawable(const AVSubtitleRect* rc) {
  // Used both when measuring the box and when drawing, so both skip the same rectangles.
  // Rectangles that reach past kMaxCanvas, or that lack a pixel or palette plane, are never drawn.
  return rc->type == SUBTITLE_BITMAP && rc->w > 0 && rc->h > 0 && rc->x >= 0 && rc->y >= 0 &&
         rc->x + rc->w <= kMaxCanvas && rc->y + rc->h <= kMaxCanvas && rc->data[0] && rc->data[1];
}

// On success *decoder holds the open decoder for Compose, *events are sorted by start, and o gets
// the canvas and bitmap box. It returns true with no events when the chosen track has no stream.
bool DecodeEvents(const QString& idx, std::unique_ptr<AVCodecContext, CodecCloser>* decoder,
                  std::vector<Event>* events, VobSubOverlay* o, QString* err) {
  const QString sub = SubPathFor(idx);
  if (!QFileInfo(sub).isFile()) {
    *err = QStringLiteral("%1: the picture subtitles are missing (no %2 beside it)")
               .arg(idx, QFileInfo(sub).fileName());
    return false;
  }
  const IndexFacts facts = ReadIndexFacts(idx);
  if (!facts.signature) {
    *err = idx + QStringLiteral(": not a VobSub index");
    return false;
  }
  AVFormatContext* raw = nullptr;
  AVDictionary* opts = nullptr;
  // The whitelist limits both files to the file protocol; "sub_name" tells the demuxer where the
  // .sub is.
  av_dict_set(&opts, "protocol_whitelist", "file", 0);
  av_dict_set(&opts, "sub_name", ("file:" + sub.toUtf8()).constData(), 0);
  const QByteArray url = "file:" + idx.toUtf8();
  int r = avformat_open_input(&raw, url.constData(), av_find_input_format("vobsub"), &opts);
  av_dict_free(&opts);
  // On failure avformat_open_input leaves raw null, so nothing is closed twice.
  std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw);
  if (r < 0) {
    *err = QStringLiteral("%1: cannot be read with %2 (%3)").arg(idx, QFileInfo(sub).fileName(), AvText(r));
    return false;
  }
  // The chosen track: the one "langidx:" names, else the first listed. A
  // track can appear as several streams when the index lists it in parts.
  int track = facts.langidx;
  if (track < 0 && fmt->nb_streams > 0) track = fmt->streams[0]->id;
  const AVStream* st = nullptr;
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    if (fmt->streams[i]->id == track && !st) st = fmt->streams[i];
  // No decoder is returned here; events is empty, so the caller writes no file.
  if (!st) return true;  // the track lists no subtitle
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  std::unique_ptr<AVCodecContext, CodecCloser> dec(codec ? avcodec_alloc_context3(codec) : nullptr);
  if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0 ||
      (r = avcodec_open2(dec.get(), codec, nullptr)) < 0) {
    *err = idx + QStringLiteral(": the subtitle pictures cannot be decoded by this build");
    return false;
  }
  std::unique_ptr<AVPacket, PacketCloser> pkt(av_packet_alloc());
  // The box starts inverted so the first drawable rectangle sets it. If none comes, w and h end up
  // 0.
  int left = kMaxCanvas, top = kMaxCanvas, right = 0, bottom = 0, read = 0;
  for (;;) {
    r = av_read_frame(fmt.get(), pkt.get());
    if (r == AVERROR_EOF) break;
    if (r < 0) {
      *err = QStringLiteral("%1: damaged (%2)").arg(sub, AvText(r));
      return false;
    }
    // Packets of other tracks are neither decoded nor counted in read.
    if (fmt->streams[pkt->stream_index]->id != track) {
      av_packet_unref(pkt.get());
      continue;
    }
    ++read;
    // E.g. with a time base of 1/90000, pts 900000 gives 10000 ms; a packet without pts starts at
    // 0.
    const int64_t ms = pkt->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(pkt->pts, st->time_base, {1, 1000});
    const int64_t durationMs = pkt->duration > 0 ? av_rescale_q(pkt->duration, st->time_base, {1, 1000}) : 0;
    AVSubtitle s{};
    int got = 0;
    r = avcodec_decode_subtitle2(dec.get(), &s, &got, pkt.get());
    // pos is taken before the move below empties pkt.
    const int64_t pos = pkt->pos;
    Event e;
    e.packet.reset(av_packet_alloc(), PacketCloser());
    // The packet is kept so Compose can decode it again.
    if (e.packet) av_packet_move_ref(e.packet.get(), pkt.get());
    av_packet_unref(pkt.get());
    // One undecodable packet fails the whole file.
    if (r < 0 || !got || !e.packet) {
      if (got) avsubtitle_free(&s);
      *err = QStringLiteral("%1: damaged (the subtitle at byte %2 cannot be decoded)").arg(sub).arg(pos);
      return false;
    }
    // UINT32_MAX is treated as having no end. E.g. ms 10000, start 0, end 2500 gives 10000–12500;
    // otherwise the packet duration is used, and failing that the end stays open.
    e.startMs = ms + s.start_display_time;
    if (s.end_display_time > s.start_display_time && s.end_display_time != UINT32_MAX)
      e.endMs = ms + s.end_display_time;
    else if (durationMs > 0) e.endMs = ms + durationMs;
    for (unsigned i = 0; i < s.num_rects; ++i) {
      const AVSubtitleRect* rc = s.rects[i];
      if (!Drawable(rc)) continue;
      // A subtitle with no drawable rectangle keeps shows false and clears the screen.
      e.shows = true;
      left = std::min(left, rc->x);
      top = std::min(top, rc->y);
      right = std::max(right, rc->x + rc->w);
      bottom = std::max(bottom, rc->y + rc->h);
    }
    avsubtitle_free(&s);
    events->push_back(std::move(e));
  }
  // The demuxer ends early where the .sub holds no packet at a listed place.
  const int listed = facts.listed.count(track) ? facts.listed.at(track) : 0;
  // E.g. 120 timestamps listed for the track but 118 packets read reports "2 of the 120".
  if (read < listed) {
    *err = QStringLiteral("%1: damaged (%2 of the %3 subtitles listed in %4 cannot be found)")
               .arg(sub)
               .arg(listed - read)
               .arg(listed)
               .arg(QFileInfo(idx).fileName());
    return false;
  }
  // Timeline needs start order; a stable sort keeps demuxer order for equal starts.
  std::stable_sort(events->begin(), events->end(),
                   [](const Event& a, const Event& b) { return a.startMs < b.startMs; });
  // The canvas of the "size:" line; without one, the DVD picture the bitmaps fit in.
  o->width = dec->width;
  o->height = dec->height;
  // E.g. right 700, bottom 520 gives 720x576; no drawable bitmap at all gives 720x480.
  if (o->width <= 0 || o->height <= 0) {
    o->width = std::max(720, right);
    o->height = std::max(bottom <= 480 ? 480 : 576, bottom);
  }
  // Only a canvas reported by the decoder can get here, since right and bottom never exceed
  // kMaxCanvas.
  if (o->width > kMaxCanvas || o->height > kMaxCanvas) {
    *err =
        QStringLiteral("%1: a subtitle canvas of %2x%3 is too large").arg(idx).arg(o->width).arg(o->height);
    return false;
  }
  // What lies outside the canvas is not shown.
  left = std::min(left, o->width);
  top = std::min(top, o->height);
  o->x = left;
  o->y = top;
  // E.g. a 720x480 canvas with bitmaps spanning x 100–620 and y 380–470 gives x 100, y 380, w 520,
  // h 90.
  o->w = std::max(0, std::min(right, o->width) - left);
  o->h = std::max(0, std::min(bottom, o->height) - top);
  *decoder = std::move(dec);
  return true;
}

// The frames of the overlay: a picture (an event index) or nothing (-1) from
// a time on, in strictly rising times.
std::vector<std::pair<int64_t, int>> Timeline(const std::vector<Event>& events) {
  // Starts with an empty picture at 0 so the clip begins transparent.
  std::vector<std::pair<int64_t, int>> frames{{0, -1}};
  auto put = [&](int64_t ms, int what) {
    ms = std::max<int64_t>(ms, 0);
    while (!frames.empty() && frames.back().first >= ms) frames.pop_back();
    // A clear that repeats the previous clear is skipped; pictures are always added.
    if (frames.empty() || frames.back().second != what || what >= 0) frames.push_back({ms, what});
  };
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    // A subtitle lasts until its end or until the next one replaces it.
    int64_t end = e.endMs;
    if (i + 1 < events.size()) end = std::min(end, events[i + 1].startMs);
    // Subtitles that end by time 0, or that end at their start once cut by the next one, are
    // skipped. E.g. of two subtitles with the same start, only the later is shown.
    if (end <= 0 || end <= e.startMs) continue;
    put(e.startMs, e.shows ? int(i) : -1);
    // An open end adds no clear, so the picture stays to the end of the clip.
    if (end != kOpenEnd) put(end, -1);
  }
  if (frames.front().first != 0) frames.insert(frames.begin(), {0, -1});
  return frames;
}

// Draws an event on a frame that shows the canvas from (x0, y0) on.
void Compose(AVFrame* f, AVCodecContext* dec, const Event* e, int x0, int y0) {
  // The whole frame is first made transparent; with no event, or a failed decode, it stays that
  // way.
  for (int y = 0; y < f->height; ++y)
    std::memset(f->data[0] + size_t(y) * f->linesize[0], 0, size_t(f->width) * 4);
  AVSubtitle s{};
  int got = 0;
  if (!e || avcodec_decode_subtitle2(dec, &s, &got, e->packet.get()) < 0 || !got) return;
  for (unsigned i = 0; i < s.num_rects; ++i) {
    const AVSubtitleRect* rc = s.rects[i];
    if (!Drawable(rc)) continue;
    const auto* palette = reinterpret_cast<const uint32_t*>(rc->data[1]);
    // Rows and columns are clipped to the frame, whose top-left is canvas point (x0, y0).
    for (int y = std::max(0, y0 - rc->y); y < rc->h && rc->y - y0 + y < f->height; ++y)
      for (int x = std::max(0, x0 - rc->x); x < rc->w && rc->x - x0 + x < f->width; ++x) {
        const uint8_t index = rc->data[0][size_t(y) * rc->linesize[0] + x];
        // A palette index past nb_colors is drawn as transparent.
        const uint32_t p = index < rc->nb_colors ? palette[index] : 0;
        // Pixels with zero alpha are skipped, leaving the cleared background.
        if (!(p >> 24)) continue;
        uint8_t* d = f->data[0] + size_t(rc->y - y0 + y) * f->linesize[0] + size_t(rc->x - x0 + x) * 4;
        // Palette entries hold alpha, red, green, blue from the high byte down; e.g. 0xFF102030 is
        // written as the bytes 10 20 30 FF.
        d[0] = uint8_t(p >> 16);
        d[1] = uint8_t(p >> 8);
        d[2] = uint8_t(p);
        d[3] = uint8_t(p >> 24);
      }
  }
  avsubtitle_free(&s);
}

// Writes the overlay clip: PNG pictures with alpha in NUT, milliseconds as
// time stamps.
bool WriteOverlay(const QString& path, AVCodecContext* dec, const std::vector<Event>& events,
                  const VobSubOverlay& o, QString* err) {
  // Frames cover only the bitmap box, not the whole canvas.
  const int width = o.w, height = o.h;
  const QByteArray file = path.toUtf8();
  AVFormatContext* raw = nullptr;
  int r = avformat_alloc_output_context2(&raw, nullptr, "nut", file.constData());
  struct OutCloser {
    void operator()(AVFormatContext* f) const {
      // pb is closed only if avio_open2 opened it.
      if (f->pb) avio_closep(&f->pb);
      avformat_free_context(f);
    }
  };
  std::unique_ptr<AVFormatContext, OutCloser> out(raw);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
  std::unique_ptr<AVCodecContext, CodecCloser> enc(codec ? avcodec_alloc_context3(codec) : nullptr);
  auto fail = [&](int code) {
    *err = QStringLiteral("the subtitle pictures cannot be written to %1 (%2)").arg(path, AvText(code));
    return false;
  };
  if (r < 0 || !out || !enc) return fail(r < 0 ? r : AVERROR_ENCODER_NOT_FOUND);
  enc->width = width;
  enc->height = height;
  enc->pix_fmt = AV_PIX_FMT_RGBA;
  // A millisecond time base lets Timeline times serve directly as pts.
  enc->time_base = {1, 1000};
  enc->compression_level = 1;  // mostly transparent: fast is small enough
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((r = avcodec_open2(enc.get(), codec, nullptr)) < 0) return fail(r);
  AVStream* st = avformat_new_stream(out.get(), nullptr);
  if (!st) return fail(AVERROR(ENOMEM));
  st->time_base = enc->time_base;
  if ((r = avcodec_parameters_from_context(st->codecpar, enc.get())) < 0) return fail(r);
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "protocol_whitelist", "file", 0);
  r = avio_open2(&out->pb, ("file:" + file).constData(), AVIO_FLAG_WRITE, nullptr, &opts);
  av_dict_free(&opts);
  if (r < 0 || (r = avformat_write_header(out.get(), nullptr)) < 0) return fail(r);
  std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketCloser> pkt(av_packet_alloc());
  frame->width = width;
  frame->height = height;
  frame->format = AV_PIX_FMT_RGBA;
  if ((r = av_frame_get_buffer(frame.get(), 0)) < 0) return fail(r);
  // EAGAIN (more input needed) and EOF (after the flush) end draining normally with 0.
  auto drain = [&]() {
    int e;
    while ((e = avcodec_receive_packet(enc.get(), pkt.get())) >= 0) {
      av_packet_rescale_ts(pkt.get(), enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      if ((e = av_interleaved_write_frame(out.get(), pkt.get())) < 0) return e;
    }
    return e == AVERROR(EAGAIN) || e == AVERROR_EOF ? 0 : e;
  };
  for (const auto& [ms, what] : Timeline(events)) {
    // The buffer is made writable again in case the encoder still references the previous frame.
    if ((r = av_frame_make_writable(frame.get())) < 0) return fail(r);
    Compose(frame.get(), dec, what >= 0 ? &events[size_t(what)] : nullptr, o.x, o.y);
    frame->pts = ms;
    if ((r = avcodec_send_frame(enc.get(), frame.get())) < 0 || (r = drain()) < 0) return fail(r);
  }
  // A null frame flushes the encoder before the trailer.
  if ((r = avcodec_send_frame(enc.get(), nullptr)) < 0 || (r = drain()) < 0) return fail(r);
  if ((r = av_write_trailer(out.get())) < 0) return fail(r);
  // pb is closed here so write errors are reported; OutCloser then finds it null.
  if ((r = avio_closep(&out->pb)) < 0) return fail(r);
  return true;
}

// What identifies the subtitle files as they are now.
QString FilesKey(const QString& idx) {
  // Combines the path with the size and modification time of both files, so changing either gives
  // a new key and a new overlay. The first 24 hex characters of the SHA-1 serve as map key and
  // file name.
  QByteArray key = idx.toUtf8();
  for (const QFileInfo& fi : {QFileInfo(idx), QFileInfo(SubPathFor(idx))})
    key += '\n' + QByteArray::number(fi.size()) + ' ' +
           QByteArray::number(fi.lastModified().toMSecsSinceEpoch());
  return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
}

}  // namespace

QString VobSubIndexPath(const QString& name) {
  // E.g. "film.SUB" gives "film.idx", unless only "film.IDX" exists; "film" gives "film.idx".
  if (name.endsWith(QLatin1String(".idx"), Qt::CaseInsensitive)) return name;
  if (name.endsWith(QLatin1String(".sub"), Qt::CaseInsensitive)) {
    const QString base = name.left(name.size() - 4);
    const QString upper = base + QStringLiteral(".IDX");
    return QFileInfo(upper).isFile() && !QFileInfo(base + ".idx").isFile() ? upper : base + ".idx";
  }
  return name + QStringLiteral(".idx");
}

bool MakeVobSubOverlay(const QString& idxPath, VobSubOverlay* out, QString* err) {
  if (!QFileInfo(idxPath).isFile()) {
    *err = idxPath + QStringLiteral(": no such subtitle file");
    return false;
  }
  Store& store = Store::Get();
  // The lock is held through decoding and writing, so calls run one at a time and the same files
  // are made into one overlay.
  const std::lock_guard<std::mutex> hold(store.lock);
  const QString key = FilesKey(idxPath);
  auto it = store.made.find(key);
  // A cached overlay is reused if it has no file or its file still exists; a deleted file is made
  // again.
  if (it != store.made.end() && (it->second.path.isEmpty() || QFileInfo(it->second.path).isFile())) {
    *out = it->second;
    return true;
  }
  std::unique_ptr<AVCodecContext, CodecCloser> dec;
  std::vector<Event> events;
  VobSubOverlay o;
  if (!DecodeEvents(idxPath, &dec, &events, &o, err)) return false;
  for (const Event& e : events) o.events += e.shows ? 1 : 0;
  // With nothing shown, or an empty box, no file is written and path stays empty.
  if (o.events > 0 && o.w > 0 && o.h > 0) {
    QString why;
    const QString folder = store.Folder(&why);
    if (folder.isEmpty()) {
      *err = QStringLiteral("no work folder for the subtitle pictures: ") + why;
      return false;
    }
    o.path = folder + key + QStringLiteral(".nut");
    // Writing under ".part" means a half-written file never has the name the lookup above accepts.
    const QString part = o.path + QStringLiteral(".part");
    if (!WriteOverlay(part, dec.get(), events, o, err) || !QFile::rename(part, o.path)) {
      QFile::remove(part);
      // A failed rename leaves no message from WriteOverlay, so one is given here.
      if (err->isEmpty()) *err = QStringLiteral("the subtitle pictures cannot be kept in ") + folder;
      return false;
    }
  }
  store.made[key] = o;
  *out = o;
  return true;
}

}  // namespace nv::script
