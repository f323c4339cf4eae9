#pragma once
// Zentor's process-wide start-up values that need no window: the options
// file "Options.nvs" with every key and default, the work folder, the
// encoder log and its scrambled export, the enable rules of the commands and
// the texts of the error handler.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace zentor {

inline constexpr const char* kProgramName = "Zentor";
inline constexpr const char* kOptionsFileName = "Options.nvs";
inline constexpr const char* kOptionsSection = "Options";
inline constexpr int kProgramVersion = 20150509;
inline const QString kApplicationTitle = QStringLiteral("Halvik(Cobalt)");

// Where the defaults of [Options] come from.
struct TOptionsContext {
  int CPUThreadsCount = 1;
  QString DocumentsFolder;  // no trailing "/"
  QString HomeFolder;  // stands in for the "C:\" defaults
  QString OutPutDir = QStringLiteral("OutPut");  // [Main] OutPutDir
  QString SnapshotDir = QStringLiteral("Snapshot");  // [Main] SnapshotDir
};

// Every key of [Options].
struct TZentorOptions {
  int ThreadCount = 1;  // clamped to 1-20
  int ThreadPriority = 3;
  bool ShowRTPreview = true;
  int AfterDone = 1;  // 0-5
  int ImageFormats = 0;  // 0-5
  bool SAW7 = false;
  bool AutoOpt = false;
  bool AutoLoadSubtitle = true;
  bool MTE = true;
  QString VideoOPP;  // output folder, with a trailing "/"
  QString ImgOPP;  // snapshot folder, with a trailing "/"
  int profile1 = 0, profile2 = 0;
  QString LastOpenPath, LastOpenDir;
  int OpenDialogWidth = 0, OpenDialogHeight = 0;
  int OpenDialogListViewStyle = 3, OpenDialogFilterIndex = 2;
  int SubTitleFontSize = 26;
  uint8_t SubtitleEncoding = 100;
  int SubTitleMarginV = 20;
  int SubTitleColorValue = 0xFFFFFF;
  int SubTitleOutlineColorValue = 0;
  QString DefaultOutputFolder, DefaultSnapshotFolder;  // with a trailing "/"
};

int ClampThreadCount(int n);
// A folder name from a language text or the options file: a safe leaf name,
// else the fallback.
QString SafeFolderName(const QString& name, const QString& fallback);

// Creates the file as UTF-16 LE with a byte-order mark holding "[Options]".
bool CreateOptionsFileIfMissing(const QString& path, QString* error = nullptr);
// Reads [Options]; creates the default output and snapshot folders.
TZentorOptions ReadOptions(const QString& path, const TOptionsContext& ctx);
bool WriteOptionString(const QString& path, const QString& key, const QString& value);
bool WriteOptionInteger(const QString& path, const QString& key, int value);

// The work folder: private (mode 0700) under the system temporary folder,
// a new one for every start; empty with *error when it cannot be made.
QString MakeTempFolder(QString* error = nullptr);

// The encoder log: "~nv.tmp" in the work folder, re-created with [Log] ID.
QString EncoderLogFileName(const QString& tempFolder);
bool PrepareEncoderLog(const QString& logFile, const QString& osVersion, const QString& winBit,
                       QString* error = nullptr);
// "LOG10", seed A, seed B, then the scrambled bytes; the source is erased
// only when the target was written whole.
inline constexpr uint8_t kLogSeedA = 0x5A;
inline constexpr uint8_t kLogSeedB = 0xC3;
bool ExportConverterLog(const QString& source, const QString& target, QString* error = nullptr);
QByteArray ScrambleLogBytes(const QByteArray& plain, uint8_t seedA, uint8_t seedB);
// The plain log of an exported file; false when it is not one.
bool DescrambleConverterLog(const QByteArray& file, QByteArray* plain);

// The error handler's text: the message with a final ".", the two fixed
// replacements, and the suffix; *closeProgram for the damaged-program case.
QString ExceptionText(const QString& message, bool fromMediaEngine, bool* closeProgram);

// The enable rules: each takes the wanted state and adds its own conditions.
struct TListState {
  int Selected = 0;
  int Nodes = 0;
  int Checked = 0;
  bool Converting = false;
};
inline bool AddEnable(bool e, const TListState&) { return e; }
inline bool EditEnable(bool e, const TListState& s) { return e && s.Selected == 1 && !s.Converting; }
inline bool StartEnable(bool e, const TListState& s) { return e && !s.Converting; }
inline bool StopEnable(bool e, const TListState&) { return e; }
inline bool PauseEnable(bool e, const TListState& s) { return e && s.Converting; }
inline bool ClearEnable(bool e, const TListState& s) { return e && s.Nodes >= 1 && !s.Converting; }
inline bool RemoveEnable(bool e, const TListState& s) { return e && s.Selected >= 1 && !s.Converting; }
// Merge needs two file items and no run.
inline bool MergeEnable(int lineCount, bool converting) { return lineCount >= 2 && !converting; }

}  // namespace zentor
