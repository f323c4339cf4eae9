#include "platform/base/ini.h"

#include "platform/base/codepage.h"
#include "platform/base/format.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <mutex>

namespace nv {

namespace {

// Settings and language files are small; anything this big is not one.
constexpr qint64 kMaxIniFileSize = 64 * 1024 * 1024;

bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Blanks and control characters (up to U+0020) are trimmed; wider spaces such
// as the ideographic space of Chinese texts are part of the value.
QString Trim(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 0x20) ++b;
  while (e > b && s[e - 1].unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

QString Blank(QString s) {
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return s;
}

// What a read delivers: one pair of matching quotes dropped, cut at 2047.
QString Delivered(const QString& stored) {
  QString v = stored;
  if (v.size() >= 2) {
    QChar q = v.front();
    if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q) v = v.mid(1, v.size() - 2);
  }
  if (v.size() > kIniMaxValueLength) v.truncate(kIniMaxValueLength);
  return v;
}

} // namespace

IniFile::IniFile(const QString& path) { Load(path); }

void IniFile::Clear() {
  sections_.clear();
  modified_ = false;
}

QString IniFile::DecodeFileText(const QByteArray& data) {
  // The mark is taken away here; a second one after it is part of the text.
  constexpr auto kAfterMark = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
  auto starts = [&](const char* bom, int n) { return data.size() >= n && memcmp(data.constData(), bom, size_t(n)) == 0; };
  if (starts("\xFF\xFE", 2)) {
    QStringDecoder d(QStringDecoder::Utf16LE, kAfterMark);
    return d.decode(data.mid(2));
  }
  if (starts("\xFE\xFF", 2)) {
    QStringDecoder d(QStringDecoder::Utf16BE, kAfterMark);
    return d.decode(data.mid(2));
  }
  if (starts("\xEF\xBB\xBF", 3)) {
    QStringDecoder d(QStringDecoder::Utf8, kAfterMark);
    return d.decode(data.mid(3));
  }
  bool ok = false;
  QString s = DecodeCodePage(data, kCodePageUtf8, &ok);
  if (ok) return s;
  return DecodeAnsi(data);
}

void IniFile::LoadFromBytes(const QByteArray& data) {
  Clear();
  const QString text = DecodeFileText(data);
  Section* cur = nullptr;
  qsizetype pos = 0;
  const qsizetype n = text.size();
  while (pos < n) {
    qsizetype end = pos;
    while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) ++end;
    QString raw = text.mid(pos, end - pos);
    if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n')) ++end;
    pos = end + 1;

    QString t = Trim(raw);
    if (t.startsWith(QLatin1Char('['))) {
      qsizetype close = t.indexOf(QLatin1Char(']'));
      Section s;
      s.name = Trim(close < 0 ? t.mid(1) : t.mid(1, close - 1));
      s.header = raw;
      sections_.append(s);
      cur = &sections_.last();
      continue;
    }
    if (!cur) {
      Section pre;
      pre.preamble = true;
      sections_.append(pre);
      cur = &sections_.last();
    }
    Line line;
    qsizetype eq = t.indexOf(QLatin1Char('='));
    if (!t.startsWith(QLatin1Char(';')) && eq > 0) {
      line.key = Trim(t.left(eq));
      line.value = Trim(t.mid(eq + 1));
    }
    if (line.key.isEmpty()) line.raw = raw;
    cur->lines.append(line);
  }
}

bool IniFile::Load(const QString& path) {
  Clear();
  path_ = path;
  error_.clear();
  QFile f(path);
  if (!f.exists()) return true;
  if (!f.open(QIODevice::ReadOnly)) {
    error_ = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
    return false;
  }
  if (f.size() > kMaxIniFileSize) {
    error_ = QStringLiteral("%1 is too large to be a settings file.").arg(path);
    return false;
  }
  QByteArray data = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    error_ = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
    return false;
  }
  LoadFromBytes(data);
  return true;
}

QString IniFile::ToText() const {
  QString out;
  const QString eol = QStringLiteral("\r\n");
  for (const Section& s : sections_) {
    if (!s.preamble) out += (s.header.isEmpty() ? QLatin1Char('[') + s.name + QLatin1Char(']') : s.header) + eol;
    for (const Line& l : s.lines)
      out += (l.key.isEmpty() ? l.raw : l.key + QLatin1Char('=') + l.value) + eol;
  }
  return out;
}

