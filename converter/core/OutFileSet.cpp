/*
 * Reads and writes the numbered keys of section [EditDefaultValue] in the options file, keeps one
 * process-wide default record for edit values and one for subtitle values, and gives each new
 * TOutFileSet its starting values from them. ReadEditDefaults checks the form of the texts it
 * reads and clamps the numbers to their control's range, while WriteEditDefaults stores the record
 * as it stands. The font style travels through the file as text, so FontStyleText and
 * ReadFontStyleText must agree on the member names. A TOutFileSet copies the defaults only when it
 * is constructed, so changing EditDefaults() later leaves existing items as they are.
 */
#include "converter/core/OutFileSet.h"

#include <QRegularExpression>
#include <algorithm>

#include "platform/base/ini.h"

namespace zentor {

// Lists the set members in a fixed order inside brackets, e.g. Bold and Italic give
// "[fsBold,fsItalic]" and no member gives "[]".
QString FontStyleText(const TFontSpec& f) {
  QStringList m;
  if (f.Bold) m << "fsBold";
  if (f.Italic) m << "fsItalic";
  if (f.Underline) m << "fsUnderline";
  if (f.StrikeOut) m << "fsStrikeOut";
  return "[" + m.join(",") + "]";
}

// Each flag is set by a substring test, so order and separators don't matter; a text naming none
// of the members clears all four, Bold included.
void ReadFontStyleText(const QString& text, TFontSpec* f) {
  f->Bold = text.contains("fsBold");
  f->Italic = text.contains("fsItalic");
  f->Underline = text.contains("fsUnderline");
  f->StrikeOut = text.contains("fsStrikeOut");
}

namespace {

// A text read from the file stays only when it matches its form.
QString Checked(const nv::IniFile& ini, int key, const QString& def, const char* pattern) {
  // The whole text must match the pattern, e.g. kMargin takes "12" but not "-3" or "123456", and
  // any mismatch returns def unchanged without testing def itself.
  const QString v = ini.ReadString(kEditDefaultSection, QString::number(key), def);
  return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)))
                 .match(v)
                 .hasMatch()
             ? v
             : def;
}
// At most nine digits keeps a later toInt() within int, since 999999999 is below 2^31.
constexpr const char* kInt = "-?[0-9]{1,9}";
constexpr const char* kMargin = "[0-9]{1,5}";

}  // namespace

