/*
 * Holds an INI file in memory as its decoded text, a list of entries (one per key line, per
 * section header and per run of other lines) that point into that text or into a second text of
 * added lines, and two hash tables that map names to entry numbers. Load or LoadFromBytes decodes
 * the bytes, LoadText splits the text into entries and Reindex fills the tables; reads then go
 * through FindHeader, FindKeyIn and ValueAt. Writes append their line to added_, put an entry in
 * place, and then either extend the tables with AddToIndex or rebuild them. Any change that shifts
 * entry numbers is followed by Reindex. Save tidies the entries and writes them through Emit as
 * UTF-16 LE.
 */
#include "platform/base/ini.h"

#include "platform/base/codepage.h"
#include "platform/base/format.h"
#include "platform/base/regularfile.h"

#include "platform/base/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <utility>

namespace nv {

namespace {

// Settings and language files are small; anything this big is not one.
constexpr qint64 kMaxIniFileSize = 64 * 1024 * 1024;

// Every name match goes through this; FoldedHash must give equal hashes to any two names this
// calls equal, or a look-up would start probing from the wrong slot.
bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A hash that names equal under SameName share: every code point case-folded.
size_t FoldedHash(QStringView s, size_t h = 14695981039346656037ULL) {
  // FNV-1a over case-folded code points. A key's hash starts from its section's hash (the h
  // argument), so the same key name lands in different slots in different sections.
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = s[i].unicode();
    // A surrogate pair is joined first so a character outside the BMP folds as one code point;
    // ASCII takes the quick A to Z path.
    if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate())
      c = QChar::surrogateToUcs4(char16_t(c), s[++i].unicode());
    c = c < 0x80 ? (c >= u'A' && c <= u'Z' ? c + 32 : c) : QChar::toCaseFolded(c);
    h = (h ^ c) * 1099511628211ULL;
  }
  // Mixes the high bits into the low ones, so the slot, which is taken from the low bits, depends
  // on every bit of the hash.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  return h ^ (h >> 33);
}

// Marks a free slot in both tables.
constexpr quint32 kNoEntry = 0xFFFFFFFFu;

// The high half, while the slot comes from the low bits, so the tag carries bits the slot position
// does not.
quint32 Tag(size_t hash) { return quint32(hash >> 32); }

// A table size for n names: a power of two at least twice n.
size_t SlotsFor(size_t n) {
  // Example: n = 10 starts at 16, which is below 20, so the result is 32. Keeping each table at
  // most half full means every probe loop meets a free slot and ends; the power of two lets hash &
  // (size - 1) pick the slot.
  size_t size = 16;
  while (size < n * 2) size *= 2;
  return size;
}

// Blanks and control characters (up to U+0020) are trimmed; wider spaces such
// as the ideographic space of Chinese texts are part of the value.
QStringView Trim(QStringView s) {
  // Example: " \tA B\r" gives "A B".
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 0x20) ++b;
  while (e > b && s[e - 1].unicode() <= 0x20) --e;
  return s.sliced(b, e - b);
}

// A line end is CR LF, a lone LF or a lone CR; the text after the last one
// is a line too, unless the text ended with a line end (`whole`).
qsizetype LineEnd(QStringView text, qsizetype pos) {
  const QChar* d = text.data();
  const qsizetype n = text.size();
  while (pos < n && d[pos] != u'\r' && d[pos] != u'\n') ++pos;
  return pos;
}
qsizetype NextLine(QStringView text, qsizetype end) {
  // CR LF counts as one line end: in "a\r\nb" the end at 1 gives the next line at 3.
  if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
  return end + 1;
}

// Every line of a run of lines, the last one included even when empty.
template <typename F>
void ForEachLine(QStringView run, F&& f) {
  // Example: "a\r\n" yields "a" and then "". A run stored by LoadText ends at its last line's
  // text, so each of its lines is yielded once.
  qsizetype pos = 0;
  for (;;) {
    const qsizetype end = LineEnd(run, pos);
    f(run.sliced(pos, end - pos));
    if (end >= run.size()) return;
    pos = NextLine(run, end);
  }
}

