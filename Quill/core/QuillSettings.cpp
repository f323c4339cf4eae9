/*
 * Reads the options file into a TQuillSettings, creating the file first when it is missing. It
 * also writes single options and the remembered answers of the hint and select dialogs straight to
 * the file. When loading fails, the ini is cleared, every value falls back to its default and the
 * error is kept in ReadError. Folder options go through FromStoredPath, with defaults built from
 * the context's home, documents and program folders. The hint and select helpers look for their
 * stored key first, so a remembered answer means the dialog is never shown.
 */
#include "Quill/core/QuillSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Quill/core/Languages.h"
#include "platform/base/format.h"
#include "platform/base/ini.h"
#include "platform/base/paths.h"
#include "platform/base/savefile.h"

namespace quill {

namespace {
// The section name is built once as a QString for every read and write in this file.
const QString kOptions = QString::fromLatin1(kOptionsSection);

// An empty value is returned as it is instead of being converted, so callers can still test it
// with isEmpty.
QString Folder(const nv::IniFile& ini, const char* key, const QString& def) {
  QString v = ini.ReadString(kOptions, QString::fromLatin1(key), def);
  return v.isEmpty() ? v : nv::FromStoredPath(v);
}
}  // namespace

// Returns true when the file already exists. Otherwise it writes a new file holding only an
// [Options] header. The mkpath result is not checked, so a failure shows up through SaveFileWhole.
bool CreateSettingsFileIfMissing(const QString& path, QString* error) {
  if (path.isEmpty()) {
    if (error) *error = lang::Messages_NoSettingsFolder;
    return false;
  }
  if (QFileInfo::exists(path)) return true;
  QDir().mkpath(QFileInfo(path).absolutePath());
  // FF FE is the UTF-16 little-endian byte order mark, followed by the header's UTF-16 code units
  // appended as raw bytes, two per character.
  QByteArray bytes("\xFF\xFE", 2);
  const QString text = QStringLiteral("[Options]\r\n");
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return nv::SaveFileWhole(path, bytes, error);
}

QString CheckLyricFont(const QString& name, const QStringList& installedFonts) {
  // An empty name would match any list; it names no font.
  const bool found = !name.isEmpty() && installedFonts.join(QLatin1Char('\n')).contains(name);
  return found ? name : QStringLiteral("宋体");
}

TQuillSettings ReadQuillSettings(const QString& path, const TSettingsContext& ctx) {
  TQuillSettings s;
  QString createError;
  // The creation error is used only when the load fails and reports no error of its own.
  CreateSettingsFileIfMissing(path, &createError);
  nv::IniFile ini;
  if (!ini.LoadSettings(path)) {
    s.ReadError = ini.LastError().isEmpty() ? createError : ini.LastError();
    ini.Clear();
  }

  // The stored values are in seconds and are turned into microseconds: a stored 3 gives 3000000.
  s.PictureDelayTime = ini.ReadFloat(kOptions, "PictureDelay", 3) * 1000000.0;
  s.TransitionDelayTime = ini.ReadFloat(kOptions, "TransitionDelay", 1) * 1000000.0;

  s.MyDOC = nv::IncludeTrailingPathDelimiter(ctx.DocumentsFolder + "/Norvane/Quillet/" + ctx.OutputWord);
  QDir().mkpath(s.MyDOC);
  QString opp = Folder(ini, "OPP", s.MyDOC);
  // A stored output folder is used only when it exists as a directory; otherwise the documents
  // folder is used.
  s.OutputPath = (!opp.isEmpty() && QFileInfo(opp).isDir()) ? opp : s.MyDOC;

  s.ProfileIndex = ini.ReadInteger(kOptions, "ProfileIndex", 0);
  s.Template = ini.ReadInteger(kOptions, "Template", 0);

  // Profile overrides stored by an older version are dropped once.
  s.ProfileVersion = ini.ReadInteger(kOptions, "ProfileVersion", 0);
  // The migration runs through a second IniFile and sets ProfileVersion to 100, so it happens at
  // most once. s.ProfileVersion keeps the value read before the migration, and a failed read skips
  // the migration.
  if (s.ProfileVersion <= 99 && s.ReadError.isEmpty()) {
    nv::IniFile w;
    if (w.Load(path)) {
      w.EraseSection("Profile");
      w.WriteInteger(kOptions, "ProfileVersion", 100);
      if (!w.Save()) s.SaveError = w.LastError();
    }
  }

  s.CustomWidth = ini.ReadInteger(kOptions, "CustomWidth", 1280);
  s.CustomHeight = ini.ReadInteger(kOptions, "CustomHeight", 852);
  // A stored value outside the list does nothing: never a power action.
  s.AfterDoneIndex = ini.ReadInteger(kOptions, "AfterDone", 1);
  // For example, a stored 7 becomes 0, while a missing key gives 1.
  if (s.AfterDoneIndex < 0 || s.AfterDoneIndex > 5) s.AfterDoneIndex = 0;
  s.PicFirstIndex = ini.ReadInteger(kOptions, "PicFirst", 0);
  s.MusicFirstIndex = ini.ReadInteger(kOptions, "MusicFirst", 1);

  const QString home = nv::IncludeTrailingPathDelimiter(ctx.HomeFolder);
  const QString music = ctx.ProgramFolder + "Music";
  const QString pictures = ctx.ProgramFolder + "pictures";
  s.IOD = Folder(ini, "IOD", home);
  s.AOD = Folder(ini, "AOD", music);
  s.LOD = Folder(ini, "LOD", music);
  s.DOD = Folder(ini, "DOD", home);
  s.HOD = Folder(ini, "HOD", pictures);
  s.TOD = Folder(ini, "TOD", pictures);
  s.BOD = Folder(ini, "BOD", pictures);
  s.ODD = Folder(ini, "ODD", home);
  s.SDD = Folder(ini, "SDD", home);

  s.AutoSaveLoadList = ini.ReadBool(kOptions, "AutoSaveLoadList", true);
  s.LRCBig2GB = ini.ReadBool(kOptions, "LRCBig2GB", false);
  s.NonNormalExit = ini.ReadString(kOptions, "NonNormalExit", "0") == QLatin1String("1");
  s.LastFileName = ini.ReadString(kOptions, "LastFileName");
  s.TensileID = ini.ReadInteger(kOptions, "TensileID", 0);
  // Only a TensileID of exactly 100 turns on enlarging small pictures.
  s.EnlargeSmallPictures = s.TensileID == 100;
  s.AutoAddLRC = ini.ReadBool(kOptions, "AutoAddLRC", true);

  TLrcStyleSetting& l = s.LrcStyle;
  const QString lrc = QStringLiteral("LRC");
  // Each default is the field's own starting value. The font name is checked against the installed
  // fonts and falls back when it is not found.
  l.Name = CheckLyricFont(ini.ReadString(lrc, "Name", l.Name), ctx.InstalledFonts);
  l.Size = ini.ReadInteger(lrc, "Size", l.Size);
  l.Style = ini.ReadInteger(lrc, "Style", l.Style);
  l.Position = ini.ReadInteger(lrc, "Position", l.Position);
  l.Shadow = ini.ReadInteger(lrc, "Shadow", l.Shadow);
  l.ShadowMode = ini.ReadInteger(lrc, "ShadowMode", l.ShadowMode);
  l.fColor = ini.ReadInteger(lrc, "fColor", l.fColor);
  l.tColor = ini.ReadInteger(lrc, "tColor", l.tColor);
  l.Direction = ini.ReadInteger(lrc, "Direction", l.Direction);
  l.AlphaValue = ini.ReadInteger(lrc, "AlphaValue", l.AlphaValue);
  l.ShadowColor = ini.ReadInteger(lrc, "ShadowColor", l.ShadowColor);
  l.FadeIn = ini.ReadInteger(lrc, "FadeIn", l.FadeIn);

  TKscStyleSetting& k = s.KscStyle;
  const QString ksc = QStringLiteral("KSC");
  k.Name = CheckLyricFont(ini.ReadString(ksc, "Name", k.Name), ctx.InstalledFonts);
  struct IntKey {
    const char* key;
    int* value;
  };
  const IntKey kscKeys[] = {
      {"fColor", &k.fColor},
      {"tColor", &k.tColor},
      {"ShadowColor", &k.ShadowColor},
      {"AfterfColor", &k.AfterfColor},
      {"AftertColor", &k.AftertColor},
      {"AfterShadowColor", &k.AfterShadowColor},
      {"DblfColor", &k.DblfColor},
      {"DbltColor", &k.DbltColor},
      {"DblShadowColor", &k.DblShadowColor},
      {"DblManAfterfColor", &k.DblManAfterfColor},
      {"DblManAftertColor", &k.DblManAftertColor},
      {"DblManAfterShadowColor", &k.DblManAfterShadowColor},
      {"DblWomenAfterfColor", &k.DblWomenAfterfColor},
      {"DblWomenAftertColor", &k.DblWomenAftertColor},
      {"DblWomenAfterShadowColor", &k.DblWomenAfterShadowColor},
      {"DblAllAfterfColor", &k.DblAllAfterfColor},
      {"DblAllAftertColor", &k.DblAllAftertColor},
      {"DblAllAfterShadowColor", &k.DblAllAfterShadowColor},
      {"Size", &k.Size},
      {"Style", &k.Style},
      {"Shadow", &k.Shadow},
      {"ShadowMode", &k.ShadowMode},
      {"Direction", &k.Direction},
      {"AlphaValue", &k.AlphaValue},
  };
  // Each key reads into its field, using the field's current value as the default.
  for (const IntKey& e : kscKeys) *e.value = ini.ReadInteger(ksc, e.key, *e.value);
  k.PYName = ini.ReadString(ksc, "PYName", k.PYName);
  k.PYStyle = ini.ReadInteger(ksc, "PYStyle", k.PYStyle);
  k.PYSize = ini.ReadInteger(ksc, "PYSize", k.PYSize);

  // Set to false whatever the file holds.
  s.AutoUpdateChecked = false;
  return s;
}

// Writes one key of the Options section straight to the file.
bool SaveOption(const QString& path, const QString& key, const QString& value, QString* error) {
  return nv::IniFileDirect::WriteStringNow(path, kOptions, key, value, error);
}

void ShowHintDialog(const QString& path, IQuillDialogs& dialogs, const QString& title, const QString& texts,
                    const QString& section, const QString& key, QString* saveError) {
  nv::IniFileDirect ini(path);
  // Once the key exists, whatever its value, the hint is never shown again. The key is written
  // only when ShowHint returns true.
  if (ini.ValueExists(section, key)) return;
  if (dialogs.ShowHint(title, texts) && !ini.WriteString(section, key, QStringLiteral("1")) && saveError)
    *saveError = ini.LastError();
}

int ShowSelectDialog(const QString& path, IQuillDialogs& dialogs, const TSelectRequest& request,
                     const QString& section, const QString& key, QString* saveError) {
  // Any count other than 3 is treated as 2.
  const int itemCount = request.ItemCount == 3 ? 3 : 2;
  nv::IniFileDirect ini(path);
  if (ini.ValueExists(section, key)) {
    const int stored = ini.ReadInteger(section, key, request.Default);
    // Remembered answers are stored as 100 plus the answer and capped at the last item: 102 with
    // two items gives 1. A stored value below 100 is ignored, and the dialog is shown.
    if (stored >= 100) return std::min(stored - 100, itemCount - 1);
  }
  TSelectRequest r = request;
  r.ItemCount = itemCount;
  // An out-of-range default becomes 0.
  if (r.Default < 0 || r.Default >= itemCount) r.Default = 0;
  const TSelectAnswer a = dialogs.ShowSelect(r);
  // An answer outside the item range becomes -1 and is never saved, even when NoAskAgain is set.
  const int answer = (a.Answer >= 0 && a.Answer < itemCount) ? a.Answer : -1;
  if (a.NoAskAgain && answer >= 0 && !ini.WriteInteger(section, key, 100 + answer) && saveError)
    *saveError = ini.LastError();
  return answer;
}

}  // namespace quill
