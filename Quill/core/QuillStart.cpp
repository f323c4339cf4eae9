#include "Quill/core/QuillStart.h"

#include <QFileInfo>

#include "platform/suite/window.h"

namespace quill {

TStartArgs ParseStartArgs(const QStringList& args) {
  TStartArgs a;
  a.HasArg = !args.isEmpty();
  if (a.HasArg) a.FirstArg = args.at(0);
  // A positive decimal number only: "12abc", "-5" or a path give 0.
  a.HubWindow = nv::suite::ParseWindowHandle(a.FirstArg);
  a.ReLoad = args.size() >= 2 && args.at(1) == QLatin1String("/ReLoad");
  return a;
}

TPlacement PlaceOverHub(const QRect& hub, int ownWidth, int ownHeight) {
  TPlacement p;
  const int hubW = hub.isNull() ? 0 : hub.width();
  const int hubH = hub.isNull() ? 0 : hub.height();
  const int hubL = hub.isNull() ? 0 : hub.left();
  const int hubT = hub.isNull() ? 0 : hub.top();
  p.WinLeftSpace = (hubW - ownWidth) / 2;  // C++ division truncates toward zero
  p.WinTopSpace = (hubH - ownHeight) / 2;
  p.Left = std::max(0, hubL + p.WinLeftSpace);
  p.Top = std::max(0, hubT + p.WinTopSpace);
  return p;
}

TRestoreDecision DecideRestore(const TRestoreInput& in) {
  TRestoreDecision d;
  if (!in.LastPadExists && !in.LastImageExists && !in.LastMusicExists) {
    d.Welcome = true;
    if (!in.HasArg) {
      d.Action = TRestoreAction::None;
      d.HasSelectedResolution = false;
    } else {
      d.Action = in.ArgIsFile ? TRestoreAction::OpenArgument : TRestoreAction::IgnoreArgument;
    }
    return d;
  }
  // A document named on the command line is what the user asked for, also
  // after a crash: it is opened, and the automatic files stay until the
  // window closes normally.
  if (in.HasArg && in.ArgIsFile) d.Action = TRestoreAction::OpenArgument;
  else if (in.AutoSaveLoadList)
    d.Action = in.LastPadExists ? TRestoreAction::RestoreLastPad : TRestoreAction::RestoreLists;
  else d.Action = TRestoreAction::DeleteAutoFiles;
  return d;
}

bool CloseQuery(const TCloseState& s, ICloseQuestions& q) {
  if (s.SaveRunning) return false;
  if (s.Converting && q.AskStopConversion() != TAnswer::Yes) return false;
  if (!s.DocumentFileName.isEmpty() && s.ProjectModified) {
    switch (q.AskSaveModified(QFileInfo(s.DocumentFileName).fileName())) {
      case TAnswer::Yes:
        return q.SaveDocument(QFileInfo(s.DocumentFileName).suffix().toLower().contains("padx"));
      case TAnswer::Cancel: return false;
      case TAnswer::No: break;
    }
  } else if (s.DocumentFileName.isEmpty() && s.ListsHaveItems) {
    switch (q.AskSaveLists()) {
      case TAnswer::Yes: return q.SaveDocumentAs();
      case TAnswer::Cancel: return false;
      case TAnswer::No: break;
    }
  }
  return true;
}

}  // namespace quill
