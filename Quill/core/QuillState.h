#pragma once
// The state of a Quillet session that used to live in globals of the main
// window's unit: set up at start, read and changed by the window, the hub
// link, the dialogs and the units still to come. One object, owned by the
// main window and passed by reference to whoever needs it. GUI thread only:
// a worker gets copies of what it needs before it starts.
#include <QString>
#include <cstdint>

namespace quill {

inline constexpr const char* kApplicationTitle = "Quillet";
inline constexpr const char* kServiceHost = "https://service.norvane.example";
inline constexpr const char* kFallbackServiceHost = "https://service2.norvane.example";
// The social network whose one-click share page the share dialog opens.
inline constexpr const char* kSocialShareHost = "https://share.social.example";

class TQuillState {
 public:
  // Set up at start.
  int64_t HubWindow = 0;  // the hub's handle from the command line, 0 without one
  QString ProgramFolder;  // read-only resources, with a trailing "/"
  QString DataFolder;  // writable: Temp/, automatic lists; trailing "/"
  QString SettingsFileName;  // in the settings folder; empty when settings are not kept
  QString WorkBaseFolder;  // private work folder, with a trailing "/"
  QString OSVersion;
  // True while none of the blocking windows (editors, lyrics, output choice,
  // progress) is open.
  bool NoModalWindow = true;

  // Document state.
  QString DocumentFileName;
  QString PendingDocumentName;
  bool ProjectModified = false;  // every change of a list or a slide sets it
  bool OpenedFromInstance = false;
  bool SaveSucceeded = true;

  // Output profile (Quill/profiles): the current profile string (PicPram
  // column 10 of the chosen row), the number of rows the table gave, and the
  // output size and file name the making run reads.
  QString Profile;
  int ProfileCount = 0;
  QString OutputWidthText;  // width as decimal text
  QString OutputResolution;  // width "*" height
  QString OutputFileName;  // the name the output choice dialog settled on
};

}  // namespace quill