QStringView HeaderName(QStringView raw) {
  // The first character is the "[" that made the line a header. The name stops at the first "]",
  // or at the line's end when there is none: "  [ Main ] x" gives "Main".
  QStringView t = Trim(raw).sliced(1);
  const qsizetype close = t.indexOf(u']');
  return Trim(close < 0 ? t : t.first(close));
}

// A key line's name and value; false for any other line.
bool SplitKey(QStringView raw, QStringView* key, QStringView* value) {
  const QStringView t = Trim(raw);
  // The first "=" splits the line, so values may hold more: " a = b=c " gives "a" and "b=c". eq <=
  // 0 turns away lines without "=" and lines with an empty name.
  const qsizetype eq = t.indexOf(u'=');
  if (t.startsWith(u';') || t.startsWith(u'[') || eq <= 0) return false;
  *key = Trim(t.first(eq));
  *value = Trim(t.sliced(eq + 1));
  return true;
}

// Where the run's last line that is not blank ends: -1 when all are blank.
qsizetype EndOfLastText(QStringView run) {
  // The offset is within run. WriteString splits a run there so its trailing blank lines stay
  // after a new key.
  qsizetype at = -1;
  const QChar* base = run.data();
  ForEachLine(run, [&](QStringView line) {
    if (!Trim(line).isEmpty()) at = (line.data() - base) + line.size();
  });
  return at;
}

QString Blank(QString s) {
  s.replace(QLatin1Char('\r'), QLatin1Char(' '));
  s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return s;
}

// A line written by this engine; longer ones would not fit an entry.
constexpr qsizetype kMaxLineLength = (qsizetype(1) << 29) - 1;
// Added text beyond this size (and the file's) is folded back into one text.
constexpr qsizetype kCompactAbove = 1 << 20;

// What a read delivers: one pair of matching quotes dropped, cut at 2047.
QString Delivered(QStringView stored) {
  // Example: "abc" in double quotes gives abc, while a lone or mismatched quote stays. Quotes come
  // off before the cut.
  QString v = stored.toString();
  if (v.size() >= 2) {
    QChar q = v.front();
    if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q) v = v.mid(1, v.size() - 2);
  }
  if (v.size() > kIniMaxValueLength) v.truncate(kIniMaxValueLength);
  return v;
}

}  // namespace

// Load's result is dropped here; a failure shows only in LastError().
IniFile::IniFile(const QString& path) { Load(path); }

void IniFile::Clear() {
  // Memory is given back too. path_ and error_ are left for Load and LoadSettings to set.
  entries_.clear();
  entries_.shrink_to_fit();
  text_.clear();
  added_.clear();
  modified_ = false;
  sectionSlots_.clear();
  sectionSlots_.shrink_to_fit();
  keySlots_.clear();
  keySlots_.shrink_to_fit();
  sectionCount_ = keyCount_ = 0;
  lastIndexed_ = -1;
}

