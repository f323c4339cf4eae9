/*
 * Reads and writes the album-level sections of a picture list's INI file. Writing goes through
 * WriteAlbumSections, which stores only values that differ from their defaults and passes file
 * paths and overlay pictures through the packager. Reading applies one section at a time through
 * ReadAlbumSection. File keys go through ReadListFileKey and TPathRule::Resolve, which report and
 * clear refused or missing paths, and overlay strings go through CheckOverlayImages and
 * ReplaceMissingFonts. Reports are collected only when a list is given.
 */
#include "Quill/lists/AlbumSettings.h"

#include "Quill/core/Languages.h"
#include "Quill/lists/PackageCopy.h"
#include "platform/base/ini.h"
#include "platform/base/paths.h"

namespace quill {

namespace {

// Prefix that marks an overlay picture stored as a packaged copy; what follows it is a bare name
// in the list's folder.
const QString kPackaged = QStringLiteral("|Z:|");

// A null reports list drops the message.
void Report(QStringList* reports, const QString& text) {
  if (reports) reports->append(text);
}

// Keys absent from the file read back as the defaults ReadClip starts from, so defaults are not
// written; aspect ratio and frame rate are written only for video clips (Kind 1).
void WriteClip(nv::IniFile& ini, const QString& s, const TAlbumClip& c, TPackager& store) {
  if (c.Enabled) ini.WriteBool(s, "0", true);
  if (c.Kind != 0) ini.WriteInteger(s, "1", c.Kind);
  if (!c.File.isEmpty()) ini.WriteString(s, "2", store.File(c.File));
  if (!c.Texts.isEmpty()) ini.WriteString(s, "3", c.Texts);
  if (!c.Images.isEmpty()) ini.WriteString(s, "4", store.Overlay(c.Images));
  if (!c.EdgeImage.isEmpty()) ini.WriteString(s, "5", store.File(c.EdgeImage));
  if (c.Duration != 5) ini.WriteInteger(s, "7", c.Duration);
  if (c.StartsMusic) ini.WriteBool(s, "8", true);
  if (c.Flag9) ini.WriteBool(s, "9", true);
  if (c.Kind == 1 && c.AspectRatio != 1.778) ini.WriteFloat(s, "10", c.AspectRatio);
  if (c.Kind == 1 && c.FrameRate != 25) ini.WriteInteger(s, "11", c.FrameRate);
}

void ReadClip(const nv::IniFile& ini, const QString& s, const TPathRule& rule, TAlbumClip& c,
              QStringList* reports, const QString& fonts, bool* missingFonts) {
  // Starts from defaults so keys missing from the section keep them; an unknown Kind falls back to
  // 0, and a clip whose file is missing or refused is switched off.
  c = TAlbumClip();
  c.Enabled = ini.ReadBool(s, "0", false);
  c.Kind = ini.ReadInteger(s, "1", 0);
  if (c.Kind != 0 && c.Kind != 1) c.Kind = 0;
  c.File = ReadListFileKey(ini, s, "2", rule, reports);
  if (c.File.isEmpty()) c.Enabled = false;
  c.Texts = ini.ReadString(s, "3");
  if (!fonts.isEmpty()) c.Texts = ReplaceMissingFonts(c.Texts, fonts, missingFonts);
  c.Images = CheckOverlayImages(ini.ReadString(s, "4"), rule, rule.LoadMode == 1, reports);
  c.EdgeImage = ReadListFileKey(ini, s, "5", rule, reports);
  c.Duration = ini.ReadInt64(s, "7", 5);
  c.StartsMusic = ini.ReadBool(s, "8", false);
  c.Flag9 = ini.ReadBool(s, "9", false);
  c.AspectRatio = ini.ReadFloat(s, "10", 1.778);
  c.FrameRate = ini.ReadInteger(s, "11", 25);
}

}  // namespace

QString ReadListFileKey(const nv::IniFile& ini, const QString& s, const QString& key, const TPathRule& rule,
                        QStringList* reports) {
  const QString stored = ini.ReadString(s, key);
  // An empty key gives an empty path without a report; a refused path is reported by Resolve, and
  // a missing file is reported here.
  if (stored.isEmpty()) return {};
  const QString path = rule.Resolve(stored, reports);
  if (path.isEmpty()) return {};
  if (!Exists(path)) {
    Report(reports, OpenMissingMessage(path));
    return {};
  }
  return path;
}

QString OpenMissingMessage(const QString& path) {
  return QStringLiteral("打开文件错误！无法找到文件: %1 ，可能文件已被移动、删除，或已被改名！").arg(path);
}

QString SaveMissingMessage(const QString& path) {
  return QStringLiteral("保存文档错误！文件 %1 无法找到，可能已被移动、删除，或已被改名！").arg(path);
}

void WriteAlbumSections(nv::IniFile& ini, const TAlbumSettings& a, TPackager& store) {
  WriteClip(ini, "Header", a.Header, store);
  WriteClip(ini, "Trailer", a.Trailer, store);
  if (!a.FrameImageFile.isEmpty()) ini.WriteString("VFrame", "0", store.File(a.FrameImageFile));
  if (a.FrameEnabled) ini.WriteBool("VFrame", "1", true);
  if (a.FrameInHeader) ini.WriteBool("VFrame", "2", true);
  if (a.FrameInTrailer) ini.WriteBool("VFrame", "3", true);
  if (!a.BGImageFile.isEmpty()) ini.WriteString("BG", "0", store.File(a.BGImageFile));
  if (a.BGEnabled) ini.WriteBool("BG", "1", true);
  if (a.BGColor != 0) ini.WriteInteger("BG", "2", a.BGColor);
  if (!a.LogoTexts.isEmpty()) ini.WriteString("Logo", "11", a.LogoTexts);
  if (!a.LogoImages.isEmpty()) ini.WriteString("Logo", "21", store.Overlay(a.LogoImages));
  // The logo flags default to true, so only a false value is stored; the option strings at keys 1
  // to 3 are written even when empty.
  if (!a.LogoInHeader) ini.WriteBool("Logo", "30", false);
  if (!a.LogoInTrailer) ini.WriteBool("Logo", "31", false);
  if (a.ProfileIndex != 0) ini.WriteInteger("Options", "0", a.ProfileIndex);
  ini.WriteString("Options", "1", a.ProfileString);
  ini.WriteString("Options", "2", a.LogoResolution);
  ini.WriteString("Options", "3", a.DescriptionResolution);
  if (a.CustomWidth != 1280) ini.WriteInteger("Options", "4", a.CustomWidth);
  if (a.CustomHeight != 852) ini.WriteInteger("Options", "5", a.CustomHeight);
}

QString TPathRule::Resolve(const QString& stored, QStringList* reports) const {
  if (stored.isEmpty()) return {};
  // Any mode but 1 takes the stored path as written, converted by FromStoredPath.
  if (LoadMode != 1) return nv::FromStoredPath(stored);
  // A packaged list names copies in its own folder by bare name only.
  if (!nv::IsSafeLeafName(stored)) {
    Report(reports, lang::Messages_ListNamesOtherFolder.arg(stored));
    return {};
  }
  // Folder ends with a separator, so Folder "/lists/" and "a.jpg" give "/lists/a.jpg".
  return Folder + stored;
}

QString CheckOverlayImages(const QString& images, const TPathRule& rule, bool byName, QStringList* reports) {
  if (images.isEmpty()) return {};
  QString out;
  for (const QString& text : SplitOverlayItems(images)) {
    std::optional<TOverlayItemParts> item = SplitOverlayItem(text);
    if (!item) continue;  // no picture path: not an item
    QString path = item->Payload;
    // A "|Z:|" item is resolved as a packaged bare name in rule.Folder whatever rule.LoadMode is;
    // a refused name drops the item.
    if (path.startsWith(kPackaged)) {
      path = TPathRule{1, rule.Folder}.Resolve(path.mid(kPackaged.size()), reports);
      if (path.isEmpty()) continue;
    } else {
      path = nv::FromStoredPath(path);
    }
    // Items whose file is missing are dropped; the kept ones are joined back with their payload
    // replaced by the resolved path.
    if (!Exists(path)) {
      Report(reports, OpenMissingMessage(byName ? nv::ExtractFileName(path) : path));
      continue;
    }
    item->Payload = path;
    out += item->Join();
  }
  return out;
}

QString ReplaceMissingFonts(const QString& texts, const QString& installedFonts, bool* missing) {
  if (texts.isEmpty()) return {};
  // Keeps any text before the first item head; when there is no head, indexOf gives -1 and nothing
  // is kept.
  QString out = texts.left(std::max<qsizetype>(0, texts.indexOf(kOverlayHeadText)));
  for (QString text : SplitOverlayItems(texts)) {
    std::optional<TOverlayItemParts> item = SplitOverlayItem(text);
    if (item) {
      QStringList fields = item->Fields.split(u'&');
      // The font name is the third '&'-separated field; items with fewer fields, and unparsed
      // ones, pass unchanged. Because this is a substring test, a name found inside a longer
      // installed name counts as present.
      if (fields.size() > 2 && !installedFonts.contains(fields[2])) {
        fields[2] = QStringLiteral("Tahoma");
        if (missing) *missing = true;
        item->Fields = fields.join(u'&');
        text = item->Join();
      }
    }
    out += text;
  }
  return out;
}

void ReadAlbumSection(const nv::IniFile& ini, const QString& section, const TPathRule& rule,
                      TAlbumSettings& a, QStringList* reports, const QString& fonts, bool* missingFonts) {
  // Section names match case-insensitively, while keys are read from the section under the name as
  // given.
  const QString s = section.toLower();
  if (s == "header") {
    ReadClip(ini, section, rule, a.Header, reports, fonts, missingFonts);
    // A picture header that starts the music moves the music start back by the header's duration,
    // so Duration 5 gives -5; otherwise the offset is 0.
    a.MusicStartOffset = a.Header.StartsMusic && a.Header.Kind == 0 ? -a.Header.Duration : int64_t(0);
  } else if (s == "trailer") {
    ReadClip(ini, section, rule, a.Trailer, reports, fonts, missingFonts);
  } else if (s == "vframe") {
    a.FrameImageFile = ReadListFileKey(ini, section, "0", rule, reports);
    a.FrameEnabled = ini.ReadBool(section, "1", false);
    a.FrameInHeader = ini.ReadBool(section, "2", false);
    a.FrameInTrailer = ini.ReadBool(section, "3", false);
  } else if (s == "bg") {
    a.BGImageFile = ReadListFileKey(ini, section, "0", rule, reports);
    // The background stays off when its picture was not found.
    a.BGEnabled = ini.ReadBool(section, "1", false) && !a.BGImageFile.isEmpty();
    // The colour is read as 64 bits and narrowed to 32.
    a.BGColor = uint32_t(ini.ReadInt64(section, "2", 0));
  } else if (s == "logo") {
    a.LogoTexts = ini.ReadString(section, "11");
    a.LogoImages = CheckOverlayImages(ini.ReadString(section, "21"), rule, rule.LoadMode == 1, reports);
    a.LogoInHeader = ini.ReadBool(section, "30", true);
    a.LogoInTrailer = ini.ReadBool(section, "31", true);
  } else if (s == "options") {
    // The index is checked against the profile table by the caller; a
    // negative one never names a row.
    a.ProfileIndex = std::max(0, ini.ReadInteger(section, "0", 0));
    a.ProfileString = ini.ReadString(section, "1");
    a.LogoResolution = ini.ReadString(section, "2");
    a.DescriptionResolution = ini.ReadString(section, "3");
    a.CustomWidth = ini.ReadInteger(section, "4", 1280);
    a.CustomHeight = ini.ReadInteger(section, "5", 852);
  }
}

}  // namespace quill
