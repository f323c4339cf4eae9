#pragma once
// Quillet's settings file "Settings.nvs": every key with its default, the
// start-up read, the single-key writer and the remembered answers.
#include <QString>
#include <QStringList>

namespace quill {

inline constexpr const char* kSettingsFileName = "Settings.nvs";
inline constexpr const char* kOptionsSection = "options";

// One-line lyric style (section "LRC").
struct TLrcStyleSetting {
  QString Name = QStringLiteral("黑体");
  int Size = 40, Style = 1, Position = 0, Shadow = 3, ShadowMode = 0;
  int fColor = 255, tColor = 128, Direction = 0, AlphaValue = 100;
  int ShadowColor = 16777215, FadeIn = 1;
};

// Two-line karaoke style (section "KSC").
struct TKscStyleSetting {
  QString Name = QStringLiteral("黑体");
  int fColor = 16777215, tColor = 16777215, ShadowColor = 0;
  int AfterfColor = 255, AftertColor = 128, AfterShadowColor = 16777215;
  int DblfColor = 16777215, DbltColor = 16777215, DblShadowColor = 0;
  int DblManAfterfColor = 16737843, DblManAftertColor = 8388608, DblManAfterShadowColor = 16777215;
  int DblWomenAfterfColor = 8388736, DblWomenAftertColor = 16711935, DblWomenAfterShadowColor = 16777215;
  int DblAllAfterfColor = 65280, DblAllAftertColor = 32768, DblAllAfterShadowColor = 16777215;
  int Size = 40, Style = 1, Shadow = 3, ShadowMode = 0, Direction = 0, AlphaValue = 100;
  QString PYName = QStringLiteral("黑体");
  int PYStyle = 1, PYSize = 14;
};

// Where the defaults come from.
struct TSettingsContext {
  QString ProgramFolder;  // with a trailing "/"
  QString DocumentsFolder;  // the user's documents folder, no trailing "/"
  QString HomeFolder;  // stands in for the "C:\" defaults
  QString OutputWord;  // [Main] Output
  QStringList InstalledFonts;
};

// Everything Init reads.
struct TQuillSettings {
  double PictureDelayTime = 3000000;  // microseconds
  double TransitionDelayTime = 1000000;  // microseconds
  QString MyDOC;  // with a trailing "/"
  QString OutputPath;  // the output folder shown
  int ProfileIndex = 0;
  int Template = 0;
  int ProfileVersion = 0;
  int CustomWidth = 1280, CustomHeight = 852;
  int AfterDoneIndex = 1, PicFirstIndex = 0, MusicFirstIndex = 1;
  QString IOD, AOD, LOD, DOD, HOD, TOD, BOD, ODD, SDD;
  bool AutoSaveLoadList = true;
  bool LRCBig2GB = false;
  bool NonNormalExit = false;
  QString LastFileName;
  int TensileID = 0;
  bool EnlargeSmallPictures = false;
  bool AutoAddLRC = true;
  bool AutoUpdateChecked = false;
  TLrcStyleSetting LrcStyle;
  TKscStyleSetting KscStyle;
  // Set when the file exists but could not be read: the values are defaults.
  QString ReadError;
  // Set when the start-up read had to write the file and could not.
  QString SaveError;
};

// Creates the file as UTF-16 LE text with a byte-order mark holding
// "[Options]" when it does not exist, so later writes stay UTF-16.
bool CreateSettingsFileIfMissing(const QString& path, QString* error = nullptr);

// The start-up read. Creates MyDOC when missing; applies the ProfileVersion
// rule (an old version drops the stored profile overrides and writes 100).
TQuillSettings ReadQuillSettings(const QString& path, const TSettingsContext& ctx);

// "黑体" (or any name) when it occurs in the newline-joined font list, else "宋体".
QString CheckLyricFont(const QString& name, const QStringList& installedFonts);

// Writes one key of section "options"; false with *error when the file
// could not be written.
bool SaveOption(const QString& path, const QString& key, const QString& value, QString* error = nullptr);

// The choice dialog's request and answer.
struct TSelectRequest {
  QString Caption, DesTexts, Item1, Item2, Item3;
  int Default = 0;
  int ItemCount = 2;
};
struct TSelectAnswer {
  int Answer = -1;  // chosen item after OK, -1 after Cancel or close
  bool NoAskAgain = false;
};

// The two question windows, behind an interface so they can be replaced.
class IQuillDialogs {
 public:
  virtual ~IQuillDialogs() = default;
  // Shows the hint; true when the user ticked "do not show again".
  virtual bool ShowHint(const QString& title, const QString& texts) = 0;
  virtual TSelectAnswer ShowSelect(const TSelectRequest& request) = 0;
  // The document file dialogs: the chosen path, or empty when cancelled.
  // filter is in Qt's form; folder and name are where the dialog starts.
  virtual QString GetSaveDocumentName(const QString& folder, const QString& name, const QString& filter) {
    (void)folder, (void)name, (void)filter;
    return {};
  }
  virtual QString GetOpenDocumentName(const QString& folder, const QString& filter) {
    (void)folder, (void)filter;
    return {};
  }
  // The template dialog: the template confirmed, -1 when cancelled.
  virtual int ChooseTemplate(int current, const QString& programFolder) {
    (void)current, (void)programFolder;
    return -1;
  }
};

// Shows the hint unless Section/Key holds a value; stores "1" when the user
// asked not to see it again (*saveError is set when that could not be stored).
void ShowHintDialog(const QString& path, IQuillDialogs& dialogs, const QString& title, const QString& texts,
                    const QString& section, const QString& key, QString* saveError = nullptr);

// A remembered answer (100 + index) is returned without asking, clamped to
// the items offered; otherwise asks and remembers the answer when told to
// (*saveError is set when that could not be stored).
int ShowSelectDialog(const QString& path, IQuillDialogs& dialogs, const TSelectRequest& request,
                     const QString& section, const QString& key, QString* saveError = nullptr);

}  // namespace quill