QByteArray IniFile::ToBytes() const {
  QString text = ToText();
  QByteArray out("\xFF\xFE", 2);
  out.reserve(2 + text.size() * 2);
  for (QChar c : text) {
    char16_t u = c.unicode();
    out.append(char(u & 0xFF));
    out.append(char(u >> 8));
  }
  return out;
}

bool IniFile::SaveAs(const QString& path) {
  error_.clear();
  if (path.isEmpty()) {
    error_ = QStringLiteral("No file name to save the settings to.");
    return false;
  }
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) {
    error_ = QStringLiteral("Cannot write %1: %2").arg(path, f.errorString());
    return false;
  }
  QByteArray data = ToBytes();
  if (f.write(data) != data.size() || !f.commit()) {
    error_ = QStringLiteral("Cannot write %1: %2").arg(path, f.errorString());
    return false;
  }
  path_ = path;
  modified_ = false;
  return true;
}

bool IniFile::Save() { return SaveAs(path_); }

const IniFile::Section* IniFile::FindSection(const QString& name) const {
  for (const Section& s : sections_)
    if (!s.preamble && SameName(s.name, name)) return &s;
  return nullptr;
}

IniFile::Section* IniFile::FindSection(const QString& name) {
  for (Section& s : sections_)
    if (!s.preamble && SameName(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Line* IniFile::FindKey(const QString& section, const QString& key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  for (const Line& l : s->lines)
    if (!l.key.isEmpty() && SameName(l.key, key)) return &l;
  return nullptr;
}

QStringList IniFile::Sections() const {
  QStringList out;
  for (const Section& s : sections_) {
    if (s.preamble) continue;
    bool seen = false;
    for (const QString& o : out) seen = seen || SameName(o, s.name);
    if (!seen) out.append(s.name);
  }
  return out;
}

QStringList IniFile::Keys(const QString& section) const {
  QStringList out;
  const Section* s = FindSection(section);
  if (!s) return out;
  for (const Line& l : s->lines) {
    if (l.key.isEmpty()) continue;
    bool seen = false;
    for (const QString& o : out) seen = seen || SameName(o, l.key);
    if (!seen) out.append(l.key);
  }
  return out;
}

bool IniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(const QString& section, const QString& key) const {
  return FindKey(section, key) != nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const Line* l = FindKey(section, key);
  return l ? Delivered(l->value) : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  const Line* l = FindKey(section, key);
  return l ? StrToIntDef(Delivered(l->value), def) : def;
}

int64_t IniFile::ReadInt64(const QString& section, const QString& key, int64_t def) const {
  const Line* l = FindKey(section, key);
  return l ? StrToInt64Def(Delivered(l->value), def) : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const {
  const Line* l = FindKey(section, key);
  return l ? StrToFloatDef(Delivered(l->value), def) : def;
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const QString sec = Trim(Blank(section));
  const QString k = Trim(Blank(key));
  const QString v = Trim(Blank(value));
  if (k.isEmpty()) {
    error_ = QStringLiteral("An empty name cannot be stored as a settings key.");
    return false;
  }
  // Written as is, such a name would be read as a section header, a comment or
  // a shorter key, and would move or hide the keys that follow it.
  if (k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')) || k.contains(QLatin1Char('='))) {
    error_ = QStringLiteral("The name \"%1\" cannot be stored as a settings key.").arg(k);
    return false;
  }
  if (sec.contains(QLatin1Char(']'))) {
    error_ = QStringLiteral("The name \"%1\" cannot be stored as a settings section.").arg(sec);
    return false;
  }
  modified_ = true;
  Section* s = FindSection(sec);
  if (!s) {
    // A blank line before a new section, as the profile functions write it.
    if (!sections_.isEmpty()) {
      Section& last = sections_.last();
      if (last.lines.isEmpty() || !(last.lines.last().key.isEmpty() && Trim(last.lines.last().raw).isEmpty())) {
        Line blank;
        last.lines.append(blank);
      }
    }
    Section ns;
    ns.name = sec;
    sections_.append(ns);
    s = &sections_.last();
  }
  for (Line& l : s->lines) {
    if (!l.key.isEmpty() && SameName(l.key, k)) {
      l.value = v;
      return true;
    }
  }
  // New keys go after the section's last non-blank line.
  qsizetype at = s->lines.size();
  while (at > 0 && s->lines[at - 1].key.isEmpty() && Trim(s->lines[at - 1].raw).isEmpty()) --at;
  Line nl;
  nl.key = k;
  nl.value = v;
  s->lines.insert(at, nl);
  return true;
}

bool IniFile::WriteInteger(const QString& section, const QString& key, int64_t value) {
  return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::WriteFloat(const QString& section, const QString& key, double value) {
  return WriteString(section, key, FloatToStr(value));
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
  Section* s = FindSection(section);
  if (!s) return;
  qsizetype before = s->lines.size();
  s->lines.removeIf([&](const Line& l) { return !l.key.isEmpty() && SameName(l.key, key); });
  if (s->lines.size() != before) modified_ = true;
}

void IniFile::EraseSection(const QString& section) {
  qsizetype before = sections_.size();
  sections_.removeIf([&](const Section& s) { return !s.preamble && SameName(s.name, section); });
  if (sections_.size() != before) modified_ = true;
}

// ---- one key at a time ----

IniFile IniFileDirect::Current() const {
  IniFile ini;
  if (!ini.Load(path_)) error_ = ini.LastError();
  return ini;
}

// Writers in one process take turns, so two threads changing different keys
// of one file never lose each other's change.
static std::mutex g_directWriteLock;

template <typename F> bool IniFileDirect::Change(F&& f) {
  std::lock_guard<std::mutex> guard(g_directWriteLock);
  IniFile ini;
  // A file that cannot be read is never replaced by one holding only this key.
  if (!ini.Load(path_)) {
    error_ = ini.LastError();
    return false;
  }
  if (!f(ini)) {
    error_ = ini.LastError();
    return false;
  }
  if (!ini.Save()) {
    error_ = ini.LastError();
    return false;
  }
  error_.clear();
  return true;
}

QStringList IniFileDirect::Sections() const { return Current().Sections(); }
QStringList IniFileDirect::Keys(const QString& section) const { return Current().Keys(section); }
bool IniFileDirect::SectionExists(const QString& section) const { return Current().SectionExists(section); }
bool IniFileDirect::ValueExists(const QString& section, const QString& key) const {
  return Current().ValueExists(section, key);
}
QString IniFileDirect::ReadString(const QString& section, const QString& key, const QString& def) const {
  return Current().ReadString(section, key, def);
}
int IniFileDirect::ReadInteger(const QString& section, const QString& key, int def) const {
  return Current().ReadInteger(section, key, def);
}
int64_t IniFileDirect::ReadInt64(const QString& section, const QString& key, int64_t def) const {
  return Current().ReadInt64(section, key, def);
}
bool IniFileDirect::ReadBool(const QString& section, const QString& key, bool def) const {
  return Current().ReadBool(section, key, def);
}
double IniFileDirect::ReadFloat(const QString& section, const QString& key, double def) const {
  return Current().ReadFloat(section, key, def);
}

bool IniFileDirect::WriteString(const QString& section, const QString& key, const QString& value) {
  return Change([&](IniFile& i) { return i.WriteString(section, key, value); });
}
bool IniFileDirect::WriteInteger(const QString& section, const QString& key, int64_t value) {
  return Change([&](IniFile& i) { return i.WriteInteger(section, key, value); });
}
bool IniFileDirect::WriteBool(const QString& section, const QString& key, bool value) {
  return Change([&](IniFile& i) { return i.WriteBool(section, key, value); });
}
bool IniFileDirect::WriteFloat(const QString& section, const QString& key, double value) {
  return Change([&](IniFile& i) { return i.WriteFloat(section, key, value); });
}
bool IniFileDirect::DeleteKey(const QString& section, const QString& key) {
  return Change([&](IniFile& i) { i.DeleteKey(section, key); return true; });
}
bool IniFileDirect::EraseSection(const QString& section) {
  return Change([&](IniFile& i) { i.EraseSection(section); return true; });
}

QString IniFileDirect::ReadStringNow(const QString& path, const QString& section, const QString& key,
                                     const QString& def) {
  return IniFileDirect(path).ReadString(section, key, def);
}

bool IniFileDirect::WriteStringNow(const QString& path, const QString& section, const QString& key,
                                   const QString& value, QString* error) {
  IniFileDirect d(path);
  bool ok = d.WriteString(section, key, value);
  if (error) *error = d.LastError();
  return ok;
}

} // namespace nv