void IniFile::Reindex() {
  // Headers and keys are counted first, hidden ones included, so each table has at least twice as
  // many slots as it will fill.
  size_t headers = 0, keys = 0;
  for (const Entry& e : entries_) {
    headers += e.kind == kHeader;
    keys += e.kind == kKey;
  }
  sectionSlots_.assign(SlotsFor(headers), HeaderSlot{kNoEntry, 0});
  keySlots_.assign(SlotsFor(keys), KeySlot{kNoEntry, kNoEntry, 0});
  sectionCount_ = keyCount_ = 0;
  lastIndexed_ = -1;
  // Each name is hashed once and put in the free slot its look-up ends at.
  qsizetype header = -1;  // the section whose keys reads see; -1 in a hidden one
  size_t sectionHash = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (e.kind == kHeader) {
      const QStringView name = HeaderName(View(e));
      sectionHash = FoldedHash(name);
      HeaderSlot& slot = sectionSlots_[HeaderSlotFor(name, sectionHash)];
      // A taken slot here can only hold an earlier header of the same name, so this section is
      // hidden and its keys are skipped until the next header. Keys before the first header are
      // never indexed either.
      header = slot.entry == kNoEntry ? qsizetype(i) : -1;
      if (header < 0) continue;
      slot = HeaderSlot{quint32(i), Tag(sectionHash)};
      ++sectionCount_;
      lastIndexed_ = qsizetype(i);
    } else if (e.kind == kKey && header >= 0) {
      QStringView k, v;
      if (!SplitKey(View(e), &k, &v)) continue;
      // Seeded with the section's hash, as FindKeyIn seeds its look-ups.
      const size_t hash = FoldedHash(k, sectionHash);
      KeySlot& slot = keySlots_[KeySlotFor(header, k, hash)];
      // Only the first line of a key in its section is indexed: the first match wins.
      if (slot.entry != kNoEntry) continue;
      slot = KeySlot{quint32(i), quint32(header), Tag(hash)};
      ++keyCount_;
      lastIndexed_ = qsizetype(i);
    }
  }
}

size_t IniFile::HeaderSlotFor(QStringView name, size_t hash) const {
  const size_t mask = sectionSlots_.size() - 1;
  const quint32 tag = Tag(hash);
  // Linear probing, with the tag compared before the header text is read. The loop ends because at
  // least half the slots are free; callers first check that the table is not empty.
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const HeaderSlot s = sectionSlots_[at];
    if (s.entry == kNoEntry || (s.tag == tag && SameName(HeaderName(View(entries_[s.entry])), name)))
      return at;
  }
}

size_t IniFile::KeySlotFor(qsizetype header, QStringView key, size_t hash) const {
  const size_t mask = keySlots_.size() - 1;
  const quint32 tag = Tag(hash);
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const KeySlot s = keySlots_[at];
    if (s.entry == kNoEntry) return at;
    QStringView k, v;
    // The header's entry number is compared too, because keys of different sections share one
    // table.
    if (s.tag == tag && s.header == quint32(header) && SplitKey(View(entries_[s.entry]), &k, &v) &&
        SameName(k, key))
      return at;
  }
}

void IniFile::AddToIndex(qsizetype header, qsizetype key, size_t sectionHash) {
  // The check counts a new section even when only a key is added. Example: 16 key slots holding 7
  // keys take an eighth (8 * 2 = 16). At 8 keys, 9 * 2 > 16, and Reindex, which already sees the
  // new entries, builds 32 slots.
  if ((sectionCount_ + 1) * 2 > sectionSlots_.size() || (keyCount_ + 1) * 2 > keySlots_.size()) {
    Reindex();  // larger tables, with this line in them
    return;
  }
  // Holds for the new-section path of WriteString. A key written right after an existing header
  // also passes, and there the taken slot leaves the count as it is.
  if (header == key - 1) {
    HeaderSlot& slot = sectionSlots_[HeaderSlotFor(HeaderName(View(entries_[size_t(header)])), sectionHash)];
    if (slot.entry == kNoEntry) {
      slot = HeaderSlot{quint32(header), Tag(sectionHash)};
      ++sectionCount_;
    }
  }
  QStringView k, v;
  SplitKey(View(entries_[size_t(key)]), &k, &v);
  const size_t hash = FoldedHash(k, sectionHash);
  // Overwrites the slot the look-up ends at; WriteString only calls this after FindKeyIn found no
  // line of this key.
  keySlots_[KeySlotFor(header, k, hash)] = KeySlot{quint32(key), quint32(header), Tag(hash)};
  ++keyCount_;
  lastIndexed_ = std::max(lastIndexed_, key);
}

