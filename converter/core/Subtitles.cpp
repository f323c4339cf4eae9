#include "converter/core/Subtitles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <vector>

#include "converter/core/Profiles.h"
#include "platform/base/codepage.h"
#include "platform/base/ini.h"
#include "platform/base/regularfile.h"

namespace zentor {

QString ColorToHex8(int color) {
  return QStringLiteral("%1").arg(uint32_t(color), 8, 16, QChar(u'0')).toUpper();
}
QString ColorToHex6(int color) {
  return QStringLiteral("%1").arg(uint32_t(color) & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper();
}

QStringList StyleFileLines(const TOutFileSet& o, int mode, const QString& charset) {
  bool ok = false;
  int cropBottom = o.edtCropBottomText.trimmed().toInt(&ok);
  if (!ok) cropBottom = 0;
  const QString wh = GetVedioWidthHeight(o.ProfileStr);
  QString resX, resY;
  if (!wh.isEmpty()) {
    resX = wh.section(u',', 0, 0);
    resY = mode == 0 ? wh.section(u',', 1, 1) : QString::number(wh.section(u',', 1, 1).toInt() - cropBottom);
  } else {
    resX = QString::number(o.IFP_VideoWidth);
    resY = QString::number(o.IFP_VideoHeight - (mode == 0 ? 0 : cropBottom));
  }
  QStringList l{QStringLiteral("[Script Info]"),
                mode == 0 ? QStringLiteral("ScriptType: v4.00+") : QStringLiteral("ScriptType: v4.00"),
                QStringLiteral("PlayResX: ") + resX, QStringLiteral("PlayResY: ") + resY};
  if (mode == 0) {
    l << QStringLiteral("[V4+ Styles]")
      << QStringLiteral(
             "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
             "Bold, "
             "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
             "Alignment, "
             "MarginL, MarginR, MarginV, Encoding")
      << QStringLiteral(
             "Style: Default,Tahoma,%1,&H%2,&H0000ffff,&H%3,&H%3,1,0,0,0,100,100,0,0,1,2,0,2,20,20,%4,%5")
             .arg(o.SubtitleFontSize)
             .arg(ColorToHex8(o.btnPrimaryColourValue), ColorToHex8(o.btnOutlineColourValue))
             .arg(o.SubMarginV)
             .arg(charset);
  } else {
    l << QStringLiteral("[V4 Styles]")
      << QStringLiteral(
             "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, BackColour, "
             "Bold, "
             "Italic, BorderStyle,Outline, Shadow, Alignment, MarginL, MarginR, MarginV, AlphaLevel, "
             "Encoding")
      << QStringLiteral("Style: Default,Tahoma,%1,&H%2,&H00ff00,&H00ff00,&H%3,0,0,1,2,0,2,20,20,%4,0,%5")
             .arg(o.SubtitleFontSize)
             .arg(ColorToHex6(o.btnPrimaryColourValue), ColorToHex6(o.btnOutlineColourValue))
             .arg(o.SubMarginV)
             .arg(charset);
  }
  return l;
}

bool LooksLikeBig5(const QByteArray& ansi) {
  int count = 0;
  for (int i = 0; i + 1 < ansi.size(); i += 2) {
    const uint8_t lead = uint8_t(ansi[i]), trail = uint8_t(ansi[i + 1]);
    const bool trailLow = trail >= 0x40 && trail <= 0x7E, trailHigh = trail >= 0xA1 && trail <= 0xFE;
    if (((lead >= 0x81 && lead <= 0xA1) || (lead >= 0xF7 && lead <= 0xFE)) && (trailLow || trailHigh))
      ++count;
    else if (lead >= 0x81 && lead <= 0xFE && trailLow) ++count;
  }
  return count > 2;
}

namespace {
// A line of double-byte characters only, in the system code page: its bytes
// as they are. The code page round trip is done on the bytes themselves, so
// that pairs the library's converter has no mapping for (Big5 text read as
// GBK falls in GBK's user ranges) still count, as they do on the system the
// rule was made for.
bool AllDoubleByte(const QByteArray& line) {
  if (line.size() % 2 != 0) return false;
  for (int i = 0; i < line.size(); i += 2) {
    const uint8_t lead = uint8_t(line[i]), trail = uint8_t(line[i + 1]);
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail == 0x7F || trail > 0xFE) return false;
  }
  return true;
}
}  // namespace

QString GetEncoding(const QString& subtitleFile) {
  QFile f;
  if (nv::OpenRegularFile(f, subtitleFile, kMaxSubtitleFileBytes) != nv::TRegularFile::Opened)
    return QStringLiteral("1");
  const QByteArray bytes = f.read(4 << 20);
  std::vector<QByteArray> lines;
  if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    // Unicode text: each line in the system code page.
    for (const QString& line :
         nv::IniFile::DecodeFileText(bytes).split(QRegularExpression(QStringLiteral("\r?\n")))) {
      const QByteArray ansi = nv::EncodeAnsi(line);
      if (line.size() > 10 && ansi.size() == 2 * line.size()) lines.push_back(ansi);
    }
  } else {
    for (QByteArray line : bytes.split('\n')) {
      if (line.endsWith('\r')) line.chop(1);
      if (line.size() / 2 > 10 && AllDoubleByte(line)) lines.push_back(line);
    }
  }
  int big5 = 0, other = 0;
  for (const QByteArray& ansi : lines) {
    if (LooksLikeBig5(ansi)) {
      if (++big5 > 2) return QStringLiteral("136");
    } else if (++other > 3) {
      return QStringLiteral("1");
    }
  }
  return QStringLiteral("1");
}

