#pragma once
// Output profiles: the profile string of an item (category "||" key "||"
// decoded value), its parsed form, the helpers read from it, the profile
// table file with its categories, and the optimisation against the input.
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

#include "converter/core/OutFileSet.h"
#include "platform/base/ini.h"

namespace zentor {

inline constexpr const char* kProfileTableFileName = "NVVCD_CHS.nvd";

// The largest bitrates a profile may hold (kbit/s): far above any codec's,
// and small enough that bit/s of both together fit an int.
constexpr int kMaxVideoKbps = 2000000;
constexpr int kMaxAudioKbps = 100000;

struct TOutputProfileOptions {
  QString FileFormats;
  QString Formats = QStringLiteral("MP4");
  QString V_Encoder, V_Resolution, V_FrameRate;
  int V_BitRate = 0;
  QString A_Encoder;
  int A_SampleRate = 44100;
  uint8_t A_Channel = 2;
  double A_BitRate = 0;
};

// Parses a profile cell (the first three "||" fields are category, key and
// title). Missing separators give empty fields and the defaults; bitrates
// are clamped to 0..kMaxVideoKbps and 0..kMaxAudioKbps here, once.
TOutputProfileOptions ParseProfileString(const QString& profileStr);
// A decoded table value has the form of a profile value: title "||" caption
// "||" picture index "&" container "@" ...
bool IsValidProfileValue(const QString& value);

QString GetProfileFileExt(const QString& profileStr);  // "." + lower-case container
uint8_t GetFileOutPutChannels(const QString& profileStr);
bool IsAudioOnlyProfile(const QString& profileStr);
int GetVedioBitRate(const QString& profileStr);  // video + audio, bit/s
QString GetVedioWidthHeight(const QString& profileStr);  // "w,h" or ""
int GetVedioWidth(const QString& profileStr);  // 640 without a resolution
int GetVedioHeight(const QString& profileStr);  // 0 without a resolution
// "%.2fMB" of the estimate (1000 x 1024 bytes per megabyte).
QString OutputSizeText(const QString& profileStr, double inputLengthUs);

struct TProfileItem {
  QString Key;  // the profile's name in the table
  QString Cell;  // category "||" key "||" decoded value
  int ImageIndex = 0;
};
struct TProfileCategory {
  QString Caption;  // the section name
  int ImageIndex = 0;  // "ii"
  int KeyCount = 0;  // profiles + 1
  QList<TProfileItem> Profiles;
};
// The longest profile value a table holds: its scrambled form (four digits
// a character) must fit the longest value the INI reader delivers.
constexpr int kMaxProfileValueLength = nv::kIniMaxValueLength / 4;

struct TProfileTable {
  QList<TProfileCategory> Categories;
  uint32_t Key = 0;
  // The messages, one a line, naming the file when values could not be read
  // (a profile too long and a category without profiles by name); the good
  // profiles are kept.
  QString Error;
  // One message per profile left out because a value could reach an option
  // text unchecked (a format with spaces and options); the others are kept.
  QStringList Refused;
  QString Cell(int category, int profile) const;
};
// Reads the table scrambled with `key`. A missing file gives no categories.
TProfileTable LoadProfileTable(const QString& fileName, uint32_t key);
// The key of the running program: the CRC-32 of its executable.
uint32_t ProgramTableKey(const QString& executable);

// Lowers the profile's values that are above the input's. `ask` is asked
// (with the item's caption) unless autoOpt; it answers 0 no, 1 yes, 2 yes to
// all (which sets *autoOpt). Answers true when the profile string changed.
enum TOptimizeAnswer { oaNo = 0, oaYes = 1, oaYesToAll = 2 };
bool OptimizeProfileForFile(TOutFileSet& o, bool* autoOpt, const std::function<int(const QString&)>& ask);
// The memory budget in MB of the frame-server scripts: half the memory over
// the script items, in steps of 4, between 16 and 64.
int AVSMemoryMax(int64_t memoryMB, int scriptItems);

}  // namespace zentor
