#pragma once
// The lyric line of a making run. The lyric timelines of all music items are
// read before the run starts; during the run the audio feed says when the
// music moves to another item (or plays its only file again), and the output
// hook draws the line due at each encoded frame in the one-line style. A
// line is laid out and rendered once, when it first shows; the frames it
// stays on only have it blended in at the level of its fade.
//
// Threads: SetUp runs before the run; MusicChanged runs on the thread that
// feeds the sound, Draw on the one that encodes the pictures. The two meet
// only in the lyric board, which hands the timeline and the style over whole.
// The line cursor and the fade level belong to Draw alone.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <vector>

#include "Quill/core/MyRec.h"
#include "Quill/lyrics/LyricLine.h"
#include "Quill/lyrics/Lyrics.h"

namespace quill {

// What the run keeps of one music item.
struct TLyricItem {
  TLyricTimeline Timeline;
  QString LrcTextProperty;  // the item's own style string, "" for none
  int64_t MusicDuration = 0;
};

// The items of the music list in order. A lyric file that cannot be read
// leaves that item without lyrics and is said in reports.
std::vector<TLyricItem> ReadLyricItems(const std::vector<TMyRec>& music, bool toSimplified,
                                       QStringList* reports);

class TLyricTrack {
 public:
  // Before the run: the items and the style that holds until the first
  // item's own style string; item 0 becomes the current timeline.
  void SetUp(std::vector<TLyricItem> items, const TLrcStyle& style);
  // Whether any item has a lyric line at all.
  bool HasLines() const { return hasLines_; }

  // Sound thread: the music moved to item `item`, or started its only file
  // again (rewound), at musicStart (output time from the music's origin, µs).
  void MusicChanged(int item, bool rewound, int64_t musicStart);

  // Picture thread: draws the line due at pts (output time, µs) on frame,
  // the music's origin being origin (the header's end). Nothing in the
  // trailer. True when something was drawn.
  bool Draw(QImage& frame, int64_t pts, int64_t origin, bool inTrailer);

  // The durations of the music items whose lyrics were set up so far.
  int64_t AllAudioDuration() const { return allAudioDuration_.load(); }

 private:
  // Draws line index of the current timeline, rendered when it first shows.
  void DrawLine(QImage& frame, int index);

  std::vector<TLyricItem> items_;  // fixed while the run lasts
  bool hasLines_ = false;
  TLyricBoard board_;
  // The sound thread's working style (the two-line one is not drawn).
  TLrcStyle style_;
  TKscStyle ksc_;
  std::atomic<int64_t> allAudioDuration_{0};
  // The picture thread's state.
  TLyricBoard::TSnapshot current_;
  int cursor_ = 0;
  int fade_ = 0;
  TLyricLineImage line_;  // line lineIndex_ of timeline lineGeneration_ at lineSize_
  int lineIndex_ = -1;
  uint64_t lineGeneration_ = 0;
  QSize lineSize_;
};

}  // namespace quill
