#pragma once
// Media probing: the item's probe fields from MediaInfo, the audio track
// texts, the decoder check that accepts a file for the list, the two file
// information views as sections of lines, and the small number and time
// helpers they use. Every function here may run on any thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "converter/core/OutFileSet.h"

namespace nv {
class TFFDecoder;
}

namespace zentor {

// "HH:MM:SS.mmm" (hours may have more digits) to µs; false when it does not parse.
bool TimeTextToTimestamp(const QString& text, int64_t* us);
// "%.2d:%.2d:%.2d.%.3d" of µs.
QString FormatTimestamp(int64_t us);

// Greatest common divisor by the remainder method; when b is 0 or less, the
// smaller of a and b.
int64_t Gcd(int64_t a, int64_t b);
// The display-aspect text: 1.7777778 -> "16 : 9", 2.0 -> "2"; "-" for NaN
// and infinities.
QString FloatToRatioText(double x);

// Fills the probe fields of o from MediaInfo (nothing when the file is missing).
// False when the information reader crashed or stalled on the file, or
// could not be started at all (*readerMissing, may be null).
bool GetMediaInfo(const QString& fileName, TOutFileSet* o, bool* readerMissing = nullptr);
// One text per audio track (language, " - ", title) appended to *list; *lengthUs
// takes the general duration when it is known (1 µs when its text does not parse).
// False when the information reader crashed or stalled on the file.
bool GetMediaInfoAudioLang(const QString& fileName, int audioCount, double* lengthUs, QStringList* list);

// The check of the adding pass: the decoder opens the file; then MediaInfo
// fills the fields, the decoder corrects size, duration and rate and gives
// the stream indexes. False with *error when the file cannot be used.
struct TProbeResult {
  bool Ok = false;
  QString Error;  // in the language of the texts
  QString Detail;  // the decoder's own words, for the log
  uint8_t FileType = 1;  // 2: a still picture
  double LengthUs = 0;
  int64_t DecoderDurationUs = -1;  // the decoder's file duration
  bool ReaderMissing = false;  // the information reader could not be started: Error names it
  QStringList AudioList;  // one text per audio track
  TOutFileSet Set;  // probe fields filled
};
TProbeResult ProbeFile(const QString& fileName);
// An audio-track entry: "language - title, " (when known), the codec
// description cut before its first "(", then "%dch [x%x]" with the channels
// and the stream index in hexadecimal, which the track choice reads back.
QString AudioTrackEntry(const QString& langTitle, const QString& codecDesc, int channels, int streamIndex);

// One section of a file information window.
struct TInfoSection {
  QString Title;
  QStringList Lines;
};
// The MediaInfo view of a file; empty when the file does not exist, and
// with *error when the information reader failed on it.
QList<TInfoSection> MediaInfoSections(const QString& fileName, QString* error = nullptr);
// The decoder view (trimmed items); empty when the decoder cannot open it.
QList<TInfoSection> DecoderInfoSections(const QString& inputFileName, double itemFrameRate);
// The codec text of a stream from CodecID, CodecID/Info, Format, Format/Info.
QString CodecText(QString c, const QString& ci, QString f, const QString& fi);

}  // namespace zentor
