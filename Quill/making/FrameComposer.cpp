#include "Quill/making/FrameComposer.h"

#include <QFileInfo>
#include <QPainter>
#include <cstring>
#include <optional>

#include "Quill/making/MakingPlan.h"
#include "Quill/making/PicturePrefetch.h"
#include "Quill/making/PicturePrep.h"
#include "Quill/render/effects.h"
#include "platform/base/color.h"
#include "platform/base/numbers.h"
#include "platform/gfx/picturefile.h"
#include "platform/media/adapters.h"
#include "platform/media/decoder.h"

namespace quill {

namespace {

constexpr int kFadeStyle = 119;
constexpr int kCutStyle = 177;
constexpr int kTextStyle = 168;

// Draws src over the canvas, the fourth byte as (straight) coverage: the
// parts of a slide picture that hold no picture show the background.
void BlendOnto(QImage& canvas, const nv::TBitmap& src) {
  const int w = std::min(canvas.width(), src.Width()), h = std::min(canvas.height(), src.Height());
  for (int y = 0; y < h; ++y) {
    uint32_t* d = reinterpret_cast<uint32_t*>(canvas.scanLine(y));
    const uint32_t* s = src.ScanLine(y);
    for (int x = 0; x < w;) {
      // Runs of whole picture are copied, runs of nothing skipped.
      int e = x;
      while (e < w && (s[e] >> 24) == 255) ++e;
      if (e > x) {
        std::memcpy(d + x, s + x, size_t(e - x) * 4);
        x = e;
        continue;
      }
      while (e < w && (s[e] >> 24) == 0) ++e;
      if (e > x) {
        x = e;
        continue;
      }
      const uint32_t p = s[x], a = p >> 24, q = d[x];
      uint32_t out = 0xFF000000u;
      for (int sh = 0; sh < 24; sh += 8) {
        const uint32_t cs = (p >> sh) & 0xFF, cd = (q >> sh) & 0xFF;
        out |= ((cs * a + cd * (255 - a) + 127) / 255) << sh;
      }
      d[x++] = out;
    }
  }
}

// The canvas's picture into a bitmap of the same size (opaque).
void CopyCanvas(nv::TBitmap& dst, const QImage& canvas) {
  if (dst.Width() != canvas.width() || dst.Height() != canvas.height())
    dst.SetSize(canvas.width(), canvas.height());
  for (int y = 0; y < canvas.height(); ++y)
    std::memcpy(dst.ScanLine(y), canvas.constScanLine(y), size_t(canvas.width()) * 4);
}

// Over src: src's opaque pixels replace dst's, the rest keep dst.
void DrawOver(nv::TBitmap& dst, const nv::TBitmap& src) {
  const int w = std::min(dst.Width(), src.Width()), h = std::min(dst.Height(), src.Height());
  for (int y = 0; y < h; ++y) {
    uint32_t* d = dst.ScanLine(y);
    const uint32_t* s = src.ScanLine(y);
    for (int x = 0; x < w; ++x)
      if (s[x] >> 24) d[x] = s[x];
  }
}

// A slide picture, decoded once per slide (on a worker of the read-ahead or
// the composer's thread). A picture much larger than where it stands in the
// frame is decoded smaller: the motion crops at most 12 per cent, so 1.25
// times the placement keeps every frame sharp.
QImage ReadSlidePicture(const QString& file, QSize frame, bool enlarge, QString* error) {
  const QSize size = nv::PictureFileSize(file);
  QSize scaled;
  if (size.isValid()) {
    const QRectF place = PlacementRect(size, frame, enlarge);
    const QSize want(int(place.width() * 1.25 + 0.5), int(place.height() * 1.25 + 0.5));
    if (size.width() > 2 * want.width() && size.height() > 2 * want.height()) scaled = want;
  }
  QImage img = nv::ReadPictureFile(file, scaled, error);
  if (img.isNull()) return {};
  if (img.format() != QImage::Format_ARGB32 && img.format() != QImage::Format_RGB32)
    img = img.convertToFormat(QImage::Format_ARGB32);
  return img;
}

// The look of a video slide from its record: crop modes above 0 crop.
TVideoLook VideoLookOf(const TMyRec& r) {
  TVideoLook v;
  v.Aspect = r.AspectRatio;
  v.Crop = {r.CutImageMode > 0, r.CutX, r.CutY, r.CutWidth, r.CutHeight};
  v.Turn = r.VideoRotateMode;
  return v;
}

}  // namespace

// A header or trailer clip: its decoder, its frame-rate adaptation and the
// last frame decoded.
struct TFrameComposer::Clip {
  nv::TFFDecoder Decoder;
  bool Open = false;
  int Mod = 0, DeleteIndex = 0, FrameIndex = 0;
  bool DoubleFrame = false;
  double Aspect = 16.0 / 9.0;
  QImage LVFrame;
};

TFrameComposer::TFrameComposer(TComposerSetup setup) : S(std::move(setup)) {
  W = S.FrameWidth;
  H = S.FrameHeight;
  PicCount = int(S.Slides.size());
  LastPictureIndex = PicCount * S.VRTimes - 1;
  gone_.assign(S.Slides.size(), false);
  FSource.SetSize(W, H);
  FDestination.SetSize(W, H);
  FTarget.SetSize(W, H);
  if (!S.Slides.empty()) {
    MakingData = &S.Slides[0];
    FPictureRepeats = FrameCount(MakingData->PictureDelay, S.OutFrameRate);
    FEffectRepeats = FrameCount(MakingData->TransitionDelay, S.OutFrameRate);
    PERate = double(FPictureRepeats) / FEffectRepeats;
  }
  auto openClip = [&](const TAlbumClip& a, std::unique_ptr<Clip>& c) {
    if (!a.Enabled || a.Kind != 1) return;
    c = std::make_unique<Clip>();
    c->Open = c->Decoder.LoadFile(a.File);
    if (!c->Open) Report(FileReadErrorText(a.File));
    c->Mod = a.FrameRate - S.MakingFrameRate;
    c->DeleteIndex = c->Mod != 0 ? a.FrameRate / std::abs(c->Mod) : 0;
    if (a.AspectRatio > 0) c->Aspect = a.AspectRatio;
  };
  if (PicCount > 0) {
    QStringList files;
    // A video slide shows its clip's first frame, cropped and turned as its
    // dialog set it; null entries are picture slides.
    std::vector<std::optional<TVideoLook>> looks;
    for (const TMyRec& r : S.Slides) {
      files << r.ImageFileName;
      looks.push_back(r.isVideo ? std::optional<TVideoLook>(VideoLookOf(r)) : std::nullopt);
    }
    prefetch_ = std::make_unique<TPicturePrefetch>(
        files, PicCount * std::max(1, S.VRTimes),
        [frame = QSize(W, H), enlarge = S.EnlargeSmallPictures, looks = std::move(looks)](
            int index, const QString& file, QString* error) {
          if (looks[size_t(index)]) return VideoSlidePicture(file, *looks[size_t(index)], error);
          return ReadSlidePicture(file, frame, enlarge, error);
        });
  }
  openClip(S.Album.Header, header_);
  openClip(S.Album.Trailer, trailer_);
}

TFrameComposer::~TFrameComposer() = default;

TMotionContext TFrameComposer::Motion() const {
  TMotionContext c;
  c.Source = OringeSource.isNull() ? nullptr : &OringeSource;
  c.FrameWidth = W;
  c.FrameHeight = H;
  c.PictureRepeats = FPictureRepeats;
  c.EffectRepeats = FEffectRepeats;
  c.PERate = PERate;
  c.EnlargeSmallPictures = S.EnlargeSmallPictures;
  return c;
}

void TFrameComposer::Report(const QString& text) {
  std::lock_guard<std::mutex> l(flagsLock_);
  reports_.append(text);
}

QStringList TFrameComposer::TakeReports() {
  std::lock_guard<std::mutex> l(flagsLock_);
  QStringList r;
  r.swap(reports_);
  return r;
}

void TFrameComposer::RecordFlags(int64_t t, const TFrameFlags& f) {
  std::lock_guard<std::mutex> l(flagsLock_);
  // The encoder works at most a few frames behind the composer.
  if (!flags_.empty() && flags_.back().first >= t) flags_.clear();
  flags_.emplace_back(t, f);
  while (flags_.size() > 64) flags_.pop_front();
}

TFrameFlags TFrameComposer::FlagsAt(int64_t pts) const {
  std::lock_guard<std::mutex> l(flagsLock_);
  TFrameFlags f;
  for (const auto& e : flags_) {
    if (e.first > pts) break;
    f = e.second;
  }
  return f;
}

namespace {

// Where a picture of iw x ih stands in a frame of bw x bh: at its own size in
// the middle when it is smaller and not to be enlarged, else the full width
// or the full height (even), centred.
QRectF FitRect(int iw, int ih, int bw, int bh, bool enlarge) {
  if (iw < bw && ih < bh && !enlarge) return QRectF((bw - iw) / 2, (bh - ih) / 2, iw, ih);
  const int sh = 2 * (nv::R(double(bw) * ih / iw) / 2);
  if (bh - sh >= 0) {
    const int m = (bh - sh) / 2;
    return QRectF(0, m, bw, bh - 2 * m);
  }
  const int sw = 2 * (nv::R(double(bh) * iw / ih) / 2);
  const int m = (bw - sw) / 2;
  return QRectF(m, 0, bw - 2 * m, bh);
}

}  // namespace

void TFrameComposer::FitPictureToFrame(nv::TBitmap& bmp, const QImage& image, bool enlarge) {
  const int iw = image.width(), ih = image.height();
  if (iw <= 0 || ih <= 0) return;
  QPainter p;
  if (!bmp.BeginPaint(p)) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawImage(FitRect(iw, ih, bmp.Width(), bmp.Height(), enlarge), image);
  p.end();
}

void TFrameComposer::DrawVideoFrame(QImage& canvas, int w, int h, const QImage& frame, double aspect,
                                    bool enlarge) {
  if (frame.isNull() || aspect <= 0) return;
  const int fw = frame.width();
  // The display height of the clip's own shape.
  const int dh = int(2 * (nv::BankersRound(fw / aspect) / 2));
  if (dh <= 0) return;
  QPainter p(&canvas);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(FitRect(fw, dh, w, h, enlarge), frame);
}

void TFrameComposer::PaintBackground(QImage& canvas, Period period) const {
  if (S.Album.BGEnabled && period == Period::Slides && !EnabelHeaderAndEnableBG && !S.BGBitmap.Empty()) {
    for (int y = 0; y < std::min(H, S.BGBitmap.Height()); ++y)
      std::memcpy(canvas.scanLine(y), S.BGBitmap.ScanLine(y), size_t(std::min(W, S.BGBitmap.Width())) * 4);
    return;
  }
  // The album keeps the colour as a TColor (0x00BBGGRR).
  const auto c = nv::TColor(S.Album.BGEnabled && period == Period::Slides ? 0 : S.Album.BGColor);
  canvas.fill(QColor(nv::GetRValue(c), nv::GetGValue(c), nv::GetBValue(c)));
}

void TFrameComposer::PrepareNextSlide(int64_t t) {
  const TAlbumClip& tr = S.Album.Trailer;
  if (tr.Enabled && S.TimeLength > 0 && t > S.TimeLength - tr.Duration) {
    FDoTransition = true;
    return;
  }
  const QString& file = MakingData->ImageFileName;
  if (QFileInfo::exists(file)) {
    QString error;
    QImage img = prefetch_->Take(int(node_), &error);
    // An unreadable picture keeps the previous one (black for the first slide).
    if (img.isNull()) Report(FileReadErrorText(file));
    else OringeSource = std::move(img);
  } else {
    Report(OpenMissingMessage(file));
  }
  FDestination.Fill(0);
  const TMotionContext c = Motion();
  if (MakingData->PushPullLen == 1)
    DrawTransitionZoom(c, false, FDestination, FPictureRepeats, 0, MakingData->LenDirection);
  else if (MakingData->PushPullLen == 3)
    DrawPanStep(c, FDestination, FPictureRepeats, false, MakingData->LenDirection, 0);
  else if (!OringeSource.isNull()) FitPictureToFrame(FDestination, OringeSource, S.EnlargeSmallPictures);
}

void TFrameComposer::TransitionStep(nv::TBitmap& target, const nv::TBitmap& image, const nv::TBitmap& old,
                                    int progress, int style) {
  if (progress >= 100) {
    target.Assign(image);
    return;
  }
  target.Assign(old);
  if (progress <= 0) return;
  const nv::TEffect* e = nv::EffectByNumber(style);
  if (!e) e = nv::EffectByNumber(kCutStyle);
  int x = 0, y = 0;
  nv::EffectExtents(W, H, progress, x, y);
  e->Proc(target, image, W, H, x, y, progress);
}

void TFrameComposer::ApplyTransitionStep(const nv::TBitmap& image, const nv::TBitmap& old, int progress,
                                         int style) {
  stepsDrawn_.push_back(progress);
  if (stepsDrawn_.size() > 256) stepsDrawn_.pop_front();
  TransitionStep(FTarget, image, old, progress, style);
}

// The walk moves to the next slide, after the last one to the first again.
// A slide whose file has gone since the run began is said once and skipped
// for the rest of the run; its showings still to come leave the time line.
void TFrameComposer::Advance() {
  const size_t n = S.Slides.size();
  for (size_t step = 0; step < n; ++step) {
    node_ = (node_ + 1) % n;
    if (node_ == 0) ++loop_;
    if (gone_[node_]) continue;
    if (QFileInfo::exists(S.Slides[node_].ImageFileName)) break;
    gone_[node_] = true;
    Report(OpenMissingMessage(S.Slides[node_].ImageFileName));
    LastPictureIndex -= std::max(0, S.VRTimes - loop_);
  }
  MakingData = &S.Slides[node_];
}

void TFrameComposer::ClipStep(Clip& c, QImage& canvas, int64_t limit) {
  if (!c.DoubleFrame) ++c.FrameIndex;
  if (c.Mod > 0 && c.DeleteIndex > 0 && c.FrameIndex % c.DeleteIndex == 0) {
    ++c.FrameIndex;  // a faster clip drops one frame every DeleteIndex frames
    if (c.Open) c.Decoder.Decode();
  }
  bool again = false;
  if (c.Mod < 0 && c.DeleteIndex > 0 && c.FrameIndex % c.DeleteIndex == 0) {
    // A slower clip shows the frame at such a position twice.
    again = c.DoubleFrame;
    c.DoubleFrame = !c.DoubleFrame;
  }
  if (!again && c.Open && c.Decoder.Decode() && c.Decoder.FrameTime() <= limit) {
    QImage f;
    if (c.Decoder.CopyToBitmap(f)) c.LVFrame = std::move(f);
  }
  PaintBackground(canvas, Period::Header);
  DrawVideoFrame(canvas, W, H, c.LVFrame, c.Aspect, S.EnlargeSmallPictures);
  // The first slide's transition starts from the clip's last frame shown.
  CopyCanvas(FDestination, canvas);
}

int TFrameComposer::ReadFrameCanvas(QImage& canvas, const nv::TInputFrameInfo& info) {
  const int64_t t = info.TimeStamp;
  const TAlbumClip& hd = S.Album.Header;
  const TAlbumClip& tr = S.Album.Trailer;
  TFrameFlags flags;
  const nv::TBitmap* LFrame = nullptr;
  Period period = Period::Slides;
  bool display = false;
  int displayProgress = 0, displayRepeats = 1;
  if (S.Slides.empty()) {
    canvas.fill(Qt::black);
    return 0;
  }
  if (hd.Enabled && t <= hd.Duration) {
    period = Period::Header;
    FirstImage = 2;
    flags.FrameShownNow = S.Album.FrameInHeader;
    flags.LogoShownNow = S.Album.LogoInHeader;
    RecordFlags(t, flags);
    if (hd.Kind == 1) {
      if (header_) ClipStep(*header_, canvas, hd.Duration);
      return 0;
    }
    LFrame = &S.HeaderBitmap;
  } else if (tr.Enabled && t >= S.TimeLength - tr.Duration) {
    period = Period::Trailer;
    FirstImage = 2;
    flags.FrameShownNow = S.Album.FrameInTrailer;
    flags.LogoShownNow = S.Album.LogoInTrailer;
    flags.InTrailer = true;
    RecordFlags(t, flags);
    if (tr.Kind == 1) {
      if (trailer_) ClipStep(*trailer_, canvas, tr.Duration);
      return 0;
    }
    LFrame = &S.TrailerBitmap;
  } else {
    RecordFlags(t, flags);
    // Set-up of a transition.
    if (node_ == 0 && BeginingImageVideo) {
      if (FirstImage == 0) FirstImage = 1;
      if (FEffectProgress == 0) {
        FSource.Fill(0);
        if (hd.Enabled) {
          if (hd.Kind == 0) {
            FSource.Assign(S.HeaderBitmap);
            EnabelHeaderAndEnableBG = S.Album.BGEnabled;
          } else {
            FSource.Assign(FDestination);
          }
        }
        PrepareNextSlide(t);
        if (!hd.Enabled && FirstImage == 1) FSource.Assign(FDestination);
        FDoTransition = true;
        isTheLastImage = false;
      }
    } else if (FDoTransition && FEffectProgress == 0) {
      FirstImage = 2;
      FSource.Assign(FDestination);
      if (FPictureIndex < LastPictureIndex) {
        PrepareNextSlide(t);
      } else {
        // The closing fade: to the trailer picture, to black, or (with the
        // background and no trailer) from the last slide to itself.
        isTheLastImage = true;
        if (tr.Enabled) FDestination.Assign(tr.Kind == 0 ? S.TrailerBitmap : nv::TBitmap(W, H));
        else if (!S.Album.BGEnabled) FDestination.Fill(0);
      }
    }
    // The frame itself.
    if (FDoTransition) {
      LFrame = &FTarget;
      CurrentVideoTexts = MakingData->VideoAddTexts;
      const int p = TransitionPercent(FEffectProgress, FEffectRepeats);
      if (p != FLastEffectProgress) {
        FLastEffectProgress = p;
        if (!isTheLastImage && FirstImage != 1) {
          const TMotionContext c = Motion();
          const int dir = MakingData->LenDirection;
          switch (MakingData->PushPullLen) {
            case 2: DrawTransitionZoom(c, true, FDestination, FEffectProgress, FEffectRepeats, dir); break;
            case 1:
              DrawTransitionZoom(c, false, FDestination, FEffectRepeats - FEffectProgress, FEffectRepeats,
                                 dir);
              break;
            case 3: DrawPanStep(c, FDestination, FPictureRepeats, true, dir, FEffectProgress); break;
            default: break;
          }
        }
        if (EnabelHeaderAndEnableBG && !S.BGBitmap.Empty()) {
          nv::TBitmap under(S.BGBitmap);
          DrawOver(under, FDestination);
          FDestination.Assign(under);
        }
        const int style = isTheLastImage    ? kFadeStyle
                          : FirstImage == 1 ? kCutStyle
                                            : MakingData->TransitionID;
        ApplyTransitionStep(FDestination, FSource, p, style);
      }
      if (++FEffectProgress >= FEffectRepeats) {
        ++FPictureIndex;
        LastPushPullLen = MakingData->PushPullLen;
        LastLenDirection = MakingData->LenDirection;
        Advance();
        FEffectProgress = 0;
        FLastEffectProgress = -1;
        FDoTransition = false;
        EnabelHeaderAndEnableBG = false;
      }
    } else {
      LFrame = &FDestination;
      display = true;
      ++FPictureProgress;
      // The motion of this frame uses the period it belongs to, so the last
      // display frame ends the motion instead of jumping back to its start.
      displayProgress = FPictureProgress;
      displayRepeats = FPictureRepeats;
      if (FPictureProgress >= FPictureRepeats) {
        FPictureProgress = 0;
        FPictureRepeats = FrameCount(MakingData->PictureDelay, S.OutFrameRate);
        FEffectRepeats = FrameCount(MakingData->TransitionDelay, S.OutFrameRate);
        PERate = double(FPictureRepeats) / FEffectRepeats;
        FDoTransition = true;
      }
    }
    BeginingImageVideo = false;
  }
  // Drawing.
  PaintBackground(canvas, period);
  if (display && !isTheLastImage && (!tr.Enabled || t < S.TimeLength - tr.Duration) && LastPushPullLen > 0) {
    TMotionContext c = Motion();
    c.PictureRepeats = displayRepeats;
    const int n = displayRepeats, dir = LastLenDirection;
    if (LastPushPullLen == 2) DrawDisplayZoom(c, true, FDestination, displayProgress, n, dir);
    else if (LastPushPullLen == 1) DrawDisplayZoom(c, false, FDestination, n - displayProgress, n, dir);
    else if (LastPushPullLen == 3) DrawPanStep(c, FDestination, n, false, dir, displayProgress);
  }
  if (LFrame) BlendOnto(canvas, *LFrame);
  // Description texts enter with their own transition and then stay.
  if (period == Period::Slides && !CurrentVideoTexts.isEmpty() && DrawVideoTexts) {
    if (LFrame == &FTarget) {
      QImage layer(W, H, QImage::Format_ARGB32);
      layer.fill(0);
      DrawVideoTexts(layer, CurrentVideoTexts);
      const nv::TBitmap texts = nv::TBitmap::FromQImage(layer), none(W, H);
      nv::TBitmap result(W, H);
      TransitionStep(result, texts, none, std::max(0, FLastEffectProgress), kTextStyle);
      BlendOnto(canvas, result);
    } else {
      DrawVideoTexts(canvas, CurrentVideoTexts);
    }
  }
  return 0;
}

}  // namespace quill
