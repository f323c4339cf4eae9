/*
 * Builds a TFileStreamInfo from an opened libavformat context: the file's name, format, size,
 * duration, start and bit rate, then one TStreamInfo per stream in index order. Counts and first
 * indices of video and audio streams are gathered during that same walk. Values the container
 * leaves unset become -1 or 0, as the structs document. fmt and its iformat must be non-null,
 * since both are read without checks.
 */
#include "platform/media/decoder_info.h"

#include "platform/media/avcommon.h"
#include "platform/script/stream_upright.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

namespace nv {

namespace {

// Takes bytes lowest first, so 0x31637661 yields "avc1". A byte outside printable ASCII becomes
// "[n]" with its decimal value, and a zero tag gives "".
QString FourCC(uint32_t tag) {
  if (!tag) return QString();
  QString s;
  for (int i = 0; i < 4; ++i) {
    char c = char((tag >> (8 * i)) & 0xff);
    if (c >= 0x20 && c < 0x7f) s += QLatin1Char(c);
    else s += QString::fromLatin1("[%1]").arg(int(uint8_t(c)));
  }
  return s;
}

// Unset stamps give -1; otherwise rescaled, e.g. 90000 in a 1/90000 time base becomes 1000000 µs.
int64_t ToMicros(int64_t ts, AVRational tb) {
  if (ts == AV_NOPTS_VALUE) return -1;
  return av_rescale_q(ts, tb, AVRational{1, 1000000});
}

}  // namespace

TFileStreamInfo ReadFileStreamInfo(AVFormatContext* fmt, const QString& fileName) {
  TFileStreamInfo info;
  info.FileName = fileName;
  info.FormatName = QString::fromUtf8(fmt->iformat->name);
  info.FormatLongName = QString::fromUtf8(fmt->iformat->long_name ? fmt->iformat->long_name : "");
  // avio_size returns a negative error code when the size is unknown, so any negative result is
  // folded to -1.
  info.FileSize = fmt->pb ? avio_size(fmt->pb) : -1;
  if (info.FileSize < 0) info.FileSize = -1;
  // The context's duration and start are already in µs (AV_TIME_BASE), so they are copied without
  // rescaling.
  info.Duration = fmt->duration != AV_NOPTS_VALUE ? fmt->duration : -1;
  info.StartTime = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : -1;
  info.BitRate = fmt->bit_rate > 0 ? fmt->bit_rate : 0;

  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    AVStream* st = fmt->streams[i];
    const AVCodecParameters* cp = st->codecpar;
    TStreamInfo s;
    s.Index = int(i);
    // Relies on TStreamKind sharing libavutil's numbers; any type outside video..attachment
    // becomes Unknown.
    s.Kind = TStreamKind(cp->codec_type >= AVMEDIA_TYPE_VIDEO && cp->codec_type <= AVMEDIA_TYPE_ATTACHMENT
                             ? int(cp->codec_type)
                             : -1);
    s.CodecName = QString::fromLatin1(avcodec_get_name(cp->codec_id));
    if (const AVCodecDescriptor* d = avcodec_descriptor_get(cp->codec_id))
      s.CodecLongName = QString::fromUtf8(d->long_name ? d->long_name : d->name);
    s.CodecTag = FourCC(cp->codec_tag);
    s.CodecDesc = s.CodecName;
    if (const char* prof = avcodec_profile_name(cp->codec_id, cp->profile))
      s.CodecDesc += QString::fromLatin1("(%1)").arg(QString::fromUtf8(prof));
    // With a profile this gives "h264(High) (avc1 / 0x31637661)"; without one, no space:
    // "h264(avc1 / 0x31637661)". The hex is zero-padded to at least four digits.
    if (cp->codec_tag)
      s.CodecDesc += QString::fromLatin1("%1(%2 / 0x%3)")
                         .arg(s.CodecDesc.endsWith(QLatin1Char(')')) ? QStringLiteral(" ") : QString())
                         .arg(s.CodecTag)
                         .arg(cp->codec_tag, 4, 16, QLatin1Char('0'));
    s.BitRate = cp->bit_rate > 0 ? cp->bit_rate : 0;
    s.Duration = ToMicros(st->duration, st->time_base);
    s.StartTime = ToMicros(st->start_time, st->time_base);
    if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "language", nullptr, 0))
      s.Language = QString::fromUtf8(e->value);
    if (const AVDictionaryEntry* e = av_dict_get(st->metadata, "title", nullptr, 0))
      s.Title = QString::fromUtf8(e->value);
    s.Default = st->disposition & AV_DISPOSITION_DEFAULT;
    switch (cp->codec_type) {
      case AVMEDIA_TYPE_VIDEO: {
        // Cover art is still added to Streams with Kind Video, but it is not counted and its video
        // fields stay at their defaults.
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) break;  // cover art is no video
        ++info.VideoStreamCount;
        if (info.FirstVideoStreamIndex < 0) info.FirstVideoStreamIndex = int(i);
        s.Width = cp->width;
        s.Height = cp->height;
        s.Rotation = StreamUpright(st).Rotation;
        AVRational fr = av_guess_frame_rate(fmt, st, nullptr);
        if (fr.num > 0 && fr.den > 0) {
          s.FrameRateNum = fr.num;
          s.FrameRateDen = fr.den;
          s.FrameRate = av_q2d(fr);
        }
        AVRational sar = av_guess_sample_aspect_ratio(fmt, st, nullptr);
        // An unknown aspect is stored as 0:1, and the display ratio then treats pixels as square.
        if (sar.num > 0 && sar.den > 0) {
          s.SarNum = sar.num;
          s.SarDen = sar.den;
        } else {
          s.SarNum = 0;
          s.SarDen = 1;
        }
        if (cp->width > 0 && cp->height > 0)
          s.DisplayAspectRatio = double(cp->width) * (s.SarNum ? av_q2d(sar) : 1.0) / cp->height;
        if (const char* pf = av_get_pix_fmt_name(AVPixelFormat(cp->format)))
          s.PixelFormat = QString::fromLatin1(pf);
        s.FrameCount = st->nb_frames > 0 ? st->nb_frames : 0;
        break;
      }
      case AVMEDIA_TYPE_AUDIO: {
        ++info.AudioStreamCount;
        if (info.FirstAudioStreamIndex < 0) info.FirstAudioStreamIndex = int(i);
        s.SampleRate = cp->sample_rate;
        s.Channels = cp->ch_layout.nb_channels;
        if (const char* sf = av_get_sample_fmt_name(AVSampleFormat(cp->format)))
          s.SampleFormat = QString::fromLatin1(sf);
        char buf[128] = {0};
        if (av_channel_layout_describe(&cp->ch_layout, buf, sizeof buf) > 0)
          s.ChannelLayout = QString::fromLatin1(buf);
        break;
      }
      case AVMEDIA_TYPE_SUBTITLE: ++info.SubtitleStreamCount; break;
      default: break;
    }
    info.Streams.push_back(s);
  }
  return info;
}

}  // namespace nv