QString TSubtitleCopies::SetStyleFile(const TOutFileSet& o, int mode) {
  if (mode != 0 && mode != 1) return {};
  const QString charset =
      o.SubtitleEncoding == 100 ? GetEncoding(o.SubtitleFile) : QString::number(o.SubtitleEncoding);
  std::lock_guard<std::mutex> g(lock_);
  QDir().mkpath(folder_);
  const QString copy = folder_ + QString::number(++SRTFileCount_) + (mode == 0 ? ".srt" : ".ssa");
  QFile::remove(copy);
  // Only a regular file is copied: a device or FIFO would never end.
  nv::TRegularFile read;
  const QByteArray text = nv::ReadRegularFile(o.SubtitleFile, kMaxSubtitleFileBytes, &read);
  QFile out(copy);
  const bool copied = read == nv::TRegularFile::Opened &&
                      out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
  out.close();
  QFile style(copy + QStringLiteral(".style"));
  if (style.open(QIODevice::WriteOnly | QIODevice::Truncate))
    style.write(StyleFileLines(o, mode, charset).join(u'\n').toUtf8() + '\n');
  return copied ? copy : QString();
}

QString FindSubtitleBesideFile(const QString& input) {
  const QFileInfo in(input);
  const QDir dir = in.dir();
  const QString base = in.completeBaseName();
  QStringList names;  // the folder's files, read once when a name is not there as written
  auto find = [&](const QString& ext) -> QString {
    const QString exact = dir.filePath(base + ext);
    if (QFileInfo(exact).isFile()) return exact;
    if (names.isEmpty()) names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& n : names)
      if (n.compare(base + ext, Qt::CaseInsensitive) == 0) return dir.filePath(n);
    return {};
  };
  for (const char* ext : {".srt", ".ssa", ".ass"})
    if (QString f = find(QString::fromLatin1(ext)); !f.isEmpty()) return f;
  if (!find(QStringLiteral(".idx")).isEmpty()) return find(QStringLiteral(".sub"));
  return {};
}

QStringList AudioTrackEntries(const QStringList& tracks, const QString& noAudio, const QString& keepOriginal,
                              const QString& disableAudio) {
  if (tracks.isEmpty()) return {noAudio};
  QStringList e = tracks;
  if (tracks.size() >= 2) e << keepOriginal;
  return e << disableAudio;
}

TAudioMap GetAudioMapOptions(const QString& profileStr, bool hasSubtitle, int entry,
                             const QStringList& entries) {
  TAudioMap m;
  const int count = int(entries.size());
  const bool audioOnly = IsAudioOnlyProfile(profileStr);
  const QString ext = GetProfileFileExt(profileStr);
  if (IsKeepAllAudioEntry(entry, count)) {
    if (audioOnly && !QStringList({".m4a", ".wma", ".mka", ".ogg"}).contains(ext)) {
      m.refusal = QStringLiteral("NotSupMulAudio");
      return m;
    }
    m.options = QStringLiteral(" -map 0");
    entry = 0;  // the preview plays the first track
  } else if (count > 1 && entry == count - 1) {
    if (audioOnly) {
      m.refusal = QStringLiteral("CanNotDisAudio");
      return m;
    }
    m.trackIndex = -2;
    m.options = hasSubtitle ? QString() : QStringLiteral("-an");
    m.mute = true;
    return m;
  } else if (count <= 1) {
    return m;
  }
  const QString text = entries.value(entry);
  const int ch = text.indexOf(QLatin1String("ch [x"));
  if (ch > 0 && text[ch - 1].isDigit()) m.channels = text[ch - 1].digitValue();
  static const QRegularExpression kIndex(QStringLiteral("\\[x([0-9A-Fa-f]+)\\]"));
  const auto im = kIndex.match(text);
  const int index = im.hasMatch() ? im.captured(1).toInt(nullptr, 16) : -1;
  m.previewStream = index;
  if (m.options == QLatin1String(" -map 0")) {
    m.channels = -1;
    return m;
  }
  if (entry != 0 && index >= 0) {
    m.trackIndex = index;
    if (!hasSubtitle)
      m.options = audioOnly ? QStringLiteral(" -map 0:a:%1").arg(entry)
                            : QStringLiteral(" -map 0:v -map 0:a:%1").arg(entry);
  }
  return m;
}

}  // namespace zentor
