/*
 * A profile string is turned into what the making run needs. SetOutputOptions checks and parses
 * the profile and fills the L-values: audio defaults, mapped codecs, extension, size and an exact
 * frame-rate fraction. Formats of the VCD/DVD family become target presets appended to P->Options.
 * GetOutputFrameWidth takes the width and resolution from an explicit "W*H" size field, or else
 * from the first landscape slide fitted to the screen.
 */
#include "Quill/profiles/OutputOptions.h"

#include "Quill/profiles/ProfileString.h"
#include "platform/base/numbers.h"

namespace quill {

namespace {

struct TTarget {
  const char* format;
  const char* options;
};
// clang-format off
const TTarget kTargets[] = {
    {"pvcd", "-target pal-vcd -r 25"},
    {"nvcd", "-target ntsc-vcd -r 30000/1001"},
    {"pdvd", "-target pal-dvd -r 25"},
    {"ndvd", "-target ntsc-dvd -r 30000/1001"},
};
// clang-format on
// "svcd" belongs to the family but adds nothing.
const char* const kTargetFamily = ".pvcd.nvcd.svcd.pdvd.ndvd";

}  // namespace

bool SetOutputOptions(nv::TOutputOptions* P, const QString& str, TOutputProfileValues* L, QString* error) {
  *L = TOutputProfileValues{};
  L->LVClass = QStringLiteral("0");
  L->LFileExt = QStringLiteral(".");
  if (!CheckProfile(str, error)) return false;
  const TProfileFields f = ParseProfile(str);
  if (f.HasLevel) L->LVClass = f.Level;
  // Stereo 44100 Hz at 128 kbit/s is the default; a ".3gp" extension switches to mono 8000 Hz at
  // 12.2.
  L->LAudioBitrate = QStringLiteral("128");
  L->LAudioSampleRate = QStringLiteral("44100");
  L->LAudioChannels = QStringLiteral("2");
  L->LFileExt = QLatin1Char('.') + f.Ext;
  if (L->LFileExt == QLatin1String(".3gp")) {
    L->LAudioChannels = QStringLiteral("1");
    L->LAudioSampleRate = QStringLiteral("8000");
    L->LAudioBitrate = QStringLiteral("12.2");
  }
  L->LAudioCodec = MapAudioCodec(f.ACodec);
  L->LVideoCodec = MapVideoCodec(f.VCodec);
  L->LForceFormat = f.Format.toLower();
  // Any piece of the family names ("vcd" too) is a target: the target
  // presets choose the format, so no forced format is left for the run.
  if (!L->LForceFormat.isEmpty() && QLatin1String(kTargetFamily).contains(L->LForceFormat)) {
    for (const TTarget& t : kTargets)
      if (L->LForceFormat == QLatin1String(t.format))
        P->Options += QLatin1Char(' ') + QLatin1String(t.options);
    L->LForceFormat.clear();
  }
  L->LFrameSize = f.Size.toLower();
  // The two NTSC rates become exact fractions; any other rate gets "/1", so "25" becomes "25/1".
  if (f.Rate == QLatin1String("29.97")) L->LFrameRate = QStringLiteral("30000/1001");
  else if (f.Rate == QLatin1String("23.976")) L->LFrameRate = QStringLiteral("24000/1001");
  else L->LFrameRate = f.Rate + QStringLiteral("/1");
  return true;
}

void GetOutputFrameWidth(const QString& str, QString& width, QString& resolution,
                         const TFrameSizeInputs& in) {
  const QString s = ProfileSize(str);
  const qsizetype star = s.indexOf(QLatin1Char('*'));
  // An explicit size such as "1280*720" gives width "1280" and resolution "1280*720", with no
  // fitting.
  if (star >= 0) {
    width = s.left(star);
    resolution = s;
    return;
  }
  resolution = s;
  const int W = in.SlideW, H = in.SlideH, SW = in.ScreenW, SH = in.ScreenH;
  // Without a landscape slide, or with any zero size, the width is left as it was and the
  // resolution is the raw Size field.
  if (!in.HasLandscapeSlide || W <= 0 || H <= 0 || SW <= 0 || SH <= 0) return;
  int RW = in.ImageWidth, RH = in.ImageHeight;
  if (RW <= 0 || RH <= 0) {
    RW = W;
    RH = H;
  }
  using nv::Even;
  using nv::R;
  auto size = [](int w, int h) { return QString::asprintf("%d*%d", w, h); };
  // A slide wider than the screen is fitted to the screen's height when its fitted height would
  // still exceed the screen, and to the screen's width otherwise. For a 1920 x 1080 slide on 1280
  // x 600, 1280 * 1080 / 1920 = 720 exceeds 600, so the height rules. The resolution keeps the
  // reference picture's aspect.
  if (SW < W && SH < R(double(SW) * H / W)) {
    width = QString::number(Even(R(double(SH) * W / H)));
    resolution = size(Even(R(double(SH) * RW / RH)), SH);
  } else if (SW < W) {
    width = QString::number(SW);
    resolution = size(SW, Even(R(double(SW) * RH / RW)));
  } else if (SH < H) {
    width = QString::number(Even(R(double(SH) * W / H)));
    resolution = size(Even(R(double(SH) * RW / RH)), SH);
  } else {
    width = QString::number(Even(W));
    resolution = size(Even(RW), Even(RH));
  }
}

}  // namespace quill
