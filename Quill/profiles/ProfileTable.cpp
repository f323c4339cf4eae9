/*
 * Reads the profile list at start and stores the user's changes, using two text forms. The
 * installed table is decoded with a key by the platform routines. The override form is a hex text
 * of ANSI bytes XOR-ed with a repeating 8-byte table. LoadProfiles first walks the table rows and
 * writes each checked profile into both profile columns of PicPram. Then, for new enough settings,
 * it lays valid overrides over the current column only. SaveProfileOverride writes the override
 * form that this second pass reads back, keyed by row number.
 */
#include "Quill/profiles/ProfileTable.h"

#include <QFileInfo>

#include "Quill/core/Languages.h"
#include "Quill/profiles/ProfileString.h"
#include "platform/base/codepage.h"
#include "platform/base/crc32.h"
#include "platform/base/ini.h"
#include "resources/profiletable/scramble.h"

namespace quill {

namespace {
// The override table; it hides nothing, it only keeps the values unreadable at a glance.
constexpr uint8_t kOverrideTable[8] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x4B, 0xE8, 0x36};
}  // namespace

// The platform routine's value is used only when it reports success; otherwise the result is 0.
uint32_t FileCrc32(const QString& fileName) {
  uint32_t crc = 0;
  if (!nv::FileCrc32(fileName, &crc)) return 0;
  return crc;
}

QString EncodeProfileTable(const QString& text, uint32_t key) { return nv::EncodeProfileTable(text, key); }

bool DecodeProfileTable(const QString& value, uint32_t key, QString* out) {
  return nv::DecodeProfileTable(value, key, out);
}

// Byte p is XOR-ed with table entry p mod 8 and written as two upper-case hex digits, so the
// output is exactly twice the byte count: a 3-byte text gives 6 characters.
QString ScrambleProfile(const QString& text) {
  const QByteArray bytes = nv::EncodeAnsi(text);
  QString out;
  out.reserve(bytes.size() * 2);
  for (qsizetype p = 0; p < bytes.size(); ++p)
    out += QStringLiteral("%1")
               .arg(uint8_t(bytes[p]) ^ kOverrideTable[p % 8], 2, 16, QLatin1Char('0'))
               .toUpper();
  return out;
}

// Reverses ScrambleProfile pair by pair, using the same table position p mod 8; lower-case digits
// parse as well. At the first pair that is not hexadecimal it returns false and leaves *text as it
// was.
bool UnscrambleProfile(const QString& hex, QString* text) {
  QByteArray bytes;
  bytes.reserve(hex.size() / 2);
  for (qsizetype p = 0; p < hex.size() / 2; ++p) {
    bool ok = false;
    const uint v = hex.mid(p * 2, 2).toUInt(&ok, 16);
    if (!ok) return false;
    bytes += char(uint8_t(v) ^ kOverrideTable[p % 8]);
  }
  *text = nv::DecodeAnsi(bytes);
  return true;
}

// The order of the two passes matters. The table pass fills both columns before any override is
// read, because a refused override relies on colProfile still holding the table's value.
TProfileLoad LoadProfiles(const QString& tablePath, uint32_t key, const QString& settingsPath,
                          int profileVersion, TPicPram& pram) {
  TProfileLoad r;
  const QString section = QString::fromLatin1(kProfileSection);
  // A missing table is only logged: Warning stays empty, ProfileCount stays 0 and PicPram is not
  // touched.
  if (!QFileInfo::exists(tablePath)) {
    r.Log << tablePath + QStringLiteral(": the profile table is missing; no output format can be chosen.");
    return r;
  }
  nv::IniFile table(tablePath);
  if (!table.LastError().isEmpty()) {
    r.Warning = tablePath + QStringLiteral(": ") + table.LastError();
    r.Log << r.Warning;
    return r;
  }
  QStringList keys = table.Keys(section);
  // With 20 keys the log reads "only the first 15 of 20 profiles are used", and keys 16 to 20 are
  // never decoded.
  if (keys.size() > kMaxProfiles) {
    r.Log << tablePath + QStringLiteral(": only the first %1 of %2 profiles are used.")
                             .arg(kMaxProfiles)
                             .arg(keys.size());
    keys = keys.mid(0, kMaxProfiles);
  }
  r.ProfileCount = int(keys.size());
  int refused = 0;
  for (int row = 0; row < r.ProfileCount; ++row) {
    QString profile, why;
    // A row that fails decoding or checking is written as an empty text to both columns, so no
    // earlier value in that row survives.
    if (!DecodeProfileTable(table.ReadString(section, keys[row]), key, &profile))
      why = QStringLiteral("not hexadecimal");
    else if (!CheckProfile(profile, &why)) profile.clear();
    if (!why.isEmpty()) {
      ++refused;
      profile.clear();
      r.Log << tablePath + QStringLiteral(": profile %1 (%2) refused: %3").arg(row).arg(keys[row], why);
    }
    pram.SetCell(TPicPram::colProfile, row, profile);
    pram.SetCell(TPicPram::colProfile2, row, profile);
  }
  // Example: 2 refused rows out of 15 fill the message with 2 and 15.
  if (refused > 0)
    r.Warning =
        tablePath + QStringLiteral(": ") + lang::Messages_ProfilesUnreadable.arg(refused).arg(r.ProfileCount);
  // With settings of version 99 or below, or no settings path, the table's values stay the current
  // ones.
  if (profileVersion <= 99 || settingsPath.isEmpty()) return r;

  nv::IniFile settings(settingsPath);
  QStringList badOverrides;
  for (int row = 0; row < r.ProfileCount; ++row) {
    const QString rowKey = QString::number(row);
    // Override keys are decimal row numbers. Only rows 0 to ProfileCount-1 are looked up, so keys
    // for other rows are ignored.
    if (!settings.ValueExists(section, rowKey)) continue;
    QString profile, why;
    if (!UnscrambleProfile(settings.ReadString(section, rowKey), &profile))
      why = QStringLiteral("not hexadecimal");
    else CheckProfile(profile, &why);
    if (why.isEmpty()) {
      // Only the current column changes, so colProfile2 keeps the table's value.
      pram.SetCell(TPicPram::colProfile, row, profile);
    } else {
      badOverrides << rowKey;
      r.Log << settingsPath + QStringLiteral(": changed profile %1 refused: %2").arg(row).arg(why);
    }
  }
  if (!badOverrides.isEmpty()) {
    // Table and override warnings share one text, one per line.
    if (!r.Warning.isEmpty()) r.Warning += QLatin1Char('\n');
    r.Warning += settingsPath + QStringLiteral(": ") +
                 lang::Messages_ChangedProfilesUnreadable.arg(badOverrides.join(QStringLiteral(", ")));
  }
  return r;
}

// Writes in the scrambled form that LoadProfiles unscrambles, under the same section and decimal
// row key.
bool SaveProfileOverride(const QString& settingsPath, int row, const QString& profile, QString* error) {
  return nv::IniFileDirect::WriteStringNow(settingsPath, QString::fromLatin1(kProfileSection),
                                           QString::number(row), ScrambleProfile(profile), error);
}

}  // namespace quill