QString IniFile::DecodeFileText(const QByteArray& data) {
  // The mark is taken away here; a second one after it is part of the text.
  constexpr auto kAfterMark = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
  auto starts = [&](const char* bom, int n) {
    return data.size() >= n && memcmp(data.constData(), bom, size_t(n)) == 0;
  };
  // Marks are checked in this order. Data with none is tried as UTF-8 and is taken as the ANSI
  // code page when DecodeCodePage reports it invalid.
  if (starts("\xFF\xFE", 2)) {
    QStringDecoder d(QStringDecoder::Utf16LE, kAfterMark);
    return d.decode(QByteArrayView(data).sliced(2));
  }
  if (starts("\xFE\xFF", 2)) {
    QStringDecoder d(QStringDecoder::Utf16BE, kAfterMark);
    return d.decode(QByteArrayView(data).sliced(2));
  }
  if (starts("\xEF\xBB\xBF", 3)) {
    QStringDecoder d(QStringDecoder::Utf8, kAfterMark);
    return d.decode(QByteArrayView(data).sliced(3));
  }
  bool ok = false;
  QString s = DecodeCodePage(data, kCodePageUtf8, &ok);
  if (ok) return s;
  return DecodeAnsi(data);
}

// LoadText clears everything except path_ and error_.
void IniFile::LoadFromBytes(const QByteArray& data) { LoadText(DecodeFileText(data)); }

void IniFile::LoadText(QString text) {
  Clear();
  text_ = std::move(text);
  // Far beyond any settings file (they are refused above 64 MB); an entry
  // could not address more.
  if (text_.size() > kMaxLineLength) text_.truncate(kMaxLineLength);
  const QStringView all(text_);
  qsizetype runStart = -1, runEnd = 0;
  auto endRun = [&] {
    if (runStart < 0) return;
    entries_.push_back(Entry{quint32(runStart), quint32(runEnd - runStart), kRun, 0});
    runStart = -1;
  };
  qsizetype pos = 0;
  while (pos < all.size()) {
    const qsizetype end = LineEnd(all, pos);
    const QStringView raw = all.sliced(pos, end - pos);
    QStringView k, v;
    // A trimmed line starting with "[" is a header even without "]". A key line needs a non-empty
    // name before "="; every other line joins the current run.
    const Kind kind = Trim(raw).startsWith(u'[') ? kHeader : SplitKey(raw, &k, &v) ? kKey : kRun;
    if (kind == kRun) {
      // A run spans from its first line's start to its last line's end, without that line end.
      // Example: "; c\r\n\r\n[a]\r\nx=1" gives a run at 0 of length 5 (lines "; c" and ""), a
      // header at 7 and a key at 12, each of length 3.
      if (runStart < 0) runStart = pos;
      runEnd = end;
    } else {
      endRun();
      entries_.push_back(Entry{quint32(pos), quint32(end - pos), kind, 0});
    }
    // Text that ends with a line end gets no empty line after it, because the loop stops at the
    // end.
    pos = NextLine(all, end);
  }
  endRun();
  entries_.shrink_to_fit();
  Reindex();
}

bool IniFile::Load(const QString& path) {
  Clear();
  path_ = path;
  error_.clear();
  const QFileInfo info(path);
  // Clear() came first, so a missing file leaves an empty object named by path.
  if (!info.exists()) return true;
  // A device or a pipe would be read without end or would hold the start-up.
  if (!info.isFile()) {
    error_ = QStringLiteral("%1 is no file; it is not read as settings.").arg(path);
    return false;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    error_ = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
    return false;
  }
  // One byte past the cap: the file may have grown since it was measured.
  QByteArray data = f.size() > kMaxIniFileSize ? QByteArray() : ReadUpTo(f, kMaxIniFileSize + 1);
  // When f.size() is already too large, nothing is read; in both cases the object stays empty.
  if (f.size() > kMaxIniFileSize || data.size() > kMaxIniFileSize) {
    error_ = QStringLiteral("%1 is too large to be a settings file.").arg(path);
    return false;
  }
  // An error left on the file after reading is reported, and nothing is loaded.
  if (f.error() != QFileDevice::NoError) {
    error_ = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
    return false;
  }
  QString text = DecodeFileText(data);
  data = QByteArray();  // the bytes go before the lines are found
  LoadText(std::move(text));
  return true;
}

