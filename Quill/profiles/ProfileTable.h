#pragma once
// The two stored forms of the profiles and the loading at start.
//  - The installed table "NVMTV.nvm" (section "Profile", one key per
//    profile in file order) holds each profile scrambled with the CRC-32 of
//    the Quillet executable, so a table is read only by the program it was
//    written for. The build writes it (resources/profiletable).
//  - The user's overrides in "Settings.nvs" (section "Profile", key = row)
//    are the ANSI bytes of the profile XOR-ed with a fixed 8-byte table, as
//    upper-case hexadecimal.
// Every value read is checked (CheckProfile) before it is used; one that is
// not a valid profile is refused with a message and never used.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "Quill/core/MyRec.h"

namespace quill {

inline constexpr const char* kProfileTableFileName = "NVMTV.nvm";
inline constexpr const char* kProfileSection = "Profile";
inline constexpr int kMaxProfiles = 15;  // one per item of the profile list

// CRC-32 (as zlib) of a whole file; 0 when it cannot be read.
uint32_t FileCrc32(const QString& fileName);

// The table value of one profile and back; Decode answers false when the
// value is not hexadecimal quads.
QString EncodeProfileTable(const QString& text, uint32_t key);
bool DecodeProfileTable(const QString& value, uint32_t key, QString* out);

// The override form. Unscramble answers false for text that is not
// hexadecimal pairs (an odd last character is ignored).
QString ScrambleProfile(const QString& text);
bool UnscrambleProfile(const QString& hex, QString* text);

struct TProfileLoad {
  int ProfileCount = 0;  // rows read from the table (at most kMaxProfiles)
  // Said to the user once: the table (named) or an override could not be used.
  QString Warning;
  // For the log: each refused row or override with its reason, a missing table.
  QStringList Log;
};

// Fills PicPram columns 10 (current) and 11 (the table's value) of rows
// 0 .. ProfileCount - 1. A refused table row stays empty in both; a refused
// override leaves the table's value current. Overrides are read only when
// `profileVersion` is above 99.
TProfileLoad LoadProfiles(const QString& tablePath, uint32_t key, const QString& settingsPath,
                          int profileVersion, TPicPram& pram);

// Stores `profile` as the override of `row` in the settings file.
bool SaveProfileOverride(const QString& settingsPath, int row, const QString& profile,
                         QString* error = nullptr);

}  // namespace quill
