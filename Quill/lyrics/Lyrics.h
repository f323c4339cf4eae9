#pragma once
// LRC lyrics: the style strings music items carry, the time tags, the
// lyric timeline of one music item, and the duration texts the lists share.
//
// The timeline is built aside (from the UI thread before a run, or from the
// encoder thread when the audio feed reaches the next song) and published
// whole through TLyricBoard, which the output hook reads on the encoder thread.
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

#include "Quill/core/QuillSettings.h"

namespace quill {

struct TMyRec;

// The one-line display style (settings section "LRC") and the two-line
// karaoke style (section "KSC").
using TLrcStyle = TLrcStyleSetting;
using TKscStyle = TKscStyleSetting;

// Loads an LrcTextProperty string ("0-..." one-line, "1-..." two-line) into
// the matching style. Fields up to the first one that is not a number are
// set; the rest keep their values. An empty string changes nothing.
void SetLrcProperty(const QString& str, TLrcStyle& lrc, TKscStyle& ksc);
// The LrcTextProperty strings of the two styles.
QString LrcPropertyString(const TLrcStyle& lrc);
QString KscPropertyString(const TKscStyle& ksc);

// Microseconds of the text between "[" and "]" of a time tag ("mm:ss.xx",
// "hh:mm:ss.xxx", ...). Parts that are not numbers count as 0.
int64_t ParseLrcTime(const QString& t);
// Appends one "[tag]text" line per time tag at the start of line; a line
// that does not start with a time tag adds nothing.
void ExpandLrcTimeTags(const QString& line, QStringList& list);
// Orders tagged lines by their time; lines of one time keep their order.
void SortLyricLines(QStringList& list);
// "[mm:ss.mmm]", or "[hh:mm:ss.mmm]" from one hour on.
QString FormatLrcTimeTag(int64_t t);
// Duration texts: kind 0 "hh:mm:ss", 1 with Chinese units, 2 "mm:ss" below
// an hour, 3 "hh:mm:ss.mmm"; other kinds give "".
QString FormatDuration(int kind, int64_t t);
// "N/A" for the no-time value, else seconds with tenths and Chinese units.
QString FormatDurationText(int64_t t);
// The line without its duet mark ("男:", "女:", "合:").
QString StripDuetPrefix(const QString& line);

// The lines of one music item: times in microseconds from the start of the
// song, ascending, whole milliseconds; the last entry is an empty end marker.
struct TLyricTimeline {
  QVector<int64_t> LyricTimes;
  QStringList LyricTexts;
  int LyricCount() const { return int(LyricTimes.size()); }
};

// Builds the timeline from the lines of a lyric file. delay is the item's
// LrcDelayTime; the file's "[offset:ms]" adds to it. trimLines and
// shiftEndMarker are what the main window does (the lyrics dialog does neither).
TLyricTimeline BuildLyricTimeline(const QStringList& lines, int64_t musicDuration, int64_t delay,
                                  bool trimLines = true, bool shiftEndMarker = true);

// Reads a lyric file with charset detection; with toSimplified, traditional
// characters become simplified whatever the file's encoding. False with
// *error when the file cannot be read.
bool ReadLyricLines(const QString& fileName, bool toSimplified, QStringList& lines, QString* error = nullptr);

// The timeline of a music item (nullptr: none): empty unless the item names a
// readable ".lrc" file. Adds the item's MusicDuration to *allAudioDuration.
TLyricTimeline SetLRC(const TMyRec* item, bool toSimplified, int64_t* allAudioDuration,
                      QString* error = nullptr);

// True when some music item with a lyric file had its lyrics set for another
// output width.
bool NeetToResetLrc(const QVector<const TMyRec*>& musicItems, const QString& outputWidthText);

// The timeline and the line style as the output hook sees them. Writers
// publish whole values; a reader takes a copy (implicitly shared, cheap) and
// restarts its line cursor whenever Generation has changed.
class TLyricBoard {
 public:
  void Publish(const TLyricTimeline& timeline);
  // The same, for the song that started at musicStart (output time, µs):
  // the reader changes over once its frames reach that time.
  void Publish(const TLyricTimeline& timeline, int64_t musicStart);
  void SetStyle(const TLrcStyle& style);
  struct TSnapshot {
    TLyricTimeline Timeline;
    TLrcStyle Style;
    uint64_t Generation = 0;  // counts the timelines published
    int64_t MusicStart = 0;  // when the timeline's song started
  };
  TSnapshot Snapshot() const;

 private:
  mutable QMutex lock_;  // guards snapshot_
  TSnapshot snapshot_;
};

}  // namespace quill
