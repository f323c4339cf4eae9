#pragma once
// Probing the files the adding commands take: video clips through the media
// information layer, music through the decoder (an audio stream is
// required) with the lyric file found beside it.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "Quill/core/MyRec.h"
#include "Quill/core/QuillSettings.h"

namespace quill {

// The message of a clip whose frame rate is not given.
inline constexpr const char* kVideoInfoError = "错误：视频文件信息错误！这可能导致制作的相册视频音频不同步！";

// A frame rate as the lists keep it: just under 30 and just under 24 are 30
// and 24, others are rounded half up (29.97 -> 30, 59.94 -> 60, 25 -> 25).
int RoundVideoFrameRate(double f);
// The same from the media information text (read with the C locale, "." or
// ","): an empty or unreadable text gives 15, *empty tells the first case.
int VideoFrameRateFromText(const QString& text, bool* empty = nullptr);

// Fills the video fields of d from its file (ImageFileName): length, frame
// rate, sound, aspect, audio length and channels. A missing file leaves d
// alone; unreadable values take their defaults. *warning gets the message
// above when the frame rate is not given, the unreadable-file message when
// the information reader stopped on the file (at its opening or at any
// value), or the missing-reader message when no reader could be started.
void GetVideoInfo(TMyRec& d, QString* warning = nullptr);

// Length of the file's first audio stream in microseconds; 0 when unknown.
// *unreadable: the information reader failed on the file (0 is then no
// length of it); *readerMissing: no reader could be started at all.
int64_t GetAudioDuration(const QString& fileName, bool* unreadable = nullptr, bool* readerMissing = nullptr);

// The message of a missing information reader, naming it.
QString InfoReaderMissingText();

// The one-line lyric style string of a music item.
QString LrcStyleText(const TLrcStyleSetting& s);

struct TMusicAddContext {
  bool AutoAddLRC = true;
  QString LrcStyle;  // LrcStyleText of the current style
  QString OutputWidthText;  // the output frame width, in decimal
};

// What a media error code (LastErrCode, TTerminateInfo::ErrorCode) means, in
// the language of the texts; "" for 0. FFmpeg's own words go to the log.
QString MediaErrorText(int code);

// One music file probed: the record (before the builder gives it its
// identifier), or the message and log line of why it cannot be added.
struct TMusicProbe {
  bool Ok = false;
  TMyRec Rec;
  QString Error;  // shown to the user
  QString LogLine;  // the decoder's own text, for the log
};
TMusicProbe ProbeMusicFile(const QString& fileName, const TMusicAddContext& cx);

// A batch of music files in order; it stops at the first file that cannot
// be added, keeping the ones before it.
struct TMusicBatch {
  QList<TMyRec> Items;
  QString Error;  // empty when every file was taken
  QString LogLine;
  QString FailedFile;
};
TMusicBatch ProbeMusicFiles(const QStringList& files, const TMusicAddContext& cx);

}  // namespace quill
