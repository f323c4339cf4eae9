#pragma once
// The album-level values a picture list carries besides its slides: header
// and trailer clip, album frame, background, watermark and the output choice.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "Quill/render/overlaystrings.h"

namespace nv {
class IniFile;
}

namespace quill {

class TPackager;

// One clip before or after the slides.
struct TAlbumClip {
  bool Enabled = false;
  int32_t Kind = 0;  // 0 picture, 1 video
  QString File;
  QString Texts;
  QString Images;
  QString EdgeImage;
  int64_t Duration = 5;  // microseconds; 5 means "not set"
  bool StartsMusic = false;
  bool Flag9 = false;  // carried from file to file, no other use
  double AspectRatio = 1.778;
  int32_t FrameRate = 25;
};

struct TAlbumSettings {
  TAlbumClip Header;
  TAlbumClip Trailer;
  int64_t MusicStartOffset = 0;
  QString FrameImageFile;
  bool FrameEnabled = false;
  bool FrameInHeader = false;
  bool FrameInTrailer = false;
  QString BGImageFile;
  bool BGEnabled = false;
  uint32_t BGColor = 0;
  QString LogoTexts;
  QString LogoImages;
  bool LogoInHeader = true;
  bool LogoInTrailer = true;
  QString LogoResolution;
  QString DescriptionResolution;
  // Output choice stored with the list.
  int32_t ProfileIndex = 0;
  QString ProfileString;  // empty: the caller's row 0 profile
  int32_t CustomWidth = 1280;
  int32_t CustomHeight = 852;

  void Reset() { *this = TAlbumSettings(); }
};

// The fixed messages of missing files, with "%1" for the path.
QString OpenMissingMessage(const QString& path);
QString SaveMissingMessage(const QString& path);

// Writes the sections "Header", "Trailer", "VFrame", "BG", "Logo" and
// "Options", only the values that differ from their defaults; file keys and
// picture overlays are stored through the packager.
void WriteAlbumSections(nv::IniFile& ini, const TAlbumSettings& album, TPackager& store);

// How stored paths are taken when a list is read.
struct TPathRule {
  int LoadMode = 0;  // 0: as stored; 1: bare names in Folder, "|Z:|" expanded
  QString Folder;  // the list file's folder with a trailing "/"
  // The stored path as a local path, or empty (with a report) when LoadMode 1
  // names anything but a bare file name.
  QString Resolve(const QString& stored, QStringList* reports) const;
};

// A file key of a list read back: resolved, and cleared with a report when
// its file is missing.
QString ReadListFileKey(const nv::IniFile& ini, const QString& section, const QString& key,
                        const TPathRule& rule, QStringList* reports);

// Applies one named section of a picture list to album; unknown names are
// ignored. Missing files are reported, cleared and switch their layer off.
// Text overlays of the clips pass through ReplaceMissingFonts when
// installedFonts is not empty.
void ReadAlbumSection(const nv::IniFile& ini, const QString& section, const TPathRule& rule,
                      TAlbumSettings& album, QStringList* reports, const QString& installedFonts = {},
                      bool* missingFonts = nullptr);

// Overlay picture strings: drops the items whose picture file is missing
// (each reported, by bare name when byName) after expanding "|Z:|" with
// LoadMode 1.
QString CheckOverlayImages(const QString& images, const TPathRule& rule, bool byName, QStringList* reports);

// Text overlay strings: every FontName that does not occur in installedFonts
// (the names of the installed fonts as one text; a substring test) becomes
// "Tahoma", and *missing is raised. Head, text, position and the other fields
// stay as they are.
QString ReplaceMissingFonts(const QString& texts, const QString& installedFonts, bool* missing);

}  // namespace quill
