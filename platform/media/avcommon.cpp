/*
 * Shared FFmpeg helpers. They turn an error code into text, mix 16-bit samples with clipping,
 * convert between µs and a stream time base, and build a text report of an opened input or output
 * laid out like the ffmpeg tools' dump. FileInfoText writes the format line, the container
 * metadata and, for inputs, duration, start and bitrate. It then calls StreamLine for each stream,
 * which takes the codec part from avcodec_string and adds aspect ratios, rates, dispositions and
 * the stream's metadata through AppendMetadata.
 */
#include "platform/media/avcommon.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <QStringList>

#include <cinttypes>
#include <cstdio>

namespace nv {

QString AvErrorText(int averror) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  // av_strerror fails for codes it does not know, and then the number itself is printed.
  if (av_strerror(averror, buf, sizeof buf) < 0)
    std::snprintf(buf, sizeof buf, "Error number %d occurred", averror);
  return QString::fromUtf8(buf);
}

void MixAudio16(int16_t* dst, const int16_t* src, int count, int volume) {
  if (!dst || !src || count <= 0) return;
  // A volume of 0 or below leaves dst untouched.
  if (volume <= 0) return;
  if (volume > 128) volume = 128;
  for (int i = 0; i < count; ++i) {
    // With dst 30000, src 10000 and volume 64, the sum is 30000 + 5000 = 35000, which the next
    // line clips to 32767.
    int v = dst[i] + (src[i] * volume) / 128;
    dst[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
  }
}

int64_t AvTsToMicros(int64_t ts, int tbNum, int tbDen) {
  // A missing time stamp passes through unchanged, and a zero denominator yields AV_NOPTS_VALUE
  // instead of dividing by zero.
  if (ts == AV_NOPTS_VALUE || tbDen == 0) return AV_NOPTS_VALUE;
  return av_rescale_q(ts, AVRational{tbNum, tbDen}, AVRational{1, 1000000});
}

int64_t MicrosToAvTs(int64_t us, int tbNum, int tbDen) {
  // The mirror of AvTsToMicros: here a zero numerator would be the divisor, so it yields
  // AV_NOPTS_VALUE.
  if (us == AV_NOPTS_VALUE || tbNum == 0) return AV_NOPTS_VALUE;
  return av_rescale_q(us, AVRational{1, 1000000}, AVRational{tbNum, tbDen});
}

namespace {

// Rates the way the ffmpeg tools print them: 25, 29.97, 90k.
QString RateText(double d) {
  // v is the rate in rounded hundredths. 29.97 gives 2997, which is not a multiple of 100, so
  // "29.97" is printed. 25 gives 2500, printed "25". 90000 gives 9000000, a multiple of 100000,
  // printed "90k".
  uint64_t v = uint64_t(d * 100 + 0.5);
  char buf[32];
  if (v % 100) std::snprintf(buf, sizeof buf, "%3.2f", d);
  else if (v % (100 * 1000)) std::snprintf(buf, sizeof buf, "%1.0f", d);
  else std::snprintf(buf, sizeof buf, "%1.0fk", d / 1000);
  return QString::fromLatin1(buf);
}

void AppendMetadata(QString& s, const AVDictionary* m, const char* indent) {
  const AVDictionaryEntry* tag = nullptr;
  bool head = false;
  while ((tag = av_dict_get(m, "", tag, AV_DICT_IGNORE_SUFFIX))) {
    // The "Metadata:" header is written unless the only entry is language, which StreamLine
    // already shows in parentheses. In that case the loop breaks before printing anything.
    if (!head && !(av_dict_count(m) == 1 && av_dict_get(m, "language", nullptr, 0))) {
      s += QString::fromLatin1("%1Metadata:\n").arg(QLatin1String(indent));
      head = true;
    }
    if (!head) break;
    QString value = QString::fromUtf8(tag->value);
    // Line breaks inside a value become spaces so each entry stays on one line.
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A field width of -16 pads the key on the right to 16 columns, aligning the values.
    s += QString::fromLatin1("%1  %2: %3\n")
             .arg(QLatin1String(indent))
             .arg(QString::fromUtf8(tag->key), -16)
             .arg(value);
  }
}

QString StreamLine(AVFormatContext* fmt, int index, unsigned i) {
  AVStream* st = fmt->streams[i];
  QString s = QString::fromLatin1("  Stream #%1:%2").arg(index).arg(i);
  // Formats with AVFMT_SHOW_IDS get the stream id in hex, as the ffmpeg tools print it.
  if (fmt->iformat && (fmt->iformat->flags & AVFMT_SHOW_IDS))
    s += QString::fromLatin1("[0x%1]").arg(st->id, 0, 16);
  if (const AVDictionaryEntry* lang = av_dict_get(st->metadata, "language", nullptr, 0))
    s += QString::fromLatin1("(%1)").arg(QString::fromUtf8(lang->value));
  s += QLatin1String(": ");

  char buf[512] = {0};
  // A throwaway context exists only to feed avcodec_string. If allocation or the parameter copy
  // fails, just the media type name is printed.
  AVCodecContext* ctx = avcodec_alloc_context3(nullptr);
  if (ctx && avcodec_parameters_to_context(ctx, st->codecpar) >= 0) {
    ctx->pkt_timebase = st->time_base;
    // The last argument marks the context as an encoder when the report is for an output.
    avcodec_string(buf, sizeof buf, ctx, fmt->oformat != nullptr);
  } else {
    std::snprintf(buf, sizeof buf, "%s", av_get_media_type_string(st->codecpar->codec_type));
  }
  avcodec_free_context(&ctx);
  s += QString::fromUtf8(buf);

  // SAR and DAR are shown only when the stream's SAR is set and differs from the codec's. DAR
  // reduces width*SARnum : height*SARden, for example 720x576 at 16:15 gives 11520:8640 = 4:3.
  if (st->sample_aspect_ratio.num && av_cmp_q(st->sample_aspect_ratio, st->codecpar->sample_aspect_ratio)) {
    AVRational dar;
    av_reduce(&dar.num, &dar.den, int64_t(st->codecpar->width) * st->sample_aspect_ratio.num,
              int64_t(st->codecpar->height) * st->sample_aspect_ratio.den, 1024 * 1024);
    s += QString::fromLatin1(", SAR %1:%2 DAR %3:%4")
             .arg(st->sample_aspect_ratio.num)
             .arg(st->sample_aspect_ratio.den)
             .arg(dar.num)
             .arg(dar.den);
  }
  if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
    // Each rate is printed only when both its numerator and denominator are nonzero. tbn is the
    // inverse of the time base, so 1/90000 prints "90k".
    bool fps = st->avg_frame_rate.den && st->avg_frame_rate.num;
    bool tbr = st->r_frame_rate.den && st->r_frame_rate.num;
    bool tbn = st->time_base.den && st->time_base.num;
    if (fps || tbr || tbn) s += QLatin1String(", ");
    QStringList parts;
    if (fps) parts << RateText(av_q2d(st->avg_frame_rate)) + QLatin1String(" fps");
    if (tbr) parts << RateText(av_q2d(st->r_frame_rate)) + QLatin1String(" tbr");
    if (tbn) parts << RateText(1 / av_q2d(st->time_base)) + QLatin1String(" tbn");
    s += parts.join(QLatin1String(", "));
  }
  if (st->disposition & AV_DISPOSITION_DEFAULT) s += QLatin1String(" (default)");
  if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) s += QLatin1String(" (attached pic)");
  s += QLatin1Char('\n');
  AppendMetadata(s, st->metadata, "    ");
  return s;
}

}  // namespace