bool IniFile::LoadSettings(const QString& path) {
  if (Load(path)) return true;
  const QFileInfo info(path);
  // Only a regular file over the cap is set aside. Other failures, such as a file that cannot be
  // opened, are returned as Load left them.
  if (!info.isFile() || info.size() <= kMaxIniFileSize) return false;
  QString aside = path + QStringLiteral(".too-large");
  // Tries path.too-large, then .too-large-2, -3 and so on. A dangling link counts as taken:
  // exists() is false for it but isSymLink() is true.
  for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
    aside = path + QStringLiteral(".too-large-%1").arg(n);
  if (!QFile::rename(path, aside)) {
    error_ = QStringLiteral(
                 "%1 is too large to be a settings file and cannot be set aside; the settings are "
                 "not read.")
                 .arg(path);
    return false;
  }
  // path_ stays set, so the next Save writes fresh settings under the old name.
  Clear();
  error_ = QStringLiteral(
               "%1 was too large to be a settings file. It was kept as %2, and the settings start "
               "afresh.")
               .arg(path, aside);
  return false;
}

void IniFile::Tidy() {
  QString out;
  out.reserve(text_.size() + added_.size());
  // hidden means inside a section whose name an earlier header already has; blank means the last
  // line written was blank; dropped means something was left out, and only dropped decides whether
  // the text is rebuilt.
  bool hidden = false, blank = false, dropped = false;
  qsizetype header = -1;
  size_t sectionHash = 0;
  auto line = [&](QStringView l) { out.append(l).append(u"\r\n"); };
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    const QStringView v = View(e);
    if (e.kind == kHeader) {
      header = qsizetype(i);
      // Also sets sectionHash for the FindKeyIn checks on this section's keys.
      hidden = FindHeader(HeaderName(v), &sectionHash) != header;
    }
    dropped = dropped || hidden;
    if (hidden) continue;
    if (e.kind == kRun) {
      ForEachLine(v, [&](QStringView l) {
        const bool empty = Trim(l).isEmpty();
        // Example: three blank lines in a row keep only the first. blank resets after any header
        // or key line.
        if (empty && blank) dropped = true;
        else line(l);
        blank = empty;
      });
      continue;
    }
    blank = false;
    QStringView k, value;
    if (e.kind == kKey && SplitKey(v, &k, &value)) {
      // Only later lines of a key in a visible section go; keys before the first header are all
      // kept.
      if (header >= 0 && FindKeyIn(header, sectionHash, k) != qsizetype(i)) {
        dropped = true;
        continue;
      }
      // Key lines are written back trimmed around "=", but that alone does not count as a change.
      out.append(k).append(u'=').append(value).append(u"\r\n");
    } else {
      line(v);
    }
  }
  if (!dropped) return;
  // The rebuilt text is parsed and indexed again, which renumbers every entry.
  LoadText(std::move(out));
  modified_ = true;
}

// start and length are offsets into the buffer that the added bit names.
QStringView IniFile::View(const Entry& e) const {
  return QStringView(e.added ? added_ : text_).sliced(e.start, e.length);
}

IniFile::Entry IniFile::Add(Kind kind, const QString& line) {
  // Text is only ever appended. A replaced line's old text stays in its buffer until
  // CompactWhenLarge or a reload rebuilds both.
  const Entry e{quint32(added_.size()), quint32(line.size()), kind, 1};
  added_ += line;
  return e;
}

void IniFile::CompactWhenLarge() {
  // Example: 1.1 million added characters beside a 200 000-character text fold back into one text;
  // 2 million beside a 3 million-character text do not.
  if (added_.size() <= kCompactAbove || added_.size() <= text_.size()) return;
  // LoadText clears modified_, so it is saved and restored: the folded text has not been written
  // to disk yet.
  const bool modified = modified_;
  LoadText(ToText());
  modified_ = modified;
}

