#pragma once
// What the lyrics dialog does besides its controls: reading a lyric file for
// the sample, finding the line due at a time, drawing the sample picture,
// the colour presets, the reset style and the [LRC] settings section.
// No widgets: tested without a window.
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "Quill/lyrics/Lyrics.h"

namespace quill {

// The byte-order mark of a file: 0 none, 1 UTF-16 LE, 2 UTF-16 BE, 3 UTF-8
// (also when bytes 5 to 10 hold three UTF-16 LE "?"). 0 when unreadable.
int DetectFileBom(const QString& fileName);

// The lines of a text file through the detecting loader (a final line break
// adds no line); false with *error when the file cannot be read.
bool LoadTextToMemo(const QString& fileName, bool toSimplified, QStringList& lines, QString* error = nullptr);

// The lyric timeline of the sample: the lines of an ".lrc" file (any case of
// the extension) as they are, not trimmed, their "[offset:]" applied, lines
// at or after audioDuration dropped, and the closing entry not shifted.
// firstTime is the time of the earliest line, without the offset. False when
// nothing usable came out of the file.
bool SetLrcForPreview(const QString& fileName, int64_t audioDuration, bool toSimplified, TLyricTimeline& tl,
                      int64_t& firstTime);

// The text due at time t, walking the timeline from its start; cursor is
// left at the entry found. When t reached the next entry the cursor moves
// there, fadeAlpha restarts at 0 and the answer is "" for this call.
QString FindLyricLine(const TLyricTimeline& tl, int64_t t, int& cursor, int& fadeAlpha);

// "mm:ss", or "hh:mm:ss" from one hour on.
QString FormatPlayerTime(int64_t t);

// The lyric shift after a step (microseconds): the first line cannot move
// before the start of the music, so the delay never exceeds firstTime.
int64_t ShiftLyricDelay(int64_t delay, int64_t step, int64_t firstTime);

// The ten colour presets of the one-line style (TColor values).
struct TLrcPreset {
  int From, To, Stroke;
};
inline constexpr int kLrcPresetCount = 10;
const TLrcPreset& LrcPreset(int index);

// The style the Reset button gives; transparency and fade-in are kept.
// fonts is the list of installed font names.
TLrcStyle ResetLrcStyle(const TLrcStyle& current, const QStringList& fonts);

// Writes the one-line style to section [LRC] of the settings file.
bool SaveLrcStyleSection(const QString& settingsFile, const TLrcStyle& s, QString* error = nullptr);

// Set once the user has edited the one-line style in the dialog; stays set
// while the program runs (the sample then always shows the current style).
bool LrcStyleTouched();
void SetLrcStyleTouched();

// The sample as the dialog's controls give it (sample pixels).
struct TLrcSampleStyle {
  QString FontName;
  int Size = 30, Style = 1, ShadowMode = 0, Pixels = 2, Direction = 0, Alpha = 100;
  int fColor = 0xFFFFFF, tColor = 0x0000FF, ShadowColor = 0xFFFFFF;
  bool FadeIn = true;
};

// The sample picture of the dialog: a fixed background with the lyric line
// due (or, before any, an idle example line) drawn over it.
class TLrcSamplePainter {
 public:
  static constexpr int kWidth = 632, kHeight = 154;
  TLrcSamplePainter();

  // One redraw with the text FindLyricLine gave; exampleText is the idle
  // line. True when Canvas changed. Re-entrant calls return false.
  bool Draw(const QString& text, const TLrcSampleStyle& st, const QString& exampleText);
  // The next Draw with nothing due draws the idle example again.
  void ResetIdle() { idleDrawn_ = false; }
  void ForgetLastText() { lastText_.clear(); }
  int FadeAlpha = 0;  // 0..255, also restarted by FindLyricLine
  QImage Canvas;
  const QImage& Background() const { return background_; }

 private:
  QImage background_;
  QString lastText_;
  bool idleDrawn_ = false;
  bool busy_ = false;
};

}  // namespace quill
