/*
 * Turns an item's overlay settings into the values the drawing hooks read, and maps between output
 * time, file time and preview pixels. OverlayFieldsOf copies the item's picture and text choices,
 * taking the picture that ReadOverlayPicture decoded. OverlayTimeSpans builds stretches of output
 * time. OverlayPlacedTime reads stretches of that kind from the fields to turn an output pts back
 * into a file time. OverlayOutputView and the three screen/video mappers place the overlay
 * rectangles over the preview.
 */
#include "converter/core/OverlayWindows.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "converter/core/Languages.h"
#include "converter/core/OutFileSet.h"
#include "converter/core/ScriptWriter.h"
#include "platform/base/numbers.h"
#include "platform/base/regularfile.h"
#include "platform/media/encoder.h"

namespace zentor {

void OverlayFieldsOf(const TOutFileSet& o, const QImage& picture, nv::TOverlayFields* f) {
  // The picture overlay is on only when the box is checked and the picture decoded; a checked box
  // with a null picture draws nothing.
  f->AddImgEnabled = o.chkAddImageChecked && !picture.isNull();
  f->AddImageFileName = o.edtImageFileText;
  f->AddImageLeft = o.sEdAddImageLeftValue;
  f->AddImageTop = o.sEdAddImageTopValue;
  f->TransparentColor = uint32_t(o.btnTransparentColorColorValue);
  // With the box unchecked the hook gets an empty image and an alpha of 0, whatever the item still
  // stores.
  f->FBitmapImg = o.chkAddImageChecked ? picture : QImage();
  f->AlphaBlendValue = o.chkAddImageChecked ? o.edtAlphaBlendValue : 0;
  f->AddImgStartTime = o.AddImgStartTimeValue;
  f->AddImgEndTime = o.AddImgEndTimeValue;
  f->AddTxetEnabled = o.chkAddTextChecked;
  f->AddTxet = o.edtAddTextText;
  f->AddTextLeft = o.sEdAddTextLeftValue;
  f->AddTextTop = o.sEdAddTextTopValue;
  f->AddTextStartTime = o.AddTextStartTimeValue;
  f->AddTextEndTime = o.AddTextEndTimeValue;
  const TFontSpec& t = o.TextFontDalog;
  f->AddTextFontDalogName = t.Name;
  f->AddTextFontDalogSize = t.Size;
  f->AddTextFontDalogColor = t.Color;
  // Style bits: Bold 1, Italic 2, Underline 4, StrikeOut 8; bold and underlined gives 5.
  f->AddTextFontDalogStyle =
      (t.Bold ? 1 : 0) | (t.Italic ? 2 : 0) | (t.Underline ? 4 : 0) | (t.StrikeOut ? 8 : 0);
  f->AudioFilterChennls = o.AudioFilterChennls;
}

// Bars wider than the crop give a negative origin, so the view reaches beyond the picture. Crop
// left 0 with bars left 20 gives x = -20 and a width 40 larger than the picture's.
QRect OverlayOutputView(int width, int height, const TCropEdges& crop, const TCropEdges& bars, bool vflip,
                        bool hflip, int rotation) {
  // The output crops and pads the picture before it flips and turns it.
  const TCropEdges c = TurnedCropEdges(FlippedCropEdges(crop, vflip, hflip), rotation);
  const TCropEdges b = TurnedCropEdges(FlippedCropEdges(bars, vflip, hflip), rotation);
  // Only rotations 1 and 2 swap the sides; 1920x1080 turned by 1 is measured as 1080 wide and 1920
  // high.
  const bool turned = rotation == 1 || rotation == 2;
  const int w = turned ? height : width, h = turned ? width : height;
  return {c.Left - b.Left, c.Top - b.Top, w - c.Left - c.Right + b.Left + b.Right,
          h - c.Top - c.Bottom + b.Top + b.Bottom};
}

std::vector<nv::TOverlayFields::TTimeSpan> OverlayTimeSpans(bool cut, int64_t cutStart,
                                                            const std::vector<TClipTimes>& joined) {
  std::vector<nv::TOverlayFields::TTimeSpan> spans;
  // Each joined clip becomes one stretch that starts in output time where the previous one ended
  // and points at the file time of its first kept frame. For example, at 25 fps frames 50 to 99
  // give a length of 50 * 1e6 / 25 = 2,000,000 us, placed at 2,000,000 us.
  if (!joined.empty()) {
    int64_t at = 0;
    for (const TClipTimes& c : joined) {
      // A clip with no frame rate cannot be turned into frames; it adds no output time.
      if (c.Fps <= 0) continue;
      // The script keeps frames a to b, both included.
      const int64_t a = TrimFrame(c.Start, c.Fps), b = TrimFrame(c.End, c.Fps);
      // Empty or reversed clips add nothing, so later clips move up in output time.
      if (b <= 0 || b < a) continue;
      const int64_t length = nv::BankersRound((b - a + 1) * 1e6 / c.Fps);
      spans.push_back({at, length, nv::BankersRound(a * 1e6 / c.Fps)});
      at += length;
    }
  } else if (cut) {
    // A cut is one open-ended stretch: output time 0 shows the file at cutStart.
    spans.push_back({0, INT64_MAX, cutStart});
  }
  // Empty for the whole file; OverlayPlacedTime then returns pts unchanged.
  return spans;
}

int64_t OverlayPlacedTime(const nv::TOverlayFields& f, int64_t pts) {
  if (f.OverlayTimes.empty()) return pts;
  // The stretch that holds pts; before the first, the first; after the
  // last, the last.
  const nv::TOverlayFields::TTimeSpan* s = &f.OverlayTimes.front();
  for (const auto& span : f.OverlayTimes)
    if (span.Start <= pts) s = &span;
  // With stretches {0, 2 s long, placed at 2 s} and {2 s, placed at 10 s}, a pts of 2.5 s falls in
  // the second and gives 10 s + 0.5 s = 10.5 s.
  return s->PlacedStart + (pts - s->Start);
}

bool ReadOverlayPicture(const QString& file, QByteArray* bytes, QImage* picture, QString* error) {
  const QString name = QFileInfo(file).fileName();
  // Far beyond any picture worth laying over a video.
  constexpr qint64 kMaxBytes = 256LL << 20;
  nv::TRegularFile opened;
  // The read stops at kMaxBytes; `opened` says whether and why the file was refused.
  const QByteArray data = nv::ReadRegularFile(file, kMaxBytes, &opened);
  switch (opened) {
    case nv::TRegularFile::Opened: break;
    case nv::TRegularFile::Missing: *error = lang::Messages_PictureNotOpened.arg(name); return false;
    case nv::TRegularFile::TooLarge: *error = lang::Messages_PictureTooLarge.arg(name); return false;
    case nv::TRegularFile::NotRegular: *error = lang::Messages_NoPicture.arg(name); return false;
  }
  // The format is taken from the bytes themselves, so a wrong file extension does not matter.
  QImage decoded = QImage::fromData(data);
  if (decoded.isNull()) {
    *error = lang::Messages_NoPicture.arg(name);
    return false;
  }
  *bytes = data;
  *picture = std::move(decoded);
  return true;
}

QPoint OverlayScreenPos(const QRect& video, QSize frame, int x, int y) {
  // An empty frame has no scale; every pixel maps to the picture's corner.
  if (frame.isEmpty()) return video.topLeft();
  // Video rect at (100, 50), 960x540, frame 1920x1080: x = 101 gives 960 * 101 / 1920 = 50.5,
  // which rounds to 50, so the screen x is 150.
  return {video.left() + int(nv::BankersRound(double(video.width()) * x / frame.width())),
          video.top() + int(nv::BankersRound(double(video.height()) * y / frame.height()))};
}

QPoint OverlayVideoPos(const QRect& video, QSize frame, QPoint screen) {
  // An empty picture rectangle has no scale, so the result is (0, 0).
  if (video.isEmpty()) return {};
  return {int(nv::BankersRound(double(screen.x() - video.left()) * frame.width() / video.width())),
          int(nv::BankersRound(double(screen.y() - video.top()) * frame.height() / video.height()))};
}

QSize OverlayScreenSize(const QRect& video, QSize frame, QSize size) {
  if (frame.isEmpty()) return {};
  // The products are 64-bit, so a large size times a large width cannot overflow int; 101 pixels
  // at half scale give 50.
  return {int(int64_t(size.width()) * video.width() / frame.width()),
          int(int64_t(size.height()) * video.height() / frame.height())};
}

}  // namespace zentor