// Every line as it is written, each handed to out without its line end.
template <typename Out>
void IniFile::Emit(Out&& out) const {
  // Key lines go out as a trimmed name and value, which the writers join with a bare "="; headers
  // and runs go out as stored.
  for (const Entry& e : entries_) {
    const QStringView v = View(e);
    if (e.kind == kRun) {
      ForEachLine(v, out);
    } else if (e.kind == kHeader) {
      out(v);
    } else {
      QStringView key, value;
      SplitKey(v, &key, &value);
      out(key, value);
    }
  }
}

QString IniFile::ToText() const {
  QString out;
  // Two characters per entry for CR LF is only an estimate; runs of several lines need more.
  out.reserve(text_.size() + added_.size() + qsizetype(entries_.size()) * 2);
  struct {
    QString& out;
    void operator()(QStringView line) { out.append(line).append(u"\r\n"); }
    void operator()(QStringView k, QStringView v) { out.append(k).append(u'=').append(v).append(u"\r\n"); }
  } emit_{out};
  Emit(emit_);
  return out;
}

QByteArray IniFile::ToBytes() const {
  // Writes the mark, then each UTF-16 unit low byte first; a surrogate pair goes out as its two
  // units.
  QByteArray out("\xFF\xFE", 2);
  out.reserve(2 + (text_.size() + added_.size() + qsizetype(entries_.size()) * 2) * 2);
  auto append = [&out](QStringView s) {
    const qsizetype at = out.size();
    out.resize(at + s.size() * 2);
    char* p = out.data() + at;
    for (QChar c : s) {
      const char16_t u = c.unicode();
      *p++ = char(u & 0xFF);
      *p++ = char(u >> 8);
    }
  };
  struct {
    decltype(append)& put;
    void operator()(QStringView line) {
      put(line);
      put(u"\r\n");
    }
    void operator()(QStringView k, QStringView v) {
      put(k);
      put(u"=");
      put(v);
      put(u"\r\n");
    }
  } emit_{append};
  Emit(emit_);
  return out;
}

bool IniFile::SaveAs(const QString& path) {
  error_.clear();
  if (path.isEmpty()) {
    error_ = QStringLiteral("No file name to save the settings to.");
    return false;
  }
  // What no read sees is not written again, so rewrites never make the file grow.
  Tidy();
  // Tidy has already changed this object, even if the save then fails. path_ and modified_ change
  // only on success.
  if (!SaveFileWhole(path, ToBytes(), &error_)) return false;
  path_ = path;
  modified_ = false;
  return true;
}

// With an empty path_, SaveAs refuses.
bool IniFile::Save() { return SaveAs(path_); }

qsizetype IniFile::FindHeader(QStringView name, size_t* hash) const {
  // The hash is computed before the empty check, so WriteString gets a section hash even for a
  // section that does not exist yet.
  const size_t h = FoldedHash(name);
  if (hash) *hash = h;
  if (sectionSlots_.empty()) return -1;
  const quint32 e = sectionSlots_[HeaderSlotFor(name, h)].entry;
  return e == kNoEntry ? -1 : qsizetype(e);
}

qsizetype IniFile::FindKeyIn(qsizetype header, size_t sectionHash, QStringView key) const {
  if (keySlots_.empty()) return -1;
  const quint32 e = keySlots_[KeySlotFor(header, key, FoldedHash(key, sectionHash))].entry;
  return e == kNoEntry ? -1 : qsizetype(e);
}

qsizetype IniFile::SectionEnd(qsizetype header) const {
  // Stops at the next header of any name, a hidden duplicate included. As in Reindex, keys after
  // such a header are outside this section.
  qsizetype i = header + 1;
  while (i < qsizetype(entries_.size()) && entries_[size_t(i)].kind != kHeader) ++i;
  return i;
}

qsizetype IniFile::FindKeyEntry(const QString& section, const QString& key) const {
  size_t hash = 0;
  const qsizetype h = FindHeader(section, &hash);
  return h < 0 ? -1 : FindKeyIn(h, hash, key);
}

