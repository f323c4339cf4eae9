#pragma once
// What the list commands do to the records, without a window: the record
// builders with the album template of new slides, the scans that give the
// counts and total lengths, the fitting of picture durations to the music,
// the file checks and the duration texts of the lists and the status line.
// The window keeps the records in its list trees and hands them in as
// pointers, in list order.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "Quill/core/MyRec.h"
#include "Quill/lists/Templates.h"

namespace nv {
class RandomGenerator;
}

namespace quill {

using TRecPtrs = QList<TMyRec*>;

// "W*H" -> width and height; 0 for a part that is not a decimal number.
void ParseSizeText(const QString& text, int32_t* w, int32_t* h);

// The record of a picture added from a file (before the template), with
// the size text its thumbnail loader stored.
TMyRec SlideFromFile(const QString& file, const QString& sizeText);

// The record builders: a slide or music record as the lists hold it, made
// from the values the adding commands gathered; identifiers are handed out
// by the counters.
TMyRec BuildSlideRec(const TMyRec& d, TIdCounter& ids, int tmpl, int picturesBefore,
                     nv::RandomGenerator& rng);
TMyRec BuildMusicRec(const TMyRec& d, TIdCounter& ids);

// Counts and totals of the last scan (microseconds).
struct TListTotals {
  int PicCount = 0;  // slides
  int AddVideoCount = 0;  // video slides among them
  int MusicCount = 0;
  int64_t VideoDuration = 0;  // display + transition of every slide
  int64_t VDuration = 0;  // the same of the video slides
  int64_t AudioDuration = 0;
  int ImageWidth = 0, ImageHeight = 0;  // the reference slide size
  int MakingFrameRate = 0;  // of the first video slide
  bool VideoSoundKept = false;
  int KeptSoundCount = 0;
  int AudioPauseCount = 0;
};

// Scans the slides: counts, totals, reference size, and the slide columns
// of the working table (row n holds "END"). Answers the number of slides.
int GetPictruePara(const TRecPtrs& slides, TListTotals& totals, TPicPram* pram);
// Scans the music: total length, the music columns of the working table and
// the music files in order. Answers the number of items.
int GetMusicPara(const TRecPtrs& music, TListTotals& totals, TPicPram* pram, QStringList* files);

// Lengthens (add) or shortens the display times, then the transitions, of
// the picture slides in steps of 0.2 s so that the slides fill the music;
// works on the totals of the last scans. False, with nothing changed, when
// it cannot be done.
bool AutoChangeVideoDuration(const TRecPtrs& slides, TListTotals& totals, bool add);

// The slides whose files are gone. A slide whose work picture is missing
// but whose original is still there is not gone: `repairs` gets its index
// and the caller makes the work picture again from the original.
QList<int> MissingSlides(const TRecPtrs& slides, QList<int>* repairs);
QList<int> MissingMusic(const TRecPtrs& music);

// Some slide is smaller than w x h in both directions.
bool HasSlideSmallerThan(const TRecPtrs& slides, int w, int h);
// Some slide has description texts.
bool CheckDescription(const TRecPtrs& slides);
// The description a slide shows in the grid: the first shown item of its
// description overlays, the text between "|%|1&" and the next "|&|".
QString SlideDescription(const TMyRec& r);

// "%.2d:%.2d:%.2d" of a length in microseconds (the music list).
QString DurationClock(int64_t us);
// "1 分 5.4 秒" and the like (the status totals); "N/A" for no time.
QString DurationWords(int64_t us);

}  // namespace quill
