#pragma once
// The lyric-settings command of the main window and the start of the lyric
// editor, without the windows: the main window is the host, the lyrics
// dialog is shown through it. Both run on the UI thread.
#include <QObject>
#include <QString>
#include <cstdint>

#include "Quill/lyrics/Lyrics.h"

namespace quill {

struct TMyRec;

// What the command hands to the lyrics dialog and reads back from it.
struct TLyricsDialogData {
  QString LrcFileHint;  // full path of the lyric file
  QString LrcFileText;  // its bare name
  int64_t AudioDelayTime = 0;  // microseconds; the item's LrcDelayTime negated
  QString AudioFileName;
  int64_t AudioFileDuration = 0;
  int LineMode = 0;
  int aSpaceToBotton = 0, aSpaceToLeftAndRight = 0, aSpaceLines = 0;  // preview pixels
  QString aPinYinFontName;
  int aPinYinFontStyle = 0, aPinYinFontSize = 0;
  double LrcWidthRate = 1;  // output pixels per preview pixel
  int LyricsMode = 0;  // 0 one-line display, 1 two-line karaoke display
  bool Confirmed = false;  // closed with OK
};

class ILyricSettingsHost {
 public:
  virtual ~ILyricSettingsHost() = default;
  virtual bool HasSelectedResolution() const = 0;
  virtual void OpenOutputSettings() = 0;
  virtual int MusicCount() const = 0;
  // The first selected music item, nullptr when none is selected.
  virtual TMyRec* FirstSelectedMusic() = 0;
  virtual void ShowMessage(const QString& text) = 0;
  virtual void AddMusic() = 0;
  // The hint that can be turned off (settings section and key).
  virtual void ShowHintDialog(const QString& title, const QString& texts, const QString& section,
                              const QString& key) = 0;
  virtual QString OutputWidthText() const = 0;
  // Output pixels per preview pixel of the lyrics dialog.
  virtual double LyricsPreviewRate() const = 0;
  // Shows the lyrics dialog modally (after its choose-file command when
  // chooseFileFirst). On OK the dialog has stored its styles into lrc and ksc.
  virtual void RunLyricsDialog(TLyricsDialogData& data, bool chooseFileFirst, TLrcStyle& lrc,
                               TKscStyle& ksc) = 0;
};

// The lyric-settings command: opens the lyrics dialog for the first selected
// music item and writes the confirmed settings back into it.
void menuAddLRCFileClick(ILyricSettingsHost& host, TLrcStyle& lrc, TKscStyle& ksc);

// Starts the lyric editor "Tavrel" from programFolder (with its trailing "/")
// with "/Quill" when it is there; false, and nothing done, when it is not.
bool StartLyricsMaker(const QString& programFolder, QObject* receiver);

}  // namespace quill