// Sections in file order, each name once, spelled as in its first header.
QStringList IniFile::Sections() const {
  QStringList out;
  out.reserve(qsizetype(sectionCount_));
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].kind != kHeader) continue;
    const QStringView name = HeaderName(View(entries_[i]));
    if (FindHeader(name) == qsizetype(i)) out.append(name.toString());  // the first of its name
  }
  return out;
}

// Keys in the order of their first lines, each spelled as written there.
QStringList IniFile::Keys(const QString& section) const {
  QStringList out;
  size_t hash = 0;
  const qsizetype h = FindHeader(section, &hash);
  if (h < 0) return out;
  const qsizetype end = SectionEnd(h);
  for (qsizetype i = h + 1; i < end; ++i) {
    QStringView k, v;
    if (entries_[size_t(i)].kind != kKey || !SplitKey(View(entries_[size_t(i)]), &k, &v)) continue;
    if (FindKeyIn(h, hash, k) == i) out.append(k.toString());  // the first line of its name
  }
  return out;
}

bool IniFile::SectionExists(const QString& section) const { return FindHeader(section) >= 0; }

bool IniFile::ValueExists(const QString& section, const QString& key) const {
  return FindKeyEntry(section, key) >= 0;
}

QString IniFile::ValueAt(qsizetype entry) const {
  QStringView k, v;
  // entry must be a key line. The value comes back with its quotes dropped and cut as any read
  // delivers it.
  SplitKey(View(entries_[size_t(entry)]), &k, &v);
  return Delivered(v);
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const qsizetype i = FindKeyEntry(section, key);
  // def is returned only for a missing key; a key with an empty value gives the empty text.
  return i < 0 ? def : ValueAt(i);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  const qsizetype i = FindKeyEntry(section, key);
  // def also comes for a value that is no integer. Quotes are dropped first, so 12 in quotes reads
  // as 12.
  return i < 0 ? def : StrToIntDef(ValueAt(i), def);
}

