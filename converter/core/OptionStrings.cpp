/*
 * Turns one item's profile string and its settings into the encoder's input and output option
 * strings. SetInputOptions gives the input format, decoder hints and the trim start.
 * SetOutputOptions gives the rates, codecs, container rules, crop and pad, overlay view, picture
 * filters, size and output file name. SetOutputOptions also writes back into the item: it can
 * clear an unusable image, zero the pad texts and rename the output file. Both functions stop at
 * the first invalid value with a message. The remaining helpers pick an AAC encoder, check crop
 * margins, give the reason an item needs a script and number error lines.
 */
#include "converter/core/OptionStrings.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "converter/core/Languages.h"
#include "converter/core/OverlayWindows.h"
#include "converter/core/Probe.h"
#include "converter/core/Profiles.h"
#include "converter/core/ScriptWriter.h"
#include "platform/media/avlib.h"

namespace zentor {

namespace {

const double kPi = 3.14159265358979323846;

// The pattern is anchored, so the whole text must match. IsSize accepts "640*480" but not
// "640x480".
bool Matches(const QString& s, const char* pattern) {
  const QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
  return re.match(s).hasMatch();
}
bool IsName(const QString& s) { return Matches(s, "[a-z0-9_]+"); }
bool IsSize(const QString& s) { return Matches(s, "[0-9]{1,5}\\*[0-9]{1,5}"); }
// Accepts a decimal such as "29.97" or a fraction such as "30000/1001". Exponents and signs are
// rejected.
bool IsRate(const QString& s) { return Matches(s, "[0-9]{1,6}(\\.[0-9]{1,6})?|[0-9]{1,6}/[0-9]{1,6}"); }
// Up to 15 decimals, enough for an inverted ratio written by Dec, such as "0.666666666666667". A
// "16:9" form is also accepted.
bool IsAspect(const QString& s) { return Matches(s, "[0-9]{1,6}(\\.[0-9]{1,15})?|[0-9]{1,5}:[0-9]{1,5}"); }

// Decimal text with "." and up to 15 significant digits, no exponent for
// the values options carry.
QString Dec(double v) { return QString::number(v, 'g', 15); }

// Halves go to the even neighbour (the default rounding mode).
int64_t Round(double v) { return int64_t(std::nearbyint(v)); }

// Unparsable, infinite or NaN text reads as 0, which the callers treat as no value.
double ReadDecimal(const QString& t) {
  bool ok = false;
  const double v = t.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0;
}

// Empty or non-numeric text reads as 0, so a blank margin box means no margin.
int ReadInt(const QString& t) {
  bool ok = false;
  const int v = t.trimmed().toInt(&ok);
  return ok ? v : 0;
}

// The error pointer may be null. It always returns false, so callers can write return Fail(...).
bool Fail(QString* error, const QString& message) {
  if (error) *error = message;
  return false;
}

// Only a positive margin produces a filter; an empty result is skipped by addFilter. For 1920x1080
// with top and bottom 140 the result is "crop=1920:800:0:140".
QString CropFilter(int w, int h, int ct, int cb, int cl, int cr) {
  if (ct <= 0 && cb <= 0 && cl <= 0 && cr <= 0) return {};
  return QString::asprintf("crop=%d:%d:%d:%d", w - cl - cr, h - ct - cb, cl, ct);
}

// The profile's H.264 profile and level by the device name it targets.
bool X264DeviceOptions(const QString& f, QString* fmt, QStringList* add, QString* error) {
  // Only the ipod family sets the format; ipad and psp names add options only. Other names such as
  // "ipod141" take the digit after "ipod" as the profile (0 baseline, 1 main, 2 high) and the next
  // one or two characters as the level, giving "-vprofile main -level 41". A profile digit with no
  // valid level fails. Any other digit gives baseline without a level.
  if (f.contains("ipod")) {
    *fmt = "ipod";
    if (f == "ipod") {
      *add << "-vprofile baseline";
    } else if (f == "ipod4") {
      *add << "-vprofile main  -level 31";
    } else if (f == "ipod5") {
      *add << "-vprofile high -level 31";
    } else if (f == "ipod6") {
      *add << "-vprofile high -level 41";
    } else {
      const QChar c = f.size() >= 5 ? f[4] : QChar();
      const QString level = f.mid(5, 2);
      const char* prof = c == '0' ? "baseline" : c == '1' ? "main" : c == '2' ? "high" : nullptr;
      if (!prof) {
        *add << "-vprofile baseline";
      } else {
        if (!Matches(level, "[0-9]{1,2}")) return Fail(error, lang::Messages_NoH264Level.arg(f));
        *add << QStringLiteral("-vprofile %1 -level %2").arg(QString::fromLatin1(prof), level);
      }
    }
  } else if (f.contains("ipad")) {
    if (f == "ipad") *add << "-vprofile main -level 30";
    if (f == "ipad2") *add << "-vprofile high -level 31";
    if (f == "ipad3") *add << "-vprofile high -level 41";
  } else if (f == "psp") {
    *add << "-subq 6 -trellis 0 -bf 0 -refs 1 -vprofile main -level 30";
  }
  return true;
}

}  // namespace

// The first encoder the library has, in this order. Otherwise the built-in "aac" is used, for
// which SetOutputOptions adds "-astrict experimental".
QString PickAacEncoder() {
  for (const char* n : {"libfdk_aac", "libaacplus", "libfaac", "libvo_aacenc"})
    if (nv::AVLibHasEncoder(QString::fromLatin1(n))) return QString::fromLatin1(n);
  return QStringLiteral("aac");
}

// Empty when the crop is not used, the picture size is unknown or a margin is negative. Otherwise
// a message when left plus right reaches the width or top plus bottom reaches the height. For a
// width of 640, margins of 320 and 320 already fail. storedDefault picks the message about the
// stored default.
QString CropTooLarge(const TOutFileSet& o, bool storedDefault) {
  const int W = o.IFP_VideoWidth, H = o.IFP_VideoHeight;
  const bool used =
      (o.chkCropChecked || o.AutoPadBlackBarOrCropLeftRight == 2) && o.IFP_FirstVideoStreamIndex >= 0;
  const int cl = ReadInt(o.edtCropLeftText), cr = ReadInt(o.edtCropRightText), ct = ReadInt(o.edtCropTopText),
            cb = ReadInt(o.edtCropBottomText);
  // Negative margins have a message of their own.
  if (!used || W <= 0 || H <= 0 || std::min({cl, cr, ct, cb}) < 0) return {};
  // The sums are taken in 64 bits, so huge margins cannot wrap around to a small total.
  if (int64_t(cl) + cr < W && int64_t(ct) + cb < H) return {};
  // The reason first: a long path leaves little of the error list's line.
  return (storedDefault ? lang::Messages_DefaultCropTooLarge : lang::Messages_CropTooLarge)
      .arg(W)
      .arg(H)
      .arg(cl)
      .arg(cr)
      .arg(ct)
      .arg(cb);
}

// io is reset first, and each option is appended with a leading space. The trim start is written
// only for a non-empty selection, the same test that makes SetOutputOptions write the length with
// "-t".
bool SetInputOptions(nv::TInputOptions& io, const TOutFileSet& o, QString* error) {
  io = nv::TInputOptions{};
  io.FileName = o.FileName;
  if (!o.IFP_ForceFormat.isEmpty()) {
    if (!IsName(o.IFP_ForceFormat)) return Fail(error, lang::Messages_NotInputFormat.arg(o.IFP_ForceFormat));
    io.Options += " -f " + o.IFP_ForceFormat;
  }
  if (o.IFP_ACodecIslibfaad) io.Options += " -c:a aac";
  if (o.IFP_ACodecIswmalossless) io.Options += " -strict experimental";
  if (o.chkCutClipChecked && o.trcPreviewSelEnd > o.trcPreviewSelStart) {
    if (o.trcPreviewSelStart < 0) return Fail(error, lang::Messages_TrimBeforeFile);
    io.Options += " -ss " + FormatTimestamp(o.trcPreviewSelStart);
  }
  return true;
}

// Builds oo in a fixed order from the parsed profile and the item. Plain options are appended as
// they are decided, while the video filters gather in chain and are written at the end as one
// "-vf". Later container rules override codecs chosen earlier. On failure it returns false with a
// message, and oo and o may already be partly changed.
bool SetOutputOptions(nv::TOutputOptions& oo, TOutFileSet& o, const TOptionContext& ctx, QString* error) {
  oo = nv::TOutputOptions{};
  // Starts with video enabled. Audio-only encoders and containers, or a profile without any video
  // field, switch it off below.
  oo.mDisableVideo = false;
  TOutputProfileOptions p = ParseProfileString(o.ProfileStr);
  QString chain;
  auto add = [&](const QString& t) { oo.Options += " " + t; };
  auto addFilter = [&](const QString& t) {
    if (t.isEmpty()) return;
    chain += (chain.isEmpty() ? "" : ",") + t;
  };

  // Set-up.
  QString ext = "." + p.Formats.toLower();
  QString fmt = p.FileFormats.toLower();
  // "fix" and names longer than 18 characters mean no "-f" option.
  if (fmt == "fix" || fmt.size() > 18) fmt.clear();
  // A channel count is written only when the profile sets one and the input has more than one
  // channel, so a mono input is never given "-ac".
  QString ac = p.A_Channel > 0 && o.IFP_InputChannels > 1 ? QString::number(p.A_Channel) : QString();
  QString ar = p.A_SampleRate > 0 ? QString::number(p.A_SampleRate) : QString();
  if (o.chkAudioVolumeChecked) {
    if (!Matches(o.edtAudioVolumeText.trimmed(), "[0-9]{1,5}"))
      return Fail(error, lang::Messages_VolumeNotWhole.arg(o.edtAudioVolumeText));
    add("-vol " + o.edtAudioVolumeText.trimmed());
  }
  QString size = p.V_Resolution;
  if (!size.isEmpty() && !IsSize(size)) return Fail(error, lang::Messages_SizeNotWxH.arg(size));
  if (!p.V_FrameRate.isEmpty() && !IsRate(p.V_FrameRate))
    return Fail(error, lang::Messages_FrameRateNotNumber.arg(p.V_FrameRate));
  // A RealVideo input slower than the profile's rate keeps its own rate. The rates are compared in
  // thousandths: 23.976 against 25 gives 23976 < 25000, so "23.976" is used.
  if (o.IFP_IsRealVideo && Round(o.IFP_VideoFrameRate * 1000) < Round(ReadDecimal(p.V_FrameRate) * 1000))
    p.V_FrameRate = QString::asprintf("%.3f", o.IFP_VideoFrameRate);
  QString r = p.V_FrameRate;
  // An input without pictures has no rate to keep; a rate of 0 is no option.
  if (r.isEmpty() && o.IFP_VideoFrameRate > 0) r = QString::asprintf("%.3f", o.IFP_VideoFrameRate);
  QString asp;
  const int ai = o.grpAspectRatioItemIndex;
  // Indexes 1 to 4 choose a fixed ratio, 0 and below follow the input's display ratio, and higher
  // indexes write no aspect. A quarter turn inverts a decimal ratio: "1.5" becomes
  // "0.666666666666667". A "w:h" ratio reads as 0 and is kept as it is. DARChanged forces 16:9.
  if (ai >= 1 && ai <= 4) {
    asp = QStringList{"4:3", "16:9", "37:20", "47:20"}[ai - 1];
  } else if (ai <= 0) {
    if (ReadDecimal(o.IFP_DisplayAspectRatio) > 0) {
      asp = o.ChangeToDisplayAspectRatio;
      const double a = ReadDecimal(asp);
      if ((o.RotateDegree == 1 || o.RotateDegree == 2) && a > 0) asp = Dec(1 / a);
    }
    if (o.DARChanged) asp = "16:9";
  }
  if (!asp.isEmpty() && !IsAspect(asp)) return Fail(error, lang::Messages_AspectNotRatio.arg(asp));
  // The profile's video bitrate is in kbit/s; oo takes bit/s. The audio bitrate may be fractional,
  // so it is rounded for oo and written with Dec.
  if (p.V_BitRate > 0) {
    oo.mVideoBitrate = p.V_BitRate * 1000;
    add("-b:v " + QString::number(p.V_BitRate) + "k");
  }
  if (p.A_BitRate > 0) {
    oo.mAudioBitrate = int(Round(p.A_BitRate * 1000));
    add("-b:a " + Dec(p.A_BitRate) + "k");
  }

  // Video codec.
  QString vcodec;
  if (!p.V_Encoder.isEmpty()) {
    vcodec = p.V_Encoder.toLower();
    // DivX is written as mpeg4 with its tag and leaves no codec name, so no "-c:v" follows. DV
    // keeps its name, gets a PAL DV target and two channels, and forces 16-bit PCM audio below.
    if (vcodec == "divx") {
      vcodec.clear();
      add("-c:v mpeg4 -tag:v DIVX -vstrict unofficial");
    } else if (vcodec == "xvid") {
      vcodec = "libxvid";
    } else if (vcodec == "x264" || vcodec == "h264") {
      vcodec = "libx264";
    } else if (vcodec == "msmpeg4v3") {
      vcodec = "msmpeg4";
    } else if (vcodec == "realvideo") {
      vcodec = "rv10";
    } else if (vcodec == "flv video") {
      vcodec = "flv";
    } else if (vcodec == "dvvideo") {
      add("-target pal-dv");
      ac = "2";
    } else if (vcodec == "mpeg4") {
      add("-g 300 -mbd rd");
    }
    if (vcodec == "libx264") {
      QStringList extra;
      // Uses the profile's format name as written, and can fail on a bad level.
      if (!X264DeviceOptions(p.FileFormats, &fmt, &extra, error)) return false;
      for (const QString& e : extra) add(e);
    }
  }

  // Audio codec.
  QString acodec;
  if (!p.A_Encoder.isEmpty()) {
    acodec = p.A_Encoder.toLower();
    if (acodec == "aac") {
      // "aac" becomes the encoder chosen for the context, such as PickAacEncoder's result. An Ogg
      // audio encoder also disables video.
      acodec = ctx.AacEncoder;
    } else if (acodec == "mp3" || acodec == "mp3 audio") {
      acodec = "libmp3lame";
    } else if (acodec == "ogg") {
      acodec = "libvorbis";
      oo.mDisableVideo = true;
    } else if (acodec == "amr_nb") {
      acodec = "libopencore_amrnb";
    }
    if (vcodec == "dvvideo") acodec = "pcm_s16le";
  }
  // A profile with no video bitrate, encoder, rate or size produces audio only.
  if (p.V_BitRate == 0 && p.V_Encoder.isEmpty() && p.V_FrameRate.isEmpty() && p.V_Resolution.isEmpty())
    oo.mDisableVideo = true;

  // Cut.
  if (o.chkCutClipChecked && o.trcPreviewSelEnd > o.trcPreviewSelStart) {
    oo.mTimeLength = o.trcPreviewSelEnd - o.trcPreviewSelStart;
    add("-t " + FormatTimestamp(oo.mTimeLength));
    add("-async 1");
    oo.EnableCliped = true;
  }

  // Hooks and overlay fields.
  oo.VideoOutputHook = o.chkAddTextChecked || o.chkAddImageChecked;
  oo.AudioOutputHook = o.AudioFilterChennls > 0;
  // An image that cannot be decoded is switched off in the item itself, with its file name
  // cleared, so later passes skip it. The overlay fields are still filled with the null picture.
  const QImage picture = o.chkAddImageChecked ? QImage::fromData(o.AddBitmap) : QImage();
  OverlayFieldsOf(o, picture, &oo);
  if (o.chkAddImageChecked && picture.isNull()) {
    o.chkAddImageChecked = false;
    o.edtImageFileText.clear();
  }
  if (o.chkCopyTimestampChecked) add("-async 1 ");

  // Container rules: the first that matches.
  if (ext == ".flv" || ext == ".swf") {
    if (ar != "11025" && ar != "22050" && ar != "44100") ar = "22050";
  } else if (ext == ".ra" || ext == ".aiff" || ext == ".m4a") {
    oo.mDisableVideo = true;
  } else if (ext == ".psp") {
    vcodec = "mpeg4";
    acodec = ctx.AacEncoder;
    ar = "24000";
    r = "15000/1001";
    ext = "_psp.mp4";
  } else if (ext == ".ipod") {
    vcodec = "mpeg4";
    acodec = ctx.AacEncoder;
    size = "320*240";
    ext = "_ipod.mp4";
  } else if (ext == ".rm10") {
    vcodec = "rv10";
    ext = "_rv10.rm";
  } else if (ext == ".rm") {
    vcodec = "rv10";
    acodec.clear();
  } else if (ext == ".webm") {
    vcodec = "libvpx";
    acodec = "libvorbis";
  } else if (ext == ".wmv") {
    vcodec = "wmv2";
    acodec = "wmav2";
  } else if (ext == ".mkv") {
    vcodec = "libx264";
  } else if (ext == ".wma") {
    oo.mDisableVideo = true;
    acodec = "wmav2";
  } else if (ext == ".amr") {
    oo.mDisableVideo = true;
    acodec = "libopencore_amrnb";
  } else if (ext == ".3gp") {
    ac = "1";
    ar = "8000";
  } else if (!p.FileFormats.isEmpty() && QStringLiteral(".vcd.svcd.dvd.vob").contains(p.FileFormats)) {
    // "vob" falls through to a DVD target. Norm index 2 selects NTSC, and any other index selects
    // PAL. The format is cleared because the target implies one.
    QString target = p.FileFormats == "vcd" ? "vcd" : p.FileFormats == "svcd" ? "svcd" : "dvd";
    fmt.clear();
    target = (o.grpNormItemIndex == 2 ? "ntsc-" : "pal-") + target;
    add("-target " + target);
  }
  // Checked independently of the chain above. Each name sets its norm's frame rate and target, and
  // NTSC DVD also caps the rate and buffer at the video bitrate.
  if (!p.FileFormats.isEmpty() && QStringLiteral(".pvcd.nvcd.pdvd.ndvd").contains(p.FileFormats)) {
    if (p.FileFormats == "pvcd") {
      add("-target pal-vcd");
      r = "25";
    } else if (p.FileFormats == "nvcd") {
      r = "29.97";
      add("-target ntsc-vcd");
    } else if (p.FileFormats == "pdvd") {
      r = "25";
      add("-target pal-dvd");
    } else if (p.FileFormats == "ndvd") {
      r = "29.97";
      add("-target ntsc-dvd");
      add("-maxrate " + QString::number(p.V_BitRate) + "k");
      add("-bufsize " + QString::number(p.V_BitRate) + "k");
    }
    fmt.clear();
  }

  // Crop and pad.
  const int W = o.IFP_VideoWidth, H = o.IFP_VideoHeight;
  const bool hasVideo = o.IFP_FirstVideoStreamIndex >= 0;
  const uint8_t autoMode = o.AutoPadBlackBarOrCropLeftRight;
  int cl = ReadInt(o.edtCropLeftText), cr = ReadInt(o.edtCropRightText), ct = ReadInt(o.edtCropTopText),
      cb = ReadInt(o.edtCropBottomText);
  int pl = ReadInt(o.edtPadLeftText), pr = ReadInt(o.edtPadRightText), pt = ReadInt(o.edtPadTopText),
      pb = ReadInt(o.edtPadBottomText);
  // A video stream without a known size cannot be cropped, padded or sized, so it fails here.
  if (hasVideo && (W <= 0 || H <= 0)) return Fail(error, lang::Messages_InputSizeUnknown);
  // Crop is used for a manual crop or auto mode 2, and bars for a manual crop or auto mode 1 with
  // bars enabled. Either needs a video stream.
  const bool cropUsed = (o.chkCropChecked || autoMode == 2) && hasVideo;
  const bool padUsed = (o.chkCropChecked || autoMode == 1) && hasVideo && o.chkCropAddBarChecked;
  if ((cropUsed && std::min({cl, cr, ct, cb}) < 0) || (padUsed && std::min({pl, pr, pt, pb}) < 0))
    return Fail(error, lang::Messages_NegativeMargins);
  if (const QString tooLarge = CropTooLarge(o, false); !tooLarge.isEmpty()) return Fail(error, tooLarge);
  // Without a script, a manual crop gets bars of half the cut on each side, so the frame keeps its
  // size: top 40 and bottom 20 give 30 and 30.
  if (o.chkCropChecked && !o.toAVSFile && hasVideo) {
    pt = pb = (ct + cb) / 2;
    pl = pr = (cl + cr) / 2;
  }
  // The bars add the rows the profile's shape needs at the input width, skipped when
  // hasAutoPadBlackBar is set. For 1920x800 with a 1280x720 profile, Round(1920*720/1280) is 1080,
  // k is (1080-800)/2 = 140, and the top and bottom bars become 140 each (even). The pad texts are
  // then zeroed in the item.
  if (autoMode == 1 && !o.hasAutoPadBlackBar && hasVideo) {
    const int pw = GetVedioWidth(o.ProfileStr), ph = GetVedioHeight(o.ProfileStr);
    if (pw > 0 && pw <= W) {
      const int64_t k = (Round(double(W) * ph / pw) - H) / 2;
      if (k > 0) {
        pt = pb = int(((pt + k) / 2) * 2);
        asp = QString::asprintf("%.3f", double(pw) / ph);
        o.edtPadTopText = "0";
        o.edtPadBottomText = "0";
      }
    }
  }
  if (autoMode == 2 && !o.hasAutoCropLeftRight && hasVideo) {
    const int pw = GetVedioWidth(o.ProfileStr), ph = GetVedioHeight(o.ProfileStr);
    // Without a profile height there is no side crop to work out. A picture
    // narrower than the profile's shape has no sides to cut: it keeps its
    // own shape, as the preview shows it (given the profile's shape it
    // would be stretched to it).
    if (ph > 0 && ph <= H - ct - cb) {
      // For 1920x800 with a 720x576 profile, Round(800*720/576) is 1000 and k is (1920-1000)/2 =
      // 460, so 460 columns are cut from each side (kept even) and the side bars are dropped.
      const int64_t k = ((W - cl - cr) - Round(double(H) * pw / ph)) / 2;
      if (k >= 0) {
        cl = int(((cl + k) / 2) * 2);
        cr = int(((k + cr) / 2) * 2);
        pl = pr = 0;
        asp = QString::asprintf("%.3f", double(pw) / ph);
      }
    }
  }
  // What an output frame shows, in the pixels of the file's picture (beyond
  // it where bars are added), for the overlays: the item's script crops and
  // pads first, the filters below after it.
  QRect view(0, 0, W, H);
  // cutView shrinks the view by margins and barView grows it, in (top, bottom, left, right) order.
  const auto cutView = [&view](int t, int b, int l, int r) { view.adjust(l, t, -r, -b); };
  const auto barView = [&view](int t, int b, int l, int r) { view.adjust(-l, -t, r, b); };
  // Mirrors the script's own crop and bars. The left and top cuts round up to even, and the kept
  // width and height round down to even. For a width of 1920 with left 5 and right 11, the left
  // cut is 6, the kept width is 1902 and the right cut is 12.
  if (o.toAVSFile && hasVideo) {
    if (o.chkCropChecked) {
      // Cropped to even sizes, with its bars.
      const int l0 = ReadInt(o.edtCropLeftText), t0 = ReadInt(o.edtCropTopText);
      const int r0 = ReadInt(o.edtCropRightText), b0 = ReadInt(o.edtCropBottomText);
      const int l = l0 + l0 % 2, t = t0 + t0 % 2;
      cutView(t, H - t - (H - t - b0) / 2 * 2, l, W - l - (W - l - r0) / 2 * 2);
      if (o.chkCropAddBarChecked) barView((t0 + b0) / 2, (t0 + b0) / 2, (l0 + r0) / 2, (l0 + r0) / 2);
    }
    if (o.hasAutoPadBlackBar) {
      const int pad = AutoPadBars(o);
      barView(pad, pad, 0, 0);
    }
    if (o.hasAutoCropLeftRight) {
      const int c = AutoSideCrop(o);
      // After the side crop the view keeps only the even width between the cut sides and the even
      // input height.
      view = QRect(view.left() + c, view.top(), (W - 2 * c) / 2 * 2, H / 2 * 2);
    }
  }
  // Without a script the crop is an encoder filter, and the view shrinks only by the positive
  // margins that filter cuts.
  if (cropUsed && !o.toAVSFile) {
    addFilter(CropFilter(W, H, ct, cb, cl, cr));
    if (ct > 0 || cb > 0 || cl > 0 || cr > 0) cutView(ct, cb, cl, cr);
  }
  // Bars are rounded down to even and measured on the cropped frame. A 1920x800 frame with 140-row
  // bars gives "pad=1920:1080:0:140:black".
  if (padUsed && !o.hasAutoPadBlackBar) {
    int w = W, h = H;
    if (cropUsed && (cl > 0 || cr > 0 || ct > 0 || cb > 0)) {
      w -= cl + cr;
      h -= ct + cb;
    }
    pl = pl / 2 * 2;
    pr = pr / 2 * 2;
    pt = pt / 2 * 2;
    pb = pb / 2 * 2;
    if (pl > 0 || pr > 0 || pt > 0 || pb > 0) {
      addFilter(QString::asprintf("pad=%d:%d:%d:%d:black", w + pl + pr, h + pt + pb, pl, pt));
      barView(pt, pb, pl, pr);
    }
  }
  // The overlays are placed on the preview's picture (padded or cropped at
  // the sides as its script does, flipped and turned as the output is); the
  // output's frames show a part of it.
  if (hasVideo) {
    // Each edge is the distance from the view to the preview picture. A positive distance is cut
    // and a negative one is a bar, so a view reaching 140 rows above the picture gives a top cut
    // of 0 and a top bar of 140.
    const QRect placed = PreviewPictureRect(o);
    const QRect v = view.translated(-placed.topLeft());
    const TCropEdges edges{v.top(), placed.height() - v.top() - v.height(), v.left(),
                           placed.width() - v.left() - v.width()};
    const auto part = [](const TCropEdges& e, int sign) {
      const auto m = [sign](int x) { return std::max(0, sign * x); };
      return TCropEdges{m(e.Top), m(e.Bottom), m(e.Left), m(e.Right)};
    };
    oo.OverlayView = OverlayOutputView(placed.width(), placed.height(), part(edges, 1), part(edges, -1),
                                       o.chkVertFlipChecked, o.chkHoriFlipChecked, o.RotateDegree);
  }

  // Size.
  if (hasVideo) {
    // The profile's "w*h" is written as "wxh"; without one, the input's own size is kept.
    add(size.isEmpty() ? QString::asprintf("-s %dx%d", W, H) : "-s " + QString(size).replace('*', 'x'));
  }

  // Filters and the remaining options.
  if (o.chkVertFlipChecked) addFilter("vflip");
  if (o.chkHoriFlipChecked) addFilter("hflip");
  if (o.chkNegateChecked) addFilter("negate");
  // RotateDegree is passed to transpose as its number.
  if (o.RotateDegree > 0) addFilter(QString::asprintf("transpose=%d", o.RotateDegree));
  // The deinterlacer and the picture filters form one chain, deinterlacer
  // first: a second video filter option would replace the first.
  const QString deinterlace = QStringLiteral(" -filter:v yadif");
  // The offset stays valid because only appends follow. The placeholder is cut out again when the
  // chain is written as one "-vf" with yadif first.
  const qsizetype deinterlaceAt = oo.Options.size();
  oo.Options += deinterlace;
  const int b = o.trbBrightnessPosition, s = o.trbSaturationPosition, h = o.trbHuePosition;
  {
    // The saturation is always written, 0 (grey) included, as the preview
    // always applies it.
    QString t;
    // Brightness position 5 gives b=0.5 and saturation 10 gives s=1. Hue 50 gives H = 0.5π, about
    // 1.5708, the hue filter's angle in radians.
    if (b != 0) t += ":b=" + Dec(b / 10.0);
    t += ":s=" + Dec(s / 10.0);
    if (h != 0) t += ":H=" + Dec(h / 100.0 * kPi);
    addFilter("hue=" + t.mid(1));
  }
  if (oo.mDisableVideo) add("-vn");
  // Any ipod or ipad format is written as "ipod".
  if (p.FileFormats.contains("ipod") || fmt.contains("ipad")) fmt = "ipod";
  // The format and codec names must be lowercase name characters, so an unmapped encoder name
  // containing a space fails here.
  for (const QString* name : {&fmt, &vcodec, &acodec})
    if (!name->isEmpty() && !IsName(*name)) return Fail(error, lang::Messages_NotFormatOrCodec.arg(*name));
  if (!fmt.isEmpty()) add("-f " + fmt);
  if (!ac.isEmpty()) add("-ac " + ac);
  if (!ar.isEmpty()) add("-ar " + ar);
  if (!r.isEmpty()) add("-r " + r);
  if (!acodec.isEmpty()) add("-c:a " + acodec);
  if (acodec == "aac") add("-astrict experimental");
  if (!vcodec.isEmpty()) add("-c:v " + vcodec);
  if (!chain.isEmpty()) {
    oo.Options.remove(deinterlaceAt, deinterlace.size());
    add("-vf \"yadif," + chain + "\"");
  }
  // Threads are added only for libx264 outside a joined output, with more than one CPU thread and
  // the option on.
  if (!oo.Join && ctx.CPUThreadsCount > 1 && ctx.MultiThreadingEncoding && vcodec == "libx264")
    add(QString::asprintf("-threads %d", ctx.CPUThreadsCount));
  // The item's own extra options come after all generated ones.
  oo.Options += " " + o.MyExtOptions;

  // Output file: it follows the current output folder.
  if (o.OutputFileName.isEmpty()) o.OutputFileName = ctx.OutputFolder + "~temp" + ext;
  o.OutputFileName = ctx.OutputFolder + QFileInfo(o.OutputFileName).fileName();
  // Outside a run call, an existing file is not overwritten. For an existing "clip.mp4" the name
  // tries "clip.mp4" with the current extension, then "clip_1.mp4", "clip_2.mp4" and so on. The
  // item keeps the chosen name.
  if (ctx.RunCall || !QFileInfo::exists(o.OutputFileName)) {
    oo.FileName = o.OutputFileName;
  } else {
    const QString base = ctx.OutputFolder + QFileInfo(o.OutputFileName).completeBaseName();
    oo.FileName = base + ext;
    for (int n = 1; QFileInfo::exists(oo.FileName); ++n) oo.FileName = base + "_" + QString::number(n) + ext;
    o.OutputFileName = oo.FileName;
  }

  if (!asp.isEmpty()) add("-aspect " + asp);
  add("-sn");
  if (vcodec == "mpeg2video") add("-bf 2");
  // Constant bitrate pins the minimum and maximum rate to the video bitrate. The buffer is 0.45875
  // times it: 2000k gives 917.5, which rounds to the even 918.
  if (o.EnabledCBR) {
    add("-minrate " + QString::number(p.V_BitRate) + "k");
    add("-maxrate " + QString::number(p.V_BitRate) + "k");
    add("-bufsize " + QString::number(Round(p.V_BitRate * 0.45875)) + "k");
  }
  oo.VideoHookBitsPixel = 32;
  if (o.IFP_Format == "RGB" || o.chkConvertToRGB32) add(" -pix_fmt rgb32");
  // Hooked audio gets the sample format each listed encoder takes; other encoders get none.
  if (oo.AudioOutputHook) {
    if (acodec == "libvo_aacenc") {
      add("-sample_fmt s16");
    } else if (acodec == "libmp3lame") {
      add("-sample_fmt s16p");
    }
  }
  return true;
}

// Empty when the item needs no script, else the reason. Extra options of exactly " -map 0" rule
// out any script. For an MKV input only subtitles count: enabled ones, or its own shown subtitles
// when no extra options are set. The WMV image stream test is never reached for MKV.
QString ItemScriptReason(const TOutFileSet& o, bool hideOwnSubtitle) {
  if (o.MyExtOptions == " -map 0") return {};
  if (o.chbUseExternaDecoderChecked) return QStringLiteral("decoding by an external decoder");
  if (o.AutoPadBlackBarOrCropLeftRight != 0) return QStringLiteral("automatic black bars or side crop");
  if (o.IFP_IsMKVVideo) {
    if (o.SubtitleEnabled || (o.AVSFile.SubTitleCount > 0 && !hideOwnSubtitle && o.MyExtOptions.isEmpty()))
      return QStringLiteral("subtitles");
    return {};
  }
  if (o.SubtitleEnabled) return QStringLiteral("subtitles");
  if (o.IFP_IsAsfWVP2Video) return QStringLiteral("a WMV image stream");
  return {};
}

// Each entry adds two lines, a numbered file line and an indented message, so the number is half
// the line count plus one: with 4 lines the entry is "3.". The numbering holds only while every
// entry adds exactly two lines.
void AddErrorLines(QStringList* lines, const QString& fileName, const QString& message) {
  *lines << QStringLiteral("%1. %2").arg(lines->size() / 2 + 1).arg(fileName) << "    " + message;
}

}  // namespace zentor
