// The album extras dialog's values: loaded from the album settings when the
// dialog is made, written back by its OK button.
#include <QFileInfo>
#include <algorithm>

#include "Quill/editors/MoreSet.h"
#include "Quill/lists/MediaProbe.h"

namespace quill {

namespace {

constexpr int64_t kSecond = 1000000;

TMoreSetClip LoadClip(const TAlbumClip& c) {
  TMoreSetClip v;
  v.Kind = c.Kind == 1 ? 1 : 0;
  v.MusicChecked = c.StartsMusic;
  v.File = c.File;
  v.Checked = c.Enabled;
  // The spin keeps its default for a clip that is off.
  if (c.Enabled) v.Seconds = int(std::clamp<int64_t>(c.Duration / kSecond, 1, 100));
  return v;
}

// Steps 1-3 of OK for one clip. Returns whether the clip is on.
bool ApplyClip(const TMoreSetClip& v, TAlbumClip& c, bool header, const TClipProbe& probe) {
  // File names keep their case: the clip must still open on a
  // case-sensitive file system.
  c.Enabled = v.Checked && !v.File.isEmpty() && QFileInfo(v.File).isFile();
  c.Kind = v.Kind;
  c.File = v.File;
  if (v.File.isEmpty()) {
    c.Texts.clear();
    c.Images.clear();
    c.EdgeImage.clear();
  }
  if (header) c.StartsMusic = v.MusicChecked;
  if (!c.Enabled) {
    c.Duration = 0;
    return false;
  }
  c.Duration = int64_t(std::clamp(v.Seconds, 1, 100)) * kSecond;
  if (c.Kind == 1) {
    TMyRec d;
    d.ImageFileName = v.File;
    d.PictureDelay = c.Duration;  // kept when the file cannot be read
    d.AspectRatio = c.AspectRatio;
    d.VideoFrameRate = c.FrameRate;
    probe(d);
    c.Duration = d.PictureDelay;
    c.StartsMusic = !d.hasAudio || v.MusicChecked;
    c.AspectRatio = d.AspectRatio;
    c.FrameRate = d.VideoFrameRate;
  }
  return true;
}

}  // namespace

bool IsClipPictureName(const QString& file) {
  static const QStringList ext{"jpg", "jpeg", "jpe", "bmp", "gif", "png"};
  return ext.contains(QFileInfo(file).suffix().toLower());
}

TMoreSetValues LoadMoreSetValues(const TAlbumSettings& a) {
  TMoreSetValues v;
  v.Header = LoadClip(a.Header);
  v.Trailer = LoadClip(a.Trailer);
  v.FrameInHeader = a.FrameInHeader;
  v.FrameInTrailer = a.FrameInTrailer;
  v.LogoInHeader = a.LogoInHeader;
  v.LogoInTrailer = a.LogoInTrailer;
  v.BGColor = a.BGColor;
  v.BGFile = a.BGImageFile;
  v.BGChecked = a.BGEnabled && !a.BGImageFile.isEmpty() && QFileInfo(a.BGImageFile).isFile();
  return v;
}

void ApplyMoreSetValues(const TMoreSetValues& v, TAlbumSettings& a, const TClipProbe& probe) {
  const TClipProbe videoInfo = probe ? probe : TClipProbe([](TMyRec& d) { GetVideoInfo(d); });
  // The music offset is the header's: a picture header that starts the
  // music moves it forward by the header's length.
  if (ApplyClip(v.Header, a.Header, true, videoInfo))
    a.MusicStartOffset = a.Header.StartsMusic && a.Header.Kind == 0 ? -a.Header.Duration : 0;
  else a.MusicStartOffset = 0;
  ApplyClip(v.Trailer, a.Trailer, false, videoInfo);
  a.BGImageFile = v.BGFile;
  a.BGEnabled = v.BGChecked && !v.BGFile.isEmpty() && QFileInfo(v.BGFile).isFile();
  a.BGColor = v.BGColor;
  a.FrameInHeader = v.FrameInHeader;
  a.FrameInTrailer = v.FrameInTrailer;
  a.LogoInHeader = v.LogoInHeader;
  a.LogoInTrailer = v.LogoInTrailer;
}

}  // namespace quill