int64_t IniFile::ReadInt64(const QString& section, const QString& key, int64_t def) const {
  const qsizetype i = FindKeyEntry(section, key);
  return i < 0 ? def : StrToInt64Def(ValueAt(i), def);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  // Example: with def true, "abc" gives 1 and so true, "0" gives false, and "-5" gives true.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const {
  const qsizetype i = FindKeyEntry(section, key);
  return i < 0 ? def : StrToFloatDef(ValueAt(i), def);
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  // Line breaks become blanks before trimming, so "\r\nx" is stored as "x". A value's leading and
  // trailing blanks are not kept.
  const QString sec = Trim(Blank(section)).toString();
  const QString k = Trim(Blank(key)).toString();
  const QString v = Trim(Blank(value)).toString();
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
  // One bound covers both lines this may add: "[sec]" has sec + 2 characters and "k=v" has k + v +
  // 1, each at most the sum checked.
  if (sec.size() + k.size() + v.size() + 2 > kMaxLineLength) {
    error_ = QStringLiteral("The value of \"%1\" is too long to be stored.").arg(k);
    return false;
  }
  // Compaction renumbers entries, so it has to run before any entry number is looked up.
  CompactWhenLarge();
  // Set even when the value written equals the stored one.
  modified_ = true;
  size_t sectionHash = 0;
  const qsizetype h = FindHeader(sec, &sectionHash);
  if (h < 0) {
    // A blank line before a new section, as the profile functions write it.
    if (!entries_.empty()) {
      const Entry& last = entries_.back();
      const QStringView lv = View(last);
      // lastBreak is -1 for a one-line run, so then the whole view is its last line.
      const qsizetype lastBreak = std::max(lv.lastIndexOf(u'\r'), lv.lastIndexOf(u'\n'));
      // The empty run added here is written out as one empty line.
      if (last.kind != kRun || !Trim(lv.sliced(lastBreak + 1)).isEmpty()) entries_.push_back(Add(kRun, {}));
    }
    entries_.push_back(Add(kHeader, QLatin1Char('[') + sec + QLatin1Char(']')));
    entries_.push_back(Add(kKey, k + QLatin1Char('=') + v));
    // The header and key are the last two entries, the case AddToIndex treats as a new section.
    AddToIndex(qsizetype(entries_.size()) - 2, qsizetype(entries_.size()) - 1, sectionHash);
    return true;
  }
  if (const qsizetype i = FindKeyIn(h, sectionHash, k); i >= 0) {
    // The same name as before, so the tables stay as they are.
    Entry& e = entries_[size_t(i)];
    QStringView ek, ev;
    SplitKey(View(e), &ek, &ev);
    // The name keeps its stored spelling and only the value changes; the old line's text is left
    // in its buffer.
    e = Add(kKey, ek.toString() + QLatin1Char('=') + v);
    return true;
  }
  const qsizetype end = SectionEnd(h);
  // New keys go after the section's last line that is not blank; a run that
  // ends in blank lines is split there.
  qsizetype at = end;
  // Example: a last run made of "; x" and one empty line (length 5) has its text end at 3. It
  // keeps length 3, the empty line becomes a tail of length 0 at at, and the key is then inserted
  // at at, before that tail.
  while (at > h + 1 && entries_[size_t(at - 1)].kind == kRun) {
    Entry& run = entries_[size_t(at - 1)];
    const QStringView rv = View(run);
    const qsizetype textEnd = EndOfLastText(rv);
    // A run of blank lines only is stepped over, and the key goes before it.
    if (textEnd < 0) {
      --at;
      continue;
    }
    if (textEnd < rv.size()) {
      const qsizetype rest = NextLine(rv, textEnd);
      Entry tail = run;
      tail.start = run.start + quint32(rest);
      tail.length = quint32(rv.size() - rest);
      run.length = quint32(textEnd);
      entries_.insert(entries_.begin() + at, tail);
    }
    break;
  }
  // Inserting at or before an indexed entry shifts numbers the tables hold. The tail inserted
  // above shifted the same entries, so this one check covers both.
  const bool moves = at <= lastIndexed_;
  entries_.insert(entries_.begin() + at, Add(kKey, k + QLatin1Char('=') + v));
  // Entries the tables name moved on: the tables are built again.
  if (moves) Reindex();
  else AddToIndex(h, at, sectionHash);
  return true;
}

bool IniFile::WriteInteger(const QString& section, const QString& key, int64_t value) {
  // QString::number writes plain decimal digits with no locale separators.
  return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::WriteFloat(const QString& section, const QString& key, double value) {
  return WriteString(section, key, FloatToStr(value));
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
  // Only the section that reads use is searched; keys under a hidden duplicate header stay in
  // place.
  const qsizetype h = FindHeader(section);
  if (h < 0) return;
  const auto first = entries_.begin() + h + 1;
  const auto last = entries_.begin() + SectionEnd(h);
  // remove_if moves the kept entries forward in order; erase then drops what is left at the end of
  // the range.
  const auto kept = std::remove_if(first, last, [&](const Entry& e) {
    QStringView k, v;
    return e.kind == kKey && SplitKey(View(e), &k, &v) && SameName(k, key);
  });
  // Nothing matched, so modified_ and the tables stay as they are.
  if (kept == last) return;
  entries_.erase(kept, last);
  modified_ = true;
  Reindex();
}

void IniFile::EraseSection(const QString& section) {
  std::vector<Entry> out;
  out.reserve(entries_.size());
  bool erasing = false;
  for (const Entry& e : entries_) {
    // erasing is decided again at each header, so every section of the name is dropped whole,
    // while lines before the first header always stay.
    if (e.kind == kHeader) erasing = SameName(HeaderName(View(e)), section);
    if (!erasing) out.push_back(e);
  }
  if (out.size() == entries_.size()) return;
  entries_ = std::move(out);
  modified_ = true;
  Reindex();
}

}  // namespace nv