// The result of Load is not checked; when it fails, each read below falls back to the built-in
// value of its field.
TEditDefaults ReadEditDefaults(const QString& optionsFile) {
  TEditDefaults d;
  nv::IniFile ini;
  ini.Load(optionsFile);
  const QString s = kEditDefaultSection;
  // Keys are the field numbers written as decimal text, e.g. 101 becomes key "101".
  auto I = [&](int k, int def) { return ini.ReadInteger(s, QString::number(k), def); };
  auto B = [&](int k, bool def) { return ini.ReadBool(s, QString::number(k), def); };
  auto S = [&](int k, const QString& def) { return ini.ReadString(s, QString::number(k), def); };
  auto L = [&](int k, int64_t def) { return ini.ReadInt64(s, QString::number(k), def); };
  // Numbers are clamped to the ranges of the editor's controls: a stored
  // value beyond them reaches the filters and the overlay scaling as it
  // stands, and the encoder refuses every file with it.
  auto R = [&](int k, int def, int lo, int hi) { return std::clamp(I(k, def), lo, hi); };
  // Example: a stored 7 for key 101 becomes kMaxNormIndex (2), and a stored -150 for key 310
  // becomes -100.
  d.grpNormItemIndex = R(101, d.grpNormItemIndex, 0, kMaxNormIndex);
  d.grpAspectRatioItemIndex = R(102, d.grpAspectRatioItemIndex, 0, kMaxAspectRatioIndex);
  d.chkAudioVolumeChecked = B(103, d.chkAudioVolumeChecked);
  // The text is form-checked, clamped, then re-formatted: "9999" becomes "2560", "-5" becomes "0",
  // and "abc" falls back to the default text before the clamp.
  d.edtAudioVolumeText =
      QString::number(std::clamp(Checked(ini, 104, d.edtAudioVolumeText, kInt).toInt(), 0, kMaxAudioVolume));
  d.chkCropChecked = B(201, d.chkCropChecked);
  d.chkCropAddBarChecked = B(211, d.chkCropAddBarChecked);
  d.edtCropTopText = Checked(ini, 202, d.edtCropTopText, kMargin);
  d.edtCropBottomText = Checked(ini, 203, d.edtCropBottomText, kMargin);
  d.edtCropLeftText = Checked(ini, 204, d.edtCropLeftText, kMargin);
  d.edtCropRightText = Checked(ini, 205, d.edtCropRightText, kMargin);
  d.chkPadChecked = B(206, d.chkPadChecked);
  d.edtPadTopText = Checked(ini, 207, d.edtPadTopText, kMargin);
  d.edtPadBottomText = Checked(ini, 208, d.edtPadBottomText, kMargin);
  d.edtPadLeftText = Checked(ini, 209, d.edtPadLeftText, kMargin);
  d.edtPadRightText = Checked(ini, 210, d.edtPadRightText, kMargin);
  d.chkVertFlipChecked = B(301, d.chkVertFlipChecked);
  d.chkHoriFlipChecked = B(302, d.chkHoriFlipChecked);
  d.chkNegateChecked = B(303, d.chkNegateChecked);
  d.chkScaleChecked = B(304, d.chkScaleChecked);
  d.chkRotateChecked = B(305, d.chkRotateChecked);
  d.chkSetPTSChecked = B(306, d.chkSetPTSChecked);
  // Two signed numbers of up to five digits joined by a colon, e.g. "-1:720".
  d.edtScaleText = Checked(ini, 307, d.edtScaleText, "-?[0-9]{1,5}:-?[0-9]{1,5}");
  d.edtRotateText = Checked(ini, 308, d.edtRotateText, kInt);
  // The factor may have no digits before the point, e.g. ".5*PTS" or "2*PTS" both pass.
  d.edtSetPTSText = Checked(ini, 309, d.edtSetPTSText, "[0-9]{0,4}(\\.[0-9]{1,6})?\\*PTS");
  d.trbBrightnessPosition = R(310, d.trbBrightnessPosition, -kFilterSliderLimit, kFilterSliderLimit);
  d.trbHuePosition = R(311, d.trbHuePosition, -kFilterSliderLimit, kFilterSliderLimit);
  d.trbSaturationPosition = R(312, d.trbSaturationPosition, -kFilterSliderLimit, kFilterSliderLimit);
  // The clamp to 0..kMaxAudioFilterIndex runs before the narrowing to uint8_t, so the stored value
  // always fits.
  d.AudioFilterChennls = uint8_t(R(313, d.AudioFilterChennls, 0, kMaxAudioFilterIndex));
  d.RotateDegree = R(314, d.RotateDegree, 0, kMaxRotateIndex);
  d.chkAddImageChecked = B(401, d.chkAddImageChecked);
  // The picture path and the overlay text (key 502) are taken without any form check.
  d.edtImageFileText = S(402, d.edtImageFileText);
  d.sEdAddImageLeftValue = R(403, d.sEdAddImageLeftValue, 0, kMaxOverlayPosition);
  d.sEdAddImageTopValue = R(404, d.sEdAddImageTopValue, 0, kMaxOverlayPosition);
  d.btnTransparentColorColorValue = R(405, d.btnTransparentColorColorValue, 0, kMaxColorValue);
  d.edtAlphaBlendValue = R(406, d.edtAlphaBlendValue, 0, 255);
  // The overlay start and end times are read without a range check.
  d.AddImgStartTimeValue = L(407, d.AddImgStartTimeValue);
  d.AddImgEndTimeValue = L(408, d.AddImgEndTimeValue);
  d.chkAddTextChecked = B(501, d.chkAddTextChecked);
  d.edtAddTextText = S(502, d.edtAddTextText);
  d.sEdAddTextLeftValue = R(503, d.sEdAddTextLeftValue, 0, kMaxOverlayPosition);
  d.sEdAddTextTopValue = R(504, d.sEdAddTextTopValue, 0, kMaxOverlayPosition);
  d.AddTextStartTimeValue = L(505, d.AddTextStartTimeValue);
  d.AddTextEndTimeValue = L(506, d.AddTextEndTimeValue);
  d.TextFont.Color = R(507, d.TextFont.Color, 0, kMaxColorValue);
  d.TextFont.Name = S(508, d.TextFont.Name);
  d.TextFont.Size = R(509, d.TextFont.Size, 1, kMaxOverlayFontSize);
  // The default text is built from the current font, so a missing key 510 keeps the built-in Bold
  // style.
  ReadFontStyleText(S(510, FontStyleText(d.TextFont)), &d.TextFont);
  d.chkCopyTimestampChecked = B(601, d.chkCopyTimestampChecked);
  d.chkConvertToRGB32 = B(602, d.chkConvertToRGB32);
  d.chbUseExternaDecoderChecked = B(603, d.chbUseExternaDecoderChecked);
  d.AutoPadBlackBarOrCropLeftRight =
      uint8_t(R(604, d.AutoPadBlackBarOrCropLeftRight, 0, kMaxAspectChangeIndex));
  d.EnabledCBR = B(605, d.EnabledCBR);
  return d;
}

