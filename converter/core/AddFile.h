#pragma once
// The acceptance of one file for the task list, without a window: the
// probe, the new item's settings with the chosen profile, and the check that
// the encoder takes a task built from the item's option texts. The encoder
// is never started, so the check creates no file. Any thread may run it.
#include <QString>
#include <QStringList>
#include <memory>

#include "converter/core/OptionStrings.h"
#include "converter/core/OutFileSet.h"

namespace nv {
class TFFEncoder;
}

namespace zentor {

// What an adding pass takes from the window when it starts; nothing of it
// changes while the pass runs.
struct TAddRequest {
  QString ProfileCell;  // the profile the combos select
  int Profile1 = -1, Profile2 = -1;  // their item indexes
  TOptionContext Options;  // output folder (with a trailing "/"), encoder choices; a probe call
  bool AutoLoadSubtitle = true;
};

// A file taken into the list, or why not. Rec is complete but for its output
// name: the list makes that unique once the item goes in (GUI thread).
struct TAddResult {
  bool Ok = false;
  QString Error;  // the reason shown in the add-file window's error list
  QString Detail;  // the media layer's own words on it, for the log
  // Not taken for another reason than a format the decoder cannot read: the
  // file is missing or no regular file, or its settings were refused (the
  // error list's heading then does not call it an unknown format).
  bool Refused = false;
  // The media-information reader could not be started: Error says so,
  // naming the reader, and every file of the pass meets it alike.
  bool ReaderMissing = false;
  TMyRec Rec;
};

// Probes fn and checks it with `probe`, an encoder of the pass that is never
// started (its tasks are removed again).
TAddResult AcceptFile(const QString& fn, const TAddRequest& request, nv::TFFEncoder& probe);

// The output size estimate: whole seconds of durationUs times the two bit
// rates (bit/s), as "%.2fMB" of 1000 x 1024 bytes.
QString OutputSizeEstimate(int64_t durationUs, int videoBitrate, int audioBitrate);

}  // namespace zentor
