/*
 * Works out, before any encoding, what a run needs from the slide list, the music length, the
 * album settings and the chosen output. MakePlan drives the rest in order: it copies the slides,
 * scans them, settles the frame size, fits the picture times to the music for modes 3 and 7, lays
 * out the time line, picks the frame rates, then builds the frame-input, wave-input and output
 * option texts. No state is kept between calls. Each refusal returns a message and leaves the
 * caller's plan as it was.
 */
#include "Quill/making/MakingPlan.h"

#include <numeric>

#include "Quill/core/Languages.h"
#include "platform/base/numbers.h"

namespace quill {

using nv::Even;
using nv::R;

// VideoDuration sums picture and transition time over every slide, while VDuration sums it over
// video slides only. MakingFrameRate is taken from the first video slide whose rate is non-zero.
TSlideScan ScanSlides(const std::vector<TMyRec>& slides) {
  TSlideScan s;
  bool landscape = false;
  for (const TMyRec& r : slides) {
    ++s.PicCount;
    const int64_t d = r.PictureDelay + r.TransitionDelay;
    s.VideoDuration += d;
    if (r.isVideo) {
      ++s.AddVideoCount;
      s.VDuration += d;
      if (s.MakingFrameRate == 0) s.MakingFrameRate = r.VideoFrameRate;
      if (r.hasAudio && r.keepAudio) s.VideoSoundKept = true;
    }
    // The first landscape picture, else the last item.
    if (!landscape) {
      s.ImageWidth = r.ImageSizeW;
      s.ImageHeight = r.ImageSizeH;
      landscape = r.ImageSizeW > r.ImageSizeH;
    }
  }
  return s;
}

// Never less than one frame, so a slide with zero delay still takes a frame.
int FrameCount(int64_t delayUs, int rate) { return std::max(1, R(double(delayUs) / 1000000.0 * rate)); }

QString FrameSizeFromPicture(int iw, int ih, QSize screen) {
  const int sw = screen.width(), sh = screen.height();
  // A portrait picture makes a landscape output with its sides exchanged.
  const int a = iw > ih ? iw : ih, b = iw > ih ? ih : iw;
  int w, h;
  if (a <= 0 || b <= 0) {
    w = Even(sw);
    h = Even(sh);
  } else if (sw < a) {
    const int hh = R(double(sw) * b / a);
    if (sh < hh) {
      w = Even(R(double(sh) * a / b));
      h = sh;
    } else {
      w = sw;
      h = Even(hh);
    }
  } else if (sh < b) {
    w = Even(R(double(sh) * a / b));
    h = sh;
  } else {
    w = Even(a);
    h = Even(b);
  }
  return QStringLiteral("%1*%2").arg(w).arg(h);
}

QSize ParseFrameSize(const QString& size) {
  const int star = size.indexOf(QLatin1Char('*'));
  bool okW = false, okH = false;
  int w = size.left(star < 0 ? size.size() : star).trimmed().toInt(&okW);
  // Only four characters after the star are read. With no star, h falls back to 960, so "640"
  // parses as 640x960.
  int h = star < 0 ? 0 : size.mid(star + 1, 4).trimmed().toInt(&okH);
  if (!okW) w = 1280;
  if (!okH) h = 960;
  return {w, h};
}

int OutFrameRate(const QString& lFrameRate, int makingFrameRate) {
  int rate;
  // The two fractional rates become 30 and 24. Any other text uses its numerator, so "25/1" gives
  // 25, and an empty or bad text gives 25.
  if (lFrameRate == QLatin1String("30000/1001")) rate = 30;
  else if (lFrameRate == QLatin1String("24000/1001")) rate = 24;
  else {
    bool ok = false;
    rate = lFrameRate.section(QLatin1Char('/'), 0, 0).toInt(&ok);
    if (!ok || rate <= 0) rate = 25;
  }
  // A non-zero video slide rate overrides the profile's rate entirely.
  return makingFrameRate != 0 ? makingFrameRate : rate;
}

namespace {

// One step is 0.2 s in µs.
constexpr int64_t kStep = 200000;
// More repeats than this only come from lengths no real file has.
constexpr int64_t kMaxRepeats = 1000000;

// One kind of delay of every picture slide, walked in passes of one step each.
template <typename Pred, typename Act>
void Passes(std::vector<TMyRec>& slides, Pred more, Act act) {
  // more() is checked before every slide, so a pass can end partway through the list. The loop
  // also stops after a pass that changed no slide, so once every slide has reached its floor the
  // walk ends instead of looping forever.
  for (;;) {
    bool changed = false;
    for (TMyRec& r : slides) {
      if (r.isVideo || !more()) continue;
      changed |= act(r);
    }
    if (!more() || !changed) return;
  }
}

}  // namespace

bool AutoChangeVideoDuration(std::vector<TMyRec>& slides, TSlideScan& scan, int64_t audio, bool add) {
  const int pictures = scan.PicCount - scan.AddVideoCount;
  if (add) {
    // Music that the slides already cover needs no change. Lengthening with no picture slides is
    // refused.
    if (audio <= scan.VideoDuration) return true;
    if (pictures <= 0) return false;
    // Steps are handed out round-robin until the slides reach the music. For 10 s of slides, 10.5
    // s of music and three pictures, the slides grow to 10.2, 10.4 and then 10.6 s, overshooting
    // by less than one step.
    Passes(
        slides, [&] { return audio > scan.VideoDuration; },
        [&](TMyRec& r) {
          r.PictureDelay += kStep;
          scan.VideoDuration += kStep;
          return true;
        });
    return true;
  }
  // Shortening is refused when the video slides alone already fill the music, or when they plus
  // 0.4 s per picture would outlast it.
  if (audio <= scan.VDuration || scan.VDuration + int64_t(pictures) * 2 * kStep > audio) return false;
  auto more = [&] { return audio < scan.VideoDuration; };
  Passes(slides, more, [&](TMyRec& r) {
    // A picture delay is cut only while it is above one step, so it never drops to zero.
    // Transitions are cut only if pictures alone could not reach the music.
    if (r.PictureDelay <= kStep) return false;
    r.PictureDelay -= kStep;
    scan.VideoDuration -= kStep;
    return true;
  });
  if (more())
    Passes(slides, more, [&](TMyRec& r) {
      if (r.TransitionDelay <= kStep) return false;
      r.TransitionDelay -= kStep;
      scan.VideoDuration -= kStep;
      return true;
    });
  scan.VideoDuration += kStep;
  return true;
}

QString FormatDurationMs(int64_t us) {
  if (us < 0) us = 0;
  const int64_t ms = us / 1000;
  // 3,723,456,789 µs gives 01:02:03.456. The hours field is not capped at two digits.
  return QString::asprintf("%.2lld:%.2lld:%.2lld.%.3lld", (long long)(ms / 3600000),
                           (long long)(ms / 60000 % 60), (long long)(ms / 1000 % 60), (long long)(ms % 1000));
}

TPlanResult PlanTimeLine(int mode, const TSlideScan& scan, int64_t audio, const TAlbumSettings& album,
                         TTimeLine& t) {
  // t is reset first, so a refusal leaves it at its defaults.
  t = TTimeLine();
  const int64_t video = scan.VideoDuration;
  if (audio > 0) {
    switch (mode) {
      case omEndWithPictures:
      case omShortenPictures:
      case omLengthenPictures:
        // Modes 3 and 7 come here with the durations already fitted.
        t.FOutputDuration = t.TimeLength = video;
        break;
      // Both loop cases need audio > 0, so the divisions here cannot be by zero.
      case omLoopPictures:
        // Slides of no length would never reach the music's end.
        if (video <= 0) return {false, lang::Messages_NoLengthToRepeat};
        // The smallest count whose length passes the music's end.
        if (video < audio) {
          if (audio / video >= kMaxRepeats) return {false, lang::Messages_PicturesTooShort};
          // The smallest whole count that covers the music: 30 s of pictures against 100 s of
          // music gives 4 plays. When the pictures are already long enough, VRTimes stays 1.
          // kMaxRepeats keeps the count within int.
          t.VRTimes = int(audio / video + 1);
        }
        t.FOutputDuration = t.TimeLength = audio;
        break;
      case omLoopMusic:
        t.LoopMusic = true;
        if (audio < video) {
          if (video / audio >= kMaxRepeats) return {false, lang::Messages_MusicTooShort};
          t.ARTimes = int(video / audio + 1);
        }
        t.FOutputDuration = t.TimeLength = video;
        break;
      case omStopAtMusicEnd: t.FOutputDuration = t.TimeLength = audio; break;
      case omVideoEndsWithoutMusic:
        t.FOutputDuration = audio;
        t.TimeLength = video;
        break;
      // Other modes leave both durations at zero, so only the header and trailer add length.
      default: break;
    }
  } else {
    t.FOutputDuration = t.TimeLength = video;
  }
  // A header or trailer that is switched off takes no time.
  const int64_t header = album.Header.Enabled ? album.Header.Duration : 0;
  const int64_t trailer = album.Trailer.Enabled ? album.Trailer.Duration : 0;
  int64_t lead = header;
  // The music start offset delays the body only in modes 2 and 6, in other unlisted modes, and
  // when there is no music. For mode 2 with 60 s of music, a 3 s header, a 1 s offset and a 5 s
  // trailer, TimeLength is 69 s, TrailerStartOffset is 4 s and TrailerEndOffset is 9 s.
  if (!(mode == 1 || mode == 3 || mode == 4 || mode == 5 || mode == 7)) lead += album.MusicStartOffset;
  t.TimeLength += lead + trailer;
  t.TrailerStartOffset = lead;
  t.TrailerEndOffset = lead + trailer;
  return {true, {}};
}

namespace {

void Append(QString& options, const QString& option) {
  options += QLatin1Char(' ');
  options += option;
}

QString ReducedAspect(QSize f) {
  // 1280x720 reduces by 80 to "16:9". A 0x0 frame gives a gcd of 0 and falls back to "1:1".
  const int g = std::gcd(f.width(), f.height());
  if (g <= 0) return QStringLiteral("1:1");
  return QStringLiteral("%1:%2").arg(f.width() / g).arg(f.height() / g);
}

}  // namespace

QString OutputOptionText(const TMakingOutput& o, QSize frame, const TTimeLine& time, int cpuCount) {
  QString s = o.TargetOptions.isEmpty() ? QString() : QLatin1Char(' ') + o.TargetOptions.trimmed();
  Append(s, QStringLiteral("-q:v ") + o.LVClass);
  if (!o.LVideoCodec.isEmpty()) Append(s, QStringLiteral("-c:v ") + o.LVideoCodec);
  if (!o.LForceFormat.isEmpty()) {
    if (o.LForceFormat == QLatin1String("ipod") && o.LVideoCodec == QLatin1String("libx264"))
      Append(s, QStringLiteral("-profile:v baseline -pix_fmt yuv420p"));
    else if (o.LVideoCodec == QLatin1String("libx264"))
      Append(s, QStringLiteral("-profile:v high -pix_fmt yuv420p"));
    else if (o.LVideoCodec == QLatin1String("libx265"))
      Append(s, QStringLiteral("-preset veryfast -x265-params crf=25"));
    else Append(s, QStringLiteral("-f ") + o.LForceFormat);
  }
  // A rate already present in the profile's own options, such as a target option text, is not
  // given a second time.
  if (!o.LFrameRate.isEmpty() && !s.contains(QLatin1String("-r ")))
    Append(s, QStringLiteral("-r ") + o.LFrameRate);
  if (!o.LFrameSize.isEmpty()) {
    // "1280*720" becomes the filter "scale=1280:720".
    QString filters =
        QStringLiteral("scale=") + QString(o.LFrameSize).replace(QLatin1Char('*'), QLatin1Char(':'));
    Append(s, QStringLiteral("-vf \"%1\"").arg(filters));
  }
  if (!o.LAudioCodec.isEmpty()) Append(s, QStringLiteral("-c:a ") + o.LAudioCodec);
  if (o.LAudioCodec == QLatin1String("aac")) Append(s, QStringLiteral("-astrict experimental"));
  if (!o.LAudioBitrate.isEmpty()) Append(s, QStringLiteral("-b:a ") + o.LAudioBitrate + QLatin1Char('k'));
  if (!o.LAudioChannels.isEmpty()) Append(s, QStringLiteral("-ac ") + o.LAudioChannels);
  if (!o.LAudioSampleRate.isEmpty()) Append(s, QStringLiteral("-ar ") + o.LAudioSampleRate);
  if (time.TimeLength > 0) Append(s, QStringLiteral("-t ") + FormatDurationMs(time.TimeLength));
  const double ratio = frame.height() > 0 ? double(frame.width()) / frame.height() : 1.0;
  Append(s, QStringLiteral("-aspect ") + (o.AspectText ? o.AspectText(ratio) : ReducedAspect(frame)));
  // The check covers the whole text, so a codec named in the target options counts too.
  // Compression levels other than 0, 3 and 5 all map to crf 40.
  if (s.contains(QLatin1String("libx264"))) {
    Append(s, QStringLiteral("-threads %1").arg(cpuCount));
    const QString& l = o.LVClass;
    const char* crf = l == QLatin1String("0")   ? "23"
                      : l == QLatin1String("3") ? "25"
                      : l == QLatin1String("5") ? "28"
                                                : "40";
    Append(s, QStringLiteral("-crf ") + QLatin1String(crf));
  }
  return s;
}

QString FrameInputOptionText(int rate, const QString& frameSize) {
  // Rate 25 and "1280*720" give "-r 25/1 -s 1280*720".
  return QStringLiteral("-f frameinput -input_type canvas -pix_fmt bgra -r %1/1 -s %2 -re")
      .arg(rate)
      .arg(frameSize);
}

TPlanResult MakePlan(const TPlanInput& in, TMakingPlan& plan) {
  // The plan is built in a local and moved out only on success.
  TMakingPlan p;
  p.Slides = in.Slides;
  if (p.Slides.empty()) return {false, lang::Messages_NoPictures};
  p.Scan = ScanSlides(p.Slides);
  // Frame size: the profile's, or one made from the reference picture.
  p.OutFrameSize = in.Output.LFrameSize;
  // A profile size without a star is replaced by one derived from the reference picture.
  if (!p.OutFrameSize.contains(QLatin1Char('*')))
    p.OutFrameSize = FrameSizeFromPicture(p.Scan.ImageWidth, p.Scan.ImageHeight, in.Screen);
  const QSize frame = ParseFrameSize(p.OutFrameSize);
  if (frame.width() < 16 || frame.height() < 16 || frame.width() > 8192 || frame.height() > 8192)
    return {false, lang::Messages_FrameSizeNotMade.arg(p.OutFrameSize)};
  p.FFrameWidth = frame.width();
  p.FFrameHeight = frame.height();
  // Modes 3 and 7 fit the picture times to the music; on the copy only.
  if (in.AudioDuration > 0 && (in.OutputMode == omShortenPictures || in.OutputMode == omLengthenPictures)) {
    const bool add = in.OutputMode == omLengthenPictures;
    if (!AutoChangeVideoDuration(p.Slides, p.Scan, in.AudioDuration, add))
      return {false, add ? QStringLiteral("Automatically adjust the image display time error!")
                         : QStringLiteral("调整图片显示时间错误，原因是图片太多！\n\r\n\r您需要更换更长的音乐"
                                          "，或者添加多个音乐文件，"
                                          "又或者可以选择音乐循环的选项。")};
    p.SlidesChanged = true;
  }
  TPlanResult r = PlanTimeLine(in.OutputMode, p.Scan, in.AudioDuration, in.Album, p.Time);
  if (!r.Ok) return r;
  p.OutFrameRate = OutFrameRate(in.Output.LFrameRate, p.Scan.MakingFrameRate);
  // OutFrameRate already returns the video slide's rate when there is one, so the two rates differ
  // only when that rate is zero.
  p.MakingFrameRate = p.Scan.MakingFrameRate != 0 ? p.Scan.MakingFrameRate : p.OutFrameRate;
  p.FrameInputOptions = FrameInputOptionText(p.MakingFrameRate, p.OutFrameSize);
  // A kind 1 header or trailer that does not start the music plays its own sound, so a wave input
  // is needed even without music.
  const bool clipSound =
      (in.Album.Header.Enabled && in.Album.Header.Kind == 1 && !in.Album.Header.StartsMusic) ||
      (in.Album.Trailer.Enabled && in.Album.Trailer.Kind == 1 && !in.Album.Trailer.StartsMusic);
  if (in.MusicCount > 0) {
    p.WaveInputOptions = QStringLiteral("-f waveinput -ar 44100 -ac 2 -sample_fmt s16 -re");
  } else if (p.Scan.VideoSoundKept || clipSound) {
    p.WaveInputOptions = QStringLiteral("-f waveinput -ar 44100  -ac 2 -sample_fmt s16 -re");
  }
  p.HasAudioInput = !p.WaveInputOptions.isEmpty();
  TMakingOutput out = in.Output;
  // The derived size is passed on so that the scale filter and the aspect text match the frames
  // actually sent.
  out.LFrameSize = p.OutFrameSize;
  p.OutputOptions = OutputOptionText(out, frame, p.Time, in.CPUCount);
  plan = std::move(p);
  return {true, {}};
}

}  // namespace quill
