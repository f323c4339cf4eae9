/*
 * Reads profile strings whose fields are separated by "||", "&", "@" and "+" into options and the
 * values derived from them (extension, frame size, combined bitrate, output size). It also loads a
 * scrambled profile table into categories, refusing cut-short files and profiles that do not
 * decode, parse or name a proper format. OptimizeProfileForFile lowers a profile's values to those
 * of the probed input, asking first unless auto-optimise is on. AVSMemoryMax divides memory among
 * script items.
 */
#include "converter/core/Profiles.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "converter/core/Languages.h"
#include "platform/base/crc32.h"
#include "platform/base/format.h"
#include "platform/base/ini.h"
#include "platform/base/regularfile.h"
#include "resources/profiletable/scramble.h"

namespace zentor {

namespace {

// Cuts the text up to sep off s; the whole rest when sep is missing.
QString Take(QString& s, const QString& sep) {
  // Example: with s = "a||b||c", Take(s, "||") returns "a" and leaves "b||c".
  const int i = s.indexOf(sep);
  QString r;
  if (i < 0) {
    r = s;
    s.clear();
  } else {
    r = s.left(i);
    s = s.mid(i + sep.size());
  }
  return r;
}

int ToInt(const QString& t, int def) {
  bool ok = false;
  const int v = t.trimmed().toInt(&ok);
  return ok ? v : def;
}

double ToFloat(const QString& t, double def) {
  bool ok = false;
  const double v = t.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? v : def;
}

// Format names reach the option text and the output's extension: letters,
// digits and "_" only.
bool IsFormatName(const QString& t, bool mayBeEmpty) {
  // isLetter alone would also accept letters of other scripts, so letters are limited to code
  // points below 128.
  if (t.isEmpty()) return mayBeEmpty;
  for (const QChar ch : t)
    if (!(ch.isDigit() || (ch.unicode() < 128 && ch.isLetter()) || ch == QLatin1Char('_'))) return false;
  return true;
}

// Far beyond the tables the programs ship and the user's profiles.
constexpr qint64 kMaxProfileTableBytes = 16LL << 20;

}  // namespace

// Example: "C||K||T||mp4||3&mp4@Original&h264&25&800&44100&aac&2&128+..." gives FileFormats "mp4",
// Formats "mp4", an empty resolution, h264, frame rate "25", 800, 44100, aac, 2 and 128. An
// unreadable sample rate becomes 44100 and channels 2; bitrates are clamped to their maxima.
TOutputProfileOptions ParseProfileString(const QString& profileStr) {
  TOutputProfileOptions p;
  QString s = profileStr;
  for (int i = 0; i < 3; ++i) Take(s, "||");
  p.FileFormats = Take(s, "||");
  Take(s, "&");  // picture index
  const QString formats = Take(s, "@");
  if (!formats.isEmpty()) p.Formats = formats;
  const QString res = Take(s, "&");
  p.V_Resolution = res.compare("Original", Qt::CaseInsensitive) == 0 ? QString() : res;
  p.V_Encoder = Take(s, "&");
  const QString rate = Take(s, "&");
  p.V_FrameRate = rate.compare("Original", Qt::CaseInsensitive) == 0 ? QString() : rate;
  p.V_BitRate = std::clamp(ToInt(Take(s, "&"), 0), 0, kMaxVideoKbps);
  p.A_SampleRate = ToInt(Take(s, "&"), 44100);
  p.A_Encoder = Take(s, "&");
  p.A_Channel = uint8_t(std::clamp(ToInt(Take(s, "&"), 2), 0, 255));
  p.A_BitRate = std::clamp(ToFloat(Take(s, "+"), 0), 0.0, double(kMaxAudioKbps));
  return p;
}

// The value starts at the title. It needs a title and a fourth field, a whole-number picture index
// before the first "&", and an "@" after a non-empty container that holds no "&".
// "T||mp4||3&mp4@..." passes, "T||mp4||x&mp4@" fails.
bool IsValidProfileValue(const QString& value) {
  QString s = value;
  if (!s.contains("||")) return false;
  Take(s, "||");
  if (!s.contains("||")) return false;
  Take(s, "||");
  if (!s.contains("&")) return false;
  bool ok = false;
  Take(s, "&").toInt(&ok);
  if (!ok) return false;
  const int at = s.indexOf('@');
  return at > 0 && s.left(at).indexOf('&') < 0;
}

QString GetProfileFileExt(const QString& profileStr) {
  return "." + ParseProfileString(profileStr).Formats.toLower();
}

uint8_t GetFileOutPutChannels(const QString& profileStr) { return ParseProfileString(profileStr).A_Channel; }

bool IsAudioOnlyProfile(const QString& profileStr) {
  const TOutputProfileOptions p = ParseProfileString(profileStr);
  return p.V_BitRate == 0 && p.V_Encoder.isEmpty() && p.V_FrameRate.isEmpty() && p.V_Resolution.isEmpty();
}

int GetVedioBitRate(const QString& profileStr) {
  const TOutputProfileOptions p = ParseProfileString(profileStr);
  int r = 0;
  // Both bitrates are in kbps and the sum is in bits per second: 800 and 128 give 928000.
  if (p.V_BitRate > 0) r += int(std::lround(p.V_BitRate * 1000.0));
  if (p.A_BitRate > 0) r += int(std::lround(p.A_BitRate * 1000.0));
  return r;
}

QString GetVedioWidthHeight(const QString& profileStr) {
  const TOutputProfileOptions p = ParseProfileString(profileStr);
  if (p.V_Resolution.isEmpty()) return {};
  return QString::number(GetVedioWidth(profileStr)) + "," + QString::number(GetVedioHeight(profileStr));
}

int GetVedioWidth(const QString& profileStr) {
  const QString r = ParseProfileString(profileStr).V_Resolution;
  // Without a resolution the width is 640 and the height (below) is 0.
  if (r.isEmpty()) return 640;
  return ToInt(r.section('*', 0, 0), 0);
}

int GetVedioHeight(const QString& profileStr) {
  const QString r = ParseProfileString(profileStr).V_Resolution;
  if (r.isEmpty()) return 0;
  return ToInt(r.section('*', 1, 1), 0);
}

QString OutputSizeText(const QString& profileStr, double inputLengthUs) {
  // Example: 928000 bit/s over 60 s gives 928000 * 60 / 8 / 1000 / 1024 = 6.796875, shown as
  // "6.80MB".
  const double mb = GetVedioBitRate(profileStr) * (inputLengthUs / 1000000.0) / 8 / 1000 / 1024;
  return QString::asprintf("%.2fMB", mb);
}

QString TProfileTable::Cell(int category, int profile) const {
  if (category < 0 || category >= Categories.size()) return {};
  const auto& c = Categories[category];
  if (profile < 0 || profile >= c.Profiles.size()) return {};
  return c.Profiles[profile].Cell;
}

TProfileTable LoadProfileTable(const QString& fileName, uint32_t key) {
  TProfileTable t;
  t.Key = key;
  // A missing file gives an empty table without error; a broken symlink goes on to the read, which
  // reports it.
  if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink()) return t;
  nv::TRegularFile read;
  const QByteArray bytes = nv::ReadRegularFile(fileName, kMaxProfileTableBytes, &read);
  if (read != nv::TRegularFile::Opened) {
    t.Error = QStringLiteral("The profile table \"%1\" cannot be read: %2.")
                  .arg(fileName, nv::RegularFileProblem(read));
    return t;
  }
  // Every line the table's writer makes ends with a line break and every
  // category holds profiles: a table without them was cut short (at a line
  // end, it leaves the last category without its profiles), and what is left
  // of its last profile would be taken with wrong values.
  const QString text = nv::IniFile::DecodeFileText(bytes);
  nv::IniFile ini;
  ini.LoadFromBytes(bytes);
  const QStringList sections = ini.Sections();
  if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
    t.Error = nv::Format(lang::ProfileTable_CutShort, fileName);
    return t;
  }
  // Only the last section is checked here: if it holds just "ii", the file ended after its header
  // line.
  if (!sections.isEmpty() && ini.Keys(sections.last()).size() < 2) {
    t.Error = nv::Format(lang::ProfileTable_CutAfter, fileName, sections.last());
    return t;
  }
  QStringList errors;
  int bad = 0;
  for (const QString& sec : sections) {
    const QStringList keys = ini.Keys(sec);
    // The program never writes a category without profiles: one has lost them.
    if (keys.size() < 2) {
      errors << nv::Format(lang::ProfileTable_NoProfiles, fileName, sec);
      continue;
    }
    TProfileCategory c;
    c.Caption = sec;
    // Key 0 is the section's "ii" entry, so profiles are read from key 1 on.
    c.ImageIndex = ini.ReadInteger(sec, "ii", 0);
    c.KeyCount = int(keys.size());
    for (int j = 1; j < keys.size(); ++j) {
      const QString stored = ini.ReadString(sec, keys[j]);
      // The reader cuts a longer value, so one of that length is not whole.
      if (stored.size() >= nv::kIniMaxValueLength) {
        errors << nv::Format(lang::ProfileTable_TooLong, keys[j], sec, fileName, kMaxProfileValueLength);
        continue;
      }
      QString value;
      // Undecodable profiles are only counted; one summary line is put before the other errors
      // once every section is read.
      if (!nv::DecodeProfileTable(stored, key, &value) || !IsValidProfileValue(value)) {
        ++bad;
        continue;
      }
      const TOutputProfileOptions o = ParseProfileString(sec + "||" + keys[j] + "||" + value);
      // Profiles with a bad format go to Refused, not to Error, and the rest of the table still
      // loads.
      if (!IsFormatName(o.Formats, false) || !IsFormatName(o.FileFormats, true)) {
        t.Refused << QStringLiteral(
                         "The profile \"%1\" of \"%2\" is left out: its format \"%3\" is not a format name.")
                         .arg(keys[j], sec, IsFormatName(o.Formats, false) ? o.FileFormats : o.Formats);
        continue;
      }
      TProfileItem p;
      p.Key = keys[j];
      p.Cell = sec + "||" + keys[j] + "||" + value;
      QString s = value;
      Take(s, "||");
      Take(s, "||");
      p.ImageIndex = ToInt(Take(s, "&"), 0);
      c.Profiles << p;
    }
    // KeyCount is counted again after skipped profiles, so it matches Profiles plus "ii".
    c.KeyCount = int(c.Profiles.size()) + 1;
    if (!c.Profiles.isEmpty()) t.Categories << c;
  }
  if (bad > 0)
    errors.prepend(
        QStringLiteral("%1 profile(s) of \"%2\" could not be read; the table does not belong to this "
                       "program or is damaged.")
            .arg(bad)
            .arg(fileName));
  t.Error = errors.join('\n');
  return t;
}

