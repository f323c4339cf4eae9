/*
 * Prepares an item's external subtitles and audio-track choices. Every read goes through the
 * regular-file opener with a size cap. GetEncoding and SetStyleFile share CharsetOfKind for the
 * detected character set. SetStyleFile numbers each copy under its lock, writes the copy, then the
 * .style companion built by StyleFileLines. The audio part builds the track box entries and, for a
 * chosen entry, the map options and preview values parsed back from the entry text.
 */
#include "converter/core/Subtitles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <vector>

#include "converter/core/Languages.h"
#include "converter/core/Profiles.h"
#include "platform/base/format.h"
#include "platform/base/regularfile.h"
#include "platform/base/textdetect.h"

namespace zentor {

QString SubtitleFileRefusal(const QString& file) {
  // The not-a-file message takes precedence; only after it does the open apply the size cap.
  const QString notAFile = NotAFileMessage(file);
  if (!notAFile.isEmpty()) return notAFile;
  QFile probe;
  switch (nv::OpenRegularFile(probe, file, kMaxSubtitleFileBytes)) {
    case nv::TRegularFile::Opened: return {};
    case nv::TRegularFile::TooLarge:
      return nv::Format(lang::OutputSettings_SubtitleTooLarge, {file, int(kMaxSubtitleFileBytes >> 20)});
    default: return nv::Format(lang::OutputSettings_SubtitleNotOpened, {file});
  }
}

QString ColorToHex8(int color) {
  // The cast to unsigned makes a colour with the top bit set print as eight digits rather than
  // with a minus sign.
  return QStringLiteral("%1").arg(uint32_t(color), 8, 16, QChar(u'0')).toUpper();
}
QString ColorToHex6(int color) {
  return QStringLiteral("%1").arg(uint32_t(color) & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper();
}

QStringList StyleFileLines(const TOutFileSet& o, int mode, const QString& charset) {
  bool ok = false;
  // An unparsable bottom crop counts as 0.
  int cropBottom = o.edtCropBottomText.trimmed().toInt(&ok);
  if (!ok) cropBottom = 0;
  const QString wh = GetVedioWidthHeight(o.ProfileStr);
  QString resX, resY;
  if (!wh.isEmpty()) {
    resX = wh.section(u',', 0, 0);
    // Only mode 1 subtracts the crop: "1280,720" with crop 40 gives PlayResY 680, while mode 0
    // keeps 720.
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

namespace {
// Subtitle files are read whole up to this size for the charset guess.
constexpr qint64 kMaxSubtitleBytes = 4 << 20;

// The charset text of a detected kind: GBK and Big5 by their Windows font
// character sets, everything else (Unicode, ANSI) the default set.
QString CharsetOfKind(int kind) {
  if (kind == nv::tkGbk) return QStringLiteral("134");
  if (kind == nv::tkBig5) return QStringLiteral("136");
  return QStringLiteral("1");
}
}  // namespace

QString GetEncoding(const QString& subtitleFile) {
  QFile f;
  if (nv::OpenRegularFile(f, subtitleFile, kMaxSubtitleFileBytes) != nv::TRegularFile::Opened)
    return QStringLiteral("1");
  // A file that cannot be opened, or is over the file cap, gives "1"; detection looks only at the
  // first kMaxSubtitleBytes.
  return CharsetOfKind(nv::DetectTextKind(nv::ReadUpTo(f, kMaxSubtitleBytes), true));
}

QString TSubtitleCopies::SetStyleFile(const TOutFileSet& o, int mode) {
  // Other modes return before the counter moves, so no number is used up.
  if (mode != 0 && mode != 1) return {};
  QString charset = QString::number(o.SubtitleEncoding);
  // AUTO: the copy is the detected text in UTF-8 with a byte-order mark, so
  // that the preview and the conversion read it alike whatever it was
  // written in; a file that is no text gets no copy.
  QByteArray converted;
  bool readable = true;
  const bool convert = o.SubtitleEncoding == 100;
  if (convert) {
    QFile in;
    // One byte more than the cap is asked for so that a file over the cap can be noticed below.
    const QByteArray bytes =
        nv::OpenRegularFile(in, o.SubtitleFile, kMaxSubtitleFileBytes) == nv::TRegularFile::Opened
            ? nv::ReadUpTo(in, kMaxSubtitleBytes + 1)
            : QByteArray();
    const int kind = nv::DetectTextKind(bytes, true);
    const QString text = nv::DecodeTextKind(bytes, kind);
    // Empty input, input over the cap, or nothing decoded means no copy is made, yet the companion
    // is still written.
    readable = !bytes.isEmpty() && bytes.size() <= kMaxSubtitleBytes && !text.isEmpty();
    converted = "\xEF\xBB\xBF" + text.toUtf8();
    charset = CharsetOfKind(kind);
  }
  // Numbering, the copy and its companion all happen under one lock, so two slots never share a
  // number.
  std::lock_guard<std::mutex> g(lock_);
  QDir().mkpath(folder_);
  const QString copy = folder_ + QString::number(++SRTFileCount_) + (mode == 0 ? ".srt" : ".ssa");
  // Clears any earlier file of this number, so a failed write leaves nothing stale behind.
  QFile::remove(copy);
  bool copied = false;
  if (convert) {
    QFile out(copy);
    copied =
        readable && out.open(QIODevice::WriteOnly) && out.write(converted) == converted.size() && out.flush();
  } else {
    // Only a regular file is copied: a device or FIFO would never end.
    nv::TRegularFile read;
    const QByteArray text = nv::ReadRegularFile(o.SubtitleFile, kMaxSubtitleFileBytes, &read);
    QFile out(copy);
    copied = read == nv::TRegularFile::Opened && out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
             out.write(text) == text.size();
  }
  QFile style(copy + QStringLiteral(".style"));
  if (style.open(QIODevice::WriteOnly | QIODevice::Truncate))
    style.write(StyleFileLines(o, mode, charset).join(u'\n').toUtf8() + '\n');
  // The .style file may exist even when "" is returned.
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
    // The listing is read on the first miss and reused by later lookups.
    if (names.isEmpty()) names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& n : names)
      if (n.compare(base + ext, Qt::CaseInsensitive) == 0) return dir.filePath(n);
    return {};
  };
  for (const char* ext : {".srt", ".ssa", ".ass"})
    if (QString f = find(QString::fromLatin1(ext)); !f.isEmpty()) return f;
  // A .sub counts only with its .idx: movie.idx with movie.SUB returns movie.SUB, while movie.sub
  // alone returns "".
  if (!find(QStringLiteral(".idx")).isEmpty()) return find(QStringLiteral(".sub"));
  return {};
}

QStringList AudioTrackEntries(const QStringList& tracks, const QString& noAudio, const QString& keepOriginal,
                              const QString& disableAudio) {
  if (tracks.isEmpty()) return {noAudio};
  QStringList e = tracks;
  // One track gives [t1, disable]; two give [t1, t2, keep, disable], so keep-all sits at count-2
  // as IsKeepAllAudioEntry expects.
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
    // The " -map 0" test below then resets channels and returns before a track is picked.
    entry = 0;  // the preview plays the first track
  } else if (count > 1 && entry == count - 1) {
    if (audioOnly) {
      m.refusal = QStringLiteral("CanNotDisAudio");
      return m;
    }
    // -2 marks no track; -an is left out when a subtitle is present.
    m.trackIndex = -2;
    m.options = hasSubtitle ? QString() : QStringLiteral("-an");
    m.mute = true;
    return m;
  } else if (count <= 1) {
    return m;
  }
  const QString text = entries.value(entry);
  const int ch = text.indexOf(QLatin1String("ch [x"));
  // Only the single digit just before "ch [x" is read: "6ch [x1]" gives 6.
  if (ch > 0 && text[ch - 1].isDigit()) m.channels = text[ch - 1].digitValue();
  static const QRegularExpression kIndex(QStringLiteral("\\[x([0-9A-Fa-f]+)\\]"));
  const auto im = kIndex.match(text);
  // Hexadecimal: "[x1A]" gives 26; with no bracket the index is -1.
  const int index = im.hasMatch() ? im.captured(1).toInt(nullptr, 16) : -1;
  m.previewStream = index;
  if (m.options == QLatin1String(" -map 0")) {
    m.channels = -1;
    return m;
  }
  // The map selects audio stream number `entry`, not the parsed index; entry 0 keeps the default
  // mapping.
  if (entry != 0 && index >= 0) {
    m.trackIndex = index;
    if (!hasSubtitle)
      m.options = audioOnly ? QStringLiteral(" -map 0:a:%1").arg(entry)
                            : QStringLiteral(" -map 0:v -map 0:a:%1").arg(entry);
  }
  return m;
}

}  // namespace zentor
