/*
 * Runs the lyric-settings command against its host. It checks for an output resolution, some music
 * and a selected item, then loads the item's stored style string into the shared lrc and ksc
 * styles. It fills the dialog data from the item, runs the dialog and writes the results back only
 * when it is confirmed. Spacings are kept on the item in output pixels and shown in preview
 * pixels: they are divided by the rate on the way in and multiplied on the way out. The second
 * function starts the lyric editor only when its file is an executable.
 */
#include "Quill/lyrics/LyricSettings.h"

#include <QFileInfo>
#include <cmath>

#include "Quill/core/Languages.h"
#include "Quill/core/MyRec.h"
#include "Quill/core/QuillState.h"
#include "platform/base/format.h"
#include "platform/suite/launch.h"

namespace quill {

namespace {

const QString kImportLrcHint = QStringLiteral(
    "Norvane电子相册支持LRC格式的歌词文件，LRC歌词文件可以在网上搜%0:"
    "s索获得，也可以使用软件自带的歌词制作器来自制歌词，"
    "通过我们%0:s的歌词制作器，可以轻松制作出完美同步的歌词文件。");

// Rounds half up for non-negative values (12.5 gives 13); a negative value rounds toward zero
// after the 0.5 is added, so -2.7 gives -2.
int Scaled(double v) { return int(std::trunc(v + 0.5)); }

}  // namespace

void menuAddLRCFileClick(ILyricSettingsHost& host, TLrcStyle& lrc, TKscStyle& ksc) {
  // Each missing precondition sends the user to the missing step and ends the command before any
  // item is changed.
  if (!host.HasSelectedResolution()) {
    host.OpenOutputSettings();
    return;
  }
  if (host.MusicCount() == 0) {
    host.ShowMessage(lang::Dialog_AddMusicFirst);
    host.AddMusic();
    return;
  }
  TMyRec* item = host.FirstSelectedMusic();
  if (!item) {
    host.ShowMessage(lang::Dialog_SelectMusicFirst);
    return;
  }
  // Loaded before the dialog so it opens with this item's styles; a string that does not start
  // with a digit leaves lrc and ksc as they were.
  SetLrcProperty(item->LrcTextProperty, lrc, ksc);

  TLyricsDialogData d;
  const bool hasFile = !item->LrcFileName.isEmpty();
  if (hasFile) {
    d.LrcFileHint = item->LrcFileName;
    d.LrcFileText = QFileInfo(item->LrcFileName).fileName();
    // The dialog works with the negated delay, which is negated again when written back.
    d.AudioDelayTime = -item->LrcDelayTime;
  } else {
    host.ShowHintDialog(QString::fromLatin1(kApplicationTitle) + " - " + lang::fxHint,
                        nv::Format(kImportLrcHint, QStringLiteral("\n\r\n\r\n\r")), QStringLiteral("Hint"),
                        QStringLiteral("inportLRC"));
  }
  d.AudioFileName = item->OriginalImageFileName;
  d.AudioFileDuration = item->MusicDuration;
  d.LineMode = item->LineMode;
  // The dialog works in preview pixels; the item keeps output pixels.
  d.LrcWidthRate = host.LyricsPreviewRate();
  // A rate of 0 or less counts as 1, so nothing is divided by zero; at rate 2, 40 output pixels
  // show as 20 preview pixels.
  const double rate = d.LrcWidthRate > 0 ? d.LrcWidthRate : 1;
  d.aSpaceToBotton = Scaled(item->SpaceToBotton / rate);
  d.aSpaceToLeftAndRight = Scaled(item->SpaceToLeftAndRight / rate);
  d.aSpaceLines = Scaled(item->SpaceLines / rate);
  d.aPinYinFontName = item->PinYinFontName;
  d.aPinYinFontStyle = item->PinYinFontStyle;
  d.aPinYinFontSize = item->PinYinFontSize;

  // Without a lyric file the dialog first asks for one.
  host.RunLyricsDialog(d, !hasFile, lrc, ksc);
  if (!d.Confirmed) return;

  const double back = d.LrcWidthRate > 0 ? d.LrcWidthRate : 1;
  // Records the output width the lyrics were set for; NeetToResetLrc later compares it with the
  // current width.
  item->LrcFrameWidth = host.OutputWidthText();
  item->LrcFileName = d.LrcFileHint;
  item->LineMode = uint8_t(d.LineMode);
  item->SpaceToBotton = Scaled(d.aSpaceToBotton * back);
  item->SpaceToLeftAndRight = Scaled(d.aSpaceToLeftAndRight * back);
  item->SpaceLines = Scaled(d.aSpaceLines * back);
  item->PinYinFontName = d.aPinYinFontName;
  item->PinYinFontStyle = d.aPinYinFontStyle;
  item->PinYinFontSize = d.aPinYinFontSize;
  // Only the style of the display mode chosen in the dialog is stored on the item.
  item->LrcTextProperty = d.LyricsMode == 1 ? KscPropertyString(ksc) : LrcPropertyString(lrc);
  item->LrcDelayTime = -d.AudioDelayTime;
}

bool StartLyricsMaker(const QString& programFolder, QObject* receiver) {
  const QString program = programFolder + QStringLiteral("Tavrel");
  const QFileInfo fi(program);
  // A missing or non-executable file answers false without an attempt to start it.
  if (!fi.isFile() || !fi.isExecutable()) return false;
  return nv::suite::StartProcess(program, {program, QStringLiteral("/Quill")}, receiver, {});
}

}  // namespace quill
