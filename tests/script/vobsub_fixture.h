#pragma once
// Makes a VobSub pair for the tests: each subtitle is a filled box encoded
// by the library's DVD subtitle encoder, wrapped in an MPEG program stream
// pack of its own (the .sub), and listed in the .idx with its time and byte
// position, after the palette and size lines the encoder gives.
#include <QFile>
#include <QRect>
#include <QString>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vobtest {

struct Box {
  int startMs = 0, endMs = 0;
  QRect rect;  // on the subtitle canvas
  int track = 0;  // the "id:" block it is listed in
};

struct Pair {
  int width = 720, height = 480;  // the canvas
  std::vector<Box> boxes;
  QString headerLines;  // e.g. "langidx: 1\n"
  QString delayLine;  // written before each track's first timestamp
};

inline QByteArray Pts(int64_t pts90k) {
  QByteArray b(5, 0);
  b[0] = char(0x21 | ((pts90k >> 29) & 0x0E));
  b[1] = char((pts90k >> 22) & 0xFF);
  b[2] = char(((pts90k >> 14) & 0xFE) | 1);
  b[3] = char((pts90k >> 7) & 0xFF);
  b[4] = char(((pts90k << 1) & 0xFE) | 1);
  return b;
}

inline QString Time(int ms) {
  return QString::asprintf("%02d:%02d:%02d:%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}

// Writes base.idx and base.sub; false when the encoder fails.
inline bool WritePair(const QString& base, const Pair& p) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_DVD_SUBTITLE);
  AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!enc) return false;
  enc->width = p.width;
  enc->height = p.height;
  enc->time_base = {1, 1000};
  if (avcodec_open2(enc, codec, nullptr) < 0) {
    avcodec_free_context(&enc);
    return false;
  }
  QString idx = QStringLiteral("# VobSub index file, v7 (do not modify this line!)\n") +
                QString::fromLatin1(reinterpret_cast<const char*>(enc->extradata), enc->extradata_size) +
                p.headerLines;
  QByteArray sub;
  int tracks = 1;  // an index lists one track at least
  for (const Box& b : p.boxes) tracks = std::max(tracks, b.track + 1);
  std::vector<QString> lines(static_cast<size_t>(tracks));
  bool ok = true;
  for (const Box& b : p.boxes) {
    std::vector<uint8_t> pixels(size_t(b.rect.width()) * b.rect.height(), 1);
    uint32_t palette[4] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF808080};
    AVSubtitleRect rect{};
    rect.type = SUBTITLE_BITMAP;
    rect.x = b.rect.x();
    rect.y = b.rect.y();
    rect.w = b.rect.width();
    rect.h = b.rect.height();
    rect.nb_colors = 4;
    rect.data[0] = pixels.data();
    rect.linesize[0] = rect.w;
    rect.data[1] = reinterpret_cast<uint8_t*>(palette);
    AVSubtitleRect* rects[1] = {&rect};
    AVSubtitle s{};
    s.num_rects = 1;
    s.rects = rects;
    s.end_display_time = uint32_t(b.endMs - b.startMs);
    s.pts = int64_t(b.startMs) * 1000;
    std::vector<uint8_t> spu(1 << 22);
    const int n = avcodec_encode_subtitle(enc, spu.data(), int(spu.size()), &s);
    if (n <= 0 || n > 60000) {
      ok = false;
      break;
    }
    if (lines[size_t(b.track)].isEmpty()) lines[size_t(b.track)] = p.delayLine;
    lines[size_t(b.track)] += QString::asprintf("timestamp: %s, filepos: %09llx\n",
                                                qPrintable(Time(b.startMs)), (long long)sub.size());
    // Pack header (MPEG-2, clock 0), then a private stream 1 packet with a time stamp.
    sub += QByteArray::fromHex("000001BA4400040004010189C3F8");
    const int len = 3 + 5 + 1 + n;
    sub += QByteArray::fromHex("000001BD");
    sub += char(len >> 8);
    sub += char(len & 0xFF);
    sub += QByteArray::fromHex("818005");
    sub += Pts(int64_t(b.startMs) * 90);
    sub += char(0x20 + b.track);
    sub += QByteArray(reinterpret_cast<const char*>(spu.data()), n);
  }
  avcodec_free_context(&enc);
  for (int t = 0; t < tracks; ++t)
    idx += QStringLiteral("\nid: %1, index: %2\n").arg(t ? "fr" : "en").arg(t) + lines[size_t(t)];
  QFile fi(base + ".idx"), fs(base + ".sub");
  ok = ok && fi.open(QIODevice::WriteOnly) && fs.open(QIODevice::WriteOnly);
  ok = ok && fi.write(idx.toUtf8()) > 0;
  return ok && (sub.isEmpty() || fs.write(sub) == sub.size());
}

}  // namespace vobtest
