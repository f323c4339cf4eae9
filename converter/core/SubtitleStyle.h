#pragma once
// The plug-in subtitle tab's values without a window: the character sets of
// its charset box with the numbers items store, which files take a style,
// and the volume, aspect and thumb values of the editor's other tabs.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace zentor {

// The charset box: item text and the Windows font character-set number an
// item stores (100: detect when converting).
struct TSubtitleCharset {
  const char* Text;
  int Number;
};
inline constexpr int kSubtitleCharsetCount = 20;
extern const TSubtitleCharset kSubtitleCharsets[kSubtitleCharsetCount];
// The box index of a stored number; -1 for a number the box does not list.
int SubtitleCharsetIndex(int number);
// The stored number of a box index; -1 outside the box.
int SubtitleCharsetNumber(int index);

// Size, colours, margin and charset apply to ".srt" and ".ssa" files (the
// extension in any case).
bool SubtitleTakesStyle(const QString& file);
// The kinds the subtitle open dialogs offer, each mask also in upper case.
QStringList SubtitleOpenFilters();

// The volume pair: the track bar counts 1/256 steps (256 = 100 %).
// The percent text of a track value, "%.0f%%" with halves away from zero.
QString VolumePercentText(int trackValue);
// The track value of a typed text: the number before a trailing "%" (100
// when it is none), times 256 div 100.
int VolumeTrackFromText(const QString& text);
// The value the pair settles on: the track value of its own percent text.
int SettledVolume(int trackValue);

// The preview's display aspect of the aspect box's index (0: the file's).
double AspectRatioOfIndex(int index);

// Left of the thumb marker on the track for a slider value; home (3) when
// the slider has no range.
int ThumbMarkerLeft(int64_t value, int64_t sliderMax);

}  // namespace zentor
