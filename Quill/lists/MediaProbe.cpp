/*
 * Reads what the lists need to know about added media files. Video clips are read through the
 * media information layer, with the decoder's length as a last fallback. Music files are opened
 * with the decoder first, which must find an audio stream, then timed through the information
 * layer. When that layer gives no length, the decoder's stream or file length is used. Lengths
 * read as text are whole milliseconds, multiplied into microseconds. ProbeMusicFiles runs
 * ProbeMusicFile over a batch, and the records it gives still carry only the identifier prefix.
 */
#include "Quill/lists/MediaProbe.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdlib>

#include "Quill/core/Languages.h"
#include "platform/base/format.h"
#include "platform/base/paths.h"
#include "platform/media/decoder.h"
#include "platform/media/media_error.h"
#include "platform/media/mediainfo.h"

namespace quill {

namespace {
// Lengths are whole milliseconds; some containers give a fraction, which is
// dropped rather than taken for "not a number".
int64_t Milliseconds(const QString& text) {
  // Empty, unreadable, zero or negative text gives 0, and a fraction is cut toward zero: "1234.7"
  // gives 1234.
  const double ms = nv::MediaInfoFloat(text, 0);
  return ms > 0 ? int64_t(ms) : 0;
}
// The clip's length as the decoder reads it, for files whose information
// gives none (raw video in NUT, say); 0 when it cannot tell either.
int64_t DecoderLength(const QString& fileName) {
  nv::TFFDecoder decoder;
  // A file the decoder cannot load gives 0, and a negative decoder length is clamped to 0.
  return decoder.LoadFile(fileName) ? std::max<int64_t>(0, decoder.Duration()) : 0;
}
}  // namespace

// The language table is passed so the text comes out in the current language of the messages.
QString MediaErrorText(int code) { return nv::MediaErrorText(code, LanguageTable(), LanguageTableSize()); }

int RoundVideoFrameRate(double f) {
  // Both ranges are open, so 29.97 gives 30 and 23.976 gives 24. Everything else is rounded half
  // up, so 25.0 gives 25, 59.94 gives 60 and exactly 30 stays 30.
  if (f > 29.9 && f < 30) return 30;
  if (f > 23.9 && f < 24) return 24;
  return int(f + 0.5);
}

int VideoFrameRateFromText(const QString& text, bool* empty) {
  const QString t = text.trimmed();
  if (empty) *empty = t.isEmpty();
  // Text that is empty after trimming falls back to 15 fps, and *empty reports only that case.
  return RoundVideoFrameRate(nv::MediaInfoFloat(t, 15.0));
}

QString InfoReaderMissingText() {
  return nv::Format(lang::Messages_InfoReaderMissing, nv::MediaInfoReaderProgram());
}

namespace {
// The warning of a reader that failed on the file.
QString ReaderFailure(const nv::TMediaInfo& mi, const QString& fileName) {
  return mi.ReaderMissing() ? InfoReaderMissingText() : nv::Format(lang::Messages_Unreadable, fileName);
}
}  // namespace

void GetVideoInfo(TMyRec& d, QString* warning) {
  // A missing file returns before any field or the warning is touched.
  if (!QFileInfo::exists(d.ImageFileName)) return;
  nv::TMediaInfo mi;
  // A failed open sets the warning only when the reader itself failed; otherwise d is left as it
  // was, without a message.
  if (!mi.Open(d.ImageFileName)) {
    if (mi.ReaderFailed() && warning) *warning = ReaderFailure(mi, d.ImageFileName);
    return;
  }
  // The "Complete" option is set before any value is asked, so every Get below sees the full
  // information.
  mi.Option(QStringLiteral("Complete"), QString());
  // The length is taken from the video stream, then from the container, then from the decoder.
  // Only the two text values are converted from milliseconds; the decoder's value is used as it
  // gives it.
  d.PictureDelay = Milliseconds(mi.Get(nv::mskVideo, 0, QStringLiteral("Duration"))) * 1000;
  if (d.PictureDelay == 0)
    d.PictureDelay = Milliseconds(mi.Get(nv::mskGeneral, 0, QStringLiteral("Duration"))) * 1000;
  if (d.PictureDelay == 0) d.PictureDelay = DecoderLength(d.ImageFileName);
  bool empty = false;
  d.VideoFrameRate = VideoFrameRateFromText(mi.Get(nv::mskVideo, 0, QStringLiteral("FrameRate")), &empty);
  // An empty frame-rate text leaves the rate at 15 and sets the frame-rate warning.
  if (empty && warning) *warning = QString::fromUtf8(kVideoInfoError);
  d.hasAudio = nv::MediaInfoInt(mi.Get(nv::mskGeneral, 0, QStringLiteral("AudioCount")), 0) > 0;
  // An unreadable display aspect falls back to 1.333.
  d.AspectRatio = nv::MediaInfoFloat(mi.Get(nv::mskVideo, 0, QStringLiteral("DisplayAspectRatio")), 1.333);
  // A clip stored on its side (a phone held upright) decodes upright, so its
  // display shape is the stored one turned as well.
  const int turn =
      std::abs(int(nv::MediaInfoFloat(mi.Get(nv::mskVideo, 0, QStringLiteral("Rotation")), 0))) % 180;
  // The turn is folded with abs and % 180, so -90 and 270 both give 90. A 1.778 clip then becomes
  // 0.5625. The > 0 check keeps a zero aspect from being divided.
  if (turn == 90 && d.AspectRatio > 0) d.AspectRatio = 1 / d.AspectRatio;
  d.VideoAudioDuration = Milliseconds(mi.Get(nv::mskAudio, 0, QStringLiteral("Duration"))) * 1000;
  d.VideoAudioChannels = nv::MediaInfoInt(mi.Get(nv::mskAudio, 0, QStringLiteral("Channels")), 2);
  // Values after a failed question are no values of the file.
  if (mi.ReaderFailed() && warning) *warning = ReaderFailure(mi, d.ImageFileName);
  mi.Close();
}

// Both flags are set even when Open fails, so callers can tell a failed reader from a file that
// simply has no audio length.
int64_t GetAudioDuration(const QString& fileName, bool* unreadable, bool* readerMissing) {
  nv::TMediaInfo mi;
  int64_t us = 0;
  if (mi.Open(fileName)) {
    mi.Option(QStringLiteral("Complete"), QString());
    us = Milliseconds(mi.Get(nv::mskAudio, 0, QStringLiteral("Duration"))) * 1000;
  }
  if (unreadable) *unreadable = mi.ReaderFailed();
  if (readerMissing) *readerMissing = mi.ReaderMissing();
  // A value read before the reader failed is discarded.
  return mi.ReaderFailed() ? 0 : us;
}

// The fields follow a fixed order after the "0-" prefix, separated by "|"; any reader of this
// string depends on that order.
QString LrcStyleText(const TLrcStyleSetting& s) {
  return nv::Format(QStringLiteral("0-%s|%d|%d|%d|%d|%d|%d|%d|%d|%d"), s.Name, s.Size, s.Style, s.Position,
                    s.Shadow, s.fColor, s.tColor, s.Direction, s.AlphaValue, s.FadeIn);
}

// The decoder runs first, so an unloadable file or one with no audio stream fails with the
// decoder's message before the information layer is asked.
TMusicProbe ProbeMusicFile(const QString& fileName, const TMusicAddContext& cx) {
  TMusicProbe p;
  nv::TFFDecoder decoder;
  if (!decoder.LoadFile(fileName)) {
    p.LogLine = decoder.LastErrMsg();
    p.Error = lang::Dialog_Error + QStringLiteral(" : ") + MediaErrorText(decoder.LastErrCode());
    return p;
  }
  const int audio = decoder.FirstAudioStreamIndex();
  if (audio < 0) {
    p.Error = lang::Dialog_NotAudio;
    return p;
  }
  TMyRec& r = p.Rec;
  bool unreadable = false, missing = false;
  // If the information reader fails, the same text goes to both Error and LogLine and the probe
  // stops.
  r.MusicDuration = GetAudioDuration(fileName, &unreadable, &missing);
  if (unreadable) {
    p.Error = missing ? InfoReaderMissingText() : nv::Format(lang::Messages_Unreadable, fileName);
    p.LogLine = p.Error;
    return p;
  }
  // The decoder's length when the information layer has none.
  if (r.MusicDuration <= 0) {
    // The audio stream's own length is preferred; the whole file's decoder length is the fallback,
    // clamped to 0.
    for (const nv::TStreamInfo& s : decoder.FileStreamInfo().Streams)
      if (s.Index == audio && s.Duration > 0) r.MusicDuration = s.Duration;
    if (r.MusicDuration <= 0) r.MusicDuration = std::max<int64_t>(0, decoder.Duration());
  }
  // With a long name the two are joined: "aac" and "AAC (Advanced Audio Coding)" give "aac (AAC
  // (Advanced Audio Coding))". Without one, only "aac" is kept.
  for (const nv::TStreamInfo& s : decoder.FileStreamInfo().Streams)
    if (s.Index == audio)
      r.MusicFormat = s.CodecLongName.isEmpty() ? s.CodecName : s.CodecName + " (" + s.CodecLongName + ")";
  // The decoder is closed only after its stream list has been read for the length and format.
  decoder.CloseFile();
  r.ValueType = TMyValueType::vtButton;
  r.OriginalImageFileName = r.ImageFileName = fileName;
  r.Text = QFileInfo(fileName).fileName();
  r.ImageIndex = 1;
  r.Id = QString::fromLatin1(kMusicIdPrefix);
  if (cx.AutoAddLRC) {
    const QFileInfo fi(fileName);
    // The lyric file sits beside the music file, with the complete base name and ".lrc". For
    // example, "/m/song.live.mp3" looks for "/m/song.live.lrc".
    const QString lrc = fi.path() + "/" + fi.completeBaseName() + ".lrc";
    // A name with an empty base, such as ".mp3", gets no lyric file.
    if (!fi.completeBaseName().isEmpty() && QFileInfo(lrc).isFile()) {
      r.LrcFileName = lrc;
      r.LrcTextProperty = cx.LrcStyle;
    }
    // The frame width is set whenever AutoAddLRC is on, even when no lyric file was found.
    r.LrcFrameWidth = cx.OutputWidthText;
  }
  p.Ok = true;
  return p;
}

TMusicBatch ProbeMusicFiles(const QStringList& files, const TMusicAddContext& cx) {
  TMusicBatch b;
  for (const QString& f : files) {
    TMusicProbe p = ProbeMusicFile(f, cx);
    if (!p.Ok) {
      b.Error = p.Error;
      b.LogLine = p.LogLine;
      b.FailedFile = f;
      // The batch stops at the first failing file. Items before it stay in Items, and Error stays
      // empty only when every file was taken.
      break;
    }
    b.Items.append(p.Rec);
  }
  return b;
}

}  // namespace quill