// Unlike reading, a failed Load stops here with the loader's error and nothing is saved; every key
// is then written back with no clamping or form check.
bool WriteEditDefaults(const QString& optionsFile, const TEditDefaults& d, QString* error) {
  nv::IniFile ini;
  if (!ini.Load(optionsFile)) {
    if (error) *error = ini.LastError();
    return false;
  }
  const QString s = kEditDefaultSection;
  // Taking int64_t lets the int, uint8_t and int64_t fields all share this one writer.
  auto I = [&](int k, int64_t v) { ini.WriteInteger(s, QString::number(k), v); };
  auto B = [&](int k, bool v) { ini.WriteBool(s, QString::number(k), v); };
  auto S = [&](int k, const QString& v) { ini.WriteString(s, QString::number(k), v); };
  I(101, d.grpNormItemIndex);
  I(102, d.grpAspectRatioItemIndex);
  B(103, d.chkAudioVolumeChecked);
  S(104, d.edtAudioVolumeText);
  B(201, d.chkCropChecked);
  B(211, d.chkCropAddBarChecked);
  S(202, d.edtCropTopText);
  S(203, d.edtCropBottomText);
  S(204, d.edtCropLeftText);
  S(205, d.edtCropRightText);
  B(206, d.chkPadChecked);
  S(207, d.edtPadTopText);
  S(208, d.edtPadBottomText);
  S(209, d.edtPadLeftText);
  S(210, d.edtPadRightText);
  B(301, d.chkVertFlipChecked);
  B(302, d.chkHoriFlipChecked);
  B(303, d.chkNegateChecked);
  B(304, d.chkScaleChecked);
  B(305, d.chkRotateChecked);
  B(306, d.chkSetPTSChecked);
  S(307, d.edtScaleText);
  S(308, d.edtRotateText);
  S(309, d.edtSetPTSText);
  I(310, d.trbBrightnessPosition);
  I(311, d.trbHuePosition);
  I(312, d.trbSaturationPosition);
  I(313, d.AudioFilterChennls);
  I(314, d.RotateDegree);
  B(401, d.chkAddImageChecked);
  S(402, d.edtImageFileText);
  I(403, d.sEdAddImageLeftValue);
  I(404, d.sEdAddImageTopValue);
  I(405, d.btnTransparentColorColorValue);
  I(406, d.edtAlphaBlendValue);
  I(407, d.AddImgStartTimeValue);
  I(408, d.AddImgEndTimeValue);
  B(501, d.chkAddTextChecked);
  S(502, d.edtAddTextText);
  I(503, d.sEdAddTextLeftValue);
  I(504, d.sEdAddTextTopValue);
  I(505, d.AddTextStartTimeValue);
  I(506, d.AddTextEndTimeValue);
  I(507, d.TextFont.Color);
  S(508, d.TextFont.Name);
  I(509, d.TextFont.Size);
  // The style is stored as the bracketed text that ReadFontStyleText parses back.
  S(510, FontStyleText(d.TextFont));
  B(601, d.chkCopyTimestampChecked);
  B(602, d.chkConvertToRGB32);
  B(603, d.chbUseExternaDecoderChecked);
  I(604, d.AutoPadBlackBarOrCropLeftRight);
  B(605, d.EnabledCBR);
  // Changes reach the file only through this Save; a failure reports the ini's last error and
  // returns false.
  if (!ini.Save()) {
    if (error) *error = ini.LastError();
    return false;
  }
  return true;
}

// A function-local static, created on first call and shared by every caller, who may change it
// through the returned reference.
TEditDefaults& EditDefaults() {
  static TEditDefaults d;
  return d;
}

TSubtitleDefaults& SubtitleDefaults() {
  static TSubtitleDefaults d;
  return d;
}

