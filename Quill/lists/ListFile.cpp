/*
 * Saves and loads slide and music lists as INI files made of a "Ver" section, one section per item
 * named by its decimal index, and, for picture lists, the album sections. Saving runs BuildList:
 * it writes the version, then each item whose original file exists through WriteItem, then the
 * album through WriteAlbumSections, all with one TPackager. Loading runs ReadListBytes, which
 * refuses text that is not a list or has a newer version, reads each item section through
 * ReadItem, and applies album sections only after a picture item. Problems with single items go to
 * Reports rather than failing the read.
 */
#include "Quill/lists/ListFile.h"

#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "Quill/core/Languages.h"
#include "Quill/lists/PackageCopy.h"
#include "platform/base/ini.h"
#include "platform/base/paths.h"
#include "platform/base/savefile.h"

namespace quill {

namespace {

// Delays are in microseconds: 3 s per picture and 1 s per transition.
constexpr int64_t kDefaultPictureDelay = 3000000;
constexpr int64_t kDefaultTransitionDelay = 1000000;
constexpr int64_t kLongestItem = INT64_C(86400000000);  // a day in µs
constexpr double kDefaultAspect = 16.0 / 9.0;

// Item sections are one to nine ASCII digits, such as "0" or "12"; "Ver" and the album section
// names are not.
bool IsItemSection(const QString& name) {
  if (name.isEmpty() || name.size() > 9) return false;
  for (QChar c : name)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Each helper writes its key only when the value differs from the default ReadItem falls back to;
// keys 3, 5, 6, 10 and 11 are always written.
void WriteItem(nv::IniFile& ini, const QString& s, const TMyRec& r, TListKind kind, TPackager& store) {
  auto str = [&](const char* key, const QString& v) {
    if (!v.isEmpty()) ini.WriteString(s, key, v);
  };
  auto num = [&](const char* key, int64_t v, int64_t def) {
    if (v != def) ini.WriteInteger(s, key, v);
  };
  auto flag = [&](const char* key, bool v) {
    if (v) ini.WriteBool(s, key, true);
  };
  auto file = [&](const char* key, const QString& v) {
    if (!v.isEmpty()) ini.WriteString(s, key, store.File(v));
  };
  str("1", r.Text);
  num("2", r.ImageIndex, 0);
  ini.WriteString(s, "3", r.Id);
  ini.WriteString(s, "5", store.File(r.OriginalImageFileName));
  // With packaging mode 1 the working file is stored as the marker "|Z:|"; ReadItem never reads
  // key 6 and sets the working file to the original.
  ini.WriteString(s, "6", store.Mode() == 1 ? QStringLiteral("|Z:|") : r.ImageFileName);
  num("7", r.PictureDelay, kDefaultPictureDelay);
  if (r.TransitionDelay != kDefaultTransitionDelay) ini.WriteInteger(s, "8", r.TransitionDelay);
  num("9", r.TransitionID, 1);
  ini.WriteInteger(s, "10", r.ImageSizeW);
  ini.WriteInteger(s, "11", r.ImageSizeH);
  num("12", r.MusicDuration, 0);
  str("13", r.ImageFormat);
  str("14", r.MusicFormat);
  file("15", r.LrcFileName);
  num("16", r.LrcDelayTime, 0);
  file("34", r.AddEdgeImage);
  flag("36", r.FlipHorizontal);
  flag("37", r.FlipVertical);
  num("38", r.Rotate, 0);
  flag("39", r.beEdited);
  str("40", r.AddTexts);
  str("41", store.Overlay(r.AddImages));
  flag("43", r.hasAddImage);
  str("44", r.LrcTextProperty);
  num("45", r.PushPullLen, 0);
  num("46", r.LenDirection, 0);
  flag("47", r.isVideo);
  num("48", r.VideoFrameRate, 0);
  flag("49", r.hasAudio);
  flag("50", r.keepAudio);
  if (r.isVideo) {
    num("51", r.Volume, 100);
    num("52", r.Volume0, 50);
    if (r.AspectRatio != kDefaultAspect) ini.WriteFloat(s, "53", r.AspectRatio);
  }
  // Key 54 is written for music lists only; other lists read it back as the caller's output width
  // text.
  if (kind == TListKind::Music) ini.WriteString(s, "54", r.LrcFrameWidth);
  flag("55", r.AudioPaused);
  num("56", r.ImageEfect, 0);
  str("57", r.VideoAddTexts);
  if (r.LineMode == 1) ini.WriteString(s, "58", "1");
  num("59", r.VideoRotateMode, 0);
  flag("60", r.VideoShowEdge);
  if (!r.VideoShowLogo) ini.WriteString(s, "61", "0");
  // Crop keys 62 to 66 are written only when a crop mode is set; a missing key 62 reads back as
  // -1, meaning no crop.
  if (r.CutImageMode >= 0) {
    ini.WriteInteger(s, "62", r.CutImageMode);
    ini.WriteFloat(s, "63", r.CutX);
    ini.WriteFloat(s, "64", r.CutY);
    ini.WriteFloat(s, "65", r.CutWidth);
    ini.WriteFloat(s, "66", r.CutHeight);
  }
  num("67", r.SpaceToBotton, 0);
  num("68", r.SpaceToLeftAndRight, 0);
  num("69", r.SpaceLines, 0);
}

// One item section; false (with a report) when the item is skipped.
bool ReadItem(const nv::IniFile& ini, const QString& s, const TPathRule& rule, const TListReadContext& cx,
              TIdCounter& pictureIds, TIdCounter& musicIds, TMyRec& r, QStringList* reports,
              bool* missingFonts) {
  const QString stored = ini.ReadString(s, "5");
  const QString path = rule.Resolve(stored, reports);
  // A non-empty path refused by Resolve has already been reported. reports must not be null here;
  // ReadListBytes always passes its own list.
  if (path.isEmpty() && !stored.isEmpty()) return false;  // refused path, reported
  if (!Exists(path)) {
    reports->append(OpenMissingMessage(path.isEmpty() ? stored : path));
    return false;
  }
  r = TMyRec();
  r.Text = ini.ReadString(s, "1");
  r.ImageIndex = ini.ReadInteger(s, "2", 0);
  // The stored id only tells pictures from music; each item gets the next id from the matching
  // counter, and stored ids are not kept.
  if (IsPictureId(ini.ReadString(s, "3"))) {
    r.ValueType = TMyValueType::vtNone;
    r.Id = pictureIds.Next();
  } else {
    r.ValueType = TMyValueType::vtButton;
    r.Id = musicIds.Next();
  }
  r.OriginalImageFileName = path;
  r.ImageFileName = path;
  // Delays are numbers; older lists stored seconds.
  auto delay = [&](const char* key, int64_t def) {
    // Read as a float so both microsecond integers and fractional seconds load; a non-finite or
    // out-of-range value falls back to the default, and other values are truncated.
    const double v = ini.ReadFloat(s, key, double(def));
    return std::isfinite(v) && std::fabs(v) < 9.0e15 ? int64_t(std::trunc(v)) : def;
  };
  r.PictureDelay = delay("7", kDefaultPictureDelay);
  r.TransitionDelay = delay("8", kDefaultTransitionDelay);
  // A picture delay under 100 is taken as seconds, and the transition delay is scaled with it, so
  // 3 and 1 become 3000000 and 1000000.
  if (r.PictureDelay < 100) {
    r.PictureDelay *= 1000000;
    r.TransitionDelay *= 1000000;
  }
  // No slide or song lasts a day; larger values come from a damaged file.
  r.PictureDelay = std::clamp<int64_t>(r.PictureDelay, 0, kLongestItem);
  r.TransitionDelay = std::clamp<int64_t>(r.TransitionDelay, 0, kLongestItem);
  r.TransitionID = ini.ReadInteger(s, "9", 1);
  // Transition 0 is read as 1, the default.
  if (r.TransitionID == 0) r.TransitionID = 1;
  r.ImageSizeW = ini.ReadInteger(s, "10", 1);
  r.ImageSizeH = ini.ReadInteger(s, "11", 1);
  r.MusicDuration = std::clamp<int64_t>(ini.ReadInt64(s, "12", 0), 0, kLongestItem);
  r.ImageFormat = ini.ReadString(s, "13");
  r.MusicFormat = ini.ReadString(s, "14");
  r.LrcFileName = ReadListFileKey(ini, s, "15", rule, reports);
  // A lyrics file is kept only when its extension contains "lrc".
  if (!nv::ExtractFileExt(r.LrcFileName).toLower().contains("lrc")) r.LrcFileName.clear();
  r.LrcDelayTime = ini.ReadInt64(s, "16", 0);
  r.AddEdgeImage = ReadListFileKey(ini, s, "34", rule, reports);
  r.FlipHorizontal = ini.ReadBool(s, "36", false);
  r.FlipVertical = ini.ReadBool(s, "37", false);
  r.Rotate = ini.ReadInteger(s, "38", 0);
  r.beEdited = ini.ReadBool(s, "39", false);
  r.AddTexts = ini.ReadString(s, "40");
  // When the installed fonts are known, both text overlay keys have missing fonts replaced, and
  // this is flagged through missingFonts.
  if (!cx.InstalledFonts.isEmpty()) {
    r.AddTexts = ReplaceMissingFonts(r.AddTexts, cx.InstalledFonts, missingFonts);
    r.VideoAddTexts = ReplaceMissingFonts(ini.ReadString(s, "57"), cx.InstalledFonts, missingFonts);
  } else {
    r.VideoAddTexts = ini.ReadString(s, "57");
  }
  r.AddImages = CheckOverlayImages(ini.ReadString(s, "41"), rule, rule.LoadMode == 1, reports);
  r.hasAddImage = ini.ReadBool(s, "43", false);
  r.LrcTextProperty = ini.ReadString(s, "44");
  // These values are narrowed to 8 bits.
  r.PushPullLen = uint8_t(ini.ReadInteger(s, "45", 0));
  r.LenDirection = uint8_t(ini.ReadInteger(s, "46", 0));
  r.isVideo = ini.ReadBool(s, "47", false);
  r.VideoFrameRate = ini.ReadInteger(s, "48", 0);
  r.hasAudio = ini.ReadBool(s, "49", false);
  r.keepAudio = ini.ReadBool(s, "50", false);
  r.Volume = ini.ReadInteger(s, "51", 100);
  r.Volume0 = ini.ReadInteger(s, "52", 50);
  r.AspectRatio = ini.ReadFloat(s, "53", kDefaultAspect);
  r.LrcFrameWidth = ini.ReadString(s, "54", cx.OutputWidthText);
  r.AudioPaused = ini.ReadBool(s, "55", false);
  r.ImageEfect = uint8_t(ini.ReadInteger(s, "56", 0));
  // Any value but 1 reads as 0.
  r.LineMode = ini.ReadInteger(s, "58", 0) == 1 ? 1 : 0;
  r.VideoRotateMode = uint8_t(ini.ReadInteger(s, "59", 0));
  r.VideoShowEdge = ini.ReadBool(s, "60", false);
  r.VideoShowLogo = ini.ReadBool(s, "61", true);
  r.CutImageMode = ini.ReadInteger(s, "62", -1);
  r.CutX = ini.ReadFloat(s, "63", 0);
  r.CutY = ini.ReadFloat(s, "64", 0);
  r.CutWidth = ini.ReadFloat(s, "65", 0);
  r.CutHeight = ini.ReadFloat(s, "66", 0);
  r.SpaceToBotton = ini.ReadInteger(s, "67", 0);
  r.SpaceToLeftAndRight = ini.ReadInteger(s, "68", 0);
  r.SpaceLines = ini.ReadInteger(s, "69", 0);
  return true;
}

}  // namespace

// A substring test on the lowercased extension, so both "JPG" and "jpeg" match.
bool IsImageFile(const QString& path) {
  const QString ext = nv::ExtractFileExt(path).toLower();
  for (const char* e : {"jpg", "jpeg", "jpe", "bmp", "gif", "png"})
    if (ext.contains(QLatin1String(e))) return true;
  return false;
}

namespace {

void BuildList(nv::IniFile& ini, const TRecList& items, TListKind kind, const TAlbumSettings* album,
               TPackager& store, QStringList* reports) {
  // The version goes first; item sections are named by their index in items, so a skipped item
  // leaves a gap in the numbering.
  ini.WriteString("Ver", "v", QString::number(kListFileVersion));
  for (qsizetype i = 0; i < items.size(); ++i) {
    const TMyRec& r = items[i];
    // An item whose original file is missing is left out, with a report.
    if (!Exists(nv::FromStoredPath(r.OriginalImageFileName))) {
      if (reports) reports->append(SaveMissingMessage(r.OriginalImageFileName));
      continue;
    }
    WriteItem(ini, QString::number(i), r, kind, store);
  }
  if (kind == TListKind::Pictures && album) WriteAlbumSections(ini, *album, store);
}

}  // namespace

QByteArray ListFileBytes(const TRecList& items, TListKind kind, const TAlbumSettings* album,
                         QStringList* reports) {
  // An empty list gives empty bytes.
  if (items.isEmpty()) return {};
  nv::IniFile ini;
  TPackager store(0, {}, reports);
  BuildList(ini, items, kind, album, store, reports);
  return ini.ToBytes();
}

bool SaveListFile(const QString& path, const TRecList& items, TListKind kind, const TAlbumSettings* album,
                  QStringList* reports, QString* error, int saveMode) {
  if (items.isEmpty()) return true;  // nothing to keep; an older file stays
  nv::IniFile ini;
  // The packager gets the list file's absolute folder with a trailing separator, the same form
  // TPathRule.Folder takes.
  TPackager store(saveMode, nv::IncludeTrailingPathDelimiter(QFileInfo(path).absolutePath()), reports);
  BuildList(ini, items, kind, album, store, reports);
  // A packager error stops the save before the file is written.
  if (!store.Error().isEmpty()) {
    if (error) *error = store.Error();
    return false;
  }
  return nv::SaveFileWhole(path, ini.ToBytes(), error);
}

TListReadResult ReadListFile(const QString& path, const TListReadContext& context) {
  TListReadResult result;
  QFile f(path);
  if (!f.exists()) {
    result.Error = lang::Messages_ListFileMissing.arg(path);
    return result;
  }
  if (!f.open(QIODevice::ReadOnly)) {
    result.Error = lang::Messages_ListFileUnreadable.arg(path, f.errorString());
    return result;
  }
  const QByteArray data = f.readAll();
  // A read error after a successful open is reported the same way as a failed open.
  if (f.error() != QFileDevice::NoError) {
    result.Error = lang::Messages_ListFileUnreadable.arg(path, f.errorString());
    return result;
  }
  // Item paths are resolved against this file's folder; errors from the content are prefixed with
  // the path and ": ".
  result = ReadListBytes(data, nv::IncludeTrailingPathDelimiter(QFileInfo(path).absolutePath()), context);
  if (!result.Error.isEmpty()) result.Error = path + ": " + result.Error;
  return result;
}

TListReadResult ReadListBytes(const QByteArray& data, const QString& folder, const TListReadContext& cx) {
  TListReadResult result;
  nv::IniFile ini;
  ini.LoadFromBytes(data);
  const QStringList sections = ini.Sections();
  // A file counts as a list when it has a "Ver" section or any item section.
  bool looksLikeList = ini.SectionExists("Ver");
  for (const QString& s : sections) looksLikeList = looksLikeList || IsItemSection(s);
  if (!looksLikeList) {
    result.NotAList = true;
    result.Error = lang::Messages_NotAListFile;
    return result;
  }
  // A list without "Ver" is read as current; one whose version exceeds kListFileVersion is
  // refused.
  if (ini.SectionExists("Ver")) {
    const int v = ini.ReadInteger("Ver", "v", 0);
    if (v > kListFileVersion) {
      result.RefusedVersion = true;
      result.Error = lang::Messages_ListTooNew.arg(ini.ReadString("Ver", "v"));
      return result;
    }
  }
  // Counters supplied by the caller carry ids on across lists; otherwise local counters start
  // fresh for this read.
  TIdCounter localPictures(kPictureIdPrefix), localMusic(kMusicIdPrefix);
  TIdCounter& pictureIds = cx.PictureIds ? *cx.PictureIds : localPictures;
  TIdCounter& musicIds = cx.MusicIds ? *cx.MusicIds : localMusic;
  const TPathRule rule{cx.LoadMode, folder};
  // Album sections update a copy of the caller's album, which the result starts from.
  result.Album = cx.Album;
  // True when the last item taken was a picture; album sections before any item, or after a music
  // item, are ignored, and skipped items leave it unchanged.
  bool lastIsPicture = false;
  for (const QString& s : sections) {
    if (s.compare("Ver", Qt::CaseInsensitive) == 0) continue;
    if (IsItemSection(s)) {
      TMyRec r;
      if (!ReadItem(ini, s, rule, cx, pictureIds, musicIds, r, &result.Reports, &result.MissingFonts))
        continue;
      if (cx.Kind == TListKind::Pictures && !IsImageFile(r.OriginalImageFileName)) {
        // Slides are pictures only: a list naming anything else is not taken.
        result.Items.clear();
        result.NotPicture = true;
        result.Error = lang::Messages_ListNamesNoPicture.arg(r.OriginalImageFileName);
        return result;
      }
      lastIsPicture = r.ValueType == TMyValueType::vtNone;
      result.Items.append(r);
    } else if (cx.Kind == TListKind::Pictures && lastIsPicture) {
      ReadAlbumSection(ini, s, rule, result.Album, &result.Reports, cx.InstalledFonts, &result.MissingFonts);
      result.HasAlbum = true;
    }
  }
  // Ok is set even when items were skipped; the reasons for skipping are in Reports.
  result.Ok = true;
  return result;
}

}  // namespace quill
