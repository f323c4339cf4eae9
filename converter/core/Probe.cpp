/*
 * Reads a media file's facts into an item and into the text sections of the info view. ProbeFile
 * loads the file with the decoder and fills the item through GetMediaInfo from the information
 * reader. It then corrects size, frame rate and rotation from the decoder's first video stream,
 * sets container flags and builds the audio track list, with GetMediaInfoAudioLang giving
 * languages and a length. MediaInfoSections and DecoderInfoSections render one file as labelled
 * lines, from the reader and from the decoder. The time, Gcd and ratio helpers serve both paths.
 */
#include "converter/core/Probe.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

#include "converter/core/Languages.h"
#include "platform/base/format.h"
#include "platform/base/paths.h"
#include "platform/media/decoder.h"
#include "platform/media/mediainfo.h"

namespace zentor {

// Reads "H:MM:SS[.mmm]" at the start of the text and ignores what follows. Minutes and seconds are
// not range-checked, and the fraction is padded to milliseconds. "01:02:03.5" gives
// ((1*60+2)*60+3)*1e6 + 500*1000 = 3,723,500,000 us.
bool TimeTextToTimestamp(const QString& text, int64_t* us) {
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d+):(\\d{1,2}):(\\d{1,2})(?:\\.(\\d{1,3}))?"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  QString ms = m.captured(4);
  while (ms.size() < 3) ms += '0';
  *us = ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong()) *
            1000000 +
        ms.toLongLong() * 1000;
  return true;
}

QString FormatTimestamp(int64_t us) {
  // Negative times show as zero; microseconds below a millisecond are dropped, and 3,723,500,000
  // gives "01:02:03.500".
  if (us < 0) us = 0;
  const int64_t ms = us / 1000;
  return QString::asprintf("%.2lld:%.2lld:%.2lld.%.3lld", (long long)(ms / 3600000),
                           (long long)(ms / 60000 % 60), (long long)(ms / 1000 % 60), (long long)(ms % 1000));
}

