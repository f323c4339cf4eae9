#pragma once
// The per-item settings and probe results (TOutFileSet), the defaults new
// settings take from section [EditDefaultValue] of "Options.nvs", and the
// task record of one list node (TMyRec).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace zentor {

// The text overlay's font, kept as plain values (no font object in the core).
struct TFontSpec {
  QString Name = QStringLiteral("Tahoma");
  int Size = 28;
  int Color = 0xFFFFFF;
  bool Bold = true, Italic = false, Underline = false, StrikeOut = false;
};
// "[fsBold,fsItalic]" and back; reading sets each member whose name occurs.
QString FontStyleText(const TFontSpec& f);
void ReadFontStyleText(const QString& text, TFontSpec* f);

// The ranges the editor's controls offer; stored defaults are clamped to them.
constexpr int kMaxOverlayPosition = 10000;
constexpr int kMaxOverlayFontSize = 500;
constexpr int kFilterSliderLimit = 100;  // brightness, hue and saturation: -100..100
constexpr int kMaxAudioVolume = 2560;  // in 1/256: 1000 %
constexpr int kMaxColorValue = 0xFFFFFF;
// The last item of each choice: norm (original, PAL, NTSC), aspect ratio
// (original, 4:3, 16:9, 37:20, 47:20), rotation (none and two quarter turns),
// audio channels (both, left, right), aspect change (none, pad, crop).
constexpr int kMaxNormIndex = 2;
constexpr int kMaxAspectRatioIndex = 4;
constexpr int kMaxRotateIndex = 2;
constexpr int kMaxAudioFilterIndex = 2;
constexpr int kMaxAspectChangeIndex = 2;

// Values of section [EditDefaultValue] (key numbers in the comments).
struct TEditDefaults {
  int grpNormItemIndex = 0;  // 101
  int grpAspectRatioItemIndex = 0;  // 102
  bool chkAudioVolumeChecked = false;  // 103
  QString edtAudioVolumeText = "256";  // 104
  bool chkCropChecked = false;  // 201
  bool chkCropAddBarChecked = true;  // 211
  QString edtCropTopText = "0", edtCropBottomText = "0", edtCropLeftText = "0",
          edtCropRightText = "0";  // 202-205
  bool chkPadChecked = false;  // 206
  QString edtPadTopText = "0", edtPadBottomText = "0", edtPadLeftText = "0",
          edtPadRightText = "0";  // 207-210
  bool chkVertFlipChecked = false, chkHoriFlipChecked = false, chkNegateChecked = false;  // 301-303
  bool chkScaleChecked = false, chkRotateChecked = false, chkSetPTSChecked = false;  // 304-306
  QString edtScaleText = "320:240";  // 307
  QString edtRotateText = "90";  // 308
  QString edtSetPTSText = "0.5*PTS";  // 309
  int trbBrightnessPosition = 0;  // 310
  int trbHuePosition = 0;  // 311
  int trbSaturationPosition = 10;  // 312
  uint8_t AudioFilterChennls = 0;  // 313
  int RotateDegree = 0;  // 314
  bool chkAddImageChecked = false;  // 401
  QString edtImageFileText;  // 402
  int sEdAddImageLeftValue = 10, sEdAddImageTopValue = 10;  // 403, 404
  int btnTransparentColorColorValue = 0xFFFFFF;  // 405
  int edtAlphaBlendValue = 255;  // 406
  int64_t AddImgStartTimeValue = 0, AddImgEndTimeValue = 0;  // 407, 408
  bool chkAddTextChecked = false;  // 501
  QString edtAddTextText = QString::fromUtf8("请在此处输入文字");  // 502
  int sEdAddTextLeftValue = 10, sEdAddTextTopValue = 10;  // 503, 504
  int64_t AddTextStartTimeValue = 0, AddTextEndTimeValue = 0;  // 505, 506
  TFontSpec TextFont;  // 507-510
  bool chkCopyTimestampChecked = false;  // 601
  bool chkConvertToRGB32 = false;  // 602
  bool chbUseExternaDecoderChecked = false;  // 603
  uint8_t AutoPadBlackBarOrCropLeftRight = 0;  // 604
  bool EnabledCBR = false;  // 605
};

// The subtitle values of [Options] new settings start with.
struct TSubtitleDefaults {
  int FontSize = 26;
  uint8_t Encoding = 100;
  int MarginV = 20;
  int PrimaryColour = 0xFFFFFF;
  int OutlineColour = 0;
};

inline constexpr const char* kEditDefaultSection = "EditDefaultValue";
// Reads the section with the built-in value of each missing key. Texts that
// reach option strings (volume, crop and pad margins, scale, rotate, time
// stamps) fall back to their built-in value when they are not of their form;
// numbers (the volume among them) are clamped to their control's range.
TEditDefaults ReadEditDefaults(const QString& optionsFile);
bool WriteEditDefaults(const QString& optionsFile, const TEditDefaults& d, QString* error = nullptr);

// The process-wide defaults new settings copy (read once at start).
TEditDefaults& EditDefaults();
TSubtitleDefaults& SubtitleDefaults();

struct TAVSFileRec {
  QString FileName, SubtitleFile;
  int SubTitleCount = 0;
  bool Cliped = false;
};

class TOutFileSet {
 public:
  TOutFileSet();  // every edit field from EditDefaults(), the subtitle ones from SubtitleDefaults()
  // Copies another item's settings (not the script name, the original sizes,
  // the automatic pad/crop marks, the display aspect given to the encoder,
  // the two audio codec marks, the audio count and the format).
  void SetOutFileSet(const TOutFileSet& b);

