#pragma once
// The decisions of Quillet's start and close that do not need a window:
// the command line, the placement over the hub, what the first activation
// restores, and the order of the closing questions.
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace quill {

// argv without the program name.
struct TStartArgs {
  QString FirstArg;  // hub handle or document path ("" when missing)
  bool HasArg = false;  // at least one argument
  int64_t HubWindow = 0;  // the first argument as a window handle, else 0
  bool ReLoad = false;  // the second argument is exactly "/ReLoad"
};
TStartArgs ParseStartArgs(const QStringList& args);

// Centring on the hub: half the size differences, truncated toward zero.
struct TPlacement {
  int WinLeftSpace = 0, WinTopSpace = 0;
  int Left = 0, Top = 0;  // never negative
};
// hub: the hub window's screen rectangle (a null rectangle when unknown).
TPlacement PlaceOverHub(const QRect& hub, int ownWidth, int ownHeight);
// Where the hub goes when this window closes at (left, top).
inline QPoint HubPositionOnClose(int left, int top, const TPlacement& p) {
  return QPoint(left - p.WinLeftSpace, top - p.WinTopSpace);
}

// What the first activation does with the automatic files and the argument.
enum class TRestoreAction {
  None,  // nothing to restore, no argument: no output size chosen yet
  OpenArgument,  // open the document named by the first argument
  IgnoreArgument,  // an argument that names no file (a hub handle, say)
  RestoreLastPad,  // open "Temp/Last.pad", named after the stored LastFileName
  RestoreLists,  // read "lastimage.lif" and "lastMusic.lif"
  DeleteAutoFiles,  // restoring is off: delete the automatic files
};
struct TRestoreInput {
  bool LastPadExists = false, LastImageExists = false, LastMusicExists = false;
  bool AutoSaveLoadList = true;
  bool HasArg = false;
  bool ArgIsFile = false;
};
struct TRestoreDecision {
  TRestoreAction Action = TRestoreAction::None;
  bool HasSelectedResolution = true;
  bool Welcome = false;  // start the welcome timer
};
TRestoreDecision DecideRestore(const TRestoreInput& in);

// The closing questions, in order. Each step says whether the close may go on.
enum class TAnswer { Yes, No, Cancel };
struct TCloseState {
  bool SaveRunning = false;
  bool Converting = false;
  QString DocumentFileName;
  bool ProjectModified = false;
  bool ListsHaveItems = false;
};
class ICloseQuestions {
 public:
  virtual ~ICloseQuestions() = default;
  virtual TAnswer AskStopConversion() = 0;  // Yes / No
  virtual TAnswer AskSaveModified(const QString& documentName) = 0;  // Yes / No / Cancel
  virtual TAnswer AskSaveLists() = 0;  // Yes / No / Cancel
  // Saves the open document without a dialog (complete document when
  // `complete`); true when it was saved.
  virtual bool SaveDocument(bool complete) = 0;
  // Saves a settings document through its save dialog; true when saved.
  virtual bool SaveDocumentAs() = 0;
};
// True when the window may close.
bool CloseQuery(const TCloseState& state, ICloseQuestions& q);

}  // namespace quill
