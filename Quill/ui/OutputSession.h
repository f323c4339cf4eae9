#pragma once
// What the output dialogs read and change of the main window: its state,
// settings and working table, its profile list, and the few things only
// the window can do. Everything here is touched on the GUI thread only.
#include <QString>
#include <functional>

#include "Quill/core/MyRec.h"
#include "Quill/core/QuillSettings.h"
#include "Quill/core/QuillState.h"
#include "Quill/ui/QuillPrompts.h"

class QComboBox;

namespace quill {

struct TAlbumSettings;

struct TOutputSession {
  TOutputSession(TQuillState& state, TQuillSettings& settings, TPicPram& pram)
      : State(state), Settings(settings), PicPram(pram) {}

  TQuillState& State;  // Profile, ProfileCount, OutputFileName, ProjectModified, NoModalWindow
  TQuillSettings& Settings;  // ProfileIndex, CustomWidth/Height, OutputPath, MyDOC, the length policies
  TPicPram& PicPram;  // columns 10 (current) and 11 (the table's value) of the profiles
  QComboBox* MainProfiles = nullptr;  // the main window's profile list
  bool* hasSelectedResolution = nullptr;
  IQuillPrompts* Prompts = nullptr;
  const TAlbumSettings* Album = nullptr;  // the album extras the check boxes show
  int MusicCount = 0;

  // Writes a key of section "options"; a failed write is the window's to report.
  std::function<void(const QString& key, const QString& value)> SaveOption;
  // Tells the user once that the settings file could not be written.
  std::function<void(const QString& error)> SettingsNotSaved;
  // GetOutputFrameWidth of State.Profile into the two output size texts.
  std::function<void()> UpdateOutputSize;
  // The parameter dialog was confirmed: the format and size labels show
  // the profile title and this size text.
  std::function<void(const QString& title, const QString& sizeText)> ShowFormatLabels;
  // Opens the album extras dialog on a page (0 header .. 4 watermark, -1 as it was).
  std::function<void(int page)> ShowAlbumExtras;
};

}  // namespace quill