QString FileInfoText(AVFormatContext* fmt, int index, const QString& url) {
  if (!fmt) return QString();
  const bool out = fmt->oformat != nullptr;
  const char* fname = out ? fmt->oformat->name : (fmt->iformat ? fmt->iformat->name : "?");
  QString where = url.isEmpty() ? QString::fromUtf8(fmt->url ? fmt->url : "") : url;
  QString s = QString::fromLatin1("%1 #%2, %3, %4 '%5':\n")
                  .arg(QLatin1String(out ? "Output" : "Input"))
                  .arg(index)
                  .arg(QString::fromUtf8(fname))
                  .arg(QLatin1String(out ? "to" : "from"))
                  .arg(where);
  AppendMetadata(s, fmt->metadata, "  ");

  if (!out) {
    s += QLatin1String("  Duration: ");
    if (fmt->duration != AV_NOPTS_VALUE) {
      // Adding 5000 µs makes the truncation to hundredths round to nearest, and it is skipped
      // where it would overflow. 9,996,000 µs becomes 10,001,000, printed "00:00:10.00".
      int64_t d = fmt->duration + (fmt->duration <= INT64_MAX - 5000 ? 5000 : 0);
      int64_t secs = d / AV_TIME_BASE;
      int64_t us = d % AV_TIME_BASE;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%02" PRId64 ":%02d:%02d.%02d", secs / 3600, int((secs / 60) % 60),
                    int(secs % 60), int((100 * us) / AV_TIME_BASE));
      s += QLatin1String(buf);
    } else {
      s += QLatin1String("N/A");
    }
    if (fmt->start_time != AV_NOPTS_VALUE) {
      char buf[64];
      // The sign is printed apart from the magnitude, so the division and remainder never go
      // negative. A start of -500000 prints "-0.500000".
      int64_t st = llabs(fmt->start_time);
      std::snprintf(buf, sizeof buf, ", start: %s%d.%06d", fmt->start_time < 0 ? "-" : "",
                    int(st / AV_TIME_BASE), int(st % AV_TIME_BASE));
      s += QLatin1String(buf);
    }
    s += QLatin1String(", bitrate: ");
    // Bits per second become kb/s by integer division, so 128999 prints "128 kb/s".
    if (fmt->bit_rate > 0) s += QString::fromLatin1("%1 kb/s").arg(fmt->bit_rate / 1000);
    else s += QLatin1String("N/A");
    s += QLatin1Char('\n');
  }
  for (unsigned i = 0; i < fmt->nb_streams; ++i) s += StreamLine(fmt, index, i);
  return s;
}

}  // namespace nv