// Starting values come from the defaults as they stand at this moment, with TextFont copied into
// TextFontDalog.
TOutFileSet::TOutFileSet() {
  const TEditDefaults& d = EditDefaults();
  grpNormItemIndex = d.grpNormItemIndex;
  grpAspectRatioItemIndex = d.grpAspectRatioItemIndex;
  chkAudioVolumeChecked = d.chkAudioVolumeChecked;
  edtAudioVolumeText = d.edtAudioVolumeText;
  chkCropChecked = d.chkCropChecked;
  chkCropAddBarChecked = d.chkCropAddBarChecked;
  edtCropTopText = d.edtCropTopText;
  edtCropBottomText = d.edtCropBottomText;
  edtCropLeftText = d.edtCropLeftText;
  edtCropRightText = d.edtCropRightText;
  chkPadChecked = d.chkPadChecked;
  edtPadTopText = d.edtPadTopText;
  edtPadBottomText = d.edtPadBottomText;
  edtPadLeftText = d.edtPadLeftText;
  edtPadRightText = d.edtPadRightText;
  chkVertFlipChecked = d.chkVertFlipChecked;
  chkHoriFlipChecked = d.chkHoriFlipChecked;
  chkNegateChecked = d.chkNegateChecked;
  chkScaleChecked = d.chkScaleChecked;
  chkRotateChecked = d.chkRotateChecked;
  chkSetPTSChecked = d.chkSetPTSChecked;
  edtScaleText = d.edtScaleText;
  edtRotateText = d.edtRotateText;
  edtSetPTSText = d.edtSetPTSText;
  trbBrightnessPosition = d.trbBrightnessPosition;
  trbHuePosition = d.trbHuePosition;
  trbSaturationPosition = d.trbSaturationPosition;
  AudioFilterChennls = d.AudioFilterChennls;
  RotateDegree = d.RotateDegree;
  chkAddImageChecked = d.chkAddImageChecked;
  edtImageFileText = d.edtImageFileText;
  sEdAddImageLeftValue = d.sEdAddImageLeftValue;
  sEdAddImageTopValue = d.sEdAddImageTopValue;
  btnTransparentColorColorValue = d.btnTransparentColorColorValue;
  edtAlphaBlendValue = d.edtAlphaBlendValue;
  AddImgStartTimeValue = d.AddImgStartTimeValue;
  AddImgEndTimeValue = d.AddImgEndTimeValue;
  chkAddTextChecked = d.chkAddTextChecked;
  edtAddTextText = d.edtAddTextText;
  sEdAddTextLeftValue = d.sEdAddTextLeftValue;
  sEdAddTextTopValue = d.sEdAddTextTopValue;
  AddTextStartTimeValue = d.AddTextStartTimeValue;
  AddTextEndTimeValue = d.AddTextEndTimeValue;
  TextFontDalog = d.TextFont;
  chkCopyTimestampChecked = d.chkCopyTimestampChecked;
  chkConvertToRGB32 = d.chkConvertToRGB32;
  chbUseExternaDecoderChecked = d.chbUseExternaDecoderChecked;
  AutoPadBlackBarOrCropLeftRight = d.AutoPadBlackBarOrCropLeftRight;
  EnabledCBR = d.EnabledCBR;
  // The subtitle fields start from the separate subtitle record, not from [EditDefaultValue].
  const TSubtitleDefaults& sd = SubtitleDefaults();
  SubtitleFontSize = sd.FontSize;
  SubMarginV = sd.MarginV;
  btnPrimaryColourValue = sd.PrimaryColour;
  btnOutlineColourValue = sd.OutlineColour;
  SubtitleEncoding = sd.Encoding;
}

// Each kept field is saved before the full assignment and restored after it; moving a save below
// the assignment would keep b's value instead.
void TOutFileSet::SetOutFileSet(const TOutFileSet& b) {
  // Everything but the fields a copy must not take over.
  const QString keepAvsName = toAVSFileName;
  const int keepW = IFP_VideoWidth_Original, keepH = IFP_VideoHeight_Original;
  const bool keepPad = hasAutoPadBlackBar, keepCrop = hasAutoCropLeftRight;
  const QString keepDar = ChangeToDisplayAspectRatio;
  const bool keepFaad = IFP_ACodecIslibfaad, keepWmal = IFP_ACodecIswmalossless;
  const uint8_t keepCount = IFP_AudioCount;
  const QString keepFormat = IFP_Format;
  *this = b;
  toAVSFileName = keepAvsName;
  IFP_VideoWidth_Original = keepW;
  IFP_VideoHeight_Original = keepH;
  hasAutoPadBlackBar = keepPad;
  hasAutoCropLeftRight = keepCrop;
  ChangeToDisplayAspectRatio = keepDar;
  IFP_ACodecIslibfaad = keepFaad;
  IFP_ACodecIswmalossless = keepWmal;
  IFP_AudioCount = keepCount;
  IFP_Format = keepFormat;
}

}  // namespace zentor