int64_t Gcd(int64_t a, int64_t b) {
  // When b is zero or negative the result is min(a, b), so Gcd(5, 0) is 0; callers must treat a
  // result of 0 or less as having no divisor.
  if (b <= 0) return std::min(a, b);
  while (b > 0) {
    const int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

QString FloatToRatioText(double x) {
  if (!std::isfinite(x)) return QStringLiteral("-");
  // Whole numbers are printed as they are, without a ratio.
  if (x == std::trunc(x)) return QString::number(x, 'g', 15);
  const bool small = std::fabs(x) <= 1;
  // Above 1 in size, only the fractional part is walked and the whole part is added back at the
  // end.
  const double w = small ? 0 : std::trunc(x);
  const double v = small ? x : std::fabs(x - w);
  int64_t p = 0, q = 1;
  double a = 0;
  // The walk ends within about a thousand steps for any target; the bound
  // only guards against rounding surprises.
  for (int steps = 0; std::fabs(a - v) > 0.001 && steps < 1000000; ++steps) {
    // The walk raises q while the fraction is too large and otherwise moves p toward the target.
    // For 1.5: v = 0.5, p goes 0 to 1, then q goes 1 to 2, so the result is 1*2+1 : 2 = "3 : 2".
    if (std::fabs(a) > std::fabs(v)) ++q;
    else if (!small || x >= 0) ++p;
    else --p;
    a = double(p) / double(q);
  }
  // A small value keeps its sign in p: -0.5 walks p to -1, then q to 2, giving "-1 : 2".
  if (small) return QStringLiteral("%1 : %2").arg(p).arg(q);
  if (w >= 0) return QStringLiteral("%1 : %2").arg(int64_t(w) * q + p).arg(q);
  // For -1.5, w = -1 and v = 0.5, giving "-3 : 2".
  return QStringLiteral("-%1 : %2").arg(int64_t(-w) * q + p).arg(q);
}

namespace {

QString GeneralDuration(const nv::TMediaInfo& mi, int kind = nv::mskGeneral, int n = 0) {
  // PlayTime is preferred and Duration is the fallback; the result is empty when the reader has
  // neither.
  QString t = mi.Get(kind, n, "PlayTime/String3");
  if (t.isEmpty()) t = mi.Get(kind, n, "Duration/String3");
  return t;
}

// The refusal of a file whose information reader failed: the file is named
// as one that cannot be read, unless the reader could not be started at all.
QString ReaderFailure(bool readerMissing, const QString& fileName) {
  return readerMissing ? nv::Format(lang::Messages_InfoReaderMissing, nv::MediaInfoReaderProgram())
                       : nv::Format(lang::Messages_Unreadable, fileName);
}

}  // namespace

bool GetMediaInfo(const QString& fileName, TOutFileSet* o, bool* readerMissing) {
  // A missing file counts as success and leaves o untouched.
  if (!QFileInfo::exists(fileName)) return true;
  nv::TMediaInfo mi;
  mi.Open(fileName);
  // *readerMissing is set before the failure check, so a caller knows why the open failed.
  if (readerMissing) *readerMissing = mi.ReaderMissing();
  if (mi.ReaderFailed()) return false;
  int64_t d = 0;
  // An unknown duration becomes 1 us; ProbeFile replaces any duration below 1000 us with the
  // decoder's.
  o->IFP_IOFileDuration = TimeTextToTimestamp(GeneralDuration(mi), &d) ? d : 1;
  o->IFP_VideoWidth = nv::MediaInfoInt(mi.Get(nv::mskVideo, 0, "Width"), -1);
  o->IFP_VideoWidth_Original = nv::MediaInfoInt(mi.Get(nv::mskVideo, 0, "Width_Original"), -1);
  o->IFP_VideoHeight = nv::MediaInfoInt(mi.Get(nv::mskVideo, 0, "Height"), -1);
  o->IFP_VideoHeight_Original = nv::MediaInfoInt(mi.Get(nv::mskVideo, 0, "Height_Original"), -1);
  o->IFP_DisplayAspectRatio = mi.Get(nv::mskVideo, 0, "DisplayAspectRatio");
  o->ChangeToDisplayAspectRatio = o->IFP_DisplayAspectRatio;
  o->IFP_ScanType = mi.Get(nv::mskVideo, 0, "ScanType/String");
  o->IFP_Format = mi.Get(nv::mskVideo, 0, "Format");
  o->IFP_VideoFrameRate = nv::MediaInfoFloat(mi.Get(nv::mskVideo, 0, "FrameRate"), 25);
  o->IFP_VideoBitRate = nv::MediaInfoInt(mi.Get(nv::mskVideo, 0, "BitRate"), 1000000);
  // Sizes the reader gives as original replace the plain ones; sizes still below 1 fall back to
  // 640x480.
  if (o->IFP_VideoWidth_Original != -1) o->IFP_VideoWidth = o->IFP_VideoWidth_Original;
  if (o->IFP_VideoWidth < 1) o->IFP_VideoWidth = 640;
  if (o->IFP_VideoHeight_Original != -1) o->IFP_VideoHeight = o->IFP_VideoHeight_Original;
  if (o->IFP_VideoHeight < 1) o->IFP_VideoHeight = 480;
  // Written as !(x > 0) so that a NaN rate also falls back to 25.
  if (!(o->IFP_VideoFrameRate > 0)) o->IFP_VideoFrameRate = 25;
  if (o->IFP_VideoBitRate < 1) o->IFP_VideoBitRate = 128000;
  o->IFP_AudioSampleRate = nv::MediaInfoInt(mi.Get(nv::mskAudio, 0, "SamplingRate"), 44100);
  o->IFP_InputChannels = uint8_t(nv::MediaInfoInt(mi.Get(nv::mskAudio, 0, "Channels"), 2));
  o->IFP_AudioBitRate = nv::MediaInfoInt(mi.Get(nv::mskAudio, 0, "BitRate"), 128000);
  // Clamped to 255 to fit the 8-bit field. SetContainerFlags reads this count before ProbeFile
  // replaces it with the decoder's.
  o->IFP_AudioCount = uint8_t(std::min(nv::MediaInfoCount(mi.Get(nv::mskGeneral, 0, "AudioCount")), 255));
  if (o->IFP_AudioSampleRate < 1) o->IFP_AudioSampleRate = 44100;
  if (o->IFP_InputChannels == 0) o->IFP_InputChannels = 2;
  if (!(o->IFP_AudioBitRate > 0)) o->IFP_AudioBitRate = 128000;
  // A reader that failed on a question gave nothing of this file from there on.
  return !mi.ReaderFailed();
}

bool GetMediaInfoAudioLang(const QString& fileName, int audioCount, double* lengthUs, QStringList* list) {
  // A missing file counts as success; *lengthUs and the list stay untouched.
  if (!QFileInfo::exists(fileName)) return true;
  nv::TMediaInfo mi;
  mi.Open(fileName);
  // Only a length the information gives replaces the caller's: a file it
  // knows no length of (raw video in NUT, say) keeps the decoder's.
  int64_t d = 0;
  if (TimeTextToTimestamp(GeneralDuration(mi), &d) && d > 0) *lengthUs = double(d);
  for (int i = 0; i < audioCount; ++i) {
    QString t = mi.Get(nv::mskAudio, i, "Language/String");
    const QString title = mi.Get(nv::mskAudio, i, "Title");
    // Each entry is "language - title", either one alone, or empty; there is one entry per index
    // below audioCount.
    if (!title.isEmpty()) t = t.isEmpty() ? title : t + " - " + title;
    *list << t;
  }
  return !mi.ReaderFailed();
}

namespace {

const nv::TStreamInfo* StreamAt(const nv::TFileStreamInfo& fi, int index) {
  // Looks up a stream by its index; null when no stream has that index.
  for (const nv::TStreamInfo& s : fi.Streams)
    if (s.Index == index) return &s;
  return nullptr;
}

// The container marks the option builders and script writers read.
void SetContainerFlags(const nv::TFileStreamInfo& fi, const QString& fileName, TOutFileSet& o) {
  const nv::TStreamInfo* v = StreamAt(fi, fi.FirstVideoStreamIndex);
  const nv::TStreamInfo* a = StreamAt(fi, fi.FirstAudioStreamIndex);
  const QString vc = v ? v->CodecDesc : QString(), acodec = a ? a->CodecDesc : QString();
  const QString& f = fi.FormatName;
  // Only the first matching branch sets a flag, so an "rm" file gets none. An asf file with WVP2
  // video never gets the wmalossless flag.
  if (f == "rm") {
  } else if (f.contains("matroska")) {
    o.AVSFile.SubTitleCount = fi.SubtitleStreamCount;
    o.IFP_IsMKVVideo = true;
  } else if (f == "asf" && vc.contains("WVP2")) {
    o.IFP_IsAsfWVP2Video = true;
  } else if (f == "asf" && acodec.contains("wmalossless")) {
    o.IFP_ACodecIswmalossless = true;
  } else if (f == "mpeg") {
    o.IFP_IsMPEGVideo = true;
  } else if (f == "avi") {
    o.IFP_IsAVIVideo = true;
  } else if (f == "mpegts" && vc.contains("h264") && nv::ExtractFileExt(fileName).toLower() != ".ts") {
    o.IFP_IsMTSVideo = true;
  }
  // This reads the reader's audio count, which is still in o at this point.
  if (o.IFP_AudioCount == 0 && acodec.contains("libfaad")) o.IFP_ACodecIslibfaad = true;
}

}  // namespace

QString AudioTrackEntry(const QString& langTitle, const QString& codecDesc, int channels, int streamIndex) {
  // The codec is the text before the first '(', trimmed; with no '(' it is empty. ("eng", "aac
  // (Advanced Audio Coding)", 2, 17) gives "eng, aac, 2ch [x11]", with the stream index in hex.
  const int paren = codecDesc.indexOf('(');
  const QString codec = paren < 0 ? QString() : codecDesc.left(paren).trimmed();
  return (langTitle.isEmpty() ? QString() : langTitle + ", ") +
         QString::asprintf("%s, %dch [x%x]", qPrintable(codec), channels, unsigned(streamIndex));
}

TProbeResult ProbeFile(const QString& fileName) {
  TProbeResult r;
  // Never handed to the decoder: a device would be read without end, a FIFO block.
  r.Error = NotAFileMessage(fileName);
  if (!r.Error.isEmpty()) return r;
  nv::TFFDecoder dec;
  if (!dec.LoadFile(fileName)) {
    // Why, in the language of the texts; the decoder's own words are for the log.
    const QString why = MediaErrorText(dec.LastErrCode());
    // The text names the format as unknown and adds the reason when one is known.
    r.Error = why.isEmpty() ? lang::Messages_UnknownFormat : lang::Messages_UnknownFormat + " " + why;
    r.Detail = dec.LastErrMsg();
    return r;
  }
  const nv::TFileStreamInfo& fi = dec.FileStreamInfo();
  // A file with neither video nor audio is refused before the information reader runs.
  if (fi.VideoStreamCount == 0 && fi.AudioStreamCount == 0) {
    r.Error = lang::Messages_NoVideoOrAudio;
    return r;
  }
  TOutFileSet& o = r.Set;
  o.FileName = fileName;
  r.DecoderDurationUs = fi.Duration;
  if (!GetMediaInfo(fileName, &o, &r.ReaderMissing)) {
    r.Error = ReaderFailure(r.ReaderMissing, fileName);
    return r;
  }
  // image2 and any "_pipe" format count as a still picture: FileType 2, no length, forced format
  // image2.
  const bool picture = fi.FormatName.contains("image2") || fi.FormatName.endsWith("_pipe");
  r.FileType = picture ? 2 : 1;
  // The decoder's first video stream corrects what MediaInfo gave: its size
  // where MediaInfo had none of its own, made even, and its rate.
  const nv::TStreamInfo* v = StreamAt(fi, fi.FirstVideoStreamIndex);
  int sw = v ? v->Width : 0, sh = v ? v->Height : 0;
  // The decoder's size replaces the reader's only when it differs and the reader gave no original
  // size.
  if (v && sw > 0 && sh > 0 && (o.IFP_VideoWidth != sw || o.IFP_VideoHeight != sh) &&
      o.IFP_VideoWidth_Original == -1) {
    o.IFP_VideoWidth = sw;
    o.IFP_VideoHeight = sh;
  }
  if (o.IFP_VideoWidth <= 0) o.IFP_VideoWidth = sw;
  // Made even by truncation: 721 becomes 720.
  o.IFP_VideoWidth = o.IFP_VideoWidth / 2 * 2;
  if (o.IFP_VideoHeight <= 0) o.IFP_VideoHeight = sh;
  o.IFP_VideoHeight = o.IFP_VideoHeight / 2 * 2;
  o.IFP_FirstVideoStreamIndex = fi.FirstVideoStreamIndex;
  o.IFP_FirstAudioStreamIndex = fi.FirstAudioStreamIndex;
  // Durations below 1000 us, including the placeholder of 1, are replaced by the decoder's when it
  // has one.
  if (o.IFP_IOFileDuration < 1000 && fi.Duration > 0) o.IFP_IOFileDuration = fi.Duration;
  // A still picture is opened as one; other files as the decoder probed them.
  o.IFP_ForceFormat = picture ? QStringLiteral("image2") : dec.ForcedFormatName();
  if (o.IFP_VideoWidth <= 0 || o.IFP_VideoHeight <= 0) {
    o.IFP_VideoWidth = sw > 0 ? sw / 2 * 2 : 640;
    o.IFP_VideoHeight = sh > 0 ? sh / 2 * 2 : 360;
  }
  // For non-pictures, a decoder rate between 0 and 1000 fps replaces the reader's when the two
  // differ by more than 0.01 fps.
  if (v && v->FrameRate > 0 && v->FrameRate < 1000 && !picture &&
      (o.IFP_VideoFrameRate < 0 || std::fabs(v->FrameRate - o.IFP_VideoFrameRate) > 0.01))
    o.IFP_VideoFrameRate = v->FrameRate;
  // A picture stored turned (phone video) is converted upright: the item
  // takes the size and display aspect it is shown with.
  if (v && (v->Rotation == 90 || v->Rotation == 270)) {
    std::swap(o.IFP_VideoWidth, o.IFP_VideoHeight);
    std::swap(o.IFP_VideoWidth_Original, o.IFP_VideoHeight_Original);
    bool ok = false;
    const double dar = o.IFP_DisplayAspectRatio.toDouble(&ok);
    // The aspect ratio is inverted only when its orientation disagrees with the swapped size.
    // 1.778 with 1080x1920 becomes 1/1.778, written as "0.562".
    if (ok && dar > 0 && (dar > 1) != (o.IFP_VideoWidth > o.IFP_VideoHeight))
      o.IFP_DisplayAspectRatio = QString::number(1 / dar, 'f', 3);
    o.ChangeToDisplayAspectRatio = o.IFP_DisplayAspectRatio;
  }
  o.IFP_Caption = nv::ExtractFileName(fileName);
  SetContainerFlags(fi, fileName, o);
  if (const nv::TStreamInfo* a = StreamAt(fi, fi.FirstAudioStreamIndex)) o.IFP_InputAudioCodec = a->CodecName;
  o.IFP_AudioCount = uint8_t(fi.AudioStreamCount);
  // The decoder's length is used, or else the item's duration; GetMediaInfoAudioLang may replace
  // it with the reader's.
  r.LengthUs = picture ? 0 : double(fi.Duration > 0 ? fi.Duration : o.IFP_IOFileDuration);
  QStringList langs;
  if (!GetMediaInfoAudioLang(fileName, fi.AudioStreamCount, &r.LengthUs, &langs)) {
    r.Error = ReaderFailure(false, fileName);
    return r;
  }
  // The reader may have given a length even for a picture, so the length is zeroed again.
  if (picture) r.LengthUs = 0;
  // One entry per audio stream in stream order: language and title, codec,
  // channels and the stream index the track choice reads back.
  for (const nv::TStreamInfo& s : fi.Streams) {
    if (s.Kind != nv::TStreamKind::Audio) continue;
    const int i = int(r.AudioList.size());
    // The codec's description: its name and, in brackets, its long name.
    const QString desc = s.CodecLongName.isEmpty() ? s.CodecDesc : s.CodecName + " (" + s.CodecLongName + ")";
    // Languages follow audio order; a stream without an entry in langs gets none.
    r.AudioList << AudioTrackEntry(i < langs.size() ? langs[i] : QString(), desc, s.Channels, s.Index);
  }
  r.Ok = true;
  return r;
}

// Joins a codec id c and its info ci, or a format f and its info fi; an id or format that is only
// a number is dropped. ("V_MPEG4/ISO/AVC", "", "AVC", "…") gives "V_MPEG4/ISO/AVC ( AVC )".
QString CodecText(QString c, const QString& ci, QString f, const QString& fi) {
  bool isInt = false;
  c.toLongLong(&isInt);
  if (isInt) c.clear();
  f.toLongLong(&isInt);
  if (isInt) f.clear();
  QString t;
  if (!c.isEmpty()) t = ci.isEmpty() ? c : c + " ( " + ci + " )";
  else t = ci;
  if (t.isEmpty()) {
    if (!f.isEmpty()) t = fi.isEmpty() ? f : f + " ( " + fi + " )";
    else t = fi;
  } else if (c.isEmpty() || ci.isEmpty()) {
    if (!f.isEmpty()) t += " ( " + f + " )";
    else if (!fi.isEmpty()) t += " ( " + fi + " )";
  }
  return t;
}

namespace {

QString Line(const QString& label, const QString& value) { return label + " " + value; }

QString StreamCodec(const nv::TMediaInfo& mi, int kind, int i) {
  const QString f = mi.Get(kind, i, "Format");
  // MPEG video and audio are named by version or layer before the generic text is tried.
  if (kind == nv::mskVideo && f == "MPEG Video") {
    const QString v = mi.Get(kind, i, "Format_Version");
    if (v == "Version 2") return "MPEG-2 Video";
    if (v == "Version 1") return "MPEG-1 Video";
  }
  if (kind == nv::mskAudio && f == "MPEG Audio") {
    const QString p = mi.Get(kind, i, "Format_Profile");
    if (p == "Layer 3") return "MP3";
    if (p == "Layer 2") return "MP2";
  }
  return CodecText(mi.Get(kind, i, "CodecID"), mi.Get(kind, i, "CodecID/Info"), f,
                   mi.Get(kind, i, "Format/Info"));
}

QString Numbered(const QString& title, int i, int count) {
  // Sections are numbered from 1, and only when there is more than one.
  return count > 1 ? QStringLiteral("%1 %2").arg(title).arg(i + 1) : title;
}

QString FirstParen(QString t) {
  const int i = t.indexOf('(');
  // Only the first '(' gets a space in front: "aac(LC)" becomes "aac (LC)".
  if (i >= 0) t.replace(i, 1, " (");
  return t;
}

}  // namespace

QList<TInfoSection> MediaInfoSections(const QString& fileName, QString* error) {
  using namespace lang;
  QList<TInfoSection> out;
  if (!QFileInfo::exists(fileName)) return out;
  nv::TMediaInfo mi;
  // A file that does not open is shown with what it has (a picture may hold
  // no stream); the option goes only with a file that opened.
  if (mi.Open(fileName)) mi.Option("Complete", "1");
  const int V = nv::MediaInfoCount(mi.Get(nv::mskGeneral, 0, "VideoCount"));
  const int A = nv::MediaInfoCount(mi.Get(nv::mskGeneral, 0, "AudioCount"));
  TInfoSection g{FileInfo_General, {}};
  g.Lines << Line(FileInfo_FileName, fileName);
  // A file with any video is video, else one with any audio is audio, else an image.
  g.Lines << Line(FileInfo_Type, V >= 1 ? FileInfo_Video : (A >= 1 ? FileInfo_Audio : FileInfo_Image));
  g.Lines << Line(FileInfo_FileSize, mi.Get(nv::mskGeneral, 0, "FileSize/String4"));
  if (V > 0 || A > 0) g.Lines << Line(FileInfo_Duration, GeneralDuration(mi));
  QString format = mi.Get(nv::mskGeneral, 0, "Format");
  const QString prof = mi.Get(nv::mskGeneral, 0, "Format_Profile");
  const QString info = mi.Get(nv::mskGeneral, 0, "Format/Info");
  // The profile is preferred over the format's info.
  if (!prof.isEmpty()) format += " ( " + prof + " )";
  else if (!info.isEmpty()) format += " ( " + info + " )";
  g.Lines << Line(FileInfo_Format, format);
  if (V > 0 || A > 0) g.Lines << Line(Settings_BitRate, mi.Get(nv::mskGeneral, 0, "OverallBitRate/String"));
  out << g;
  for (int i = 0; i < V; ++i) {
    TInfoSection s{Numbered(Settings_Video, i, V), {}};
    const int wo = nv::MediaInfoInt(mi.Get(nv::mskVideo, i, "Width_Original"), -1);
    const int ho = nv::MediaInfoInt(mi.Get(nv::mskVideo, i, "Height_Original"), -1);
    const QString w = wo != -1 ? QString::number(wo) : mi.Get(nv::mskVideo, i, "Width");
    const QString h = ho != -1 ? QString::number(ho) : mi.Get(nv::mskVideo, i, "Height");
    s.Lines << QStringLiteral("%1 %2 x %3 ( DAR: %4 , PAR: %5 )")
                   .arg(Settings_Resolution, w, h, mi.Get(nv::mskVideo, i, "DisplayAspectRatio/String"),
                        mi.Get(nv::mskVideo, i, "PixelAspectRatio"));
    s.Lines << Line(Settings_FrameRate, mi.Get(nv::mskVideo, i, "FrameRate"));
    s.Lines << Line(Settings_Encoder, StreamCodec(mi, nv::mskVideo, i));
    const QString br = mi.Get(nv::mskVideo, i, "BitRate/String");
    if (!br.isEmpty()) s.Lines << QStringLiteral("%1 %2 ").arg(Settings_BitRate, br);
    s.Lines << Line(FileInfo_Duration, GeneralDuration(mi, nv::mskVideo, i));
    out << s;
  }
  for (int i = 0; i < A; ++i) {
    TInfoSection s{Numbered(Settings_Audio, i, A), {}};
    s.Lines << Line(Settings_SampleRate, mi.Get(nv::mskAudio, i, "SamplingRate/String"));
    s.Lines << Line(Settings_Channel, mi.Get(nv::mskAudio, i, "Channels"));
    s.Lines << Line(Settings_Encoder, StreamCodec(mi, nv::mskAudio, i));
    const QString br = mi.Get(nv::mskAudio, i, "BitRate/String");
    if (!br.isEmpty()) s.Lines << QStringLiteral("%1 %2 ").arg(Settings_BitRate, br);
    s.Lines << Line(FileInfo_Duration, GeneralDuration(mi, nv::mskAudio, i));
    out << s;
  }
  // A reader failure discards every section gathered; *error is set only when a pointer is given.
  if (mi.ReaderFailed()) {
    if (error) *error = ReaderFailure(mi.ReaderMissing(), fileName);
    return {};
  }
  return out;
}

QList<TInfoSection> DecoderInfoSections(const QString& inputFileName, double itemFrameRate) {
  using namespace lang;
  QList<TInfoSection> out;
  nv::TFFDecoder dec;
  // A file the decoder cannot load gives no sections.
  if (!dec.LoadFile(inputFileName)) return out;
  const nv::TFileStreamInfo& fi = dec.FileStreamInfo();
  const bool image = fi.FormatName == "image2";
  TInfoSection g{FileInfo_General, {}};
  g.Lines << Line(FileInfo_FileName, fi.FileName);
  g.Lines << Line(FileInfo_Type,
                  image ? FileInfo_Image : (fi.VideoStreamCount == 0 ? FileInfo_Audio : FileInfo_Video));
  if (fi.FileSize > 0)
    g.Lines << QString::asprintf("%s %.2f MB", qPrintable(FileInfo_FileSize), fi.FileSize / 1048576.0);
  if (fi.Duration > 0) g.Lines << Line(FileInfo_Duration, FormatTimestamp(fi.Duration));
  g.Lines << Line(FileInfo_Format, FirstParen(fi.FormatLongName));
  if (fi.BitRate / 1000 > 0)
    g.Lines << QStringLiteral("%1 %2 kpbs").arg(Settings_BitRate).arg(fi.BitRate / 1000);
  out << g;
  // Images get only the general section.
  if (image) return out;
  // The first audio stream's bit rate, used to estimate a video stream's rate from the overall
  // one.
  int64_t firstAudioRate = 0;
  for (const auto& s : fi.Streams)
    if (s.Kind == nv::TStreamKind::Audio) {
      firstAudioRate = s.BitRate;
      break;
    }
  int vi = 0, ai = 0;
  for (const auto& s : fi.Streams) {
    if (s.Kind == nv::TStreamKind::Video) {
      TInfoSection v{Numbered(Settings_Video, vi++, fi.VideoStreamCount), {}};
      // The SAR line shows width and height reduced: 1920x1080 gives a gcd of 120 and "16 : 9". A
      // zero side makes Gcd return 0, which is replaced by 1.
      int64_t g2 = Gcd(s.Width, s.Height);
      if (g2 <= 0) g2 = 1;
      v.Lines << QStringLiteral("%1 %2 x %3 ( SAR %4 : %5 , DAR %6 )")
                     .arg(Settings_Resolution)
                     .arg(s.Width)
                     .arg(s.Height)
                     .arg(s.Width / g2)
                     .arg(s.Height / g2)
                     .arg(FloatToRatioText(s.DisplayAspectRatio));
      // The frame rate shown is the item's, not the stream's.
      v.Lines << QString::asprintf("%s %.3f fps", qPrintable(Settings_FrameRate), itemFrameRate);
      v.Lines << Line(Settings_Encoder, FirstParen(s.CodecDesc) + " ");
      // Without a stream rate, the overall rate minus the first audio stream's rate is shown:
      // 2,128,000 - 128,000 gives 2000.
      if (s.BitRate >= 1) v.Lines << QStringLiteral("%1 %2 kpbs").arg(Settings_BitRate).arg(s.BitRate / 1000);
      else if (fi.BitRate > 0)
        v.Lines
            << QStringLiteral("%1 %2 kpbs").arg(Settings_BitRate).arg((fi.BitRate - firstAudioRate) / 1000);
      if (s.Duration > 0) v.Lines << Line(FileInfo_Duration, FormatTimestamp(s.Duration));
      out << v;
    }
  }
  // A separate loop, so every video section comes before the audio ones.
  for (const auto& s : fi.Streams) {
    if (s.Kind == nv::TStreamKind::Audio) {
      TInfoSection a{Numbered(Settings_Audio, ai++, fi.AudioStreamCount), {}};
      a.Lines << QStringLiteral("%1 %2 Hz").arg(Settings_SampleRate).arg(s.SampleRate);
      a.Lines << QStringLiteral("%1 %2 Channel(s)").arg(Settings_Channel).arg(s.Channels);
      a.Lines << Line(Settings_Encoder, FirstParen(s.CodecDesc));
      if (s.BitRate > 0) a.Lines << QStringLiteral("%1 %2 kpbs").arg(Settings_BitRate).arg(s.BitRate / 1000);
      if (s.Duration > 0) a.Lines << Line(FileInfo_Duration, FormatTimestamp(s.Duration));
      out << a;
    }
  }
  return out;
}

}  // namespace zentor