  QString FileName, toAVSFileName, OutputFileName;
  int cbxProfile1ItemIndex = -1, cbxProfile2ItemIndex = -1;
  int64_t trcPreviewSelStart = 0, trcPreviewSelEnd = 0, StartPositionFrames = 0;
  bool chkCutClipChecked = false;
  int grpNormItemIndex = 0, grpAspectRatioItemIndex = 0;
  bool chkAudioVolumeChecked = false;
  QString edtAudioVolumeText;
  bool chkCropChecked = false, chkCropAddBarChecked = true;
  QString edtCropTopText, edtCropBottomText, edtCropLeftText, edtCropRightText;
  bool chkPadChecked = false;
  QString edtPadTopText, edtPadBottomText, edtPadLeftText, edtPadRightText;
  bool chkVertFlipChecked = false, chkHoriFlipChecked = false, chkNegateChecked = false;
  bool chkScaleChecked = false, chkRotateChecked = false, chkSetPTSChecked = false;
  int RotateDegree = 0;
  uint8_t AudioFilterChennls = 0;
  int trbBrightnessPosition = 0, trbHuePosition = 0, trbSaturationPosition = 10;
  QString edtScaleText, edtRotateText, edtSetPTSText;
  bool chkAddImageChecked = false;
  QString edtImageFileText;
  int sEdAddImageLeftValue = 10, sEdAddImageTopValue = 10;
  int btnTransparentColorColorValue = 0xFFFFFF;
  int edtAlphaBlendValue = 255;
  QByteArray AddBitmap;  // the loaded overlay picture's file bytes; empty when none
  bool chkAddTextChecked = false;
  QString edtAddTextText;
  int sEdAddTextLeftValue = 10, sEdAddTextTopValue = 10;
  TFontSpec TextFontDalog;
  int64_t AddTextStartTimeValue = 0, AddTextEndTimeValue = 0, AddImgStartTimeValue = 0,
          AddImgEndTimeValue = 0;
  QString MyExtOptions;
  bool SubtitleEnabled = false;
  QString SubtitleFile;
  int SubtitleFontSize = 26, SubMarginV = 20;
  int btnPrimaryColourValue = 0xFFFFFF, btnOutlineColourValue = 0;
  uint8_t SubtitleEncoding = 100;
  bool chkCopyTimestampChecked = false, chkConvertToRGB32 = false, chbUseExternaDecoderChecked = false;
  QString ProfileStr;
  bool DARChanged = false, hasAutoPadBlackBar = false, hasAutoCropLeftRight = false;
  QString ChangeToDisplayAspectRatio;
  uint8_t AutoPadBlackBarOrCropLeftRight = 0;
  uint8_t IFP_FileIndex = 0;
  // Probe results.
  int IFP_VideoWidth = -1, IFP_VideoHeight = -1, IFP_VideoWidth_Original = -1, IFP_VideoHeight_Original = -1;
  int IFP_VideoBitRate = 0;  // bit/s
  double IFP_VideoFrameRate = 0;
  QString IFP_DisplayAspectRatio;
  int IFP_AudioSampleRate = 0;
  uint8_t IFP_InputChannels = 0;
  double IFP_AudioBitRate = 0;  // bit/s
  QString IFP_InputAudioCodec, IFP_Caption;
  bool IFP_IsRealVideo = false, IFP_IsMPEGVideo = false, IFP_IsMKVVideo = false, IFP_IsAVIVideo = false;
  bool IFP_IsTSVideo = false, IFP_IsMTSVideo = false, IFP_IsAsfWVP2Video = false;
  int IFP_AudioTrackIndex = -1;
  int IFP_FirstVideoStreamIndex = -1, IFP_FirstAudioStreamIndex = -1;
  int64_t IFP_IOFileDuration = 0;  // µs
  QString IFP_ForceFormat;
  bool IFP_ACodecIslibfaad = false, IFP_ACodecIswmalossless = false;
  uint8_t IFP_AudioCount = 0;
  QString IFP_ScanType, IFP_Format;
  bool toAVSFile = false, EnabledCBR = false;
  TAVSFileRec AVSFile;
};

// Node kinds (the picture index of the node).
enum TNodeKind { nkMerged = 3, nkFile = 4, nkTrimmed = 6 };
enum class TCheckType { None, CheckBox };

// The record of one list node.
struct TMyRec {
  QString Caption, FileExt;
  QString elespTime = QStringLiteral("00:00 / 00:00");
  QString OutputSize;
  bool Converted = false;
  int TaskID = 0;
  int64_t CurSecond = 0, TimeBegin = 0;
  double Length = 0, InputLength = 0;  // µs
  double Progress = -1;  // -1 ready, -2 initialising, 0-100 percent
  bool Merged = false, MergedUseInCore = true, MergeHasDVDs = false, Trimed = false, UseStoped = false;
  uint8_t RetryTimes = 0;
  int ImageIndex = nkFile;
  QString Id;
  TCheckType CheckType = TCheckType::None;
  bool Checked = false;
  int TaskIndex = -1, TitleIndex = -1, BakupTaskInex = -1;
  uint8_t FileType = 1;  // 0 no video in the profile, 1 a video or audio file, 2 a still picture
  QString InputFileName, OutputFileName;
  QStringList InputFileNameList;
  std::unique_ptr<TOutFileSet> OutFileSet;
  int AudioIndex = -1;
  QStringList AudioList;
};

}  // namespace zentor
