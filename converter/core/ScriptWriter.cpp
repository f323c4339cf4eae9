/*
 * Builds the frame-server scripts that feed items to the encoder: one per item (with a reduced
 * preview form), one joining several items, and one cutting kept segments out of a source, plus
 * the pad and crop sizes the preview draws. The *ScriptLines functions return the lines, or an
 * empty list with *error set. The Write* functions then add the mod-4 tail, the return line and a
 * catch block, save through TScriptNames and point the item at the saved file. Building also
 * writes into the item: DARChanged, the pad and crop marks, ChangeToDisplayAspectRatio and the
 * trim flags change as lines are added.
 */
#include "converter/core/ScriptWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "converter/core/Profiles.h"
#include "platform/base/numbers.h"
#include "platform/script/script.h"

namespace zentor {

namespace {

// Every path and name enters a script through nv::ScriptStringLiteral.
QString Lit(const QString& s) { return nv::ScriptStringLiteral(s); }
// Three decimals: 29.97 gives "29.970".
QString F3(double x) { return QString::asprintf("%.3f", x); }

// clang-format off
const char* const kMix6[] = {"{FL=GetChannel(A, 1)", "FR=GetChannel(A, 2)", "C=GetChannel(A, 3)",
  "LFE = GetChannel(A, 4)", "SL = GetChannel(A, 5)", "SR = GetChannel(A, 6)",
  "l_sl = MixAudio(FL, SL, 0.2929, 0.2929)", "c_lfe = MixAudio(LFE, C, 0.2071, 0.2071)",
  "r_sr = MixAudio(FR, SR, 0.2929, 0.2929)", "l = MixAudio(l_sl, c_lfe, 1.0, 1.0)",
  "r = MixAudio(r_sr, c_lfe, 1.0, 1.0)", "return mergechannels(L,R).Amplify(2)}"};
// Each table is a braced function body that takes clip A and returns two channels amplified by 2,
// for 5, 4, 3 and 1 input channels, in the same shape as the 6-channel table above.
const char* const kMix5[] = {"{FL=GetChannel(A, 1)", "FR=GetChannel(A, 2)", "FC=GetChannel(A, 3)",
  "SL=GetChannel(A, 4)", "SR=GetChannel(A, 5)", "fl_sl = MixAudio(fl, sl, 0.3694, 0.3694)",
  "fr_sr = MixAudio(fr, sr, 0.3694, 0.3694)", "L = MixAudio(fl_sl, fc, 1.0, 0.2612)",
  "R = MixAudio(fr_sr, fc, 1.0, 0.2612)", "return mergechannels(L,R).Amplify(2)}"};
const char* const kMix4[] = {"{fl = GetChannel(A, 1)", "fr = GetChannel(A, 2)", "sl = GetChannel(A, 3)",
  "sr = GetChannel(A, 4)", "L = MixAudio(fl, sl, 0.5, 0.5)", "R = MixAudio(fr, sr, 0.5, 0.5)",
  "return mergechannels(L,R).Amplify(2)}"};
const char* const kMix3[] = {"{fl = GetChannel(A, 1)", "fr = GetChannel(A, 2)", "fc = GetChannel(A, 3)",
  "l = MixAudio(fl, fc, 0.5858, 0.4142)", "r = MixAudio(fr, fc, 0.5858, 0.4142)",
  "return mergechannels(L,R).Amplify(2)}"};
const char* const kMix1[] = {"{l = A.getleftchannel", "r = A.getrightchannel", "return mergechannels(L,R).Amplify(2)}"};
// clang-format on

// The body of the down-mix function for a channel count; false when there is none.
bool MixBody(int channels, bool withMono, QStringList* out) {
  auto add = [&](const auto& body) {
    for (const char* l : body) *out << QString::fromLatin1(l);
    return true;
  };
  switch (channels) {
    case 6: return add(kMix6);
    case 5: return add(kMix5);
    case 4: return add(kMix4);
    case 3: return add(kMix3);
    // The one-channel body is given only when withMono is set: the merge and trim clips ask for
    // it, the item script does not.
    case 1: return withMono && add(kMix1);
    default: return false;
  }
}

// For a YV12 clip whose width or height is not a multiple of 4, this crops the width to one (722
// to 720) and keeps the height. kMod4Return returns the clip from inside an Eval; kMod4Assign and
// kMod4Tail assign it.
const char kMod4Return[] =
    "return "
    "(IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,Width(clip)-(Width(clip)%4),"
    "Height(clip)):clip";
const char kMod4Assign[] =
    "clip = "
    "(IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,Width(clip)-(Width(clip)%4),"
    "Height(clip)):clip";
const char kMod4Tail[] =
    "clip "
    "=(IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,Width(clip)-(Width(clip)%4)"
    ","
    "Height(clip)):clip";
// Closes the try that each script's first line opens. On an error the script yields a captioned
// black frame, flipped vertically, instead of failing.
const char kItemCatch[] =
    "}Catch(err_msg){Blackness.Subtitle(\"该视频文件存在信息错误！请务必与我们联系解决。\",text_color=$"
    "FF0000,size=23, x=5, "
    "y=280).FlipVertical()}";
// The same catch for merge and trim scripts, with its own caption.
const char kMergeCatch[] =
    "}Catch(err_msg){Blackness.Subtitle(\"内存或硬盘空间不足！请关闭其他软件，或减少合并文件数量。\",text_"
    "color=$FF0000,size=23, "
    "x=5, y=280).FlipVertical()}";

// The mod-4 line of clip n in its three spellings.
QString Mod4Clip(int n, const QString& prefix, const QString& suffix) {
  // With n 2, prefix "clip2 = " and suffix ".ConvertToYV12()", this gives the merge form.
  return prefix +
         QStringLiteral(
             "(IsYV12(clip%1)&&(((Width(clip%1)%4)!=0)||((Height(clip%1)%4)!=0)))?clip%1.crop(0,0,Width(clip%"
             "1)-"
             "(Width(clip%1)%4),Height(clip%1)):clip%1")
             .arg(n) +
         suffix;
}

// Text that is not an integer counts as 0: " 12 " gives 12 and "" gives 0.
int CropValue(const QString& t) {
  bool ok = false;
  const int v = t.trimmed().toInt(&ok);
  return ok ? v : 0;
}

// A probed display ratio goes into a script only as a plain number; other
// texts give the frame's own shape.
QString RatioText(const QString& dar, int w, int h) {
  static const QRegularExpression kNumber(QStringLiteral("^\\d{1,4}(\\.\\d{1,6})?$"));
  // The ratio must be up to four digits with up to six decimals, and above zero. "1.778" is kept;
  // "16:9" on a 1920x800 frame gives "2.400"; without a frame size the result is 16:9, "1.778".
  if (kNumber.match(dar).hasMatch() && dar.toDouble() > 0) return dar;
  return F3(w > 0 && h > 0 ? double(w) / h : 16.0 / 9.0);
}

QString Ext(const QString& file) {
  const int dot = file.lastIndexOf(u'.');
  // The extension runs from the last dot on, dot included; no dot gives an empty text.
  return dot < 0 ? QString() : file.mid(dot);
}

// The subtitle line for a clip variable. An item that asks for a subtitle
// which cannot be drawn gets no script at all (empty, with the reason): it
// must not convert as if it had none.
QString SubtitleLine(const TOutFileSet& o, const TScriptContext& ctx, const QString& var, QString* error) {
  const QString ext = Ext(o.SubtitleFile).toLower();
  const QString name = QFileInfo(o.SubtitleFile).fileName();
  QString path;
  if (ext == u".srt" || ext == u".ssa") {
    // .srt and .ssa go through SetStyleFile (0 and 1), and its path is what gets drawn; no
    // callback or an empty path is an error.
    path = ctx.SetStyleFile ? ctx.SetStyleFile(o, ext == u".srt" ? 0 : 1) : QString();
    if (path.isEmpty()) {
      *error = QStringLiteral("The subtitle file %1 cannot be read.").arg(name);
      return {};
    }
  } else if (ext == u".ass") {
    path = o.SubtitleFile;
  } else if (ext == u".sub" || ext == u".idx") {
    // VobSub gets the path without its extension, so movie.idx becomes movie.
    return QStringLiteral("%1=VobSub(%1,%2)")
        .arg(var, Lit(o.SubtitleFile.left(o.SubtitleFile.size() - ext.size())));
  } else {
    *error =
        QStringLiteral("%1 is no subtitle file that can be drawn (.srt, .ssa, .ass, .idx/.sub).").arg(name);
    return {};
  }
  return QStringLiteral("%1=TextSub(%1,%2)").arg(var, Lit(path));
}

bool Is4017(const TOutFileSet& s) {
  // The test is exact to 1e-8: 1280x544 is 40:17, and a height of 0 never is.
  return s.IFP_VideoHeight > 0 &&
         std::fabs(double(s.IFP_VideoWidth) / s.IFP_VideoHeight - 40.0 / 17.0) < 1e-8;
}

QString IndexPath(const TScriptContext& ctx, const QString& source) {
  // The temporary folder is prefixed as it is, so it must end with a separator.
  return ctx.TempFolder + QFileInfo(source).fileName() + QStringLiteral(".ffindex");
}

// Clip n of a merge (merge true) or trim script: rows C1 to C11, with the
// 40:17 borders; *darChanged follows the 40:17 rule.
bool SourceClipLines(int n, const TOutFileSet& s, const TScriptContext& ctx, bool merge, bool* darChanged,
                     QStringList* l, QString* error) {
  const QString src = Lit(s.FileName), idx = Lit(IndexPath(ctx, s.FileName));
  const int ch = s.IFP_InputChannels, track = s.IFP_AudioTrackIndex;
  const QString fps = F3(s.IFP_VideoFrameRate);
  const QString n_ = QString::number(n);
  QStringList body;
  // The function is numbered by clip, so each clip of a merge script defines its own; mono input
  // gets one too.
  if (MixBody(ch, true, &body)) *l << QStringLiteral("function MiltChannels%1(clip A)").arg(n) << body;
  // Track -1 tries DirectShowSource first and falls back to the FFMS lines below, inside an Eval,
  // only when that gives no picture. Track -2 means no audio; any other value is the audio track
  // FFAudioSource reads.
  if (track == -1) {
    const QString ds = QStringLiteral("clip%1=DirectShowSource(%2,fps=%3,convertfps=true,timeout = 30000)")
                           .arg(n_, src, fps);
    // A trim script starts the flag at false; a merge keeps it, so any 40:17 clip marks the merged
    // item.
    if (!merge) *darChanged = false;
    if (Is4017(s)) {
      *darChanged = true;
      const int w = s.IFP_VideoWidth;
      // A 40:17 frame 1280 wide is 544 high; 88 lines above and below make 720, the 16:9 shape the
      // DisplayRatio line states (44 for 640, 132 for 1920).
      const int bar = w == 1280 ? 88 : w == 640 ? 44 : w == 1920 ? 132 : 0;
      if (bar > 0) *l << ds + QStringLiteral(".AddBorders(0,%1,0,%1).DisplayRatio(1.778)").arg(bar);
      else {
        // Another width: the plain source, with no bars of a guessed size.
        *l << ds;
        // Only a trim script clears the mark again; in a merge it stays set.
        if (!merge) *darChanged = false;
      }
    } else {
      *l << ds;
    }
    // When the source's audio has exactly this many channels, the audio is read again and passed
    // through the clip's MiltChannels function; two channels need nothing.
    if (ch != 2 && ch > 0) {
      *l << QStringLiteral("clip%1=(AudioChannels(clip%1)<>%2)? clip%1:Eval(\"\"\"").arg(n).arg(ch)
         << QStringLiteral("A=DirectShowSource(%1,fps=%2,convertfps=true,Video=false,timeout = 30000)%3")
                .arg(src, fps, merge ? ".ResampleAudio(OutPutASR)" : "")
         << QStringLiteral("A=MiltChannels%1(A)").arg(n)
         << QStringLiteral("return AudioDub(clip%1, A)").arg(n) << QStringLiteral("\"\"\")");
    }
    *l << (merge ? QStringLiteral(
                       "clip%1=(Height(clip%1)>0&&Width(clip%1)>0)? "
                       "clip%1.lanczosresize(OutPutWidth,OutPutHeight).ResampleAudio(OutPutASR):Eval(\"\"\"")
                       .arg(n)
                 : QStringLiteral("clip%1=(Height(clip%1)>0&&Width(clip%1)>0)? clip%1:Eval(\"\"\"").arg(n));
  }
  *l << QStringLiteral("FFIndex(%1,cachefile =%2)").arg(src, idx);
  // Track -2 reads no audio, and the clip is the video alone.
  if (track != -2) {
    *l << QStringLiteral("A = FFAudioSource(%1,cachefile =%2,track=%3)%4")
              .arg(src, idx)
              .arg(track)
              .arg(merge ? ".ResampleAudio(OutPutASR)" : "");
    if (ch != 2) *l << QStringLiteral("A=MiltChannels(A)");
  }
  *l << QStringLiteral("V = FFVideoSource(%1,cachefile =%2)%3")
            .arg(src, idx, merge ? ".lanczosresize(OutPutWidth,OutPutHeight)" : "");
  *l << (track == -2 ? QStringLiteral("clip%1=V").arg(n) : QStringLiteral("clip%1=AudioDub(V, A)").arg(n));
  // On the DirectShow path the FFMS clip, cut to mod 4, is the Eval's return value, and the Eval
  // closes here.
  if (track == -1) *l << Mod4Clip(n, "return ", "") << QStringLiteral("\"\"\")");
  else *l << Mod4Clip(n, QStringLiteral("clip%1 = ").arg(n), "");
  // A subtitle that cannot be drawn fails the whole script.
  if (s.SubtitleEnabled) {
    const QString sub = SubtitleLine(s, ctx, QStringLiteral("clip%1").arg(n), error);
    if (sub.isEmpty()) return false;
    *l << sub;
  }
  return true;
}

QStringList HeaderLines(const TScriptContext& ctx) {
  // Scripts work from the program's Plugins folder and import DPF.pat there first.
  return {QStringLiteral("SetWorkingDir(%1)").arg(Lit(ctx.ProgramFolder + "Plugins/")),
          QStringLiteral("import(\"DPF.pat\")")};
}

QString PluginLine(const TScriptContext& ctx, const char* dll) {
  return QStringLiteral("LoadPlugin(%1)").arg(Lit(ctx.ProgramFolder + "Plugins/" + QLatin1String(dll)));
}

}  // namespace

// 2,000,000 µs at 25 fps is frame 50; halves go through nv::BankersRound.
int64_t TrimFrame(int64_t micros, double fps) { return nv::BankersRound(double(micros) * fps / 1000000.0); }

int AutoPadBars(const TOutFileSet& o) {
  const int W = GetVedioWidth(o.ProfileStr), H = GetVedioHeight(o.ProfileStr);
  // There are no bars when the profile has no size or the source is narrower than the profile.
  if (W <= 0 || H <= 0 || o.IFP_VideoWidth < W) return 0;
  // This is the source height at the output's shape: 1280x544 into 1280x720 gives 720, so (720 -
  // 544) / 2 = 88 bars; a source already taller gives 0.
  const int64_t R = nv::BankersRound(double(o.IFP_VideoWidth) * H / W);
  return std::max(0, int((R - o.IFP_VideoHeight) / 2));
}

int AutoSideCrop(const TOutFileSet& o) {
  const int W = GetVedioWidth(o.ProfileStr), H = GetVedioHeight(o.ProfileStr);
  if (H <= 0 || o.IFP_VideoHeight < H) return 0;
  // This is the source width at the output's shape: 1920x800 into 1280x720 gives 1422, and (1920 -
  // 1422) / 2 = 249, made even, takes 248 off each side.
  const int64_t R = nv::BankersRound(double(o.IFP_VideoHeight) * W / H);
  return std::max(0, int(((o.IFP_VideoWidth - R) / 2) / 2) * 2);
}

QRect PreviewPictureRect(const TOutFileSet& o) {
  const int W = o.IFP_VideoWidth, H = o.IFP_VideoHeight;
  // The preview leaves the automatic frame out while the crop group is on,
  // and shows the file itself when every audio track is kept.
  if (o.chkCropChecked || o.MyExtOptions == QLatin1String(" -map 0")) return {0, 0, W, H};
  if (o.AutoPadBlackBarOrCropLeftRight == 1)
    if (const int pad = AutoPadBars(o); pad > 0) return {0, -pad, W, H + 2 * pad};
  if (o.AutoPadBlackBarOrCropLeftRight == 2)
    if (const int c = AutoSideCrop(o); c > 0) return {c, 0, W - 2 * c, H};
  return {0, 0, W, H};
}

namespace {

// The per-item script, or its reduced form for the settings editor's preview
// (preview true): a fixed memory line, no manual crop and no trim (the
// preview shows those itself), the automatic pad and side crop only while the
// crop group is off, and the item's 40:17 mark left alone.
QStringList ItemLines(TOutFileSet& o, const TScriptContext& ctx, bool preview, QString* error) {
  QStringList l;
  const int ch = o.IFP_InputChannels, track = o.IFP_AudioTrackIndex;
  const QString fps = F3(o.IFP_VideoFrameRate);
  // Opens the try that the appended catch block closes; the preview always uses 128 MB.
  l << QStringLiteral("try{SetMemoryMax(%1)").arg(preview ? 128 : ctx.AVSMemoryMax) << HeaderLines(ctx);
  QStringList body;
  // The down-mix applies only from three channels up; a mono or stereo item keeps its audio.
  if (ch >= 3 && MixBody(ch, false, &body)) l << QStringLiteral("function MiltChannels(clip A)") << body;
  if (o.SubtitleEnabled) l << PluginLine(ctx, "VSFilter.dll");
  l << QStringLiteral("files = %1").arg(Lit(o.FileName));
  // The temporary folder holds the index file named below.
  QDir().mkpath(ctx.TempFolder);
  l << QStringLiteral("ffindexfile = %1").arg(Lit(IndexPath(ctx, o.FileName)));
  if (track == -1) {
    l << QStringLiteral("clip=DirectShowSource(files,fps=%1,convertfps=true,timeout = 30000)").arg(fps);
    // The conversion starts with the aspect mark cleared.
    if (!preview) o.DARChanged = false;
    if (ch > 2)
      l << QStringLiteral("clip=(AudioChannels(clip)<>%1)? clip:Eval(\"\"\"").arg(ch)
        << QStringLiteral("A=DirectShowSource(files,fps=%1,convertfps=true,Video=false,timeout = 30000)")
               .arg(fps)
        << "A=MiltChannels(A)"
        << "return AudioDub(clip, A)"
        << "\"\"\")";
    // The FFMS lines up to the mod-4 return run only when DirectShowSource yields no picture.
    l << "clip=(Height(clip)>0&&Width(clip)>0)? clip:Eval(\"\"\"";
  }
  l << PluginLine(ctx, "ffms2.dll") << "FFIndex(files,cachefile =ffindexfile)";
  if (track != -2) {
    l << QStringLiteral("A = FFAudioSource(files,cachefile =ffindexfile,track=%1)").arg(track);
    if (ch > 2) l << "A=MiltChannels(A)";
  }
  l << "V = FFVideoSource(files,cachefile =ffindexfile)" << (track == -2 ? "clip=V" : "clip=AudioDub(V, A)");
  if (track == -1) l << kMod4Return << "\"\"\")";
  else l << kMod4Assign;

  const int W = GetVedioWidth(o.ProfileStr), H = GetVedioHeight(o.ProfileStr);
  const QString dar = RatioText(o.IFP_DisplayAspectRatio, o.IFP_VideoWidth, o.IFP_VideoHeight);
  if (o.chkCropChecked && !preview) {
    const int left0 = CropValue(o.edtCropLeftText), top0 = CropValue(o.edtCropTopText);
    const int right = CropValue(o.edtCropRightText), bottom = CropValue(o.edtCropBottomText);
    // Odd left and top margins grow by one and the kept size is made even: 1920x1080 with left 3,
    // right 2 and top 1 gives crop(4,2,1914,1078).
    const int left = left0 + (left0 % 2 != 0 ? 1 : 0), top = top0 + (top0 % 2 != 0 ? 1 : 0);
    const int w = ((o.IFP_VideoWidth - left - right) / 2) * 2,
              h = ((o.IFP_VideoHeight - top - bottom) / 2) * 2;
    // Margins that leave no picture fail the script instead of writing a crop of zero or less.
    if (w <= 0 || h <= 0) {
      *error = QStringLiteral("The crop margins leave no picture of the %1x%2 frame.")
                   .arg(o.IFP_VideoWidth)
                   .arg(o.IFP_VideoHeight);
      return {};
    }
    l << QStringLiteral("clip=clip.crop(%1,%2,%3,%4)").arg(left).arg(top).arg(w).arg(h);
    if (o.chkCropAddBarChecked) {
      // Bars are half the entered margins on each side, taken before the rounding: left 3 and
      // right 2 give 2.
      const int x = (left0 + right) / 2, y = (top0 + bottom) / 2;
      l << QStringLiteral("clip=clip.AddBorders(%1,%2,%1,%2)").arg(x).arg(y);
    }
  }
  const bool autoFrame = !preview || !o.chkCropChecked;
  bool padded = false;
  if (autoFrame && o.AutoPadBlackBarOrCropLeftRight == 1) {
    if (const int pad = AutoPadBars(o); pad > 0) {
      l << QStringLiteral("clip=clip.AddBorders(0,%1,0,%1)").arg(pad);
      // The first DisplayRatio gives the output's shape and the second goes back to the source's
      // ratio; a conversion states the output's shape again after the subtitle.
      o.ChangeToDisplayAspectRatio = F3(double(W) / H);
      l << QStringLiteral("clip=clip.DisplayRatio(%1)").arg(F3(double(W) / H));
      l << QStringLiteral("clip=clip.DisplayRatio(%1)").arg(dar);
      o.hasAutoPadBlackBar = true;
      padded = true;
    }
  }
  if (autoFrame && o.AutoPadBlackBarOrCropLeftRight == 2) {
    if (const int c = AutoSideCrop(o); c > 0) {
      // The preview takes the sizes as they are; the conversion even ones.
      const int w = o.IFP_VideoWidth - 2 * c, h = o.IFP_VideoHeight;
      l << QStringLiteral("clip=clip.Crop(%1,0,%2,%3)")
               .arg(c)
               .arg(preview ? w : (w / 2) * 2)
               .arg(preview ? h : (h / 2) * 2);
      // 1920x800 with a side crop of 248 keeps 1424 columns, which is already even.
      o.ChangeToDisplayAspectRatio = F3(double(W) / H);
      l << QStringLiteral("clip=clip.DisplayRatio(%1)").arg(dar);
      o.hasAutoCropLeftRight = true;
    }
  }
  // The subtitle is drawn after the pad or crop, on the picture as it will be encoded.
  if (o.SubtitleEnabled) {
    const QString sub = SubtitleLine(o, ctx, QStringLiteral("clip"), error);
    if (sub.isEmpty()) return {};
    l << sub;
  }
  if (preview) {
    // The padded picture shows at the output's shape, as the conversion's
    // last display-ratio line gives it, not at the file's.
    if (!o.chkCropChecked && (padded || (o.hasAutoCropLeftRight && o.AutoPadBlackBarOrCropLeftRight != 0)) &&
        H > 0)
      l << QStringLiteral("clip=clip.DisplayRatio(%1)").arg(F3(double(W) / H));
    return l;
  }
  // With the pad mark and pad mode 1, the output's shape is the last ratio the script sets.
  if (o.hasAutoPadBlackBar && o.AutoPadBlackBarOrCropLeftRight == 1 && H > 0)
    l << QStringLiteral("clip=clip.DisplayRatio(%1)").arg(F3(double(W) / H));
  if (o.chkCutClipChecked) {
    const int64_t a = TrimFrame(o.trcPreviewSelStart, o.IFP_VideoFrameRate);
    const int64_t b = TrimFrame(o.trcPreviewSelEnd, o.IFP_VideoFrameRate);
    // An end at frame 0 would read as "to the end" in a script: it keeps nothing.
    if (b <= 0 || b < a) {
      *error = QStringLiteral("The trimmed part keeps no frame of the file.");
      return {};
    }
    l << QStringLiteral("clip=Trim(clip,%1,%2)").arg(a).arg(b);
    // The cut is done: a later build of this item writes no Trim line, and AVSFile.Cliped records
    // that this script holds the cut.
    o.chkCutClipChecked = false;
    o.AVSFile.Cliped = true;
  } else {
    o.AVSFile.Cliped = false;
  }
  return l;
}

}  // namespace

QStringList ItemScriptLines(TOutFileSet& o, const TScriptContext& ctx, QString* error) {
  return ItemLines(o, ctx, false, error);
}

QStringList PreviewScriptLines(TOutFileSet& o, const TScriptContext& ctx, QString* error) {
  return ItemLines(o, ctx, true, error);
}

QStringList MergeScriptLines(TOutFileSet& m, const std::vector<TOutFileSet*>& clips,
                             const TScriptContext& ctx, QString* error) {
  if (clips.empty()) {
    *error = QStringLiteral("The merged item has no parts.");
    return {};
  }
  // A profile size sets the merged frame; a part that is not a number falls back to 640 or 360.
  const QString wh = GetVedioWidthHeight(m.ProfileStr);
  if (!wh.isEmpty()) {
    bool ok = false;
    const int w = wh.section(u',', 0, 0).toInt(&ok);
    m.IFP_VideoWidth = ok ? w : 640;
    const int h = wh.section(u',', 1, 1).toInt(&ok);
    m.IFP_VideoHeight = ok ? h : 360;
  }
  // Every part is resized, resampled and given this rate, so all four values are required.
  if (m.IFP_VideoWidth <= 0 || m.IFP_VideoHeight <= 0 || m.IFP_AudioSampleRate <= 0 ||
      m.IFP_VideoFrameRate <= 0) {
    *error =
        QStringLiteral("The merged item has no frame size, frame rate or sample rate to join its parts at.");
    return {};
  }
  QStringList l;
  // The OutPut* and DAR variables are what the merge forms of SourceClipLines and the join below
  // read.
  l << QStringLiteral("try{SetMemoryMax(%1)").arg(ctx.AVSMemoryMax)
    << QStringLiteral("DAR = %1")
           .arg(RatioText(m.IFP_DisplayAspectRatio, m.IFP_VideoWidth, m.IFP_VideoHeight))
    << QStringLiteral("OutPutFPS = %1").arg(F3(m.IFP_VideoFrameRate))
    << QStringLiteral("OutPutWidth = %1").arg(m.IFP_VideoWidth)
    << QStringLiteral("OutPutHeight = %1").arg(m.IFP_VideoHeight)
    << QStringLiteral("OutPutASR = %1").arg(m.IFP_AudioSampleRate) << HeaderLines(ctx)
    << PluginLine(ctx, "ffms2.dll");
  if (clips.front()->SubtitleEnabled) l << PluginLine(ctx, "VSFilter.dll");
  QDir().mkpath(ctx.TempFolder);
  for (size_t i = 0; i < clips.size(); ++i) {
    // Clips are numbered from 1, matching clipN in SourceClipLines.
    const int n = int(i) + 1;
    const TOutFileSet& s = *clips[i];
    if (!SourceClipLines(n, s, ctx, true, &m.DARChanged, &l, error)) return {};
    if (s.chkCutClipChecked) {
      const int64_t a = TrimFrame(s.trcPreviewSelStart, s.IFP_VideoFrameRate);
      const int64_t b = TrimFrame(s.trcPreviewSelEnd, s.IFP_VideoFrameRate);
      if (b <= 0 || b < a) {
        *error =
            QStringLiteral("The trimmed part of %1 keeps no frame.").arg(QFileInfo(s.FileName).fileName());
        return {};
      }
      l << QStringLiteral("clip%1=Trim(clip%1,%2,%3)").arg(n).arg(a).arg(b);
    }
    // Each part is made YV12, brought to OutPutFPS and DAR, and appended with +, so the joined
    // clips agree in format, rate and ratio.
    l << Mod4Clip(n, QStringLiteral("clip%1 = ").arg(n), ".ConvertToYV12()");
    l << (n == 1 ? QStringLiteral("clip=clip1.changefps(OutPutFPS).DisplayRatio(DAR)")
                 : QStringLiteral("clip=clip+clip%1.changefps(OutPutFPS).DisplayRatio(DAR)").arg(n));
  }
  return l;
}

QStringList TrimScriptLines(TOutFileSet& s, const QString& source,
                            const std::vector<const TOutFileSet*>& kept, const TScriptContext& ctx,
                            QString* error) {
  QStringList l;
  l << QStringLiteral("try{SetMemoryMax(%1)").arg(ctx.AVSMemoryMax) << HeaderLines(ctx)
    << PluginLine(ctx, "ffms2.dll");
  if (s.SubtitleEnabled) l << PluginLine(ctx, "VSFilter.dll");
  QDir().mkpath(ctx.TempFolder);
  // A copy of the item's settings reads the untrimmed source; its sizes, rate, channels and track
  // are set from the item.
  TOutFileSet src;
  src.SetOutFileSet(s);
  src.FileName = source;
  src.IFP_VideoWidth = s.IFP_VideoWidth;
  src.IFP_VideoHeight = s.IFP_VideoHeight;
  src.IFP_VideoFrameRate = s.IFP_VideoFrameRate;
  src.IFP_InputChannels = s.IFP_InputChannels;
  src.IFP_AudioTrackIndex = s.IFP_AudioTrackIndex;
  if (!SourceClipLines(1, src, ctx, false, &s.DARChanged, &l, error)) return {};
  int last = 1;
  // Segments at frames 0-100 and 200-300 give clip2=Trim(clip1,0,100) and clip3=clip2 +
  // Trim(clip1,200,300), so last ends at 3.
  for (const TOutFileSet* k : kept) {
    const int64_t a = TrimFrame(k->trcPreviewSelStart, k->IFP_VideoFrameRate);
    const int64_t b = TrimFrame(k->trcPreviewSelEnd, k->IFP_VideoFrameRate);
    // A segment whose end rounds to frame 0 keeps nothing (a script reads
    // an end of 0 as "to the end").
    if (b <= 0 || b < a) continue;
    l << (last == 1
              ? QStringLiteral("clip2=Trim(clip1,%1,%2)").arg(a).arg(b)
              : QStringLiteral("clip%1=clip%2 + Trim(clip1,%3,%4)").arg(last + 1).arg(last).arg(a).arg(b));
    ++last;
  }
  // With no segments at all, clip1, the whole source, is returned; only segments that all vanish
  // are an error.
  if (last == 1 && !kept.empty()) {
    // Every part rounds to nothing: the whole file is not what was asked for.
    *error = QStringLiteral("The trimmed parts keep no frame of the file.");
    return {};
  }
  // The mod-4 line of the last clip names the clip that WriteTrimScript returns.
  l << Mod4Clip(last, QStringLiteral("clip%1 = ").arg(last), "");
  return l;
}

QString WriteItemScript(TOutFileSet& o, const TScriptContext& ctx, TScriptNames& names, QString* error,
                        bool preview) {
  QStringList l = ItemLines(o, ctx, preview, error);
  if (l.isEmpty()) return {};
  // Appends the tail, the return and the catch that closes the try; toAVSFile is set only once the
  // script is saved.
  l << kMod4Tail << "return clip" << QString::fromUtf8(kItemCatch);
  const QString path = names.Save(ctx.TempFolder, l, error);
  if (!path.isEmpty()) o.toAVSFile = true;
  return path;
}

QString WriteMergeScript(TMyRec& merged, const std::vector<TMyRec*>& parts, const TScriptContext& ctx,
                         TScriptNames& names, QString* error) {
  std::vector<TOutFileSet*> clips;
  // Parts that are null or have no settings are left out, so clip numbers follow the remaining
  // parts.
  for (TMyRec* p : parts)
    if (p && p->OutFileSet) clips.push_back(p->OutFileSet.get());
  QStringList l = MergeScriptLines(*merged.OutFileSet, clips, ctx, error);
  if (l.isEmpty()) return {};
  l << kMod4Tail << "return clip" << QString::fromUtf8(kMergeCatch);
  const QString path = names.Save(ctx.TempFolder, l, error);
  // The merged item now reads its script instead of a file.
  if (!path.isEmpty()) merged.OutFileSet->FileName = path;
  return path;
}

QString WriteTrimScript(TMyRec& item, const std::vector<const TMyRec*>& segments, const TScriptContext& ctx,
                        TScriptNames& names, QString* error, QString* previous) {
  std::vector<const TOutFileSet*> kept;
  for (const TMyRec* k : segments)
    if (k && k->OutFileSet) kept.push_back(k->OutFileSet.get());
  TOutFileSet& s = *item.OutFileSet;
  QStringList l = TrimScriptLines(s, item.InputFileName, kept, ctx, error);
  if (l.isEmpty()) return {};
  // The last clip line names the clip the script returns.
  static const QRegularExpression kLast(QStringLiteral("^clip(\\d+) = "));
  // A missing match falls back to clip1.
  const auto m = kLast.match(l.last());
  l << QStringLiteral("return clip%1").arg(m.hasMatch() ? m.captured(1) : QStringLiteral("1"))
    << QString::fromUtf8(kMergeCatch);
  const QString path = names.Save(ctx.TempFolder, l, error);
  if (path.isEmpty()) return {};
  // previous receives the item's file name before the script path replaces it.
  if (previous) *previous = s.FileName;
  s.FileName = path;
  return path;
}

}  // namespace zentor
