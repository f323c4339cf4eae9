/*
 * Turns profile text into scrambled upper-case hexadecimal quads and back. Encoding XORs each
 * UTF-16 unit with bits 8 to 23 of a running key and advances the key by the scrambled unit;
 * decoding strips the hex and replays the same key walk from the same starting key.
 */
#include "resources/profiletable/scramble.h"

namespace nv {

namespace {
constexpr uint32_t kMul = 0x2C9277B5u;
constexpr uint32_t kAdd = 0x6A09E667u;
}  // namespace

QString TextToHexQuads(const QString& text) {
  QString out;
  out.reserve(text.size() * 4);
  // Four digits per unit, so 'A' becomes 0041.
  for (QChar c : text) out += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
  return out;
}

bool HexQuadsToText(const QString& hex, QString* out) {
  if (hex.size() % 4 != 0) return false;
  QString r;
  r.reserve(hex.size() / 4);
  for (int i = 0; i < hex.size(); i += 4) {
    bool ok = false;
    const uint v = hex.mid(i, 4).toUInt(&ok, 16);
    if (!ok) return false;
    r += QChar(char16_t(v));
  }
  *out = r;
  return true;
}

QString EncodeProfileTable(const QString& text, uint32_t key) {
  QString units;
  units.reserve(text.size());
  for (QChar c : text) {
    const uint16_t p = c.unicode();
    const uint16_t s = uint16_t(p ^ (key >> 8));
    key = (key + s) * kMul + kAdd;
    // A unit that would scramble to zero stays plain; decoding then gets zero from the XOR and
    // advances the key exactly as encoding did with s equal to zero.
    units += QChar(char16_t(s == 0 ? p : s));
  }
  return TextToHexQuads(units);
}

bool DecodeProfileTable(const QString& text, uint32_t key, QString* out) {
  QString units;
  if (!HexQuadsToText(text, &units)) return false;
  QString r;
  r.reserve(units.size());
  for (QChar ch : units) {
    const uint16_t c = ch.unicode();
    const uint16_t p = uint16_t(c ^ (key >> 8));
    if (p == 0) {
      r += ch;
      key = key * kMul + kAdd;
    } else {
      r += QChar(char16_t(p));
      key = (key + c) * kMul + kAdd;
    }
  }
  *out = r;
  return true;
}

}  // namespace nv
