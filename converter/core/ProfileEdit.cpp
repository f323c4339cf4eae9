/*
 * Takes a profile cell apart into a head, eight values and eight '|'-separated lists and puts it
 * back together, checks typed values and profile names, and keeps the user profiles in the table
 * file. TProfileStore edits through Change, which loads the whole settings file, applies one edit
 * and writes the file back. Only after that write succeeds does each public method update the grid
 * it shares with the windows. User profiles live in the category whose caption is user_, and every
 * section starts with an "ii" key that the loader does not read as a profile.
 */
#include "converter/core/ProfileEdit.h"

#include <QFileInfo>

#include "platform/base/ini.h"
#include "platform/base/savefile.h"
#include "resources/profiletable/scramble.h"

namespace zentor {

namespace {

// Pads the split to at least n fields, so callers may index Values and Lists up to
// kProfileFieldCount - 1; extra fields are kept.
QStringList Fields(const QString& text, int n) {
  QStringList f = text.split('&');
  while (f.size() < n) f << QString();
  return f;
}

// Surrounding blanks are allowed; an empty text, or infinity or NaN, fails.
bool IsNumber(const QString& t, double* v) {
  bool ok = false;
  *v = t.trimmed().toDouble(&ok);
  return ok && std::isfinite(*v) && !t.trimmed().isEmpty();
}

// There is no trimming, and the first character must be a digit, so "+640", "-1" and " 640" all
// fail.
bool IsWhole(const QString& t, long long* v) {
  bool ok = false;
  *v = t.toLongLong(&ok);
  return ok && !t.isEmpty() && t.front().isDigit();
}

// Adds item to the end of list text unless it is one of its items.
void AddItem(QString& list, const QString& item) {
  // Wrapping both sides in "|" matches whole items only: "25" is found in "24|25|30" but not in
  // "250".
  if (item.isEmpty() || ("|" + list + "|").contains("|" + item + "|")) return;
  list += list.isEmpty() ? item : "|" + item;
}

}  // namespace

// Example: "Cat||K||T||Cap||3&mp4@640*480&h264&...+a|b&..." gives Category "Cat", Key "K", Head
// "T||Cap||3&mp4@", Values from "640*480&h264&..." and Lists from "a|b&...". Without an "@", Head
// gains one and all values are empty; without a "+", all lists are empty.
TProfileCell TProfileCell::Parse(const QString& cell) {
  TProfileCell c;
  c.Category = cell.section("||", 0, 0);
  c.Key = cell.section("||", 1, 1);
  const QString value = cell.section("||", 2);
  const int plus = value.indexOf('+');
  const QString main = plus < 0 ? value : value.left(plus);
  const int at = main.indexOf('@');
  c.Head = at < 0 ? main + "@" : main.left(at + 1);
  c.Values = Fields(at < 0 ? QString() : main.mid(at + 1), kProfileFieldCount);
  c.Lists = Fields(plus < 0 ? QString() : value.mid(plus + 1), kProfileFieldCount);
  return c;
}

// The "+" and the padded lists are always written, so a cell parsed without a "+" comes back with
// "+" and seven "&".
QString TProfileCell::Value() const { return Head + Values.join('&') + "+" + Lists.join('&'); }

QStringList ProfileListItems(const TProfileCell& c, TProfileField f) {
  if (f == pfChannel) return {};
  QStringList items = c.Lists[f].split('|');
  // The first four fields (resolution, video encoder, frame rate, video bitrate) count as video.
  // An empty list text splits to one empty item, so a video list becomes empty while an audio list
  // keeps "".
  const bool video = f <= pfVBitRate;
  if (video && items.last().isEmpty()) items.removeLast();
  if (f == pfVEncoder || f == pfAEncoder)
    for (QString& i : items) i = i.toUpper();
  return items;
}

void SetEditedValues(TProfileCell& c, const QStringList& values) {
  // Missing values leave the cell's later fields as they were; values beyond the eight are
  // ignored.
  for (int f = 0; f < kProfileFieldCount && f < values.size(); ++f) {
    const QString v = values[f].trimmed();
    switch (f) {
      case pfResolution:
        // The frame size is added only when its text occurs nowhere in all the lists joined, so it
        // is not added when any list already contains it as part of a longer item.
        if (!v.isEmpty() && !c.Lists.join('&').contains(v)) AddItem(c.Lists[pfResolution], v);
        c.Values[f] = v;
        break;
      case pfVEncoder:
      case pfAEncoder: c.Values[f] = v.toLower(); break;
      case pfFrameRate:
      case pfVBitRate:
      case pfABitRate:
        AddItem(c.Lists[f], v);
        c.Values[f] = v;
        break;
      default: c.Values[f] = v;
    }
  }
}

// Exactly one "*", not at the start: "1920*1080" passes, "0*480", "16385*10" and "640**480" fail.
bool IsFrameSizeText(const QString& t) {
  const int star = t.indexOf('*');
  if (star <= 0 || star != t.lastIndexOf('*')) return false;
  long long w = 0, h = 0;
  return IsWhole(t.left(star), &w) && IsWhole(t.mid(star + 1), &h) && w >= 1 && h >= 1 && w <= 16384 &&
         h <= 16384;
}

// Checks run in field order and the first failure is returned. An empty resolution or frame rate
// passes, meaning Original, but the video bitrate must be a whole number above 0.
TProfileField CheckProfileValues(const TProfileCell& c, const QStringList& values, bool video) {
  const auto v = [&](TProfileField f) { return f < values.size() ? values[f].trimmed() : QString(); };
  double d = 0;
  long long n = 0;
  if (video) {
    if (!v(pfResolution).isEmpty() && !IsFrameSizeText(v(pfResolution))) return pfResolution;
    if (!v(pfFrameRate).isEmpty() && !(IsNumber(v(pfFrameRate), &d) && d > 0)) return pfFrameRate;
    if (!(IsWhole(v(pfVBitRate), &n) && n > 0)) return pfVBitRate;
  }
  const QString a = v(pfABitRate);
  if (!IsNumber(a, &d) || d < 0) return pfABitRate;
  // A zero bitrate must match a list item as text: with "0" in the list, "0" passes but "0.0"
  // fails.
  if (d == 0 && !ProfileListItems(c, pfABitRate).contains(a)) return pfABitRate;
  return kProfileFieldCount;
}

bool IsValidProfileName(const QString& name) {
  // "ii" is refused in any letter case, as a key of that name would clash with the section's first
  // key.
  if (name.isEmpty() || name != name.trimmed() || name.compare("ii", Qt::CaseInsensitive) == 0) return false;
  for (const QChar ch : name)
    if (ch.category() == QChar::Other_Control || QStringLiteral("|&@+=[];\"'").contains(ch)) return false;
  return true;
}

TProfileStore::TProfileStore(TProfileTable& grid, const QString& tableFile, const QString& userCaption)
    : grid_(grid), file_(tableFile), user_(userCaption) {}

int TProfileStore::UserCategory() const {
  for (int i = 0; i < grid_.Categories.size(); ++i)
    if (grid_.Categories[i].Caption == user_) return i;
  return -1;
}

// The search ignores letter case, so "Mine" finds a stored "MINE".
int TProfileStore::FindUser(const QString& name) const {
  const int u = UserCategory();
  if (u < 0) return -1;
  const auto& p = grid_.Categories[u].Profiles;
  for (int r = 0; r < p.size(); ++r)
    if (p[r].Key.compare(name, Qt::CaseInsensitive) == 0) return r;
  return -1;
}

// Example: from "Cat||K||T||Cap||3&mp4@..." with name "N" gives user_ + "||N||N||Cap||3&mp4@...".
QString TProfileStore::UserCell(const QString& from, const QString& name) const {
  // Category, key and title give way to the name; the rest stays.
  QString rest = from.section("||", 3);
  return user_ + "||" + name + "||" + name + "||" + rest;
}

// While file_ does not exist, the table is read from SourceFile. An empty SourceFile starts from
// an empty settings file, and a failed load stops before edit runs, so nothing is written.
bool TProfileStore::Change(const std::function<void(nv::IniFile&)>& edit, QString* error) {
  nv::IniFile ini;
  const QString from = QFileInfo::exists(file_) ? file_ : SourceFile;
  if (!from.isEmpty() && !ini.Load(from)) {
    if (error) *error = ini.LastError();
    return false;
  }
  edit(ini);
  QString err;
  if (!nv::SaveFileWhole(file_, ini.ToBytes(), &err)) {
    if (error) *error = QStringLiteral("The profile table \"%1\" cannot be written: %2").arg(file_, err);
    return false;
  }
  return true;
}

bool TProfileStore::WriteValue(int category, int profile, QString* error) {
  const QString cell = grid_.Cell(category, profile);
  // Out-of-range indexes give an empty cell and false without setting *error.
  if (cell.isEmpty()) return false;
  const TProfileCell c = TProfileCell::Parse(cell);
  return Change(
      [&](nv::IniFile& ini) {
        // The "ii" key is written first so that the profile does not become the section's first
        // key, which the loader skips.
        if (!ini.SectionExists(c.Category)) ini.WriteInteger(c.Category, "ii", 0);
        ini.WriteString(c.Category, c.Key, nv::EncodeProfileTable(c.Value(), grid_.Key));
      },
      error);
}

TProfileStore::TSaveResult TProfileStore::SaveAs(const QString& cell, const QString& name, bool overwrite,
                                                 int* row, QString* error) {
  // Both searches run before the grid changes; u is -1 only when no user category exists, and then
  // existing is -1 too.
  const int existing = FindUser(name);
  const int u = UserCategory();
  if (existing >= 0 && !overwrite) {
    if (row) *row = existing;
    return srExists;
  }
  // An overwrite keeps the stored spelling, so the key and the title stay one.
  const QString key = existing >= 0 ? grid_.Categories[u].Profiles[existing].Key : name;
  const QString newCell = UserCell(cell, key);
  const QString value = newCell.section("||", 2);
  const bool written = Change(
      [&](nv::IniFile& ini) {
        // The first user profile is the row after the section's "ii".
        if (!ini.SectionExists(user_)) ini.WriteInteger(user_, "ii", 0);
        ini.WriteString(user_, key, nv::EncodeProfileTable(value, grid_.Key));
      },
      error);
  if (!written) return srFailed;
  TProfileItem item;
  item.Key = key;
  item.Cell = newCell;
  // value is "N||Cap||3&mp4@...": its third "||" field starts with the picture index, 3 here.
  item.ImageIndex = value.section("||", 2, 2).section('&', 0, 0).toInt();
  if (existing >= 0) {
    grid_.Categories[u].Profiles[existing] = item;
    if (row) *row = existing;
    return srOverwritten;
  }
  // The category is added to the grid only now that the file holds it.
  if (u < 0) {
    TProfileCategory c;
    c.Caption = user_;
    grid_.Categories << c;
  }
  TProfileCategory& c =
      grid_.Categories.last().Caption == user_ ? grid_.Categories.last() : grid_.Categories[UserCategory()];
  c.Profiles << item;
  // KeyCount counts the "ii" key as well as the profiles.
  c.KeyCount = int(c.Profiles.size()) + 1;
  if (row) *row = int(c.Profiles.size()) - 1;
  return srAdded;
}

bool TProfileStore::Rename(int row, const QString& name, QString* error) {
  const int u = UserCategory();
  if (u < 0 || row < 0 || row >= grid_.Categories[u].Profiles.size()) return false;
  // Because the search ignores case, renaming "a" to "A", or to its own name, fails with an empty
  // *error.
  if (FindUser(name) >= 0) {
    if (error) *error = QString();
    return false;
  }
  TProfileItem& p = grid_.Categories[u].Profiles[row];
  const QString newCell = UserCell(p.Cell, name);
  // The renamed profile keeps its row: every key after it is written again.
  QList<TProfileItem> items = grid_.Categories[u].Profiles;
  items[row].Key = name;
  items[row].Cell = newCell;
  const bool written = Change(
      [&](nv::IniFile& ini) {
        // The old keys are deleted before any new one is written, so a new name that equals a
        // later row's old key is not deleted by mistake.
        for (int r = row; r < items.size(); ++r) ini.DeleteKey(user_, grid_.Categories[u].Profiles[r].Key);
        for (int r = row; r < items.size(); ++r)
          ini.WriteString(user_, items[r].Key,
                          nv::EncodeProfileTable(items[r].Cell.section("||", 2), grid_.Key));
      },
      error);
  if (!written) return false;
  // p still refers to the grid row, which changes only after the write succeeded.
  p = items[row];
  return true;
}

bool TProfileStore::Remove(int row, QString* error) {
  const int u = UserCategory();
  if (u < 0 || row < 0 || row >= grid_.Categories[u].Profiles.size()) return false;
  const QString key = grid_.Categories[u].Profiles[row].Key;
  const auto remove = [&](nv::IniFile& ini) {
    ini.DeleteKey(user_, key);
    // A category without profiles reads as a table that lost them.
    if (ini.Keys(user_).size() < 2) ini.EraseSection(user_);
  };
  if (!Change(remove, error)) return false;
  // The grid mirrors the file: a user category left without profiles is removed, as its section
  // was erased.
  TProfileCategory& c = grid_.Categories[u];
  c.Profiles.removeAt(row);
  c.KeyCount = int(c.Profiles.size()) + 1;
  if (c.Profiles.isEmpty()) grid_.Categories.removeAt(u);
  return true;
}

}  // namespace zentor
