#pragma once
// Editing output profiles without a window: a profile cell taken apart into
// its eight values and eight value lists and put together again, the checks
// of typed values and names, and the user profiles kept in the scrambled
// profile table.
#include <QString>
#include <QStringList>
#include <functional>

#include "converter/core/Profiles.h"

namespace nv {
class IniFile;
}

namespace zentor {

// The eight values of a profile, in the order of the cell.
enum TProfileField {
  pfResolution,
  pfVEncoder,
  pfFrameRate,
  pfVBitRate,
  pfSampleRate,
  pfAEncoder,
  pfChannel,
  pfABitRate,
  kProfileFieldCount
};

// A cell: category "||" key "||" title "||" caption "||" picture "&"
// container "@" values "+" lists. Values are separated by "&", so are the
// lists; the items of a list by "|".
struct TProfileCell {
  QString Category, Key;
  QString Head;  // from the title up to and including the "@"
  QStringList Values;  // kProfileFieldCount fields; missing ones are empty
  QStringList Lists;  // kProfileFieldCount lists as text (the seventh is unused)

  static TProfileCell Parse(const QString& cell);
  QString Title() const { return Head.section("||", 0, 0); }
  QString Value() const;  // the cell without category and key
  QString Compose() const { return Category + "||" + Key + "||" + Value(); }
};

// The items the editor offers for a value: codecs in upper case; an empty
// last item is left out of the video lists and kept in the audio ones.
QStringList ProfileListItems(const TProfileCell& c, TProfileField f);

// Puts edited values into the cell ("" stands for Original, the channel
// field is "0", "1" or "2"; codecs are stored in lower case). A typed
// frame size, frame rate or bitrate that its list lacks is added to the
// list, so it is offered again next time.
void SetEditedValues(TProfileCell& c, const QStringList& values);

// A frame size as typed: width "*" height, both whole numbers from 1 up.
bool IsFrameSizeText(const QString& t);
// The first value that fails its check (kProfileFieldCount when all pass).
// Video values are checked only when the profile has video. An audio
// bitrate must be a number above 0, or 0 where the profile's own list
// offers 0 (lossless formats).
TProfileField CheckProfileValues(const TProfileCell& c, const QStringList& values, bool video);

// A name the table can keep as a key and as a title: not empty, without the
// cell's separators ("|", "&", "@", "+") or what the settings file reads
// differently ("=", "[", "]", ";", quotes, control characters, blanks at
// either end), and not the section's own "ii".
bool IsValidProfileName(const QString& name);

// The profiles of the table as the windows show them (the grid), and the
// table file they are written to. Every change rewrites the whole file
// scrambled for the program; the grid changes only after the file was
// written.
class TProfileStore {
 public:
  TProfileStore(TProfileTable& grid, const QString& tableFile, const QString& userCaption);

  // Where the table is read from while tableFile does not exist yet.
  QString SourceFile;

  int UserCategory() const;  // -1 when there is none
  // Writes the value of grid cell (category, profile) to the table.
  bool WriteValue(int category, int profile, QString* error);

  enum TSaveResult { srAdded, srExists, srOverwritten, srFailed };
  // Makes the user profile `name` from `cell`: its title and key become the
  // name; caption, container and values come from the cell. A name that is
  // there already (in any letter case) answers srExists unless overwrite,
  // which replaces that profile in its own row under its own spelling.
  // *row: the profile's row in the user category.
  TSaveResult SaveAs(const QString& cell, const QString& name, bool overwrite, int* row, QString* error);
  // Renames user profile `row`; false with *error when the name is taken
  // (the unchanged name included) or the file cannot be written.
  bool Rename(int row, const QString& name, QString* error);
  // Deletes user profile `row`; the last one takes the user category along.
  bool Remove(int row, QString* error);

 private:
  bool Change(const std::function<void(nv::IniFile&)>& edit, QString* error);
  int FindUser(const QString& name) const;
  QString UserCell(const QString& from, const QString& name) const;

  TProfileTable& grid_;
  QString file_, user_;
};

}  // namespace zentor
