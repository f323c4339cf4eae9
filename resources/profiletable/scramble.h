#pragma once
// The scrambling of profile table values. The key is the CRC-32 of the
// executable that reads the table, so a table and its program form a pair.
// Shared by the programs and by the build tool that writes their tables.
#include <QString>
#include <cstdint>

namespace nv {

// Each UTF-16 unit is written as four upper-case hexadecimal digits.
QString EncodeProfileTable(const QString& text, uint32_t key);
// False (and *out untouched) when the text is not hexadecimal quads.
bool DecodeProfileTable(const QString& text, uint32_t key, QString* out);

QString TextToHexQuads(const QString& text);
bool HexQuadsToText(const QString& hex, QString* out);

}  // namespace nv