uint32_t ProgramTableKey(const QString& executable) {
  uint32_t crc = 0xFFFFFFFFu;
  nv::FileCrc32(executable, &crc);
  return crc;
}

bool OptimizeProfileForFile(TOutFileSet& o, bool* autoOpt, const std::function<int(const QString&)>& ask) {
  const TOutputProfileOptions p = ParseProfileString(o.ProfileStr);
  // Audio-only profiles and the disc formats named in the text below are left alone; the format
  // test finds the name anywhere in that text.
  if (p.V_Encoder.isEmpty()) return false;
  const QString ff = p.FileFormats;
  if (!ff.isEmpty() && QStringLiteral("vcd.pvcd.nvcd.svcd.dvd.pdvd.ndvd.fix").contains(ff)) return false;
  // An input value that is not known (0 or below) is never "lower".
  const bool vbr = o.IFP_VideoBitRate > 0 && int64_t(p.V_BitRate) * 1000 > o.IFP_VideoBitRate;
  const bool fr = QFileInfo::exists(o.FileName) && !p.V_FrameRate.isEmpty() && o.IFP_VideoFrameRate > 0 &&
                  std::llround(ToFloat(p.V_FrameRate, 0) * 1000) > std::llround(o.IFP_VideoFrameRate * 1000);
  const bool abr = o.IFP_AudioBitRate > 0 && p.A_BitRate * 1000 > o.IFP_AudioBitRate;
  const bool size =
      !p.V_Resolution.isEmpty() && o.IFP_VideoWidth > 0 && o.IFP_VideoHeight > 0 &&
      (GetVedioWidth(o.ProfileStr) > o.IFP_VideoWidth || GetVedioHeight(o.ProfileStr) > o.IFP_VideoHeight);
  if (!(vbr || fr || abr || size)) return false;
  // Without a callback the answer is No; "Yes to all" sets *autoOpt, so the files that follow are
  // not asked.
  if (!*autoOpt) {
    const int a = ask ? ask(o.IFP_Caption) : oaNo;
    if (a == oaNo) return false;
    if (a == oaYesToAll) *autoOpt = true;
  }
  QString s = o.ProfileStr;
  auto replaceFirst = [&s](const QString& from, const QString& to) {
    const int i = s.indexOf(from);
    if (i >= 0) s.replace(i, from.size(), to);
  };
  if (vbr)
    replaceFirst("&" + QString::number(p.V_BitRate) + "&",
                 "&" + QString::number((std::lround(o.IFP_VideoBitRate / 1000.0) / 8 + 1) * 8) + "&");
  if (fr)
    replaceFirst("&" + p.V_FrameRate + "&", "&" + QString::asprintf("%.3f", o.IFP_VideoFrameRate) + "&");
  if (abr) {
    // Rounded down to a multiple of 32 kbps: 100000 bit/s gives k = 100 and "96". When that is 0,
    // the text is "64" if k is at least 4, otherwise "4".
    const long k = std::lround(o.IFP_AudioBitRate / 1000.0);
    const long q = (k / 32) * 32;
    const QString to =
        q > 0 ? QString::number(q) : ((k / 4) * 4 > 0 ? QStringLiteral("64") : QStringLiteral("4"));
    // The bitrate is written as the table has it, so look for the field's own text.
    const QString tail = s.section('+', 0, 0);
    // The audio bitrate is the last "&" field before the first "+", which the text after that "&"
    // replaces.
    const int amp = tail.lastIndexOf('&');
    if (amp >= 0) s.replace(amp + 1, tail.size() - amp - 1, to);
  }
  // "Original" is read back as an empty resolution, so the input's own size is kept.
  if (size) replaceFirst("@" + p.V_Resolution + "&", "@Original&");
  o.ProfileStr = s;
  return true;
}

// The result lies between 16 and 64 and is a multiple of 4: 100 MB with one item gives 50, rounded
// to 48; 20 MB gives 16; 4096 MB with two items is capped at 64. A count of items of 0 or less
// counts as 1.
int AVSMemoryMax(int64_t memoryMB, int scriptItems) {
  const int64_t k = std::max(1, scriptItems);
  const int64_t a = (memoryMB / 2) / k;
  int64_t r = (a / 4) * 4;
  if (a / 4 < 4) r = 16;
  if (r > 64) r = 64;
  return int(r);
}

}  // namespace zentor
