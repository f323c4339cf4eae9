#pragma once
// External subtitles and audio tracks of an item: the styled subtitle copy
// with its companion header, the character-set guess, the subtitle found
// beside an input, the entries of the audio-track box and the audio map
// option text of a chosen entry.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>

#include "converter/core/OutFileSet.h"

namespace zentor {

// A Windows colour (blue in the high byte) as 8 or 6 upper-case hex digits.
QString ColorToHex8(int color);
QString ColorToHex6(int color);

// The companion header lines for mode 0 (".srt", ASS style) or 1 (".ssa",
// SSA style), with the character-set text.
QStringList StyleFileLines(const TOutFileSet& o, int mode, const QString& charset);

// Subtitle files beyond this are refused: no subtitle is that large.
constexpr qint64 kMaxSubtitleFileBytes = 64LL << 20;

// Why a file chosen as an item's subtitle is refused, naming it (a device or
// FIFO would be read without end, or block, by the preview and the run);
// empty when it is taken.
QString SubtitleFileRefusal(const QString& file);

// The character set of a subtitle by the suite's charset detector: "134"
// for GBK, "136" for Big5, else "1" (Unicode, or the system's code page).
QString GetEncoding(const QString& subtitleFile);

// The subtitle copies of one program run: one counter for ".srt" and ".ssa"
// copies, shared by the main thread and the run's slots.
class TSubtitleCopies {
 public:
  explicit TSubtitleCopies(const QString& tempFolder) : folder_(tempFolder) {}
  // Copies the item's subtitle to "<n>.srt" (mode 0) or "<n>.ssa" (mode 1)
  // in the temporary folder, writes "<copy>.style" beside it, and answers the
  // copy's path; "" when the copy failed or the mode is neither. With the
  // charset AUTO (100) the copy is the detected text in UTF-8 with a
  // byte-order mark; a file that holds no text gets no copy ("").
  QString SetStyleFile(const TOutFileSet& o, int mode);

 private:
  std::mutex lock_;  // guards SRTFileCount_ and one companion at a time
  QString folder_;
  int SRTFileCount_ = 0;
};

// A subtitle file beside the input: base + ".srt", ".ssa" or ".ass", else
// base + ".sub" when base + ".idx" is there too; "" when none. The extension
// is matched without regard to case, as on the systems the files come from.
QString FindSubtitleBesideFile(const QString& input);

// The entries of the audio-track box for a track list (NoAudio, KeepOriginal
// and DisableAudio are the language texts).
QStringList AudioTrackEntries(const QStringList& tracks, const QString& noAudio, const QString& keepOriginal,
                              const QString& disableAudio);

// Entry `entry` of a box of `count` entries is the one that keeps every track
// (there is one only when the input has two tracks or more).
inline bool IsKeepAllAudioEntry(int entry, int count) { return count > 3 && entry == count - 2; }

// The map options of entry `entry` of a box of `count` entries.
struct TAudioMap {
  QString options;  // the item's MyExtOptions
  int trackIndex = -1;  // IFP_AudioTrackIndex
  int channels = -1;  // IFP_InputChannels read from the entry; -1 unchanged
  int previewStream = -1;  // the stream the preview plays; -1 unchanged
  bool mute = false;  // the preview is muted
  QString refusal;  // "NotSupMulAudio" or "CanNotDisAudio": the box goes back to its first entry
};
TAudioMap GetAudioMapOptions(const QString& profileStr, bool hasSubtitle, int entry,
                             const QStringList& entries);

}  // namespace zentor
