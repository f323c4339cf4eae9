#pragma once
// The frame-server scripts of items that the engine cannot take as they are:
// the per-item script (decoder fallback, down-mix, crop, borders, subtitle,
// trim), the merge script of a merged item and the trim script of a trimmed
// item. The line builders are pure functions of the settings; the writers
// choose the file name and save the text.
//
// File names reach a script as string literals of the script language
// (plain "..." when the name allows, else the escaped form), and probe texts
// that reach a script as numbers are checked first.
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <vector>

#include "converter/core/OutFileSet.h"

namespace zentor {

// What every script needs besides the item.
struct TScriptContext {
  QString ProgramFolder;  // ends with "/"
  QString TempFolder;  // the program's private temporary folder, ends with "/"
  int AVSMemoryMax = 32;
  // Makes the styled subtitle copy (".srt" mode 0, ".ssa" mode 1) and
  // answers its path, "" when the copy failed.
  std::function<QString(const TOutFileSet&, int mode)> SetStyleFile;
};

// The script counter and the file choice, shared by every slot that writes:
// counting, choosing a free name and creating the file happen under one lock.
class TScriptNames {
 public:
  void ResetForRun();  // the next name is "~temp0.avs" (names taken are skipped)
  // Saves the lines (UTF-8, "\n" line ends) under the next free name in the
  // folder; "" with *error when the file cannot be made.
  QString Save(const QString& folder, const QStringList& lines, QString* error);

 private:
  std::mutex lock_;  // guards count_ and the name choice
  int count_ = 0;
};

// Frame number of a time in µs at a frame rate, halves to the even neighbour.
int64_t TrimFrame(int64_t micros, double fps);

// The automatic frame of an item's script: the bars put above and below the
// picture, or the width cut off each side, to give it the profile's frame
// shape; 0 when there is none to add.
int AutoPadBars(const TOutFileSet& o);
int AutoSideCrop(const TOutFileSet& o);
// The picture the settings editor's preview shows of item o, in the pixels of
// the file's picture (beyond it where bars are added): the file's picture
// itself, or the one its preview script pads or crops at the sides.
QRect PreviewPictureRect(const TOutFileSet& o);

// The script lines. Each may change the item's settings as the script
// implies (display ratio marks, the trim moved into the script). An empty
// list with *error means the item cannot be converted so.
QStringList ItemScriptLines(TOutFileSet& o, const TScriptContext& ctx, QString* error);
// The reduced per-item script the settings editor's preview opens: no manual
// crop, no trim, a fixed memory line, the automatic pad and side crop only
// while the item's crop group is off.
QStringList PreviewScriptLines(TOutFileSet& o, const TScriptContext& ctx, QString* error);
QStringList MergeScriptLines(TOutFileSet& merged, const std::vector<TOutFileSet*>& clips,
                             const TScriptContext& ctx, QString* error);
QStringList TrimScriptLines(TOutFileSet& item, const QString& source,
                            const std::vector<const TOutFileSet*>& kept, const TScriptContext& ctx,
                            QString* error);

// The writers: build, save and answer the script path ("" with *error).
// The per-item writer sets toAVSFile; the merge and trim writers put the
// script path in the item's FileName (the trim writer answers the previous
// FileName in *previous).
QString WriteItemScript(TOutFileSet& o, const TScriptContext& ctx, TScriptNames& names, QString* error,
                        bool preview = false);
QString WriteMergeScript(TMyRec& merged, const std::vector<TMyRec*>& parts, const TScriptContext& ctx,
                         TScriptNames& names, QString* error);
QString WriteTrimScript(TMyRec& item, const std::vector<const TMyRec*>& segments, const TScriptContext& ctx,
                        TScriptNames& names, QString* error, QString* previous = nullptr);

// True for ticked items that need a script, for the memory budget.
bool IsAVSFile(const TMyRec& d, bool hideOwnSubtitle);
// Available physical memory in MB; 256 when it cannot be read.
int GetMemorySize();
// Deletes the scripts and subtitle copies this program made directly in its
// temporary folder ("~temp<n>.avs", "<n>.srt", "<n>.ssa" and their ".style"
// companions); nothing else. Answers true.
bool DeleteTempFile(const QString& tempFolder);

}  // namespace zentor
